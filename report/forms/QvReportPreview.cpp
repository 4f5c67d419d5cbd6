/*
 * Shows report pages one at a time. The page files come from the report's PagePath and are loaded
 * into a grid control that sits inside a scroll area. The navigation buttons call ShowPage, which
 * updates the page indicator, loads the file and applies the zoom again. SetNavigation then
 * enables or disables the buttons for that page. Recentre keeps the page centred and the scroll
 * area sized to it; it runs on every viewport resize and zoom change. Printing goes to the report
 * for all pages, or to the grid for the page shown.
 */
#include "report/forms/QvReportPreview.h"

#include "platform/ui/ScreenFit.h"
#include "report/QuorvelReport.h"
#include "report/QuorvelReportStyle.h"
#include "report/forms/ReportNotices.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TQvReportPreviewForm::TQvReportPreviewForm(TQuorvelReportStyle &report, QWidget *parent)
    : QDialog(parent), report_(report)
{
    setObjectName(QStringLiteral("TQvReportPreviewForm"));
    setWindowTitle(QStringLiteral("打印预览"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    layout->addLayout(bar);
    // Each button is connected to a member slot. The caller keeps only the returned pointers whose
    // state changes later.
    const auto add = [this, bar](const QString &name, const QString &caption, void (TQvReportPreviewForm::*slot)()) {
        QPushButton *button = AddButton(name, caption);
        bar->addWidget(button);
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    btnFirst_ = add(QStringLiteral("btnFirst"), QStringLiteral("首页"), &TQvReportPreviewForm::First);
    btnPrior_ = add(QStringLiteral("btnPrior"), QStringLiteral("上一页"), &TQvReportPreviewForm::Prior);
    btnNext_ = add(QStringLiteral("btnNext"), QStringLiteral("下一页"), &TQvReportPreviewForm::Next);
    btnLast_ = add(QStringLiteral("btnLast"), QStringLiteral("尾页"), &TQvReportPreviewForm::Last);
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("PageLabel"));
    // The label is sized for four-digit page numbers, so the bar does not shift when the numbers
    // change.
    pageLabel_->setMinimumWidth(
        pageLabel_->fontMetrics().horizontalAdvance(QStringLiteral("第 9999 页 ,  共 9999 页")));
    bar->addWidget(pageLabel_);
    add(QStringLiteral("btnEnlarge"), QStringLiteral("放大"), &TQvReportPreviewForm::Enlarge);
    add(QStringLiteral("btnReduce"), QStringLiteral("缩小"), &TQvReportPreviewForm::Reduce);
    btnPrint_ = add(QStringLiteral("btnPrint"), QStringLiteral("全打"), &TQvReportPreviewForm::PrintAll);
    btnPrintOne_ = add(QStringLiteral("btnPrintOne"), QStringLiteral("单页"), &TQvReportPreviewForm::PrintOne);
    btnStop_ = add(QStringLiteral("btnStop"), QStringLiteral("停止"), &TQvReportPreviewForm::Stop);
    btnStop_->setToolTip(QStringLiteral("中止打印"));
    // Close goes straight to reject.
    add(QStringLiteral("btnClose"), QStringLiteral("关闭"), &QDialog::reject);
    bar->addStretch();

    scrollBox_ = new QScrollArea(this);
    scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
    // Not resizable, because Recentre sizes the inner page widget itself and uses the extra width
    // as centring space.
    scrollBox_->setWidgetResizable(false);
    page_ = new QWidget;
    grid_ = new TQuorvelReport(page_);
    grid_->setObjectName(QStringLiteral("QuorvelReport1"));
    grid_->setEnabled(report.EnableEdit);
    scrollBox_->setWidget(page_);
    // The filter sees viewport resizes, so the page is re-centred whenever the visible width
    // changes.
    scrollBox_->viewport()->installEventFilter(this);
    layout->addWidget(scrollBox_, 1);

    UpdateIndicator();
    // Page 1 is loaded only if its file exists; otherwise the grid stays as it was created.
    if (QFile::exists(report_.PagePath(1)))
        ShowReportOutcome(grid_->LoadTempFile(report_.PagePath(1)));
    Recentre();
    // The whole screen also where no window manager maximises the window.
    resize(RoomOnScreen(this));
    FitOnScreen(this);
    setWindowState(windowState() | Qt::WindowMaximized);
}

QPushButton *TQvReportPreviewForm::AddButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    // Without autoDefault, pressing Enter does not click the focused button, for example to start
    // a print job.
    button->setAutoDefault(false);
    return button;
}

void TQvReportPreviewForm::SetQvReportPreviewMode(bool preview)
{
    grid_->SetQvReportPreview(preview);
}

void TQvReportPreviewForm::SetPageCount(int pageCount)
{
    pageCount_ = pageCount;
    UpdateIndicator();
}

void TQvReportPreviewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Navigation is disabled when there is at most one page. This uses the count set by
    // SetPageCount before the form is shown.
    if (pageCount_ <= 1)
        for (QPushButton *button : {btnFirst_, btnPrior_, btnNext_, btnLast_})
            button->setEnabled(false);
    // Runs again after showing, because the viewport has its real width only at this point.
    Recentre();
}

bool TQvReportPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == scrollBox_->viewport() && event->type() == QEvent::Resize)
        Recentre();
    return QDialog::eventFilter(watched, event);
}

void TQvReportPreviewForm::UpdateIndicator()
{
    pageLabel_->setText(QStringLiteral("第 %1 页 ,  共 %2 页").arg(currentPage_).arg(pageCount_));
}

void TQvReportPreviewForm::SetNavigation(bool backward, bool forward)
{
    btnFirst_->setEnabled(backward);
    btnPrior_->setEnabled(backward);
    btnNext_->setEnabled(forward);
    btnLast_->setEnabled(forward);
}

void TQvReportPreviewForm::ShowPage(int page)
{
    currentPage_ = page;
    UpdateIndicator();
    // Painting is paused while the page is swapped, and the scale read before the load is applied
    // again after it, so the zoom carries over between pages.
    setUpdatesEnabled(false);
    const int scale = grid_->ReportScale();
    const QString path = report_.PagePath(page);
    if (QFile::exists(path))
        ShowReportOutcome(grid_->LoadTempFile(path));
    ApplyScale(scale);
    grid_->setEnabled(report_.EnableEdit);
    setUpdatesEnabled(true);
}

void TQvReportPreviewForm::First()
{
    ShowPage(1);
    SetNavigation(false, pageCount_ > 1);
}

void TQvReportPreviewForm::Prior()
{
    // Example: on page 2 of 5, Prior shows page 1, disables First and Prior, and leaves Next and
    // Last enabled.
    if (currentPage_ > 1)
        ShowPage(currentPage_ - 1);
    SetNavigation(currentPage_ > 1, true);
}

void TQvReportPreviewForm::Next()
{
    // Example: on page 4 of 5, Next shows page 5 and disables Next and Last.
    if (currentPage_ < pageCount_)
        ShowPage(currentPage_ + 1);
    SetNavigation(true, currentPage_ < pageCount_);
}

void TQvReportPreviewForm::Last()
{
    ShowPage(pageCount_);
    // With a single page, both directions end up disabled.
    SetNavigation(pageCount_ > 1, false);
}

void TQvReportPreviewForm::Enlarge()
{
    ChangeZoom(10);
}

void TQvReportPreviewForm::Reduce()
{
    ChangeZoom(-10);
}

void TQvReportPreviewForm::ChangeZoom(int step)
{
    // The zoom moves in steps of 10 within kMinZoom and kMaxZoom; at 400, Enlarge stays at 400.
    zoomxxx_ = std::clamp(zoomxxx_ + step, kMinZoom, kMaxZoom);
    ApplyScale(zoomxxx_);
}

void TQvReportPreviewForm::ApplyScale(int scale)
{
    // The grid is hidden while it rescales and is re-centred before it is shown again.
    grid_->hide();
    grid_->SetScale(scale);
    Recentre();
    grid_->show();
}

// The page stands in the middle when the view is wide enough, else 10 in.
void TQvReportPreviewForm::Recentre()
{
    const int clientWidth = scrollBox_->viewport()->width();
    // Example: a viewport 800 wide and a grid 600 wide give a left edge of 100. A viewport 610
    // wide leaves a gap of only 10, which is not more than 20, so the left edge is 10 and the page
    // width becomes 620, which adds a horizontal scroll bar.
    const int left = clientWidth - grid_->width() > 20 ? (clientWidth - grid_->width()) / 2 : 10;
    grid_->move(left, 10);
    // The inner page is at least as wide as the viewport and 20 taller than the grid, with 10
    // above and below it.
    page_->resize(std::max(clientWidth, left + grid_->width() + 10), grid_->height() + 20);
}

void TQvReportPreviewForm::PrintAll()
{
    btnStop_->setEnabled(true);
    // Clicks are taken between pages so that 停止 can end the job: no
    // second job may start inside this one.
    for (QPushButton *button : {btnPrint_, btnPrintOne_})
        button->setEnabled(false);
    // This flag tells the report that the print job comes from the preview.
    report_.PrintForQvReportPreview = true;
    ShowReportOutcome(report_.Print(true));
    for (QPushButton *button : {btnPrint_, btnPrintOne_})
        button->setEnabled(true);
}

void TQvReportPreviewForm::PrintOne()
{
    // A single page is always printed at scale 100, and zoomxxx_ is reset to match.
    if (grid_->ReportScale() != 100) {
        zoomxxx_ = 100;
        ApplyScale(100);
    }
    ShowReportOutcome(grid_->PrintIt());
}

void TQvReportPreviewForm::Stop()
{
    // Stop stays enabled when Cancelprint returns false, so the user can try again.
    btnStop_->setEnabled(!report_.Cancelprint());
}
