#pragma once
#include <QIcon>
#include <QString>

#include <functional>

class GridView;

// A picture column: the cells of the field show the icon chosen by their
// value instead of the value, placed in the cell by the alignment.
void ShowIconColumn(GridView *grid, const QString &field, std::function<QIcon(const QString &value)> icon,
                    Qt::Alignment alignment = Qt::AlignCenter);
