#pragma once
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Stands for the call window and the desktop's player.
class PhoneWitness : public QObject {
    Q_OBJECT
public:
    QStringList messages;
    QList<QUrl> opened;
    Q_INVOKABLE void PhoneMessage(int msg, int wParam, int lParam)
    {
        messages << QStringLiteral("%1 %2 %3").arg(msg).arg(wParam).arg(lParam);
    }
public slots:
    void Open(const QUrl &url) { opened << url; }
};
