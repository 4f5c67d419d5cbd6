#pragma once
#include <QHash>
#include <QString>
#include <QVariant>

struct GridLayout;

// FINDFIELD and FIX of a module's style rows by COL upper-cased: a saved
// layout carries them over.
struct KeptStyleFlags {
    QVariant findField;
    QVariant fix;
};
using KeptStyles = QHash<QString, KeptStyleFlags>;

// One batch (one transaction) that replaces the module's style rows by the
// layout's columns in shown order, hidden ones too, each with a new record
// ID and the flags it had.
QString SaveStyleBatch(const QString &module, const GridLayout &layout, const KeptStyles &kept);
// Reads the kept flags and runs the batch through WorkDB; a failure leaves
// the old rows.
bool SaveGridStyle(const GridLayout &layout, const QString &module);

// The entry of the one-column style dialog: the refusal text, or empty.
// Width and order are whole numbers; the order may be "0", the width not.
QString StyleEntryRefusal(const QString &label, const QString &width, const QString &order);

// What the one-column dialog writes for a column whose style row exists or
// not: the style row (a new one with a record ID), and, unless the column
// is a lookup column, its label in the edit layout and column dictionary.
struct ColumnStyleEntry {
    QString module;
    QString column;   // the style key
    QString lookupField;   // the referring field of a lookup column, else empty
    QString label;
    int width = 0;
    int order = 0;
    bool hidden = false;
};
QString ColumnStyleStatement(const ColumnStyleEntry &entry, bool rowExists);

// The updates of the all-columns dialog for one changed row.
QString StyleRowUpdate(const QString &module, const QString &column, const QString &newLabel, bool hidden, int width,
                       int order);
