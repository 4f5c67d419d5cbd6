#pragma once
#include "platform/base/Pkg.h"

#include <QDialog>

// Modal results as the forms use them.
enum ModalResultCode { mrNone = 0, mrOk = 1, mrCancel = 2 };

// The base of nearly every form: its own package ParamSelf (with SelfName),
// Esc closes the form wherever the focus is, the form frees itself when it
// closes, and its modal result is an integer (1 accepted, 2 cancelled).
// A form shown in a tab of the main window has a non-zero Tag and posts
// WM_MAINCOMMAND / MAINCMD_CLOSETAB when it closes.
class TfrmBaseFormStyle : public QDialog {
    Q_OBJECT
public:
    TfrmBaseFormStyle(const QString &componentName, QWidget *parent = nullptr);

    Pkg ParamSelf;
    int Tag = 0;

    int ModalResult() const { return result(); }
    // Ends a modal form with the given result, or closes a modeless one.
    void SetModalResult(int code);

    void reject() override;
    void accept() override;

    // A run that keeps the window's events going while it works: until it
    // ends the window refuses to close.
    void SetBusy(bool busy) { busy_ = busy; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool busy_ = false;
};

// A fixed dialog: only the close button remains, the size cannot change.
void SetDialogBorder(QWidget *form);

// Puts a window of the given size at the bottom right of the screen, above
// the task bar.
void PlaceAtBottomRight(QWidget *window, const QSize &size);
