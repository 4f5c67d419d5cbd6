// Filling the cells of a print line: literal texts, field values, formulas,
// running sums and variables.
#include "platform/base/AnsiCodec.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/FieldValue.h"
#include "report/BandNames.h"
#include "report/BitmapImage.h"
#include "report/MoneyText.h"
#include "report/NumberFormat.h"
#include "report/ReportLayout.h"
#include "report/ReportRoutines.h"

#include <QBuffer>

namespace {

// The two-character sum word followed by "(", which marks a calculation cell as a running sum;
// CollectSumCells and SumFormula both look for it anywhere in the cell's contents.
const QString kSumWord = QStringLiteral("求和(");
// Text that FillCell writes into the first cell of the first blank filler row; PaintBarCode
// recognises it and prints it unchanged.
const QString kBlankMarker = QStringLiteral("<<以下空白>>");
// Fallback number format for a calculation with no format of its own, and the format used to show
// zero when an expression fails to evaluate.
const QString kPlainNumber = QStringLiteral("####0.00");

// Bands whose calculation cells show accumulated sums instead of evaluating per row;
// CollectSumCells gathers only from these, and CalculationText looks sums up only for them.
bool IsSumBand(const QString &band)
{
    return band == Band::CarriedForward || band == Band::TableFooter || band == Band::GroupFooter
           || band == Band::PageFooter || band == Band::Summary;
}

// The formula of a '&' cell without its leading sum word: 求和(D.AMT) is (D.AMT).
QString SumFormula(const QString &contain)
{
    // Works on byte counts of the ANSI form: the first four ANSI bytes are dropped and the rest is
    // converted back, so the sum word is expected at the very start.
    return contain.contains(kSumWord) ? FromAnsi(ToAnsi(contain).mid(4)) : contain;
}

// The field inside a formula such as (D.AMT).
QString FormulaField(const QString &formula)
{
    // Skips the opening parenthesis, the one-letter prefix and its dot, then chops the closing
    // parenthesis, so "(D.AMT)" gives "AMT"; a formula of three characters or fewer gives an empty
    // name.
    return formula.size() > 3 ? formula.mid(3).chopped(1) : QString();
}

// Rounds a four-decimal amount to the given number of decimals; four or more decimals keep the
// value as it is.
Currency RoundedTo(Currency value, int decimals)
{
    if (decimals >= 4)
        return value;
    // step is ten to the power of the dropped decimals, so 2 decimals give 100.
    qint64 step = 1;
    for (int d = decimals; d < 4; ++d)
        step *= 10;
    const qint64 units = value.Units();
    qint64 whole = units / step;
    // Worked example at 2 decimals: units 12350 (1.2350) give whole 123 and rest 50, a tie with an
    // odd whole, so 124 (1.24); 12250 stays 122 (1.22). Integer division truncates toward zero, so
    // a negative amount steps away from zero by subtracting one.
    const qint64 rest = units % step;
    // Half to even, as amounts become whole fen everywhere in the engine.
    if (2 * std::abs(rest) > step || (2 * std::abs(rest) == step && whole % 2 != 0))
        whole += units < 0 ? -1 : 1;
    return Currency::FromUnits(whole * step);
}

long double ValueAsNumber(const QVariant &value, FieldType type)
{
    // Currency units are divided by UnitsPerWhole so all four decimals survive; every other type
    // goes through QVariant's double conversion.
    if (type == FieldType::Currency)
        return static_cast<long double>(value.value<Currency>().Units()) / Currency::UnitsPerWhole;
    return value.toDouble();
}

// A field's value as an amount; a text without "," that is no number is 0.
Currency OperandAmount(DataSet &data, int field)
{
    const QVariant value = data.Value(field);
    // Integer fields are scaled into currency units; every other type falls through to parsing its
    // key text.
    switch (data.Fields()[static_cast<size_t>(field)].type) {
    case FieldType::Currency:
        return value.value<Currency>();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return Currency::FromUnits(value.toLongLong() * Currency::UnitsPerWhole);
    default:
        break;
    }
    Currency amount;
    // Thousands separators are removed before parsing, so "1,234.50" reads as 1234.50.
    return Currency::Parse(KeyText(data, field).remove(u','), amount) ? amount : Currency();
}

// Rate fields are picked by name, ignoring case; FieldText reformats their text as a percentage.
bool IsRateField(const QString &name)
{
    const QString lower = name.toLower();
    return lower == QLatin1String("discrate") || lower == QLatin1String("taxrate") || lower == QLatin1String("rntrate");
}

// Re-encodes any decoded picture as an RGB888 BMP file, the form that PaintPicture reads back from
// TReportCell::Picture.
QByteArray BitmapFileBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

// Copies the cell's look and kind but not its text; FillCell decides the text afterwards.
void CopyPrintCell(const TReportCell &from, TReportCell &to)
{
    CopyCellLook(from, to);
    to.CellType = from.CellType;
    to.BarCodeStep = from.BarCodeStep;
    to.Picture = from.Picture;
    to.Capitalization = from.Capitalization;
}

}

// Walks template lines from last to first, so sums_ holds the lowest sum band's cells first. Each
// calculation placeholder in a sum band adds one entry, even when another band has the same
// formula; the last field records whether the cell carries the sum word.
void ReportLayout::CollectSumCells()
{
    sums_.clear();
    for (auto line = tmpl_.Lines.rbegin(); line != tmpl_.Lines.rend(); ++line) {
        if (!IsSumBand(line->BandProPerty))
            continue;
        for (const TReportCell &cell : line->Cells) {
            if (!IsPlaceholder(cell) || cell.CellPrintProperty != PrintProperty::Calculation)
                continue;
            const QString formula = SumFormula(cell.CellPrintContain);
            if (!formula.isEmpty())
                sums_.push_back({formula, line->BandProPerty, Currency(), cell.CellPrintContain.contains(kSumWord)});
        }
    }
}

// Zeroes only the sums of the named band; the sums of other bands keep accumulating.
void ReportLayout::ResetSums(const QString &band)
{
    for (SumCell &sum : sums_)
        if (sum.ArraryProperty == band)
            sum.SumDate = Currency();
}

// Adds the current row's values into every sum; t is the template line being printed, and its
// money cells decide how the amounts are rounded.
void ReportLayout::AccumulateSums(int t)
{
    const TReportLine &line = tmpl_.Lines[static_cast<size_t>(t)];
    // Sums of several bands often share a formula: evaluate each once a row.
    std::vector<std::pair<QString, Currency>> values;
    for (SumCell &sum : sums_) {
        auto known = std::find_if(values.begin(), values.end(),
                                  [&](const auto &v) { return v.first == sum.CellField; });
        if (known == values.end()) {
            bool ok = false;
            // The formula is expanded with the current master and detail values before it is
            // evaluated; a failed evaluation counts as zero.
            const long double value = Evaluate(ExpandFormula(sum.CellField), ok);
            values.emplace_back(sum.CellField, ok ? Currency::FromDouble(static_cast<double>(value)) : Currency());
            known = values.end() - 1;
        }
        const Currency amount = known->second;
        const QString field = FormulaField(sum.CellField);
        const bool moneyCell = std::any_of(line.Cells.begin(), line.Cells.end(), [&](const TReportCell &cell) {
            return cell.CellPrintContain == field && cell.CellType == TCellType::IsMoney;
        });
        // When a money cell on this line shows the formula's field, the amount is rounded to two
        // decimals and always added, whatever SumOpen says.
        if (moneyCell) {
            sum.SumDate = sum.SumDate + RoundedTo(amount, 2);
            continue;
        }
        // Otherwise the field's attribute decimals, when set, fix the rounding.
        const FieldAttribute *attribute = Attribute(field);
        const Currency counted = attribute && attribute->Decimals >= 0 ? RoundedTo(amount, attribute->Decimals)
                                                                       : amount;
        // With the sum word the amount accumulates; without it the sum just holds the latest row's
        // value.
        sum.SumDate = sum.SumOpen ? sum.SumDate + counted : counted;
    }
}

// Appends a copy of template line t to the page and fills it; skipped leaves its calculation cells
// empty.
void ReportLayout::AppendPrintLine(int t, bool skipped)
{
    const TReportLine &from = tmpl_.Lines[static_cast<size_t>(t)];
    // Sums grow only for a real detail row: not a blank filler row, not a line other than the
    // current one, and not right after a page break, so each detail row is counted once.
    if (!blankRow_ && t == currentLine_ && !afterPageBreak_
        && tmpl_.Lines[static_cast<size_t>(currentLine_)].BandProPerty == Band::Detail)
        AccumulateSums(t);
    TReportLine line;
    line.FMinHeight = from.FMinHeight;
    line.FDragHeight = from.FDragHeight;
    line.BandProPerty = from.BandProPerty;
    line.FixRowHeight = from.FixRowHeight;
    // Cells are sized before the line is moved into page_ and are filled in place afterwards
    // through page_.Cell.
    line.Cells.resize(from.Cells.size());
    page_.Lines.push_back(std::move(line));
    const int p = static_cast<int>(page_.Lines.size()) - 1;
    for (int c = 0; c < static_cast<int>(from.Cells.size()); ++c) {
        // Optional callback, called once per template cell before that cell is filled.
        if (settings_.OnTemplateCell)
            settings_.OnTemplateCell();
        FillCell(from.Cells[static_cast<size_t>(c)], page_.Cell({p, c}), skipped);
        // Linking runs cell by cell in order, so an owner earlier in the same line or a previous
        // line is already known when its merged cells arrive.
        LinkMergedCell(from.Cells[static_cast<size_t>(c)], {t, c}, {p, c});
    }
    // Heights are computed only once every cell of the line holds its text.
    for (int c = 0; c < static_cast<int>(from.Cells.size()); ++c)
        page_.CalcMinCellHeight({p, c});
    // After the first blank row, later blank rows carry no marker.
    if (blankRow_)
        firstBlankRow_ = false;
}

void ReportLayout::FillCell(const TReportCell &from, TReportCell &to, bool skipped)
{
    CopyPrintCell(from, to);
    // Blank filler rows get no data; only cell index 0 of the first one shows the marker, with
    // both alignments set to 1 (centred, in PaintText's horizontal mapping).
    if (blankRow_) {
        if (firstBlankRow_ && from.CellIndex == 0) {
            to.CellText = kBlankMarker;
            to.HorzAlign = 1;
            to.VertAlign = 1;
        }
        return;
    }
    // Cells merged into another cell, and cells with no template text, stay empty.
    if (from.CellText.isEmpty() || !from.OwnerCell.IsNone())
        return;
    if (!IsPlaceholder(from)) {
        to.CellText = from.CellText;
        return;
    }
    switch (from.CellPrintProperty) {
    case PrintProperty::Variable:
        to.CellText = VariableText(from.CellPrintContain);
        return;
    case PrintProperty::LastPageVariable:
        // Shown only once the data set last read by a field cell has reached its end, so the text
        // prints only when the data has run out; otherwise the cell is empty.
        to.CellText = LastUsed().Eof() ? VariableText(from.CellPrintContain) : QString();
        return;
    case PrintProperty::DetailField:
        // LastPageVariable cells test the data set remembered here.
        lastUsed_ = &detail_;
        to.CellText = FieldText(from, to, detail_);
        return;
    case PrintProperty::MasterField:
        lastUsed_ = &master_;
        to.CellText = FieldText(from, to, master_);
        return;
    case PrintProperty::Calculation:
        to.CellText = CalculationText(from, skipped);
        return;
    default:
        to.CellText = from.CellText;
    }
}

// A calculation cell's text is empty when skipped, or when the current band is neither the detail
// band nor a sum band.
QString ReportLayout::CalculationText(const TReportCell &from, bool skipped)
{
    if (skipped)
        return {};
    const QString formula = SumFormula(from.CellPrintContain);
    const QString &band = tmpl_.Lines[static_cast<size_t>(currentLine_)].BandProPerty;
    QString text;
    // On a detail line the text is the expanded expression, so "(D.AMT)" becomes "((5))" when
    // AMT's amount text is 5; in a sum band it is the amount of the first sum with this formula
    // and band.
    if (band == Band::Detail) {
        text = ExpandFormula(formula);
    } else if (IsSumBand(band)) {
        for (const SumCell &sum : sums_)
            if (sum.CellField == formula && sum.ArraryProperty == band) {
                text = sum.SumDate.ToText();
                break;
            }
    }
    // With the "String" format the text is returned unevaluated, which on a detail line is the
    // expanded expression.
    if (text.isEmpty() || from.PrintFormat == QLatin1String("String"))
        return text;
    bool ok = false;
    const long double value = Evaluate(text, ok);
    const QString field = FormulaField(formula);
    const QString format = AttributeFormat(field, from.PrintFormat);
    QString shown;
    // An expression that fails to evaluate shows zero in the plain format.
    if (!ok)
        shown = FormatFloat(kPlainNumber, 0);
    else if (from.Capitalization)
        shown = MoneyToCapitals(value);
    else if (from.CellType == TCellType::IsMoney)
        shown = FormatFloat(QStringLiteral("0.00"), value);
    else
        shown = FormatFloat(format.isEmpty() ? kPlainNumber : format, value);
    // Masking hides any non-blank result, including the capitalised and zero forms.
    const FieldAttribute *attribute = Attribute(field);
    return attribute && attribute->Masked && !shown.trimmed().isEmpty() ? QStringLiteral("***") : shown;
}

QString ReportLayout::FieldText(const TReportCell &from, TReportCell &to, LayoutRows &rows)
{
    // No data set gives an empty text. A data set without the field throws even when it has no
    // current row, because the lookup comes before that check.
    if (!rows.Exists())
        return {};
    DataSet &data = *rows.Data();
    const int index = data.FindField(from.CellPrintContain);
    if (index < 0)
        throw LayoutError(QStringLiteral("字段不存在：") + from.CellPrintContain);
    if (!rows.HasCurrent())
        return {};
    const FieldType type = data.Fields()[static_cast<size_t>(index)].type;
    const QVariant value = data.Value(index);
    const QString plain = ValueText(type, value);
    const QString format = AttributeFormat(from.CellPrintContain, from.PrintFormat);
    QString text = plain;
    // A blob whose picture decodes turns the page cell into a picture cell; its text is cleared in
    // every case.
    if (type == FieldType::Blob) {
        const QImage image = value.isValid() ? GraphicFromBlob(value.toByteArray()) : QImage();
        if (!image.isNull()) {
            to.CellType = TCellType::IsBmp;
            to.Picture = BitmapFileBytes(image);
        }
        text.clear();
    } else if (IsNumericType(type) && value.isValid()) {
        text = NumberText(from, format, ValueAsNumber(value, type), plain);
    } else if ((type == FieldType::Date || type == FieldType::DateTime || type == FieldType::Time) && value.isValid()
               && !format.isEmpty()) {
        // Dates get midnight and times the fixed day 1899-12-30, so all three types go through the
        // one date-time formatter; values of these types without a format keep their plain text.
        const QDateTime moment = type == FieldType::Date   ? QDateTime(value.toDate(), QTime(0, 0))
                                 : type == FieldType::Time ? QDateTime(QDate(1899, 12, 30), value.toTime())
                                                           : value.toDateTime();
        text = FormatDateTime(format, moment);
    }
    const FieldAttribute *attribute = Attribute(from.CellPrintContain);
    // Masking comes before rate formatting, so a masked rate stays "***".
    if (attribute && attribute->Masked && !text.trimmed().isEmpty())
        text = QStringLiteral("***");
    if (IsRateField(from.CellPrintContain)) {
        // A rate that is not a number (masked, null) is shown as it is.
        bool ok = false;
        const double rate = text.toDouble(&ok);
        if (ok)
            text = FormatFloat(QStringLiteral("0.##%"), rate);
    }
    return text;
}

// Capitalisation wins. Otherwise money cells and cells without a format show the plain value text,
// and every other cell the formatted number, whether or not ValueOrText is set.
QString ReportLayout::NumberText(const TReportCell &from, const QString &format, long double value,
                                 const QString &plain)
{
    if (from.Capitalization)
        return MoneyToCapitals(value);
    const bool money = from.CellType == TCellType::IsMoney;
    if (from.ValueOrText)
        return !money && !format.isEmpty() ? FormatFloat(format, value) : plain;
    if (money || format.isEmpty())
        return plain;
    return FormatFloat(format, value);
}

// Built-in names are matched upper-cased, and page numbers are shown one-based: PageNum 0 with
// PageCount 3 gives 第1页 , 共 3页.
QString ReportLayout::VariableText(const QString &name) const
{
    const QString upper = name.toUpper();
    const LayoutCounts &n = *counts_;
    QString text;
    if (upper == QLatin1String("GROUPTABLENUM/GROUPTABLECOUNT"))
        text = QStringLiteral("%1/%2").arg(n.GroupTableNum).arg(n.GroupTableCount);
    else if (upper == QLatin1String("TABLENUM/TABLECOUNT"))
        text = QStringLiteral("%1/%2").arg(n.TableNum).arg(n.TableCount);
    else if (upper == QLatin1String("PAGECOUNT"))
        text = QStringLiteral("第%1页 , 共 %2页").arg(n.PageNum + 1).arg(n.PageCount);
    else if (upper == QLatin1String("PAGENUM"))
        text = QStringLiteral("页次：%1").arg(n.PageNum + 1);
    else if (upper == QLatin1String("DATE"))
        text = FormatDateTime(QStringLiteral("YYYY\"/\"MM\"/\"DD\" \""), settings_.Clock());
    else if (upper == QLatin1String("TIME"))
        text = FormatDateTime(QStringLiteral("hh:mm:ss"), settings_.Clock());
    else if (upper == QLatin1String("DATETIME"))
        text = FormatDateTime(QStringLiteral("YYYY\"/\"MM\"/\"DD\" \"hh:mm:ss"), settings_.Clock());
    else if (upper == QLatin1String("ROWCOUNT"))
        text = QString::number(n.RowCount);
    // An entry in settings_.Vars whose name equals the upper-cased name overrides any built-in
    // text, so stored names must be upper-case to match; an unknown name with no entry gives an
    // empty text.
    for (const TVarTableItem &item : settings_.Vars)
        if (item.strVarName == upper)
            return item.strVarValue;
    return text;
}

// Splits the formula at + - * / ( and ), replacing each operand between them by OperandValue and
// keeping the operators: "(D.AMT)*2" with AMT 1.5 gives "((1.5))*2".
QString ReportLayout::ExpandFormula(const QString &formula)
{
    static const QString operators = QStringLiteral("+-*/()");
    QString expanded;
    QString operand;
    for (const QChar c : formula) {
        // Dots and letters stay part of the operand, so "D.AMT" and "1.5" each remain whole.
        if (!operators.contains(c)) {
            operand.append(c);
            continue;
        }
        expanded += OperandValue(operand.trimmed()) + c;
        operand.clear();
    }
    // Adds the operand after the last operator.
    return expanded + OperandValue(operand.trimmed());
}

// A number stays; a field becomes its value in parentheses, so a negative
// value after an operator still reads ("-D.AMT" gives "-(-5)").
QString ReportLayout::OperandValue(const QString &operand)
{
    // An empty operand (between two operators, or at either end) adds nothing.
    if (operand.isEmpty())
        return {};
    // Only digits and dots count as a number; anything else is a field reference.
    if (std::all_of(operand.begin(), operand.end(), [](QChar c) { return c.isDigit() || c == u'.'; }))
        return operand;
    // A leading D or d reads the detail rows and any other letter the master rows; the field name
    // is whatever follows a dot at index 1.
    LayoutRows &rows = operand.startsWith(u'D', Qt::CaseInsensitive) ? detail_ : master_;
    const QString field = operand.size() >= 2 && operand[1] == u'.' ? operand.mid(2) : QString();
    // A missing or exhausted data set leaves this operand empty in the expression.
    if (!rows.Exists() || rows.Eof())
        return {};
    DataSet &data = *rows.Data();
    const int index = data.FindField(field);
    if (index < 0)
        throw LayoutError(QStringLiteral("字段不存在：") + operand);
    return u'(' + OperandAmount(data, index).ToText() + u')';
}

// calculator_ is shared across calls, so each call overwrites its input and reads the result at
// once; a failure returns 0 with ok false.
long double ReportLayout::Evaluate(const QString &expression, bool &ok)
{
    calculator_.ParseString = expression;
    calculator_.Parse();
    ok = !calculator_.ParseError;
    return ok ? calculator_.ParseValue : 0;
}

// Returns the first attribute whose name matches exactly, case included; the pointer refers into
// settings_.Attributes.
const FieldAttribute *ReportLayout::Attribute(const QString &field) const
{
    for (const FieldAttribute &attribute : settings_.Attributes)
        if (attribute.FieldName == field)
            return &attribute;
    return nullptr;
}

QString ReportLayout::AttributeFormat(const QString &field, const QString &format) const
{
    // An attribute with Decimals of 0 or more replaces the cell's own format with a built one;
    // otherwise the cell's format is kept.
    const FieldAttribute *attribute = Attribute(field);
    return attribute && attribute->Decimals >= 0
               ? BuildNumberFormat(QString(), attribute->Decimals, attribute->Thousands)
               : format;
}

void ReportLayout::LinkMergedCell(const TReportCell &from, CellRef templateRef, CellRef pageRef)
{
    // A merged cell is joined to its owner's page copy in both directions; if the owner has not
    // been printed yet, the cell stays unlinked.
    if (!from.OwnerCell.IsNone()) {
        const auto owner = owners_.find({from.OwnerCell.Line, from.OwnerCell.Cell});
        if (owner != owners_.end()) {
            page_.Cell(owner->second).OwnedCells.push_back(pageRef);
            page_.Cell(pageRef).OwnerCell = owner->second;
        }
    }
    // Each later copy of the same template line overwrites this entry, so merged cells link to the
    // most recent copy of their owner.
    if (!from.OwnedCells.empty())
        owners_[{templateRef.Line, templateRef.Cell}] = pageRef;
}
