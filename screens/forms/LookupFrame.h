#pragma once
#include <QObject>
#include <QPoint>
#include <QSize>

class QDialog;
class QWidget;

// The frame of the lookup dialogs: no caption, a thin border and a size
// grip, placed under the asking control (Param SelFormTop, SelFormLeft).
void SetupLookupWindow(QDialog *dialog, const QSize &size);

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

// Puts the lookup protocol's input keys back after a dialog: a later
// caller's lookup starts with no AddSQL, HideClear or NotFilter of this one.
void ResetLookupKeys();
