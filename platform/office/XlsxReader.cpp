#include "platform/office/Workbook.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

// An .xlsx is a zip of XML parts; only the workbook, its relations, the
// shared strings, the styles and the worksheets are read, each streamed
// from the archive, so the reader holds the cells it keeps and little else.
namespace {

// Ceilings that keep a hostile file (zip bomb, endless sheet) bounded.
constexpr zip_uint64_t kMaxPartBytes = 128u << 20;
constexpr zip_uint64_t kMaxWorkbookBytes = 512u << 20;
constexpr qint64 kMaxSheetCells = 5'000'000;
constexpr int kMaxCellText = 32767;
constexpr int kMaxRows = 1'048'576;
constexpr int kMaxColumns = 16'384;
// What the kept cells and texts may cost, against the unpacked XML.
constexpr qint64 kMostMemoryPerXmlByte = 3;
// Serial numbers of 1900-01-01 up to 9999-12-31.
constexpr double kLastDateSerial = 2958466;
constexpr qsizetype kChunkBytes = 64 * 1024;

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
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

QString PartName(const std::string &name)
{
    return QString::fromStdString(name);
}

class Package {
public:
    explicit Package(const QString &path)
    {
        int code = 0;
        archive_.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
        if (!archive_)
            Fail(QStringLiteral("不是有效的xlsx文件（压缩包损坏）"));
    }

    bool Has(const std::string &name) const { return Index(name) >= 0; }

    // The unpacked size the archive declares for a part; refused over the
    // ceilings before a byte of it is read.
    zip_uint64_t DeclaredSize(const std::string &name) const
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const zip_int64_t index = Located(name);
        if (zip_stat_index(archive_.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            Fail(QStringLiteral("部件已损坏 ") + PartName(name));
        if (stat.size > kMaxPartBytes)
            Fail(QStringLiteral("部件过大 ") + PartName(name));
        return stat.size;
    }

    ZipFile Open(const std::string &name)
    {
        ZipFile file(zip_fopen_index(archive_.get(), zip_uint64_t(Located(name)), 0));
        if (!file)
            Fail(QStringLiteral("无法打开部件 ") + PartName(name));
        return file;
    }

    // Counts bytes read, no further than the ceilings whatever the headers claim.
    void Count(const std::string &name, zip_uint64_t partBytes, zip_uint64_t added)
    {
        total_ += added;
        if (partBytes > kMaxPartBytes || total_ > kMaxWorkbookBytes)
            Fail(QStringLiteral("部件过大 ") + PartName(name));
    }

private:
    zip_int64_t Index(const std::string &name) const { return zip_name_locate(archive_.get(), name.c_str(), 0); }
    zip_int64_t Located(const std::string &name) const
    {
        const zip_int64_t index = Index(name);
        if (index < 0)
            Fail(QStringLiteral("缺少部件 ") + PartName(name));
        return index;
    }

    std::unique_ptr<zip_t, ZipCloser> archive_;
    zip_uint64_t total_ = 0;
};

// Element and attribute names with or without a namespace prefix ("x:row").
QStringView LocalName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// One part as a stream of XML tokens, fed from the archive a piece at a
// time. Namespaces are not resolved (prefixes are only stripped), and a
// document type declaration, which no workbook writer makes, is refused:
// it could declare entities to expand.
class PartReader {
public:
    PartReader(Package &package, std::string name)
        : package_(package), name_(std::move(name)), file_(package.Open(name_))
    {
        package.DeclaredSize(name_);
        xml_.setNamespaceProcessing(false);
    }

    // The next token that is not a comment, processing instruction or
    // document boundary; false at the end of the part.
    bool Next()
    {
        while (true) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            switch (token) {
            case QXmlStreamReader::Invalid:
                if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError && !ended_) {
                    Feed();
                    continue;
                }
                Broken(xml_.errorString());
            case QXmlStreamReader::DTD:
                Broken(QStringLiteral("DTD"));
            case QXmlStreamReader::EndDocument:
                return false;
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::Characters:
                return true;
            default:
                continue;
            }
        }
    }

    bool IsStart(const char *local) const { return xml_.isStartElement() && Local() == QLatin1String(local); }
    bool IsEnd(const char *local) const { return xml_.isEndElement() && Local() == QLatin1String(local); }
    bool IsEnd() const { return xml_.isEndElement(); }
    QStringView Local() const { return LocalName(xml_.name()); }
    bool IsText() const { return xml_.isCharacters(); }
    QStringView Text() const { return xml_.text(); }

    // An attribute by its local name, whatever its prefix; empty when missing.
    QStringView Attribute(const char *local) const
    {
        for (const QXmlStreamAttribute &attribute : xml_.attributes())
            if (LocalName(attribute.qualifiedName()) == QLatin1String(local))
                return attribute.value();
        return {};
    }
    // An attribute with a namespace prefix ("r:id"), whatever the prefix.
    QStringView PrefixedAttribute(const char *local) const
    {
        for (const QXmlStreamAttribute &attribute : xml_.attributes())
            if (attribute.qualifiedName().contains(QLatin1Char(':'))
                && LocalName(attribute.qualifiedName()) == QLatin1String(local))
                return attribute.value();
        return {};
    }
    bool HasAttribute(const char *local) const
    {
        for (const QXmlStreamAttribute &attribute : xml_.attributes())
            if (LocalName(attribute.qualifiedName()) == QLatin1String(local))
                return true;
        return false;
    }

    // The text up to the end of the element just started, child elements' included.
    QString ElementText()
    {
        QString text;
        for (int depth = 1; depth > 0 && Next();) {
            if (xml_.isStartElement())
                ++depth;
            else if (xml_.isEndElement())
                --depth;
            else
                text += Text();
            if (text.size() > kMaxCellText)
                Fail(QStringLiteral("单元格文字过长"));
        }
        return text;
    }

private:
    void Feed()
    {
        QByteArray chunk(kChunkBytes, Qt::Uninitialized);
        const zip_int64_t n = zip_fread(file_.get(), chunk.data(), zip_uint64_t(chunk.size()));
        if (n < 0)
            Fail(QStringLiteral("部件已损坏 ") + PartName(name_));
        read_ += zip_uint64_t(n);
        package_.Count(name_, read_, zip_uint64_t(n));
        if (n == 0) {
            ended_ = true;
            return;
        }
        chunk.truncate(qsizetype(n));
        xml_.addData(chunk);
    }

    [[noreturn]] void Broken(const QString &why) const
    {
        Fail(QStringLiteral("部件不是有效的XML ") + PartName(name_) + QStringLiteral("：") + why);
    }

    Package &package_;
    std::string name_;
    ZipFile file_;
    QXmlStreamReader xml_;
    zip_uint64_t read_ = 0;
    bool ended_ = false;
};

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

// What a text kept in memory costs: its characters and the allocation.
qint64 TextCost(const QString &text)
{
    return 2 * qint64(text.size()) + 40;
}

// The text of a shared or inline string item just started (<si>, <is>):
// its own <t> and the <t> of each rich run, without the phonetic runs;
// read up to the item's end.
QString StringItemText(PartReader &part)
{
    QString text;
    int depth = 0;   // below the item
    int takenDepth = -1;   // of the <t> whose text counts
    bool inRun = false;
    while (part.Next()) {
        if (part.IsText()) {
            if (depth == takenDepth)
                text += part.Text();
            if (text.size() > kMaxCellText)
                Fail(QStringLiteral("单元格文字过长"));
        } else if (part.IsEnd()) {
            if (depth == 0)
                break;
            if (depth == takenDepth)
                takenDepth = -1;
            if (depth == 1)
                inRun = false;
            --depth;
        } else {
            ++depth;
            if (depth == 1 && part.Local() == QLatin1String("r"))
                inRun = true;
            else if (part.Local() == QLatin1String("t") && (depth == 1 || (depth == 2 && inRun)))
                takenDepth = depth;
        }
    }
    return DecodeEscapes(text);
}

// Skips the rest of the element just started.
void SkipElement(PartReader &part)
{
    for (int depth = 1; depth > 0 && part.Next();) {
        if (part.IsText())
            continue;
        depth += part.IsEnd() ? -1 : 1;
    }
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
bool ParseAddress(QStringView text, CellAddress &address)
{
    int column = 0;
    qsizetype at = 0;
    while (at < text.size() && text[at] >= QLatin1Char('A') && text[at] <= QLatin1Char('Z') && column <= kMaxColumns)
        column = column * 26 + (text[at++].unicode() - 'A' + 1);
    int row = 0;
    const qsizetype digits = at;
    while (at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9') && row <= kMaxRows)
        row = row * 10 + (text[at++].unicode() - '0');
    if (at != text.size() || at == digits || column < 1 || column > kMaxColumns || row < 1 || row > kMaxRows)
        return false;
    address = {row, column};
    return true;
}

// The cells a worksheet's <dimension ref="A1:CV60000"> declares; 0 when
// it declares nothing readable.
qint64 DeclaredCells(QStringView reference)
{
    const qsizetype colon = reference.indexOf(QLatin1Char(':'));
    CellAddress first;
    CellAddress last;
    if (!ParseAddress(colon < 0 ? reference : reference.left(colon), first)
        || !ParseAddress(colon < 0 ? reference : reference.mid(colon + 1), last))
        return 0;
    return (qint64(std::abs(last.row - first.row)) + 1) * (qint64(std::abs(last.column - first.column)) + 1);
}

bool IsTrue(QStringView value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}

// A cell as its element holds it, before it is typed.
struct RawCell {
    QString type;
    int style = 0;
    bool hasValue = false;
    QString value;
    QString inlineText;
};

class XlsxReader {
public:
    explicit XlsxReader(const QString &path) : package_(path) { }

    Workbook Read()
    {
        Workbook book;
        const std::vector<SheetEntry> sheets = ReadWorkbookPart();
        const QHash<QString, std::string> targets = SheetTargets();
        AllowMemoryFor(sheets, targets);
        ReadSharedStrings();
        ReadStyles();
        for (const SheetEntry &entry : sheets) {
            WorkbookSheet read;
            read.Name = entry.name;
            const std::string target = targets.value(entry.relation);
            if (target.empty())
                Fail(QStringLiteral("工作表没有部件：") + read.Name);
            ReadSheet(target, read);
            read.Finish();
            book.Sheets.push_back(std::move(read));
        }
        book.ActiveIndex = activeTab_ >= 0 && activeTab_ < int(book.Sheets.size()) ? activeTab_ : 0;
        return book;
    }

private:
    struct SheetEntry {
        QString name;
        QString relation;
    };

    std::vector<SheetEntry> ReadWorkbookPart()
    {
        std::vector<SheetEntry> sheets;
        PartReader part(package_, "xl/workbook.xml");
        bool workbook = false;
        while (part.Next()) {
            if (part.IsStart("workbook"))
                workbook = true;
            else if (part.IsStart("workbookPr"))
                from1904_ = IsTrue(part.Attribute("date1904"));
            else if (part.IsStart("sheet"))
                sheets.push_back({part.Attribute("name").toString(), part.PrefixedAttribute("id").toString()});
            else if (part.IsStart("workbookView") && !activeTabSeen_) {
                activeTabSeen_ = true;
                activeTab_ = part.Attribute("activeTab").toInt();
            }
        }
        if (!workbook)
            Fail(QStringLiteral("缺少工作簿"));
        return sheets;
    }

    // Relation id -> part name; targets are relative to xl/ unless absolute.
    QHash<QString, std::string> SheetTargets()
    {
        QHash<QString, std::string> targets;
        PartReader part(package_, "xl/_rels/workbook.xml.rels");
        while (part.Next()) {
            if (!part.IsStart("Relationship"))
                continue;
            std::string target = part.Attribute("Target").toString().toStdString();
            target = target.starts_with('/') ? target.substr(1) : "xl/" + target;
            targets.insert(part.Attribute("Id").toString(), target);
        }
        return targets;
    }

    // What the kept cells and texts may cost: a multiple of the XML the
    // archive declares for the parts read.
    void AllowMemoryFor(const std::vector<SheetEntry> &sheets, const QHash<QString, std::string> &targets)
    {
        qint64 declared = 0;
        for (const char *name :
             {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml", "xl/styles.xml"})
            if (package_.Has(name))
                declared += qint64(package_.DeclaredSize(name));
        for (const SheetEntry &entry : sheets) {
            const std::string target = targets.value(entry.relation);
            if (!target.empty() && package_.Has(target))
                declared += qint64(package_.DeclaredSize(target));
        }
        if (declared > qint64(kMaxWorkbookBytes))
            Fail(QStringLiteral("工作簿过大"));
        memoryLeft_ = kMostMemoryPerXmlByte * declared;
    }

    void Spend(qint64 bytes)
    {
        memoryLeft_ -= bytes;
        if (memoryLeft_ < 0)
            Fail(QStringLiteral("单元格过多"));
    }

    void ReadSharedStrings()
    {
        if (!package_.Has("xl/sharedStrings.xml"))
            return;
        PartReader part(package_, "xl/sharedStrings.xml");
        while (part.Next()) {
            if (part.IsStart("sst")) {
                // A declared count cannot ask for more than the budget holds.
                const qint64 unique = part.Attribute("uniqueCount").toLongLong();
                if (unique > 0 && unique * qint64(sizeof(QString)) <= memoryLeft_)
                    shared_.reserve(size_t(unique));
            } else if (part.IsStart("si")) {
                QString text = StringItemText(part);
                Spend(qint64(sizeof(QString)) + TextCost(text));
                shared_.push_back(std::move(text));
            }
        }
    }

    void ReadStyles()
    {
        if (!package_.Has("xl/styles.xml"))
            return;
        PartReader part(package_, "xl/styles.xml");
        std::set<int> customDates;
        std::vector<int> formats;
        bool inCellXfs = false;
        while (part.Next()) {
            if (part.IsStart("numFmt")) {
                if (IsDateFormatCode(part.Attribute("formatCode").toString()))
                    customDates.insert(part.HasAttribute("numFmtId") ? part.Attribute("numFmtId").toInt() : -1);
            } else if (part.IsStart("cellXfs")) {
                inCellXfs = true;
            } else if (part.IsEnd("cellXfs")) {
                inCellXfs = false;
            } else if (inCellXfs && part.IsStart("xf")) {
                formats.push_back(part.Attribute("numFmtId").toInt());
                SkipElement(part);
            }
        }
        for (const int id : formats)
            dateStyles_.push_back(IsBuiltInDateFormat(id) || customDates.count(id) > 0);
    }

    void ReadSheet(const std::string &name, WorkbookSheet &sheet)
    {
        PartReader part(package_, name);
        const qint64 partBytes = qint64(package_.DeclaredSize(name));
        int rowNumber = 0;
        CellAddress address;
        while (part.Next()) {
            if (part.IsStart("dimension")) {
                RefuseDeclaredCells(DeclaredCells(part.Attribute("ref")), partBytes);
            } else if (part.IsStart("row")) {
                rowNumber = part.HasAttribute("r") ? part.Attribute("r").toInt() : rowNumber + 1;
                if (rowNumber < 1 || rowNumber > kMaxRows)
                    Fail(QStringLiteral("行号无效：") + part.Attribute("r").toString());
                address = {rowNumber, 0};
            } else if (part.IsStart("c")) {
                ReadCell(part, rowNumber, address, sheet);
            }
        }
    }

    // A sheet that says it holds more cells than the cap is refused before
    // its cells are read. A cell takes at least "<c/>" of the part, so a
    // far-reaching range in a small part is not held against it.
    void RefuseDeclaredCells(qint64 declared, qint64 partBytes)
    {
        const qint64 possible = std::min(declared, partBytes / qint64(sizeof("<c/>") - 1));
        if (cells_ + possible > kMaxSheetCells)
            Fail(QStringLiteral("单元格过多（工作表声明了%1个单元格，上限为%2个）").arg(possible).arg(kMaxSheetCells));
    }

    void ReadCell(PartReader &part, int rowNumber, CellAddress &address, WorkbookSheet &sheet)
    {
        const QStringView reference = part.Attribute("r");
        if (!reference.isEmpty()) {
            if (!ParseAddress(reference, address) || address.row != rowNumber)
                Fail(QStringLiteral("单元格地址无效：") + reference.toString());
        } else if (++address.column > kMaxColumns) {
            Fail(QStringLiteral("列数过多"));
        }
        if (++cells_ > kMaxSheetCells)
            Fail(QStringLiteral("单元格过多"));
        RawCell raw;
        raw.type = part.Attribute("t").toString();
        raw.style = part.Attribute("s").toInt();
        for (int depth = 1; depth > 0 && part.Next();) {
            if (part.IsText())
                continue;
            if (part.IsEnd()) {
                --depth;
            } else if (depth == 1 && part.IsStart("v")) {
                raw.hasValue = true;
                raw.value = part.ElementText();
            } else if (depth == 1 && part.IsStart("is")) {
                raw.inlineText = StringItemText(part);
            } else {
                ++depth;
            }
        }
        WorkbookCell cell = CellValue(raw, address);
        if (cell.kind == WorkbookCell::Empty)
            return;
        // A shared string's text was paid for once, when it was read.
        const bool ownText = cell.kind == WorkbookCell::Text && raw.type != QLatin1String("s");
        Spend(qint64(sizeof(std::pair<int, WorkbookCell>)) + (ownText ? TextCost(cell.text) : 0));
        sheet.Put(address.row, address.column, std::move(cell));
    }

    WorkbookCell CellValue(const RawCell &raw, const CellAddress &address) const
    {
        if (raw.type == QLatin1String("inlineStr"))
            return WorkbookCell::OfText(raw.inlineText);
        if (!raw.hasValue)
            return {};
        if (raw.type == QLatin1String("s"))
            return WorkbookCell::OfText(SharedString(raw.value));
        if (raw.type == QLatin1String("str") || raw.type == QLatin1String("e"))
            return WorkbookCell::OfText(CheckedText(DecodeEscapes(raw.value)));
        if (raw.type == QLatin1String("b"))
            return WorkbookCell::OfBoolean(IsTrue(raw.value));
        if (raw.type == QLatin1String("d"))
            return IsoDate(raw.value);
        const double number = Number(raw.value, address);
        if (raw.style >= 0 && size_t(raw.style) < dateStyles_.size() && dateStyles_[size_t(raw.style)] && number >= 0
            && number < kLastDateSerial)
            return WorkbookCell::OfDate(SerialToDate(number, from1904_));
        return WorkbookCell::OfNumber(number);
    }

    QString SharedString(const QString &value) const
    {
        bool ok = false;
        const qlonglong index = value.toLongLong(&ok);
        if (!ok || index < 0 || quint64(index) >= shared_.size())
            Fail(QStringLiteral("共享字符串编号无效：") + value);
        return shared_[size_t(index)];
    }

    static WorkbookCell IsoDate(const QString &value)
    {
        const QDateTime date = QDateTime::fromString(value, Qt::ISODate);
        if (!date.isValid())
            Fail(QStringLiteral("日期无效：") + value);
        return WorkbookCell::OfDate(date);
    }

    static double Number(const QString &value, const CellAddress &address)
    {
        bool ok = false;
        const double number = QStringView(value).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            Fail(QStringLiteral("第") + QString::number(address.row) + QStringLiteral("行第")
                 + QString::number(address.column) + QStringLiteral("列的数值无效"));
        return number;
    }

    Package package_;
    std::vector<QString> shared_;
    std::vector<bool> dateStyles_;
    bool from1904_ = false;
    int activeTab_ = 0;
    bool activeTabSeen_ = false;
    qint64 cells_ = 0;
    qint64 memoryLeft_ = 0;
};

}   // namespace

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
