/*
 * Shows the SMS send log in a grid filled by a query built from the date range, mobile number and
 * state boxes, and deletes selected rows. The constructor builds the filter bar and grid, binds
 * the grid's data package, then runs a first query with today in both date boxes. Deleting passes
 * the selection through DeletableSelection, which drops rows whose CREATEUSER is another operator
 * unless one of three screen rights is held. The remaining rows' IDs go into one delete statement
 * on WorkDB, and the grid is queried again once it succeeds.
 */
#include "services/forms/SmsLog.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/Privileges.h"
#include "core/data/ServerProtocol.h"
#include "platform/base/LogFile.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/DictGrid.h"
#include "screens/GridCommands.h"
#include "screens/GridExport.h"
#include "services/SmsBatch.h"
#include "services/forms/CallLists.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

TESSVIK_REGISTER_FORM(TfrmF_SmsLog);

namespace {

// A cleared date box shows its minimum as a blank: no date.
QDateEdit *ClearableDate(QWidget *parent, const char *name)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The minimum date doubles as the empty value: with special value text set, a box at its
    // minimum shows a blank, and DateOf reads that back as a null QDate.
    box->setMinimumDate(QDate(1900, 1, 1));
    box->setSpecialValueText(QStringLiteral(" "));
    box->setMinimumWidth(120);
    // Both boxes start at today, so the constructor's first query gets today as both ends of the
    // range.
    box->setDate(QDate::currentDate());
    return box;
}

// Holding any one of these rights lets the operator delete rows whose CREATEUSER is another
// operator.
const QStringList kOthersRowsRights{ScreenRight::kSmsLog, ScreenRight::kSmsSending, ScreenRight::kCouponSending};

QDate DateOf(const QDateEdit *box)
{
    // For example, a box cleared down to 1900-01-01 yields QDate(), while a box showing today
    // yields today.
    return box->date() == box->minimumDate() ? QDate() : box->date();
}

// Whether the operator deletes the rows another operator's run wrote; his
// own he always may.
bool DeletesOthersRows()
{
    // HasPrivilege is asked once per code, and any_of stops at the first code that is granted.
    const QString user = CurrentOperatorId();
    return std::any_of(kOthersRowsRights.cbegin(), kOthersRowsRights.cend(),
                       [&user](const QString &code) { return HasPrivilege(user, code); });
}

}

TfrmF_SmsLog::TfrmF_SmsLog(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_SmsLog"), parent)
{
    setWindowTitle(QStringLiteral("短信发送记录"));
    resize(1000, 600);
    BuildControls();
    // Called after BuildControls because grdData must already exist for the data package to bind
    // to it.
    pData = CreateDictGrid(this, ModName, grdData);
    ApplyFormLook(this);
    // Runs the query at once, so the form opens with today's log already shown.
    btnFindClick();
}

void TfrmF_SmsLog::BuildControls()
{
    auto *bar = new QHBoxLayout;
    edtS = ClearableDate(this, "edtS");
    edtE = ClearableDate(this, "edtE");
    edtMobile = new QLineEdit(this);
    edtMobile->setObjectName(QStringLiteral("edtMobile"));
    cbxState = new QComboBox(this);
    cbxState->setObjectName(QStringLiteral("cbxState"));
    cbxState->addItems({QStringLiteral("全部"), QStringLiteral("发送成功"), QStringLiteral("发送失败")});
    bar->addWidget(new QLabel(QStringLiteral("发送日期："), this));
    bar->addWidget(edtS);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(edtE);
    bar->addWidget(new QLabel(QStringLiteral("手机号码："), this));
    bar->addWidget(edtMobile);
    bar->addWidget(new QLabel(QStringLiteral("状态："), this));
    bar->addWidget(cbxState);
    // Creates a named button in the bar and connects its click to the handler; captions are UTF-8
    // literals, hence fromUtf8.
    const auto button = [&](const char *name, const char *caption, auto handler) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, handler);
        bar->addWidget(b);
    };
    button("btnFind", "查询(&F)", [this] { btnFindClick(); });
    button("btnDelete", "删除选中数据(&D)", [this] { btnDeleteClick(); });
    button("btnSaveStyle", "保存样式(&S)", [this] {
        // Saving the grid's layout needs the module's _STYLE right, T_L_SMSLOG_STYLE; when that
        // check fails nothing is saved.
        if (AllowedOrWarned(ModName + QStringLiteral("_STYLE")))
            SaveGridStyle(grdData, ModName);
    });
    button("btnExport", "导出(&E)", [this] { ExportGridToFile(grdData, windowTitle()); });
    button("btnExit", "退出(&E)", [this] { SetModalResult(mrCancel); });
    bar->addStretch();

    grdData = new GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    // Read-only, whole-row, Ctrl/Shift multi-selection lets several rows be deleted in one go.
    grdData->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->Table()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdData->Table()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->setToolTip(QStringLiteral("CTRL和SHIFT键可以用来多选数据，多选后可批量删除"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(grdData, 1);
}

void TfrmF_SmsLog::btnFindClick()
{
    SmsLogFilter filter;
    filter.from = DateOf(edtS);
    filter.to = DateOf(edtE);
    filter.mobile = edtMobile->text();
    // The combo's index is cast straight to SmsLogState, so the item order (all, sent, failed) has
    // to match that enum's order.
    filter.state = SmsLogState(cbxState->currentIndex());
    // A failed query keeps the rows shown and tells only the error log.
    QString error;
    if (!pData->DBSQL(SmsLogQuery(filter), error))
        LogDataError(QStringLiteral("短信发送记录查询失败：") + error);
}

QList<int> TfrmF_SmsLog::DeletableSelection() const
{
    QList<int> rows = grdData->SelectedRows();
    if (!DeletesOthersRows()) {
        const QString user = CurrentOperatorId();
        // Each row's CREATEUSER is compared exactly with the operator ID, letter case included.
        rows.removeIf([this, &user](int row) { return RowValue(grdData, row, QStringLiteral("CREATEUSER")) != user; });
    }
    return rows;
}

void TfrmF_SmsLog::btnDeleteClick()
{
    // The full selection is counted before filtering so that the difference counts others' rows: 5
    // selected with 2 of one's own gives rows.size() 2 and others 3.
    const qsizetype selected = grdData->SelectedRows().size();
    const QList<int> rows = DeletableSelection();
    // Checked before the empty-rows case so that an empty selection is not reported as other
    // operators' rows.
    if (selected == 0) {
        ShowWarning(QStringLiteral("未选择任何数据！"), QStringLiteral("提示"));
        return;
    }
    // Another operator's rows are left, and said to be.
    const qsizetype others = selected - rows.size();
    if (rows.isEmpty()) {
        ShowWarning(QStringLiteral("选中的%1行数据由其他操作员发送，只能删除自己发送的短信记录！").arg(others),
                    QStringLiteral("提示"));
        return;
    }
    // The note about skipped rows is added only when at least one selected row belongs to someone
    // else.
    const QString left = others == 0 ? QString() : QStringLiteral("\n其他操作员发送的%1行数据不会删除。").arg(others);
    if (!AskOkCancel(QStringLiteral("确定要删除选中的%1行数据？").arg(rows.size()) + left, QStringLiteral("提示"),
                     BoxIcon::Warning, true))
        return;
    QStringList ids;
    for (const int row : rows)
        ids << RowValue(grdData, row, QStringLiteral("ID"));
    // The result may be empty; an empty one is handled like a failed statement.
    const auto sql = DeleteSmsLogSql(ids);
    QString error;
    if (!sql || !WorkDB->doSQL(*sql, error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("数据删除失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return;
    }
    // Queries again so the deleted rows disappear before the success message.
    btnFindClick();
    ShowInfo(QStringLiteral("数据删除成功！"), QStringLiteral("提示"));
}
