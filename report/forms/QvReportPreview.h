/*
 * Declares the preview dialog, which keeps a reference to the report it shows. Its public setters
 * must be called before the dialog is shown: SetQvReportPreviewMode and SetPageCount, whose value
 * showEvent uses. The getters let the caller read the page, the zoom and the grid.
 */
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;
class TQuorvelReport;
class TQuorvelReportStyle;

// The print preview ("打印预览"): one laid-out page at a time in a grid
// control, page buttons, zoom and printing of all pages or the one shown.
class TQvReportPreviewForm : public QDialog {
    Q_OBJECT
public:
    // The report is held by reference and must outlive the dialog.
    TQvReportPreviewForm(TQuorvelReportStyle &report, QWidget *parent = nullptr);

    void SetQvReportPreviewMode(bool preview);
    // Also refreshes the page label. It should be called before showing, since showEvent reads the
    // count.
    void SetPageCount(int pageCount);
    int PageCount() const { return pageCount_; }
    int CurrentPage() const { return currentPage_; }
    // Tracks only Enlarge, Reduce and the reset to 100 in PrintOne.
    int Zoom() const { return zoomxxx_; }
    TQuorvelReport *Grid() const { return grid_; }

    // These bounds are applied by ChangeZoom.
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 400;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *AddButton(const QString &name, const QString &caption);
    void ShowPage(int page);
    void SetNavigation(bool backward, bool forward);
    void UpdateIndicator();
    void Enlarge();
    void Reduce();
    void ChangeZoom(int step);
    void ApplyScale(int scale);
    void Recentre();
    void First();
    void Prior();
    void Next();
    void Last();
    void PrintAll();
    void PrintOne();
    void Stop();

    TQuorvelReportStyle &report_;
    QScrollArea *scrollBox_ = nullptr;
    TQuorvelReport *grid_ = nullptr;
    QWidget *page_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    QPushButton *btnFirst_ = nullptr, *btnPrior_ = nullptr, *btnNext_ = nullptr, *btnLast_ = nullptr;
    QPushButton *btnPrint_ = nullptr, *btnPrintOne_ = nullptr, *btnStop_ = nullptr;
    // Starts at 100, the same value PrintOne resets to.
    int zoomxxx_ = 100;
    int pageCount_ = 1;
    // Page numbers start at 1 and are the numbers passed to PagePath.
    int currentPage_ = 1;
};
