#pragma once
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

class DataSet;
class QDialog;
class QWidget;

// The frame of the lookup dialogs: no caption, a thin border and a size
// grip, placed under the asking control (Param SelFormTop, SelFormLeft).
void SetupLookupWindow(QDialog *dialog, const QSize &size);

// The current row's NAME handed back with its ID; none when the rows have no
// NAME, so that an earlier name stays.
std::optional<QString> PickedName(DataSet &rows);

// Moves the dialog while the mouse drags one of its panels: by the window
// system when it allows it, else by the mouse's deltas (as under Xvfb).
class PanelDrag : public QObject {
public:
    PanelDrag(QDialog *dialog, bool onlyWhenShown);
    void Watch(QWidget *panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDialog *dialog_;
    bool onlyWhenShown_;
    bool dragging_ = false;
    QPoint last_;
};
