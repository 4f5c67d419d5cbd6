#pragma once
#include <QList>
#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// A named dialog button that Enter in an entry does not press.
QPushButton *DialogButton(QWidget *owner, const QString &name, const QString &text);
// The buttons at the right of a row.
QHBoxLayout *ButtonRow(const QList<QWidget *> &buttons);
