/*
 * Implements the common form base and two window helpers. The constructor names the form and sets
 * its font and ParamSelf. It also adds an Esc shortcut. Every close path, whether Esc, a modeless
 * result or the window frame, ends in closeEvent. There, a busy form refuses to close, and a form
 * with a non-zero Tag asks the main window to close its tab.
 */
#include "platform/ui/BaseForm.h"

#include "platform/ui/MessageBus.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>

TfrmBaseFormStyle::TfrmBaseFormStyle(const QString &componentName, QWidget *parent) : QDialog(parent)
{
    setObjectName(componentName);
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font = this->font();
    // The families are tried in order, the first one installed being used.
    font.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    font.setPointSize(9);
    setFont(font);
    ParamSelf.Insert(QStringLiteral("SelfName"), componentName);
    // A shortcut sees Esc before the focused control, like key preview.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    // Esc goes through close(), so it meets closeEvent's busy check.
    connect(esc, &QShortcut::activated, this, &QWidget::close);
}

void TfrmBaseFormStyle::SetModalResult(int code)
{
    // A modeless form keeps the result and closes through closeEvent instead of only hiding.
    if (isModal() || testAttribute(Qt::WA_ShowModal))
        done(code);
    else {
        setResult(code);
        close();
    }
}

void TfrmBaseFormStyle::reject()
{
    // The result is mrCancel (2), not QDialog's Rejected (0).
    done(mrCancel);
}

void TfrmBaseFormStyle::accept()
{
    done(mrOk);
}

void TfrmBaseFormStyle::keyPressEvent(QKeyEvent *event)
{
    // Reached when the shortcut could not fire (the window is not active).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmBaseFormStyle::closeEvent(QCloseEvent *event)
{
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
    // The post happens only once the base has accepted the close.
    if (event->isAccepted() && Tag != 0)
        MainBus().post(WM_MAINCOMMAND, MAINCMD_CLOSETAB, 1);
}

void SetDialogBorder(QWidget *form)
{
    Qt::WindowFlags flags = form->windowFlags();
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint);
    flags |= Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    form->setWindowFlags(flags);
    // A size the form set for itself stays; otherwise it fits its contents.
    form->setFixedSize(form->testAttribute(Qt::WA_Resized) ? form->size() : form->sizeHint());
}

void PlaceAtBottomRight(QWidget *window, const QSize &size)
{
    window->setFixedSize(size);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect whole = screen->geometry();
    // Example: a 1080-pixel screen whose available area ends at 1039 while the whole ends at 1079
    // gives 40.
    const int taskBarHeight = whole.bottom() - screen->availableGeometry().bottom();
    // Example: a 1920×1080 screen, a 300×200 window and a 40-pixel task bar give (1620, 816),
    // leaving 24 pixels above the bar.
    window->move(whole.width() - size.width(), whole.height() - size.height() - taskBarHeight - 24);
}
