/*
 * Builds the compound editors of the find panels: a date box that may be empty, with Clear and
 * Today buttons, a read-only text with a picker button, and a combo box selected by item key. The
 * date box holds its value only as text, parsed with a format that depends on whether it carries
 * time. Every programmatic change goes through SetValue, which emits ValueChanged, and finishing
 * typing emits it too.
 */
#include "platform/ui/FindEditors.h"

#include <QHBoxLayout>

namespace {

// No margins or spacing, so the buttons sit against the text and the row reads as one box.
QHBoxLayout *TightRow(QWidget *owner)
{
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

}   // namespace

NullableDateEdit::NullableDateEdit(bool withTime, QWidget *parent)
    : QWidget(parent), text_(new QLineEdit(this)), clear_(new QToolButton(this)), today_(new QToolButton(this)),
      withTime_(withTime)
{
    clear_->setText(QStringLiteral("清除"));
    clear_->setObjectName(QStringLiteral("btnClear"));
    today_->setText(QStringLiteral("今天"));
    today_->setObjectName(QStringLiteral("btnToday"));
    QHBoxLayout *row = TightRow(this);
    row->addWidget(text_, 1);
    row->addWidget(clear_);
    row->addWidget(today_);
    // Focus given to the compound widget lands in its text box.
    setFocusProxy(text_);
    connect(clear_, &QToolButton::clicked, this, &NullableDateEdit::Clear);
    connect(today_, &QToolButton::clicked, this, &NullableDateEdit::SetToday);
    connect(text_, &QLineEdit::editingFinished, this, &NullableDateEdit::ValueChanged);
}

QString NullableDateEdit::Format() const
{
    return withTime_ ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd");
}

int NullableDateEdit::ReadableWidth() const
{
    const QString sample = withTime_ ? QStringLiteral("8888-88-88 88:88:88") : QStringLiteral("8888-88-88");
    // The full-length sample is measured in the box's font, plus the line edit's own minimum width
    // for its frame and margins.
    const int textWidth = text_->fontMetrics().horizontalAdvance(sample) + text_->minimumSizeHint().width();
    return textWidth + clear_->sizeHint().width() + today_->sizeHint().width();
}

QDateTime NullableDateEdit::Value() const
{
    const QString text = text_->text().trimmed();
    if (text.isEmpty())
        return {};
    // Text that does not match the format gives an invalid value, which reads as null like an
    // empty box.
    if (withTime_)
        return QDateTime::fromString(text, Format());
    const QDate date = QDate::fromString(text, Format());
    // A date-only value comes back at midnight.
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

void NullableDateEdit::SetValue(const QDateTime &value)
{
    text_->setText(value.isValid() ? value.toString(Format()) : QString());
    emit ValueChanged();
}

void NullableDateEdit::SetToday()
{
    const QDateTime now = QDateTime::currentDateTime();
    SetValue(withTime_ ? now : QDateTime(now.date(), QTime(0, 0)));
}

ButtonEdit::ButtonEdit(QWidget *parent) : QWidget(parent), text_(new QLineEdit(this)), button_(new QToolButton(this))
{
    text_->setReadOnly(true);
    button_->setText(QStringLiteral("…"));
    QHBoxLayout *row = TightRow(this);
    row->addWidget(text_, 1);
    row->addWidget(button_);
    connect(button_, &QToolButton::clicked, this, &ButtonEdit::ButtonClicked);
}

void ButtonEdit::SetPicked(const QString &id, const QString &text)
{
    pickedId_ = id;
    text_->setText(text);
}

QString KeyedComboBox::SelectedKey() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

void KeyedComboBox::SelectKey(const QString &key)
{
    for (int i = 0; i < count(); ++i)
        if (itemData(i).toString().compare(key, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            return;
        }
}
