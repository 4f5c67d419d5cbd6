#pragma once
#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

// The common look and behaviour of a form's controls: drop-down lists show 20
// rows, date-only editors keep no time.
void ApplyFormLook(QWidget *form);

// A line box at least as wide as its placeholder, so the hint is never cut.
void KeepPlaceholderWhole(QLineEdit *box);

// Skins are the Qt styles and the style sheets "<name>.qss" in the folder
// Skins of the program folder.
QStringList SkinNames();
// Loads a skin for the whole program; an unknown name leaves the look alone.
bool ApplySkin(const QString &skinName);
