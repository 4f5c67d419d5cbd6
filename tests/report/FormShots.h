#pragma once
#include <QDir>
#include <QTest>
#include <QWidget>

// Saves a picture of the widget when TESSVIK_SHOTS names a folder.
inline void Shot(QWidget *widget, const char *name)
{
    const QString folder = qEnvironmentVariable("TESSVIK_SHOTS");
    if (folder.isEmpty() || !QTest::qWaitForWindowExposed(widget))
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(QLatin1String(name)));
}
