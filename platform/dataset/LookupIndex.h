#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/dataset/DataSet.h"

// Finds the text of a key in shared lookup rows: the row whose key field
// equals the key ignoring case. The rows are not copied: the index holds
// row numbers and is rebuilt on first use after the rows change (a refresh
// of the lookup data shows at once).
class LookupIndex : public QObject {
    Q_OBJECT
public:
    LookupIndex(DataSet *rows, QString keyField, QString listField, QObject *parent = nullptr);

    QString Text(const QVariant &key) const { return Value(key).toString(); }
    // The list field's value; null when the key is not found.
    QVariant Value(const QVariant &key) const;
    DataSet *Rows() const { return rows_; }
    const QString &KeyField() const { return keyField_; }
    const QString &ListField() const { return listField_; }

signals:
    void Changed();

private:
    void Rebuild() const;

    QPointer<DataSet> rows_;
    QString keyField_;
    QString listField_;
    mutable QHash<QString, int> rowOfKey_;
    mutable int listColumn_ = -1;
    mutable bool stale_ = true;
};
