/*
 * Turns the rows of a query into a bar chart on a QChartView. FillChart clears the chart and
 * builds one QBarSet per requested field with SetOf. It labels the bottom axis from a category
 * field with Categories. It sizes the left axis to the largest value seen in any set. MembersChart
 * and IncomeChart pair a stored-procedure call with the fields each chart plots; the caller runs
 * the query and passes in the data set.
 */
#include "core/shell/WelcomeCharts.h"

#include "platform/dataset/DataSet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>

namespace {

// Gives one label per row, in row order, so the labels line up with the bar values SetOf collects.
QStringList Categories(const DataSet &rows, int field)
{
    QStringList categories;
    for (int i = 0; i < rows.RecordCount(); ++i) {
        const QVariant value = rows.ValueAt(i, field);
        // Dates and date-times show as two-digit month, dash, two-digit day, so March 7 becomes
        // 03-07. The year is dropped, so rows a year apart share a label. Other types use their
        // plain text.
        categories << (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate
                           ? value.toDate().toString(QStringLiteral("MM-dd"))
                           : value.toString());
    }
    return categories;
}

// Builds one set named after the field, with one value per row. It raises the caller's maximum to
// the largest value, so every set shares one value axis.
QBarSet *SetOf(const DataSet &rows, const QString &fieldName, double &maximum)
{
    auto *set = new QBarSet(fieldName);
    const int field = rows.FindField(fieldName);
    for (int i = 0; i < rows.RecordCount(); ++i) {
        // A field missing from the data set still gets a set, filled with zeros, so the sets stay
        // in the order of seriesFields.
        const double value = field < 0 ? 0.0 : rows.ValueAt(i, field).toDouble();
        maximum = std::max(maximum, value);
        *set << value;
    }
    return set;
}

}

void FillChart(QChartView *view, const DataSet *rows, const QStringList &seriesFields, const QString &categoryField)
{
    QChart *chart = view->chart();
    // Updates stay off while series and axes are swapped. The view repaints once, when they are
    // turned back on at the end.
    view->setUpdatesEnabled(false);
    // Clearing the old series and axes first makes a refill replace the chart rather than stack
    // onto it. With a null or closed data set, the chart stays empty.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    if (rows && rows->Active()) {
        auto *series = new QBarSeries;
        double maximum = 0;
        for (const QString &field : seriesFields)
            series->append(SetOf(*rows, field, maximum));
        chart->addSeries(series);
        auto *categories = new QBarCategoryAxis;
        const int categoryIndex = rows->FindField(categoryField);
        if (categoryIndex >= 0)
            categories->append(Categories(*rows, categoryIndex));
        chart->addAxis(categories, Qt::AlignBottom);
        series->attachAxis(categories);
        auto *values = new QValueAxis;
        // All-zero or empty data would give a 0-to-0 range, so the top falls back to 1. For
        // example, a largest value of 37 gives 0 to 37, which applyNiceNumbers then widens to
        // tick-friendly bounds.
        values->setRange(0, maximum > 0 ? maximum : 1);
        values->applyNiceNumbers();
        chart->addAxis(values, Qt::AlignLeft);
        series->attachAxis(values);
    }
    chart->legend()->setAlignment(Qt::AlignRight);
    view->setUpdatesEnabled(true);
}

// The members chart's query and the five fields it plots, in legend order.
WelcomeChartSource MembersChart()
{
    return {QStringLiteral("EXEC PRO_GETMAINCHART"),
            {QStringLiteral("登记会员"), QStringLiteral("储值消费次数"), QStringLiteral("计次消费次数"),
             QStringLiteral("计时消费次数"), QStringLiteral("积分兑换次数")}};
}

WelcomeChartSource IncomeChart()
{
    return {QStringLiteral("EXEC PRO_GETMAINCHART1"),
            {QStringLiteral("现金收入"), QStringLiteral("储值消费"), QStringLiteral("积分抵现"),
             QStringLiteral("银行卡收入"), QStringLiteral("其它收入"), QStringLiteral("微信收入"),
             QStringLiteral("支付宝收入")}};
}
