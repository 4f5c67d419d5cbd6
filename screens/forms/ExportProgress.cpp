/*
 * A borderless progress window for an export, with a button to ask for a stop. The export calls
 * Step once per row. Step moves the bar and processes pending events, so the window repaints and
 * its close button can be clicked while the export runs. AskStop then sets the flag that Step
 * returns to the export.
 */
#include "screens/forms/ExportProgress.h"

#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

ExportProgressWindow::ExportProgressWindow(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmExportProgress"));
    setFixedSize(280, 120);
    setFont(QFont(QStringLiteral("微软雅黑"), 10));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    setPalette(colours);
    label_ = new QLabel(QStringLiteral("请等待，正在导出数据……"), this);
    label_->move(20, 25);
    label_->resize(240, 20);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("barProgress"));
    bar_->setGeometry(20, 50, 240, 18);
    bar_->setTextVisible(false);
    close_ = new QPushButton(QStringLiteral("关闭"), this);
    close_->setObjectName(QStringLiteral("btnClose"));
    close_->setGeometry(115, 80, 75, 25);
    connect(close_, &QPushButton::clicked, this, &ExportProgressWindow::AskStop);
    // Centres the window on its owner: the owner's centre in screen coordinates, minus this
    // window's own centre, gives the top-left corner.
    if (owner)
        move(owner->mapToGlobal(owner->rect().center()) - rect().center());
}

bool ExportProgressWindow::Step(int done, int total)
{
    // The range is changed only when total differs, so an export that passes the same total on
    // every row does not set it again.
    if (bar_->maximum() != total)
        bar_->setMaximum(total);
    bar_->setValue(done);
    // Without this the window would not repaint or react to the close click while the export runs
    // on the same thread.
    QApplication::processEvents();
    return !stop_;
}

void ExportProgressWindow::AskStop()
{
    // A Cancel answer sets stop_ back to false, so a stop that was asked for and then withdrawn
    // does not end the export.
    stop_ = AskOkCancel(QStringLiteral("真的要终止数据的导出吗？"), QStringLiteral("确认"), BoxIcon::Information);
}
