#include "platform/ui/DataEditors.h"

#include "platform/dataset/Currency.h"
#include "platform/ui/SafeLink.h"

#include <QBuffer>
#include <QFile>

void DataAware::SetDataSource(DataSet *data)
{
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
    Refresh();
}

void DataAware::SetDataField(const QString &field)
{
    field_ = field;
    Refresh();
}

void DataAware::Refresh()
{
    QVariant value;
    if (data_ && data_->Active() && !data_->IsEmpty()) {
        const int field = data_->FindField(field_);
        if (field >= 0)
            value = data_->Value(field);
    }
    showing_ = true;
    ShowValue(value);
    showing_ = false;
}

void DataAware::WriteValue(const QVariant &value)
{
    if (showing_ || !data_ || !data_->Active())
        return;
    const int field = data_->FindField(field_);
    if (field < 0)
        return;
    try {
        if (!data_->IsEditing())
            data_->Edit();
        data_->SetValue(field, value);
    } catch (const DataSetError &) {
        Refresh();  // a value the field cannot take is not kept
    }
}

DbLineEdit::DbLineEdit(QWidget *parent, DataFieldRule rule) : QLineEdit(parent), DataAware(*this, rule)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { WriteValue(text); });
}

void DbLineEdit::ShowValue(const QVariant &value)
{
    // QVariant cannot write an exact amount as text by itself.
    setText(value.userType() == qMetaTypeId<Currency>() ? value.value<Currency>().ToText() : value.toString());
}

DbMemo::DbMemo(QWidget *parent, DataFieldRule rule) : QPlainTextEdit(parent), DataAware(*this, rule)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { WriteValue(toPlainText()); });
}

DbDateEdit::DbDateEdit(bool withTime, QWidget *parent, DataFieldRule rule)
    : NullableDateEdit(withTime, parent), DataAware(*this, rule)
{
    connect(this, &NullableDateEdit::ValueChanged, this, [this] {
        const QDateTime value = Value();
        WriteValue(value.isValid() ? QVariant(value) : QVariant());
    });
}

DbComboBox::DbComboBox(QWidget *parent, DataFieldRule rule) : KeyedComboBox(parent), DataAware(*this, rule)
{
    connect(this, &QComboBox::activated, this, [this] {
        WriteValue(currentData().isValid() ? QVariant(SelectedKey()) : QVariant(currentText()));
    });
}

void DbComboBox::ShowValue(const QVariant &value)
{
    // An empty value selects nothing (an item without a key would match it).
    const QString text = value.toString();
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
    if (QImage::fromData(bytes).isNull())
        return false;
    WriteValue(bytes);
    return true;
}

bool DbImage::SaveTo(const QString &fileName) const
{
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
    OpenSafeLink(text());
}
