#include "platform/ui/GridPrinter.h"

#include "platform/ui/GridView.h"
#include "platform/ui/PrintService.h"

#include <QBuffer>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace {

constexpr double kMarginMm = 12.7;
constexpr double kBandMm = 6.35;

QFont PrintFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(9);
    return font;
}

}  // namespace

struct GridPrinter::Pages {
    QList<int> columns;      // shown columns in shown order
    QList<double> widths;    // scaled to the page width
    double rowHeight = 0;
    QRectF body;             // below the header band, above the footer band
    int rowsPerPage = 1;
    bool hasFooter = false;
    int count = 1;
};

GridPrinter::GridPrinter(GridView &grid)
    : grid_(grid),
      layout_(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
              QPageLayout::Millimeter)
{
}

GridPrinter::~GridPrinter() = default;

GridPrinter::Pages GridPrinter::Paginate(QPagedPaintDevice &device) const
{
    Pages pages;
    const GridLayout layout = grid_.Layout();
    double total = 0;
    for (int column : layout.order)
        if (layout.columns[column].visible) {
            pages.columns << column;
            total += std::max(1, layout.columns[column].width);
        }
    const QRectF paint = layout_.paintRectPixels(device.logicalDpiX());
    const double band = kBandMm / 25.4 * device.logicalDpiY();
    const QRectF area(0, 0, paint.width(), paint.height());
    pages.body = area.adjusted(0, band, 0, -band);
    for (int column : pages.columns)
        pages.widths << area.width() * std::max(1, layout.columns[column].width) / std::max(total, 1.0);
    pages.rowHeight = QFontMetricsF(PrintFont(), &device).height() * 1.5;
    pages.rowsPerPage = std::max(1, int(pages.body.height() / pages.rowHeight) - 1);
    for (int column : pages.columns)
        pages.hasFooter = pages.hasFooter || !grid_.FooterText(column).isEmpty();
    const int rows = grid_.Table()->model()->rowCount() + (pages.hasFooter ? 1 : 0);
    pages.count = std::max(1, (rows + pages.rowsPerPage - 1) / pages.rowsPerPage);
    return pages;
}

int GridPrinter::PageCount() const
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter measure(&sink);
    measure.setPageLayout(layout_);
    return Paginate(measure).count;
}

void GridPrinter::Paint(QPagedPaintDevice &device, QPainter &painter, int from, int to,
                        const std::function<bool()> &newPage) const
{
    const Pages pages = Paginate(device);
    const int rows = grid_.Table()->model()->rowCount();
    painter.setFont(PrintFont());
    painter.setPen(QPen(Qt::black, 0));
    const auto cells = [&](double top, const std::function<QString(int)> &text, bool band) {
        double left = 0;
        for (int i = 0; i < pages.columns.size(); ++i) {
            const QRectF cell(left, top, pages.widths[i], pages.rowHeight);
            if (band)
                painter.fillRect(cell, QColor(0xD4, 0xD0, 0xC8));
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, text(pages.columns[i]));
            left += pages.widths[i];
        }
    };
    for (int page = std::max(1, from); page <= std::min(to, pages.count); ++page) {
        if (page > std::max(1, from) && !newPage())
            return;
        const QRectF header(pages.body.left(), 0, pages.body.width(), pages.body.top());
        painter.drawText(header, Qt::AlignCenter, title_);
        double top = pages.body.top();
        cells(top, [&](int column) { return grid_.Column(column).caption; }, true);
        const int first = (page - 1) * pages.rowsPerPage;
        for (int row = first; row < std::min(rows, first + pages.rowsPerPage); ++row) {
            top += pages.rowHeight;
            cells(top, [&](int column) { return grid_.DisplayText(row, column); }, false);
        }
        if (pages.hasFooter && page == pages.count)
            cells(top + pages.rowHeight, [&](int column) { return grid_.FooterText(column); }, false);
        const QRectF footer(pages.body.left(), pages.body.bottom(), pages.body.width(), pages.body.top());
        painter.drawText(footer, Qt::AlignCenter, QStringLiteral("第 %1 页，共 %2 页").arg(page).arg(pages.count));
    }
}

void GridPrinter::Preview(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout_);
    printer.setDocName(title_);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgPrintPreview"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [this](QPrinter *target) {
        QPainter painter(target);
        Paint(*target, painter, 1, PageCount(), [target] { return target->newPage(); });
    });
    dialog.exec();
}

bool GridPrinter::Print(QWidget *parent)
{
    PrintRequest request;
    request.Title = title_;
    request.MaxPage = PageCount();
    request.AskRange = true;
    request.Parent = parent;
    request.Setup = [this](QPagedPaintDevice &device) { device.setPageLayout(layout_); };
    std::unique_ptr<PrintJob> job = Printing().Start(request);
    if (!job)
        return false;
    const PageRange range = job->Range();
    Paint(job->Device(), job->Painter(), range.From, range.To, [&job] { return job->NewPage(); });
    return job->Finish();
}

void GridPrinter::PageSetup(QWidget *parent)
{
    if (!setupPrinter_)
        setupPrinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    setupPrinter_->setPageLayout(layout_);
    QPageSetupDialog dialog(setupPrinter_.get(), parent);
    dialog.setObjectName(QStringLiteral("dlgPageSetup"));
    if (dialog.exec() == QDialog::Accepted)
        layout_ = setupPrinter_->pageLayout();
}
