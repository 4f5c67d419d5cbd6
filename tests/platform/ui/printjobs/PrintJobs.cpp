// A second program that prints: print_jobs NAME COUNT prints COUNT one-page
// jobs "NAME-1" … into the folder TESSVIK_PDF_PRINTER names, as a run of the
// desktop does. Exit status 1 when a job failed.
#include "platform/ui/PrintService.h"

#include <QGuiApplication>
#include <QPainter>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    for (int job = 1; job <= args[2].toInt(); ++job) {
        PrintRequest request;
        request.Title = QStringLiteral("%1-%2").arg(args[1]).arg(job);
        std::unique_ptr<PrintJob> printing = Printing().Start(request);
        if (!printing)
            return 1;
        printing->Painter().drawText(QPointF(100, 100), request.Title);
        if (!printing->Finish())
            return 1;
    }
    return 0;
}
