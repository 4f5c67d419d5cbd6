/*
 * Runs the operator's shift handover form: it reads the shift's window and the carried balance,
 * loads the detail grids and the handover history, fills the figures from the calculating
 * procedure and totals them, and stores the handover with PRO_JBSUM once no business is found
 * after the window. The constructor calls ReadShift, LoadDetails, LoadHistory and
 * ReadProcedureFigures in that order, because the queries need StartTime and EndTime and the
 * totals need LASTAMT. figures_ holds every value by column name and edits_ the widget that shows
 * it; the entered amounts flow from their edits into figures_, and ComputeTotals refreshes the
 * derived ones. The history page reprints a handover or cancels the latest one.
 */
#include "figures/forms/F_CalcSum.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/Privileges.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "core/data/Utils.h"
#include "core/shell/Forms.h"
#include "figures/CalcSum.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "report/ReceiptPrint.h"
#include "report/forms/ReportNotices.h"
#include "screens/DictGrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_CalcSum);

namespace {

QString UserId()
{
    return AppInfo.GetString(QStringLiteral("UserID"));
}

GridView *ReadOnlyGrid(QWidget *owner, const QString &name)
{
    auto *grid = new GridView(owner);
    grid->setObjectName(name);
    grid->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->Table()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return grid;
}

QString FocusedText(DBPkg *data, const QString &field)
{
    DataSet *rows = data->GetDS();
    // Empty when the data set is closed or has no rows, which the callers take to mean that
    // nothing is selected.
    return rows->Active() && !rows->IsEmpty() ? rows->FieldByName(field).AsString() : QString();
}

// An amount the operator enters, shown like the figures around it.
MoneyEdit *EnteredAmountEdit(QWidget *page)
{
    auto *edit = new MoneyEdit(page);
    edit->SetShownAs(MoneyFigureText);
    return edit;
}

QDateTime FocusedTime(DBPkg *data, const QString &field)
{
    // Called only after FocusedText has found an ID, so the data set has a current row.
    return data->GetDS()->FieldByName(field).AsDateTime();
}

}   // namespace

TfrmF_CalcSum::TfrmF_CalcSum(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_CalcSum"), parent)
{
    setWindowTitle(QStringLiteral("交班统计"));
    ApplyFormLook(this);
    printer = std::make_unique<ReceiptPrinter>(*this, QString());

    lblShiftTime = new QLabel(this);
    lblShiftTime->setObjectName(QStringLiteral("lblShiftTime"));
    lblUserName = new QLabel(this);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->addTab(BuildFiguresPage(), QStringLiteral("交班统计"));
    pgcMain->addTab(BuildHistoryPage(), QStringLiteral("历史交班明细"));
    // The pointers' order must match ShiftDetailTabs, because tab i fills *details[i]; GridPage
    // takes a pointer reference and sets these members.
    DBPkg **details[] = {&pClient, &pCharge, &pCost, &pChangeCard, &pBack, &pCash};
    for (int i = 0; i < ShiftDetailTabs().size(); ++i) {
        const ShiftDetailTab &tab = ShiftDetailTabs().at(i);
        pgcMain->addTab(GridPage(QStringLiteral("grd") + QString::fromLatin1(tab.module),
                                 QString::fromLatin1(tab.module), *details[i]),
                        QString::fromUtf8(tab.caption));
    }
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("当班时间："), this));
    header->addWidget(lblShiftTime);
    header->addSpacing(24);
    header->addWidget(new QLabel(QStringLiteral("交班员工："), this));
    header->addWidget(lblUserName);
    header->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(pgcMain, 1);
    resize(760, 560);

    ReadShift();
    LoadDetails();
    LoadHistory();
    // With no earlier handover, ReadShift leaves StartTime empty, so the detail and history
    // queries above run with no lower bound; only the procedure call and the stored handover get
    // kFirstShiftStart.
    if (StartTime.isEmpty())
        StartTime = kFirstShiftStart;
    ReadProcedureFigures();
    pgcMain->setCurrentIndex(0);
    ShowFigures();
    // The upload edit starts at the ALLAMT that ShowFigures has just computed; the cast needs
    // UPLOAD's edit to be a MoneyEdit, which only Entered figures get.
    qobject_cast<MoneyEdit *>(edits_.value(QStringLiteral("UPLOAD")))
        ->SetValue(figures_.value(QStringLiteral("ALLAMT")));
}

TfrmF_CalcSum::~TfrmF_CalcSum() = default;

QWidget *TfrmF_CalcSum::BuildFiguresPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabFigures"));
    QGroupBox *groups[] = {new QGroupBox(QStringLiteral("当班营业额"), page),
                           new QGroupBox(QStringLiteral("其它营业额"), page)};
    QFormLayout *forms[] = {new QFormLayout(groups[0]), new QFormLayout(groups[1])};
    for (const HandoverFigure &figure : HandoverFigures()) {
        // Only Entered figures get a writable MoneyEdit wired to FigureEdited; every other figure
        // is a read-only edit that ShowFigures fills.
        QLineEdit *edit = figure.source == FigureSource::Entered ? EnteredAmountEdit(page) : new QLineEdit(page);
        edit->setObjectName(QStringLiteral("edt") + QLatin1String(figure.name));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setReadOnly(figure.source != FigureSource::Entered);
        if (figure.source == FigureSource::Entered)
            connect(edit, &QLineEdit::textChanged, this, &TfrmF_CalcSum::FigureEdited);
        edits_.insert(QLatin1String(figure.name), edit);
        // Each figure starts at a default Currency, so a lookup by name finds an entry even when
        // the procedure returns no such column.
        figures_.insert(QLatin1String(figure.name), Currency());
        // group indexes forms, so it must be 0 or 1.
        forms[figure.group]->addRow(QString::fromUtf8(figure.caption), edit);
    }
    btnOK = DialogButton(page, QStringLiteral("btnOK"), QStringLiteral("确定交班[&O]"));
    auto *btnCancel = DialogButton(page, QStringLiteral("btnCancel"), QStringLiteral("取消交班[&C]"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CalcSum::btnOKClick);
    // This button closes the form with mrCancel; a stored handover is cancelled from the history
    // page.
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto *columns = new QHBoxLayout;
    columns->addWidget(groups[0]);
    columns->addWidget(groups[1]);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(columns, 1);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    return page;
}

QWidget *TfrmF_CalcSum::BuildHistoryPage()
{
    auto *page = GridPage(QStringLiteral("grdJB"), QStringLiteral("VIW_T_L_JBSUM"), pJB);
    // GridPage puts the data package in pJB; the grid is found again by its object name so that a
    // pointer to it can be kept.
    grdJB = page->findChild<GridView *>(QStringLiteral("grdJB"));
    auto *btnCancelJB = DialogButton(page, QStringLiteral("btnCancelJB"), QStringLiteral("取消选中交班"));
    auto *btnPrintJB = DialogButton(page, QStringLiteral("btnPrintJB"), QStringLiteral("打印交班数据"));
    connect(btnCancelJB, &QPushButton::clicked, this, &TfrmF_CalcSum::btnCancelJBClick);
    connect(btnPrintJB, &QPushButton::clicked, this, &TfrmF_CalcSum::btnPrintJBClick);
    // Inserting at index 0 of the page's vertical layout puts the buttons above the grid.
    static_cast<QVBoxLayout *>(page->layout())->insertLayout(0, ButtonRow({btnCancelJB, btnPrintJB}));
    return page;
}

QWidget *TfrmF_CalcSum::GridPage(const QString &name, const QString &module, DBPkg *&data)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    GridView *grid = ReadOnlyGrid(page, name);
    layout->addWidget(grid);
    // The package is stored through the reference, so the caller's member, a detail pointer or
    // pJB, receives it.
    data = CreateDictGrid(this, module, grid);
    return page;
}

void TfrmF_CalcSum::ReadShift()
{
    QString error;
    // Only a successful query with a row moves the start to the latest handover's ENDDATE and
    // carries its NEWLAST in as LASTAMT.
    if (WorkDB->DBSQL(LatestHandoverQuery(UserId()), error) && !WorkDB->GetDS()->IsEmpty()) {
        StartTime = ShiftTimeText(WorkDB->GetDS()->FieldByName(QStringLiteral("ENDDATE")).AsDateTime());
        figures_.insert(QStringLiteral("LASTAMT"),
                        WorkDB->GetDS()->FieldByName(QStringLiteral("NEWLAST")).AsCurrency());
    }
    // EndTime comes from the server's clock, so the window and the later business checks use the
    // database's time.
    if (WorkDB->DBSQL(QStringLiteral("select getdate()"), error) && !WorkDB->GetDS()->IsEmpty())
        EndTime = ShiftTimeText(WorkDB->GetDS()->FieldAt(0).AsDateTime());
    lblShiftTime->setText(ShiftWindowText(StartTime, EndTime));
    lblUserName->setText(AppInfo.GetString(QStringLiteral("UserName")));
}

void TfrmF_CalcSum::LoadDetails()
{
    DBPkg *details[] = {pClient, pCharge, pCost, pChangeCard, pBack, pCash};
    for (int i = 0; i < ShiftDetailTabs().size(); ++i)
        details[i]->DBSQL(ShiftDetailQuery(ShiftDetailTabs().at(i), StartTime, EndTime, UserId()), LastErrMsg);
}

void TfrmF_CalcSum::LoadHistory()
{
    pJB->DBSQL(HandoverHistoryQuery(IsAdminUser(), UserId()), LastErrMsg);
}

void TfrmF_CalcSum::ReadProcedureFigures()
{
    QString error;
    // On failure or an empty result the procedure figures keep their defaults.
    if (!WorkDB->DBSQL(CalcSumCall(StartTime, EndTime, UserId()), error) || WorkDB->GetDS()->IsEmpty())
        return;
    DataSet *row = WorkDB->GetDS();
    // Only Procedure figures are copied, and only when the result has a column of that name;
    // LASTAMT and the entered and computed figures are left alone.
    for (const HandoverFigure &figure : HandoverFigures())
        if (figure.source == FigureSource::Procedure && row->FindField(QLatin1String(figure.name)) >= 0)
            figures_.insert(QLatin1String(figure.name), row->FieldByName(QLatin1String(figure.name)).AsCurrency());
}

void TfrmF_CalcSum::ShowFigures()
{
    // Entered edits are skipped, because setting their text would fire textChanged and run
    // FigureEdited again.
    ComputeTotals(figures_);
    for (const HandoverFigure &figure : HandoverFigures())
        if (figure.source != FigureSource::Entered)
            edits_.value(QLatin1String(figure.name))
                ->setText(FigureText(figure, figures_.value(QLatin1String(figure.name))));
}

void TfrmF_CalcSum::FigureEdited()
{
    // Both entered amounts are read again whenever either one changes.
    for (const QString &name : {QStringLiteral("OTHERIN"), QStringLiteral("UPLOAD")})
        figures_.insert(name, qobject_cast<MoneyEdit *>(edits_.value(name))->Value());
    ShowFigures();
}

// A failed check counts as business after the shift.
bool TfrmF_CalcSum::BusinessAfterShift()
{
    QString error;
    // Stops at the first query that fails or returns a row.
    for (const QString &sql : BusinessAfterQueries(UserId(), EndTime))
        if (!WorkDB->DBSQL(sql, error) || !WorkDB->GetDS()->IsEmpty())
            return true;
    return false;
}

void TfrmF_CalcSum::btnOKClick()
{
    if (BusinessAfterShift()) {
        ShowWarning(CalcSumText::BusinessAfter);
        return;
    }
    if (!AskOkCancel(CalcSumText::Confirm))
        return;
    // A new ID for each attempt; after saving, the printer prints by the same ID.
    const QString id = NewRecordId();
    QString error;
    if (!WorkDB->doSQL(
            JbSumCall({id, AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")), UserId(), StartTime, EndTime}, figures_),
            error)) {
        // The procedure refuses when the business changed since the form
        // opened; the server, an operator who is not the session's.
        if (WorkDB->LastErrorKind() == ErrorKind::ProcedureRefusal && RefusalOf(error) == RefusalKind::None)
            ShowWarning(CalcSumText::BusinessAfter);
        else
            ShowError(ServerProtocol::FailureText(CalcSumText::Failed, error));
        return;
    }
    // The button is disabled after the store so that a further click cannot store again; the print
    // runs after the success message, and its outcome is only reported.
    btnOK->setEnabled(false);
    ShowInfo(CalcSumText::Done);
    AnswerModalAccepted();
    ShowReportOutcome(printer->PrintAfterSave(id));
    SetModalResult(mrOk);
}

void TfrmF_CalcSum::btnCancelJBClick()
{
    // The privilege is checked before the selected row is looked at.
    if (!HasPrivilege(UserId(), ScreenRight::kHandoverCancel)) {
        ShowWarning(CalcSumText::NoRight);
        return;
    }
    const QString id = FocusedText(pJB, QStringLiteral("ID"));
    if (id.isEmpty())
        return;
    const QString user = FocusedText(pJB, QStringLiteral("CREATEUSER"));
    const QDateTime createDate = FocusedTime(pJB, QStringLiteral("CREATEDATE"));
    QString error;
    // The check uses the row's creator, not the session's user, and a failed query is treated as a
    // later handover.
    if (!WorkDB->DBSQL(LaterHandoverQuery(id, user, FocusedTime(pJB, QStringLiteral("ENDDATE"))), error)
        || !WorkDB->GetDS()->IsEmpty()) {
        ShowWarning(CalcSumText::OnlyLatest);
        return;
    }
    if (!AskOkCancel(CalcSumText::CancelQuestion, QStringLiteral("提示"), BoxIcon::Warning, true))
        return;
    // The delete is followed by a look-up of the same ID; a failure of either reports the error.
    if (!WorkDB->doSQL(CancelHandoverStatement(id), error) || !WorkDB->DBSQL(HandoverLeftQuery(id), error)) {
        ShowError(ServerProtocol::FailureText(CalcSumText::Failed, error));
        return;
    }
    // A handover stored meanwhile keeps this one.
    if (!WorkDB->GetDS()->IsEmpty()) {
        ShowWarning(CalcSumText::OnlyLatest);
        return;
    }
    // The log uses kind 3 and the creation time read before the row was deleted.
    WriteOperLog(3, CancelHandoverLogText(createDate));
    ShowInfo(CalcSumText::Cancelled);
    // Only the history is reloaded; the figures page keeps the LASTAMT read when the form opened.
    LoadHistory();
}

void TfrmF_CalcSum::btnPrintJBClick()
{
    const QString id = FocusedText(pJB, QStringLiteral("ID"));
    // Previews the selected handover for reprinting; nothing happens when no row is selected.
    if (!id.isEmpty())
        ShowReportOutcome(printer->Preview(id));
}
