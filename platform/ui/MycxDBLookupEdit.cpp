/*
 * Shows the list-field text of the lookup row whose key matches the field's value, in a combo box
 * that never drops down, and raises ButtonClicked from an embedded button. ShowValue remembers the
 * value, so a new list source or a reset of those rows looks it up again. A value that matches no
 * row leaves the box empty.
 */
#include "platform/ui/MycxDBLookupEdit.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWheelEvent>

TMycxDBLookupEdit::TMycxDBLookupEdit(QWidget *parent, DataFieldRule rule)
    : QComboBox(parent), DataAware(*this, rule), FBtnControl(new QPushButton(QStringLiteral("…"), this))
{
    // No arrow: the button is the only way to choose.
    setStyleSheet(
        QStringLiteral("QComboBox::drop-down { width: 0px; border: 0px; } QComboBox::down-arrow { image: none; }"));
    FBtnControl->setObjectName(QStringLiteral("btnLookup"));
    QFont bold = FBtnControl->font();
    bold.setBold(true);
    FBtnControl->setFont(bold);
    FBtnControl->setFocusPolicy(Qt::NoFocus);
    connect(FBtnControl, &QPushButton::clicked, this, [this] { emit ButtonClicked(this); });
}

TMycxDBLookupEdit::~TMycxDBLookupEdit()
{
    delete FBtnControl;
}

void TMycxDBLookupEdit::SetListSource(DataSet *rows, const QString &keyField, const QString &listField)
{
    // Only this box's connections to the old rows are dropped, so a reset of those rows no longer
    // redraws it.
    if (rows_)
        disconnect(rows_, nullptr, this, nullptr);
    rows_ = rows;
    keyField_ = keyField;
    listField_ = listField;
    if (rows)
        connect(rows, &DataSet::WasReset, this, [this] { ShowValue(shown_); });
    ShowValue(shown_);
}

QString TMycxDBLookupEdit::GetHint() const
{
    return FBtnControl->property("Hint").toString();
}

void TMycxDBLookupEdit::SetHint(const QString &module)
{
    FBtnControl->setProperty("Hint", module);
    FBtnControl->setToolTip({});
}

void TMycxDBLookupEdit::ShowValue(const QVariant &value)
{
    shown_ = value;
    QString text;
    const int key = rows_ && rows_->Active() ? rows_->FindField(keyField_) : -1;
    const int list = rows_ && rows_->Active() ? rows_->FindField(listField_) : -1;
    // The first row whose key text matches, ignoring case, wins. An invalid value, inactive rows
    // or a missing field leave the text empty.
    for (int row = 0; key >= 0 && list >= 0 && value.isValid() && row < rows_->RecordCount(); ++row)
        if (rows_->ValueAt(row, key).toString().compare(value.toString(), Qt::CaseInsensitive) == 0) {
            text = rows_->ValueAt(row, list).toString();
            break;
        }
    clear();
    if (!text.isEmpty())
        addItem(text, value);
}

void TMycxDBLookupEdit::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    // The button is a square two pixels shorter than the box, inset one pixel from the top and
    // right; a 24-pixel box gets a 22-pixel button at x = width - 23.
    const int side = height() - 2;
    FBtnControl->setGeometry(width() - side - 1, 1, side, side);
}

void TMycxDBLookupEdit::keyPressEvent(QKeyEvent *event)
{
    // Only Tab and Backtab pass on, to move the focus; every other key is ignored, so nothing can
    // be typed or chosen from the keyboard.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        QComboBox::keyPressEvent(event);
    else
        event->ignore();
}

void TMycxDBLookupEdit::wheelEvent(QWheelEvent *event)
{
    // The wheel leaves the value alone; the ignored event passes to the parent.
    event->ignore();
}
