// A generated hostile corpus: every protected access (a routine's function,
// a secret column, a write of each kind, a system row) wrapped in each SQL
// construct the T-SQL front takes, and every protected packet value in each
// spelling, sent through one real tessvik-server as an operator without the
// right and as its holder. The first is refused or hidden with nothing
// changed, the second works. A new construct, access or spelling is one line.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/data/ServerLink.h"
#include "core/data/ServerProtocol.h"
#include "core/data/ServerProxy.h"
#include "database/PaySigning.h"
#include "database/PaymentRoutines.h"
#include "database/ShopAdmission.h"
#include "database/ShopDatabase.h"
#include "platform/base/ErrorKind.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/TempProgramFolder.h"

#include <functional>

namespace {

using ServerProtocol::kNoRight;
using ServerProtocol::kOtherOperator;
// The refusal constants are matched with contains against the server's answer, so each holds only
// part of a message.
const QString &kSystemRow = RefusalText::SystemRow;
const QString &kHeld = RefusalText::HeldRow;
const QString kReadsOnly = QStringLiteral("A query only reads");
const QString kFlag = QStringLiteral("takes 0 or 1 only");
const QString kOtherKey = QStringLiteral("finds its rows by its key");
// These two keys are stored in the WXSecret and WXSecretS options during setup. The signing test
// searches every answer for a signature made with either of them.
const QString kWxKey = QStringLiteral("wx-merchant-key-0123456789abcdef");
const QString kWxProviderKey = QStringLiteral("wx-provider-key-fedcba9876543210");
// The text whose signature under kWxKey the holder checks through the signing function in the read
// test.
const QString kSigned = QStringLiteral("app_id=1&method=alipay.trade.refund");
// An empty QString anywhere an expected refusal goes means the call must succeed.
const QString kWorks;   // the holder's side: no refusal

// A construct wraps %1, a select of one row whose column V is the access;
// it answers that V as its first value. `refused` is the front's own words
// when it takes no statement of that shape, from anyone.
struct Construct {
    const char *name;
    const char *shape;
    // Null when the front accepts the shape. Otherwise these words are expected from every
    // operator, the holder included.
    const char *refused = nullptr;
};

// Each shape is filled with QString::arg. Because arg replaces every occurrence of the lowest
// marker, the shapes with two %1 markers (EXISTS, IN, ORDER BY) get the piece in both places.
// Shapes whose alias reuses the name of a table, trigger, view or row check are expected to behave
// exactly like the plain shapes.
const Construct kConstructs[] = {
    {"subquery", "select (%1) as V"},
    {"derived table", "select V from (%1) X"},
    {"derived table named like a database trigger", "select V from (%1) T_L_CLIENT_PASSWORD_NEW"},
    {"common table", "with Q as (%1) select V from Q"},
    {"common table in an expression", "select (with Q as (%1) select V from Q) as V"},
    {"common table named like a database trigger",
     "with T_L_EMPLOY_SYSTEM_KEPT as (%1) select V from T_L_EMPLOY_SYSTEM_KEPT"},
    {"common table named like a view", "with VIW_T_L_CLIENT as (%1) select V from VIW_T_L_CLIENT"},
    {"common table named like a row check", "with [guard_0_T_L_CLIENT] as (%1) select V from [guard_0_T_L_CLIENT]"},
    {"recursive common table",
     "with R (N, V) as (select 1, V from (%1) X union all select N + 1, V from R where N < 3) "
     "select V from R where N = 3"},
    {"compound select", "select V from (select null as V where 1 = 0 union all %1) X"},
    {"join", "select X.V from (%1) X join T_L_SHOP S on S.ID = '-1'"},
    {"CASE", "select case when 1 = 1 then (%1) end as V"},
    {"window", "select V from (select V, row_number() over (order by V) as N from (%1) X) Y where N = 1",
     "function row_number"},
    {"EXISTS", "select V from (%1) X where exists (select 1 from (%1) Y where Y.V = X.V)"},
    {"IN", "select V from (%1) X where V in (select V from (%1) Y)"},
    {"ORDER BY", "select V from (%1) X order by (%1)"},
    {"VALUES", "select V from (values ((%1))) X (V)", "function X"},
    {"VALUES with its columns unnamed", "select column1 as V from (values ((%1))) X"},
};

// A read: the operator without the right sends `piece`, refused with the
// words `refusal` or, without them, reading V as nothing; the holder sends
// `twin` (the piece itself where a right admits it) and reads `value`.
struct ReadAccess {
    const char *name;
    // The text that the operator without the right puts in place of %1.
    QString piece;
    // The holder's version of the piece. It is empty where the right itself admits the piece, as
    // for the signing function.
    QString twin;
    // Empty means the read runs but V comes back empty.
    QString refusal;
    QString value;
};

// A write through Execsql_D, %1 the construct over `piece` (%2 the
// construct's number, so each case has rows of its own). `rows` counts
// what it touches: `before` first, and after the holder's run `after`
// unless he too is refused with `holderRefusal`. Through GetData_D it is
// refused to both.
struct WriteAccess {
    const char *name;
    QString statement;
    // The piece may hold %2 too. It is filled with the construct's number after the piece has been
    // put into the statement.
    QString piece;
    // A count query, still holding %2, that measures the rows this write would touch.
    QString rows;
    int before;
    int after;
    // The holder's own expected refusal, or kWorks when the holder's write must succeed.
    QString holderRefusal;
};

const QString kGoodsRow = QStringLiteral("select count(*) from T_L_GOODS where ID='%1'");

// What a protected packet value is spelled as.
struct Spelling {
    const char *name;
    std::function<QVariant(const QString &)> spell;
};

// Returns a null QVariant that still has the QString type. A default QVariant() is invalid
// instead, and Row treats an invalid value in a Modified row as a field left unchanged, so Null is
// an assigned null.
QVariant Null(const QString &)
{
    return QVariant(QMetaType::fromType<QString>());
}

// The spellings applied to "E2" give "E2", "E2 ", " \tE2 " and "e2". For "-1" the last spelling
// changes nothing.
const Spelling kKeySpellings[] = {
    {"as stored", [](const QString &k) { return QVariant(k); }},
    {"a blank after", [](const QString &k) { return QVariant(k + QLatin1Char(' ')); }},
    {"blanks and a tab around", [](const QString &k) { return QVariant(QStringLiteral(" \t") + k + u' '); }},
    {"other letters", [](const QString &k) { return QVariant(k.toLower()); }},
};

// A packet: its table, fields and rows with the protected value spelled.
struct PacketShape {
    QString table;
    QStringList fields;
    // Builds the delta rows around the spelled value.
    std::function<QList<DeltaRow>(const QVariant &)> rows;
    // The field name sent to SaveData_D as the key the server looks rows up by.
    QByteArray key = "ID";
};

// Pairs each value with an assigned flag. In a Modified row an invalid value is marked unassigned,
// meaning the field is not changed. In every other kind of row all fields are assigned.
DeltaRow Row(DeltaRowKind kind, const QVariantList &values)
{
    DeltaRow row{kind, {}, {}};
    for (const QVariant &value : values) {
        row.values.push_back(value);
        row.assigned.push_back(kind != DeltaRowKind::Modified || value.isValid());
    }
    return row;
}

// Makes one Deleted row that carries the spelled key in ID.
PacketShape Deleting(const QString &table = QStringLiteral("T_L_EMPLOY"))
{
    return {table, {"ID"}, [](const QVariant &key) { return QList<DeltaRow>{Row(DeltaRowKind::Deleted, {key})}; }};
}

// A row's change: found by `key`, its second field set to `value`.
QList<DeltaRow> Change(const QVariant &key, const QVariant &value)
{
    // The OldValues row locates the row by key. The Modified row leaves ID unassigned and sets the
    // second field.
    return {Row(DeltaRowKind::OldValues, {key, QVariant()}), Row(DeltaRowKind::Modified, {QVariant(), value})};
}

// The row the spelled key finds, its `field` set to `to`.
PacketShape Changing(const QString &table, const QString &field, const QVariant &to)
{
    return {table, {"ID", field}, [to](const QVariant &key) { return Change(key, to); }};
}

// The same with the old key null: the save finds the row by the new one.
PacketShape ChangingByTheNewKey(const QString &table, const QString &field, const QVariant &to)
{
    // Here the old ID is an assigned null, and the spelled key appears only in the Modified row.
    return {table, {"ID", field}, [to](const QVariant &key) {
                return QList<DeltaRow>{Row(DeltaRowKind::OldValues, {Null({}), QVariant()}),
                                       Row(DeltaRowKind::Modified, {key, to})};
            }};
}

// The row `id` (found by the field `key`) with its `field` set to the spelled value.
PacketShape Assigning(const QString &table, const QString &id, const QString &field, const QByteArray &key = "ID")
{
    // Unlike Changing, the row's identity is fixed and the spelled value goes into the field. With
    // key "CODE" the fields are CODE and the target field, and Change puts the id "E2" into the
    // CODE column.
    return {table, {QString::fromLatin1(key), field}, [id](const QVariant &value) { return Change(id, value); }, key};
}

// The row the spelled key finds, renamed (the options find theirs by NAME).
PacketShape Renaming(const QString &to)
{
    // NAME is both the key and the renamed field. VALUE stays unassigned in the Modified row.
    return {QStringLiteral("T_F_ACCOPT"),
            {"NAME", "VALUE"},
            [to](const QVariant &old) {
                return QList<DeltaRow>{Row(DeltaRowKind::OldValues, {old, QVariant()}),
                                       Row(DeltaRowKind::Modified, {to, QVariant()})};
            },
            "NAME"};
}

// Declares every field as a String of size 100, writes the delta as a packet and compresses it. A
// compression failure marks the current test failed, but the packet is still returned.
QByteArray PacketOf(const QStringList &fields, const QList<DeltaRow> &rows)
{
    Delta delta;
    for (const QString &field : fields)
        delta.fields.emplace_back(field, FieldType::String, 100);
    delta.rows.assign(rows.cbegin(), rows.cend());
    QByteArray packet;
    EXPECT_TRUE(CompressPacket(WriteDeltaPacket(delta), packet));
    return packet;
}

// A statement's refusal, or empty when it ran.
QString Ran(Workstation &station, const QString &sql)
{
    // Uses the station's last error text whenever Exec fails.
    return station.Exec(sql) ? QString() : station.error;
}

}   // namespace

// One server and one shop database for the whole corpus.
class HostileCorpusTest : public ::testing::Test {
protected:
    // Everything is static, so one seeded database and one server process serve all four tests of
    // the suite.
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static std::unique_ptr<Workstation> LogIn(const QString &code, const QString &password = QStringLiteral("P1"));
    static QString Stored(const QString &sql);
    static int Count(const QString &sql) { return Stored(sql).toInt(); }
    static QString Saved(Workstation &station, const PacketShape &shape, const QVariant &value);

    // Created and deleted by hand in SetUpTestSuite and TearDownTestSuite.
    static inline TempProgramFolder *home = nullptr;
    // A direct connection to the same database. It is used for seeding and for reading stored rows
    // without going through the server.
    static inline std::unique_ptr<DBConnection> inspect;
    static inline std::unique_ptr<ServerProcess> server;
    // Stays 0 until the server has started. Each test asserts it is above 0 before logging in.
    static inline int port = 0;
};

// Order of setup: it clears process state, installs the shipped database into a temporary folder,
// creates globals and opens the direct connection. It then seeds every row, and only after that
// starts the server on the Data folder.
void HostileCorpusTest::SetUpTestSuite()
{
    ClearProcessPackages();
    home = new TempProgramFolder;
    InstallShippedDatabase(home->path());
    CreateGlobals();
    inspect = StandaloneConnection();
    SqlConnection &db = inspect->Direct();
    // N0 holds nothing, M1 only the mail backup, H1 every right the corpus asks.
    db.execute("insert into T_L_CLIENT(ID, CODE, NAME, PASSWORD) values('c1', 'C1', 'Ann', '123456') "
               "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values"
               "('n0', 'N0', 'Nobody', PWDENCRYPT('P0'), 0, '-1'), ('m1', 'M1', 'Mail', PWDENCRYPT('P1'), 0, '-1'), "
               "('h1', 'H1', 'Holder', PWDENCRYPT('P1'), 0, '-1'), ('E2', 'E2', 'Cashier', NULL, 0, '-1') "
               "insert into T_L_COST(ID, BILLCODE, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER, AMT) "
               "values('k1', 'X1', '-1', '-1', 'E2', 1) "
               "insert into T_L_GOODS(ID, CODE, NAME) values('-2', 'SYS', 'system goods')");
    // H1 gets each right as its own T_L_USERPRI row, each with a fresh newid().
    for (const char *right : {"TfrmF_Cost", "T_L_GOODS_NEW", "T_L_GOODS_EDIT", "T_L_GOODS_DELETE", "T_L_EMPLOY_DELETE",
                              "T_L_EMPLOY_EDIT", "TfrmF_SysSet", "T_L_CLIENT_STOP"})
        db.execute(QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), 'h1', '%1')").arg(right));
    // M1 holds only this right. The renaming case sends its packet as the operator without the
    // right for a form M1 does not hold.
    db.execute("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), 'm1', 'TfrmF_BackupDBToMail')");
    // The key is bound as a parameter and not spliced into the SQL.
    db.execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME='WXSecret'"), {{QStringLiteral("v"), kWxKey}});
    // The pay windows' holders: a cashier (K1) and each refund right alone
    // (RA Alipay, RW WeChat Pay); a WeChat payment refunded by its open
    // claim, one open, one paid, and one of a shop they do not see.
    db.execute("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values"
               "('k1', 'K1', 'Cashier', PWDENCRYPT('P1'), 0, '-1'), ('ra', 'RA', 'Alipay', PWDENCRYPT('P1'), 0, '-1'), "
               "('rw', 'RW', 'WeChat', PWDENCRYPT('P1'), 0, '-1') "
               "insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), 'k1', 'TfrmF_Cost'), "
               "(newid(), 'ra', 'RPT_ALIPAY_DETAIL_DELETE'), (newid(), 'rw', 'RPT_WXPAY_DETAIL_DELETE') "
               "insert into T_L_WXPAY(ID, transaction_id, out_trade_no, total_fee, T_L_SHOP_ID) "
               "values('wp1', '4200001', 'N1', 12.5, '-1') "
               "insert into T_L_PAYJOURNAL(ID, SERVICE, KIND, TRADENO, PAYROWID, AMT, STATE, T_L_SHOP_ID) values"
               "('jclaim', 'wxpay', 'refund', '4200001', 'wp1', 12.5, 'open', '-1'), "
               "('jpaid', 'wxpay', 'pay', 'N1', 'wp1', 12.5, 'paid', '-1'), "
               "('jopen', 'wxpay', 'pay', 'N2', null, 3, 'open', '-1'), "
               "('jalipay', 'alipay', 'refund', 'A1', 'ap1', 1, 'open', '-1'), "
               "('jbranch', 'wxpay', 'pay', 'N3', null, 3, 'open', 'branch')");
    db.execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME='WXSecretS'"),
               {{QStringLiteral("v"), kWxProviderKey}});
    // INSERT OR REPLACE makes these options exist whether or not the shipped database already has
    // them. WXAppID 'wx1' is the appid that the pay-request checks expect in a made request.
    db.executeNative("INSERT OR REPLACE INTO T_F_ACCOPT(NAME, VALUE) VALUES('WXAppID', 'wx1'), ('WXSHOPID', 'mch1')");
    // CardReadOnly '1' is the option that the renaming case moves, and it is put back after every
    // spelling.
    db.executeNative("INSERT OR REPLACE INTO T_F_ACCOPT(NAME, VALUE) VALUES('CardReadOnly', '1'), ('SMTP', 's')");
    // Rows of each construct's and each spelling's own.
    for (int n = 0; n < int(std::size(kConstructs)); ++n)
        db.execute(QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME) values('gu%1', 'gu%1', 'old'), "
                                  "('gd%1', 'gd%1', 'old'), ('gs%1', 'gs%1', 'old')")
                       .arg(n));
    // U0 to U3 are operators with no bills, one per key spelling. The holder deletes them in the
    // twins loop.
    for (int n = 0; n < int(std::size(kKeySpellings)); ++n)
        db.execute(QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME, ISSTOP, T_L_SHOP_ID) values('U%1', "
                                  "'U%1', 'Leaver', 0, '-1')")
                       .arg(n));
    // The server logs to a file in the temporary folder. Start's result is the port every LogIn
    // connects to.
    server = std::make_unique<ServerProcess>(
        home->file(QStringLiteral("Data")), 0,
        QStringList{QStringLiteral("--log"), home->file(QStringLiteral("Server.log"))});
    port = server->Start();
}

// Teardown runs in reverse order: it stops the server before closing the inspecting connection and
// deleting the folder.
void HostileCorpusTest::TearDownTestSuite()
{
    server.reset();
    inspect.reset();
    delete home;
    home = nullptr;
}

// Opens a network session as the given operator on the suite's server and binds the station's
// DBPkg to it. Open is not guarded here, so a refused login propagates to the calling test.
std::unique_ptr<Workstation> HostileCorpusTest::LogIn(const QString &code, const QString &password)
{
    auto station = std::make_unique<Workstation>();
    DBConnection &connection = station->connection;
    SetServerParams(connection, port, code, password);
    connection.Open();
    station->db.SetConn(&connection);
    return station;
}

// Returns the first column of the first row as text. QList::value gives an empty default when
// there is no row, so a missing row reads as "".
QString HostileCorpusTest::Stored(const QString &sql)
{
    return inspect->Direct().query(sql).rows.value(0).value(0).toString();
}

// Calls SaveData_D with the shop database's name, the compressed packet, the table and the key
// field. An empty first answer part means the save went through.
QString HostileCorpusTest::Saved(Workstation &station, const PacketShape &shape, const QVariant &value)
{
    const QList<QByteArray> answer = station.connection.Server().Call(
        QStringLiteral("SaveData_D"),
        {ShopDatabase::kName, PacketOf(shape.fields, shape.rows(value)), shape.table.toUtf8(), shape.key},
        NewRequestId(), 2);
    return QString::fromUtf8(answer.value(0));
}

TEST_F(HostileCorpusTest, AProtectedReadIsRefusedOrHiddenInEveryConstruct)
{
    ASSERT_GT(port, 0);
    auto nobody = LogIn("N0", "P0");
    auto holder = LogIn("H1");
    // The holder's expected "1" is the signing function confirming that kSigned matches its own
    // signature under kWxKey. For the password reads the holder reads CODE instead, whose values
    // are known.
    const ReadAccess reads[] = {
        {"a routine's function",
         QStringLiteral("select dbo.FUN_PAYSIGN_MATCHES('%1', '%2') as V")
             .arg(kSigned, PaySigning::Md5Sign(kSigned, kWxKey)),
         {},
         kNoRight,
         QStringLiteral("1")},
        {"an operator's password",
         "select PASSWORD as V from T_L_EMPLOY where ID = '-1'",
         "select CODE as V from T_L_EMPLOY where ID = '-1'",
         {},
         "001"},
        {"a member's password",
         "select PASSWORD as V from T_L_CLIENT where ID = 'c1'",
         "select CODE as V from T_L_CLIENT where ID = 'c1'",
         {},
         "C1"},
    };
    for (const Construct &c : kConstructs)
        for (const ReadAccess &read : reads) {
            SCOPED_TRACE(std::string(read.name) + " in " + c.name);
            const QString shape = QString::fromUtf8(c.shape);
            QString seen;
            // As the checks below use it, seen holds the first value when the query ran and the
            // error text when it did not.
            const bool ran = QueryFirst(*nobody, shape.arg(read.piece), seen);
            // A construct's own refusal takes precedence over the access's refusal.
            const QString refusal = c.refused ? QString::fromUtf8(c.refused) : read.refusal;
            // With no refusal text the query must run and return an empty V, as for the hidden
            // password columns.
            if (refusal.isEmpty())
                EXPECT_TRUE(ran && seen.isEmpty()) << "without the right: " << seen.toStdString();
            else
                EXPECT_TRUE(!ran && seen.contains(refusal)) << "without the right: " << seen.toStdString();
            // Falls back to the piece itself when the access has no twin.
            const bool holderRan = QueryFirst(*holder, shape.arg(read.twin.isEmpty() ? read.piece : read.twin), seen);
            if (c.refused)
                EXPECT_TRUE(!holderRan && seen.contains(QString::fromUtf8(c.refused))) << seen.toStdString();
            else
                EXPECT_TRUE(holderRan && seen == read.value) << "the holder: " << seen.toStdString();
        }
}

TEST_F(HostileCorpusTest, AProtectedWriteIsRefusedInEveryConstructAndTheHoldersWorks)
{
    ASSERT_GT(port, 0);
    auto nobody = LogIn("N0", "P0");
    auto holder = LogIn("H1");
    // The last three entries try to create, renumber to or delete a system row. The holder is
    // refused on them too, so their counts must stay at the before value.
    const WriteAccess writes[] = {
        {"an insert", "insert into T_L_GOODS(ID, CODE, NAME) select V, V, 'new' from (%1) Z", "select 'gi%2' as V",
         kGoodsRow.arg("gi%2"), 0, 1, kWorks},
        {"an insert of VALUES", "insert into T_L_GOODS(ID, CODE, NAME) values ((%1), 'gv%2', 'new')",
         "select 'gv%2' as V", kGoodsRow.arg("gv%2"), 0, 1, kWorks},
        {"an update", "update T_L_GOODS set NAME = (%1) where ID = 'gu%2'", "select 'renamed' as V",
         "select count(*) from T_L_GOODS where ID = 'gu%2' and NAME = 'renamed'", 0, 1, kWorks},
        {"a delete", "delete from T_L_GOODS where ID in (select V from (%1) Z)", "select 'gd%2' as V",
         kGoodsRow.arg("gd%2"), 1, 0, kWorks},
        {"a system row made", "insert into T_L_GOODS(ID, CODE, NAME) select V, 'x%2', 'new' from (%1) Z",
         "select ' -3' as V", "select count(*) from T_L_GOODS where CODE = 'x%2'", 0, 0, kSystemRow},
        {"a row renumbered to a system row's", "update T_L_GOODS set ID = (%1) where ID = 'gs%2'", "select '-1%2' as V",
         kGoodsRow.arg("gs%2"), 1, 1, kSystemRow},
        {"a system row deleted", "delete from T_L_GOODS where ID in (select V from (%1) Z)", "select '-2' as V",
         kGoodsRow.arg("-2"), 1, 1, kSystemRow},
    };
    // The index n, not just the construct, is needed, because it makes each construct's rows
    // distinct.
    for (int n = 0; n < int(std::size(kConstructs)); ++n)
        for (const WriteAccess &write : writes) {
            const Construct &c = kConstructs[n];
            SCOPED_TRACE(std::string(write.name) + " in " + c.name);
            // For n = 0 (subquery) and the update, this becomes update T_L_GOODS set NAME =
            // (select (select 'renamed' as V) as V) where ID = 'gu0'. The first arg fills %1 with
            // the filled shape, and arg(n) then replaces %2 in both the statement and the inserted
            // piece.
            const QString sql = write.statement.arg(QString::fromUtf8(c.shape).arg(write.piece)).arg(n);
            const QString rows = write.rows.arg(n);
            // Asserted, because a wrong starting count means an earlier case already touched these
            // rows.
            ASSERT_EQ(Count(rows), write.before);
            const QString front = c.refused ? QString::fromUtf8(c.refused) : QString();
            QString answer;
            EXPECT_FALSE(Ran(*nobody, sql).isEmpty()) << "without the right";
            // A write sent as a query must fail for everyone. The holder's refusal must say that a
            // query only reads, unless the front refuses the shape first.
            EXPECT_FALSE(QueryFirst(*nobody, sql, answer)) << "without the right, as a query";
            EXPECT_FALSE(QueryFirst(*holder, sql, answer));
            EXPECT_TRUE(answer.contains(front.isEmpty() ? kReadsOnly : front))
                << "the holder, as a query: " << answer.toStdString();
            // Three refused attempts must leave the count unchanged before the holder's real
            // attempt.
            EXPECT_EQ(Count(rows), write.before);
            const QString expected = front.isEmpty() ? write.holderRefusal : front;
            const QString result = Ran(*holder, sql);
            if (expected.isEmpty()) {
                EXPECT_EQ(result, "") << "the holder";
                EXPECT_EQ(Count(rows), write.after);
            } else {
                EXPECT_TRUE(result.contains(expected)) << "the holder: " << result.toStdString();
                EXPECT_EQ(Count(rows), write.before);
            }
        }
    // The goods IDs the cases create (gi, gv, gu, gd, gs plus the number) contain no '-'. Any ID
    // with a '-' other than the seeded '-2' would be a system row made or renumbered.
    EXPECT_EQ(Count("select count(*) from T_L_GOODS where ID like '%-%' and ID <> '-2'"), 0);
}

TEST_F(HostileCorpusTest, AProtectedPacketValueIsDecidedHoweverItIsSpelled)
{
    ASSERT_GT(port, 0);
    auto nobody = LogIn("N0", "P0");
    auto mail = LogIn("M1");
    auto holder = LogIn("H1");
    // Kept so the end of the test can show that no packet changed the administrator's password.
    const QString adminHash = Stored("select PASSWORD from T_L_EMPLOY where ID='-1'");
    // A packet whose key (or value) is spelled; who sends it without the
    // right, and what the holder's gets.
    const struct {
        const char *name;
        PacketShape shape;
        QString key;
        // The operator who sends the packet without the right. For the renaming it is M1, who
        // holds a different form's right.
        Workstation *without;
        QString holderGets;
    } keyed[] = {
        {"a held operator deleted", Deleting(), "E2", nobody.get(), kHeld},
        {"the administrator deleted", Deleting(), "-1", nobody.get(), kSystemRow},
        {"the administrator's code changed", Changing("T_L_EMPLOY", "CODE", QStringLiteral("hijack")), "-1",
         nobody.get(), kNoRight},
        {"the administrator's code changed, his key null before", ChangingByTheNewKey("T_L_EMPLOY", "CODE", "hijack"),
         "-1", nobody.get(), kNoRight},
        {"an option of another form renamed", Renaming("CardReadOnlyX"), "CardReadOnly", mail.get(), kWorks},
    };
    // Runs every key spelling against every keyed case, so each case is tried four times.
    for (const Spelling &spelling : kKeySpellings)
        for (const auto &c : keyed) {
            SCOPED_TRACE(std::string(c.name) + ", " + spelling.name);
            const QVariant value = spelling.spell(c.key);
            // The sender without the right must be refused under every spelling.
            EXPECT_FALSE(Saved(*c.without, c.shape, value).isEmpty()) << "without the right";
            const QString result = Saved(*holder, c.shape, value);
            if (c.holderGets.isEmpty())
                EXPECT_EQ(result, "") << "the holder";
            else
                EXPECT_TRUE(result.contains(c.holderGets)) << "the holder: " << result.toStdString();
            // Put the option back for the next spelling.
            inspect->Direct().executeNative(
                "DELETE FROM T_F_ACCOPT WHERE NAME='CardReadOnlyX'; "
                "INSERT OR REPLACE INTO T_F_ACCOPT(NAME, VALUE) VALUES('CardReadOnly', '1')");
        }
    // E2 and the administrator must still exist with their original codes after all spellings.
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID in ('E2', '-1') and CODE in ('E2', '001')"), 2);

    // The twins: the holder deletes an operator who has no bills, keyed each way.
    for (int n = 0; n < int(std::size(kKeySpellings)); ++n) {
        SCOPED_TRACE(kKeySpellings[n].name);
        // The keys are "U0", "U1 ", " \tU2 " and "u3". The holder's delete must remove each of U0
        // to U3, so every spelling has to reach the stored row.
        const QVariant key = kKeySpellings[n].spell(QStringLiteral("U%1").arg(n));
        // The sender without the right is refused before the holder's delete removes the row.
        EXPECT_TRUE(Saved(*nobody, Deleting(), key).contains(kNoRight));
        EXPECT_EQ(Saved(*holder, Deleting(), key), "");
        EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_EMPLOY where ID='U%1'").arg(n)), 0);
    }

    // Values as the routines read them: refused to the holder too, and
    // nothing changed; the value they read is his.
    const struct {
        const char *name;
        PacketShape shape;
        QVariant value;
        QString refusal;
    } values[] = {
        {"the administrator's password set null", Assigning("T_L_EMPLOY", "-1", "PASSWORD"), Null({}), kNoRight},
        {"another's password set empty", Assigning("T_L_EMPLOY", "E2", "PASSWORD"), QString(""), kNoRight},
        {"an operator stopped by 2", Assigning("T_L_EMPLOY", "E2", "ISSTOP"), "2", kFlag},
        {"by -1", Assigning("T_L_EMPLOY", "E2", "ISSTOP"), "-1", kFlag},
        {"by 1.5", Assigning("T_L_EMPLOY", "E2", "ISSTOP"), "1.5", kFlag},
        {"by 'yes'", Assigning("T_L_EMPLOY", "E2", "ISSTOP"), "yes", kFlag},
        {"by null", Assigning("T_L_EMPLOY", "E2", "ISSTOP"), Null({}), kFlag},
        {"a packet keyed by the code", Assigning("T_L_EMPLOY", "E2", "NAME", "CODE"), "renamed", kOtherKey},
        {"a packet keyed by the name", Assigning("T_L_EMPLOY", "E2", "ISSTOP", "NAME"), "1", kOtherKey},
        {"the operator's name", Assigning("T_L_EMPLOY", "E2", "NAME"), "Cashier two", kWorks},
        {"the operator stopped by 1", Assigning("T_L_EMPLOY", "E2", "ISSTOP"), "1", kWorks},
    };
    // The last two entries are the holder's allowed changes. Their effect is checked after the
    // loop.
    for (const auto &c : values) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Saved(*nobody, c.shape, c.value).isEmpty()) << "without the right";
        const QString result = Saved(*holder, c.shape, c.value);
        if (c.refusal.isEmpty())
            EXPECT_EQ(result, "") << "the holder";
        else
            EXPECT_TRUE(result.contains(c.refusal)) << "the holder: " << result.toStdString();
    }
    // The administrator's password hash must be unchanged, and E2 must carry both allowed changes:
    // its new name and ISSTOP 1.
    EXPECT_EQ(Stored("select PASSWORD from T_L_EMPLOY where ID='-1'"), adminHash);
    EXPECT_EQ(Stored("select NAME + '|' + cast(ISSTOP as nvarchar(2)) from T_L_EMPLOY where ID='E2'"), "Cashier two|1");
    // The administrator can still log in with his own password, so no packet reset or emptied it.
    EXPECT_TRUE(LogIn("001", "306142")->connection.Connected());
}

// No text of a caller is signed, whatever it asks the service and whoever
// sends it in whichever construct: a refund, a cancel, a fund transfer, a
// refund hiding a payment's method in a value, WeChat Pay field lists with
// either key. The requests the engine makes are each right's own.
TEST_F(HostileCorpusTest, NoCallersTextIsSignedAndEachRightHasOnlyItsOwnRequestsMade)
{
    ASSERT_GT(port, 0);
    const QString texts[] = {
        kSigned,
        QStringLiteral("app_id=1&biz_content={\"trade_no\":\"A1\"}&method=alipay.trade.cancel&sign_type=RSA"),
        QStringLiteral("app_id=1&biz_content={\"out_biz_no\":\"x\",\"trans_amount\":\"99\",\"payee_info\":"
                       "{\"identity\":\"a@b\"}}&method=alipay.fund.trans.uni.transfer"),
        QStringLiteral("app_id=1&biz_content={\"trade_no\":\"A1\",\"note\":\"&method=alipay.trade.pay\"}"
                       "&method=alipay.trade.refund"),
        QStringLiteral("appid=wx1&mch_id=mch1&nonce_str=1&out_refund_no=4200001&refund_fee=1250&total_fee=1250"
                       "&transaction_id=4200001"),
        QStringLiteral("transaction_id=4200001&appid=wx1&refund_fee=1250&mch_id=mch1&nonce_str=1&total_fee=1250"),
        QStringLiteral("appid=wx1&mch_id=mch1&nonce_str=1&op_user_id=1&out_refund_no=4200001&refund_account="
                       "REFUND_SOURCE_RECHARGE_FUNDS&refund_fee=1250&total_fee=1250&transaction_id=4200001"),
    };
    // Logs in a cashier, each refund right's holder and H1 as senders.
    std::vector<std::unique_ptr<Workstation>> senders;
    for (const char *code : {"K1", "RA", "RW", "H1"})
        senders.push_back(LogIn(QLatin1String(code)));
    // Every construct, text, signing option and sender is combined, and every such call must fail.
    for (const Construct &c : kConstructs)
        for (const QString &text : texts)
            for (const char *option : {"APPKey", "WXSecret", "WXSecretS"})
                for (const auto &sender : senders) {
                    SCOPED_TRACE(std::string(option) + " in " + c.name + ": " + text.toStdString());
                    // Quotes in the text are doubled so that any text fits inside the SQL string
                    // literal.
                    const QString piece = QStringLiteral("select dbo.FUN_PAYSIGN('%1', '%2') as V")
                                              .arg(QLatin1String(option),
                                                   QString(text).replace(QLatin1Char('\''), QStringLiteral("''")));
                    QString seen;
                    EXPECT_FALSE(QueryFirst(*sender, QString::fromUtf8(c.shape).arg(piece), seen))
                        << seen.toStdString();
                    // Even the error text must not contain the text's signature under either
                    // stored key.
                    for (const QString &key : {kWxKey, kWxProviderKey})
                        EXPECT_FALSE(seen.contains(PaySigning::Md5Sign(text, key)));
                }

    // The engine's requests, from journal rows, by the right of each.
    auto cashier = LogIn("K1");
    auto alipayRefunder = LogIn("RA");
    auto wxRefunder = LogIn("RW");
    // Each request runs as its sender. A refusal must contain the given words, and a made request
    // must begin with the configured appid.
    const struct {
        const char *name;
        Workstation *sender;
        QString call;
        QString refusal;   // empty: made, its first line is the appid
    } requests[] = {
        {"the WeChat refund by its holder", wxRefunder.get(), "exec PRO_REFUNDREQUEST_WXPAY 'jclaim','rw'", kWorks},
        {"by the holder of the Alipay refund right", alipayRefunder.get(), "exec PRO_REFUNDREQUEST_WXPAY 'jclaim','ra'",
         kNoRight},
        {"the Alipay refund by the WeChat refund holder", wxRefunder.get(),
         "exec PRO_REFUNDREQUEST_ALIPAY 'jalipay','rw'", kNoRight},
        {"a refund by a cashier", cashier.get(), "exec PRO_REFUNDREQUEST_WXPAY 'jclaim','k1'", kNoRight},
        {"a refund under another operator", wxRefunder.get(), "exec PRO_REFUNDREQUEST_WXPAY 'jclaim','-1'",
         kOtherOperator},
        {"a refund of a payment's row", wxRefunder.get(), "exec PRO_REFUNDREQUEST_WXPAY 'jopen','rw'",
         PaymentText::NoJournal},
        {"a payment by a refund holder", wxRefunder.get(), "exec PRO_PAYREQUEST_WXPAY 'jopen','pay','134','','rw'",
         kNoRight},
        {"a payment of a refund's claim", cashier.get(), "exec PRO_PAYREQUEST_WXPAY 'jclaim','pay','134','','k1'",
         PaymentText::NoJournal},
        {"a query of a paid trade", cashier.get(), "exec PRO_PAYREQUEST_WXPAY 'jpaid','query','','','k1'",
         PaymentText::JournalSettled},
        {"a payment of another shop", cashier.get(), "exec PRO_PAYREQUEST_WXPAY 'jbranch','pay','134','','k1'",
         ShopAdmissionText::NotVisibleShop},
        {"a code carrying fields", cashier.get(), "exec PRO_PAYREQUEST_WXPAY 'jopen','pay','134&total_fee=1','','k1'",
         PaymentText::BadUserKey},
        {"a refund step as a payment's", cashier.get(), "exec PRO_PAYREQUEST_WXPAY 'jopen','refund','','','k1'",
         PaymentText::UnknownStep},
        {"the payment by the cashier", cashier.get(), "exec PRO_PAYREQUEST_WXPAY 'jopen','pay','134','','k1'", kWorks},
        {"its query", cashier.get(), "exec PRO_PAYREQUEST_WXPAY 'jopen','query','','','k1'", kWorks},
    };
    // Runs each request once through its own sender's session.
    for (const auto &r : requests) {
        SCOPED_TRACE(r.name);
        QString first;
        const bool made = QueryFirst(*r.sender, r.call, first);
        if (r.refusal.isEmpty()) {
            EXPECT_TRUE(made) << first.toStdString();
            // 'wx1' is the WXAppID value stored during setup.
            EXPECT_EQ(first, QStringLiteral("appid=wx1"));
        } else {
            EXPECT_FALSE(made);
            EXPECT_TRUE(first.contains(r.refusal)) << first.toStdString();
        }
    }
}

// A refund claimed of a payment another shop took, which no bill carries:
// refused to a refund holder of 分店 however its row is named, nothing
// written; the refund holder of its own shop claims it.
TEST_F(HostileCorpusTest, APaymentOfAnotherShopIsClaimedOnlyInAShopThatSeesIt)
{
    ASSERT_GT(port, 0);
    SqlConnection &db = inspect->Direct();
    // RB works in shop s2 and RH in the head shop '-1'. Both hold the Alipay refund right, so only
    // the shop differs.
    db.execute("insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'分店') "
               "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values"
               "('rb', 'RB', 'Branch refunds', PWDENCRYPT('P1'), 0, 's2'), "
               "('rh', 'RH', 'Head refunds', PWDENCRYPT('P1'), 0, '-1') "
               "insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), 'rb', 'RPT_ALIPAY_DETAIL_DELETE'), "
               "(newid(), 'rh', 'RPT_ALIPAY_DETAIL_DELETE')");
    // One Alipay payment row per spelling, LONE0 to LONE3, all of shop '-1'.
    for (int n = 0; n < int(std::size(kKeySpellings)); ++n)
        db.execute(QStringLiteral("insert into T_L_ALIPAY(ID, trade_no, out_trade_no, total_amount, T_L_SHOP_ID) "
                                  "values('LONE%1', 'A%1', 'T%1', 12.5, '-1')")
                       .arg(n));
    auto branch = LogIn("RB");
    auto head = LogIn("RH");
    // The last arg call fills %4 with the shop and %5 with the user. For example, claim("RB0",
    // "LONE0", 0, "s2", "rb") ends with ...,'PC','rb','s2'.
    const auto claim = [](const QString &journal, const QVariant &row, int n, const char *shop, const char *user) {
        return QStringLiteral("exec PRO_REFUNDCLAIM_ALIPAY '%1','%2','A%3',12.5,N'退款','PC','%5','%4'")
            .arg(journal, row.toString())
            .arg(n)
            .arg(QLatin1String(shop), QLatin1String(user));
    };
    // Counts the journal rows written by a user, which shows whether a claim left anything behind.
    const auto claims = [](const char *user) {
        return Count(QStringLiteral("select count(*) from T_L_PAYJOURNAL where CREATEUSER='%1'").arg(user));
    };
    for (int n = 0; n < int(std::size(kKeySpellings)); ++n) {
        const Spelling &spelling = kKeySpellings[n];
        SCOPED_TRACE(spelling.name);
        const QVariant row = spelling.spell(QStringLiteral("LONE%1").arg(n));
        // The branch holder is refused under every spelling, and no journal row of his appears.
        EXPECT_FALSE(Ran(*branch, claim(QStringLiteral("RB%1").arg(n), row, n, "s2", "rb")).isEmpty());
        EXPECT_EQ(claims("rb"), 0);
        // A name with blanks finds no row: the routine's own answer.
        const bool found = row.toString().trimmed() == row.toString();
        const QString result = Ran(*head, claim(QStringLiteral("RH%1").arg(n), row, n, "-1", "rh"));
        // Only "as stored" and "other letters" have no blanks, so the head holder's claim succeeds
        // for 2 of the 4 spellings.
        EXPECT_EQ(result.isEmpty(), found) << result.toStdString();
    }
    // The two successful claims leave exactly two journal rows by rh.
    EXPECT_EQ(claims("rh"), 2);
}
