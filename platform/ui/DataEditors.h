#pragma once
#include "platform/dataset/DataSet.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/NumericEdit.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

// How binding by name treats a field already given: a plain editor keeps
// it, an editor built from the dictionary takes its name's field whatever
// it held.
enum class DataFieldRule { KeepGiven, FromName };

// What every data-aware editor shares: the data set and field it shows and
// edits on the current record. Editing puts the data set into the edit
// state; the form posts.
class DataAware {
public:
    DataAware(QWidget &widget, DataFieldRule rule) : widget_(widget), rule_(rule) { }
    virtual ~DataAware() = default;
    DataAware(const DataAware &) = delete;
    DataAware &operator=(const DataAware &) = delete;

    // The editor of a widget, when it is one.
    static DataAware *Of(QObject *object) { return dynamic_cast<DataAware *>(object); }

    void SetDataSource(DataSet *data);
    DataSet *DataSource() const { return data_; }
    const QString &DataField() const { return field_; }
    void SetDataField(const QString &field);
    DataFieldRule FieldRule() const { return rule_; }
    void SetFieldRule(DataFieldRule rule) { rule_ = rule; }
    virtual void SetReadOnly(bool readOnly) = 0;
    QWidget &Widget() const { return widget_; }

protected:
    // Shows the current record's value (null when there is none).
    virtual void ShowValue(const QVariant &value) = 0;
    // Writes the operator's value into the current record; a value the field
    // cannot take is not kept and the field's value shows again.
    void WriteValue(const QVariant &value);
    // Writes the value; false, with nothing written, when the field cannot
    // take it. The editor itself is not redrawn from the value it wrote.
    bool TryWriteValue(const QVariant &value);
    // A number field (integer, float or money).
    bool NumericField() const;
    // The field's type; a string when there is no such field.
    FieldType DataFieldType() const;
    // The current record's value (null when there is none).
    QVariant FieldValue() const;
    bool Showing() const { return showing_; }
    void Refresh();

private:
    QWidget &widget_;
    DataFieldRule rule_;
    QPointer<DataSet> data_;
    QString field_;
    QList<QMetaObject::Connection> connections_;
    bool showing_ = false;
    bool writing_ = false;
};

// Keeps the text as typed. The field takes each keystroke's text as far as
// it is a value (a number box emptied holds none); when the edit completes
// (Enter, leaving the box) a number box refuses text that is no number with
// "请输入正确的数字！" and the field gets back the value it had before. A box
// without a data source (a form's own, such as an operator's password) keeps
// what is typed. A number field's box refuses aloud, key by key, what its
// NumberRule refuses and goes back to its value of before the entry.
class DbLineEdit : public QLineEdit, public DataAware {
    Q_OBJECT
public:
    explicit DbLineEdit(QWidget *parent = nullptr, DataFieldRule rule = DataFieldRule::FromName);
    void SetReadOnly(bool readOnly) override { setReadOnly(readOnly); }
    // The numbers the box takes: by default a whole number of its integer
    // field's size, never negative; a rate for a discount (DISCRATE); money
    // for another number field; any text for a text field. A whole number
    // the dictionary names is kept in a money or float field too.
    std::optional<NumberRule> NumbersTaken() const;
    void SetWholeNumbers(bool whole) { whole_ = whole; }

protected:
    void ShowValue(const QVariant &value) override;

private:
    static QString ShownText(const QVariant &value);
    QVariant TypedValue() const;
    void TakeKeystroke();
    void FinishEdit();

    void GoBack(const QString &before);

    bool editing_ = false;
    bool whole_ = false;
    QVariant before_;   // the field's value when the edit began
};

class DbMemo : public QPlainTextEdit, public DataAware {
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr, DataFieldRule rule = DataFieldRule::FromName);
    void SetReadOnly(bool readOnly) override { setReadOnly(readOnly); }

protected:
    void ShowValue(const QVariant &value) override { setPlainText(value.toString()); }
};

class DbDateEdit : public NullableDateEdit, public DataAware {
    Q_OBJECT
public:
    explicit DbDateEdit(bool withTime = false, QWidget *parent = nullptr, DataFieldRule rule = DataFieldRule::FromName);
    void SetReadOnly(bool readOnly) override { setEnabled(!readOnly); }

protected:
    void ShowValue(const QVariant &value) override { SetValue(value.toDateTime()); }
};

// Writes the selected item's key (its text when the items have no keys).
class DbComboBox : public KeyedComboBox, public DataAware {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget *parent = nullptr, DataFieldRule rule = DataFieldRule::FromName);
    void SetReadOnly(bool readOnly) override { setEnabled(!readOnly); }

protected:
    void ShowValue(const QVariant &value) override;
};

// 1 ticked, 0 not; a null shows unticked.
class DbCheckBox : public QCheckBox, public DataAware {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget *parent = nullptr, DataFieldRule rule = DataFieldRule::FromName);
    void SetReadOnly(bool readOnly) override { setEnabled(!readOnly); }

protected:
    void ShowValue(const QVariant &value) override { setChecked(value.toInt() == 1); }
};

// A picture held as bytes in a blob field.
class DbImage : public QLabel, public DataAware {
    Q_OBJECT
public:
    explicit DbImage(QWidget *parent = nullptr, DataFieldRule rule = DataFieldRule::FromName);
    void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }
    const QImage &Picture() const { return picture_; }
    // Replaces the picture by a file's (unless read-only); false when unreadable.
    bool LoadFrom(const QString &fileName);
    bool SaveTo(const QString &fileName) const;

signals:
    void PictureChanged();

protected:
    void ShowValue(const QVariant &value) override;

private:
    QImage picture_;
    bool readOnly_ = false;
};

// A link text opened by one click when it is a web or mail address.
class DbLink : public QLabel, public DataAware {
    Q_OBJECT
public:
    explicit DbLink(QWidget *parent = nullptr, DataFieldRule rule = DataFieldRule::FromName);
    void SetReadOnly(bool) override { }

protected:
    void ShowValue(const QVariant &value) override { setText(value.toString()); }
    void mouseReleaseEvent(QMouseEvent *event) override;
};
