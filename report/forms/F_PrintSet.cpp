/*
 * Lists print templates in a table and runs the actions on the focused row. New and edit pass an
 * ID through Param to the edit dialog. Delete runs a SQL delete and writes a log entry. Preview
 * fills the report's master and detail sources with sample rows and loads the stored template
 * bytes. Design hands the template to a designer form looked up by class name. Every action reads
 * the table's hidden ID and MOD cells through Focused, after HasFocusedRow has confirmed there is
 * a current row. LoadList rebuilds the table after each change and keeps the focus on the same ID
 * where it can.
 */
#include "report/forms/F_PrintSet.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/Privileges.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/Forms.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "report/PrintDesigner.h"
#include "report/PrintSetHandover.h"
#include "report/PrintStore.h"
#include "report/QuorvelReportStyle.h"
#include "report/forms/ReportNotices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_PrintSet);

namespace {

// The list's columns; ID and MOD are kept hidden.
enum PrintColumn { colCODE, colNAME, colBDEFAULT, colID, colMOD };

// Each form owns three of these packages, all bound to the main connection, so that list and
// sample queries each keep their own result set.
std::unique_ptr<DBPkg> NewPkg(QObject *form)
{
    auto data = std::make_unique<DBPkg>(form);
    data->SetConn(MainConn);
    return data;
}

// Enabled and selectable but not editable, so a double click opens the edit dialog instead of
// editing the cell text.
QTableWidgetItem *ReadOnlyCell(const QString &text)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return cell;
}

// Without ItemIsUserCheckable the tick is shown but the user cannot toggle it; the default flag
// changes only through the edit dialog.
QTableWidgetItem *TickCell(bool ticked)
{
    auto *cell = ReadOnlyCell(QString());
    cell->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return cell;
}

}

// pPrint and pPrintD are bound to the report as master and detail sources, so the sample queries
// run in btnPreviewClick feed the preview directly.
TfrmF_PrintSet::TfrmF_PrintSet(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_PrintSet"), parent), pData(NewPkg(this)), pPrint(NewPkg(this)),
      pPrintD(NewPkg(this))
{
    setWindowTitle(QStringLiteral("打印模版设置"));
    // ModName names the table these templates are kept in.
    ParamSelf.Insert(QStringLiteral("ModName"), QStringLiteral("T_F_PRINT"));
    rptPrint = new TQuorvelReportStyle(this);
    rptPrint->setObjectName(QStringLiteral("rptPrint"));
    rptPrint->MasterSource = pPrint->GetDS();
    rptPrint->DataSource = pPrintD->GetDS();

    auto *bar = new QHBoxLayout;
    // Each button gets an object name and a click handler; the buttons appear in the bar in the
    // order they are added.
    const auto addButton = [this, bar](const char *name, const QString &caption, auto handler) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        bar->addWidget(button);
        connect(button, &QPushButton::clicked, this, handler);
    };
    addButton("btnNew", QStringLiteral("新增[&N]"), [this] { OpenEdit(QString()); });
    addButton("btnEdit", QStringLiteral("修改[&E]"), [this] {
        if (HasFocusedRow())
            OpenEdit(Focused(colID));
    });
    addButton("btnDelete", QStringLiteral("删除[&D]"), [this] { btnDeleteClick(); });
    addButton("btnDesign", QStringLiteral("设计[&S]"), [this] {
        if (!HasFocusedRow())
            return;
        // The design request is written into Param before the designer is created, so that form
        // can read which template it is opening.
        PrintDesignRequest{Focused(colID)}.ToParam(Param);
        PrintDesign(Focused(colID));
    });
    addButton("btnPreview", QStringLiteral("预览[&V]"), [this] { btnPreviewClick(); });
    addButton("btnExit", QStringLiteral("退出[&E]"), [this] { close(); });
    bar->addStretch();

    // Five columns, one for each PrintColumn value; ID and MOD are hidden but still read by every
    // action.
    grdData = new QTableWidget(0, 5, this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setHorizontalHeaderLabels({QStringLiteral("模块"), QStringLiteral("名称"), QStringLiteral("默认"),
                                        QStringLiteral("ID"), QStringLiteral("MOD")});
    grdData->setColumnHidden(colID, true);
    grdData->setColumnHidden(colMOD, true);
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->horizontalHeader()->setStretchLastSection(true);
    grdData->verticalHeader()->hide();
    connect(grdData, &QTableWidget::cellDoubleClicked, this, [this] {
        if (HasFocusedRow())
            OpenEdit(Focused(colID));
    });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(grdData);
    resize(640, 420);
    ApplyFormLook(this);
    // The list is loaded in the constructor, after the table exists, so the form opens already
    // filled.
    LoadList();
}

TfrmF_PrintSet::~TfrmF_PrintSet() = default;

int TfrmF_PrintSet::exec()
{
    // The settings form opens the manager too, not only the menu.
    if (!HasPrivilege(CurrentOperatorId(), ScreenRight::kPrintTemplates)) {
        ShowWarning(QStringLiteral("您无权限打开此模块！"));
        return mrCancel;
    }
    return TfrmBaseFormStyle::exec();
}

void TfrmF_PrintSet::LoadList()
{
    // The focused ID is saved before the rows are cleared, so the same template can be focused
    // again after the reload.
    const QString focusedId = HasFocusedRow() ? Focused(colID) : QString();
    grdData->setRowCount(0);
    QString error;
    // If the query fails, the table stays empty, because it has already been cleared.
    if (!pData->DBSQL(PrintListSql(), error))
        return;
    DataSet *rows = pData->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int row = grdData->rowCount();
        grdData->insertRow(row);
        grdData->setItem(row, colCODE, ReadOnlyCell(rows->FieldByName(QStringLiteral("CODE")).AsString()));
        grdData->setItem(row, colNAME, ReadOnlyCell(rows->FieldByName(QStringLiteral("NAME")).AsString()));
        grdData->setItem(row, colBDEFAULT, TickCell(rows->FieldByName(QStringLiteral("BDEFAULT")).AsInteger() == 1));
        grdData->setItem(row, colID, ReadOnlyCell(rows->FieldByName(QStringLiteral("ID")).AsString()));
        grdData->setItem(row, colMOD, ReadOnlyCell(rows->FieldByName(QStringLiteral("MOD")).AsString()));
        // Row 0 takes the focus first, and a later row whose ID matches the saved one takes it
        // over. With no earlier focus, the first row ends up focused.
        if (rows->FieldByName(QStringLiteral("ID")).AsString() == focusedId || row == 0)
            grdData->setCurrentCell(row, colCODE);
    }
}

bool TfrmF_PrintSet::HasFocusedRow() const
{
    // currentRow is -1 when nothing is current, so this guards every Focused call, which reads the
    // item without checking it.
    return grdData->currentRow() >= 0 && grdData->currentRow() < grdData->rowCount();
}

QString TfrmF_PrintSet::Focused(int column) const
{
    return grdData->item(grdData->currentRow(), column)->text();
}

void TfrmF_PrintSet::OpenEdit(const QString &printSetId)
{
    // An empty ID tells the edit dialog to create a new template. The list is reloaded only when
    // the dialog ended with OK.
    PrintSetRequest{printSetId}.ToParam(Param);
    ShowFormModal(QStringLiteral("TfrmF_PrintSetEdit"));
    if (ModalAccepted())
        LoadList();
}

void TfrmF_PrintSet::btnDeleteClick()
{
    if (!HasFocusedRow())
        return;
    // System templates, as identified by their MOD value, are refused before the confirmation
    // question is asked.
    if (IsSystemTemplate(Focused(colMOD))) {
        ShowWarning(QStringLiteral("系统样式，不允许删除！"));
        return;
    }
    if (!AskOkCancel(QStringLiteral("确定要执行此操作？"), QStringLiteral("警告")))
        return;
    // The name is read before the delete and reload, because the reload removes the row and moves
    // the focus to another one.
    const QString name = Focused(colNAME);
    QString error;
    if (!WorkDB->doSQL(DeletePrintSql(Focused(colID)), error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("删除数据失败，请联系管理员！"), error));
        return;
    }
    LoadList();
    WriteOperLog(3, QStringLiteral("删除了打印样式[") + name + QLatin1Char(']'));
}

void TfrmF_PrintSet::btnPreviewClick()
{
    if (!HasFocusedRow())
        return;
    const QString mod = Focused(colMOD);
    if (IsSystemTemplate(mod)) {
        ShowWarning(QStringLiteral("该样式此处无法预览！"));
        return;
    }
    // Sample rows; a failed query (or a name that is no print source)
    // leaves the source empty and is not reported.
    QString error;
    const QString masterSql = SampleMasterSql(mod), detailSql = SampleDetailSql(mod);
    // An empty SQL for this module, or a failed query, closes the dataset, so the report gets an
    // empty source instead of rows left over from an earlier preview.
    if (masterSql.isEmpty() || !pPrint->DBSQL(masterSql, error))
        pPrint->GetDS()->Close();
    if (detailSql.isEmpty() || !pPrintD->DBSQL(detailSql, error))
        pPrintD->GetDS()->Close();
    QByteArray bytes;
    // Failed and NoRow end the preview silently. NoData means the row exists but has no designed
    // layout yet.
    switch (ReadTemplateData(*WorkDB, PrintTemplateSql(Focused(colID)), bytes)) {
    case TemplateRead::Failed:
    case TemplateRead::NoRow:
        return;
    case TemplateRead::NoData:
        ShowWarning(QStringLiteral("打印样式数据为空，请先设计！"));
        return;
    case TemplateRead::Bytes:
        break;
    }
    // Load notices are shown even on failure, and the preview goes on only when loading is Done.
    const ReportOutcome loaded = rptPrint->LoadFromStream(bytes);
    ShowReportOutcome(loaded);
    if (!loaded.Done)
        return;
    AddVarList(*rptPrint);
    // Variables are added to the report after the template has loaded. The preview is then started
    // with allprint turned off.
    rptPrint->allprint = false;
    ShowReportOutcome(rptPrint->PrintQvReportPreview(true, nullptr));
}

void TfrmF_PrintSet::PrintDesign(const QString &id)
{
    PrintDesignHandOver handOver;
    // The hand-over is built before the designer is created, so a read failure never opens an
    // empty designer.
    if (!BuildDesignHandOver(id, Focused(colMOD), handOver)) {
        ShowError(QStringLiteral("读取打印样式失败，请联系管理员！"));
        return;
    }
    std::unique_ptr<QDialog> designer;
    try {
        // The designer is created by class name through the form registry; if that class is not
        // registered, the exception text is shown to the user.
        designer.reset(FindFormClass(kPrintDesignerClass).create(this));
    } catch (const ClassNotFoundError &error) {
        ShowError(QString::fromUtf8(error.what()));
        return;
    }
    // The unique_ptr owns the dialog, so delete-on-close is turned off to keep Qt from deleting it
    // a second time when it closes.
    designer->setAttribute(Qt::WA_DeleteOnClose, false);
    auto *taker = dynamic_cast<IPrintTemplateDesigner *>(designer.get());
    if (!taker) {
        ShowError(kPrintDesignerClass + QStringLiteral(" 不能设计打印样式"));
        return;
    }
    // The hand-over is moved into the designer only after the cast has confirmed that the form
    // implements the designer interface.
    taker->TakeHandOver(std::move(handOver));
    designer->exec();
}
