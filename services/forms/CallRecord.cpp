/*
 * Lists stored call records: the find panel's dates, call type and text boxes go into a
 * CallListFilter, CallListQuery turns it into SQL, and lastQuery keeps that SQL so LoadData can
 * run it again into the dictionary grid that pData fills. Refresh and a successful delete only
 * rerun lastQuery, so neither does anything useful before the first find. The grid's current row
 * feeds the read-only remark box, number copy and call-back, while the selected rows feed SMS and
 * batch delete. Deleting and saving styles check module rights first, and clicking a RECORD cell
 * whose value is "1" asks for playback by the row's ID.
 */
#include "services/forms/CallRecord.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/PhoneHandover.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridPrinter.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/DictGrid.h"
#include "screens/GridCommands.h"
#include "screens/GridExport.h"
#include "services/CallQueries.h"
#include "services/forms/CallLists.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_CallRecord);

namespace {

// The screen right key names the print module and the delete right, and with "_STYLE" appended it
// names the style right.
const QString kForm = ScreenRight::kCallRecords;

}

TfrmF_CallRecord::TfrmF_CallRecord(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_CallRecord"), parent)
{
    setWindowTitle(QStringLiteral("通话记录"));
    resize(1000, 600);
    BuildControls();
    // BuildControls must run first, because it creates grdData, and both the data package and the
    // printer are built over it.
    pData = CreateDictGrid(this, ModName, grdData);
    prnList = std::make_unique<GridPrinter>(*grdData);
    ShowIconColumn(grdData, QStringLiteral("RECORD"), [this](const QString &value) {
        // Any value other than "0" or empty shows the play icon; for example "1" plays and "0"
        // shows the muted icon.
        return style()->standardIcon(value != QStringLiteral("0") && !value.isEmpty() ? QStyle::SP_MediaPlay
                                                                                      : QStyle::SP_MediaVolumeMuted);
    });
    ApplyFormLook(this);
}

TfrmF_CallRecord::~TfrmF_CallRecord() = default;

void TfrmF_CallRecord::BuildControls()
{
    auto *barList = new QToolBar(this);
    barList->setObjectName(QStringLiteral("barList"));
    // Creates a named toolbar button and wires it only when a member handler is given; with
    // nullptr the caller connects the returned button itself.
    const auto add = [&](const char *name, const char *caption, void (TfrmF_CallRecord::*handler)()) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(QString::fromUtf8(caption));
        barList->addWidget(button);
        if (handler)
            connect(button, &QToolButton::clicked, this, handler);
        return button;
    };
    // With InstantPopup, pressing the button opens its menu at once, so the button's own clicked
    // signal is never used for these menus.
    const auto menu =
        [this](QToolButton *button,
               std::initializer_list<std::tuple<const char *, const char *, std::function<void()>>> items) {
            auto *popup = new QMenu(button);
            for (const auto &[name, caption, run] : items) {
                QAction *action = popup->addAction(QString::fromUtf8(caption));
                action->setObjectName(QLatin1String(name));
                connect(action, &QAction::triggered, this, run);
            }
            button->setMenu(popup);
            button->setPopupMode(QToolButton::InstantPopup);
        };
    add("btnCopy", "复制号码[&C]", &TfrmF_CallRecord::btnCopyClick);
    add("btnCallBack", "电话回呼[&B]", &TfrmF_CallRecord::btnCallBackClick);
    add("btnSms", "发送短信[&S]", &TfrmF_CallRecord::btnSmsClick);
    add("btnDelete", "批量删除[&D]", &TfrmF_CallRecord::btnDeleteClick);
    connect(add("btnExport", "导出数据[&E]", nullptr), &QToolButton::clicked, this,
            [this] { ExportGridToFile(grdData, windowTitle()); });
    connect(add("btnClose", "退出[&E]", nullptr), &QToolButton::clicked, this, &QWidget::close);
    // lastQuery is empty until the first find, so Refresh does nothing before it.
    connect(add("btnRefresh", "刷新[&R]", nullptr), &QToolButton::clicked, this, [this] {
        if (!lastQuery.isEmpty())
            LoadData();
    });
    menu(add("btnStyle", "样式[&S]", nullptr),
         {{"btnSaveStyle", "保存当前样式", [this] { btnSaveStyleClick(); }},
          {"btnSetNowColStyle", "设置当前列样式", [this] { btnSetNowColStyleClick(); }}});
    // Each print menu entry gets its own closure that holds one GridPrintAction.
    const auto print = [this](GridPrintAction action) {
        return [this, action] { PrintModuleGrid(*prnList, this, kForm, windowTitle(), action); };
    };
    menu(add("btnPrint", "打印[&P]", nullptr), {{"btnPrintPreview", "打印预览[&P]", print(GridPrintAction::Preview)},
                                                {"btnPrintAll", "直接打印[&P]", print(GridPrintAction::Print)},
                                                {"btnPrintDesign", "打印设计[&D]", print(GridPrintAction::PageSetup)}});

    auto *pnlFind = new QGroupBox(this);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto *find = new QGridLayout(pnlFind);
    // The edit is passed by reference to a pointer so that the member field is assigned; the label
    // goes in the given column and the edit in the next one.
    const auto line = [&](QLineEdit *&edit, const char *name, const char *caption, int row, int column) {
        edit = new QLineEdit(pnlFind);
        edit->setObjectName(QLatin1String(name));
        find->addWidget(new QLabel(QString::fromUtf8(caption), pnlFind), row, column);
        find->addWidget(edit, row, column + 1);
    };
    // Both dates start at today.
    edtS = new QDateEdit(QDate::currentDate(), pnlFind);
    edtS->setObjectName(QStringLiteral("edtS"));
    edtE = new QDateEdit(QDate::currentDate(), pnlFind);
    edtE->setObjectName(QStringLiteral("edtE"));
    for (QDateEdit *date : {edtS, edtE}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    cbxType = new QComboBox(pnlFind);
    cbxType->setObjectName(QStringLiteral("cbxType"));
    cbxType->addItems(CallTypes());
    find->addWidget(new QLabel(QStringLiteral("通话时间从："), pnlFind), 0, 0);
    find->addWidget(edtS, 0, 1);
    find->addWidget(new QLabel(QStringLiteral("至："), pnlFind), 0, 2);
    find->addWidget(edtE, 0, 3);
    find->addWidget(new QLabel(QStringLiteral("通话类型："), pnlFind), 0, 4);
    find->addWidget(cbxType, 0, 5);
    // Row 0 holds the dates, the type and the number in columns 0 to 7; row 1 holds the four text
    // filters in columns 0 to 7 and the find button in column 8.
    line(edtNUMBER, "edtNUMBER", "号    码：", 0, 6);
    line(edtCREATEUSER, "edtCREATEUSER", "通话人：", 1, 0);
    line(edtCODE, "edtCODE", "卡  号：", 1, 2);
    line(edtNAME, "edtNAME", "姓  名：", 1, 4);
    line(edtT_L_SHOP, "edtT_L_SHOP", "门  店：", 1, 6);
    auto *btnFind = new QPushButton(QStringLiteral("查询(&F)"), pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    find->addWidget(btnFind, 1, 8);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_CallRecord::btnFindClick);

    grdData = new GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setToolTip(QStringLiteral("CTRL和SHIFT键可以用来多选数据，多选后可批量删除、群发短信、批量修改数据等。\n"
                                       "拖动EXCEL文件至网格，可以直接导入数据。"));
    connect(grdData->Table(), &QTableView::clicked, this, &TfrmF_CallRecord::grdDataClick);
    auto *pnlRemark = new QGroupBox(QStringLiteral("通话备注"), this);
    pnlRemark->setObjectName(QStringLiteral("pnlRemark"));
    mmoREMARK = new QPlainTextEdit(pnlRemark);
    mmoREMARK->setObjectName(QStringLiteral("mmoREMARK"));
    // Filled from the current row's REMARK by ShowRemark and never edited here.
    mmoREMARK->setReadOnly(true);
    mmoREMARK->setMaximumHeight(80);
    (new QVBoxLayout(pnlRemark))->addWidget(mmoREMARK);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(barList);
    layout->addWidget(pnlFind);
    layout->addWidget(grdData, 1);
    layout->addWidget(pnlRemark);
}

void TfrmF_CallRecord::btnFindClick()
{
    CallListFilter filter;
    filter.callType = cbxType->currentText();
    filter.from = edtS->date();
    filter.to = edtE->date();
    filter.number = edtNUMBER->text();
    filter.shopName = edtT_L_SHOP->text();
    filter.operatorName = edtCREATEUSER->text();
    filter.code = edtCODE->text();
    filter.name = edtNAME->text();
    // Stores the built SQL so that Refresh and a successful delete rerun the same filter.
    lastQuery = CallListQuery(filter, AppInfo.GetString(QStringLiteral("ShopPri")));
    LoadData();
}

void TfrmF_CallRecord::LoadData()
{
    QString error;
    // On a failed read the remark hookup below is skipped.
    if (!pData->DBSQL(lastQuery, error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("读取数据失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return;
    }
    // Connected on every load rather than once; Qt::UniqueConnection keeps repeated loads from
    // stacking duplicate connections on the same selection model.
    connect(grdData->Table()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmF_CallRecord::ShowRemark, Qt::UniqueConnection);
    // Shows the remark for whatever row is current after the reload.
    ShowRemark();
}

void TfrmF_CallRecord::ShowRemark()
{
    mmoREMARK->setPlainText(CurrentValue(QStringLiteral("REMARK")));
}

QString TfrmF_CallRecord::CurrentValue(const QString &field) const
{
    // When the table has no current index, the row passed here is -1.
    return RowValue(grdData, grdData->Table()->currentIndex().row(), field);
}

QStringList TfrmF_CallRecord::SelectedValues(const QString &field) const
{
    QStringList values;
    // One value per selected row, in the order SelectedRows returns them; with no selection the
    // list is empty.
    for (const int row : grdData->SelectedRows())
        values << RowValue(grdData, row, field);
    return values;
}

void TfrmF_CallRecord::grdDataClick(const QModelIndex &index)
{
    // Both conditions must hold: the clicked column is RECORD, compared without case, and that
    // row's RECORD is exactly "1".
    if (ClickedField(grdData, index).compare(QStringLiteral("RECORD"), Qt::CaseInsensitive) != 0
        || RowValue(grdData, index.row(), QStringLiteral("RECORD")) != QStringLiteral("1"))
        return;
    RequestPlayRecord(RowValue(grdData, index.row(), QStringLiteral("ID")));
}

void TfrmF_CallRecord::btnCopyClick()
{
    QApplication::clipboard()->setText(CurrentValue(QStringLiteral("NUMBER")));
}

void TfrmF_CallRecord::btnCallBackClick()
{
    RequestDial({CurrentValue(QStringLiteral("NUMBER"))});
}

void TfrmF_CallRecord::btnSmsClick()
{
    // The numbers of all selected rows go through CallSmsMobiles before the SMS window opens.
    OpenSmsWindow(CallSmsMobiles(SelectedValues(QStringLiteral("NUMBER"))));
}

void TfrmF_CallRecord::btnDeleteClick()
{
    // The right is checked before anything else; an empty selection then returns silently, without
    // the confirmation prompt.
    if (!AllowedOrWarned(ModuleRight::Delete(kForm)))
        return;
    const QStringList ids = SelectedValues(QStringLiteral("ID"));
    if (ids.isEmpty()
        || !AskYesNo(QStringLiteral("确定要删除选中通话记录？"), QStringLiteral("提示"), BoxIcon::Warning, true))
        return;
    QString error;
    // The delete runs on WorkDB, not on pData; on success LoadData reruns lastQuery so the removed
    // rows disappear before the success message.
    if (!WorkDB->doSQL(DeleteCallsSql(ids), error)) {
        ShowWarning(ServerProtocol::FailureText(QStringLiteral("通话记录删除失败，请联系管理员！"), error),
                    QStringLiteral("提示"));
        return;
    }
    LoadData();
    ShowInfo(QStringLiteral("通话记录删除成功！"), QStringLiteral("提示"));
}

void TfrmF_CallRecord::btnSaveStyleClick()
{
    // Saving a style needs the right kForm + "_STYLE", not the delete right.
    if (AllowedOrWarned(kForm + QStringLiteral("_STYLE")))
        SaveGridStyle(grdData, ModName);
}

void TfrmF_CallRecord::btnSetNowColStyleClick()
{
    if (AllowedOrWarned(kForm + QStringLiteral("_STYLE")))
        EditFocusedColumnStyle(grdData, ModName);
}
