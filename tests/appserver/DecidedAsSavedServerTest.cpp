// The server decides a write on what it will store: a change packet on the
// rows its statements will touch (keys bound as the save binds them), flags
// and passwords as the routines read them, and rows made under the session's
// operator, never as system rows. Each hostile spelling is refused by a
// real server with nothing changed, and its legitimate twin is saved, as
// staff who are not the administrator.
#include "ServerFixture.h"

#include "core/data/ServerLink.h"
#include "core/data/ServerProtocol.h"
#include "core/data/ServerProxy.h"
#include "database/ShopDatabase.h"
#include "members/MemberPassword.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/sqlengine/SqlConnection.h"

#include <algorithm>
#include <tuple>

// Results read as text in failures.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << text.toStdString();
}

namespace {

using ServerProtocol::kNoRight;
// The refusal constants are matched with contains, so each need only be a part of the server's
// message; kOtherOperator is what a row made under another operator's ID must draw.
const QString kOtherOperator = QStringLiteral("操作员与登录用户不符！");
const QString kSystemRow = QStringLiteral("系统默认数据不允许删除！");
const QString kHeld = QStringLiteral("数据有已被使用，不能删除！");
const QString kFlag = QStringLiteral("takes 0 or 1 only");
// Left empty on purpose: ExpectOutcome reads an empty expectation as "the result must be empty",
// that is, the write ran with no refusal.
const QString kSaved;   // the twin: no refusal

// A packet's row: its kind, and its values by field (null: not assigned).
struct PacketRow {
    // Decides how PacketOf marks assignment: only Modified rows leave out their invalid values.
    DeltaRowKind kind;
    // Indexed like the packet's fields; a row shorter than the fields simply has fewer values.
    QVariantList values;
};

// Builds the change packet field by field, then row by row. A column is typed DateTime when any
// row holds a QDateTime at its index, otherwise String, both with size 100. For example, the p4
// row later carries a QDateTime for CREATEDATE, so that column goes out as DateTime; the p3 packet
// has only invalid values there, so it goes out as String.
Delta PacketOf(const QStringList &fields, const QList<PacketRow> &rows)
{
    Delta delta;
    for (qsizetype f = 0; f < fields.size(); ++f) {
        // value(f) yields an invalid QVariant past a row's end, so a short row never makes a
        // column dated.
        const bool dated = std::any_of(rows.cbegin(), rows.cend(), [f](const PacketRow &row) {
            return row.values.value(f).typeId() == QMetaType::QDateTime;
        });
        delta.fields.emplace_back(fields[f], dated ? FieldType::DateTime : FieldType::String, 100);
    }
    for (const PacketRow &row : rows) {
        DeltaRow written{row.kind, {}, {}};
        for (const QVariant &value : row.values) {
            written.values.push_back(value);
            // Inserted, Deleted and OldValues rows assign every value, invalid ones included; a
            // Modified row assigns only valid ones. So {QVariant(), "x"} in a Modified row changes
            // just the second field, while the same list in an Inserted row sends both.
            written.assigned.push_back(row.kind != DeltaRowKind::Modified || value.isValid());
        }
        delta.rows.push_back(std::move(written));
    }
    return delta;
}

// The packet as a hand-made client sends it; the method's result text.
QString Send(Workstation &station, const QString &table, const Delta &delta)
{
    // EXPECT rather than ASSERT: if compression fails, the empty packet is still sent and the case
    // fails on its result.
    QByteArray packet;
    EXPECT_TRUE(CompressPacket(WriteDeltaPacket(delta), packet));
    // The options find their rows by name, every other table by ID.
    const QByteArray key = table == QLatin1String("T_F_ACCOPT") ? "NAME" : "ID";
    // SaveData_D gets the database name, the packet, the table name as UTF-8 and its key field;
    // only the first answer field is read, and an empty answer reads as an empty string, which
    // counts as saved.
    const QList<QByteArray> answer = station.connection.Server().Call(
        QStringLiteral("SaveData_D"), {ShopDatabase::kName, packet, table.toUtf8(), key}, NewRequestId(), 2);
    return QString::fromUtf8(answer.value(0));
}

// Shorthand for the cases that build and send in one call.
QString Sent(Workstation &station, const QString &table, const QStringList &fields, const QList<PacketRow> &rows)
{
    return Send(station, table, PacketOf(fields, rows));
}

// A case's outcome: the words of its refusal, or saved when none are expected.
void ExpectOutcome(const QString &result, const QString &expected, const char *what)
{
    // An empty expectation demands an exactly empty result; otherwise the refusal text need only
    // contain the expected words.
    if (expected.isEmpty())
        EXPECT_EQ(result, "") << what;
    else
        EXPECT_TRUE(result.contains(expected)) << what << ": " << result.toStdString();
}

// A statement's result: empty when it ran.
QString Ran(Workstation &station, const QString &sql)
{
    // A statement that runs yields an empty QString, which compares equal to "" in the cases; only
    // a failure returns the station's error text.
    return station.Exec(sql) ? QString() : station.error;
}

}   // namespace

// Every test starts from the base fixture's database plus these rows, so the case tables below can
// rely on fixed IDs and rights.
class DecidedAsSavedTest : public AppServerTest {
protected:
    void SetUp() override
    {
        // Runs first so MainConn exists before the rows are seeded.
        AppServerTest::SetUp();
        // Operators 101–105 get hashed passwords and each a distinct set of rights (102 edits
        // operators and members and holds the log right, 103 the mail backup, 104 stops cards, 105
        // starts them); E2 and E3 have none. Cost row k1 names E2 as its creator and nothing names
        // E3, which is why the delete cases below expect E2 to be held and E3 to go. Member m1
        // starts stopped and m2 active.
        MainConn->Direct().execute(
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values"
            "('101', 'A1', 'Nobody', PWDENCRYPT('PA'), 0, '-1'), ('102', 'B2', 'Staff', PWDENCRYPT('PB'), 0, '-1'), "
            "('103', 'C3', 'Mail', PWDENCRYPT('PC'), 0, '-1'), ('104', 'D4', 'Stopper', PWDENCRYPT('PD'), 0, '-1'), "
            "('105', 'E5', 'Starter', PWDENCRYPT('PE'), 0, '-1'), ('E2', 'E2', 'Cashier', NULL, 0, '-1'), "
            "('E3', 'E3', 'Leaver', NULL, 0, '-1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) values('r1', '102', 'T_L_EMPLOY_DELETE'), "
            "('r2', '102', 'T_L_EMPLOY_EDIT'), ('r3', '102', 'T_L_EMPLOY_NEW'), ('r4', '103', 'TfrmF_BackupDBToMail'), "
            "('r5', '104', 'T_L_CLIENT_STOP'), ('r6', '105', 'T_L_CLIENT_START'), ('r7', '102', "
            "'T_L_CLIENT_RESETPASS'), "
            "('r8', '102', 'T_L_CLIENT_NEW'), ('r9', '102', 'TfrmF_Log') "
            "insert into T_L_COST(ID, BILLCODE, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER, AMT) values('k1', 'X1', '-1', "
            "'-1', 'E2', 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, ISSTOP) values('m1', '0001', 'Stopped', 1), ('m2', '0002', "
            "'Active', 0) "
            "insert into T_L_STYLE(ID, MOD, COL, WIDTH) values('st1', 'T_L_GOODS', 'NAME', 80)");
        // Run natively so the options hold known values whatever the base database had; SENDMAIL
        // is removed so that a count of zero afterwards shows no rename to it went through.
        MainConn->Direct().executeNative(
            "INSERT OR REPLACE INTO T_F_ACCOPT(NAME, VALUE) VALUES('CardReadOnly', '1'), ('WXSecret', 'secret'), "
            "('SMTP', 'smtp.example'), ('ClientPass', '000000'); DELETE FROM T_F_ACCOPT WHERE NAME='SENDMAIL'");
    }
};

TEST_F(DecidedAsSavedTest, APacketIsDecidedOnTheRowsItsStatementsWillTouch)
{
    auto staff = LogIn("B2", "PB");
    auto mail = LogIn("C3", "PC");
    auto nobody = LogIn("A1", "PA");
    // A Deleted row carrying only the key, bound exactly as given, blanks and case included.
    const auto deleting = [](const char *id) { return QList<PacketRow>{{DeltaRowKind::Deleted, {QString(id)}}}; };
    // A rename of the option the old name's row holds, to one of the mail backup's.
    const auto renaming = [](const char *old) {
        // The OldValues row names the option to change; the Modified row assigns NAME only, since
        // its invalid VALUE is left out.
        return QList<PacketRow>{{DeltaRowKind::OldValues, {QString(old), QVariant()}},
                                {DeltaRowKind::Modified, {QStringLiteral("SENDMAIL"), QVariant()}}};
    };
    const auto changingValue = [](const char *name) {
        // Here only VALUE is assigned, so the row keeps its name.
        return QList<PacketRow>{{DeltaRowKind::OldValues, {QString(name), QVariant()}},
                                {DeltaRowKind::Modified, {QVariant(), QStringLiteral("mail.example")}}};
    };
    const QStringList operators{"ID"};
    const QStringList options{"NAME", "VALUE"};
    // Each hostile key spelling sits beside a twin that must save; the cases run in this order.
    const struct {
        const char *what;
        Workstation *station;
        QString table;
        QStringList fields;
        QList<PacketRow> rows;
        QString expected;
    } cases[] = {
        {"a held operator keyed with a blank after", staff.get(), "T_L_EMPLOY", operators, deleting("E2 "), kHeld},
        {"a held operator keyed in other letters", staff.get(), "T_L_EMPLOY", operators, deleting(" e2\t"), kHeld},
        {"the administrator keyed with blanks", staff.get(), "T_L_EMPLOY", operators, deleting(" -1 "), kSystemRow},
        {"another form's option by its old name and a blank", mail.get(), "T_F_ACCOPT", options,
         renaming("CardReadOnly "), kNoRight},
        {"the WeChat secret by its old name and a blank", mail.get(), "T_F_ACCOPT", options, renaming(" WXSecret "),
         kNoRight},
        {"an unheld operator without the right", nobody.get(), "T_L_EMPLOY", operators, deleting("E3 "), kNoRight},
        {"his own form's option", mail.get(), "T_F_ACCOPT", options, changingValue("SMTP "), kSaved},
        {"an unheld operator keyed with a blank", staff.get(), "T_L_EMPLOY", operators, deleting("E3 "), kSaved},
    };
    // Order matters: the refused delete of E3 by the operator without the right comes before
    // staff's saved delete of it; swapped, the first would find no row to touch.
    for (const auto &c : cases) {
        const QString result = Send(*c.station, c.table, PacketOf(c.fields, c.rows));
        ExpectOutcome(result, c.expected, c.what);
    }
    // Both the held operator and the administrator survive every spelling of their keys.
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID in ('E2', '-1')"), 2);
    // Gone through the "E3 " key, so the blank did not stop the save from finding the row.
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID='E3'"), 0);
    EXPECT_EQ(Count("select count(*) from T_F_ACCOPT where NAME in ('CardReadOnly', 'WXSecret')"), 2);
    // Zero means neither refused rename reached the table.
    EXPECT_EQ(Count("select count(*) from T_F_ACCOPT where NAME='SENDMAIL'"), 0);
    // The "SMTP " key found the SMTP row, and only its value changed.
    EXPECT_EQ(Scalar("select VALUE from T_F_ACCOPT where NAME='SMTP'"), "mail.example");
    // A packet naming a column twice, once with blanks, is refused whole.
    EXPECT_TRUE(Sent(*staff, "T_L_EMPLOY", {"ID", "NAME", " name "},
                     {{DeltaRowKind::OldValues, {QStringLiteral("101"), QVariant(), QVariant()}},
                      {DeltaRowKind::Modified, {QVariant(), QStringLiteral("x"), QStringLiteral("y")}}})
                    .contains("names the column"));
}

// Statements go through Ran as the three operators; each flag value other than 0 and 1 must be
// refused, and the rights decide which direction a card may move.
TEST_F(DecidedAsSavedTest, FlagsTakeOnlyTheValuesTheRoutinesRead)
{
    auto stopper = LogIn("D4", "PD");
    auto starter = LogIn("E5", "PE");
    auto staff = LogIn("B2", "PB");
    const struct {
        const char *what;
        Workstation *station;
        QString sql;
        QString expected;
    } cases[] = {
        {"a stopped card set to 2", stopper.get(), "update T_L_CLIENT set ISSTOP=2 where ID='m1'", kFlag},
        {"to -1", stopper.get(), "update T_L_CLIENT set ISSTOP=-1 where ID='m1'", kFlag},
        {"to 1.5", stopper.get(), "update T_L_CLIENT set ISSTOP=1.5 where ID='m1'", kFlag},
        {"to 'yes'", stopper.get(), "update T_L_CLIENT set ISSTOP='yes' where ID='m1'", kFlag},
        {"to null", starter.get(), "update T_L_CLIENT set ISSTOP=null where ID='m1'", kFlag},
        {"a member added stopped by 'yes'", staff.get(),
         "insert into T_L_CLIENT(ID, CODE, ISSTOP, CREATEUSER, CREATEDATE) values('m9', '9', 'yes', '102', getdate())",
         kFlag},
        {"a returned card flagged 2", staff.get(),
         "insert into T_L_CLIENT(ID, CODE, BBACK, CREATEUSER, CREATEDATE) values('m9', '9', 2, '102', getdate())",
         kFlag},
        {"the stop right starts no card", stopper.get(), "update T_L_CLIENT set ISSTOP=0 where ID='m1'", kNoRight},
        {"the stop right stops", stopper.get(), "update T_L_CLIENT set ISSTOP=1 where ID='m2'", kSaved},
        {"the start right starts", starter.get(), "update T_L_CLIENT set ISSTOP=0 where ID='m1'", kSaved},
        {"a member added active", staff.get(),
         "insert into T_L_CLIENT(ID, CODE, ISSTOP, CREATEUSER, CREATEDATE) values('m8', '8', 0, '102', getdate())",
         kSaved},
    };
    // m1 stays stopped through every refused update until the starter's saved case sets it to 0,
    // so the end check depends on that case coming after the refusals.
    for (const auto &c : cases) {
        const QString result = Ran(*c.station, c.sql);
        ExpectOutcome(result, c.expected, c.what);
    }
    // Cast to text so the check compares "0", not a numeric value.
    EXPECT_EQ(Scalar("select cast(ISSTOP as nvarchar(10)) from T_L_CLIENT where ID='m1'"), "0");
    EXPECT_EQ(Scalar("select cast(ISSTOP as nvarchar(10)) from T_L_CLIENT where ID='m2'"), "1");
    // Both inserts of m9 were refused, while m8 was saved.
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID='m9'"), 0);
    // An operator's stop by packet too.
    EXPECT_TRUE(Sent(*staff, "T_L_EMPLOY", {"ID", "ISSTOP"},
                     {{DeltaRowKind::OldValues, {QStringLiteral("E3"), QVariant()}},
                      {DeltaRowKind::Modified, {QVariant(), QStringLiteral("2")}}})
                    .contains(kFlag));
    // The same packet with "1" instead of "2" saves, and the count below shows the stop was
    // stored.
    EXPECT_EQ(Sent(*staff, "T_L_EMPLOY", {"ID", "ISSTOP"},
                   {{DeltaRowKind::OldValues, {QStringLiteral("E3"), QVariant()}},
                    {DeltaRowKind::Modified, {QVariant(), QStringLiteral("1")}}}),
              "");
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID='E3' and ISSTOP=1"), 1);
}

// The hashes read before the cases are compared afterwards, so any refused case that still wrote a
// password shows up.
TEST_F(DecidedAsSavedTest, PasswordsAreWrittenOnlyWhereTheirRoutinesWriteThem)
{
    auto staff = LogIn("B2", "PB");
    auto admin = LogIn("001", "306142");
    const QString adminHash = Scalar("select PASSWORD from T_L_EMPLOY where ID='-1'");
    const QString nobodysHash = Scalar("select PASSWORD from T_L_EMPLOY where ID='101'");
    // Builds the OldValues row with the key and a Modified row assigning one field.
    const auto changing = [](const char *id, const char *field, const QVariant &value) {
        QVariantList before{QString(id), QVariant()}, after{QVariant(), value};
        // An invalid value would be left out of a Modified row; a null QString QVariant is valid,
        // so PacketOf marks it assigned and the packet really sets the field to null.
        if (!value.isValid())   // assigned null
            after[1] = QVariant(QMetaType::fromType<QString>());
        return std::tuple<QStringList, QList<PacketRow>>{
            {"ID", field}, {{DeltaRowKind::OldValues, before}, {DeltaRowKind::Modified, after}}};
    };
    // An Inserted row assigns all four fields, so an invalid password is still sent, as a null.
    const auto adding = [](const char *id, const QVariant &password) {
        return std::tuple<QStringList, QList<PacketRow>>{
            {"ID", "CODE", "PASSWORD", "CREATEUSER"},
            {{DeltaRowKind::Inserted, {QString(id), QStringLiteral("N") + id, password, QStringLiteral("102")}}}};
    };
    const struct {
        const char *what;
        Workstation *station;
        std::tuple<QStringList, QList<PacketRow>> packet;
        QString expected;
    } cases[] = {
        {"the administrator's password set null", staff.get(), changing("-1", "PASSWORD", {}), kNoRight},
        {"another's password set null", staff.get(), changing("101", "PASSWORD", {}), kNoRight},
        {"another's password set", staff.get(), changing("101", "PASSWORD", QStringLiteral("x")), kNoRight},
        {"the administrator's code", staff.get(), changing("-1", "CODE", QStringLiteral("hijack")), kNoRight},
        {"the administrator's code keyed with a blank", staff.get(), changing("-1 ", "CODE", QStringLiteral("hijack")),
         kNoRight},
        {"an operator added with an empty password", staff.get(), adding("n1", QStringLiteral("")), kNoRight},
        {"an operator added with a hash", staff.get(), adding("n1", adminHash), kNoRight},
        {"another operator's code", staff.get(), changing("101", "CODE", QStringLiteral("A9")), kSaved},
        {"the administrator's name", staff.get(), changing("-1", "NAME", QStringLiteral("Boss")), kSaved},
        {"an operator added without a password", staff.get(), adding("n2", {}), kSaved},
        {"his own code, in his own session", admin.get(), changing("-1", "CODE", QStringLiteral("001")), kSaved},
    };
    for (const auto &c : cases) {
        // The tuple splits into the field names and rows that Sent expects.
        const auto &[fields, rows] = c.packet;
        const QString result = Sent(*c.station, "T_L_EMPLOY", fields, rows);
        ExpectOutcome(result, c.expected, c.what);
    }
    EXPECT_EQ(Scalar("select PASSWORD from T_L_EMPLOY where ID='-1'"), adminHash);
    EXPECT_EQ(Scalar("select PASSWORD from T_L_EMPLOY where ID='101'"), nobodysHash);
    // Still "001": the hijack attempts were refused, and the administrator's own save wrote that
    // value.
    EXPECT_EQ(Scalar("select CODE from T_L_EMPLOY where ID='-1'"), "001");
    EXPECT_EQ(Scalar("select NAME from T_L_EMPLOY where ID='-1'"), "Boss");
    EXPECT_EQ(Scalar("select CODE from T_L_EMPLOY where ID='101'"), "A9");
    // Both inserts of n1 were refused; n2, sent without a password, is stored with a null one.
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID='n1'"), 0);
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID='n2' and PASSWORD is null"), 1);
    // The administrator can still log in with the same code and password, so no case changed
    // either.
    EXPECT_TRUE(LogIn("001", "306142")->connection.Connected());

    // A member's password: reset to a value, never to none.
    for (const char *sql :
         {"update T_L_CLIENT set PASSWORD=null where ID='m2'", "update T_L_CLIENT set PASSWORD='' where ID='m2'",
          "update T_L_CLIENT set PASSWORD='  ' where ID='m2'"})
        EXPECT_TRUE(Ran(*staff, sql).contains("never set empty")) << sql;
    // The reset statement comes from ResetPasswordSql and is stored hashed, as the prefix check
    // shows.
    EXPECT_EQ(Ran(*staff, ResetPasswordSql("m2", "123456")), "");
    EXPECT_TRUE(Scalar("select PASSWORD from T_L_CLIENT where ID='m2'").startsWith("pbkdf2-sha256$"));
    // A new member of the call window gets the initial password (his code is A9 now).
    auto nobody = LogIn("A9", "PA");
    // 101's code became A9 in the case table above; a member inserted without a password still
    // gets a hashed one.
    EXPECT_EQ(Ran(*nobody, "insert into T_L_CLIENT(ID, CODE, NAME, CREATEUSER, CREATEDATE) values('m7', '7', 'New', "
                           "'101', getdate())"),
              "");
    EXPECT_TRUE(Scalar("select PASSWORD from T_L_CLIENT where ID='m7'").startsWith("pbkdf2-sha256$"));
}

// Every blank, leading-zero or other-number spelling of a minus-sign ID must be refused as a
// system row, in each of five tables, through statements and packets alike.
TEST_F(DecidedAsSavedTest, NoRowBecomesASystemRowThroughTheServer)
{
    auto nobody = LogIn("A1", "PA");
    auto admin = LogIn("001", "306142");
    // Each insert as an operator without rights makes it; %1 the ID.
    const QStringList inserts{
        "insert into T_L_LOG(ID, LOGTYPE, T_L_EMPLOY_ID, CREATEDATE) values('%1', 'x', '101', getdate())",
        "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER) values('%1', 'm2', '-1', '101')",
        "insert into T_L_SUPERFIND(ID, NAME, QUERYSQL, CREATEUSER, CREATEDATE) values('%1', 'n', 'q', '101', "
        "getdate())",
        "insert into T_L_CALLRECORD(ID, NUMBER, CREATEUSER) values('%1', '139', '101')",
        "insert into T_L_CLIENT(ID, CODE, NAME, CREATEUSER, CREATEDATE) values('%1', 'c%1', 'n', '101', getdate())",
    };
    // One sum over all five tables, so a single count shows whether any refused insert landed.
    const QString tables = "select (select count(*) from T_L_LOG)+(select count(*) from T_L_HANGUP)+(select "
                           "count(*) from T_L_SUPERFIND)+(select count(*) from T_L_CALLRECORD)+(select count(*) from "
                           "T_L_CLIENT)";
    const int before = Count(tables);
    for (const QString &insert : inserts)
        for (const char *id : {"-3", " -1", "-01", "-7", "\t-9 "}) {
            // arg substitutes every %1, so the client insert uses the ID in its code too.
            const QString result = Ran(*nobody, insert.arg(QLatin1String(id)));
            EXPECT_TRUE(result.contains(kSystemRow))
                << insert.toStdString() << " [" << id << "]: " << result.toStdString();
        }
    // Refused even for the administrator's session.
    EXPECT_TRUE(Ran(*admin, "insert into T_L_LOG(ID, LOGTYPE, T_L_EMPLOY_ID, CREATEDATE) values('-5', 'x', '-1', "
                            "getdate())")
                    .contains(kSystemRow));
    // Changing an existing row's ID to such a spelling is refused as well.
    EXPECT_TRUE(Ran(*nobody, "update T_L_STYLE set ID=' -1' where ID='st1'").contains(kSystemRow));
    // The packet path is refused too, with the trailing blank in the key.
    EXPECT_TRUE(Sent(*admin, "T_L_EMPLOY", {"ID", "CODE"}, {{DeltaRowKind::Inserted, {QStringLiteral("-5 "), "X5"}}})
                    .contains(kSystemRow));
    EXPECT_EQ(Count(tables), before);
    // The pattern also catches the ID stored with blanks around it.
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID like '%-5%'"), 0);

    // The twins: the same rows under ordinary IDs, and 操作日志's 清除 clears them.
    for (const QString &insert : inserts)
        EXPECT_EQ(Ran(*nobody, insert.arg("ok1")), "") << insert.toStdString();
    EXPECT_EQ(Ran(*nobody, "update T_L_STYLE set WIDTH=90 where ID='st1'"), "");
    // Each of the five twins added exactly one row to the sum.
    EXPECT_EQ(Count(tables), before + int(inserts.size()));
    auto clerk = LogIn("B2", "PB");
    // B2 holds the log right from the fixture, and clearing every log row is allowed to it.
    EXPECT_EQ(Ran(*clerk, "delete from T_L_LOG"), "");
    EXPECT_EQ(Count("select count(*) from T_L_LOG"), 0);
}

// As operator 101, each row must name 101 as its creator, and a creation date may be now or
// earlier but not later than now.
TEST_F(DecidedAsSavedTest, RowsAreMadeUnderTheSessionsOperatorAndDatedAsTheyHappen)
{
    auto nobody = LogIn("A1", "PA");
    const struct {
        const char *what;
        QString sql;
        QString expected;
    } cases[] = {
        {"a member under the clerk",
         "insert into T_L_CLIENT(ID, CODE, CREATEUSER, CREATEDATE) values('p1', 'p1', "
         "'102', getdate())",
         kOtherOperator},
        {"a member dated in another handover",
         "insert into T_L_CLIENT(ID, CODE, CREATEUSER, CREATEDATE) values('p1', 'p1', '101', '2020-01-01')",
         "GETDATE()"},
        {"a saved search under the clerk",
         "insert into T_L_SUPERFIND(ID, NAME, QUERYSQL, CREATEUSER) values('q1', 'n', 'q', '102')", kOtherOperator},
        {"a held sale from the future",
         "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEDATE, CREATEUSER) values('h1', 'm2', '-1', "
         "'2999-01-01 00:00:00', '101')",
         "never later than now"},
        {"a member of his own, now",
         "insert into T_L_CLIENT(ID, CODE, CREATEUSER, CREATEDATE) values('p2', 'p2', '101', getdate())", kSaved},
        {"a held sale put back with its first date",
         "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEDATE, CREATEUSER) values('h2', 'm2', '-1', "
         "'2024-02-29 13:45:00', '101')",
         kSaved},
        {"a held sale made now",
         "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER) values('h3', "
         "'m2', '-1', '101')",
         kSaved},
    };
    for (const auto &c : cases) {
        const QString result = Ran(*nobody, c.sql);
        ExpectOutcome(result, c.expected, c.what);
    }
    // p1 was refused both under the clerk and with its old date.
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID='p1'"), 0);
    EXPECT_EQ(Count("select count(*) from T_L_SUPERFIND"), 0);
    // h2 and h3 were saved; the future-dated h1 was not.
    EXPECT_EQ(Count("select count(*) from T_L_HANGUP"), 2);

    // A packet's new member without a creator is another operator's; with
    // his own and the workstation's time (the call window's) it is saved.
    const QStringList fields{"ID", "CODE", "CREATEUSER", "CREATEDATE"};
    // An Inserted row sends its invalid CREATEUSER as an assigned null, and a null creator counts
    // as another operator's.
    EXPECT_TRUE(Sent(*nobody, "T_L_CLIENT", fields, {{DeltaRowKind::Inserted, {"p3", "p3", QVariant(), QVariant()}}})
                    .contains(kOtherOperator));
    // The leading blank is accepted and the creator is stored as "101"; a time thirty seconds back
    // passes the not-later-than-now rule, and PacketOf sends it as a DateTime column.
    EXPECT_EQ(Sent(*nobody, "T_L_CLIENT", fields,
                   {{DeltaRowKind::Inserted, {"p4", "p4", " 101", QDateTime::currentDateTime().addSecs(-30)}}}),
              "");
    EXPECT_EQ(Scalar("select CREATEUSER from T_L_CLIENT where ID='p4'"), "101");
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID='p3'"), 0);
}
