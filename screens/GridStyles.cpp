/*
 * Builds the SQL for T_L_STYLE and the two label tables, and runs the whole-layout save.
 * SaveGridStyle first reads each column's FINDFIELD and FIX. SaveStyleBatch then deletes the
 * module's style rows and inserts one per column, in shown order. The one-column dialog checks its
 * entry with StyleEntryRefusal and writes through ColumnStyleStatement; the all-columns dialog
 * writes through StyleRowUpdate. Every statement starts with a space or keyword, so they join into
 * one batch.
 */
#include "screens/GridStyles.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/GridColumn.h"

#include <QRegularExpression>

namespace {

QString SqlValue(const QVariant &value)
{
    // Integer text becomes the bare number, and invalid or non-integer values become NULL. So " 1
    // " gives "1" and "abc" gives NULL.
    bool isNumber = false;
    const int number = value.toString().trimmed().toInt(&isNumber);
    return value.isValid() && isNumber ? QString::number(number) : QStringLiteral("NULL");
}

bool IsWholeNumber(const QString &text)
{
    // One to nine digits after trimming, which keeps the value within int. So "0012" passes, while
    // "-3" and "" fail.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    return digits.match(text.trimmed()).hasMatch();
}

QString LabelUpdates(const QString &module, const QString &column, const QString &label)
{
    // The same label goes to the module's column in both label tables.
    const QString where = QStringLiteral(" where MOD=") + QuotedStr(module) + QStringLiteral(" and COL=")
                          + QuotedStr(column);
    return QStringLiteral(" update T_DD_BASEEDIT set LBL=") + QuotedStr(label) + where
           + QStringLiteral(" update T_DD_COL_TABLE set LBL=") + QuotedStr(label) + where;
}

}   // namespace

QString SaveStyleBatch(const QString &module, const GridLayout &layout, const KeptStyles &kept)
{
    QString sql = QStringLiteral("delete from T_L_STYLE where MOD=") + QuotedStr(module);
    // SEQ is the shown position: the column at position p is columns[order[p]].
    for (int position = 0; position < layout.order.size(); ++position) {
        const GridColumn &column = layout.columns[layout.order[position]];
        // A column with no earlier style row gets invalid flags, which are written as NULL.
        const KeptStyleFlags flags = kept.value(column.StyleKey().toUpper());
        sql += QStringLiteral(" insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ, FINDFIELD, FIX) values(")
               + QuotedStr(NewRecordId()) + QLatin1Char(',') + QuotedStr(module) + QLatin1Char(',')
               + QuotedStr(column.StyleKey()) + QLatin1Char(',') + QuotedStr(column.caption) + QLatin1Char(',')
               + QString::number(column.width) + (column.visible ? QStringLiteral(",0,") : QStringLiteral(",1,"))
               + QString::number(position) + QLatin1Char(',') + SqlValue(flags.findField) + QLatin1Char(',')
               + SqlValue(flags.fix) + QLatin1Char(')');
    }
    return sql;
}

bool SaveGridStyle(const GridLayout &layout, const QString &module)
{
    // A failed read returns false before anything is deleted, with the error in LastErrMsg.
    if (!WorkDB->DBSQL(QStringLiteral("select COL, FINDFIELD, FIX from T_L_STYLE where MOD=") + QuotedStr(module),
                       LastErrMsg))
        return false;
    KeptStyles kept;
    DataSet *rows = WorkDB->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next())
        kept.insert(rows->FieldAt(0).AsString().toUpper(), {rows->FieldAt(1).Value(), rows->FieldAt(2).Value()});
    return WorkDB->doSQL(SaveStyleBatch(module, layout, kept), LastErrMsg);
}

QString StyleEntryRefusal(const QString &label, const QString &width, const QString &order)
{
    if (label.isEmpty())
        return QStringLiteral("请输入标签！");
    // " 80 " passes; "0", "abc" and "" are refused.
    if (!IsWholeNumber(width) || width.trimmed().toInt() == 0)
        return QStringLiteral("请输入宽度！");
    // Only the exact text "0" skips the check, so " 0" trims to 0 and is refused.
    if (order != QLatin1String("0") && (!IsWholeNumber(order) || order.trimmed().toInt() == 0))
        return QStringLiteral("请输入顺序！");
    return {};
}

QString ColumnStyleStatement(const ColumnStyleEntry &entry, bool rowExists)
{
    const QString hide = entry.hidden ? QStringLiteral("1") : QStringLiteral("0");
    QString sql;
    // With no style row, a new one is inserted under a new record ID; otherwise the module's row
    // for the column is updated.
    if (!rowExists)
        sql = QStringLiteral("insert into T_L_STYLE(ID,MOD,COL,LBL,WIDTH,SEQ,HIDE) VALUES(") + QuotedStr(NewRecordId())
              + QLatin1Char(',') + QuotedStr(entry.module) + QLatin1Char(',') + QuotedStr(entry.column)
              + QLatin1Char(',') + QuotedStr(entry.label) + QLatin1Char(',') + QString::number(entry.width)
              + QLatin1Char(',') + QString::number(entry.order) + QLatin1Char(',') + hide + QLatin1Char(')');
    else
        sql = QStringLiteral("update T_L_STYLE set LBL=") + QuotedStr(entry.label) + QStringLiteral(",WIDTH=")
              + QString::number(entry.width) + QStringLiteral(",SEQ=") + QString::number(entry.order)
              + QStringLiteral(",HIDE=") + hide + QStringLiteral(" where mod=") + QuotedStr(entry.module)
              + QStringLiteral(" and COL=") + QuotedStr(entry.column);
    // A lookup column's caption joins two labels: only its style row holds it.
    if (entry.lookupField.isEmpty())
        sql += LabelUpdates(entry.module, entry.column, entry.label);
    return sql;
}

QString StyleRowUpdate(const QString &module, const QString &column, const QString &newLabel, bool hidden, int width,
                       int order)
{
    // Unlike ColumnStyleStatement, this always writes the label to both label tables as well.
    return QStringLiteral(" update T_L_STYLE set LBL=") + QuotedStr(newLabel) + QStringLiteral(",Hide=")
           + (hidden ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(",WIDTH=") + QString::number(width)
           + QStringLiteral(",SEQ=") + QString::number(order) + QStringLiteral(" where MOD=") + QuotedStr(module)
           + QStringLiteral(" and COL=") + QuotedStr(column) + LabelUpdates(module, column, newLabel);
}
