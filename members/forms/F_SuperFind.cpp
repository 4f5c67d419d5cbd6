/*
 * Builds the advanced member search dialog, with a criteria tab laid out from a table of labels
 * and control names and a tab listing the operator's saved searches. Each box takes its kind from
 * the matching Criterion. findChild later finds each box again by its object name, so PanelRows,
 * the criteria table and CriterionValue must use the same control names. GetSQL collects the set
 * boxes into a MemberCriteria map and turns it into text. ReturnSearch writes that text into Param
 * and closes with mrOk. Saving inserts a row through WorkDB, while pData holds the saved searches
 * shown in the grid.
 */
#include "members/forms/F_SuperFind.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/Forms.h"
#include "members/SavedSearches.h"
#include "members/SuperFindHandover.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "screens/DictGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Registers the form under its class name; btnOKClick opens another form the same way, through
// ShowFormModal and a class name.
TESSVIK_REGISTER_FORM(TfrmF_SuperFind);

namespace {

// The rows of the criteria panel: control names and label texts in reading order.
const QList<QStringList> &PanelRows()
{
    // A string that FindCriterion knows as a control becomes an input box, and any other string
    // (captions, units, separators) becomes a label. The column index is the string's position in
    // its row, so rows of different lengths fill different numbers of grid columns.
    static const QList<QStringList> rows = {
        {"卡号：", "edtCODE", "姓名：", "edtNAME"},
        {"类别：", "cbxTYPE", "级别：", "cbxLEVEL"},
        {"性别：", "cbxSEX", "年龄：", "edtAGE1", "到", "edtAGE2", "岁"},
        {"登记店面：", "cbxT_L_SHOP", "生日：", "edtBIRTHDAY", "天内"},
        {"电话：", "edtPHONE", "手机：", "edtMOBILE"},
        {"电子邮件：", "edtEMAIL", "证件号：", "edtCARDNO"},
        {"地址：", "edtADDRESS", "备注：", "edtREMARK"},
        {"到期：", "cbxEND", "退卡：", "cbxBACK", "停用：", "cbxSTOP"},
        {"末次通话：", "edtLASTLINKTIME1", "至：", "edtLASTLINKTIME2"},
        {"末次消费：", "edtLASTCOST1", "至：", "edtLASTCOST2"},
        {"注册时间：", "edtCREATEDATE1", "至：", "edtCREATEDATE2"},
        {"可用储值：", "edtAMT1", "----", "edtAMT2"},
        {"可用积分：", "edtJF1", "----", "edtJF2"},
        {"消费次数：", "edtCOSTTIME1", "----", "edtCOSTTIME2"},
        {"消费金额：", "edtCOSTAMT1", "----", "edtCOSTAMT2"},
        {"到期时间：", "edtENDDATE", "天内", "超过", "edtNOCOST", "天未消费"},
    };
    return rows;
}

// Item lists get their fixed choices here. Key lists stay empty until the constructor fills them
// through FillFindCombo. Amount numbers show a yuan unit. The object name set at the end is the
// only link the later findChild lookups use to reach the box.
QWidget *CriterionBox(const Criterion &criterion, QWidget *owner)
{
    QWidget *box = nullptr;
    switch (criterion.kind) {
    case CriterionKind::Text:
        box = new QLineEdit(owner);
        break;
    case CriterionKind::Key:
        box = new KeyedComboBox(owner);
        break;
    case CriterionKind::Item: {
        auto *combo = new KeyedComboBox(owner);
        combo->addItems(criterion.items);
        box = combo;
        break;
    }
    case CriterionKind::Number: {
        auto *number = new WholeNumberEdit(owner);
        if (IsAmountCriterion(criterion))
            number->SetUnit(WholeUnit::Yuan);
        box = number;
        break;
    }
    case CriterionKind::Date:
        box = new NullableDateEdit(false, owner);
        break;
    }
    box->setObjectName(criterion.control);
    return box;
}

// The saved searches' name and date, read-only.
GridLayout SavedLayout()
{
    // Both columns are 200 wide, visible and read-only. order receives 0 and then 1 as each column
    // is added, so the grid shows the name before the date.
    GridLayout layout;
    const QList<std::pair<const char *, const char *>> fields = {{"NAME", "搜索器名称"}, {"CREATEDATE", "创建日期"}};
    for (const auto &[field, caption] : fields) {
        GridColumn &column = layout.columns.emplaceBack();
        column.fieldName = QString::fromLatin1(field);
        column.caption = QString::fromUtf8(caption);
        column.width = 200;
        column.visible = column.readOnly = true;
        layout.order << int(layout.order.size());
    }
    return layout;
}

}   // namespace

// Order matters here. The pages must exist before FillFindCombo, because the shop, type and level
// lists are found by object name. Clear runs last, so every list starts on its first item, "不限".
TfrmF_SuperFind::TfrmF_SuperFind(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_SuperFind"), parent)
{
    setWindowTitle(QStringLiteral("高级搜索"));
    pData = new DBPkg(this);
    pData->SetConn(MainConn);
    connect(this, &QObject::destroyed, [owned = pData] { delete owned; });
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->addTab(CriteriaPage(), QStringLiteral("搜索条件"));
    pgcMain->addTab(SavedPage(), QStringLiteral("我的搜索器"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgcMain);
    QString error;
    // Loads the saved searches of the current UserID into pData, which SavedPage has already bound
    // to the grid.
    pData->DBSQL(SavedSearchesSql(AppInfo.GetString(QStringLiteral("UserID"))), error);
    ApplyFormLook(this);
    SetDialogBorder(this);
    FillFindCombo(QStringLiteral("select ID,NAME from T_L_SHOP"), QStringLiteral("ID"), QStringLiteral("NAME"), true,
                  findChild<KeyedComboBox *>(QStringLiteral("cbxT_L_SHOP")));
    FillFindCombo(QStringLiteral("select ID,NAME from T_L_CLIENTTYPE"), QStringLiteral("ID"), QStringLiteral("NAME"),
                  true, findChild<KeyedComboBox *>(QStringLiteral("cbxTYPE")));
    FillFindCombo(QStringLiteral("select ID,NAME from T_L_CLIENTLEVEL"), QStringLiteral("ID"), QStringLiteral("NAME"),
                  true, findChild<KeyedComboBox *>(QStringLiteral("cbxLEVEL")));
    Clear();
}

// Lays PanelRows into a grid, one cell per string, and wires the four buttons. Plain search
// returns the criteria at once, search-and-save stores them first, reset calls Clear and cancel
// rejects the dialog.
QWidget *TfrmF_SuperFind::CriteriaPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabFind"));
    auto *panel = new QGridLayout;
    for (int row = 0; row < PanelRows().size(); ++row) {
        const QStringList &cells = PanelRows().at(row);
        for (int column = 0; column < cells.size(); ++column) {
            const Criterion *criterion = FindCriterion(cells.at(column));
            QWidget *cell = criterion ? CriterionBox(*criterion, page) : new QLabel(cells.at(column), page);
            panel->addWidget(cell, row, column);
        }
    }
    auto *btnReadCard = DialogButton(this, QStringLiteral("btnReadCard"), QStringLiteral("搜索[&F]"));
    auto *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("搜索并保存[&F]"));
    auto *btnReset = DialogButton(this, QStringLiteral("btnReset"), QStringLiteral("重置[&R]"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"));
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_SuperFind::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SuperFind::btnOKClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmF_SuperFind::Clear);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_SuperFind::reject);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(panel);
    layout->addStretch();
    layout->addLayout(ButtonRow({btnReadCard, btnOK, btnReset, btnCancel}));
    return page;
}

// The grid is bound to pData before it gets its layout. A double-click on a row runs the same
// handler as the 检索 button.
QWidget *TfrmF_SuperFind::SavedPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabMine"));
    grdData = new GridView(page);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BindGridView(pData, grdData);
    grdData->SetLayout(SavedLayout());
    connect(grdData->Table(), &QAbstractItemView::doubleClicked, this, &TfrmF_SuperFind::btnFindClick);
    auto *btnFind = DialogButton(this, QStringLiteral("btnFind"), QStringLiteral("检索[&F]"));
    auto *btnDel = DialogButton(this, QStringLiteral("btnDel"), QStringLiteral("删除[&D]"));
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_SuperFind::btnFindClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmF_SuperFind::btnDelClick);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(grdData);
    layout->addLayout(ButtonRow({btnFind, btnDel}));
    return page;
}

// Runs the query on WorkDB and adds one keyed item per row, with its text from textField and its
// key from keyField. The "不限" item added first has an empty key, and CriterionValue ignores index
// 0. Selecting index 0 at the end means a list without addAny starts on the value of the first
// row.
void TfrmF_SuperFind::FillFindCombo(const QString &sql, const QString &keyField, const QString &textField, bool addAny,
                                    KeyedComboBox *combo)
{
    combo->clear();
    if (addAny)
        combo->AddKeyed(QStringLiteral("不限"), QString());
    QString error;
    if (WorkDB->DBSQL(sql, error)) {
        DataSet *rows = WorkDB->GetDS();
        for (rows->First(); !rows->Eof(); rows->Next())
            combo->AddKeyed(rows->FieldByName(textField).AsString(), rows->FieldByName(keyField).AsString());
    }
    combo->setCurrentIndex(0);
}

// Walks the criteria table rather than the panel and resets each box by its widget type. Combo
// boxes are tested first, then the nullable date, then line edits. A name that finds no widget
// matches no branch and is skipped.
void TfrmF_SuperFind::Clear()
{
    for (const Criterion &criterion : MemberCriteriaTable()) {
        QWidget *box = findChild<QWidget *>(criterion.control);
        if (auto *combo = qobject_cast<QComboBox *>(box))
            combo->setCurrentIndex(0);
        else if (auto *date = qobject_cast<NullableDateEdit *>(box))
            date->Clear();
        else if (auto *text = qobject_cast<QLineEdit *>(box))
            text->clear();
    }
}

// An invalid QVariant marks an unset box, so GetSQL leaves that criterion out. For both list
// kinds, index 0 or below counts as unset. Otherwise a Key list gives its selected key and an Item
// list its shown text. The static_casts rely on each box having the type CriterionBox made for its
// kind.
QVariant TfrmF_SuperFind::CriterionValue(const Criterion &criterion) const
{
    QWidget *box = findChild<QWidget *>(criterion.control);
    switch (criterion.kind) {
    case CriterionKind::Text: {
        const QString text = static_cast<QLineEdit *>(box)->text();
        return IsFilledText(text) ? QVariant(text) : QVariant();
    }
    case CriterionKind::Key:
    case CriterionKind::Item: {
        auto *combo = static_cast<KeyedComboBox *>(box);
        if (combo->currentIndex() <= 0)
            return {};
        return criterion.kind == CriterionKind::Key ? combo->SelectedKey() : combo->currentText();
    }
    case CriterionKind::Number: {
        auto *number = static_cast<WholeNumberEdit *>(box);
        return number->IsBlank() ? QVariant() : QVariant(number->Value());
    }
    case CriterionKind::Date: {
        const QDate date = static_cast<NullableDateEdit *>(box)->Value().date();
        return date.isValid() ? QVariant(date) : QVariant();
    }
    }
    return {};
}

// The result is criteria text, not SQL. For example, with only edtNAME filled and every list on
// 不限, the map holds the single entry "edtNAME", and only that reaches CriteriaToText.
QString TfrmF_SuperFind::GetSQL() const
{
    MemberCriteria criteria;
    for (const Criterion &criterion : MemberCriteriaTable()) {
        const QVariant value = CriterionValue(criterion);
        if (value.isValid())
            criteria.insert(criterion.control, value);
    }
    return CriteriaToText(criteria);
}

// Param is written before the modal result is set, so the caller finds the text once the dialog
// reports mrOk.
void TfrmF_SuperFind::ReturnSearch(const QString &criteriaText)
{
    SuperFindAnswer{criteriaText}.ToParam(Param);
    SetModalResult(mrOk);
}

void TfrmF_SuperFind::btnReadCardClick()
{
    ReturnSearch(GetSQL());
}

// Reads the name back from Param after the TfrmF_SaveFilter dialog closes. If that dialog is
// cancelled, this dialog stays open. The search is returned only after the insert succeeds; on
// failure the error is shown and the criteria stay in place.
void TfrmF_SuperFind::btnOKClick()
{
    ShowFormModal(QStringLiteral("TfrmF_SaveFilter"));
    if (!ModalAccepted())
        return;
    const QString criteriaText = GetSQL();
    QString error;
    // The new row gets a fresh id and the current UserID, the same id the saved list is filtered
    // by.
    if (!WorkDB->doSQL(InsertSavedSearchSql(NewRecordId(), SaveFilterAnswer::FromParam(Param).name, criteriaText,
                                            AppInfo.GetString(QStringLiteral("UserID"))),
                       error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("搜索器保存失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return;
    }
    ReturnSearch(criteriaText);
}

// Returns the stored QUERYSQL text of the current row as it is; with no saved searches, nothing
// happens.
void TfrmF_SuperFind::btnFindClick()
{
    DataSet *rows = pData->GetDS();
    if (rows->IsEmpty())
        return;
    ReturnSearch(rows->FieldByName(QStringLiteral("QUERYSQL")).AsString());
}

// Needs a current row and a confirmation. A failed delete returns without a message. On success,
// pData is re-queried so the grid drops the row before the success message appears.
void TfrmF_SuperFind::btnDelClick()
{
    DataSet *rows = pData->GetDS();
    if (rows->IsEmpty() || !AskOkCancel(QStringLiteral("确定要删除搜索器？"), QStringLiteral("提示"), BoxIcon::Warning))
        return;
    QString error;
    if (!WorkDB->doSQL(DeleteSavedSearchSql(rows->FieldByName(QStringLiteral("ID")).AsString()), error))
        return;
    pData->Refresh();
    ShowInfo(QStringLiteral("搜索器删除成功！"), QStringLiteral("提示"));
}
