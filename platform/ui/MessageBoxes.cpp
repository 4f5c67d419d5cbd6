#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void ShowBox(QMessageBox::Icon icon, const QString &message, const QString &caption)
{
    QMessageBox box(icon, caption, message, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

}

QString StripServerErrorPrefix(const QString &message)
{
    static const QString marker = QStringLiteral("SQL State: 42000, SQL Error Code: 50000");
    QString text = message;
    const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.remove(at, marker.size());
    return text;
}

void ShowError(const QString &message, const QString &caption)
{
    ShowBox(QMessageBox::Critical, StripServerErrorPrefix(message), caption);
}

void ShowInfo(const QString &message, const QString &caption)
{
    ShowBox(QMessageBox::Information, message, caption);
}

void ShowWarning(const QString &message, const QString &caption)
{
    ShowBox(QMessageBox::Warning, message, caption);
}
