#pragma once
#include <QString>
#include <QStringList>

class DataSet;

// Where a welcome chart's rows come from and which of their fields it shows.
struct WelcomeChartSource {
    QString query;
    QStringList seriesFields;
};
WelcomeChartSource MembersChart();
WelcomeChartSource IncomeChart();
class QChartView;

// One welcome chart: a bar series per field, in order, over the categories
// of categoryField, one category per row. A closed data set or a missing
// field leaves that part empty.
void FillChart(QChartView *view, const DataSet *rows, const QStringList &seriesFields, const QString &categoryField);
