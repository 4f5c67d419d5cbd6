/*
 * Edits a report module's find rows in a grid and its report query in a text box. btnFindClick
 * loads both for the module typed in edtMOD and records that module in foundModule_ only on
 * success. btnSaveClick needs foundModule_, and new grid rows take it as their MOD. A save sends
 * one batch built from the module, mmo1's text and the grid rows, and merges the change log only
 * after the batch succeeds. The right is checked once, on first show, and the screen closes itself
 * if it is refused.
 */
#include "screens/forms/F_ReportSet.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/GridCommands.h"
#include "screens/ReportQuery.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_ReportSet);

namespace {

// Column order of the find grid; each column's caption is its own field name.
const char *const kFindColumns[] = {"MOD",     "COL",       "LBL",   "TYPE",          "SEQ",
                                    "CONTROL", "CONDITION", "WIDTH", "SHOWINFASTFIND"};

GridLayout FindLayout()
{
    GridLayout layout;
    for (const char *column : kFindColumns) {
        GridColumn c;
        c.fieldName = QString::fromLatin1(column);
        c.caption = c.fieldName;
        c.visible = true;
        layout.order << int(layout.columns.size());
        layout.columns << c;
    }
    return layout;
}

// Sets only the object name and text; callers connect the click themselves. Auto-default is off,
// so the button does not become the form's default button.
QPushButton *Button(QWidget *owner, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, owner);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}   // namespace

TfrmF_ReportSet::TfrmF_ReportSet(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_ReportSet"), parent)
{
    setWindowTitle(QStringLiteral("报表设置"));
    pFind = new DBPkg(this);
    pFind->SetConn(MainConn);
    // A new find row gets its record ID and the module shown.
    connect(pFind->qry, &DataSet::RowAppended, this, [this] {
        // A fresh ID for every appended row. MOD is the last module found, which is empty before a
        // successful find.
        pFind->qry->FieldByName(QStringLiteral("ID")).SetValue(NewRecordId());
        pFind->qry->FieldByName(QStringLiteral("MOD")).SetValue(foundModule_);
    });
    BuildControls();
    ApplyFormLook(this);
    resize(900, 600);
}

void TfrmF_ReportSet::BuildControls()
{
    edtMOD = new QLineEdit(this);
    edtMOD->setObjectName(QStringLiteral("edtMOD"));
    edtLBL = new QLineEdit(this);
    edtLBL->setObjectName(QStringLiteral("edtLBL"));
    QPushButton *btnFind = Button(this, "btnFind", QStringLiteral("查询"));
    QPushButton *btnSave = Button(this, "btnSave", QStringLiteral("保存SQL"));
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_ReportSet::btnFindClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmF_ReportSet::btnSaveClick);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("MOD:"), this));
    top->addWidget(edtMOD);
    top->addWidget(new QLabel(QStringLiteral("LBL:"), this));
    top->addWidget(edtLBL);
    top->addWidget(btnFind);
    top->addWidget(btnSave);

    grdFind = new GridView(this);
    grdFind->setObjectName(QStringLiteral("grdFind"));
    grdFind->SetModel(pFind->ds);
    grdFind->SetLayout(FindLayout());
    QPushButton *btnAppend = Button(this, "btnAppendFind", QStringLiteral("新增"));
    QPushButton *btnRemove = Button(this, "btnDeleteFind", QStringLiteral("删除"));
    connect(btnAppend, &QPushButton::clicked, this, [this] {
        // Append needs an open set; delete also needs a current row.
        if (pFind->qry->Active())
            pFind->qry->Append();
    });
    connect(btnRemove, &QPushButton::clicked, this, [this] {
        if (pFind->qry->Active() && !pFind->qry->IsEmpty())
            pFind->qry->Delete();
    });
    auto *navigator = new QHBoxLayout;
    navigator->addWidget(btnAppend);
    navigator->addWidget(btnRemove);
    navigator->addStretch();

    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pgcSQL"));
    mmo1 = new QPlainTextEdit(pages);
    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo2 = new QPlainTextEdit(pages);
    mmo2->setObjectName(QStringLiteral("mmo2"));
    pages->addTab(mmo1, QStringLiteral("原脚本"));
    pages->addTab(mmo2, QStringLiteral("更新后脚本"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdFind, 1);
    layout->addLayout(navigator);
    layout->addWidget(pages, 1);
}

void TfrmF_ReportSet::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // The check runs on the first show only, so later shows pass straight through.
    if (checked_)
        return;
    checked_ = true;
    // The close is queued, so a refusal takes effect after the show event has finished rather than
    // inside it.
    if (!AllowedOrWarned(ScreenRight::kReportSettings))
        QMetaObject::invokeMethod(
            this, [this] { SetModalResult(mrCancel); }, Qt::QueuedConnection);
}

void TfrmF_ReportSet::btnFindClick()
{
    mmo1->clear();
    // Cleared first, so a failed find leaves nothing that btnSaveClick would save.
    foundModule_.clear();
    const QString module = edtMOD->text();
    QString error;
    // Loads the find rows first, then the module's table row. The || stops at the first failure,
    // and that error is logged and shown; the module goes in as a quoted SQL literal.
    if (!pFind->DBSQL(QStringLiteral("select * from T_DD_LISTFIND where mod=") + QuotedStr(module), error)
        || !WorkDB->DBSQL(QStringLiteral("select * from T_DD_MOD_TABLE where mod=") + QuotedStr(module), error)) {
        LogDataError(QStringLiteral("报表设置读取失败：") + error);
        ShowError(ServerProtocol::FailureText(QStringLiteral("数据读取失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return;
    }
    foundModule_ = module;
    // The module row is read from WorkDB's data set; if there is no row, mmo1 stays empty.
    DataSet *row = WorkDB->GetDS();
    if (!row->IsEmpty())
        mmo1->setPlainText(row->FieldByName(QStringLiteral("RPTSQL")).AsString());
}

void TfrmF_ReportSet::btnSaveClick()
{
    DataSet *rows = pFind->qry;
    // Nothing is saved before a successful find or while the grid's set is closed.
    if (foundModule_.isEmpty() || !rows->Active())
        return;
    // A pending grid edit is posted first so it is part of the batch.
    rows->CheckBrowseMode();
    QString error;
    if (WorkDB->doSQL(ReportSetSaveBatch(foundModule_, mmo1->toPlainText(), rows), error)) {
        // The change log is merged only on success, so after a failed save the grid's changes stay
        // pending for another try.
        rows->MergeChangeLog();
        ShowInfo(QStringLiteral("保存成功！"), QStringLiteral("提示"));
        return;
    }
    LogDataError(QStringLiteral("报表设置保存失败：") + error);
    ShowError(ServerProtocol::FailureText(QStringLiteral("保存失败，请联系管理员！"), error), QStringLiteral("错误"));
}
