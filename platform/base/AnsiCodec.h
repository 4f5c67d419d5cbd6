#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The program's ANSI code page (GBK, the code page of Chinese Windows), used
// wherever a file format or a peer fixes it: report templates, URL and SMS
// encodings. Characters GBK cannot hold become '?'.
QByteArray ToAnsi(const QString &text);
QString FromAnsi(QByteArrayView bytes);
