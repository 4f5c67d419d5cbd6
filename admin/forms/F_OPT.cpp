/*
 * The base of the option forms. On the first show it fixes the form's size, checks that TableName
 * is an existing plain table with NAME and VALUE columns, and loads each row's VALUE into the
 * controls whose name, minus its prefix, matches NAME. On OK every control writes its value into
 * its row, appending a row when none exists, and the table is saved with NAME as the key. Two
 * dynamic properties carry state between loading and saving: the secret form of a key box, and the
 * text loaded into secret boxes and drop-downs.
 */
#include "admin/forms/F_OPT.h"

#include "admin/ColorBox.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/base/LogFile.h"
#include "platform/sqlengine/SqlNames.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/ScreenFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <optional>

namespace {

// kSecretForm holds a SecretForm as an int on boxes passed to MarkSecret; kLoadedValue holds the
// text read from the table.
const char *const kSecretForm = "optionSecret";
const char *const kLoadedValue = "optionLoaded";
// Hours without a leading zero, for example "8:05:00".
const QString kTimeFormat = QStringLiteral("H:mm:ss");

bool IsOptionKind(const QWidget *w)
{
    return qobject_cast<const ColorBox *>(w) || qobject_cast<const QCheckBox *>(w)
           || qobject_cast<const QRadioButton *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QPlainTextEdit *>(w)
           || qobject_cast<const QLineEdit *>(w);
}

// The option controls of the form; the line edits inside spin and combo
// boxes belong to their box.
QList<QWidget *> OptionControls(QWidget *form)
{
    QList<QWidget *> controls;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        QObject *owner = w->parent();
        // The name must have more than three characters, a prefix plus at least one letter; qt_
        // children are skipped, and so are the line edits inside spin and combo boxes, which would
        // otherwise count as second controls.
        if (name.size() > 3 && !name.startsWith(QLatin1String("qt_")) && IsOptionKind(w)
            && !qobject_cast<QAbstractSpinBox *>(owner) && !qobject_cast<QComboBox *>(owner))
            controls << w;
    }
    return controls;
}

bool IsSecret(const QWidget *w)
{
    // Only whether the property is present matters here; its value is the form used when saving.
    return w->property(kSecretForm).isValid();
}

void LoadSecret(QWidget *w, const QString &value)
{
    // A secret box keeps the stored value in the property and stays empty; the placeholder appears
    // only when something is stored.
    w->setProperty(kLoadedValue, value);
    const QString note = value.isEmpty() ? QString() : QStringLiteral("已保存，留空则不修改");
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->setPlaceholderText(note);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->setPlaceholderText(note);
}

void LoadCombo(QComboBox *box, const QString &value)
{
    // The loaded text is kept for ListedValueToSave when the form is saved.
    box->setProperty(kLoadedValue, value);
    if (box->isEditable()) {
        box->setEditText(value);
        return;
    }
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    // A fixed list selects the index that ListedIndex finds for the value among the item texts.
    box->setCurrentIndex(ListedIndex(items, value));
}

void LoadControl(QWidget *w, const QString &value)
{
    // The first matching branch wins: a secret box must be caught before the line and text cases
    // would show its value, and the special number boxes come before the plain spin boxes.
    if (IsSecret(w))
        LoadSecret(w, value);
    else if (auto *colour = qobject_cast<ColorBox *>(w))
        colour->SetColour(OptionColour(value));
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setChecked(OptionTicked(value));
    else if (auto *amount = qobject_cast<MoneyEdit *>(w))
        amount->SetValue(OptionAmount(value));
    else if (auto *whole = qobject_cast<WholeNumberEdit *>(w))
        whole->SetValue(OptionWholeNumber(value));
    else if (auto *currency = qobject_cast<QDoubleSpinBox *>(w))
        currency->setValue(OptionNumber(value));
    else if (auto *spin = qobject_cast<QSpinBox *>(w))
        spin->setValue(OptionWholeNumber(value));
    else if (auto *time = qobject_cast<QTimeEdit *>(w))
        time->setTime(QTime::fromString(value.trimmed(), kTimeFormat));
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        LoadCombo(combo, value);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->setPlainText(value);
    else if (auto *line = qobject_cast<QLineEdit *>(w))
        line->setText(value);
}

QString TypedText(const QWidget *w)
{
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(w))
        return memo->toPlainText();
    // Reached only for line and plain-text edits: secret boxes and the last case in ControlValue.
    return qobject_cast<const QLineEdit *>(w)->text();
}

QString ControlValue(const QWidget *w)
{
    if (IsSecret(w))
        return TfrmF_OPT::SecretValue(w);
    if (auto *colour = qobject_cast<const ColorBox *>(w))
        return QString::number(colour->Colour());
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return TickedValue(button->isChecked());
    if (auto *spin = qobject_cast<const QSpinBox *>(w))
        return QString::number(spin->value());
    // Number boxes show their digits grouped; the table keeps the plain number.
    if (auto *amount = qobject_cast<const MoneyEdit *>(w))
        return amount->Value().ToText();
    if (auto *whole = qobject_cast<const WholeNumberEdit *>(w))
        return QString::number(whole->Value());
    if (auto *time = qobject_cast<const QTimeEdit *>(w))
        return time->time().toString(kTimeFormat);
    // Any other spin box saves the text it shows.
    if (auto *box = qobject_cast<const QAbstractSpinBox *>(w))
        return box->text();
    // An editable drop-down saves its text; a fixed list goes through ListedValueToSave with the
    // value it was loaded with.
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable() ? combo->currentText()
                                   : ListedValueToSave(combo->currentIndex(), combo->currentText(),
                                                       combo->property(kLoadedValue).toString());
    return TypedText(w);
}

// Only a table of the catalogue with NAME and VALUE is edited.
bool IsOptionTable(const QString &table)
{
    // The name is checked before it is appended to "select * from ", so only a plain name that
    // exists in the catalogue reaches the query.
    return IsPlainName(table) && ObjectExists(table);
}

bool HasOptionColumns(DataSet *rows)
{
    return rows->FindField(QStringLiteral("NAME")) >= 0 && rows->FindField(QStringLiteral("VALUE")) >= 0;
}

}   // namespace

TfrmF_OPT::TfrmF_OPT(const QString &componentName, QWidget *parent) : TfrmBaseFormStyle(componentName, parent)
{
    // The table is the module of the form's Param, trimmed.
    TableName = ModuleRequest::FromParam(Param).module.trimmed();
    pData = new DBPkg(this);
    pData->SetConn(MainConn);
    SetDialogBorder(this);

    pnl1 = new QGroupBox(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl4 = new QGroupBox(this);
    pnl4->setObjectName(QStringLiteral("pnl4"));
    btnOK = new QPushButton(QStringLiteral("确定(&0)"), pnl4);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), pnl4);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout(pnl4);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnl1, 1);
    layout->addWidget(pnl4);
    // Called through a lambda, so the derived form's override of the virtual btnOKClick runs.
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TfrmF_OPT::~TfrmF_OPT() = default;

void TfrmF_OPT::MarkSecret(QWidget *box, SecretForm form)
{
    box->setProperty(kSecretForm, int(form));
}

QString TfrmF_OPT::SecretValue(const QWidget *box)
{
    // SecretToStore gets the typed text, the stored value and the box's form.
    return SecretToStore(TypedText(box), box->property(kLoadedValue).toString(),
                         SecretForm(box->property(kSecretForm).toInt()));
}

bool TfrmF_OPT::CheckNull()
{
    // By default every form passes the check; SetNotNull does nothing.
    return true;
}

void TfrmF_OPT::SetNotNull() { }

QString TfrmF_OPT::OptionValue(const QWidget *control) const
{
    return ControlValue(control);
}

void TfrmF_OPT::showEvent(QShowEvent *event)
{
    // FormCreate runs once, before the base show handling, after every constructor has built its
    // controls.
    if (!created_) {
        created_ = true;
        FormCreate();
    }
    TfrmBaseFormStyle::showEvent(event);
}

void TfrmF_OPT::FormCreate()
{
    ApplyFormLook(this);
    FixSizeOnScreen();
    // Preset so that, when the table check fails, the message names the table (its first 100
    // characters); a failing DBSQL replaces it.
    QString error = QStringLiteral("不是选项表：") + TableName.left(100);
    if (IsOptionTable(TableName) && pData->DBSQL(QStringLiteral("select * from ") + TableName, error)
        && HasOptionColumns(pData->GetDS())) {
        LoadControls();
    } else {
        // Closing the data set on any failure makes SaveOptions refuse, so OK then saves nothing.
        pData->GetDS()->Close();
        LogDataError(QStringLiteral("选项表读取失败：") + error);
        ShowError(ServerProtocol::FailureText(QStringLiteral("读取数据失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
    }
    // Runs even after a failed load.
    SetNotNull();
}

// The derived form's controls are there now: the fixed size fits them, and on
// a screen too small for them the options scroll, so OK and Cancel stay on it.
void TfrmF_OPT::FixSizeOnScreen()
{
    // For example, with a wanted size of 500×700 and 1024×600 of room, the options move into a
    // scroll area and the form becomes 500 plus the scroll-bar width by 600.
    const QSize wanted = sizeHint();
    const QSize room = RoomOnScreen(this);
    if (wanted.width() <= room.width() && wanted.height() <= room.height()) {
        setFixedSize(wanted);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrOptions"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // replaceWidget hands back the layout item that held pnl1, which is deleted; pnl1 then moves
    // into the scroll area.
    delete layout()->replaceWidget(pnl1, scroll);
    scroll->setWidget(pnl1);
    setFixedSize((wanted + QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0)).boundedTo(room));
    FitOnScreen(this);
}

void TfrmF_OPT::LoadControls()
{
    DataSet *rows = pData->GetDS();
    const QList<QWidget *> controls = OptionControls(this);
    // Each row goes to every control matching its name; rows without a control are ignored, and a
    // later row with the same name overwrites an earlier one.
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString name = rows->FieldByName(QStringLiteral("NAME")).AsString();
        const QString value = rows->FieldByName(QStringLiteral("VALUE")).AsString();
        for (QWidget *w : controls)
            if (SameOptionName(OptionNameOf(w->objectName()), name))
                LoadControl(w, value);
    }
}

void TfrmF_OPT::WriteControls()
{
    DataSet *rows = pData->GetDS();
    // Each control writes exactly one row; rows that no control matches are left as read.
    for (QWidget *w : OptionControls(this)) {
        const QString name = OptionNameOf(w->objectName());
        // The row is found case-insensitively; a missing row is appended under the control's
        // option name.
        if (rows->Locate(QStringLiteral("NAME"), {name}, Qt::CaseInsensitive)) {
            rows->Edit();
        } else {
            rows->Append();
            rows->FieldByName(QStringLiteral("NAME")).SetValue(name);
        }
        rows->FieldByName(QStringLiteral("VALUE")).SetValue(OptionValue(w));
        rows->Post();
    }
}

bool TfrmF_OPT::SaveOptions()
{
    // Inactive after a failed load, so nothing is written.
    if (!pData->GetDS()->Active())
        return false;
    if (!CheckNull()) {
        ShowWarning(LastErrMsg, QStringLiteral("提示"));
        return false;
    }
    QString error;
    bool saved = false;
    // An exception from writing or saving becomes the error text and is handled like a failed
    // save.
    try {
        WriteControls();
        // NAME is passed as the key column of the save.
        saved = pData->SaveData(TableName, QStringLiteral("NAME"), error);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!saved) {
        LogError(QStringLiteral("选项保存失败：") + error);
        ShowError(ServerProtocol::FailureText(QStringLiteral("保存数据失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return false;
    }
    ShowInfo(QStringLiteral("数据保存成功！"), QStringLiteral("提示"));
    return true;
}

void TfrmF_OPT::btnOKClick()
{
    if (SaveOptions())
        SetModalResult(mrOk);
}
