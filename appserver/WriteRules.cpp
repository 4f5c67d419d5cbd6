#include "appserver/WriteRules.h"

#include "core/data/CallerColumns.h"
#include "core/data/EngineData.h"
#include "core/data/ModuleRights.h"
#include "platform/base/ErrorKind.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/SystemRows.h"

#include <algorithm>
#include <vector>

namespace WriteRules {

namespace {

using Kind = WriteRules::Kind;

const Who kAnyone{kAnyOperator};

// A dictionary module's table: its list's _NEW (or the Excel import's
// _IMPORT, which inserts by statement), _EDIT and _DELETE.
Rule Module(const QString &table, QMap<QString, Who> columns = {}, QStringList held = {})
{
    return {.table = table,
            .kind = Kind::Privilege,
            .insert = {ModuleRight::New(table), ModuleRight::Import(table)},
            .update = {ModuleRight::Edit(table)},
            .remove = {ModuleRight::Delete(table)},
            .columns = std::move(columns),
            .held = std::move(held)};
}

// A settings batch of a dictionary module's records: written with its
// list's _NEW or _EDIT.
Who NewOrEdit(const QString &module)
{
    return {ModuleRight::New(module), ModuleRight::Edit(module)};
}

// A table a screen writes with the screen's own codes.
Rule Screen(const QString &table, const Who &insert, const Who &update, const Who &remove,
            QMap<QString, Who> columns = {})
{
    return {.table = table,
            .kind = Kind::Privilege,
            .insert = insert,
            .update = update,
            .remove = remove,
            .columns = std::move(columns)};
}
Rule Screen(const QString &table, const Who &all)
{
    return Screen(table, all, all, all);
}

// Housekeeping any logged-in operator writes, only the statement kinds the
// desktop uses.
Rule Housekeeping(const QString &table, bool insert, bool update, bool remove)
{
    return {.table = table,
            .kind = Kind::AnyOperator,
            .insert = insert ? kAnyone : Who{},
            .update = update ? kAnyone : Who{},
            .remove = remove ? kAnyone : Who{}};
}

// A table whose change packets find their rows by another key than ID.
Rule Keyed(Rule rule, const QString &key)
{
    rule.key = key;
    return rule;
}

Rule ThroughRoutines(const QString &table)
{
    return {.table = table, .kind = Kind::RoutinesOnly};
}

// The settings forms' options: each name only with the code of a form that
// writes it; every name not listed belongs to 系统参数设置.
const Who kMailBackupOptions{ScreenRight::kMailBackup};
const Who kSmsAccountOptions{ScreenRight::kSmsAccount, ScreenRight::kSystemOptions};
const Who kSystemOptions{ScreenRight::kSystemOptions};

Who OptionOwners(const QString &name)
{
    static const QStringList mailBackup{"SENDMAIL", "SENDPASSWORD", "SMTP", "ACCEPT", "AUTOBACKUP", "HOUR",
                                        "MONTH",    "MONTHDAY",     "WEEK", "ONE",    "TWO",        "THREE",
                                        "FOUR",     "FIVE",         "SIX",  "SEVEN",  "DAY",        "ZIP"};
    static const QStringList smsAccount{"SMSUSERNAME", "SMSPASSWORD"};
    const QString key = name.trimmed().toUpper();
    if (mailBackup.contains(key))
        return kMailBackupOptions;
    if (smsAccount.contains(key))
        return kSmsAccountOptions;
    return kSystemOptions;
}

// The members' mobile-number rule of 系统参数设置: one column of one row of
// the dictionary; the menu editor writes the rest.
const QString kMobileRuleColumn = QStringLiteral("ISNOTREPEAT");
const Who kMobileRuleWriters{ScreenRight::kSystemOptions};
// Who deletes SMS log rows another operator's run wrote: the log's own
// screen, 短信群发 and 发送电子券.
const Who kSmsLogOfOthers{ScreenRight::kSmsLog, ScreenRight::kSmsSending, ScreenRight::kCouponSending};

// A new member's columns besides the call window's boxes, his key and his
// creation stamps: left at their defaults unless the operator may add or
// import members.
const QStringList kMemberColumnsOfAdders{"PASSWORD",  "ENDDATE", "ISSTOP",          "BBACK",
                                         "NOTLOCAL",  "BLINK",   "LASTLINKTIME",    "LASTCOST",
                                         "COSTTIMES", "COSTAMT", "T_L_YEWUYUAN_ID", "OPENID"};
const QString kMembers = QStringLiteral("T_L_CLIENT");
const QString kOperators = QStringLiteral("T_L_EMPLOY");
const Who kMemberAdders{ModuleRight::New(kMembers), ModuleRight::Import(kMembers)};
// The member form opens for 查询会员信息 and for the list's 修改.
const Who kMemberForm{ModuleRight::Edit(kMembers), ScreenRight::kMemberInfo};

QMap<QString, Who> MemberColumns()
{
    // The member form's 卡延期 opens for every operator of the form. BBACK
    // is 退卡's (its routine); OPENID no screen writes.
    QMap<QString, Who> columns{{QStringLiteral("NOTLOCAL"), kMemberForm},
                               {QStringLiteral("T_L_YEWUYUAN_ID"), kMemberForm},
                               {QStringLiteral("PASSWORD"), {ScreenRight::kMemberResetPassword}},
                               {QStringLiteral("ENDDATE"), kMemberForm + Who{ScreenRight::kEndDate}},
                               {QStringLiteral("ISSTOP"), {ScreenRight::kMemberStop, ScreenRight::kMemberStart}},
                               {QStringLiteral("BLINK"), kAnyone},
                               {QStringLiteral("LASTLINKTIME"), kAnyone},
                               {QStringLiteral("LASTCOST"), {}},
                               {QStringLiteral("COSTTIMES"), {}},
                               {QStringLiteral("COSTAMT"), {}},
                               {QStringLiteral("BBACK"), {}},
                               {QStringLiteral("OPENID"), {}}};
    for (const QString &column : CallerColumns::kDetails)
        columns.insert(column, kAnyone);
    for (const QString &column : CallerColumns::kMemberFormOnly)
        columns.insert(column, kMemberForm);
    return columns;
}

QList<Rule> Declared()
{
    const Who menuEditor{ScreenRight::kMenuEditor};
    const Who levels = NewOrEdit(QStringLiteral("T_L_CLIENTLEVEL"));
    const Who goods = NewOrEdit(QStringLiteral("T_L_GOODS"));
    const QString countGoodsModule = QStringLiteral("T_L_GOODS_JC");
    const QString countPackagesModule = QStringLiteral("T_L_GOODS_JC_TC");
    const Who countGoods = NewOrEdit(countGoodsModule);
    const Who countPackages = NewOrEdit(countPackagesModule);
    // A list's delete takes the record's detail rows (its module's CHILD)
    // with it, once the record is gone (ScreenRowChecks).
    const Who countGoodsGone = countGoods + Who{ModuleRight::Delete(countGoodsModule)};
    const Who countPackagesGone = countPackages + Who{ModuleRight::Delete(countPackagesModule)};
    const Who commission{ScreenRight::kCommission};
    const Who couponTypes{ScreenRight::kCouponTypeEditor};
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
        // Members: the caller's details by anyone (the call window's 保存会员
        // tests no right; not on the walk-in member, CallerChecks), the card
        // keys, level, type, shop, salesman, NOTLOCAL and 卡延期 by the rights
        // that open the member form, the card operations' columns by their
        // rights, the phone box's last call by anyone, money held and the
        // figures the bills keep by procedures. A new member by anyone too,
        // his other columns left at their defaults (CallWindowInsertChecks)
        // and his card keys no other member's (CallerChecks).
        {.table = QStringLiteral("T_L_CLIENT"),
         .kind = Kind::Privilege,
         .insert = kMemberAdders + Who{kAnyOperator},
         .update = {ModuleRight::Edit(kMembers)},
         .remove = {ModuleRight::Delete(kMembers)},
         .columns = MemberColumns(),
         .held = {QStringLiteral("AMT"), QStringLiteral("JF"), QStringLiteral("YAJIN"), QStringLiteral("STARTAMT"),
                  QStringLiteral("STARTJF")}},
        // Operators: by change packet (the Excel import's too), PASSWORD only
        // through PRO_SETPASSWORD.
        {.table = kOperators,
         .kind = Kind::Privilege,
         .insert = {ModuleRight::New(kOperators), ModuleRight::Import(kOperators)},
         .update = {ModuleRight::Edit(kOperators)},
         .remove = {ModuleRight::Delete(kOperators)},
         .byPacket = true},
        // Settings; an option's writers are those of its name (OptionOwners).
        {.table = QStringLiteral("T_F_ACCOPT"),
         .kind = Kind::Privilege,
         .byPacket = true,
         .key = QStringLiteral("NAME")},
        Keyed(Screen(QStringLiteral("T_F_CORP"), {ScreenRight::kCompanyInfo}), QStringLiteral("NAME")),
        Keyed(Screen(QStringLiteral("T_F_BILLCODE"), {ScreenRight::kBillCodes}), QStringLiteral("MOD")),
        // 报表设置 writes a report's query and its search fields.
        Keyed(Screen(QStringLiteral("T_DD_MOD_TABLE"), menuEditor, menuEditor, menuEditor,
                     {{QStringLiteral("RPTSQL"), menuEditor + Who{ScreenRight::kReportSettings}}}),
              QStringLiteral("MOD")),
        // 系统参数设置 sets the members' mobile-number rule (ScreenRowChecks: that row alone).
        Screen(QStringLiteral("T_DD_COL_TABLE"), menuEditor, menuEditor, menuEditor,
               {{QStringLiteral("LBL"), kAnyone}, {kMobileRuleColumn, menuEditor + kMobileRuleWriters}}),
        Screen(QStringLiteral("T_DD_BASEEDIT"), menuEditor, menuEditor, menuEditor, titles),
        Screen(QStringLiteral("T_DD_LISTFIND"), Who{ScreenRight::kReportSettings} + menuEditor),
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
               {{QStringLiteral("ISSTOP"), couponTypes + Who{ScreenRight::kCouponList}}}),
        Screen(QStringLiteral("T_L_SMSTEMP"), {ScreenRight::kSmsSending}),
        // 交班 cancels a handover; PRO_JBSUM alone saves one.
        Screen(QStringLiteral("T_L_JBSUM"), {}, {}, {ScreenRight::kHandoverCancel}),
        // Housekeeping; clearing the operation log needs its screen's right.
        Screen(QStringLiteral("T_L_LOG"), kAnyone, {}, {ScreenRight::kOperationLog}),
        Housekeeping(QStringLiteral("T_L_STYLE"), true, true, true),
        Housekeeping(QStringLiteral("T_L_SUPERFIND"), true, false, true),
        // A held sale is suspended, resumed and deleted from the goods consumption window (RowChecks: his shop).
        Screen(QStringLiteral("T_L_HANGUP"), kAnyone, {}, {ScreenRight::kGoodsSale}),
        Housekeeping(QStringLiteral("T_L_HANGUPD"), true, false, false),
        // The SMS log's list opens from its menu row and after any SMS run:
        // one's own rows by anyone, others' with kSmsLogOfOthers (ScreenRowChecks).
        Screen(QStringLiteral("T_L_SMSLOG"), kAnyone, {}, kAnyone),
        Screen(QStringLiteral("T_L_CALLRECORD"), kAnyone, {}, {ModuleRight::Delete(ScreenRight::kCallRecords)},
               {{QStringLiteral("REMARK"), kAnyone}}),
        // A check-in's start prices its check-out: made at the timed desk,
        // a remark, and cancel one not settled (RowChecks) as the desk does,
        // with its right, each in the session's shop.
        Screen(QStringLiteral("T_L_COST_JS"), {ScreenRight::kTimedSale}, {}, {ScreenRight::kTimedCancel},
               {{QStringLiteral("REMARK"), kAnyone}}),
        // Every writer of a template is the template screen, which checks its right.
        Screen(QStringLiteral("T_F_PRINT"), {ScreenRight::kPrintTemplates}),
        // The goods editors rewrite their items' shop rows on every save.
        Screen(QStringLiteral("T_L_GOODS_SHOP"), goods, {}, goods),
        Screen(QStringLiteral("T_L_GOODS_JC_SHOP"), countGoods, {}, countGoods),
        // The server's own; the rights' version is moved by the database's triggers alone.
        {.table = QStringLiteral("T_S_REQUESTDONE"), .kind = Kind::ServerOnly},
        {.table = QStringLiteral("T_S_RIGHTSVERSION"), .kind = Kind::ServerOnly},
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

QString NoRightFor(const QString &table)
{
    return kNoRight + QStringLiteral(" (%1)").arg(table);
}

// A flag column written with another value than the routines read (%1 the column).
const QString kOddFlag = QStringLiteral("%1 takes 0 or 1 only.");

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

// The key value by which the save finds a modified or deleted row, bound
// as its statement binds it (SavedRowKey): the decision reads the very row
// the save writes.
QVariant KeyOf(const DeltaRow &row, const DeltaRow *oldValues, int key)
{
    const bool modified = row.kind == DeltaRowKind::Modified && oldValues;
    return SavedRowKey(modified ? oldValues->values[size_t(key)] : QVariant(), row.values[size_t(key)]);
}

// A value a row writes to a text column as the save stores it (SavedText);
// null when the row writes none.
QVariant Written(const Delta &delta, const DeltaRow &row, int field)
{
    if (field < 0 || row.kind == DeltaRowKind::Deleted || !row.assigned[size_t(field)])
        return {};
    return SavedText(delta.fields[size_t(field)].type, row.values[size_t(field)]);
}

// The stored rows a packet's modified or deleted row names, found by the
// table's key as the save's statement finds them.
QList<QVariantList> StoredRows(SqlConnection &db, const Rule &rule, const QVariant &key, int &column,
                               const QString &wanted)
{
    const ResultSet rows = db.query(QStringLiteral("select * from [%1] where [%2]=:k").arg(rule.table, rule.key),
                                    {{QStringLiteral("k"), key}});
    column = rows.columnIndex(wanted);
    return rows.rows;
}

// The option names a row touches: the one it writes and the stored ones it
// changes or deletes.
QStringList OptionNames(SqlConnection &db, const Rule &rule, const Delta &delta, const DeltaRow &row,
                        const DeltaRow *oldValues, int name)
{
    QStringList names;
    if (const QVariant written = Written(delta, row, name); written.isValid())
        names << written.toString();
    if (row.kind == DeltaRowKind::Inserted)
        return names;
    int column = -1;
    for (const QVariantList &stored : StoredRows(db, rule, KeyOf(row, oldValues, name), column, rule.key))
        names << stored.value(column).toString();
    return names;
}

// An option row: every option it touches, each by a form that owns it.
QString OptionRefusal(SqlConnection &db, const Holder &holder, const Rule &rule, const Delta &delta,
                      const DeltaRow &row, const DeltaRow *oldValues, int name)
{
    const QStringList names = OptionNames(db, rule, delta, row, oldValues, name);
    const bool admitted = !names.isEmpty()
                          && std::all_of(names.cbegin(), names.cend(), [&holder](const QString &option) {
                                 return holder.Admits(OptionOwners(option));
                             });
    return admitted ? QString() : kNoRight;
}

// The columns of an operator row the rules read, by their packet fields.
struct OperatorFields {
    int id = -1, code = -1, password = -1, stop = -1;
};

// Whether a row writes a flag other than 0 or 1, as the routines read it
// (a row inserted may leave it unset).
bool WritesOddFlag(const Delta &delta, const DeltaRow &row, int flag)
{
    if (flag < 0 || row.kind == DeltaRowKind::Deleted || !row.assigned[size_t(flag)])
        return false;
    const QVariant written = Written(delta, row, flag);
    if (!written.isValid())
        return row.kind == DeltaRowKind::Modified;
    return written.toString() != QLatin1String("0") && written.toString() != QLatin1String("1");
}

// What an operator row writes, as stored: his ID never changes and no
// insert makes a system row's; a password only through PRO_SETPASSWORD (an
// operator added has none); 停用 0 or 1.
QString OperatorValuesRefusal(const Delta &delta, const DeltaRow &row, const OperatorFields &fields)
{
    const bool modified = row.kind == DeltaRowKind::Modified;
    const auto assigned = [&row](int field) { return field >= 0 && row.assigned[size_t(field)]; };
    if (modified && (assigned(fields.password) || assigned(fields.id)))
        return kNoRight;
    if (row.kind == DeltaRowKind::Inserted && Written(delta, row, fields.password).isValid())
        return kNoRight;
    if (row.kind == DeltaRowKind::Inserted && IsSystemRowId(Written(delta, row, fields.id).toString()))
        return kSystemRow;
    return WritesOddFlag(delta, row, fields.stop) ? kOddFlag.arg(QStringLiteral("T_L_EMPLOY.ISSTOP")) : QString();
}

// An operator row: added or changed with the privilege of its kind, its
// values as OperatorValuesRefusal admits them, a system operator's code
// changed only in his own session, and the stored operator it deletes
// neither a system row nor held.
QString OperatorRefusal(SqlConnection &db, const Holder &holder, const Rule &rule, const Delta &delta,
                        const DeltaRow &row, const DeltaRow *oldValues, const OperatorFields &fields)
{
    const Who &who = row.kind == DeltaRowKind::Inserted  ? rule.insert
                     : row.kind == DeltaRowKind::Deleted ? rule.remove
                                                         : rule.update;
    if (!holder.Admits(who))
        return kNoRight;
    if (const QString refusal = OperatorValuesRefusal(delta, row, fields); !refusal.isEmpty())
        return refusal;
    if (row.kind == DeltaRowKind::Inserted)
        return {};
    const bool changesCode = row.kind == DeltaRowKind::Modified && fields.code >= 0
                             && row.assigned[size_t(fields.code)];
    int column = -1;
    for (const QVariantList &stored : StoredRows(db, rule, KeyOf(row, oldValues, fields.id), column, rule.key)) {
        const QString id = stored.value(column).toString();
        if (row.kind == DeltaRowKind::Modified) {
            if (changesCode && IsSystemRowId(id) && id != holder.operatorId)
                return kNoRight;
            continue;
        }
        if (IsSystemRowId(id))
            return kSystemRow;
        if (IsHeld(db, rule.table, stored.value(column)))
            return kHeld;
    }
    return {};
}

// Whether a packet writes rows under another operator than the session's:
// its CREATEUSER field named as the save reads it (blanks around, any letter
// case), compared as it will be stored. A member inserted without one is
// another operator's: the handover counts members by their creator.
bool WritesOtherCreator(const Delta &delta, const Rule &rule, const QString &operatorId)
{
    const int creator = PacketField(delta, QStringLiteral("CREATEUSER"));
    const bool members = rule.table == QLatin1String("T_L_CLIENT");
    return std::any_of(delta.rows.cbegin(), delta.rows.cend(), [&](const DeltaRow &row) {
        if (row.kind != DeltaRowKind::Inserted && row.kind != DeltaRowKind::Modified)
            return false;
        const QVariant written = Written(delta, row, creator);
        if (!written.isValid())
            return members && row.kind == DeltaRowKind::Inserted;
        return written.toString() != operatorId;
    });
}

// A column the packet names twice (names trimmed, letter case ignored);
// empty when none. The save would write both.
QString RepeatedColumn(const Delta &delta)
{
    for (const FieldDef &field : delta.fields)
        if (PacketField(delta, field.name.trimmed()) == kRepeated)
            return field.name.trimmed();
    return {};
}

// The rows of a table written only by checked packets, each by the rule of
// its table and as stored.
QString CheckedRowsRefusal(SqlConnection &db, const Holder &holder, const Rule &rule, const Delta &delta, int key)
{
    const bool options = rule.table == QLatin1String("T_F_ACCOPT");
    const OperatorFields fields{.id = key,
                                .code = PacketField(delta, QStringLiteral("CODE")),
                                .password = PacketField(delta, QStringLiteral("PASSWORD")),
                                .stop = PacketField(delta, QStringLiteral("ISSTOP"))};
    const DeltaRow *oldValues = nullptr;
    for (const DeltaRow &row : delta.rows) {
        if (row.kind == DeltaRowKind::OldValues) {
            oldValues = &row;
            continue;
        }
        const QString refusal = options ? OptionRefusal(db, holder, rule, delta, row, oldValues, key)
                                        : OperatorRefusal(db, holder, rule, delta, row, oldValues, fields);
        if (!refusal.isEmpty())
            return refusal;
    }
    return {};
}

using WriteKind = SqlConnection::WriteKind;
using RowCheck = SqlConnection::RowCheck;

// The session's operator and its shop (the one its login read), as the row checks read them.
const QString kSessionOperator = QStringLiteral("engine_session('operator','')");
const QString kSessionShop = QStringLiteral("engine_session('shop','')");

// A value that is not exactly the session operator's ID (NULL is none).
QString OtherOperator(const QString &value)
{
    return QStringLiteral("(%1 IS NOT NULL AND (%1||'') IS NOT %2)").arg(value, kSessionOperator);
}

// Money held or counted, inserted non-zero.
QList<RowCheck> HeldMoneyChecks()
{
    QList<RowCheck> checks;
    for (const Rule &rule : All()) {
        if (rule.held.isEmpty())
            continue;
        QStringList set;
        for (const QString &column : rule.held)
            set << QStringLiteral("ifnull(NEW.[%1],0)<>0").arg(column);
        checks << RowCheck{rule.table,
                           WriteKind::Insert,
                           {},
                           set.join(QStringLiteral(" OR ")),
                           QStringLiteral("The columns %1 of %2 are written only by the database's procedures.")
                               .arg(rule.held.join(QLatin1Char(',')), rule.table)};
    }
    return checks;
}

// A time written that is not the engine's current one (GETDATE(), within 2 s).
QString NotNow(const QString &column)
{
    return QStringLiteral("(NEW.%1 IS NULL OR abs(julianday(NEW.%1)-julianday(getdate()))*86400>2)").arg(column);
}

// A check-in starts now, in the shop of the operator at the timed desk, and
// only one not settled is cancelled: its start prices its check-out. A desk
// lists its own shop's check-ins alone: another shop's is neither cancelled
// nor remarked.
QList<RowCheck> CheckInChecks()
{
    const QString table = QStringLiteral("T_L_COST_JS");
    const QString otherShop = QStringLiteral("OLD.T_L_SHOP_ID IS NOT ") + kSessionShop;
    return {RowCheck{table, WriteKind::Insert, {}, QStringLiteral("NEW.ENDDATE IS NOT NULL"), NoRightFor(table)},
            RowCheck{table, WriteKind::Delete, {}, otherShop, NoRightFor(table)},
            RowCheck{table, WriteKind::Update, {}, otherShop, NoRightFor(table)},
            RowCheck{table,
                     WriteKind::Insert,
                     {},
                     NotNow(QStringLiteral("BEGINDATE")) + QStringLiteral(" OR ") + NotNow(QStringLiteral("CREATEDATE"))
                         + QStringLiteral(" OR NEW.T_L_SHOP_ID IS NOT ") + kSessionShop,
                     QStringLiteral("A check-in starts at the engine's current time (GETDATE()) in the operator's "
                                    "shop.")},
            RowCheck{table, WriteKind::Delete, {}, QStringLiteral("ifnull(OLD.ENDDATE,'')<>''"), NoRightFor(table)}};
}

// Housekeeping rows carry the session's operator; a held sale is made and
// deleted in his shop, a saved search deleted only by its owner, and a
// member stopped or started only with the right of that change.
QList<RowCheck> HousekeepingChecks()
{
    QList<RowCheck> checks;
    const QList<std::pair<const char *, const char *>> carriers{
        {"T_L_LOG", "T_L_EMPLOY_ID"},  {"T_L_SMSLOG", "CREATEUSER"},    {"T_L_HANGUP", "CREATEUSER"},
        {"T_L_COST_JS", "CREATEUSER"}, {"T_L_SUPERFIND", "CREATEUSER"}, {"T_L_CALLRECORD", "CREATEUSER"}};
    for (const auto &[table, column] : carriers)
        checks << RowCheck{QString::fromLatin1(table),
                           WriteKind::Insert,
                           {},
                           OtherOperator(QStringLiteral("NEW.") + QLatin1String(column)),
                           kOtherOperator};
    const QString hangup = QStringLiteral("T_L_HANGUP");
    const QString stop = QStringLiteral("ifnull(NEW.ISSTOP,0)<>0");
    checks << RowCheck{hangup,
                       WriteKind::Insert,
                       {},
                       QStringLiteral("NEW.T_L_SHOP_ID IS NOT ") + kSessionShop,
                       NoRightFor(hangup)}
           << RowCheck{hangup,
                       WriteKind::Delete,
                       {},
                       QStringLiteral("OLD.T_L_SHOP_ID IS NOT ") + kSessionShop,
                       NoRightFor(hangup)}
           << RowCheck{QStringLiteral("T_L_SUPERFIND"),
                       WriteKind::Delete,
                       {},
                       OtherOperator(QStringLiteral("OLD.CREATEUSER")) + QStringLiteral(" OR OLD.CREATEUSER IS NULL"),
                       kOtherOperator}
           << RowCheck{QStringLiteral("T_L_CLIENT"), WriteKind::Update, QStringLiteral("ISSTOP"),
                       QStringLiteral("(%1)<>(ifnull(OLD.ISSTOP,0)<>0) AND engine_session('holds', CASE WHEN %1 "
                                      "THEN 'T_L_CLIENT_STOP' ELSE 'T_L_CLIENT_START' END) IS NOT 1")
                           .arg(stop),
                       NoRightFor(QStringLiteral("T_L_CLIENT"))};
    return checks;
}

// Whether the session's operator holds none of the codes.
QString HoldsNone(const Who &who)
{
    QStringList none;
    for (const QString &code : who)
        none << QStringLiteral("engine_session('holds',%1) IS NOT 1").arg(QuotedStr(code));
    return QStringLiteral("(") + none.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

// A member added by an operator who may not add members (the call
// window's) has nothing but the call window's columns, his key and his
// creation stamps: the others at null or 0, as the table's defaults leave them.
QList<RowCheck> CallWindowInsertChecks()
{
    QList<RowCheck> checks;
    for (const QString &column : kMemberColumnsOfAdders)
        checks << RowCheck{QStringLiteral("T_L_CLIENT"), WriteKind::Insert, column,
                           QStringLiteral("ifnull(NEW.[%1],0)<>0 AND ").arg(column) + HoldsNone(kMemberAdders),
                           NoRightFor(QStringLiteral("T_L_CLIENT"))};
    return checks;
}

// Said to the operator as a procedure's refusal is: the number is taken,
// not a right missing.
const QString kCardKeyTaken = QLatin1String(kProcedureErrorPrefix)
                              + QStringLiteral("卡号、卡面号或手机号已被其他会员使用！");

// A member saved from the call window by an operator without the member
// form's rights: the walk-in member's details stay as they are, and a new
// caller takes no card key (card number, back number, mobile) that another
// member holds as any of the three, whatever the blanks around it and the
// letter case (the columns compare without it).
QList<RowCheck> CallerChecks()
{
    QStringList changed;
    for (const QString &column : CallerColumns::kDetails)
        changed << QStringLiteral("NEW.[%1] IS NOT OLD.[%1]").arg(column);
    QStringList keys, held;
    for (const QString &column : CallerColumns::kCardKeys)
        keys << QStringLiteral("nullif(trim(NEW.[%1]),'')").arg(column);
    for (const QString &column : CallerColumns::kCardKeys)
        held << QStringLiteral("trim(C.[%1]) COLLATE NOCASE IN (%2)").arg(column, keys.join(QLatin1Char(',')));
    const QString refused = NoRightFor(kMembers);
    return {RowCheck{kMembers,
                     WriteKind::Update,
                     {},
                     SystemRowIdSql(QStringLiteral("OLD.ID")) + QStringLiteral(" AND ") + HoldsNone(kMemberForm)
                         + QStringLiteral(" AND (") + changed.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
                     refused},
            RowCheck{kMembers,
                     WriteKind::Insert,
                     {},
                     HoldsNone(kMemberAdders)
                         + QStringLiteral(" AND EXISTS(select 1 from T_L_CLIENT C where C.ID IS NOT NEW.ID AND (")
                         + held.join(QStringLiteral(" OR ")) + QStringLiteral("))"),
                     kCardKeyTaken}};
}

// The rows a screen's right opens and no other: 系统参数设置's one dictionary
// row, a count goods' or package's detail rows deleted with the list's
// delete only once their record is gone (an edit otherwise), a log line
// under the session's operator at the engine's time, a held sale's lines
// only into a held sale of his shop, and the SMS log's rows of another
// operator only with kSmsLogOfOthers.
QList<RowCheck> ScreenRowChecks()
{
    QList<RowCheck> checks{RowCheck{QStringLiteral("T_DD_COL_TABLE"), WriteKind::Update, kMobileRuleColumn,
                                    QStringLiteral("NOT (upper(OLD.MOD)='T_L_CLIENT' AND upper(OLD.COL)='MOBILE') AND ")
                                        + HoldsNone({ScreenRight::kMenuEditor}),
                                    NoRightFor(QStringLiteral("T_DD_COL_TABLE"))}};
    for (const QString &master : {QStringLiteral("T_L_GOODS_JC"), QStringLiteral("T_L_GOODS_JC_TC")}) {
        const QString details = master + QStringLiteral("_DETAIL");
        checks << RowCheck{details,
                           WriteKind::Delete,
                           {},
                           QStringLiteral("EXISTS(select 1 from [%1] where ID=OLD.MID) AND ").arg(master)
                               + HoldsNone({ModuleRight::Edit(master)}),
                           NoRightFor(details)};
    }
    const QString log = QStringLiteral("T_L_LOG");
    const QString sms = QStringLiteral("T_L_SMSLOG");
    checks << RowCheck{log, WriteKind::Insert, {}, QStringLiteral("NEW.T_L_EMPLOY_ID IS NULL"), kOtherOperator}
           << RowCheck{log,
                       WriteKind::Insert,
                       {},
                       NotNow(QStringLiteral("CREATEDATE")),
                       QStringLiteral("A log line is written at the engine's current time (GETDATE()).")}
           << RowCheck{QStringLiteral("T_L_HANGUPD"),
                       WriteKind::Insert,
                       {},
                       QStringLiteral("(select T_L_SHOP_ID from T_L_HANGUP where ID=NEW.MID) IS NOT ") + kSessionShop,
                       NoRightFor(QStringLiteral("T_L_HANGUPD"))}
           << RowCheck{sms,
                       WriteKind::Delete,
                       {},
                       QStringLiteral("(OLD.CREATEUSER IS NULL OR ") + OtherOperator(QStringLiteral("OLD.CREATEUSER"))
                           + QStringLiteral(") AND ") + HoldsNone(kSmsLogOfOthers),
                       NoRightFor(sms)};
    return checks;
}

// A bill's ID fits its column (NVARCHAR(50)); the engine would store a
// longer one whole.
QList<RowCheck> BillIdChecks()
{
    QList<RowCheck> checks;
    for (const Rule &rule : All())
        if (rule.kind == Kind::RoutinesOnly)
            for (const QString &column : {QStringLiteral("ID"), QStringLiteral("BILLID")})
                checks << RowCheck{rule.table,
                                   WriteKind::Insert,
                                   column,
                                   QStringLiteral("length(NEW.%1)>50").arg(column),
                                   QStringLiteral("A bill ID is at most 50 characters long."),
                                   true};
    return checks;
}

// A system row (an ID that reads as a negative integer) is never deleted
// and keeps its ID.
QList<RowCheck> SystemRowChecks(const QString &table, bool inRoutines)
{
    const QString system = SystemRowIdSql(QStringLiteral("OLD.ID"));
    return {RowCheck{table, WriteKind::Delete, {}, system, kSystemRow, inRoutines},
            RowCheck{table, WriteKind::Update, QStringLiteral("ID"),
                     system + QStringLiteral(" AND NEW.ID IS NOT OLD.ID"), kSystemRow, inRoutines}};
}

// A dictionary module's rows: its system rows also by procedures, never
// stopped (but the walk-in member, stopped like any member), and no row
// deleted by statement or packet while the delete rule finds it held.
QList<RowCheck> ModuleChecks(const QString &module)
{
    QList<RowCheck> checks = SystemRowChecks(module, true);
    const QString system = SystemRowIdSql(QStringLiteral("OLD.ID"));
    if (module.compare(QLatin1String("T_L_CLIENT"), Qt::CaseInsensitive) != 0)
        checks << RowCheck{module,
                           WriteKind::Update,
                           QStringLiteral("ISSTOP"),
                           system + QStringLiteral(" AND ifnull(NEW.ISSTOP,0)<>0"),
                           kSystemRowStop,
                           true};
    checks << RowCheck{module,
                       WriteKind::Delete,
                       {},
                       QStringLiteral("NOT %1 AND FUN_ISHELD(%2, OLD.ID)=1").arg(system, QuotedStr(module)),
                       kHeld};
    return checks;
}

// A flag as the routines read it: 0 or 1 (a row inserted may leave it
// unset). Every table's ISSTOP and a member's other flags.
QList<RowCheck> FlagChecks(const QStringList &idTables)
{
    QList<std::pair<QString, QString>> flags;
    for (const QString &table : idTables)
        flags.append({table, QStringLiteral("ISSTOP")});
    for (const char *column : {"BBACK", "NOTLOCAL", "BLINK"})
        flags.append({QStringLiteral("T_L_CLIENT"), QString::fromLatin1(column)});
    QList<RowCheck> checks;
    for (const auto &[table, column] : flags) {
        const QString odd = QStringLiteral("ifnull(CAST(NEW.[%1] AS TEXT),'') NOT IN ('0','1')").arg(column);
        const QString message = kOddFlag.arg(table + QLatin1Char('.') + column);
        checks << RowCheck{table, WriteKind::Insert, column,
                           QStringLiteral("NEW.[%1] IS NOT NULL AND ").arg(column) + odd, message}
               << RowCheck{table, WriteKind::Update, column, odd, message};
    }
    return checks;
}

// A member's password is reset to a value, never to none. The database
// gives a new member (NULL) the initial password, empty when the option is.
RowCheck MemberPasswordCheck()
{
    return {QStringLiteral("T_L_CLIENT"), WriteKind::Update, QStringLiteral("PASSWORD"),
            QStringLiteral("NEW.PASSWORD IS NULL OR (trim(NEW.PASSWORD)='' AND OLD.PASSWORD IS NOT NULL)"),
            QStringLiteral("A member's password is never set empty.")};
}

// No row becomes a system row through the server: one made could never be
// deleted, not even by the administrator.
QList<RowCheck> NewSystemRowChecks(const QString &table)
{
    const QString system = SystemRowIdSql(QStringLiteral("NEW.ID"));
    return {RowCheck{table, WriteKind::Insert, QStringLiteral("ID"), system, kSystemRow, false, true},
            RowCheck{table, WriteKind::Update, QStringLiteral("ID"),
                     system + QStringLiteral(" AND NEW.ID IS NOT OLD.ID"), kSystemRow}};
}

// A row inserted stands under the session's operator where its table keeps
// one, and a member added by statement is dated by the engine (the handover
// counts members by both; a change packet's are decided by PacketRefusal). A
// held sale put back keeps its first date, never later than now.
QList<RowCheck> StampChecks(const QStringList &idTables)
{
    QList<RowCheck> checks;
    for (const QString &table : idTables)
        checks << RowCheck{table, WriteKind::Insert, QStringLiteral("CREATEUSER"),
                           OtherOperator(QStringLiteral("NEW.CREATEUSER")), kOtherOperator};
    checks << RowCheck{QStringLiteral("T_L_CLIENT"), WriteKind::Insert, QStringLiteral("CREATEDATE"),
                       QStringLiteral("engine_session('packet','') IS NOT 1 AND NEW.CREATEDATE IS NOT NULL AND "
                                      "ifnull(abs(julianday(NEW.CREATEDATE)-julianday(getdate()))*86400>2, 1)"),
                       QStringLiteral("A member added by statement is dated at the engine's current time "
                                      "(GETDATE()).")}
           << RowCheck{QStringLiteral("T_L_HANGUP"), WriteKind::Insert, QStringLiteral("CREATEDATE"),
                       QStringLiteral("NEW.CREATEDATE IS NOT NULL AND "
                                      "ifnull(julianday(NEW.CREATEDATE)>julianday(getdate()), 1)"),
                       QStringLiteral("A held sale keeps its first date, never later than now.")};
    return checks;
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
    holder.operatorId = operatorId;
    holder.administrator = HoldsEveryPrivilege(operatorId);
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

QStringList ShippedModules()
{
    QStringList modules{QStringLiteral("T_L_EMPLOY")};
    for (const Rule &rule : All())
        if (rule.insert.contains(ModuleRight::New(rule.table)) && !modules.contains(rule.table))
            modules << rule.table;
    return modules;
}

QList<SqlConnection::RowCheck> RowChecks(const QStringList &modules, const QStringList &idTables)
{
    QList<SqlConnection::RowCheck> checks = HeldMoneyChecks() + CheckInChecks() + HousekeepingChecks()
                                            + CallWindowInsertChecks() + CallerChecks() + ScreenRowChecks()
                                            + BillIdChecks();
    QStringList protectedModules = ShippedModules();
    for (const QString &module : modules)
        if (!protectedModules.contains(module, Qt::CaseInsensitive))
            protectedModules << module;
    for (const QString &module : protectedModules)
        checks << ModuleChecks(module);
    for (const QString &table : idTables)
        checks << SystemRowChecks(table, false) << NewSystemRowChecks(table);
    checks << FlagChecks(idTables) << MemberPasswordCheck() << StampChecks(idTables);
    for (const char *table : {"T_L_CLIENT", "T_L_EMPLOY", "T_L_SHOP"})
        checks << SqlConnection::RowCheck{QString::fromLatin1(table), WriteKind::Update, QStringLiteral("ID"),
                                          QStringLiteral("NEW.ID IS NOT OLD.ID"),
                                          QStringLiteral("The ID of a row of %1 never changes.").arg(table)};
    return checks;
}

SessionAnswer SessionAnswerOf(const Holder &holder, const QString &loginShop, bool savingPacket)
{
    // An operator without a shop has none, as his stored row says.
    const QVariant shop = loginShop.isEmpty() ? QVariant() : QVariant(loginShop);
    return [holder, shop, savingPacket](const QString &what, const QString &argument) -> QVariant {
        if (what == QLatin1String("operator"))
            return holder.operatorId;
        if (what == QLatin1String("shop"))
            return shop;
        if (what == QLatin1String("packet"))
            return savingPacket ? 1 : 0;
        if (what == QLatin1String("holds"))
            return holder.Holds(argument) ? 1 : 0;
        return {};
    };
}

bool IsHeld(SqlConnection &db, const QString &table, const QVariant &id)
{
    return !IsSystemRowId(id.toString())
           && !db.query(QStringLiteral("select 1 as HELD where dbo.FUN_ISHELD(:m, :id)=1"),
                        {{QStringLiteral("m"), table}, {QStringLiteral("id"), id}})
                   .rows.isEmpty();
}

QString PacketRefusal(SqlConnection &db, const Holder &holder, const QString &table, const QString &keyField,
                      const Delta &delta)
{
    const Rule *rule = Of(table);
    if (!rule)
        return QStringLiteral("The table %1 has no write rule: nothing writes it through the server.").arg(table);
    if (const QString repeated = RepeatedColumn(delta); !repeated.isEmpty())
        return QStringLiteral("A change packet of %1 names the column %2 twice.").arg(rule->table, repeated);
    // The decision reads the key field the save finds its rows by.
    const int key = PacketField(delta, rule->key);
    if (keyField.trimmed().compare(rule->key, Qt::CaseInsensitive) != 0 || key < 0 || delta.FieldIndex(keyField) != key)
        return QStringLiteral("A change packet of %1 finds its rows by its key %2 alone.").arg(rule->table, rule->key);
    if (WritesOtherCreator(delta, *rule, holder.operatorId))
        return kOtherOperator;
    return rule->byPacket ? CheckedRowsRefusal(db, holder, *rule, delta, key) : QString();
}

DirectoryDecision DecideDirectory(CloudDirectory::Statement::Secrets secrets,
                                  const std::function<bool(const QString &code)> &holds)
{
    using Secrets = CloudDirectory::Statement::Secrets;
    if (secrets == Secrets::None || holds(kDirectorySecretsRight))
        return DirectoryDecision::AsAsked;
    return secrets == Secrets::Written ? DirectoryDecision::Refused : DirectoryDecision::WithoutSecrets;
}

QStringList NamedCodes()
{
    QStringList codes = kMailBackupOptions + kSmsAccountOptions + kSystemOptions;
    codes << kDirectorySecretsRight;
    for (const Rule &rule : All()) {
        codes << rule.insert << rule.update << rule.remove;
        for (const Who &who : rule.columns)
            codes << who;
    }
    codes.removeAll(kAnyOperator);
    codes.removeDuplicates();
    return codes;
}

}   // namespace WriteRules
