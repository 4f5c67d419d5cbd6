/*
 * Helpers for the report designer that turn form controls into template values and back. They
 * decide which bands take data items and calculations, parse zoom and font-size choices, and map
 * alignment toggles and diagonal ticks to stored numbers. They also convert between QFont or
 * QColor and the Windows-style font and colour records, and build the CellContent of variable,
 * data-item and calculation cells. Those contents carry the "[...]" labels that PaintContent
 * treats as placeholders and that ItemIndexOfCellText reads back.
 */
#include "report/DesignerRules.h"

#include <QColor>
#include <QFont>

#include <cstdlib>

bool DataItemAllowed(const QString &band)
{
    // A substring test on the joined band names: 组首, 组尾 and 内容 pass, and so does any other
    // non-empty piece of that text.
    return !band.isEmpty() && QStringLiteral("组首组尾内容").contains(band);
}

bool CalculationAllowed(const QString &band)
{
    // The same substring test, over the bands where calculation cells are allowed.
    return !band.isEmpty() && QStringLiteral("连接上连接下表尾组尾页尾总结内容").contains(band);
}

int ZoomFromText(const QString &text)
{
    bool ok = false;
    const int zoom = text.trimmed().toInt(&ok);
    // " 150 " gives 150; a value outside 1..200, or text that is not a number, gives 100.
    return ok && zoom >= 1 && zoom <= 200 ? zoom : 100;
}

const QStringList &FontSizeItems()
{
    static const QStringList items = {
        QStringLiteral("8  八号"), QStringLiteral("9  七号"), QStringLiteral("10 小六"), QStringLiteral("11 六号"),
        QStringLiteral("12 小五"), QStringLiteral("14 五号"), QStringLiteral("16 小四"), QStringLiteral("18 四号"),
        QStringLiteral("20 小三"), QStringLiteral("22 三号"), QStringLiteral("24 小二"), QStringLiteral("26 二号"),
        QStringLiteral("28 小一"), QStringLiteral("36 一号"), QStringLiteral("48 小初"), QStringLiteral("72 初号")};
    return items;
}

int FontSizeFromItem(const QString &item)
{
    // Takes the number before the first space, so "14 五号" gives 14; an unreadable item gives 9.
    const int size = item.section(u' ', 0, 0).toInt();
    return size > 0 ? size : 9;
}

int FontSizeItemIndex(int pointSize)
{
    const QStringList &items = FontSizeItems();
    for (int i = 0; i < items.size(); ++i)
        if (FontSizeFromItem(items[i]) == pointSize)
            return i;
    // -1 when no list item has that size.
    return -1;
}

int PointSize(const LogFontRecord &font)
{
    // Tenths of a point from the absolute height, then truncated to whole points.
    return (std::abs(font.Height) * 720 / kDevicecap) / 10;
}

LogFontRecord BarFont(const QString &face, int pointSize, bool bold, bool italic, bool underline)
{
    LogFontRecord font = LogFontRecord::Default();
    font.SetFace(face);
    // A negative height in device units, rounded to the nearest unit; the weight is 700 for bold
    // and 400 otherwise.
    font.Height = -static_cast<int>(pointSize * kDevicecap / 72.0 + 0.5);
    font.Weight = bold ? 700 : 400;
    font.Italic = italic ? 1 : 0;
    font.Underline = underline ? 1 : 0;
    return font;
}

int AlignFromToggles(bool first, bool middle, bool last)
{
    // last beats middle, and middle beats first; no toggle gives 3.
    return last ? 2 : middle ? 1 : first ? 0 : 3;
}

int HorzRadioFromToggles(bool left, bool right)
{
    // When neither toggle is set, the text is centred (1).
    return left ? 0 : right ? 2 : 1;
}

int VertRadioFromToggles(bool top, bool middle)
{
    return top ? 0 : middle ? 1 : 2;
}

DisplayKind DisplayKindOf(TCellType type)
{
    // Picture cells and text cells both map to Text.
    switch (type) {
    case TCellType::IsBarCode:
        return DisplayKind::BarCode;
    case TCellType::IsMoney:
        return DisplayKind::Money;
    case TCellType::IsMoneyTitle:
        return DisplayKind::MoneyTitle;
    default:
        return DisplayKind::Text;
    }
}

ContentKind ContentKindOf(char16_t printProperty)
{
    switch (printProperty) {
    case PrintProperty::Calculation:
        return ContentKind::Calculation;
    case PrintProperty::MasterField:
        return ContentKind::Master;
    case PrintProperty::DetailField:
        return ContentKind::Detail;
    case PrintProperty::Variable:
    case PrintProperty::LastPageVariable:
        return ContentKind::Variable;
    default:
        return ContentKind::Text;
    }
}

int BandItemIndex(const QString &band)
{
    for (int i = 0; i < static_cast<int>(kBandNames.size()); ++i)
        if (band == QString::fromUtf16(kBandNames[i]))
            return i;
    // An unknown band name selects the last entry.
    return static_cast<int>(kBandNames.size()) - 1;
}

uint32_t DiagonalMask(const std::array<bool, 6> &ticks)
{
    // Tick i sets bits[i], so ticks 0 and 3 give 1 | 256 = 257.
    static constexpr uint32_t bits[6] = {1, 2, 4, 256, 512, 1024};
    uint32_t mask = 0;
    for (int i = 0; i < 6; ++i)
        if (ticks[i])
            mask |= bits[i];
    return mask;
}

// Display texts paired with variable names; VariableText upper-cases the names, so mixed case such
// as "TableNum/TableCount" still matches.
const std::array<SystemItem, 8> kSystemItems = {{
    {u"第XX页，共XX页", u"PAGECOUNT"},
    {u"页次：XX", u"PAGENUM"},
    {u"日期 YYYY/MM/DD", u"DATE"},
    {u"时间 HH:MM:SS", u"TIME"},
    {u"日期时间 YYYY/MM/DD hh:mm:ss", u"DATETIME"},
    {u"XX表/共XX表 --->所有报表总的表数", u"TableNum/TableCount"},
    {u"XX表/共XX表 --->每组报表总的表数", u"GroupTableNum/GroupTableCount"},
    {u"行数", u"RowCount"},
}};

QStringList SystemItemTexts()
{
    QStringList texts;
    for (const SystemItem &item : kSystemItems)
        texts << QString::fromUtf16(item.Text);
    return texts;
}

int ItemIndexOfCellText(const QStringList &items, const QString &cellText)
{
    if (cellText.size() < 2)
        return -1;
    // Strips the first and last characters, so "[行数]" gives 行数, which is index 7 in
    // SystemItemTexts.
    return static_cast<int>(items.indexOf(cellText.mid(1, cellText.size() - 2)));
}

CellContent VariableContent(const QString &name, const QString &display, bool lastPage, const QString &format)
{
    // The display text is wrapped in brackets as a placeholder label.
    return {lastPage ? PrintProperty::LastPageVariable : PrintProperty::Variable, name,
            QStringLiteral("[") + display + QStringLiteral("]"), format};
}

CellContent DataItemContent(const TFieldVarItem &field, const QString &format)
{
    // Keeps the display after its first space. A field Name "D.AMT" gives its first character as
    // the print property and "AMT" as the contents; an empty name gives plain text.
    const qsizetype blank = field.Display.indexOf(u' ');
    const QString shown = blank < 0 ? field.Display : field.Display.mid(blank + 1);
    return {field.Name.isEmpty() ? PrintProperty::PlainText : field.Name.front().unicode(), field.Name.mid(2),
            QStringLiteral("[") + shown + QStringLiteral("]"), format};
}

CellContent CalculationContent(const QString &stored, const QString &format)
{
    return {PrintProperty::Calculation, stored, QStringLiteral("[计算]"), format};
}

int FieldIndexOfContain(const std::vector<TFieldVarItem> &fields, const QString &contain)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Name.section(u'.', 1) == contain)
            return static_cast<int>(i);
    return -1;
}

std::optional<int> BarCodeStepFromText(const QString &text)
{
    bool ok = false;
    const int step = text.toInt(&ok);
    // Empty or non-integer text gives no step.
    if (text.isEmpty() || !ok)
        return std::nullopt;
    return step;
}

uint32_t WinFromColor(const QColor &color)
{
    // The inverse of ColorFromWin; alpha is dropped.
    return static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8
           | static_cast<uint32_t>(color.blue()) << 16;
}

LogFontRecord LogFontFromFont(const QFont &font)
{
    LogFontRecord record = LogFontRecord::Default();
    record.SetFace(font.family());
    // A pixel-sized font keeps its pixel height; otherwise points are converted as in BarFont.
    record.Height = font.pixelSize() > 0 ? -font.pixelSize()
                                         : -static_cast<int>(font.pointSizeF() * kDevicecap / 72.0 + 0.5);
    record.Weight = font.weight();
    record.Italic = font.italic() ? 1 : 0;
    record.Underline = font.underline() ? 1 : 0;
    record.StrikeOut = font.strikeOut() ? 1 : 0;
    // The character set is always GB2312, whatever the font.
    record.CharSet = kGb2312CharSet;
    return record;
}
