#pragma once
#include "platform/dataset/Currency.h"

#include <QString>
#include <QStringList>

// The value rules of the option forms, which edit a NAME/VALUE table one
// control per row: the control named a three-letter prefix + NAME.

// The option a control's name stands for: its name from the fourth character.
QString OptionNameOf(const QString &controlName);
// Names match trimmed and ignoring case.
bool SameOptionName(const QString &a, const QString &b);

// A check box or radio button is ticked unless the value is empty or "0".
bool OptionTicked(const QString &value);
QString TickedValue(bool ticked);

// A colour as the integer the table keeps (red in the lowest byte); empty
// gives white, a value that is no number gives 0.
inline constexpr int kWhiteColour = 16777215;
int OptionColour(const QString &value);
// A number box's value; 0 when the text is no number.
double OptionNumber(const QString &value);
// An amount box's value, exact ("12.50" and "12.5" alike); 0 when the text
// is no plain number. It is saved as the plain number ("12.5", "1000").
Currency OptionAmount(const QString &value);
// A whole-number box's value: the number's whole part ("20.00" is 20, as an
// amount box saved it); 0 when the text is no number.
int OptionWholeNumber(const QString &value);

// A drop-down limited to its list: the index of the item equal to the value,
// -1 when it is not listed. Saving with nothing chosen keeps the loaded value,
// so a stored value that left the list is not lost by an unrelated save.
int ListedIndex(const QStringList &items, const QString &value);
QString ListedValueToSave(int index, const QString &currentText, const QString &loadedValue);

// Secret options (keys, passwords) are shown nowhere: their box stays empty,
// and an empty box keeps the stored value. The SMS password is kept as
// "MD5:" + its digest, the form the SMS gateway reads.
enum class SecretForm { AsTyped, Md5Digest };
QString SecretToStore(const QString &typed, const QString &stored, SecretForm form);
