#pragma once
// main() of a benchmark that measures widgets, fonts or pictures: one
// application on the offscreen platform, then the benchmarks (BenchMain.h).
// Nobody is there to close a modal box: one that opens ends the run with its
// text as a failure, instead of waiting for ever.
#include "bench/BenchMain.h"
#include "platform/base/TimeZone.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

class ModalBoxFailure : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (const auto *window = qobject_cast<QWidget *>(watched);
                window && window->isWindow() && window->isModal())
                Fail(*window);
        return QObject::eventFilter(watched, event);
    }

private:
    [[noreturn]] static void Fail(const QWidget &window)
    {
        QString text = window.windowTitle();
        if (const auto *box = qobject_cast<const QMessageBox *>(&window))
            text += QStringLiteral(": ") + box->text() + QLatin1Char(' ') + box->informativeText();
        std::fprintf(stderr, "a modal box opened in the benchmark: %s\n", qPrintable(text.trimmed()));
        std::fflush(nullptr);
        std::_Exit(1);
    }
};

inline int RunQtBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the programs do: the C library reads the time zone once, not per date.
    CacheLocalTimeZone();
    QApplication app(argc, argv);
    ModalBoxFailure modalBoxes;
    app.installEventFilter(&modalBoxes);
    return RunBenchmarks(argc, argv);
}
