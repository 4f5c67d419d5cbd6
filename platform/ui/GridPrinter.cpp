/*
 * Lays a GridView's shown rows out on pages and paints them, and drives the preview, direct
 * printing and page setup. Paginate measures each shown column's widest text on the target device,
 * shrinks the font when the total is too wide, shares the page width out with ShareWidth and works
 * out the rows per page and the page count. Paint then draws the chosen pages from that plan.
 * FittedLayout and PageCount measure on a PDF writer into a memory buffer, so no printer is needed
 * to plan. layout_ is the state the commands share; PageSetup and SetPageLayout change it.
 */
#include "platform/ui/GridPrinter.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/FieldValue.h"
#include "platform/ui/GridView.h"
#include "platform/ui/PrintService.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace {

constexpr double kMarginMm = 12.7;
constexpr double kBandMm = 6.35;
constexpr double kPointSize = 9;
constexpr double kLeastPointSize = 6;   // the smallest print still read with ease
constexpr double kCellPaddingPt = 2;   // left and right of a cell's text

QFont PrintFont(double pointSize = kPointSize)
{
    QFont font;
    font.setFamilies(PrintFamilies(QStringLiteral("宋体")));
    font.setPointSizeF(pointSize);
    return font;
}

double Padding(const QPaintDevice &device)
{
    return kCellPaddingPt / 72.0 * device.logicalDpiX();
}

// Widths for the columns on a line of the given width: each column its
// needed width when all fit, the rest shared by need. Else the figures keep
// their needed widths and the other columns share what is left, the
// narrow ones whole and the wide ones equally.
QList<double> ShareWidth(const QList<double> &needed, const QList<bool> &figures, double width)
{
    // When all fit, the spare width is shared by need: needs 50, 100 and 200 on a width of 700
    // leave 350 spare and become 100, 200 and 400.
    double total = 0;
    for (double need : needed)
        total += need;
    QList<double> widths = needed;
    if (total <= width) {
        for (double &share : widths)
            share += total > 0 ? (width - total) * share / total : 0;
        return widths;
    }
    // Needs 100 (a figure), 50, 300 and 200 on a width of 400: the figure keeps 100 and 300 is
    // left. The 50 column takes 50 (share 100), the 200 column takes 125 (share 125) and the 300
    // column takes the last 125.
    double left = width;
    QList<int> texts;
    for (int i = 0; i < needed.size(); ++i) {
        if (figures[i])
            left -= needed[i];
        else
            texts << i;
    }
    if (left <= 0)   // the figures alone are wider than the page
        return widths;
    // Narrowest first, so a column needing less than an equal share takes only its need and leaves
    // more for the wider ones.
    std::sort(texts.begin(), texts.end(), [&needed](int a, int b) { return needed[a] < needed[b]; });
    for (int k = 0; k < texts.size(); ++k) {
        const double share = left / double(texts.size() - k);
        widths[texts[k]] = std::min(needed[texts[k]], share);
        left -= widths[texts[k]];
    }
    return widths;
}

// The preview dialog's print action, known by its text in the language the
// dialog speaks.
QAction *PreviewPrintAction(QPrintPreviewDialog &dialog)
{
    // The text is matched as the dialog's translation renders it. When nothing matches, null comes
    // back and the dialog keeps its own print action.
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *action : dialog.findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

}   // namespace

// The plan Paginate makes for one device, which Paint draws from.
struct GridPrinter::Pages {
    QList<int> columns;   // shown columns in shown order
    QList<double> widths;   // fitted to the page width
    QFont font;
    double rowHeight = 0;
    QRectF body;   // below the header band, above the footer band
    // Data rows only; the caption row takes one more.
    int rowsPerPage = 1;
    bool hasFooter = false;
    int count = 1;
};

// Starts as A4 upright with 12.7 mm margins until PageSetup or SetPageLayout replaces it.
GridPrinter::GridPrinter(GridView &grid)
    : grid_(grid), layout_(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                           QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter)
{
}

GridPrinter::~GridPrinter() = default;

QList<int> GridPrinter::ShownColumns() const
{
    // The layout's order lists logical columns by visual position; hidden columns are dropped
    // here.
    const GridLayout layout = grid_.Layout();
    QList<int> columns;
    for (int column : layout.order)
        if (layout.columns[column].visible)
            columns << column;
    return columns;
}

// A column of numbers (amounts, counts), whose figures are never cut.
bool GridPrinter::IsFigureColumn(int column) const
{
    const DataSet *data = grid_.Data();
    // No field is found unless the data set is active, and then the column is not taken as
    // figures.
    const int field = data && data->Active() ? data->FindField(grid_.Column(column).fieldName) : -1;
    // Only columns edited as plain text over a numeric field count as figures.
    return field >= 0 && grid_.Column(column).editor == ColumnEditor::Text
           && IsNumericType(data->Fields()[size_t(field)].type);
}

QList<double> GridPrinter::NeededWidths(const QList<int> &columns, const QFont &font, const QPaintDevice &device) const
{
    // Metrics bound to the device, so widths come out in its pixels.
    const QFontMetricsF metrics(font, &device);
    const int rows = grid_.Table()->model()->rowCount();
    QList<double> widths;
    for (int column : columns) {
        double widest = std::max(metrics.horizontalAdvance(grid_.Column(column).caption),
                                 metrics.horizontalAdvance(grid_.FooterText(column)));
        for (int row = 0; row < rows; ++row)
            widest = std::max(widest, metrics.horizontalAdvance(grid_.DisplayText(row, column)));
        widths << widest + 2 * Padding(device) + 1;
    }
    return widths;
}

QPageLayout GridPrinter::FittedLayout() const
{
    // A landscape layout is kept as it is; only an upright one is turned.
    if (layout_.orientation() == QPageLayout::Landscape)
        return layout_;
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter measure(&sink);
    measure.setPageLayout(layout_);
    double needed = 0;
    for (double width : NeededWidths(ShownColumns(), PrintFont(), measure))
        needed += width;
    QPageLayout fitted = layout_;
    // Compared with the paint area inside the margins, in the writer's pixels at its DPI.
    if (needed > layout_.paintRectPixels(measure.logicalDpiX()).width())
        fitted.setOrientation(QPageLayout::Landscape);
    return fitted;
}

GridPrinter::Pages GridPrinter::Paginate(QPagedPaintDevice &device) const
{
    Pages pages;
    pages.columns = ShownColumns();
    // Painter coordinates start at the paint rectangle, so the area is placed at the origin.
    const QRectF paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // 6.35 mm is 0.25 inch, which is 300 pixels at 1200 dpi.
    const double band = kBandMm / 25.4 * device.logicalDpiY();
    const QRectF area(0, 0, paint.width(), paint.height());
    pages.body = area.adjusted(0, band, 0, -band);
    QList<bool> figures;
    for (int column : pages.columns)
        figures << IsFigureColumn(column);
    // Smaller print before any cut, down to the least size.
    double needed = 0;
    for (double width : NeededWidths(pages.columns, PrintFont(), device))
        needed += width;
    // Needs of 2000 on a width of 1000 give a scale of 0.5, so 4.5 pt, which is raised to the 6 pt
    // floor.
    const double scale = needed > area.width() ? area.width() / needed : 1.0;
    pages.font = PrintFont(std::max(kLeastPointSize, kPointSize * scale));
    // Widths are measured again with the smaller font before the page width is shared.
    pages.widths = ShareWidth(NeededWidths(pages.columns, pages.font, device), figures, area.width());
    pages.rowHeight = QFontMetricsF(pages.font, &device).height() * 1.5;
    // One line is kept for the caption row, and a page always takes at least one row.
    pages.rowsPerPage = std::max(1, int(pages.body.height() / pages.rowHeight) - 1);
    for (int column : pages.columns)
        pages.hasFooter = pages.hasFooter || !grid_.FooterText(column).isEmpty();
    // The footer row counts as one more row: 100 rows at 40 per page with a footer make 101, so
    // (101 + 39) / 40 = 3 pages.
    const int rows = grid_.Table()->model()->rowCount() + (pages.hasFooter ? 1 : 0);
    pages.count = std::max(1, (rows + pages.rowsPerPage - 1) / pages.rowsPerPage);
    return pages;
}

int GridPrinter::PageCount() const
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter measure(&sink);
    measure.setPageLayout(FittedLayout());
    return Paginate(measure).count;
}

void GridPrinter::Paint(QPagedPaintDevice &device, QPainter &painter, int from, int to,
                        const std::function<bool()> &newPage) const
{
    // The plan is made on the device being painted, so widths and row heights match its
    // resolution.
    const Pages pages = Paginate(device);
    const int rows = grid_.Table()->model()->rowCount();
    painter.setFont(pages.font);
    painter.setPen(QPen(Qt::black, 0));
    const QFontMetricsF metrics(pages.font, &device);
    const double padding = Padding(device);
    // Draws one row of cells left to right over the shown columns; text gives each cell's words by
    // logical column, and band fills it grey first.
    const auto cells = [&](double top, const std::function<QString(int)> &text, bool band) {
        double left = 0;
        for (int i = 0; i < pages.columns.size(); ++i) {
            const QRectF cell(left, top, pages.widths[i], pages.rowHeight);
            if (band)
                painter.fillRect(cell, QColor(0xD4, 0xD0, 0xC8));
            painter.drawRect(cell);
            const QRectF inside = cell.adjusted(padding, 0, -padding, 0);
            // A text cut to its column shows "…", so the cut is seen.
            const QString shown = metrics.elidedText(text(pages.columns[i]), Qt::ElideRight, inside.width());
            painter.drawText(inside, Qt::AlignVCenter | Qt::AlignLeft, shown);
            left += pages.widths[i];
        }
    };
    // from below 1 is read as 1, and to is cut at the last page.
    for (int page = std::max(1, from); page <= std::min(to, pages.count); ++page) {
        // newPage comes before each page after the first one painted; when it fails, painting
        // stops there.
        if (page > std::max(1, from) && !newPage())
            return;
        const QRectF header(pages.body.left(), 0, pages.body.width(), pages.body.top());
        painter.drawText(header, Qt::AlignCenter, title_);
        double top = pages.body.top();
        cells(
            top, [&](int column) { return grid_.Column(column).caption; }, true);
        // Page 3 at 40 rows per page starts at row 80.
        const int first = (page - 1) * pages.rowsPerPage;
        for (int row = first; row < std::min(rows, first + pages.rowsPerPage); ++row) {
            top += pages.rowHeight;
            cells(
                top, [&](int column) { return grid_.DisplayText(row, column); }, false);
        }
        // The summaries go one row below the last row painted, only on the last page.
        if (pages.hasFooter && page == pages.count)
            cells(
                top + pages.rowHeight, [&](int column) { return grid_.FooterText(column); }, false);
        // The footer band starts at the body's bottom and is as tall as the header band, whose
        // height body.top() holds.
        const QRectF footer(pages.body.left(), pages.body.bottom(), pages.body.width(), pages.body.top());
        painter.drawText(footer, Qt::AlignCenter, QStringLiteral("第 %1 页，共 %2 页").arg(page).arg(pages.count));
    }
}

void GridPrinter::Preview(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(FittedLayout());
    printer.setDocName(title_);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgPrintPreview"));
    // Runs each time the preview asks to be painted, drawing every page.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [this](QPrinter *target) {
        QPainter painter(target);
        Paint(*target, painter, 1, PageCount(), [target] { return target->newPage(); });
    });
    // The dialog's own print button prints through the print service, as
    // 直接打印 does, in the page layout the preview shows.
    if (QAction *print = PreviewPrintAction(dialog)) {
        // The dialog's own handler of the action is cut, so only the one below runs.
        QObject::disconnect(print, &QAction::triggered, &dialog, nullptr);
        // Prints in the layout the printer holds at that moment, which is the one the preview
        // shows.
        QObject::connect(print, &QAction::triggered, &dialog, [this, &dialog, &printer] {
            // The preview closes only when the job finished.
            if (PrintInLayout(&dialog, printer.pageLayout()))
                dialog.accept();
        });
    }
    dialog.exec();
}

bool GridPrinter::Print(QWidget *parent)
{
    return PrintInLayout(parent, FittedLayout());
}

bool GridPrinter::PrintInLayout(QWidget *parent, const QPageLayout &layout)
{
    PrintRequest request;
    request.Title = title_;
    request.MaxPage = PageCount();
    request.AskRange = true;
    request.Parent = parent;
    // Applied to the job's device before anything is painted.
    request.Setup = [layout](QPagedPaintDevice &device) { device.setPageLayout(layout); };
    std::unique_ptr<PrintJob> job = Printing().Start(request);
    // With no job started, nothing is painted and false comes back.
    if (!job)
        return false;
    const PageRange range = job->Range();
    Paint(job->Device(), job->Painter(), range.From, range.To, [&job] { return job->NewPage(); });
    return job->Finish();
}

void GridPrinter::PageSetup(QWidget *parent)
{
    // Made once and kept, so what the dialog stores on this printer lasts from one setup to the
    // next.
    if (!setupPrinter_)
        setupPrinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    setupPrinter_->setPageLayout(layout_);
    QPageSetupDialog dialog(setupPrinter_.get(), parent);
    dialog.setObjectName(QStringLiteral("dlgPageSetup"));
    // layout_ changes only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        layout_ = setupPrinter_->pageLayout();
}
