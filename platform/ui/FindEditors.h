#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

// A date or date-time box that may be empty, with the buttons Clear and Today.
class NullableDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit NullableDateEdit(bool withTime = false, QWidget *parent = nullptr);
    // Null when empty.
    QDateTime Value() const;
    void SetValue(const QDateTime &value);
    void Clear() { SetValue({}); }
    void SetToday();
    bool WithTime() const { return withTime_; }
    QLineEdit *Text() const { return text_; }
    // The least width that still shows a whole date (and time) beside the buttons.
    int ReadableWidth() const;

signals:
    void ValueChanged();

private:
    QString Format() const;
    QLineEdit *text_;
    QToolButton *clear_;
    QToolButton *today_;
    bool withTime_;
};

// A read-only text with a button; the picked record's ID and the module to
// pick from are properties of the box.
class ButtonEdit : public QWidget {
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget *parent = nullptr);
    QString PickedId() const { return pickedId_; }
    QString Module() const { return module_; }
    void SetModule(const QString &module) { module_ = module; }
    // The lookup's own query of a box named after its module.
    QString ExtraSql() const { return extraSql_; }
    void SetExtraSql(const QString &sql) { extraSql_ = sql; }
    void SetPicked(const QString &id, const QString &text);
    QString text() const { return text_->text(); }
    QLineEdit *Text() const { return text_; }
    QToolButton *Button() const { return button_; }

signals:
    void ButtonClicked();

private:
    QLineEdit *text_;
    QToolButton *button_;
    QString pickedId_;
    QString module_;
    QString extraSql_;
};

// A drop-down list whose items each carry a key text.
class KeyedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit KeyedComboBox(QWidget *parent = nullptr) : QComboBox(parent) { }
    void AddKeyed(const QString &text, const QString &key) { addItem(text, key); }
    // The key of the selected item; empty when nothing is selected.
    QString SelectedKey() const;
    // Selects the first item whose key equals the key ignoring case; no
    // match leaves the selection.
    void SelectKey(const QString &key);
};

// A check box of the find panels: no third state, so an undefined value
// shows unchecked.
class FindCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit FindCheckBox(const QString &text, QWidget *parent = nullptr) : QCheckBox(text, parent)
    {
        setTristate(false);
    }
};
