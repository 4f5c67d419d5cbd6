/*
 * Builds eight fuzz targets, each a name, a function from corpus files to seeds, a run function
 * and a dictionary of pieces for the mutator to insert. Each run function feeds the input to one
 * family of readers and throws away every result and error text, so only a crash shows. The SQL,
 * workbook and payment targets keep objects or scratch files that are shared by all their runs:
 * the captured pointers hold a connection or the service objects, and the workbook target
 * overwrites the same two files on each run. FuzzTargets lists them in a fixed order, and the
 * driver gives each an equal share of time.
 */
#include "FuzzTargets.h"

#include "core/data/ServerProtocol.h"
#include "core/data/SqlLogText.h"
#include "database/GoodsCostRoutines.h"
#include "platform/dataset/FenLineAmount.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/dataset/RecordFilter.h"
#include "platform/office/Workbook.h"
#include "platform/sqlengine/SqlConnection.h"
#include "report/ReportFixtures.h"
#include "report/TemplateFormat.h"
#include "services/Alipay.h"
#include "services/PavlenPay.h"
#include "services/WXPay.h"
#include "tests/platform/dataset/Members.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <zip.h>

namespace {

QList<QByteArray> AsIs(const QList<QByteArray> &files)
{
    // Corpus files are used as seeds unchanged.
    return files;
}

// The engine as the server runs it: a connection held to its database, with
// a table, so statements get past translation into SQLite.
FuzzTarget TsqlTarget(const QString &scratchFolder)
{
    // The server and connection are captured by the run function, so both live as long as the
    // target does.
    auto server = std::make_shared<SqlServer>(scratchFolder);
    server->createDatabase(QStringLiteral("SHOP"));
    std::shared_ptr<SqlConnection> db = server->connect(QStringLiteral("SHOP"));
    db->executeNative(
        QStringLiteral("CREATE TABLE T_ITEM(ID NVARCHAR(50) PRIMARY KEY, NAME NVARCHAR(50), QTY INT, "
                       "RATE DECIMAL(18,6), BDATE DATETIME); INSERT INTO T_ITEM VALUES('1', 'Apple', 3, 1, NULL)"));
    // Set once here, before any input runs.
    db->setOwnDatabaseOnly(true);
    return {QStringLiteral("tsql"),
            AsIs,
            [server, db](const QByteArray &input) {
                const QString text = QString::fromUtf8(input);
                // The log-text reader runs on the same input as the engine.
                SqlWithoutLiterals(text);
                try {
                    SqlTransaction tx(*db);   // rolled back: the table stays small
                    db->execute(text);
                } catch (const SqlError &) {
                }
            },
            {"(",          ")",
             "((((((((((", "))))))))))",
             "[",          "]",
             "'",          "N'",
             "\"",         "0x41",
             "..",         ".dbo.",
             "master..",   "sysdatabases",
             "select ",    " from ",
             " where ",    "union select ",
             "top (1) ",   "cast(",
             " as ",       "convert(",
             "isnull(",    "exec ",
             "@A=",        ",",
             "/*",         "*/",
             "--",         ";",
             "+",          QByteArray(1, '\0')}};
}

FuzzTarget PacketTarget()
{
    auto seeds = [](const QList<QByteArray> &files) {
        DataSet ds;
        LoadMembers(ds);
        Delta delta;
        delta.fields = MemberFields();
        // One inserted member row for the delta seed, with every one of its five flags set.
        delta.rows.push_back({DeltaRowKind::Inserted, MemberRows()[0], std::vector<bool>(5, true)});
        QByteArray compressed;
        CompressPacket(WriteDataPacket(ds), compressed);
        // The corpus files are followed by a data packet, a delta packet and the compressed data
        // packet, all built from the sample members.
        return files + QList<QByteArray>{WriteDataPacket(ds), WriteDeltaPacket(delta), compressed};
    };
    return {QStringLiteral("packets"),
            seeds,
            [](const QByteArray &input) {
                DataSet ds;
                Delta delta;
                QString error;
                // Each input is read as a data packet and as a delta packet, and if it
                // decompresses, its inflated bytes are read as a data packet too.
                LoadDataPacket(input, ds, error);
                ReadDeltaPacket(input, delta, error);
                QByteArray inflated;
                if (DecompressPacket(input, inflated))
                    LoadDataPacket(inflated, ds, error);
            },
            {"TVDP", QByteArray("\xff\xff\xff\xff", 4), QByteArray("\0\0\0\0", 4), QByteArray("\x01\0", 2)}};
}

FuzzTarget TemplateTarget()
{
    auto seeds = [](const QList<QByteArray> &files) {
        QByteArray bytes;
        QString error;
        // The sample template is written once as a seed beside the corpus files.
        WriteTemplate(SampleTemplate(), bytes, error);
        return files + QList<QByteArray>{bytes};
    };
    return {QStringLiteral("templates"),
            seeds,
            [](const QByteArray &input) {
                ReportTemplate tmpl;
                // Cells are measured only on a template that was read in full.
                if (ReadTemplate(input, tmpl))
                    tmpl.MeasureAllCells();
            },
            {QByteArray("\x5d\xaa", 2), QByteArray("\xff\xff\xff\x7f", 4), QByteArray("\0\0\0\0", 4),
             QByteArray("\x01\0\0\0", 4)}};
}

FuzzTarget FilterTarget()
{
    return {QStringLiteral("filter"),
            AsIs,
            [](const QByteArray &input) {
                RecordFilter filter;
                QString error;
                // Rows are matched only after the text both parses and binds to the member fields;
                // each field is read by its index from the row.
                if (RecordFilter::Parse(QString::fromUtf8(input), filter, error) && filter.Bind(MemberFields(), error))
                    for (const Record &row : MemberRows())
                        filter.Matches([&row](int field) { return row[field]; });
            },
            {"(", ")", "((((((((", "not ", " and ", " or ", " in(", "'", "''", "[", "]", " is null", " is not ", "=",
             "<>", "AMT", "BIRTHDAY", "1e999", "-"}};
}

// The request bodies of the server: the login's and the methods' fields,
// and the texts the server logs of them.
FuzzTarget RequestTarget()
{
    auto seeds = [](const QList<QByteArray> &files) {
        QList<QByteArray> bodies;
        // Each corpus file holds one field per line and is packed into a request body; the raw
        // files themselves are not seeds.
        for (const QByteArray &file : files)
            bodies.append(ServerProtocol::PackFields(file.split('\n')));
        return bodies;
    };
    return {QStringLiteral("requests"),
            seeds,
            [](const QByteArray &input) {
                // Each body is unpacked both as three fields and as four, and each field list that
                // unpacks has every field run through the log-text reader.
                for (const qsizetype count : {3, 4}) {
                    QList<QByteArray> fields;
                    if (!ServerProtocol::UnpackFields(input, count, fields))
                        continue;
                    for (const QByteArray &field : fields)
                        SqlWithoutLiterals(QString::fromUtf8(field));
                }
            },
            {QByteArray("\xff\xff\xff\xff", 4), QByteArray("\0\0\0\0", 4), QByteArray("\x10\0\0\0", 4), "'", "0x"}};
}

// An .xlsx whose worksheet and shared strings are both the input.
void WriteWorkbookAround(const QString &path, const QByteArray &part)
{
    static const QByteArray workbook = "<workbook xmlns:r=\"r\"><workbookPr date1904=\"0\"/><sheets><sheet name=\"S\" "
                                       "r:id=\"rId1\"/></sheets></workbook>";
    static const QByteArray rels =
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    static const QByteArray styles =
        "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The input serves as both the worksheet and the shared strings, beside a fixed workbook,
    // relationships and styles.
    const std::pair<const char *, const QByteArray *> parts[] = {{"xl/workbook.xml", &workbook},
                                                                 {"xl/_rels/workbook.xml.rels", &rels},
                                                                 {"xl/styles.xml", &styles},
                                                                 {"xl/worksheets/sheet1.xml", &part},
                                                                 {"xl/sharedStrings.xml", &part}};
    for (const auto &[name, bytes] : parts)
        zip_file_add(archive, name, zip_source_buffer(archive, bytes->constData(), zip_uint64_t(bytes->size()), 0), 0);
    zip_close(archive);
}

// The workbook readers: the input as a whole .xlsx, and as the XML of its
// worksheet and shared strings inside a sound zip.
FuzzTarget WorkbookTarget(const QString &scratchFolder)
{
    const QString raw = QDir(scratchFolder).filePath(QStringLiteral("raw.xlsx"));
    const QString wrapped = QDir(scratchFolder).filePath(QStringLiteral("wrapped.xlsx"));
    auto seeds = [wrapped](const QList<QByteArray> &files) {
        QList<QByteArray> inputs = files;
        // Only the first corpus file is wrapped into a zip seed; with no files an empty part is
        // wrapped.
        WriteWorkbookAround(wrapped, files.value(0));
        QFile zipped(wrapped);
        if (zipped.open(QIODevice::ReadOnly))
            inputs << zipped.readAll();
        return inputs;
    };
    return {QStringLiteral("workbooks"),
            seeds,
            [raw, wrapped](const QByteArray &input) {
                // The input is written as a whole file and also wrapped as the XML parts, and both
                // files are read back.
                QFile file(raw);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    file.write(input);
                    file.close();
                }
                WriteWorkbookAround(wrapped, input);
                for (const QString &path : {raw, wrapped}) {
                    QString error;
                    if (const std::optional<Workbook> book = ReadWorkbook(path, error))
                        for (int row = 1; row <= qMin(book->ActiveSheet().RowCount(), 50); ++row)
                            book->ActiveSheet().CellText(row, 1);
                }
            },
            {"<row r=\"", "<c r=\"", "\" t=\"s\">", "\" t=\"inlineStr\">", "<v>", "</v>", "<t>", "</t>", "_x000D_",
             "&amp;", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>", "&a;", "1e999", "XFD1048576", "-1", "PK\x03\x04"}};
}

// The answers of the payment services: each reader on every step.
FuzzTarget PayAnswerTarget()
{
    auto alipay = std::make_shared<TAlipay>();
    auto wxpay = std::make_shared<TWXPay>();
    // No database here: the answer's sign is made without the engine.
    wxpay->SignMatcher = [](const QString &text, const QString &sign) {
        // The answer's sign is accepted when it equals the text's qHash in hexadecimal, so the
        // test needs no engine.
        return sign == QString::number(qHash(text), 16);
    };
    auto pavlen = std::make_shared<TPavlenPay>();
    return {QStringLiteral("payanswers"),
            AsIs,
            [alipay, wxpay, pavlen](const QByteArray &input) {
                QString error;
                // Each Alipay and WXPay step reads the same input, with the same fixed order
                // values each time.
                for (const TAlipay::Step step : {TAlipay::Pay, TAlipay::Query, TAlipay::Refund})
                    alipay->Read(step, true, input,
                                 {QStringLiteral("T1"), QStringLiteral("A1"), Currency::FromFen(1250)}, error);
                for (const TWXPay::Step step : {TWXPay::Pay, TWXPay::Query, TWXPay::Refund})
                    wxpay->Read(step, true, input, {QStringLiteral("T1"), QStringLiteral("W1"), 1250}, error);
                pavlen->Read(true, input, QStringLiteral("T1"), 1250, error);
            },
            {"{", "}", "[", "]", "\"", "\\u0000", "<xml>", "</xml>", "<![CDATA[", "]]>",
             "<!DOCTYPE x [<!ENTITY e \"a\">]>", "&e;", "10000", "SUCCESS", "ResponseData", "_response"}};
}

// The goods consumption's detail batch as the saving procedure reads it.
FuzzTarget CostLinesTarget()
{
    return {QStringLiteral("costlines"),
            AsIs,
            [](const QByteArray &input) {
                QList<CostLine> lines;
                // The amount is worked out only for lines that parsed in full.
                if (ParseCostLines(QString::fromUtf8(input), lines))
                    for (const CostLine &line : lines)
                        FenLineAmount(line.qty, line.price);
            },
            {" insert into T_L_COSTD(", "ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT", ") values(", "'",
             "''", ",", ")", "-", ".", "999999999999.9999", " T_L_YEWUYUAN_ID", ";", "--", "/*"}};
}

}   // namespace

QList<FuzzTarget> FuzzTargets(const QString &scratchFolder)
{
    return {TsqlTarget(scratchFolder),     PacketTarget(),    TemplateTarget(), FilterTarget(), RequestTarget(),
            WorkbookTarget(scratchFolder), PayAnswerTarget(), CostLinesTarget()};
}
