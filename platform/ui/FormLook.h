#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// The common look and behaviour of a form's controls: drop-down lists show 20
// rows, date-only editors keep no time.
void ApplyFormLook(QWidget *form);

// Skins are the Qt styles and the style sheets "<name>.qss" in the folder
// Skins of the program folder.
QStringList SkinNames();
// Loads a skin for the whole program; an unknown name leaves the look alone.
bool ApplySkin(const QString &skinName);
