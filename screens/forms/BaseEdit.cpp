/*
 * Edits or creates one record of a module in a window built from that module's edit layout. On
 * first show it reads Param, builds and places the controls, and loads the record, or appends a
 * blank row for a new one. It also wires extra behaviour for members (T_L_CLIENT) and operators
 * (T_L_EMPLOY). A save runs CheckSave's chain, stamps the creation fields, writes through pData
 * and then stores an operator's password on its own. The save menu can go on with a fresh record,
 * optionally carrying the saved values over. The clock and the card reader are swappable static
 * functions.
 */
#include "screens/forms/BaseEdit.h"

#include "core/data/CardNumber.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/NewMemberCash.h"
#include "core/data/OperatorLogin.h"
#include "core/data/Privileges.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "core/login/OperatorSql.h"
#include "core/shell/Forms.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/SystemRows.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MycxDBLookupEdit.h"
#include "screens/Binding.h"
#include "screens/EditLayout.h"
#include "screens/EditRules.h"
#include "screens/ImageViewer.h"
#include "screens/RecordChecks.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmBaseEdit);

namespace {

// A function-local static lets SetClock replace the time source. Now feeds default values,
// CREATEDATE and member end dates.
std::function<QDateTime()> &Clock()
{
    static std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

const QString kMember = QStringLiteral("T_L_CLIENT");
const QString kOperator = QStringLiteral("T_L_EMPLOY");
const QString kNoPasswordHint = QStringLiteral("该操作员未设置密码，设置密码后才能登录！");
constexpr int kButtonPanelHeight = 41;

QString FieldText(DataSet *rows, const QString &field)
{
    const int index = rows->FindField(field);
    return index >= 0 ? rows->Value(index).toString() : QString();
}

bool IsEmptyValue(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

QString EditModuleText(const QString &column)
{
    DataSet *modules = ModDictDB->GetDS();
    return modules->FindField(column) >= 0 ? modules->FieldByName(column).AsString() : QString();
}

}   // namespace

// Defaults to the global card reader. btnICClick calls through this member, so it can be replaced.
std::function<QString()> TfrmBaseEdit::ReadCardNo = ::ReadCardNo;

void TfrmBaseEdit::SetClock(std::function<QDateTime()> clock)
{
    Clock() = std::move(clock);
}

QDateTime TfrmBaseEdit::Now()
{
    return Clock()();
}

// With no fixed module, the module comes from Param at first show.
TfrmBaseEdit::TfrmBaseEdit(QWidget *parent) : TfrmBaseEdit(QStringLiteral("frmBaseEdit"), QString(), parent) { }

TfrmBaseEdit::TfrmBaseEdit(const QString &componentName, const QString &module, QWidget *parent)
    : TfrmBaseFormStyle(componentName, parent), fixedModule_(module)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrClient"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of pnlClient through setWidget.
    pnlClient = new QWidget;
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    scroll->setWidget(pnlClient);
    pnlButtom = new QWidget(this);
    pnlButtom->setObjectName(QStringLiteral("pnlButtom"));
    // The same height is used again in SetPosition to size the whole form.
    pnlButtom->setFixedHeight(kButtonPanelHeight);
    btnIC = DialogButton(pnlButtom, QStringLiteral("btnIC"), QStringLiteral("IC读卡"));
    btnOK = new QToolButton(pnlButtom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setText(QStringLiteral("确定[&0]"));
    // A click on the main part saves and closes, and the arrow opens the save-and-continue menu.
    btnOK->setPopupMode(QToolButton::MenuButtonPopup);
    auto *pmuSave = new QMenu(btnOK);
    pmuSave->setObjectName(QStringLiteral("pmuSave"));
    mnuSaveNew = pmuSave->addAction(QStringLiteral("保存后新增[&N]"));
    mnuSaveNew->setObjectName(QStringLiteral("mnuSaveNew"));
    mnuCopySaveNew = pmuSave->addAction(QStringLiteral("保存后复制新增[&C]"));
    mnuCopySaveNew->setObjectName(QStringLiteral("mnuCopySaveNew"));
    btnOK->setMenu(pmuSave);
    btnCancel = DialogButton(pnlButtom, QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"));
    lblCashToCollect = new QLabel(pnlButtom);
    lblCashToCollect->setObjectName(QStringLiteral("lblCashToCollect"));
    lblCashToCollect->setVisible(false);
    auto *buttons = new QHBoxLayout(pnlButtom);
    buttons->addWidget(btnIC);
    buttons->addWidget(lblCashToCollect);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addWidget(scroll, 1);
    layout->addWidget(pnlButtom);
    connect(btnOK, &QToolButton::clicked, this, &TfrmBaseEdit::btnOKClick);
    connect(mnuSaveNew, &QAction::triggered, this, &TfrmBaseEdit::mnuSaveNewClick);
    connect(mnuCopySaveNew, &QAction::triggered, this, &TfrmBaseEdit::mnuCopySaveNewClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBaseEdit::reject);
    connect(btnIC, &QPushButton::clicked, this, &TfrmBaseEdit::btnICClick);
}

TfrmBaseEdit::~TfrmBaseEdit()
{
    delete pData;
}

void TfrmBaseEdit::showEvent(QShowEvent *event)
{
    // Param is read here and not in the constructor, so the caller must fill Param before the
    // first show.
    FormCreate();
    TfrmBaseFormStyle::showEvent(event);
}

void TfrmBaseEdit::FormCreate()
{
    // Later shows return here, so the form is built and the record loaded once.
    if (created_)
        return;
    created_ = true;
    const RecordRequest request = RecordRequest::FromParam(Param);
    ModName = fixedModule_.isEmpty() ? request.module.trimmed() : fixedModule_;
    // A non-blank record ID means editing, and a blank one means a new record.
    bEdit = !request.recordId.trimmed().isEmpty();
    pData = new DBPkg(this);
    pData->SetConn(MainConn);
    pData->SetDD(GetColumnDict(ModName));
    // This is wired before LoadRecord, so the Append for a new record goes through cdsAfterInsert
    // and gets an ID and defaults.
    connect(pData->GetDS(), &DataSet::RowAppended, this, [this] { cdsAfterInsert(pData->GetDS()); });
    pDD = GetEditLayout(ModName);
    MakeControl();
    SetPosition();
    SetAllFKEdit();
    SetArea();
    // This runs after MakeControl, because it looks up the password box among the built controls.
    SetPassword();
    MakeLabel();
    ApplyFormLook(this);
    if (pData->pDD)
        MarkRequiredControls(this, pData->pDD->GetDS());
    if (LocateModule(ModName))
        setWindowTitle(EditModuleText(QStringLiteral("LBL"))
                       + (bEdit ? QStringLiteral("--编辑") : QStringLiteral("--新增")));
    LoadRecord();
    ShowCashToCollect();
    OfferNewRecordsToInserters();
    SetSensitive();
    // This is wired only after the load and its defaults, so values set by MakeDefVal never reach
    // dsDataChange.
    connect(pData->GetDS(), &DataSet::FieldChanged, this, [this](int field) { dsDataChange(pData->GetDS(), field); });
    btnIC->setVisible(UsesCardReader());
    // With a card reader in use, the code is filled from the card through btnIC and not typed.
    if (auto *code = findChild<QWidget *>(QStringLiteral("edtCODE")); code && UsesCardReader())
        if (DataAware *aware = DataAware::Of(code))
            aware->SetReadOnly(true);
    SetImg();
    FocusFirstEditor();
}

// The form opens ready for typing: the first editor, in layout order, that
// takes input gets the focus.
void TfrmBaseEdit::FocusFirstEditor()
{
    for (QWidget *control : findChildren<QWidget *>()) {
        if (DataAware::Of(control) && control->isEnabled() && !control->isHidden()
            && (control->focusPolicy() & Qt::TabFocus) && !control->property("readOnly").toBool()) {
            control->setFocus();
            return;
        }
    }
}

bool TfrmBaseEdit::IsMemberModule() const
{
    return ModName.compare(kMember, Qt::CaseInsensitive) == 0;
}

bool TfrmBaseEdit::UsesCardReader() const
{
    // Either the account option UseIC or the application setting OnlyIC turns the reader on, and
    // only for members.
    return IsMemberModule()
           && (AccOpt.GetInteger(QStringLiteral("UseIC")) == 1 || AppInfo.GetInteger(QStringLiteral("OnlyIC")) == 1);
}

void TfrmBaseEdit::MakeControl()
{
    BuildEditControls(this, pnlClient, pData, ModName, pDD);
}

void TfrmBaseEdit::SetPosition()
{
    LayoutEditControls(pDD, this, MaxX, MaxY);
    // A layout reaching 400 by 300 gives a client minimum of 420 by 310.
    pnlClient->setMinimumSize(MaxX + 20, MaxY + 10);
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    resize(EditFormSize(MaxX, MaxY, kButtonPanelHeight, caption));
}

void TfrmBaseEdit::MakeLabel()
{
    BuildEditLabels(pDD, pnlClient);
}

// The module's table must be one the catalogue knows before its name goes into SQL.
void TfrmBaseEdit::LoadRecord()
{
    const bool known = !CatalogueColumns(ModName).isEmpty();
    if (!known)
        LogDataError(QStringLiteral("编辑窗口不查询：") + ModName);
    const QString sql = QStringLiteral("select * from ") + ModName
                        + (bEdit ? QStringLiteral(" where ID=") + QuotedStr(RecordRequest::FromParam(Param).recordId)
                                 : QStringLiteral(" where 1=2"));
    // If the table is unknown or the query fails, the whole client panel is disabled.
    if (!known || !pData->DBSQL(sql, LastErrMsg)) {
        pnlClient->setEnabled(false);
        return;
    }
    if (!bEdit)
        pData->GetDS()->Append();
    else if (pData->GetDS()->IsEmpty()) {
        SetSaveEnabled(false);
        ShowWarning(QStringLiteral("该记录已不存在，无法保存！"));
    }
}

void TfrmBaseEdit::cdsAfterInsert(DataSet *dataSet)
{
    // Rows appended for a new record, here or in ContinueWithNewRecord, get a fresh ID and the
    // defaults. Edited rows are left alone.
    if (bEdit)
        return;
    SetFieldValue(dataSet, QStringLiteral("ID"), NewRecordId());
    MakeDefVal();
}

void TfrmBaseEdit::MakeDefVal()
{
    MakeDefaultValues(pData, Now());
}

bool TfrmBaseEdit::CheckSave()
{
    DataSet *rows = pData->GetDS();
    if (!rows->Active()) {
        LastErrMsg = QStringLiteral("保存数据失败，原因是：数据集未打开！");   // the save shows it from there
        return false;
    }
    rows->CheckBrowseMode();
    // The && chain stops at the first refusal. Uniqueness is checked as for a new row when bEdit
    // is false, and SaveRecord shows whatever LastErrMsg holds.
    return CheckNotNullFields(pData, this) && CheckUniqueFields(pData, !bEdit, this) && CheckSaveSelf() && CheckSame()
           && CheckOperatorPassword();
}

// A password that could not be stored is refused before the record is saved.
bool TfrmBaseEdit::CheckOperatorPassword()
{
    // Modules without an operator password box always pass.
    if (!operatorPassword_ || IsStorablePassword(operatorPassword_->text()))
        return true;
    LastErrMsg = QStringLiteral("密码中含有非法字符！");   // the save shows it from there
    operatorPassword_->setFocus();
    return false;
}

bool TfrmBaseEdit::CheckSame()
{
    DataSet *columns = pData->pDD ? pData->pDD->GetDS() : nullptr;
    DataSet *rows = pData->GetDS();
    // Without a P1 column in the layout, no pairs are checked.
    if (!columns || !columns->Active() || columns->FindField(QStringLiteral("P1")) < 0)
        return true;
    const auto label = [columns](int row) {
        return columns->ValueAt(row, columns->FindField(QStringLiteral("LBL"))).toString();
    };
    const auto column = [columns](int row) {
        return columns->ValueAt(row, columns->FindField(QStringLiteral("COL"))).toString().trimmed();
    };
    for (int row = 0; row < columns->RecordCount(); ++row) {
        const QString paired = columns->ValueAt(row, columns->FindField(QStringLiteral("P1"))).toString().trimmed();
        // Rows are skipped when P1 is blank, names its own column, or either column is missing
        // from the record.
        if (paired.isEmpty() || paired.compare(column(row), Qt::CaseInsensitive) == 0 || rows->FindField(paired) < 0
            || rows->FindField(column(row)) < 0)
            continue;
        int pairedRow = -1;
        // The first layout row whose COL matches P1 supplies only the second label. When there is
        // no such row, there is no refusal.
        for (int other = 0; other < columns->RecordCount() && pairedRow < 0; ++other)
            if (column(other).compare(paired, Qt::CaseInsensitive) == 0)
                pairedRow = other;
        const QString refusal = pairedRow < 0 ? QString()
                                              : SameValueRefusal(label(row), label(pairedRow),
                                                                 rows->FieldByName(column(row)).Value(),
                                                                 rows->FieldByName(paired).Value());
        if (!refusal.isEmpty()) {
            LastErrMsg = refusal;   // the save shows it from there
            FocusColumnControls(this, column(row));
            return false;
        }
    }
    return true;
}

// False when the number is an old number of a loss record, or when that
// cannot be told because the query fails; the refusal goes where CheckSave
// leaves its own.
bool TfrmBaseEdit::LostCardRefusal(const QString &column, const QString &refusal, bool &refused)
{
    const QString number = FieldText(pData->GetDS(), column);
    // An empty number is never looked up and leaves refused as it was.
    if (number.isEmpty())
        return false;
    if (!WorkDB->DBSQL(LostCardQuery(number), LastErrMsg)) {
        LastErrMsg = QStringLiteral("查询数据错误，请联系管理员！");
        refused = true;
    } else if (!WorkDB->GetDS()->IsEmpty()) {
        LastErrMsg = refusal;
        refused = true;
    }
    return refused;
}

bool TfrmBaseEdit::CheckSaveSelf()
{
    if (!IsMemberModule() || !ColumnExists(QStringLiteral("T_L_CHANGERECORD"), QStringLiteral("LIMIT")))
        return true;
    bool refused = false;
    // The second check runs only when the first returned false, so CARDBACKNO is looked up only if
    // CODE was not refused. For example, an empty CODE moves on to CARDBACKNO.
    LostCardRefusal(QStringLiteral("CODE"), QStringLiteral("该卡号已经挂失，不能再次使用！"), refused)
        || LostCardRefusal(QStringLiteral("CARDBACKNO"), QStringLiteral("该卡面号已经挂失，不能再次使用！"), refused);
    return !refused;
}

void TfrmBaseEdit::SetValue()
{
    DataSet *rows = pData->GetDS();
    const int date = rows->FindField(QStringLiteral("CREATEDATE"));
    const int user = rows->FindField(QStringLiteral("CREATEUSER"));
    // A new record is always stamped. An edit only fills a blank stamp, so an existing creation
    // date and user are kept.
    if (date >= 0 && (!bEdit || IsEmptyValue(rows->Value(date))))
        SetFieldValue(rows, QStringLiteral("CREATEDATE"), Now());
    if (user >= 0 && (!bEdit || IsEmptyValue(rows->Value(user))))
        SetFieldValue(rows, QStringLiteral("CREATEUSER"), CurrentOperatorId());
    // A new record's ID goes back to the caller before the write is tried.
    if (!bEdit)
        HandBackRecordId(Param, FieldText(rows, QStringLiteral("ID")));
    SetValueSelf();
}

bool TfrmBaseEdit::SaveRecord(bool showProcedureError)
{
    if (!CheckSave()) {
        ShowError(LastErrMsg, QStringLiteral("提示"));
        return false;
    }
    SetValue();
    pData->GetDS()->CheckBrowseMode();
    ErrorKind failure = ErrorKind::None;
    if (!SaveRecordData(LastErrMsg, failure)) {
        LogError(LastErrMsg);
        // Only the OK button shows a procedure's own refusal text. The save-and-continue items
        // pass false and get the wrapped failure text.
        const bool fromProcedure = showProcedureError && failure == ErrorKind::ProcedureRefusal;
        ShowError(fromProcedure ? LastErrMsg
                                : ServerProtocol::FailureText(QStringLiteral("数据保存失败，请联系管理员"), LastErrMsg),
                  QStringLiteral("错误"));
        return false;
    }
    if (!bEdit && IsMemberModule())
        RecordNewMemberCash(FieldText(pData->GetDS(), QStringLiteral("ID")));
    // A failed password store is reported, but the record save still counts as done.
    if (!SaveOperatorPassword())
        ShowError(ServerProtocol::FailureText(QStringLiteral("密码保存失败，请联系管理员！"), LastErrMsg),
                  QStringLiteral("错误"));
    // From now on, done reports mrOk even if the window is later cancelled.
    savedAny_ = true;
    RefreshAllLookupData();
    LogSave();
    return true;
}

bool TfrmBaseEdit::SaveRecordData(QString &errorText, ErrorKind &kind)
{
    const bool saved = pData->SaveData(ModName, QStringLiteral("ID"), errorText);
    kind = pData->LastErrorKind();
    return saved;
}

void TfrmBaseEdit::LogSave()
{
    DataSet *rows = pData->GetDS();
    const QString text = QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作");
    // Adds the record's NAME to the log text when the data has that column.
    WriteOperLog(3, rows->FindField(QStringLiteral("NAME")) >= 0
                        ? text + QStringLiteral("，操作的数据为：[") + FieldText(rows, QStringLiteral("NAME"))
                              + QLatin1Char(']')
                        : text);
}

void TfrmBaseEdit::btnOKClick()
{
    SaveAndClose(true);
}

void TfrmBaseEdit::SaveAndClose(bool showProcedureError)
{
    if (!SaveRecord(showProcedureError))
        return;
    const QString hint = PasswordHint();
    // The password hint, if any, goes on a new line under the success message.
    ShowInfo(QStringLiteral("恭喜，数据保存成功") + (hint.isEmpty() ? QString() : QLatin1Char('\n') + hint));
    SetModalResult(mrOk);
}

// A new operator saved with a blank box has no password: no login takes him
// until one is set.
QString TfrmBaseEdit::PasswordHint() const
{
    return operatorPassword_ && !bEdit && operatorPassword_->text().trimmed().isEmpty() ? kNoPasswordHint : QString();
}

void TfrmBaseEdit::TellPasswordHint() const
{
    if (const QString hint = PasswordHint(); !hint.isEmpty())
        ShowInfo(hint);
}

// A new member's deposit and card price are told before the save, so the
// cashier collects what the save books into the till.
void TfrmBaseEdit::ShowCashToCollect()
{
    // Only a new member shows the amount, and an empty text hides the label.
    const QString text = !bEdit && IsMemberModule() ? NewMemberCashToCollect() : QString();
    lblCashToCollect->setText(text);
    lblCashToCollect->setVisible(!text.isEmpty());
}

void TfrmBaseEdit::mnuSaveNewClick()
{
    if (!SaveRecord(false))
        return;
    TellPasswordHint();
    ContinueWithNewRecord();
}

void TfrmBaseEdit::mnuCopySaveNewClick()
{
    DataSet *rows = pData->GetDS();
    // The values are captured before the save, keyed by upper-case field name, because
    // ContinueWithNewRecord reopens the data.
    cdsCopy.clear();
    for (int field = 0; rows->Active() && !rows->IsEmpty() && field < rows->FieldCount(); ++field)
        cdsCopy.insert(rows->Fields()[field].name.toUpper(), rows->Value(field));
    if (!SaveRecord(false))
        return;
    TellPasswordHint();
    ContinueWithNewRecord();
    DataSet *layout = pDD ? pDD->GetDS() : nullptr;
    for (int row = 0; layout && row < layout->RecordCount(); ++row) {
        const QString column = layout->ValueAt(row, layout->FindField(QStringLiteral("COL"))).toString().trimmed();
        const int property = layout->FindField(QStringLiteral("PROPERTY"));
        const bool notCopy = property >= 0
                             && layout->ValueAt(row, property).toString().toUpper().contains(QLatin1String("NOTCOPY"));
        const int field = rows->FindField(column);
        // A value is carried over only where the fresh row is still null, so defaults already set
        // are kept. Columns marked NOTCOPY in PROPERTY are never carried.
        if (!notCopy && field >= 0 && rows->Value(field).isNull() && cdsCopy.contains(column.toUpper()))
            SetFieldValue(rows, column, cdsCopy.value(column.toUpper()));
    }
    rows->CheckBrowseMode();
}

void TfrmBaseEdit::ContinueWithNewRecord()
{
    // bEdit is cleared before the Append, so cdsAfterInsert gives the new row an ID and defaults.
    bEdit = false;
    ShowCashToCollect();
    if (ModName.compare(kOperator, Qt::CaseInsensitive) == 0)
        OpenLoginBoxesFor(QString());
    if (pData->DBSQL(QStringLiteral("select * from ") + ModName + QStringLiteral(" where 1=2"), LastErrMsg))
        pData->GetDS()->Append();
    else
        pnlClient->setEnabled(false);
    SetSaveEnabled(true);
    // A title such as "X--编辑" becomes "X--新增", and a title already in new mode is unchanged.
    setWindowTitle(windowTitle().replace(QStringLiteral("编辑"), QStringLiteral("新增")));
    SetPageChangeNotify();
}

void TfrmBaseEdit::SetSaveEnabled(bool enabled)
{
    for (QObject *command :
         {static_cast<QObject *>(btnOK), static_cast<QObject *>(mnuSaveNew), static_cast<QObject *>(mnuCopySaveNew)})
        command->setProperty("enabled", enabled);
    // Enabling is followed by this call, which keeps the continue items hidden from operators
    // without the New right.
    OfferNewRecordsToInserters();
}

// The items that go on with a new record are offered only to those who may
// insert one: the save of the typed record would be refused otherwise.
void TfrmBaseEdit::OfferNewRecordsToInserters()
{
    const bool mayInsert = HasPrivilege(CurrentOperatorId(), ModuleRight::New(ModName));
    mnuSaveNew->setVisible(mayInsert);
    mnuCopySaveNew->setVisible(mayInsert);
}

void TfrmBaseEdit::done(int result)
{
    // After any successful save, every close is reported as mrOk.
    TfrmBaseFormStyle::done(savedAny_ ? mrOk : result);
}

void TfrmBaseEdit::SetSensitive()
{
    auto *price = findChild<QLineEdit *>(QStringLiteral("edtCPRICE"));
    // The price stays as it is when there is no price box or the operator holds SENSITIVE.
    if (!price || HasPrivilege(CurrentOperatorId(), QStringLiteral("SENSITIVE")))
        return;
    price->setEchoMode(QLineEdit::Password);
    price->setEnabled(false);
}

// An operator's password is never shown and is stored only as a hash; an
// empty box leaves it as it is. Only holders of the operators' edit right may
// set it, and a system operator's (and his code) only he himself, so those
// boxes are closed to others. Other passwords are masked.
void TfrmBaseEdit::SetPassword()
{
    auto *password = findChild<QLineEdit *>(QStringLiteral("edtPASSWORD"));
    if (password)
        password->setEchoMode(QLineEdit::Password);
    if (ModName.compare(kOperator, Qt::CaseInsensitive) != 0)
        return;
    if (password) {
        // Detached from the data, the box's text never reaches the record's PASSWORD field.
        // SaveOperatorPassword writes it after the record itself is saved.
        if (auto *aware = dynamic_cast<DataAware *>(password))
            aware->SetDataSource(nullptr);
        operatorPassword_ = password;
    }
    // Uses the ID of the operator being edited, which is empty for a new one.
    OpenLoginBoxesFor(RecordRequest::FromParam(Param).recordId);
}

// The operator's code and password boxes as the editing operator may change them.
void TfrmBaseEdit::OpenLoginBoxesFor(const QString &operatorId)
{
    if (auto *code = findChild<QWidget *>(QStringLiteral("edtCODE")))
        if (DataAware *aware = DataAware::Of(code))
            aware->SetReadOnly(!MayChangeLogin(operatorId));
    if (!operatorPassword_)
        return;
    // The box is emptied on each call, so no earlier text is saved again.
    operatorPassword_->clear();
    operatorPassword_->setEnabled(MaySetPassword(operatorId));
}

bool TfrmBaseEdit::MaySetPassword(const QString &operatorId)
{
    return HasPrivilege(CurrentOperatorId(), ModuleRight::Edit(QStringLiteral("T_L_EMPLOY")))
           && MayChangeLogin(operatorId);
}

bool TfrmBaseEdit::MayChangeLogin(const QString &operatorId)
{
    // Any non-system row may be changed by anyone, and a system row only by that same operator.
    return !IsSystemRowId(operatorId) || operatorId == CurrentOperatorId();
}

// A blank box sets no password: no login would take it.
bool TfrmBaseEdit::SaveOperatorPassword()
{
    if (!operatorPassword_ || operatorPassword_->text().trimmed().isEmpty())
        return true;
    // This runs after the record is written, so a new operator's ID already exists.
    return WorkDB->doSQL(PasswordChangeSql(FieldText(pData->GetDS(), QStringLiteral("ID")), operatorPassword_->text()),
                         LastErrMsg);
}

void TfrmBaseEdit::SetArea()
{
    auto *province = findChild<DbComboBox *>(QStringLiteral("edtPROVINCE"));
    auto *city = findChild<DbComboBox *>(QStringLiteral("edtCITY"));
    if (!province || !city)
        return;
    // Provinces are loaded once. Cities are reloaded for each non-empty province name, and an
    // empty name leaves the city list as it is.
    FillComboItems(QStringLiteral("select * from T_L_PROVINCE"), QStringLiteral("proName"), province);
    connect(province, &QComboBox::currentTextChanged, this, [city](const QString &text) {
        if (!text.isEmpty())
            FillComboItems(
                QStringLiteral(
                    "select cityName from T_L_CITY where proID in (select proID from T_L_PROVINCE where proName=")
                    + QuotedStr(text) + QLatin1Char(')'),
                QStringLiteral("cityName"), city);
    });
}

void TfrmBaseEdit::SetAllFKEdit()
{
    for (TMycxDBLookupEdit *edit : findChildren<TMycxDBLookupEdit *>())
        connect(edit, &TMycxDBLookupEdit::ButtonClicked, this, &TfrmBaseEdit::cbxButtonClick);
}

void TfrmBaseEdit::cbxButtonClick(TMycxDBLookupEdit *edit)
{
    PickIntoLookupField(edit, pData->GetDS());
}

void TfrmBaseEdit::SetImg()
{
    for (DbImage *image : findChildren<DbImage *>())
        image->installEventFilter(this);
}

bool TfrmBaseEdit::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click on an image opens the viewer and is consumed. Other events go to the base
    // filter.
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto *image = qobject_cast<DbImage *>(watched)) {
            pData->GetDS()->CheckBrowseMode();
            ShowImageViewer(pData->GetDS(), image->DataField());
            return true;
        }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

void TfrmBaseEdit::btnICClick()
{
    const QString number = ReadCardNo();
    // An empty read, or a form with no row, leaves CODE unchanged.
    if (!number.isEmpty() && pData->GetDS()->Active() && !pData->GetDS()->IsEmpty())
        SetFieldValue(pData->GetDS(), QStringLiteral("CODE"), number);
}

void TfrmBaseEdit::dsDataChange(QObject *sender, int field)
{
    auto *rows = static_cast<DataSet *>(sender);
    // The end date is only computed for a new member, only when T_L_CLIENTLEVEL_ID changes, and
    // only if the record has ENDDATE.
    if (!IsMemberModule() || bEdit
        || rows->Fields()[field].name.compare(QStringLiteral("T_L_CLIENTLEVEL_ID"), Qt::CaseInsensitive) != 0
        || rows->FindField(QStringLiteral("ENDDATE")) < 0)
        return;
    const QString level = rows->Value(field).toString();
    // Clearing the level clears the end date.
    if (level.isEmpty()) {
        SetFieldValue(rows, QStringLiteral("ENDDATE"), QVariant());
        return;
    }
    // A failed query or an unknown level leaves ENDDATE as it is.
    if (!WorkDB->DBSQL(QStringLiteral("select * from T_L_CLIENTLEVEL where ID=") + QuotedStr(level), LastErrMsg)
        || WorkDB->GetDS()->IsEmpty())
        return;
    DataSet *levelRow = WorkDB->GetDS();
    const auto value = [levelRow](const QString &name) {
        return levelRow->FindField(name) >= 0 ? levelRow->FieldByName(name).Value() : QVariant();
    };
    // The end date comes from the level's ENDTYPE, ENDQTY and ENDDATE together with today. No
    // result leaves ENDDATE unchanged.
    const auto endDate = MemberEndDate(value(QStringLiteral("ENDTYPE")).toString(), value(QStringLiteral("ENDQTY")),
                                       Now().date(), value(QStringLiteral("ENDDATE")));
    if (endDate)
        SetFieldValue(rows, QStringLiteral("ENDDATE"), *endDate);
}
