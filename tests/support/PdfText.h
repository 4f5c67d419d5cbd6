#pragma once
#include "Waits.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

// What a PDF tool we did not write (pdftotext, pdfinfo) prints. Fonts map
// some characters to radicals of the same look, which NFKC folds back.
inline QString ToolText(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(kProcessWaitMs);
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The text of a printed PDF (pdftotext). With `layout` a printed row stays
// on one line of text.
inline QString PdfText(const QString &file, bool layout = false)
{
    const QStringList options = layout ? QStringList{QStringLiteral("-layout")} : QStringList{};
    return ToolText(QStringLiteral("pdftotext"), options + QStringList{file, QStringLiteral("-")});
}

// The printed rows of a PDF, each with its runs of blanks folded to one.
inline QStringList PdfRows(const QString &file)
{
    QStringList rows;
    for (const QString &line : PdfText(file, true).split(QLatin1Char('\n')))
        rows << line.simplified();
    return rows;
}

// The texts of the PDFs a PDF printer wrote into the folder, by file name.
inline QStringList PdfTextsIn(const QString &folder)
{
    QStringList texts;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        texts << PdfText(dir.filePath(name));
    return texts;
}
