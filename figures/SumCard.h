#pragma once
#include "platform/dataset/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The business summary's rules, without widgets: the card as one table of
// cells, the periods, the checks, the call and the workbook.

namespace SumText {
inline const QString BadBegin = QStringLiteral("请输入正确的开始时间！");
inline const QString BadEnd = QStringLiteral("请输入正确的结束时间！");
inline const QString NothingToPreview = QStringLiteral("没有可预览数据！");
inline const QString NothingToPrint = QStringLiteral("没有可打印数据！");
inline const QString ReadFailed = QStringLiteral("数据读取失败，请联系管理员！");
inline const QString AllOperators = QStringLiteral("所有操作员");
inline const QString AllShops = QStringLiteral("所有门店");
}

enum class CardCellKind { Heading, Caption, Title, Money, Count };

// One cell of the card: row and column from 1, columns spanned, the text of
// a heading or caption (right-aligned; a title centred), or the result
// column of a value.
struct CardCell {
    int row;
    int column;
    int span;
    CardCellKind kind;
    const char *text;   // the column's name for a value cell
};

const QList<CardCell> &SummaryCard();

// The card's geometry: cells 123 × 22 pixels, columns every 122 pixels from
// x = 34, rows every 21 pixels from y = 62.
struct CellBox {
    int x, y, width, height;
};
CellBox CellGeometry(const CardCell &cell);

// A money value " ￥1,234.50", a count " 1,234".
QString CardValueText(const CardCell &cell, Currency value);

enum class SumPeriod { Today, Yesterday, Week, Month, Days30, Range };

// The period of a choice at now: each ends at the last whole second it
// counts (the procedure includes that second). A range takes the edits'
// values.
struct Period {
    QDateTime begin;
    QDateTime end;
};
Period PeriodOf(SumPeriod choice, const QDateTime &now, const Period &range = {});

// Empty when the query may run: begin and end present and not more than
// 120 months before today's midnight.
QString PeriodRefusal(const Period &period, const QDateTime &now);

QString SumCall(const Period &period, const QString &shopId, const QString &userId);

// The header's labels of a query: "所有门店" / "所有操作员" when none chosen.
struct SumLabels {
    QString begin;
    QString end;
    QString shop;
    QString user;
};
SumLabels LabelsOf(const Period &period, const QString &shopName, const QString &userName);

// Where a cell goes on the sheet: (x - 34) div 122 + 1, (y - 62) div 21 + 6,
// the last column by its width; from 1.
struct SheetRange {
    int row;
    int firstColumn;
    int lastColumn;
};
SheetRange SheetRangeOf(const CellBox &box);

// The card written as a workbook: "微软雅黑" everywhere, columns 1 to 6 16
// wide, the title merged over row 1 (size 20), the period over row 3, the
// operator and shop in row 4, then every cell merged over its range with
// thin borders, captions right-aligned. The texts are the cells' as shown
// (a value cell's text may be empty). False with the reason when the file
// cannot be written; the file is written beside its place and renamed.
struct CardText {
    CardCell cell;
    QString text;
};
bool WriteSummaryWorkbook(const QString &path, const SumLabels &labels, const QList<CardText> &cells, QString &error);
