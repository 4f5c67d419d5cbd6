#include "core/shell/WelcomeCharts.h"

#include "platform/dataset/DataSet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>

namespace {

QStringList Categories(const DataSet &rows, int field)
{
    QStringList categories;
    for (int i = 0; i < rows.RecordCount(); ++i) {
        const QVariant value = rows.ValueAt(i, field);
        categories << (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate
                           ? value.toDate().toString(QStringLiteral("MM-dd"))
                           : value.toString());
    }
    return categories;
}

QBarSet *SetOf(const DataSet &rows, const QString &fieldName, double &maximum)
{
    auto *set = new QBarSet(fieldName);
    const int field = rows.FindField(fieldName);
    for (int i = 0; i < rows.RecordCount(); ++i) {
        const double value = field < 0 ? 0.0 : rows.ValueAt(i, field).toDouble();
        maximum = std::max(maximum, value);
        *set << value;
    }
    return set;
}

}

void FillChart(QChartView *view, const DataSet *rows, const QStringList &seriesFields,
               const QString &categoryField)
{
    QChart *chart = view->chart();
    view->setUpdatesEnabled(false);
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
        values->setRange(0, maximum > 0 ? maximum : 1);
        values->applyNiceNumbers();
        chart->addAxis(values, Qt::AlignLeft);
        series->attachAxis(values);
    }
    chart->legend()->setAlignment(Qt::AlignRight);
    view->setUpdatesEnabled(true);
}
