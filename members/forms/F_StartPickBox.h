#pragma once
#include <QString>

class ButtonEdit;
class QWidget;

// A pick box of the opening screens: its button opens the module's lookup,
// the picked ID and name go into the box.
ButtonEdit *OpeningPickBox(QWidget *owner, const QString &name, const QString &module);
