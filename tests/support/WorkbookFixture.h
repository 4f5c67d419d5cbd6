#pragma once
// Workbooks written by a tool we did not write: openpyxl, from a JSON
// description (see write_xlsx.py beside this file).
#include "Waits.h"
#include "tests/support/LibreOffice.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifndef TESSVIK_SOURCE_DIR
#error "TESSVIK_SOURCE_DIR is set by tessvik_tests"
#endif

inline QString DebianPython()
{
    // Debian's interpreter: the one that sees python3-openpyxl.
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Writes the workbook; the error output of the writer when it fails.
inline QString WriteXlsxWithOpenpyxl(const QString &path, const QJsonObject &book)
{
    QProcess python;
    python.start(DebianPython(), {QStringLiteral(TESSVIK_SOURCE_DIR "/tests/support/write_xlsx.py"), path});
    python.write(QJsonDocument(book).toJson(QJsonDocument::Compact));
    python.closeWriteChannel();
    if (!python.waitForFinished(kProcessWaitMs) || python.exitCode() != 0)
        return QStringLiteral("openpyxl failed: ") + QString::fromUtf8(python.readAllStandardError());
    return {};
}

// Converts the workbooks with LibreOffice headless into the format ("xls")
// beside them, in one run; the error output when it fails.
inline QString ConvertWithLibreOffice(const QStringList &paths, const QString &format)
{
    return RunLibreOffice(QStringList{"--convert-to", format, "--outdir", QFileInfo(paths.value(0)).absolutePath()}
                          + paths);
}
