/*
 * Binds editor widgets to one field of a DataSet through DataAware. The set's change signals call
 * Refresh, which reads the current row's field and hands it to the widget's ShowValue. The
 * widget's own change signals call WriteValue, which puts the row into edit and writes the field.
 * Two flags keep the two directions from feeding each other: showing_ stops a shown value from
 * being written back, and writing_ stops a write from redrawing the editor. DbLineEdit also holds
 * half-typed numbers until the edit finishes.
 */
#include "platform/ui/DataEditors.h"

#include "platform/base/FormatSettings.h"
#include "platform/dataset/Currency.h"
#include "platform/dataset/FieldValue.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/SafeLink.h"

#include <QBuffer>
#include <QFile>
#include <QScopedValueRollback>

void DataAware::SetDataSource(DataSet *data)
{
    // The old set's signals are cut first, so it no longer redraws this editor.
    for (const QMetaObject::Connection &connection : connections_)
        QObject::disconnect(connection);
    connections_.clear();
    data_ = data;
    if (data) {
        const auto refresh = [this] { Refresh(); };
        connections_ << QObject::connect(data, &DataSet::CurrentChanged, &widget_, refresh)
                     << QObject::connect(data, &DataSet::RowChanged, &widget_, refresh)
                     << QObject::connect(data, &DataSet::WasReset, &widget_, refresh);
    }
    // With no set, this shows an empty value.
    Refresh();
}

void DataAware::SetDataField(const QString &field)
{
    field_ = field;
    Refresh();
}

QVariant DataAware::FieldValue() const
{
    // No set, an inactive or empty set, or an unknown field all give a null value, shown as empty.
    if (!data_ || !data_->Active() || data_->IsEmpty())
        return {};
    const int field = data_->FindField(field_);
    return field >= 0 ? data_->Value(field) : QVariant();
}

void DataAware::Refresh()
{
    if (writing_)
        return;
    showing_ = true;
    ShowValue(FieldValue());
    showing_ = false;
}

bool DataAware::NumericField() const
{
    return IsNumericType(DataFieldType());
}

FieldType DataAware::DataFieldType() const
{
    const int field = data_ && data_->Active() ? data_->FindField(field_) : -1;
    // Without a set or field the type counts as String, so the value is written as typed.
    return field >= 0 ? data_->Fields()[size_t(field)].type : FieldType::String;
}

bool DataAware::TryWriteValue(const QVariant &value)
{
    // Returns true when there is nothing to write, while showing, or when the field is missing; it
    // returns false only when the set throws DataSetError.
    if (showing_ || !data_ || !data_->Active())
        return true;
    const int field = data_->FindField(field_);
    if (field < 0)
        return true;
    // Redrawing the editor from its own value would replace what is being
    // typed by its conversion ("12." by "12").
    const QScopedValueRollback<bool> writing(writing_, true);
    try {
        if (!data_->IsEditing())
            data_->Edit();
        data_->SetValue(field, value);
        return true;
    } catch (const DataSetError &) {
        return false;
    }
}

void DataAware::WriteValue(const QVariant &value)
{
    // A refused value redraws the editor with the field's stored value.
    if (!TryWriteValue(value))
        Refresh();
}

// QVariant cannot write an exact amount as text by itself, and writes a date
// as stored ("2027-12-15T00:00:00.000"): a date is shown in the system's format.
QString DbLineEdit::ShownText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QDate:
        return DateToStr(value.toDate());
    case QMetaType::QDateTime:
        return DateTimeToStr(value.toDateTime());
    default:
        return value.userType() == qMetaTypeId<Currency>() ? value.value<Currency>().ToText() : value.toString();
    }
}

DbLineEdit::DbLineEdit(QWidget *parent, DataFieldRule rule) : QLineEdit(parent), DataAware(*this, rule)
{
    // A number being typed ("-", "1e") is no value yet: it is judged once the edit completes.
    connect(this, &QLineEdit::textEdited, this, &DbLineEdit::TakeKeystroke);
    connect(this, &QLineEdit::editingFinished, this, &DbLineEdit::FinishEdit);
    GuardNumberLine(
        this, [this] { return NumbersTaken(); }, [this](const QString &before) { GoBack(before); });
}

std::optional<NumberRule> DbLineEdit::NumbersTaken() const
{
    const FieldType type = DataFieldType();
    // With whole_ set, a Float or Currency field takes whole numbers only; otherwise the field's
    // own rule applies, looked up by module and field name.
    if (whole_ && (type == FieldType::Float || type == FieldType::Currency))
        return NumberRule::Whole(0, WholeNumberEdit::kMostCount);
    return FieldNumberRule(type, DataSource() ? DataSource()->Module() : QString(), DataField());
}

// The text of before a refused entry, and the field's value with it.
void DbLineEdit::GoBack(const QString &before)
{
    setText(before);
    // Outside an edit the field keeps its value; only the text is restored.
    if (editing_)
        TryWriteValue(TypedValue());
}

QVariant DbLineEdit::TypedValue() const
{
    if (!NumericField())
        return text();
    const QString number = PlainNumberText(text());
    // Clearing a numeric field writes null, not an empty text.
    return number.isEmpty() ? QVariant() : QVariant(number);
}

void DbLineEdit::TakeKeystroke()
{
    if (!DataSource())
        return;
    if (!editing_) {
        // The value before the first keystroke is kept so that a refused number can be undone.
        before_ = FieldValue();
        editing_ = true;
    }
    TryWriteValue(TypedValue());
}

void DbLineEdit::FinishEdit()
{
    if (!editing_)
        return;
    editing_ = false;
    // If the final text is refused, the earlier value is written back, and Refresh then shows what
    // the field holds.
    const bool taken = TryWriteValue(TypedValue());
    if (!taken)
        TryWriteValue(before_);   // a number typed halfway may have been written
    Refresh();
    if (!taken && NumericField())
        ShowWarning(QStringLiteral("请输入正确的数字！"));
}

void DbLineEdit::ShowValue(const QVariant &value)
{
    editing_ = false;   // a value from elsewhere (another record) ends the edit
    setText(ShownText(value));
}

DbMemo::DbMemo(QWidget *parent, DataFieldRule rule) : QPlainTextEdit(parent), DataAware(*this, rule)
{
    // Each change writes the whole text; while Refresh shows a value, showing_ keeps it from being
    // written back.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { WriteValue(toPlainText()); });
}

DbDateEdit::DbDateEdit(bool withTime, QWidget *parent, DataFieldRule rule)
    : NullableDateEdit(withTime, parent), DataAware(*this, rule)
{
    connect(this, &NullableDateEdit::ValueChanged, this, [this] {
        const QDateTime value = Value();
        // An empty date writes null.
        WriteValue(value.isValid() ? QVariant(value) : QVariant());
    });
}

DbComboBox::DbComboBox(QWidget *parent, DataFieldRule rule) : KeyedComboBox(parent), DataAware(*this, rule)
{
    connect(this, &QComboBox::activated, this,
            [this] { WriteValue(currentData().isValid() ? QVariant(SelectedKey()) : QVariant(currentText())); });
}

void DbComboBox::ShowValue(const QVariant &value)
{
    // An empty value selects nothing (an item without a key would match it).
    const QString text = value.toString();
    // The key match ignores case; failing that the visible text is matched, and -1 clears the
    // selection.
    const int keyed = text.isEmpty() ? -1 : findData(text, Qt::UserRole, Qt::MatchFixedString);
    setCurrentIndex(keyed >= 0 ? keyed : findText(text));
}

DbCheckBox::DbCheckBox(QWidget *parent, DataFieldRule rule) : QCheckBox(parent), DataAware(*this, rule)
{
    setTristate(false);
    connect(this, &QCheckBox::toggled, this, [this](bool checked) { WriteValue(checked ? 1 : 0); });
}

DbImage::DbImage(QWidget *parent, DataFieldRule rule) : QLabel(parent), DataAware(*this, rule)
{
    setAlignment(Qt::AlignCenter);
}

void DbImage::ShowValue(const QVariant &value)
{
    // Bytes that are no image give an empty picture; PictureChanged is sent either way.
    picture_ = QImage::fromData(value.toByteArray());
    setPixmap(QPixmap::fromImage(picture_));
    emit PictureChanged();
}

bool DbImage::LoadFrom(const QString &fileName)
{
    QFile file(fileName);
    if (readOnly_ || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // The file's bytes are stored as read, but only if they decode as an image.
    if (QImage::fromData(bytes).isNull())
        return false;
    WriteValue(bytes);
    return true;
}

bool DbImage::SaveTo(const QString &fileName) const
{
    // Returns false when nothing is shown; the format follows the file name's suffix.
    return !picture_.isNull() && picture_.save(fileName);
}

DbLink::DbLink(QWidget *parent, DataFieldRule rule) : QLabel(parent), DataAware(*this, rule)
{
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
}

void DbLink::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Any mouse release on the label opens its text through OpenSafeLink, after the base handling.
    OpenSafeLink(text());
}
