#pragma once
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The export's progress window: borderless, 280 × 120, on top of its owner
// and centred on it; "关闭" asks "真的要终止数据的导出吗？" and OK stops
// the export at the next row.
class ExportProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExportProgressWindow(QWidget *owner);
    // Shows the rows done, lets the window answer; false once stopped.
    bool Step(int done, int total);
    bool Stopped() const { return stop_; }

private:
    void AskStop();

    QLabel *label_;
    QProgressBar *bar_;
    QPushButton *close_;
    bool stop_ = false;
};
