#pragma once
#include "report/ReportModel.h"

#include <QString>
#include <QStringList>

class QColor;
class QFont;

#include <array>
#include <optional>

// The designer's decisions that need no widget: command enabling by band,
// zoom and font-size texts, what the property bar shows for a cell, and the
// content the content dialogs write into a cell.

// Data items only in "组首", "组尾" and "内容" lines; calculations also in
// "表尾", "页尾" and "总结" lines.
bool DataItemAllowed(const QString &band);
bool CalculationAllowed(const QString &band);

// The zoom of a text; outside 1..200, or no number, 100.
int ZoomFromText(const QString &text);

const QStringList &FontSizeItems();
// The leading number of a size item; 9 when it is not positive.
int FontSizeFromItem(const QString &item);
// The item whose leading number is the point size; -1 when none.
int FontSizeItemIndex(int pointSize);

// The page's 96 dots per inch stand for the screen's logical pixels.
constexpr int kDevicecap = kScreenDpi;
constexpr uint8_t kGb2312CharSet = 134;
int PointSize(const LogFontRecord &font);
// A font of the face, point size and styles, as the property bar builds it.
LogFontRecord BarFont(const QString &face, int pointSize, bool bold, bool italic, bool underline);

// Alignment codes from the toggles of one direction (first, middle, last):
// the last wins, none down gives 3.
int AlignFromToggles(bool first, bool middle, bool last);
// Radio index of a content dialog from the property bar's toggles.
int HorzRadioFromToggles(bool left, bool right);
int VertRadioFromToggles(bool top, bool middle);

enum class DisplayKind { Text, Money, MoneyTitle, BarCode };
DisplayKind DisplayKindOf(TCellType type);
enum class ContentKind { Text, Calculation, Master, Detail, Variable };
ContentKind ContentKindOf(char16_t printProperty);

// The band item the drop-down list shows for a line's band: the band, or
// "空属性" when the band is no item.
int BandItemIndex(const QString &band);

// Diagonal mask of the six ticks (left 1..3, right 1..3).
uint32_t DiagonalMask(const std::array<bool, 6> &ticks);

// The system items of the variable dialog and the names they store.
struct SystemItem {
    const char16_t *Text;
    const char16_t *Name;
};
extern const std::array<SystemItem, 8> kSystemItems;
QStringList SystemItemTexts();
// The item a cell's shown text names (without its brackets); -1 when none.
int ItemIndexOfCellText(const QStringList &items, const QString &cellText);

// What a content dialog writes into a cell (SetCellContain).
struct CellContent {
    char16_t PrintProperty = PrintProperty::PlainText;
    QString Contain;
    QString Text;
    QString Format;
};
CellContent VariableContent(const QString &name, const QString &display, bool lastPage, const QString &format);
CellContent DataItemContent(const TFieldVarItem &field, const QString &format);
CellContent CalculationContent(const QString &stored, const QString &format);
// The first field whose Name after its first "." is the contained name.
int FieldIndexOfContain(const std::vector<TFieldVarItem> &fields, const QString &contain);

// The bar-code step typed: digits only; empty gives none (nothing changes).
std::optional<int> BarCodeStepFromText(const QString &text);

// Colours as templates keep them (blue-green-red bytes).
uint32_t WinFromColor(const QColor &color);
// A dialog's font as a template font: pixel height at the page's 96 dots
// per inch, weight, styles and the GB2312 character set.
LogFontRecord LogFontFromFont(const QFont &font);
