/*
 * Describes the business summary card as one flat table of cells, places each cell in pixels and
 * maps that box back to sheet rows and columns, works out the query period and its checks, builds
 * the summary procedure call and header labels, and writes the card as an xlsx workbook through
 * libxlsxwriter. SummaryCard builds the table once, CellGeometry gives a cell's box, and
 * SheetRangeOf turns that box into the range WriteCard writes, so the two formulas must stay
 * inverse. WriteSummaryWorkbook hands the writing to WriteAside with a path it supplies and passes
 * back the error text.
 */
#include "figures/SumCard.h"

#include "figures/CalcSum.h"
#include "platform/base/SqlLiteral.h"
#include "platform/office/ExportFile.h"

#include <QFile>

#include <xlsxwriter.h>

namespace {

using K = CardCellKind;

// The card row by row; the value cells of rows 14 to 23 are goods (1),
// quick (2) and timed (3) consumption.
QList<CardCell> BuildCard()
{
    // Rows 1 to 13 are listed by hand; row 9 has no pair in columns 3 and 4, and rows 1, 3 and 12
    // hold a single heading over all six columns.
    QList<CardCell> cells{
        {1, 1, 6, K::Heading, " 会员统计相关情况:"},
        {2, 1, 1, K::Caption, "新增会员数量: "},
        {2, 2, 1, K::Count, "NewClientCount"},
        {2, 3, 1, K::Caption, "会员退卡数量: "},
        {2, 4, 1, K::Count, "BACKCARD"},
        {2, 5, 1, K::Caption, "挂失补办数量: "},
        {2, 6, 1, K::Count, "CHANGECOUNT"},
        {3, 1, 6, K::Heading, " 收入统计相关情况:"},
        {4, 1, 2, K::Title, "现金收入"},
        {4, 3, 2, K::Title, "银行卡收入"},
        {4, 5, 2, K::Title, "微信/支付宝收入"},
        {5, 1, 1, K::Caption, "办卡押金/售卡收入: "},
        {5, 2, 1, K::Money, "NEWCLIENTIN"},
        {5, 3, 1, K::Caption, "储值充值收入: "},
        {5, 4, 1, K::Money, "BANKCOST1"},
        {5, 5, 1, K::Caption, "支付宝储值充值: "},
        {5, 6, 1, K::Money, "ALIPAYCOST1"},
        {6, 1, 1, K::Caption, "计次充值收入: "},
        {6, 2, 1, K::Money, "CHARGEINJC"},
        {6, 3, 1, K::Caption, "计次充值收入: "},
        {6, 4, 1, K::Money, "BANKCOST2"},
        {6, 5, 1, K::Caption, "支付宝计次充值: "},
        {6, 6, 1, K::Money, "ALIPAYCOST2"},
        {7, 1, 1, K::Caption, "现金消费收入: "},
        {7, 2, 1, K::Money, "COSTIN"},
        {7, 3, 1, K::Caption, "银行卡消费收入: "},
        {7, 4, 1, K::Money, "BANKCOST3"},
        {7, 5, 1, K::Caption, "支付宝消费: "},
        {7, 6, 1, K::Money, "ALIPAYCOST3"},
        {8, 1, 1, K::Caption, "换卡补卡收入: "},
        {8, 2, 1, K::Money, "CHANGEIN"},
        {8, 3, 1, K::Caption, "银行卡收入合计: "},
        {8, 4, 1, K::Money, "BANKCOSTALL"},
        {8, 5, 1, K::Caption, "微信储值充值: "},
        {8, 6, 1, K::Money, "WXPAYCOST1"},
        {9, 1, 1, K::Caption, "储值充值收入: "},
        {9, 2, 1, K::Money, "CHARGEIN"},
        {9, 5, 1, K::Caption, "微信计次充值: "},
        {9, 6, 1, K::Money, "WXPAYCOST2"},
        {10, 1, 1, K::Caption, "退卡现金支出: "},
        {10, 2, 1, K::Money, "BACKIN"},
        {10, 3, 1, K::Caption, "移动支付合计: "},
        {10, 4, 1, K::Money, "ALLPAVLENAMT"},
        {10, 5, 1, K::Caption, "微信消费: "},
        {10, 6, 1, K::Money, "WXPAYCOST3"},
        {11, 1, 1, K::Caption, "现金收入合计: "},
        {11, 2, 1, K::Money, "CashAll"},
        {11, 3, 1, K::Caption, "其它收入合计: "},
        {11, 4, 1, K::Money, "ALLOTHERAMT"},
        {11, 5, 1, K::Caption, "微信/支付宝合计: "},
        {11, 6, 1, K::Money, "WXPAYCOSTALL"},
        {12, 1, 6, K::Heading, " 营业数据统计:"},
        {13, 1, 2, K::Title, "商品消费统计"},
        {13, 3, 2, K::Title, "快速消费统计"},
        {13, 5, 2, K::Title, "计时消费统计"},
    };
    // Each tender makes one row: its caption in columns 1, 3 and 5 and its three result columns in
    // 2, 4 and 6, so the ten tenders fill rows 14 to 23.
    const struct {
        const char *caption;
        const char *columns[3];
    } tenders[] = {{"现金支付: ", {"CASH1", "CASH2", "CASH3"}},
                   {"银行卡支付: ", {"BANK1", "BANK2", "BANK3"}},
                   {"储值扣款支付: ", {"LASTAMT1", "LASTAMT2", "LASTAMT3"}},
                   {"积分抵现支付: ", {"JFCOST1", "JFCOST2", "JFCOST3"}},
                   {"其它方式支付: ", {"OTHERCOST1", "OTHERCOST2", "OTHERCOST3"}},
                   {"支付宝支付: ", {"ALIPAY1", "ALIPAY2", "ALIPAY3"}},
                   {"微信支付: ", {"WXPAY1", "WXPAY2", "WXPAY3"}},
                   {"电子券支付: ", {"COUPONCOST1", "COUPONCOST2", "COUPONCOST3"}},
                   {"移动支付: ", {"PAVLENPAY1", "PAVLENPAY2", "PAVLENPAY3"}},
                   {"支付合计: ", {"ALLCOST1", "ALLCOST2", "ALLCOST3"}}};
    int row = 14;
    for (const auto &tender : tenders) {
        for (int kind = 0; kind < 3; ++kind) {
            // Row 22 is the ninth tender (14 + 8), and only its middle caption, in column 3, takes
            // the variant text; columns 1 and 5 keep the tender's caption.
            const bool oddBlank = row == 22 && kind == 1;   // the card's own caption has two blanks
            cells << CardCell{row, kind * 2 + 1, 1, K::Caption, oddBlank ? "移动支付:  " : tender.caption}
                  << CardCell{row, kind * 2 + 2, 1, K::Money, tender.columns[kind]};
        }
        ++row;
    }
    // The loop leaves row at 24, the row written here by hand; its title spans columns 5 and 6.
    cells << CardCell{24, 1, 1, K::Caption, "计次消费数量: "} << CardCell{24, 2, 1, K::Count, "CostJC"}
          << CardCell{24, 3, 1, K::Caption, "综合营业额: "} << CardCell{24, 4, 1, K::Money, "ALLSALEAMT"}
          << CardCell{24, 5, 2, K::Title, "综合营业额=商品消费+快速消费+计时消费"};
    return cells;
}

// A cell is one pixel wider than the column step (123 against 122) and one pixel taller than the
// row step (22 against 21), so neighbouring cells overlap by a pixel.
constexpr int kLeft = 34;
constexpr int kTop = 62;
constexpr int kColumnStep = 122;
constexpr int kRowStep = 21;
constexpr int kCellWidth = 123;
constexpr int kCellHeight = 22;

QDateTime DayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

QDateTime DayEnd(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59));
}

// Refuses an invalid time, and any time before 00:00:00 on the date 120 months before now's date.
bool TooEarly(const QDateTime &time, const QDateTime &now)
{
    return !time.isValid() || time < DayStart(now.date().addMonths(-120));
}

// The workbook's formats, made once per file.
struct Formats {
    // Four alignments are made, two of them with thin borders for the card's cells; centred and
    // title begin identical, and only the title's font is then set to 20.
    explicit Formats(lxw_workbook *book)
        : plain(Make(book, LXW_ALIGN_LEFT, false)), right(Make(book, LXW_ALIGN_RIGHT, false)),
          boxedLeft(Make(book, LXW_ALIGN_LEFT, true)), boxedRight(Make(book, LXW_ALIGN_RIGHT, true)),
          centred(Make(book, LXW_ALIGN_CENTER, false)), title(Make(book, LXW_ALIGN_CENTER, false))
    {
        format_set_font_size(title, 20);
    }
    static lxw_format *Make(lxw_workbook *book, lxw_format_alignments align, bool boxed)
    {
        lxw_format *format = workbook_add_format(book);
        format_set_font_name(format, "微软雅黑");
        format_set_align(format, align);
        // Horizontal and vertical alignment are set on the same format by separate calls, and both
        // apply.
        format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        if (boxed)
            format_set_border(format, LXW_BORDER_THIN);
        return format;
    }
    lxw_format *plain, *right, *boxedLeft, *boxedRight, *centred, *title;
};

// Rows and columns arrive counted from 1 and go to libxlsxwriter from 0; a single column is a
// plain write, and several columns are merged over that one row. The text passes through
// CleanCellText before it is encoded as UTF-8.
void Put(lxw_worksheet *sheet, int row, int first, int last, const QString &text, lxw_format *format)
{
    const QByteArray utf8 = CleanCellText(text).toUtf8();
    if (first == last)
        worksheet_write_string(sheet, lxw_row_t(row - 1), lxw_col_t(first - 1), utf8.constData(), format);
    else
        worksheet_merge_range(sheet, lxw_row_t(row - 1), lxw_col_t(first - 1), lxw_row_t(row - 1), lxw_col_t(last - 1),
                              utf8.constData(), format);
}

ExportResult WriteCard(const QString &path, const SumLabels &labels, const QList<CardText> &cells)
{
    // QFile::encodeName gives the path in the local 8-bit encoding the C library expects; a null
    // workbook means the file could not be created.
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return ExportResult::Fail(QStringLiteral("无法创建文件：") + path);
    const Formats formats(book);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (lxw_col_t column = 0; column < 6; ++column)
        worksheet_set_column(sheet, column, column, 16, formats.plain);
    Put(sheet, 1, 1, 6, QStringLiteral("综合统计报表"), formats.title);
    // Row 2 and row 5 stay empty; card row 1 lands on sheet row 6 because SheetRangeOf adds 6.
    Put(sheet, 3, 1, 6, QStringLiteral("统计时间段：") + labels.begin + QLatin1Char('~') + labels.end, formats.centred);
    Put(sheet, 4, 1, 1, QStringLiteral("操作员："), formats.right);
    Put(sheet, 4, 2, 3, labels.user, formats.plain);
    Put(sheet, 4, 4, 4, QStringLiteral("门店："), formats.right);
    Put(sheet, 4, 5, 6, labels.shop, formats.plain);
    for (const CardText &cell : cells) {
        // Each cell goes through its pixel box and back rather than using its row and column
        // directly: span 2 at column 3 gives x = 34 + 244 = 278 and width 123 + 122 = 245, so
        // columns (244 div 122) + 1 = 3 to 3 + (245 div 122) - 1 = 4.
        const SheetRange range = SheetRangeOf(CellGeometry(cell.cell));
        // Only captions are right-aligned; headings, titles and value texts all take the bordered
        // left format.
        const bool right = cell.cell.kind == CardCellKind::Caption;
        Put(sheet, range.row, range.firstColumn, range.lastColumn, cell.text,
            right ? formats.boxedRight : formats.boxedLeft);
    }
    // workbook_close writes the file and frees the workbook, so its result alone decides success;
    // on success an empty ExportResult is returned.
    return workbook_close(book) == LXW_NO_ERROR ? ExportResult{}
                                                : ExportResult::Fail(QStringLiteral("无法写入文件：") + path);
}

}   // namespace

const QList<CardCell> &SummaryCard()
{
    // Built on the first call and shared by every later call.
    static const QList<CardCell> cells = BuildCard();
    return cells;
}

CellBox CellGeometry(const CardCell &cell)
{
    // Column 5, row 24, span 2 gives x = 34 + 4·122 = 522, y = 62 + 23·21 = 545, width 123 + 122 =
    // 245 and height 22.
    return {kLeft + (cell.column - 1) * kColumnStep, kTop + (cell.row - 1) * kRowStep,
            kCellWidth + (cell.span - 1) * kColumnStep, kCellHeight};
}

QString CardValueText(const CardCell &cell, Currency value)
{
    // Every kind other than Money is formatted as a count.
    return cell.kind == CardCellKind::Money ? MoneyFigureText(value) : CountFigureText(value);
}

Period PeriodOf(SumPeriod choice, const QDateTime &now, const Period &range)
{
    const QDate today = now.date();
    // Week is seven days ending today (today minus 6); Days30 covers 31 calendar days because it
    // starts 30 days back and ends today; Month runs from the first to the last day of this month,
    // past now.
    switch (choice) {
    case SumPeriod::Today:
        return {DayStart(today), DayEnd(today)};
    case SumPeriod::Yesterday:
        return {DayStart(today.addDays(-1)), DayEnd(today.addDays(-1))};
    case SumPeriod::Week:
        return {DayStart(today.addDays(-6)), DayEnd(today)};
    case SumPeriod::Month:
        return {DayStart(QDate(today.year(), today.month(), 1)),
                DayEnd(QDate(today.year(), today.month(), today.daysInMonth()))};
    case SumPeriod::Days30:
        return {DayStart(today.addDays(-30)), DayEnd(today)};
    case SumPeriod::Range:
        break;
    }
    // Range and any unmatched choice return the given range; the default empty range has invalid
    // times, which PeriodRefusal rejects.
    return range;
}

QString PeriodRefusal(const Period &period, const QDateTime &now)
{
    // Begin is checked first, so when both are bad only the begin is reported; whether begin
    // precedes end is not checked.
    if (TooEarly(period.begin, now))
        return SumText::BadBegin;
    return TooEarly(period.end, now) ? SumText::BadEnd : QString();
}

QString SumCall(const Period &period, const QString &shopId, const QString &userId)
{
    // All four arguments are quoted through QuotedStr, and the times go in ShiftTimeText's form.
    return QStringLiteral("exec PRO_GETCALCSUM_BYALL ") + QuotedStr(ShiftTimeText(period.begin)) + QLatin1Char(',')
           + QuotedStr(ShiftTimeText(period.end)) + QLatin1Char(',') + QuotedStr(shopId) + QLatin1Char(',')
           + QuotedStr(userId);
}

SumLabels LabelsOf(const Period &period, const QString &shopName, const QString &userName)
{
    // An empty name is replaced by the all-shops or all-operators label.
    return {ShiftTimeText(period.begin), ShiftTimeText(period.end), shopName.isEmpty() ? SumText::AllShops : shopName,
            userName.isEmpty() ? SumText::AllOperators : userName};
}

SheetRange SheetRangeOf(const CellBox &box)
{
    // Integer division drops the remainder, so the extra pixel of a width of 123 + (span - 1)·122
    // vanishes and the span returns; for span 6 that is 733 div 122 = 6.
    const int first = (box.x - kLeft) / kColumnStep + 1;
    return {(box.y - kTop) / kRowStep + 6, first, first + box.width / kColumnStep - 1};
}

bool WriteSummaryWorkbook(const QString &path, const SumLabels &labels, const QList<CardText> &cells, QString &error)
{
    // The lambda writes to the path WriteAside gives it, not to path; the error text is copied out
    // whatever the outcome.
    const ExportResult result = WriteAside(path,
                                           [&](const QString &partPath) { return WriteCard(partPath, labels, cells); });
    error = result.error;
    return result.kind == ExportResult::Done;
}
