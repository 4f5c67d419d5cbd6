#pragma once
// Pictures of windows for the documentation, saved only when TESSVIK_SHOTS
// names a folder.
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

inline QString ShotFolder()
{
    return qEnvironmentVariable("TESSVIK_SHOTS");
}

inline void Shot(QWidget *widget, const char *name)
{
    const QString folder = ShotFolder();
    if (folder.isEmpty())
        return;
    // Charts and views draw from the event loop once the window is shown.
    if (!QTest::qWaitForWindowExposed(widget->window()))
        return;
    QCoreApplication::processEvents();
    widget->grab().save(QDir(folder).filePath(QLatin1String(name)));
}
