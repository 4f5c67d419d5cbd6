#pragma once
#include <QProcess>
#include <QString>

// The text of a printed PDF (pdftotext). Fonts map some characters to
// radicals of the same look, which NFKC folds back.
inline QString PdfText(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}
