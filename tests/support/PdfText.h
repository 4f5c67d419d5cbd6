#pragma once
#include <QProcess>
#include <QString>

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
