/*
 * Builds the named buttons of dialogs and the rows that hold them at the right.
 */
#include "platform/ui/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

QPushButton *DialogButton(QWidget *owner, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, owner);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout *ButtonRow(const QList<QWidget *> &buttons)
{
    auto *row = new QHBoxLayout;
    // The stretch before the buttons takes the spare width, which pushes the buttons to the row's
    // right edge.
    row->addStretch();
    for (QWidget *button : buttons)
        row->addWidget(button);
    return row;
}
