#pragma once
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

// The text of a printed PDF (pdftotext). Fonts map some characters to
// radicals of the same look, which NFKC folds back. With `layout` a printed
// row stays on one line of text.
inline QString PdfText(const QString &file, bool layout = false)
{
    QProcess process;
    const QStringList options = layout ? QStringList{QStringLiteral("-layout")} : QStringList{};
    process.start(QStringLiteral("pdftotext"), options + QStringList{file, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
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
