#include "appserver/WriteRules.h"

#include "core/data/Privileges.h"
#include "core/data/Utils.h"

#include <algorithm>

namespace WriteRules {

namespace {

using Kind = WriteRules::Kind;

const Who kAnyone{kAnyOperator};

// A dictionary module's table: its list's _NEW (or the Excel import's
// _IMPORT, which inserts by statement), _EDIT and _DELETE.
Rule Module(const QString &table, QMap<QString, Who> columns = {}, QStringList held = {})
{
    return {table,
            Kind::Privilege,
            {table + QStringLiteral("_NEW"), table + QStringLiteral("_IMPORT")},
            {table + QStringLiteral("_EDIT")},
            {table + QStringLiteral("_DELETE")},
            std::move(columns),
            std::move(held)};
}

// A table a screen writes with the screen's own codes.
Rule Screen(const QString &table, const Who &insert, const Who &update, const Who &remove,
            QMap<QString, Who> columns = {})
{
    return {table, Kind::Privilege, insert, update, remove, std::move(columns)};
}
Rule Screen(const QString &table, const Who &all)
{
    return Screen(table, all, all, all);
}

// Housekeeping any logged-in operator writes, only the statement kinds the
// desktop uses.
Rule Housekeeping(const QString &table, bool insert, bool update, bool remove)
{
    return {table, Kind::AnyOperator, insert ? kAnyone : Who{}, update ? kAnyone : Who{}, remove ? kAnyone : Who{}};
}

Rule ThroughRoutines(const QString &table)
{
    return {table, Kind::RoutinesOnly};
}

// The settings forms' options: each name only with the code of a form that
// writes it; every name not listed belongs to 系统参数设置.
Who OptionOwners(const QString &name)
{
    static const QStringList mailBackup{"SENDMAIL", "SENDPASSWORD", "SMTP", "ACCEPT", "AUTOBACKUP", "HOUR",
                                        "MONTH",    "MONTHDAY",     "WEEK", "ONE",    "TWO",        "THREE",
                                        "FOUR",     "FIVE",         "SIX",  "SEVEN",  "DAY",        "ZIP"};
    static const QStringList smsAccount{"SMSUSERNAME", "SMSPASSWORD"};
    const QString key = name.trimmed().toUpper();
    if (mailBackup.contains(key))
        return {QStringLiteral("TfrmF_BackupDBToMail")};
    if (smsAccount.contains(key))
        return {QStringLiteral("TfrmF_SmsLogin"), QStringLiteral("TfrmF_SysSet")};
    return {QStringLiteral("TfrmF_SysSet")};
}

QList<Rule> Declared()
{
    const Who menuEditor{QStringLiteral("TfrmF_MenuSet")};
    const Who levels{QStringLiteral("T_L_CLIENTLEVEL_NEW"), QStringLiteral("T_L_CLIENTLEVEL_EDIT")};
    const Who countGoods{QStringLiteral("T_L_GOODS_JC_NEW"), QStringLiteral("T_L_GOODS_JC_EDIT")};
    const Who countPackages{QStringLiteral("T_L_GOODS_JC_TC_NEW"), QStringLiteral("T_L_GOODS_JC_TC_EDIT")};
    // A list's delete takes the record's detail rows (its module's CHILD) with it.
    const Who countGoodsGone{QStringLiteral("T_L_GOODS_JC_NEW"), QStringLiteral("T_L_GOODS_JC_EDIT"),
                             QStringLiteral("T_L_GOODS_JC_DELETE")};
    const Who countPackagesGone{QStringLiteral("T_L_GOODS_JC_TC_NEW"), QStringLiteral("T_L_GOODS_JC_TC_EDIT"),
                                QStringLiteral("T_L_GOODS_JC_TC_DELETE")};
    // The member form opens for 查询会员信息 and for the list's 修改; its 卡延期
    // for every operator of the form.
    const Who memberForm{QStringLiteral("T_L_CLIENT_EDIT"), QStringLiteral("CLIENTINFO")};
    const Who commission{QStringLiteral("TfrmF_SetTiCheng")};
    const Who couponTypes{QStringLiteral("TfrmF_T_L_COUPON_TYPE")};
    // A grid's column titles are set with its style (any operator).
    const QMap<QString, Who> titles{{QStringLiteral("LBL"), kAnyone}};
    QList<Rule> rules{
        // Dictionary modules.
        Module(QStringLiteral("T_L_SHOP")),
        Module(QStringLiteral("T_L_RESERVE")),
        Module(QStringLiteral("T_L_CLIENTLEVEL")),
        Module(QStringLiteral("T_L_CLIENTTYPE")),
        Module(QStringLiteral("T_L_GOODS")),
        Module(QStringLiteral("T_L_GOODSTYPE")),
        Module(QStringLiteral("T_L_GOODS_JC")),
        Module(QStringLiteral("T_L_GOODS_JC_TC")),
        Module(QStringLiteral("T_L_GOODS_JS")),
        Module(QStringLiteral("T_L_TICHENG")),
        // Members: the member form's columns by the rights that open it, the
        // card operations' columns by their rights, the phone box's last
        // call by anyone, money held and the figures the bills keep by
        // procedures.
        Module(QStringLiteral("T_L_CLIENT"),
               {{QStringLiteral("CODE"), memberForm},
                {QStringLiteral("CARDBACKNO"), memberForm},
                {QStringLiteral("NAME"), memberForm},
                {QStringLiteral("SEX"), memberForm},
                {QStringLiteral("MOBILE"), memberForm},
                {QStringLiteral("BIRTHDAY"), memberForm},
                {QStringLiteral("T_L_CLIENTLEVEL_ID"), memberForm},
                {QStringLiteral("T_L_CLIENTTYPE_ID"), memberForm},
                {QStringLiteral("T_L_SHOP_ID"), memberForm},
                {QStringLiteral("CARDNO"), memberForm},
                {QStringLiteral("PHONE"), memberForm},
                {QStringLiteral("EMAIL"), memberForm},
                {QStringLiteral("ADDRESS"), memberForm},
                {QStringLiteral("REMARK"), memberForm},
                {QStringLiteral("NOTLOCAL"), memberForm},
                {QStringLiteral("PASSWORD"), {QStringLiteral("T_L_CLIENT_RESETPASS")}},
                {QStringLiteral("ENDDATE"), memberForm + Who{QStringLiteral("TfrmF_ChangeEndDate")}},
                {QStringLiteral("ISSTOP"), {QStringLiteral("T_L_CLIENT_STOP"), QStringLiteral("T_L_CLIENT_START")}},
                {QStringLiteral("BLINK"), kAnyone},
                {QStringLiteral("LASTLINKTIME"), kAnyone},
                {QStringLiteral("LASTCOST"), {}},
                {QStringLiteral("COSTTIMES"), {}},
                {QStringLiteral("COSTAMT"), {}}},
               {QStringLiteral("AMT"), QStringLiteral("JF"), QStringLiteral("YAJIN"), QStringLiteral("STARTAMT"),
                QStringLiteral("STARTJF")}),
        // Operators: by change packet (the Excel import's too), PASSWORD only
        // through PRO_SETPASSWORD.
        {QStringLiteral("T_L_EMPLOY"),
         Kind::Privilege,
         {QStringLiteral("T_L_EMPLOY_NEW"), QStringLiteral("T_L_EMPLOY_IMPORT")},
         {QStringLiteral("T_L_EMPLOY_EDIT")},
         {QStringLiteral("T_L_EMPLOY_DELETE")},
         {},
         {},
         true},
        // Settings.
        {QStringLiteral("T_F_ACCOPT"), Kind::Privilege, {}, {}, {}, {}, {}, true},
        Screen(QStringLiteral("T_F_CORP"), {QStringLiteral("TfrmF_Corp")}),
        Screen(QStringLiteral("T_F_BILLCODE"), {QStringLiteral("TfrmF_SetBillCode")}),
        // 报表设置 writes a report's query and its search fields.
        Screen(QStringLiteral("T_DD_MOD_TABLE"), menuEditor, menuEditor, menuEditor,
               {{QStringLiteral("RPTSQL"), {QStringLiteral("TfrmF_MenuSet"), QStringLiteral("TfrmF_ReportSet")}}}),
        Screen(QStringLiteral("T_DD_COL_TABLE"), menuEditor,
               {QStringLiteral("TfrmF_MenuSet"), QStringLiteral("TfrmF_SysSet")}, menuEditor, titles),
        Screen(QStringLiteral("T_DD_BASEEDIT"), menuEditor, menuEditor, menuEditor, titles),
        Screen(QStringLiteral("T_DD_LISTFIND"), {QStringLiteral("TfrmF_ReportSet"), QStringLiteral("TfrmF_MenuSet")}),
        Screen(QStringLiteral("T_L_MENU"), menuEditor),
        Screen(QStringLiteral("T_L_ACTION"), menuEditor),
        Screen(QStringLiteral("T_L_HEADBAR"), menuEditor),
        Screen(QStringLiteral("T_L_LEFTBAR"), menuEditor),
        // Settings batches of screens.
        Screen(QStringLiteral("T_L_CLIENTLEVEL_DETAIL"), levels),
        Screen(QStringLiteral("T_L_CLIENTLEVEL_GOODSTYPE"), levels),
        Screen(QStringLiteral("T_L_GOODS_JC_DETAIL"), countGoods, countGoods, countGoodsGone),
        Screen(QStringLiteral("T_L_GOODS_JC_TC_DETAIL"), countPackages, countPackages, countPackagesGone),
        Screen(QStringLiteral("T_L_TICHENG_BILL"), commission),
        Screen(QStringLiteral("T_L_TICHENG_1"), commission),
        Screen(QStringLiteral("T_L_TICHENG_2"), commission),
        Screen(QStringLiteral("T_L_TICHENG_3"), commission),
        Screen(QStringLiteral("T_L_TICHENG_4"), commission),
        Screen(QStringLiteral("T_L_TICHENG_5"), commission),
        // A coupon type's AMT is each coupon's value; it goes by
        // PRO_DELETECOUPONTYPE. The coupon list stops and starts one.
        Screen(QStringLiteral("T_L_COUPON_TYPE"), couponTypes, couponTypes, {},
               {{QStringLiteral("ISSTOP"), couponTypes + Who{QStringLiteral("TfrmF_CouponList")}}}),
        Screen(QStringLiteral("T_L_SMSTEMP"), {QStringLiteral("TfrmF_SmsSend")}),
        // 交班 cancels a handover; PRO_JBSUM alone saves one.
        Screen(QStringLiteral("T_L_JBSUM"), {}, {}, {QStringLiteral("CancelJB")}),
        // Housekeeping; clearing the operation log needs its screen's right.
        Screen(QStringLiteral("T_L_LOG"), kAnyone, {}, {QStringLiteral("TfrmF_Log")}),
        Housekeeping(QStringLiteral("T_L_STYLE"), true, true, true),
        Housekeeping(QStringLiteral("T_L_SUPERFIND"), true, false, true),
        Housekeeping(QStringLiteral("T_L_HANGUP"), true, false, true),
        Housekeeping(QStringLiteral("T_L_HANGUPD"), true, false, false),
        // The SMS log's list opens from its menu row and after a run of 短信群发 or 发送电子券.
        Screen(QStringLiteral("T_L_SMSLOG"), kAnyone, {},
               {QStringLiteral("TfrmF_SmsLog"), QStringLiteral("TfrmF_SmsSend"), QStringLiteral("TfrmF_SendCoupon")}),
        Screen(QStringLiteral("T_L_CALLRECORD"), kAnyone, {}, {QStringLiteral("TfrmF_CallRecord_DELETE")},
               {{QStringLiteral("REMARK"), kAnyone}}),
        // A check-in's start prices its check-out: insert, a remark, and
        // cancel one not settled (RowChecks) as the desk does, with its right.
        Screen(QStringLiteral("T_L_COST_JS"), kAnyone, {}, {QStringLiteral("TfrmF_CostJS_DELETE")},
               {{QStringLiteral("REMARK"), kAnyone}}),
        // Every writer of a template is the template screen, which checks its right.
        Screen(QStringLiteral("T_F_PRINT"), {QStringLiteral("TfrmF_PrintSet")}),
        Housekeeping(QStringLiteral("T_L_GOODS_SHOP"), true, false, true),
        Housekeeping(QStringLiteral("T_L_GOODS_JC_SHOP"), true, false, true),
        // The server's own.
        {QStringLiteral("T_S_REQUESTDONE"), Kind::ServerOnly},
    };
    // Money held or counted, bills and tenders, stock, openings, coupons,
    // rights, payment rows, the catalogue of the screens and numbering, the
    // cancel routines' records.
    for (const char *table :
         {"T_L_JC_LAST",     "T_L_COUPON",       "T_L_COST",        "T_L_COSTD",      "T_L_COSTJCD",
          "T_L_COSTJFD",     "T_L_COSTJSD",      "T_L_CHARGE",      "T_L_CHARGEJCD",  "T_L_JFDH",
          "T_L_BACK",        "T_L_MOVEAMT",      "T_L_MOVEJF",      "T_L_CHANGEAMT",  "T_L_CHANGEJF",
          "T_L_CHANGEJC",    "T_L_CHANGERECORD", "T_L_CHANGESHOP",  "T_L_STARTAMT",   "T_L_STARTJF",
          "T_L_STARTJC",     "T_D_COSTCASH",     "T_L_STOCK",       "T_L_JF",         "T_L_USERPRI",
          "T_L_SHOP_PRI",    "T_L_PRI",          "T_B_P_BILL",      "T_B_P_BILLD",    "T_B_S_BILL",
          "T_B_S_BILLD",     "T_B_I_MOVE",       "T_B_I_MOVED",     "T_B_I_CHANGE",   "T_B_I_CHANGED",
          "T_L_ALIPAY",      "T_L_WXPAY",        "T_L_PAVLENPAY",   "T_L_PAYJOURNAL", "T_F_BILLCODE_RUN",
          "T_L_CHARGE_RULE", "T_L_CLIENTFILTER", "T_L_SMSTEMPLATE", "T_F_PRINTMOD",   "T_DD_CANCEL",
          "T_DD_CLEARDATA",  "T_DD_HOLDER",      "T_L_DBINFO",      "T_L_CANCELBILL"})
        rules << ThroughRoutines(QString::fromLatin1(table));
    return rules;
}

QString Quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// An ID that reads as a negative number: the rows the program ships.
QString NegativeId(const QString &row)
{
    return QStringLiteral("substr(ltrim(%1.ID),1,1)='-'").arg(row);
}

QString NoRightFor(const QString &table)
{
    return kNoRight + QStringLiteral(" (%1)").arg(table);
}

// The field a packet's writer takes for the column (names trimmed, letter
// case ignored); -1 when none, kRepeated when two would be written to it.
constexpr int kRepeated = -2;
int PacketField(const Delta &delta, const QString &column)
{
    int found = -1;
    for (size_t i = 0; i < delta.fields.size(); ++i) {
        if (delta.fields[i].name.trimmed().compare(column, Qt::CaseInsensitive) != 0)
            continue;
        if (found >= 0)
            return kRepeated;
        found = int(i);
    }
    return found;
}

// An option row: the option it was and the one it becomes, each by a form
// that owns it.
bool OptionsAdmitted(const Holder &holder, const DeltaRow &row, const DeltaRow *oldValues, int name)
{
    QStringList names;
    if (row.assigned[size_t(name)])
        names << row.values[size_t(name)].toString();
    if (row.kind == DeltaRowKind::Modified)
        names << (oldValues ? oldValues->values[size_t(name)].toString() : QString());
    return !names.isEmpty() && std::all_of(names.cbegin(), names.cend(), [&holder](const QString &option) {
        return holder.Admits(OptionOwners(option));
    });
}

// An operator row: his ID stays, a negative one is the administrator's kind,
// and a password is set only through PRO_SETPASSWORD.
bool OperatorRowAdmitted(const Holder &holder, const DeltaRow &row, int id, int password)
{
    const auto assigned = [&row](int field) { return field >= 0 && row.assigned[size_t(field)]; };
    if (row.kind == DeltaRowKind::Deleted)
        return true;
    if (assigned(id)
        && (row.kind == DeltaRowKind::Modified
            || (IsAdministrator(row.values[size_t(id)].toString()) && !holder.administrator)))
        return false;
    return !assigned(password) || row.values[size_t(password)].isNull();
}

QList<Rule> &Rules()
{
    static QList<Rule> rules = Declared();
    return rules;
}

}   // namespace

const QList<Rule> &All()
{
    return Rules();
}

void DeclareOwnTable(const Rule &rule)
{
    if (!Of(rule.table))
        Rules() << rule;
}

const Rule *Of(const QString &table)
{
    const QList<Rule> &rules = All();
    const auto found = std::find_if(rules.cbegin(), rules.cend(), [&table](const Rule &rule) {
        return rule.table.compare(table, Qt::CaseInsensitive) == 0;
    });
    return found == rules.cend() ? nullptr : &*found;
}

bool Holder::Holds(const QString &code) const
{
    return administrator || codes.contains(code.toUpper());
}

bool Holder::Admits(const Who &who) const
{
    return std::any_of(who.cbegin(), who.cend(),
                       [this](const QString &code) { return code == kAnyOperator || Holds(code); });
}

QString Holder::Fingerprint() const
{
    if (administrator)
        return QStringLiteral("*");
    QStringList sorted(codes.cbegin(), codes.cend());
    sorted.sort();
    return sorted.join(QLatin1Char(','));
}

Holder HolderOf(SqlConnection &db, const QString &operatorId)
{
    Holder holder;
    holder.administrator = IsAdministrator(operatorId);
    if (holder.administrator || operatorId.isEmpty()
        || !db.query(QStringLiteral("select 1 as HAS from sysobjects "
                                    "where name='T_L_USERPRI'"))
                .rows.size())
        return holder;
    // Both columns compare without letter case: the join walks the indexes.
    const ResultSet rows = db.query(QStringLiteral("select P.PRI from T_L_USERPRI U join T_L_PRI P "
                                                   "on P.PRI=U.PRI where U.USERID=:user"),
                                    {{QStringLiteral("user"), operatorId}});
    for (const QVariantList &row : rows.rows)
        holder.codes.insert(row.value(0).toString().toUpper());
    return holder;
}

QString Refusal(const Holder &holder, SqlConnection::WriteKind kind, const QString &table, const QString &column)
{
    const Rule *rule = Of(table);
    if (!rule)
        return QStringLiteral("The table %1 has no write rule: nothing writes it through the server.").arg(table);
    if (rule->kind == Kind::RoutinesOnly || rule->kind == Kind::ServerOnly
        || rule->held.contains(column, Qt::CaseInsensitive))
        return QStringLiteral("The table %1 is written only by the database's procedures.").arg(table);
    if (rule->byPacket)
        return QStringLiteral("The table %1 is written only by the database's procedures and checked change packets.")
            .arg(table);
    using WriteKind = SqlConnection::WriteKind;
    const Who *who = kind == WriteKind::Insert ? &rule->insert : kind == WriteKind::Delete ? &rule->remove : nullptr;
    if (!who) {
        const auto own = rule->columns.constFind(column.toUpper());
        who = own != rule->columns.cend() ? &*own : &rule->update;
    }
    if (who->isEmpty())
        return QStringLiteral("The table %1 is written only by the database's procedures.").arg(table);
    return holder.Admits(*who) ? QString() : NoRightFor(table);
}

QList<SqlConnection::RowCheck> RowChecks(const QStringList &modules)
{
    using WriteKind = SqlConnection::WriteKind;
    QList<SqlConnection::RowCheck> checks;
    for (const Rule &rule : All()) {
        if (rule.held.isEmpty())
            continue;
        QStringList set;
        for (const QString &column : rule.held)
            set << QStringLiteral("ifnull(NEW.[%1],0)<>0").arg(column);
        checks << SqlConnection::RowCheck{
            rule.table,
            WriteKind::Insert,
            {},
            set.join(QStringLiteral(" OR ")),
            QStringLiteral("The columns %1 of %2 are written only by the database's procedures.")
                .arg(rule.held.join(QLatin1Char(',')), rule.table)};
    }
    checks << SqlConnection::RowCheck{QStringLiteral("T_L_COST_JS"),
                                      WriteKind::Insert,
                                      {},
                                      QStringLiteral("NEW.ENDDATE IS NOT NULL"),
                                      NoRightFor(QStringLiteral("T_L_COST_JS"))}
           << SqlConnection::RowCheck{QStringLiteral("T_L_COST_JS"),
                                      WriteKind::Delete,
                                      {},
                                      QStringLiteral("ifnull(OLD.ENDDATE,'')<>''"),
                                      NoRightFor(QStringLiteral("T_L_COST_JS"))};
    for (const QString &module : modules) {
        checks << SqlConnection::RowCheck{module, WriteKind::Delete, {}, NegativeId(QStringLiteral("OLD")), kSystemRow,
                                          true};
        // The walk-in member is stopped and started like any member.
        if (module.compare(QLatin1String("T_L_CLIENT"), Qt::CaseInsensitive) != 0)
            checks << SqlConnection::RowCheck{module,
                                              WriteKind::Update,
                                              QStringLiteral("ISSTOP"),
                                              NegativeId(QStringLiteral("OLD"))
                                                  + QStringLiteral(" AND ifnull(NEW.ISSTOP,0)<>0"),
                                              kSystemRow,
                                              true};
        checks << SqlConnection::RowCheck{module,
                                          WriteKind::Update,
                                          QStringLiteral("ID"),
                                          NegativeId(QStringLiteral("OLD"))
                                              + QStringLiteral(" AND NEW.ID IS NOT OLD.ID"),
                                          kSystemRow,
                                          true}
               << SqlConnection::RowCheck{module,
                                          WriteKind::Delete,
                                          {},
                                          QStringLiteral("NOT %1 AND FUN_ISHELD(%2, OLD.ID)=1")
                                              .arg(NegativeId(QStringLiteral("OLD")), Quoted(module)),
                                          kHeld};
    }
    return checks;
}

QString PacketRefusal(const Holder &holder, const QString &table, const Delta &delta)
{
    const Rule *rule = Of(table);
    if (!rule || !rule->byPacket)
        return kNoRight;
    const bool options = rule->table == QLatin1String("T_F_ACCOPT");
    const int name = PacketField(delta, QStringLiteral("NAME"));
    const int id = PacketField(delta, QStringLiteral("ID"));
    const int password = PacketField(delta, QStringLiteral("PASSWORD"));
    if (name == kRepeated || id == kRepeated || password == kRepeated || (options && name < 0))
        return kNoRight;
    const DeltaRow *oldValues = nullptr;
    for (const DeltaRow &row : delta.rows) {
        if (row.kind == DeltaRowKind::OldValues) {
            oldValues = &row;
            continue;
        }
        const bool admitted = options ? OptionsAdmitted(holder, row, oldValues, name)
                                      : holder.Admits(row.kind == DeltaRowKind::Inserted  ? rule->insert
                                                      : row.kind == DeltaRowKind::Deleted ? rule->remove
                                                                                          : rule->update);
        if (!admitted || (!options && !OperatorRowAdmitted(holder, row, id, password)))
            return kNoRight;
    }
    return QString();
}

}   // namespace WriteRules
