#pragma once
#include "platform/ui/GridColumn.h"

#include <QList>
#include <QObject>
#include <QPair>

class GridView;
class QBoxLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

// The selected rows of a grid in the order the operator selected them
// (rows selected together in row order); a reset of the rows forgets them.
class SelectionOrder : public QObject {
    Q_OBJECT
public:
    explicit SelectionOrder(GridView *grid);
    QList<int> Rows() const { return rows_; }

private:
    GridView *grid_;
    QList<int> rows_;
};

// Read-only shown columns on the fields with their captions, in this order.
GridLayout FixedColumns(const QList<QPair<QString, QString>> &fieldsAndCaptions);
// A line edit with its caption before it, both put in the row.
QLineEdit *LabelledEdit(QWidget *owner, QBoxLayout *row, const QString &name, const QString &caption);
// The content in a captioned frame.
QGroupBox *Framed(const QString &caption, QWidget *content);
