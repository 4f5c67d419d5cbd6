#include "platform/office/Workbook.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <pugixml.hpp>
#include <zip.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>

// An .xlsx is a zip of XML parts; only the workbook, its relations, the
// shared strings, the styles and the worksheets are read.
namespace {

// Ceilings that keep a hostile file (zip bomb, endless sheet) bounded.
constexpr zip_uint64_t kMaxPartBytes = 128u << 20;
constexpr zip_uint64_t kMaxWorkbookBytes = 512u << 20;
constexpr long kMaxCells = 5'000'000;
constexpr int kMaxCellText = 32767;
constexpr int kMaxRows = 1'048'576;
constexpr int kMaxColumns = 16'384;
// Serial numbers of 1900-01-01 up to 9999-12-31.
constexpr double kLastDateSerial = 2958466;

struct ReadFailure {
    QString reason;
};

[[noreturn]] void Fail(const QString &reason)
{
    throw ReadFailure{reason};
}

struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

class Package {
public:
    explicit Package(const QString &path)
    {
        int code = 0;
        archive_.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
        if (!archive_)
            Fail(QStringLiteral("不是有效的xlsx文件（压缩包损坏）"));
    }

    bool Has(const std::string &name) const { return zip_name_locate(archive_.get(), name.c_str(), 0) >= 0; }

    // The part's bytes, read no further than the ceilings whatever its
    // header claims.
    std::string Read(const std::string &name)
    {
        const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
        if (index < 0)
            Fail(QStringLiteral("缺少部件 ") + QString::fromStdString(name));
        const std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive_.get(), zip_uint64_t(index), 0));
        if (!file)
            Fail(QStringLiteral("无法打开部件 ") + QString::fromStdString(name));
        std::string bytes;
        char buffer[65536];
        while (true) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                Fail(QStringLiteral("部件已损坏 ") + QString::fromStdString(name));
            if (n == 0)
                break;
            bytes.append(buffer, size_t(n));
            total_ += zip_uint64_t(n);
            if (bytes.size() > kMaxPartBytes || total_ > kMaxWorkbookBytes)
                Fail(QStringLiteral("部件过大 ") + QString::fromStdString(name));
        }
        return bytes;
    }

    pugi::xml_document Xml(const std::string &name)
    {
        const std::string bytes = Read(name);
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
        if (!parsed)
            Fail(QStringLiteral("部件不是有效的XML ") + QString::fromStdString(name) + QStringLiteral("：") +
                 QString::fromUtf8(parsed.description()));
        return doc;
    }

private:
    std::unique_ptr<zip_t, ZipCloser> archive_;
    zip_uint64_t total_ = 0;
};

// Element names with or without a namespace prefix ("x:row").
bool Named(const pugi::xml_node &node, const char *local)
{
    const char *name = node.name();
    const char *colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, local) == 0;
}

pugi::xml_node Child(const pugi::xml_node &node, const char *local)
{
    for (pugi::xml_node child : node.children())
        if (Named(child, local))
            return child;
    return {};
}

template <typename F>
void EachChild(const pugi::xml_node &node, const char *local, F &&each)
{
    for (pugi::xml_node child : node.children())
        if (Named(child, local))
            each(child);
}

// The relation id of a sheet, whatever prefix its namespace has.
QString RelationId(const pugi::xml_node &sheet)
{
    for (pugi::xml_attribute attribute : sheet.attributes()) {
        const char *colon = std::strrchr(attribute.name(), ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return QString::fromUtf8(attribute.value());
    }
    return {};
}

// Control characters travel in the XML as "_x000D_".
QString DecodeEscapes(QString text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString decoded;
    qsizetype last = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        decoded += QStringView(text).mid(last, match.capturedStart() - last);
        decoded += QChar(match.captured(1).toUShort(nullptr, 16));
        last = match.capturedEnd();
    }
    decoded += QStringView(text).mid(last);
    return decoded;
}

QString CheckedText(const QString &text)
{
    if (text.size() > kMaxCellText)
        Fail(QStringLiteral("单元格文字过长"));
    return text;
}

// The text of a shared or inline string: its own <t> and the <t> of each
// rich run, without the phonetic runs.
QString StringItemText(const pugi::xml_node &item)
{
    QString text;
    for (pugi::xml_node part : item.children()) {
        if (Named(part, "t"))
            text += QString::fromUtf8(part.text().get());
        else if (Named(part, "r"))
            text += QString::fromUtf8(Child(part, "t").text().get());
        if (text.size() > kMaxCellText)
            Fail(QStringLiteral("单元格文字过长"));
    }
    return DecodeEscapes(text);
}

bool IsBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A custom format is a date when, outside quoted texts, escaped characters
// and brackets other than elapsed times, it has a day, month, year, hour
// or second code.
bool IsDateFormatCode(QString code)
{
    static const QRegularExpression literals(QStringLiteral("\"[^\"]*\"|\\\\.|_.|\\*.|\\[(?![hms]+\\])[^\\]]*\\]"),
                                             QRegularExpression::CaseInsensitiveOption);
    code.remove(literals);
    code.remove(QStringLiteral("general"), Qt::CaseInsensitive);
    static const QRegularExpression dateCodes(QStringLiteral("[dmyhs]"), QRegularExpression::CaseInsensitiveOption);
    return code.contains(dateCodes);
}

QDateTime SerialToDate(double serial, bool from1904)
{
    // 1900 counts a 29 February that never was, so serials from 1 to 59 start
    // a day later; a bare time (below 1) keeps the day a time-only value has.
    const bool early = serial >= 1 && serial < 60;
    const QDate base = from1904 ? QDate(1904, 1, 1) : early ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    qint64 days = qint64(std::floor(serial));
    qint64 ms = std::llround((serial - double(days)) * 86'400'000.0);
    if (ms >= 86'400'000) {
        ++days;
        ms -= 86'400'000;
    }
    return QDateTime(base.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

struct CellAddress {
    int row = 0;
    int column = 0;
};

// "AB12": column letters, then the row; false for anything else.
bool ParseAddress(const char *text, CellAddress &address)
{
    int column = 0;
    const char *p = text;
    while (*p >= 'A' && *p <= 'Z' && column <= kMaxColumns)
        column = column * 26 + (*p++ - 'A' + 1);
    int row = 0;
    const char *digits = p;
    while (*p >= '0' && *p <= '9' && row <= kMaxRows)
        row = row * 10 + (*p++ - '0');
    if (*p != '\0' || p == digits || column < 1 || column > kMaxColumns || row < 1 || row > kMaxRows)
        return false;
    address = {row, column};
    return true;
}

class XlsxReader {
public:
    explicit XlsxReader(const QString &path) : package_(path) {}

    Workbook Read()
    {
        Workbook book;
        const pugi::xml_document workbookXml = package_.Xml("xl/workbook.xml");
        const pugi::xml_node workbook = Child(workbookXml, "workbook");
        if (!workbook)
            Fail(QStringLiteral("缺少工作簿"));
        from1904_ = IsTrue(Child(workbook, "workbookPr").attribute("date1904").value());
        ReadSharedStrings();
        ReadStyles();
        const QHash<QString, std::string> targets = SheetTargets();
        EachChild(Child(workbook, "sheets"), "sheet", [&](const pugi::xml_node &sheet) {
            WorkbookSheet read;
            read.Name = QString::fromUtf8(sheet.attribute("name").value());
            const std::string target = targets.value(RelationId(sheet));
            if (target.empty())
                Fail(QStringLiteral("工作表没有部件：") + read.Name);
            ReadSheet(target, read);
            read.Finish();
            book.Sheets.push_back(std::move(read));
        });
        const int active = Child(Child(workbook, "bookViews"), "workbookView").attribute("activeTab").as_int(0);
        book.ActiveIndex = active >= 0 && active < int(book.Sheets.size()) ? active : 0;
        return book;
    }

private:
    static bool IsTrue(const char *value)
    {
        return std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0;
    }

    // Relation id -> part name; targets are relative to xl/ unless absolute.
    QHash<QString, std::string> SheetTargets()
    {
        QHash<QString, std::string> targets;
        const pugi::xml_document rels = package_.Xml("xl/_rels/workbook.xml.rels");
        EachChild(Child(rels, "Relationships"), "Relationship", [&](const pugi::xml_node &relation) {
            std::string target = relation.attribute("Target").value();
            target = target.starts_with('/') ? target.substr(1) : "xl/" + target;
            targets.insert(QString::fromUtf8(relation.attribute("Id").value()), target);
        });
        return targets;
    }

    void ReadSharedStrings()
    {
        if (!package_.Has("xl/sharedStrings.xml"))
            return;
        const pugi::xml_document doc = package_.Xml("xl/sharedStrings.xml");
        EachChild(Child(doc, "sst"), "si", [&](const pugi::xml_node &item) { shared_.push_back(StringItemText(item)); });
    }

    void ReadStyles()
    {
        if (!package_.Has("xl/styles.xml"))
            return;
        const pugi::xml_document doc = package_.Xml("xl/styles.xml");
        const pugi::xml_node styles = Child(doc, "styleSheet");
        std::set<int> customDates;
        EachChild(Child(styles, "numFmts"), "numFmt", [&](const pugi::xml_node &format) {
            if (IsDateFormatCode(QString::fromUtf8(format.attribute("formatCode").value())))
                customDates.insert(format.attribute("numFmtId").as_int(-1));
        });
        EachChild(Child(styles, "cellXfs"), "xf", [&](const pugi::xml_node &xf) {
            const int id = xf.attribute("numFmtId").as_int(0);
            dateStyles_.push_back(IsBuiltInDateFormat(id) || customDates.count(id) > 0);
        });
    }

    void ReadSheet(const std::string &part, WorkbookSheet &sheet)
    {
        const pugi::xml_document doc = package_.Xml(part);
        const pugi::xml_node data = Child(Child(doc, "worksheet"), "sheetData");
        int rowNumber = 0;
        EachChild(data, "row", [&](const pugi::xml_node &row) {
            rowNumber = row.attribute("r") ? row.attribute("r").as_int(0) : rowNumber + 1;
            if (rowNumber < 1 || rowNumber > kMaxRows)
                Fail(QStringLiteral("行号无效：") + QString::fromUtf8(row.attribute("r").value()));
            CellAddress address{rowNumber, 0};
            EachChild(row, "c", [&](const pugi::xml_node &cell) {
                const char *reference = cell.attribute("r").value();
                if (*reference) {
                    if (!ParseAddress(reference, address) || address.row != rowNumber)
                        Fail(QStringLiteral("单元格地址无效：") + QString::fromUtf8(reference));
                } else if (++address.column > kMaxColumns) {
                    Fail(QStringLiteral("列数过多"));
                }
                if (++cells_ > kMaxCells)
                    Fail(QStringLiteral("单元格过多"));
                sheet.Put(address.row, address.column, CellValue(cell, address));
            });
        });
    }

    WorkbookCell CellValue(const pugi::xml_node &cell, const CellAddress &address) const
    {
        const std::string type = cell.attribute("t").value();
        if (type == "inlineStr")
            return WorkbookCell::OfText(StringItemText(Child(cell, "is")));
        const pugi::xml_node valueNode = Child(cell, "v");
        if (!valueNode)
            return {};
        const char *value = valueNode.text().get();
        if (type == "s")
            return WorkbookCell::OfText(SharedString(value));
        if (type == "str" || type == "e")
            return WorkbookCell::OfText(CheckedText(DecodeEscapes(QString::fromUtf8(value))));
        if (type == "b")
            return WorkbookCell::OfBoolean(IsTrue(value));
        if (type == "d")
            return IsoDate(value);
        const double number = Number(value, address);
        const int style = cell.attribute("s").as_int(0);
        if (style >= 0 && size_t(style) < dateStyles_.size() && dateStyles_[size_t(style)] && number >= 0 &&
            number < kLastDateSerial)
            return WorkbookCell::OfDate(SerialToDate(number, from1904_));
        return WorkbookCell::OfNumber(number);
    }

    QString SharedString(const char *value) const
    {
        char *end = nullptr;
        const long index = std::strtol(value, &end, 10);
        if (end == value || *end != '\0' || index < 0 || size_t(index) >= shared_.size())
            Fail(QStringLiteral("共享字符串编号无效：") + QString::fromUtf8(value));
        return shared_[size_t(index)];
    }

    static WorkbookCell IsoDate(const char *value)
    {
        const QDateTime date = QDateTime::fromString(QString::fromUtf8(value), Qt::ISODate);
        if (!date.isValid())
            Fail(QStringLiteral("日期无效：") + QString::fromUtf8(value));
        return WorkbookCell::OfDate(date);
    }

    static double Number(const char *value, const CellAddress &address)
    {
        bool ok = false;
        const double number = QByteArray(value).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            Fail(QStringLiteral("第") + QString::number(address.row) + QStringLiteral("行第") +
                 QString::number(address.column) + QStringLiteral("列的数值无效"));
        return number;
    }

    Package package_;
    std::vector<QString> shared_;
    std::vector<bool> dateStyles_;
    bool from1904_ = false;
    long cells_ = 0;
};

}  // namespace

std::optional<Workbook> ReadXlsxWorkbook(const QString &path, QString &error)
{
    try {
        return XlsxReader(path).Read();
    } catch (const ReadFailure &failure) {
        error = failure.reason;
    } catch (const std::bad_alloc &) {
        error = QStringLiteral("内存不足");
    }
    return std::nullopt;
}
