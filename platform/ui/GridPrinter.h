#pragma once
#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class GridView;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

// Prints what a grid shows: A4, margins 12.7 mm, the title in a header
// band and the page number in a footer band of 6.35 mm, the shown columns
// scaled to the page width under their captions on a grey band on every
// page, and the footer summaries after the last row. The page setup is kept
// for the printer's life.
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

    // "打印预览", "直接打印" (through the print service, with its dialog) and
    // "打印设计" (the page setup).
    void Preview(QWidget *parent);
    bool Print(QWidget *parent);
    void PageSetup(QWidget *parent);

private:
    struct Pages;
    Pages Paginate(QPagedPaintDevice &device) const;

    GridView &grid_;
    QString title_;
    QPageLayout layout_;
    std::unique_ptr<QPrinter> setupPrinter_;
};
