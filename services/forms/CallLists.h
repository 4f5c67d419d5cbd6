#pragma once
#include <QIcon>
#include <QString>

#include <functional>

class GridView;
class QModelIndex;

// What the phone lists share. Their picture columns: the cells of the field show the icon
// chosen by their value, centred, instead of the value.
void ShowIconColumn(GridView *grid, const QString &field, std::function<QIcon(const QString &value)> icon);

// The field of the grid's column at the clicked cell; empty when none.
QString ClickedField(GridView *grid, const QModelIndex &index);
// The text of the field in a row of the grid's data.
QString RowValue(GridView *grid, int row, const QString &field);

// Param SmsMobile := the numbers, then the batch SMS window; a missing
// window is reported.
void OpenSmsWindow(const QString &mobiles);
