/*
 * Builds the summary report form. The period radios and the two date edits feed SetPeriod, which
 * sets BeginDate and EndDate through PeriodOf and refreshes the card header. The shop and operator
 * lookups supply the ids for the query. Query runs SumCall on pData and copies the result into the
 * value labels of the card, keyed by cell text. Print and export both require a non-empty result:
 * print combines the pData row with a server-time row from pPrintD in the template, and export
 * writes the card's texts to a workbook and opens it. Clock, ExportPath and ExportOpener are
 * replaceable function-local statics.
 */
#include "figures/forms/F_Sum.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "core/data/Utils.h"
#include "platform/base/SystemRows.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "report/PrintStore.h"
#include "report/QuorvelReportStyle.h"
#include "report/forms/ReportNotices.h"
#include "screens/Binding.h"

#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_Sum);

namespace {

// Source of "now" for the default dates, the period presets and the query's period check; SetClock
// replaces it.
std::function<QDateTime()> &Clock()
{
    static std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

// A new file in the temporary folder, kept after the export.
QString NewExportPath()
{
    // QTemporaryFile replaces the XXXXXX part with a unique suffix. open() creates the file on
    // disk, and setAutoRemove(false) keeps the file after this object is destroyed at the end of
    // the function. An empty result means the file could not be created, which btnExportClick
    // reports.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("综合统计-XXXXXX.xlsx")));
    file.setAutoRemove(false);
    return file.open() ? file.fileName() : QString();
}

std::function<QString()> &ExportPath()
{
    static std::function<QString()> path = NewExportPath;
    return path;
}

std::function<bool(const QString &)> &ExportOpener()
{
    // Returns false when the desktop has no handler for the file; the export then only warns and
    // keeps the file.
    static std::function<bool(const QString &)> open = [](const QString &path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return open;
}

// The index of each caption is turned into a SumPeriod in SetPeriod, so this order must follow
// SumPeriod's order, with the date-range choice among them.
const char *const kPeriodCaptions[] = {"今天", "昨天", "近一周", "本月", "近30天", "按时间段"};

QLabel *CardLabel(QWidget *card, const CardCell &cell)
{
    auto *label = new QLabel(QString::fromUtf8(cell.text), card);
    // Cells are placed at absolute positions from CellGeometry, with no layout involved.
    const CellBox box = CellGeometry(cell);
    label->setGeometry(box.x, box.y, box.width, box.height);
    label->setFrameShape(QFrame::Box);
    switch (cell.kind) {
    case CardCellKind::Heading:
        label->setAutoFillBackground(true);
        label->setStyleSheet(QStringLiteral("background: #dbe5f1; font-weight: bold;"));
        break;
    case CardCellKind::Title:
        label->setAlignment(Qt::AlignCenter);
        break;
    case CardCellKind::Caption:
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case CardCellKind::Money:
    case CardCellKind::Count:
        // For value cells, the cell text is the result column's name. It becomes the label name as
        // "lbl" + text, and the visible text is cleared until a query fills it. The Tag property
        // is 1 for money cells and 0 for count cells.
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(cell.text));
        label->setText(QString());
        label->setProperty("Tag", cell.kind == CardCellKind::Money ? 1 : 0);
        break;
    }
    return label;
}

QLabel *ValueLabel(QWidget *card, const QString &name, const QRect &geometry)
{
    auto *label = new QLabel(card);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

}   // namespace

void TfrmF_Sum::SetClock(std::function<QDateTime()> clock)
{
    Clock() = std::move(clock);
}

void TfrmF_Sum::SetExportTarget(std::function<QString()> path, std::function<bool(const QString &)> open)
{
    // A null path function falls back to the default temporary-file path, while the opener is
    // stored as given.
    ExportPath() = path ? std::move(path) : NewExportPath;
    ExportOpener() = std::move(open);
}

TfrmF_Sum::TfrmF_Sum(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_Sum"), parent)
{
    setWindowTitle(QStringLiteral("综合统计报表"));
    ApplyFormLook(this);
    // pData holds the summary row and pPrintD the extra row the report needs; both use the main
    // connection.
    pData = new DBPkg(this);
    pData->SetConn(MainConn);
    pPrintD = new DBPkg(this);
    pPrintD->SetConn(MainConn);
    rptPrint = new TQuorvelReportStyle(this);

    auto *bar = new QHBoxLayout;
    auto *btnExport = DialogButton(this, QStringLiteral("btnExport"), QStringLiteral("导出[&E]"));
    auto *btnPrint = new QToolButton(this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setText(QStringLiteral("打印[P]"));
    btnPrint->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(btnPrint);
    QAction *preview = menu->addAction(QStringLiteral("打印预览[&Y]"));
    preview->setObjectName(QStringLiteral("mnuPreview"));
    QAction *direct = menu->addAction(QStringLiteral("直接打印[&P]"));
    direct->setObjectName(QStringLiteral("mnuPrint"));
    btnPrint->setMenu(menu);
    auto *btnExit = DialogButton(this, QStringLiteral("btnExit"), QStringLiteral("退出[&E]"));
    for (QWidget *button : std::initializer_list<QWidget *>{btnExport, btnPrint, btnExit})
        bar->addWidget(button);
    bar->addStretch();
    connect(btnExport, &QPushButton::clicked, this, &TfrmF_Sum::btnExportClick);
    connect(preview, &QAction::triggered, this, [this] { Print(true); });
    connect(direct, &QAction::triggered, this, [this] { Print(false); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(BuildFilters());
    layout->addWidget(BuildCard(), 1);

    // A user whose shop is not the head shop starts with his own shop picked in the shop filter.
    if (AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")) != kHeadShopId)
        edtT_L_SHOP->SetPicked(AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")),
                               AppInfo.GetString(QStringLiteral("T_L_SHOP_NAME")));
    // Must come after BuildFilters and the shop preset, because RefreshHeader reads the date edits
    // and the shop text.
    SetPeriod();
    SetDialogBorder(this);
}

TfrmF_Sum::~TfrmF_Sum() = default;

QWidget *TfrmF_Sum::BuildFilters()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    auto *radios = new QHBoxLayout;
    for (const char *caption : kPeriodCaptions) {
        auto *radio = new QRadioButton(QString::fromUtf8(caption), box);
        // Named by position as rbPeriod0 to rbPeriod5.
        radio->setObjectName(QStringLiteral("rbPeriod%1").arg(periods_.size()));
        // Only the first radio starts checked. It is checked before its toggled handler is
        // connected, so SetPeriod does not run while dtBegin is still unset.
        radio->setChecked(periods_.isEmpty());
        radios->addWidget(radio);
        periods_ << radio;
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                SetPeriod();
        });
    }
    // Default range is today from 00:00:00 to 23:59:59 on the form's clock.
    dtBegin = new QDateTimeEdit(Clock()().date().startOfDay(), box);
    dtBegin->setObjectName(QStringLiteral("dtBegin"));
    dtEnd = new QDateTimeEdit(QDateTime(Clock()().date(), QTime(23, 59, 59)), box);
    dtEnd->setObjectName(QStringLiteral("dtEnd"));
    for (QDateTimeEdit *edit : {dtBegin, dtEnd}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // SetPeriod never writes the edits back, so reacting to their changes cannot loop.
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, &TfrmF_Sum::SetPeriod);
        radios->addWidget(edit);
    }
    edtT_L_SHOP = new ButtonEdit(box);
    edtT_L_SHOP->setObjectName(QStringLiteral("edtT_L_SHOP"));
    edtT_L_SHOP->SetModule(QStringLiteral("T_L_SHOP"));
    edtT_L_EMPLOY = new ButtonEdit(box);
    edtT_L_EMPLOY->setObjectName(QStringLiteral("edtT_L_EMPLOY"));
    edtT_L_EMPLOY->SetModule(QStringLiteral("T_L_EMPLOY"));
    for (ButtonEdit *edit : {edtT_L_SHOP, edtT_L_EMPLOY})
        connect(edit, &ButtonEdit::ButtonClicked, this, [this, edit] { PickLookup(edit); });
    auto *btnQuery = DialogButton(box, QStringLiteral("btnQuery"), QStringLiteral("查询[&F]"));
    connect(btnQuery, &QPushButton::clicked, this, &TfrmF_Sum::btnQueryClick);
    grid->addLayout(radios, 0, 0, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("门店："), box), 1, 0);
    grid->addWidget(edtT_L_SHOP, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作员："), box), 1, 2);
    grid->addWidget(edtT_L_EMPLOY, 1, 3);
    grid->addWidget(btnQuery, 1, 4);
    return box;
}

QWidget *TfrmF_Sum::BuildCard()
{
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("pnlCard"));
    // Minimum height 62 + 24 × 21 + 16 = 582 pixels.
    card->setMinimumSize(800, 62 + 24 * 21 + 16);
    auto *header = new QLabel(QStringLiteral("统计时间段："), card);
    header->move(34, 10);
    lblBeginDate = ValueLabel(card, QStringLiteral("lblBeginDate"), {120, 10, 140, 20});
    (new QLabel(QStringLiteral("至："), card))->move(264, 10);
    lblEndDate = ValueLabel(card, QStringLiteral("lblEndDate"), {290, 10, 140, 20});
    (new QLabel(QStringLiteral("操作员："), card))->move(34, 34);
    lblUserName = ValueLabel(card, QStringLiteral("lblUserName"), {100, 34, 200, 20});
    (new QLabel(QStringLiteral("门  店："), card))->move(400, 34);
    lblShopName = ValueLabel(card, QStringLiteral("lblShopName"), {460, 34, 200, 20});
    // Every card cell gets a label, but only Money and Count labels are kept in values_ under
    // their cell text; a repeated text keeps the last label.
    for (const CardCell &cell : SummaryCard()) {
        QLabel *label = CardLabel(card, cell);
        if (cell.kind == CardCellKind::Money || cell.kind == CardCellKind::Count)
            values_.insert(QLatin1String(cell.text), label);
    }
    return card;
}

void TfrmF_Sum::SetPeriod()
{
    // Index of the first checked radio, which SetPeriod then converts to SumPeriod.
    const int choice = int(
        std::find_if(periods_.cbegin(), periods_.cend(), [](QRadioButton *r) { return r->isChecked(); })
        - periods_.cbegin());
    // The date edits are editable only for the range choice; the presets compute their own bounds.
    const bool range = choice == int(SumPeriod::Range);
    dtBegin->setEnabled(range);
    dtEnd->setEnabled(range);
    const Period period = PeriodOf(SumPeriod(choice), Clock()(), {dtBegin->dateTime(), dtEnd->dateTime()});
    BeginDate = period.begin;
    EndDate = period.end;
    RefreshHeader();
}

void TfrmF_Sum::RefreshHeader()
{
    // In the header the operator appears only when one was picked, while the shop shows whatever
    // text is in its box.
    const SumLabels labels = LabelsOf({BeginDate, EndDate}, edtT_L_SHOP->text(),
                                      edtT_L_EMPLOY->PickedId().isEmpty() ? QString() : edtT_L_EMPLOY->text());
    lblBeginDate->setText(labels.begin);
    lblEndDate->setText(labels.end);
    lblUserName->setText(labels.user);
    lblShopName->setText(labels.shop);
}

// Once a shop is set, an operator limited to his shops cannot go back to all.
void TfrmF_Sum::PickLookup(ButtonEdit *box)
{
    // The clear choice is hidden only for non-administrators picking a shop, and only when the
    // database has FUN_GETSHOPPRI.
    const bool hideClear = !IsAdminUser() && box->Module() == QLatin1String("T_L_SHOP")
                           && ObjectExists(QStringLiteral("FUN_GETSHOPPRI"));
    PickForButtonEdit(box, hideClear);
}

void TfrmF_Sum::btnQueryClick()
{
    // A non-empty refusal stops the query. Focus goes to the begin edit for BadBegin and to the
    // end edit otherwise, but only while that edit is enabled, which is only for the range choice.
    const QString refusal = PeriodRefusal({BeginDate, EndDate}, Clock()());
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        QDateTimeEdit *edit = refusal == SumText::BadBegin ? dtBegin : dtEnd;
        if (edit->isEnabled())
            edit->setFocus();
        return;
    }
    QString error;
    // The period and the two picked ids go into one call; on failure the server error is wrapped
    // in the read-failed text and the card is left unchanged.
    if (!pData->DBSQL(SumCall({BeginDate, EndDate}, edtT_L_SHOP->PickedId(), edtT_L_EMPLOY->PickedId()), error)) {
        ShowError(ServerProtocol::FailureText(SumText::ReadFailed, error));
        return;
    }
    // The labels are captured at query time so the workbook header matches the data even if the
    // filters change later. Shop and operator are blank unless an id was picked.
    queried_ = LabelsOf({BeginDate, EndDate}, edtT_L_SHOP->PickedId().isEmpty() ? QString() : edtT_L_SHOP->text(),
                        edtT_L_EMPLOY->PickedId().isEmpty() ? QString() : edtT_L_EMPLOY->text());
    FillCard();
}

// Columns without a cell are ignored; cells without a column keep their text.
void TfrmF_Sum::FillCard()
{
    DataSet *row = pData->GetDS();
    // An empty result leaves the previous values on the card.
    if (row->IsEmpty())
        return;
    for (const CardCell &cell : SummaryCard()) {
        QLabel *label = values_.value(QLatin1String(cell.text));
        // Cells with no label or no matching column keep their text.
        if (!label || row->FindField(QLatin1String(cell.text)) < 0)
            continue;
        const Field field = row->FieldByName(QLatin1String(cell.text));
        // The label shows the value formatted by CardValueText, and the tooltip shows the field's
        // raw text.
        label->setText(CardValueText(cell, field.AsCurrency()));
        label->setToolTip(field.AsString());
    }
}

bool TfrmF_Sum::HasResult() const
{
    // Requires an open and non-empty data set, so before the first query this is false.
    return pData->GetDS()->Active() && !pData->GetDS()->IsEmpty();
}

void TfrmF_Sum::Print(bool preview)
{
    if (!HasResult()) {
        ShowWarning(preview ? SumText::NothingToPreview : SumText::NothingToPrint);
        return;
    }
    // The default template is looked up by the procedure name, and its outcome is shown whether or
    // not loading succeeded.
    const ReportOutcome loaded = LoadDefaultTemplate(*rptPrint, QStringLiteral("PRO_GETCALCSUM_BYALL"));
    ShowReportOutcome(loaded);
    QString error;
    // Printing stops when the template did not load or the server time query fails.
    if (!loaded.Done || !pPrintD->DBSQL(QStringLiteral("select GETDATE()"), error))
        return;
    AddVarList(*rptPrint);
    // Rewinds the summary data set so the report starts at its first row.
    pData->qry->First();
    // The summary row is the master source and pPrintD's single GETDATE() row is the detail
    // source.
    rptPrint->MasterSource = pData->qry;
    rptPrint->DataSource = pPrintD->qry;
    rptPrint->allprint = false;
    ShowReportOutcome(preview ? rptPrint->PrintQvReportPreview(true, nullptr) : rptPrint->Print(false));
}

void TfrmF_Sum::btnExportClick()
{
    if (!HasResult()) {
        // Uses the same warning text as an empty preview.
        ShowWarning(SumText::NothingToPreview);
        return;
    }
    QList<CardText> cells;
    for (const CardCell &cell : SummaryCard()) {
        const QLabel *value = values_.value(QLatin1String(cell.text));
        const bool isValue = cell.kind == CardCellKind::Money || cell.kind == CardCellKind::Count;
        // Value cells take the text their label shows. Other cells, and a value cell without a
        // label, take the cell's own text.
        cells << CardText{cell, isValue && value ? value->text() : QString::fromUtf8(cell.text)};
    }
    const QString path = ExportPath()();
    QString error;
    // An empty path means the temporary file could not be made, which gets its own message instead
    // of the write error.
    if (path.isEmpty() || !WriteSummaryWorkbook(path, queried_, cells, error)) {
        ShowError(QStringLiteral("导出失败：") + (path.isEmpty() ? QStringLiteral("无法创建临时文件") : error));
        return;
    }
    // When no program opens the file, the saved path is shown so the file can still be found.
    if (!ExportOpener()(path))
        ShowWarning(QStringLiteral("没有可以打开此文件的程序，文件已保存为：") + path);
}
