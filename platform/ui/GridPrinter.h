#pragma once
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class GridView;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

// Prints what a grid shows: A4, margins 12.7 mm, the title in a header
// band and the page number in a footer band of 6.35 mm, the shown columns
// fitted to the page width under their captions on a grey band on every
// page, and the footer summaries after the last row. Columns too wide for
// an upright page turn it to landscape, then print smaller, down to 6 pt;
// a column of figures is never cut, other texts still too wide end in "…".
// The page setup is kept for the printer's life.
class GridPrinter {
public:
    explicit GridPrinter(GridView &grid);
    ~GridPrinter();

    void SetTitle(const QString &title) { title_ = title; }
    const QPageLayout &PageLayout() const { return layout_; }
    void SetPageLayout(const QPageLayout &layout) { layout_ = layout; }

    // The pages the grid's rows take on a device of the page layout.
    int PageCount() const;
    // Paints pages from..to (1-based); newPage starts each page after the first.
    void Paint(QPagedPaintDevice &device, QPainter &painter, int from, int to,
               const std::function<bool()> &newPage) const;

    // "打印预览" (whose print button prints as 直接打印 does), "直接打印"
    // (through the print service, with its dialog) and "打印设计" (the page
    // setup).
    void Preview(QWidget *parent);
    bool Print(QWidget *parent);
    void PageSetup(QWidget *parent);

private:
    bool PrintInLayout(QWidget *parent, const QPageLayout &layout);
    struct Pages;
    Pages Paginate(QPagedPaintDevice &device) const;
    QList<int> ShownColumns() const;
    bool IsFigureColumn(int column) const;
    // Each column's widest text (caption, cells, footer) with its padding.
    QList<double> NeededWidths(const QList<int> &columns, const QFont &font, const QPaintDevice &device) const;
    // The page layout, turned to landscape when the columns do not fit upright.
    QPageLayout FittedLayout() const;

    GridView &grid_;
    QString title_;
    QPageLayout layout_;
    std::unique_ptr<QPrinter> setupPrinter_;
};
