#pragma once
#include <QList>
#include <QWidget>

class GridView;
class QLineEdit;
class QTableView;

// The filter row of a grid: one box per column ("flt" + field) lined up
// with the header above the rows. A row stays shown when, for every box
// with text, the column's shown text contains it (letter case ignored).
class GridFilterRow : public QWidget {
    Q_OBJECT
public:
    GridFilterRow(GridView &grid, QTableView &table);

    // Makes one box per column again, keeping the texts of the same fields.
    void Rebuild();
    QString Text(int column) const;
    void SetText(int column, const QString &text);
    bool HasText() const;
    // Whether a row passes the boxes.
    bool Accepts(int row) const;
    QSize sizeHint() const override;

signals:
    void Changed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Place();

    GridView &grid_;
    QTableView &table_;
    QList<QLineEdit *> boxes_;
};
