#pragma once
#include <QByteArray>
#include <QString>

// The member card number kept in block 62 of sector 15 of an IC card.
// The key and ICLENGTH are read at every call.

// The sector key: AccOpt ICPass, else Config.ini [Login] ICPass, else the
// transport key of fresh cards.
QByteArray CardKey();
// The text of a block normalised to the length L: padded with "0" on the
// left when shorter, its last L characters when longer.
QString NormaliseCardNo(const QString &text, int length);
// The card number on the card in the field, normalised to AccOpt ICLENGTH;
// empty when nothing could be read (then the reader does not beep).
QString ReadCardNo();
// Writes the number, padded with "0" to ICLENGTH, onto the card in the
// field. A number that is not hexadecimal or longer than ICLENGTH (it would
// read back as another number) is not written.
bool WriteCardNo(const QString &cardNo);
