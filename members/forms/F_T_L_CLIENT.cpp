/*
 * Builds the member form on top of the base editor. Two bars of member operations sit above a tab
 * widget. Its first page holds the member's edit panel, the count balances group and the button
 * panel, and the other pages show consumption, top-up, points and exchange history. The member
 * comes from Param or from a card read and is held in pClient, and Refresh re-reads the editable
 * row into pData by its ID. History pages load lazily: a closed dataset is queried only when its
 * tab becomes current, and ReloadHistory closes them all after the member changes or an operation
 * is accepted.
 */
#include "members/forms/F_T_L_CLIENT.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/MemberRow.h"
#include "core/data/Privileges.h"
#include "core/shell/CardInputHandover.h"
#include "core/shell/Forms.h"
#include "members/MemberForm.h"
#include "members/MemberFormHandover.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/Binding.h"
#include "screens/DictGrid.h"
#include "screens/EditLayout.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_T_L_CLIENT);

namespace {

const QString kModule = QStringLiteral("T_L_CLIENT");
const QString kCountBalances = QStringLiteral("T_L_LAST_JC");
constexpr int kGroupHeight = 150;
constexpr int kExtraHeight = 130;

// Returns an empty string when the dataset is closed, has no rows or lacks the field, so callers
// test one value; Refresh, pgc1Change and dsAfterScroll rely on that empty ID.
QString FieldText(DBPkg *data, const QString &field)
{
    DataSet *rows = data->GetDS();
    return rows->Active() && !rows->IsEmpty() && rows->FindField(field) >= 0 ? rows->FieldByName(field).AsString()
                                                                             : QString();
}

// The bar ends in a stretch, and AddBarButton inserts before it, so buttons stay left-aligned in
// the order they are added.
QWidget *Bar(QWidget *owner, const QString &name)
{
    auto *bar = new QWidget(owner);
    bar->setObjectName(name);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    row->addStretch();
    return bar;
}

GridView *ReadOnlyGrid(QWidget *owner, const QString &name)
{
    auto *grid = new GridView(owner);
    grid->setObjectName(name);
    grid->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

}   // namespace

TfrmF_T_L_CLIENT::TfrmF_T_L_CLIENT(QWidget *parent) : TfrmBaseEdit(QStringLiteral("frmF_T_L_CLIENT"), kModule, parent)
{
    SetCardBusiness(QStringLiteral("EDITCLIENT"));
    pClient = new DBPkg(this);
    pClient->SetConn(MainConn);
    // The pointer is captured by value because the lambda runs while the form is being torn down.
    connect(this, &QObject::destroyed, [client = pClient] { delete client; });
    BuildBars();
    BuildPages();
    BuildDetailMenu();
    btnOK->setText(QStringLiteral("确定(&0)"));
    // The base's menu and every clicked connection from btnOK to this form are dropped, so a click
    // only runs btnOKClick.
    btnOK->setMenu(nullptr);
    btnOK->setPopupMode(QToolButton::DelayedPopup);
    disconnect(btnOK, &QToolButton::clicked, this, nullptr);
    connect(btnOK, &QToolButton::clicked, this, &TfrmF_T_L_CLIENT::btnOKClick);
    btnCancel->setText(QStringLiteral("取消(&C)"));
    SetDialogBorder(this);
    // An empty member ID in Param means no member was passed, so a card is asked for; otherwise
    // that member is loaded directly.
    const QString id = MemberFormRequest::FromParam(Param).memberId;
    if (id.isEmpty())
        IdentifyMember();
    else
        LoadClient(id);
}

bool TfrmF_T_L_CLIENT::CheckOpe()
{
    // Only a CardReadOnly of exactly 1 blocks the operations.
    return AccOpt.GetInteger(QStringLiteral("CardReadOnly")) != 1;
}

void TfrmF_T_L_CLIENT::BuildBars()
{
    QWidget *money = Bar(this, QStringLiteral("pnlBar1"));
    QWidget *card = Bar(this, QStringLiteral("pnlBar2"));
    // Buttons with bar 1 go on the money bar and every other value on the card bar; each click
    // goes through OperationClick.
    for (const MemberButton &button : MemberButtons())
        connect(AddBarButton(button.bar == 1 ? money : card, button.name, button.caption), &QToolButton::clicked, this,
                [this, &button] { OperationClick(button); });
    connect(AddBarButton(money, QStringLiteral("btnExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);
    auto *outer = static_cast<QVBoxLayout *>(layout());
    outer->insertWidget(0, money);
    outer->insertWidget(1, card);
}

QToolButton *TfrmF_T_L_CLIENT::AddBarButton(QWidget *bar, const QString &name, const QString &caption)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    // The tooltip drops the mnemonic marker, so "退出[&E]" shows as "退出[E]".
    button->setToolTip(QString(caption).remove(QLatin1Char('&')));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *row = static_cast<QHBoxLayout *>(bar->layout());
    // count() - 1 is the position of the trailing stretch from Bar, so each new button lands just
    // before it.
    row->insertWidget(row->count() - 1, button);
    return button;
}

// The edit panel and the button panel of the base move onto the first page.
void TfrmF_T_L_CLIENT::BuildPages()
{
    auto *outer = static_cast<QVBoxLayout *>(layout());
    // The base's scroll area and pnlButtom leave the outer layout so they can be placed in the
    // first tab.
    auto *scroll = findChild<QWidget *>(QStringLiteral("scrClient"));
    outer->removeWidget(scroll);
    outer->removeWidget(pnlButtom);
    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));

    auto *client = new QWidget;
    client->setObjectName(QStringLiteral("tabClient"));
    auto *clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(scroll, 1);
    grpJC = new QGroupBox(QStringLiteral("计次项目余额"), client);
    grpJC->setObjectName(QStringLiteral("grpJC"));
    // This height must equal kGroupHeight, since SetPosition and SetHeightFor add or remove
    // exactly that amount for the group.
    grpJC->setFixedHeight(kGroupHeight);
    grdJC = ReadOnlyGrid(grpJC, QStringLiteral("grdJC"));
    (new QVBoxLayout(grpJC))->addWidget(grdJC);
    pDataJC = CreateDictGrid(this, kCountBalances, grdJC);
    // The filter sends F5 and F6 on this table to eventFilter.
    grdJC->Table()->installEventFilter(this);
    clientLayout->addWidget(grpJC);
    btnReadCard = DialogButton(pnlButtom, QStringLiteral("btnReadCard"), QStringLiteral("读卡[&C]"));
    static_cast<QHBoxLayout *>(pnlButtom->layout())->insertWidget(0, btnReadCard);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_T_L_CLIENT::btnReadCardClick);
    clientLayout->addWidget(pnlButtom);
    pgc1->addTab(client, QStringLiteral(" 会员信息 "));

    auto *cost = new QWidget;
    cost->setObjectName(QStringLiteral("tabCost"));
    auto *costLayout = new QVBoxLayout(cost);
    GridView *grdCost = ReadOnlyGrid(cost, QStringLiteral("grdCost"));
    pCost = CreateDictGrid(this, QStringLiteral("RPT_T_L_COST"), grdCost);
    // Each change of the current consumption row reloads the detail grids through dsAfterScroll.
    connect(pCost->qry, &DataSet::CurrentChanged, this, &TfrmF_T_L_CLIENT::dsAfterScroll);
    pgcDetail = new QTabWidget(cost);
    pgcDetail->setObjectName(QStringLiteral("pgcDetail"));
    pgcDetail->addTab(GridPage(QStringLiteral("grdD1"), QStringLiteral("RPT_GOODSCOST_DETAL_CLIENT"), pD1),
                      QStringLiteral("商品明细"));
    pgcDetail->addTab(GridPage(QStringLiteral("grdD2"), QStringLiteral("RPT_JCCOST_DETAL_CLIENT"), pD2),
                      QStringLiteral("计次明细"));
    pgcDetail->addTab(GridPage(QStringLiteral("grdD3"), QStringLiteral("RPT_JSCOST_DETAL_CLIENT"), pD3),
                      QStringLiteral("计时消费明细"));
    // Stretch factors 3 and 2 give the consumption list three fifths of the page and the details
    // two fifths.
    costLayout->addWidget(grdCost, 3);
    costLayout->addWidget(pgcDetail, 2);
    pgc1->addTab(cost, QStringLiteral(" 消费记录 "));
    // Registering the page lets pgc1Change load its data only when this tab becomes current.
    history_ << HistoryTab{pCost, QStringLiteral("RPT_T_L_COST"), cost};

    const struct {
        const char *grid;
        const char *view;
        const char *caption;
        // The pointer to member lets one loop build each journal page and store its DBPkg into
        // pCharge, pJF or pJFDH.
        DBPkg *TfrmF_T_L_CLIENT::*data;
    } journals[] = {{"grdCharge", "RPT_T_L_CHARGE", " 充值记录 ", &TfrmF_T_L_CLIENT::pCharge},
                    {"grdJF", "RPT_T_L_JF", " 积分记录 ", &TfrmF_T_L_CLIENT::pJF},
                    {"grdJFDH", "RPT_T_L_JFDH", " 积分兑换 ", &TfrmF_T_L_CLIENT::pJFDH}};
    for (const auto &journal : journals) {
        QWidget *page = GridPage(QString::fromLatin1(journal.grid), QString::fromLatin1(journal.view),
                                 this->*journal.data);
        pgc1->addTab(page, QString::fromUtf8(journal.caption));
        history_ << HistoryTab{this->*journal.data, QString::fromLatin1(journal.view), page};
    }
    connect(pgc1, &QTabWidget::currentChanged, this, &TfrmF_T_L_CLIENT::pgc1Change);
    outer->addWidget(pgc1, 1);
}

// data is an out reference that receives the DBPkg CreateDictGrid binds to the new grid.
QWidget *TfrmF_T_L_CLIENT::GridPage(const QString &name, const QString &module, DBPkg *&data)
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    GridView *grid = ReadOnlyGrid(page, name);
    pageLayout->addWidget(grid);
    data = CreateDictGrid(this, module, grid);
    return page;
}

void TfrmF_T_L_CLIENT::BuildDetailMenu()
{
    // Both actions are shared by the three detail tables and act on the current detail tab's grid,
    // which is the only one visible.
    auto *save = new QAction(QStringLiteral("保存当前样式"), this);
    save->setObjectName(QStringLiteral("mnuSaveStyle"));
    auto *design = new QAction(QStringLiteral("显示样式设计"), this);
    design->setObjectName(QStringLiteral("mnuDesignStyle"));
    connect(save, &QAction::triggered, this, &TfrmF_T_L_CLIENT::SaveDetailStyle);
    connect(design, &QAction::triggered, this, &TfrmF_T_L_CLIENT::DesignDetailStyle);
    for (int page = 0; page < pgcDetail->count(); ++page) {
        QTableView *table = pgcDetail->widget(page)->findChild<GridView *>()->Table();
        table->setContextMenuPolicy(Qt::ActionsContextMenu);
        table->addActions({save, design});
    }
}

void TfrmF_T_L_CLIENT::LoadClient(const QString &id)
{
    LoadMemberRow(*pClient, id, LastErrMsg);
}

void TfrmF_T_L_CLIENT::IdentifyMember()
{
    // An empty optional means no member was identified, and pClient keeps what it held.
    std::optional<QString> member;
    try {
        member = AskForMemberCard();
    } catch (const ClassNotFoundError &error) {
        ShowError(QString::fromUtf8(error.what()));
        return;
    }
    if (member)
        LoadClient(*member);
}

void TfrmF_T_L_CLIENT::showEvent(QShowEvent *event)
{
    // FormCreate runs on every show, while FinishCreate runs only after the first one, guarded by
    // finished_.
    FormCreate();
    if (!finished_) {
        finished_ = true;
        FinishCreate();
    }
    TfrmBaseEdit::showEvent(event);
}

// What follows the base's creation: the caption, the first page, the
// mobile's menu, the reader button and the count adjustment.
void TfrmF_T_L_CLIENT::FinishCreate()
{
    // The caption is the LBL field of the module's dictionary row; if the module is not found it
    // stays unchanged.
    if (LocateModule(kModule))
        setWindowTitle(ModDictDB->GetDS()->FieldByName(QStringLiteral("LBL")).AsString());
    pgc1->setCurrentIndex(0);
    SetNotLocal();
    btnIC->hide();
    // The read-card button shows when either UseIC or OnlyIC is 1.
    btnReadCard->setVisible(AccOpt.GetInteger(QStringLiteral("UseIC")) == 1
                            || AppInfo.GetInteger(QStringLiteral("OnlyIC")) == 1);
    if (!ObjectExists(QStringLiteral("T_L_CHANGEJC")))
        findChild<QToolButton *>(QStringLiteral("btnJCChange"))->hide();
}

void TfrmF_T_L_CLIENT::SetPosition()
{
    // LayoutEditControls places the edit controls and reports their extent in MaxX and MaxY, from
    // which both sizes follow.
    LayoutEditControls(pDD, this, MaxX, MaxY);
    pnlClient->setMinimumSize(MaxX + 20, MaxY + 10);
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The height counts the count balances group as shown, matching groupShown_'s start value. For
    // example, MaxY 400, a 40-pixel button panel and a 30-pixel title bar give 150 + 400 + 40 + 30
    // + 130 = 750.
    setFixedSize(MaxX + 60, kGroupHeight + MaxY + pnlButtom->height() + caption + kExtraHeight);
}

void TfrmF_T_L_CLIENT::SetHeightFor(bool groupShown)
{
    // Only a change of state resizes, so repeated calls never add or remove the group's height
    // twice; for example, 750 becomes 600 when the group hides.
    if (groupShown == groupShown_)
        return;
    groupShown_ = groupShown;
    grpJC->setVisible(groupShown);
    setFixedHeight(height() + (groupShown ? kGroupHeight : -kGroupHeight));
}

void TfrmF_T_L_CLIENT::LoadRecord()
{
    Refresh();
}

void TfrmF_T_L_CLIENT::Refresh()
{
    // bEdit tells pgc1Change whether a member is loaded.
    bEdit = pClient->IsNotNull();
    SetHeightFor(bEdit);
    // Without a member nothing can be edited or saved, and SetHeightFor has already hidden the
    // balances group.
    if (!bEdit) {
        pnlClient->setEnabled(false);
        btnOK->setEnabled(false);
        return;
    }
    const QString id = FieldText(pClient, QStringLiteral("ID"));
    // A member gone since it was found cannot be edited either.
    const bool loaded = pData->DBSQL(QStringLiteral("select * from T_L_CLIENT where ID=") + QuotedStr(id), LastErrMsg)
                        && !pData->GetDS()->IsEmpty();
    pnlClient->setEnabled(loaded);
    btnOK->setEnabled(loaded);
    // Count balances are queried for the ID whether or not the member row was found.
    pDataJC->DBSQL(CountBalancesSql(id), LastErrMsg);
}

void TfrmF_T_L_CLIENT::SetNotLocal()
{
    // The mobile edit, if present, gets two actions setting NOTLOCAL to 0 or 1 on the edited row;
    // without a row they do nothing.
    if (auto *mobile = findChild<QWidget *>(QStringLiteral("edtMOBILE"))) {
        mobile->setContextMenuPolicy(Qt::ActionsContextMenu);
        const auto mark = [this, mobile](const QString &name, const QString &caption, int notLocal) {
            auto *item = new QAction(caption, mobile);
            item->setObjectName(name);
            mobile->addAction(item);
            connect(item, &QAction::triggered, this, [this, notLocal] {
                if (pData->IsNotNull())
                    SetFieldValue(pData->GetDS(), QStringLiteral("NOTLOCAL"), notLocal);
            });
        };
        mark(QStringLiteral("mnuLocal"), QStringLiteral("标记为本地号码"), 0);
        mark(QStringLiteral("mnuNotLocal"), QStringLiteral("标记为外地号码"), 1);
    }
    if (auto *id = findChild<QWidget *>(QStringLiteral("edtT_L_CLIENT_ID")))
        id->setEnabled(false);
}

void TfrmF_T_L_CLIENT::btnReadCardClick()
{
    SetCardBusiness(QStringLiteral("EDITCLIENT"));
    IdentifyMember();
    // Returns only when pClient has no row at all; a cancelled read with an earlier member loaded
    // still refreshes that member.
    if (!pClient->IsNotNull())
        return;
    Refresh();
    // The history shown is the new member's, not the previous one's.
    ReloadHistory();
}

void TfrmF_T_L_CLIENT::btnOKClick()
{
    if (!SaveRecord(false))
        return;
    ShowInfo(QStringLiteral("恭喜，数据保存成功"));
    SetModalResult(mrOk);
}

void TfrmF_T_L_CLIENT::OperationClick(const MemberButton &button)
{
    // The plan weighs the operator's privilege for the button, whether CardReadOnly blocks
    // operations, and the member's ID; Refuse carries the warning text.
    const ButtonPlan plan = PlanMemberButton(button, HasPrivilege(CurrentOperatorId(), button.privilege), !CheckOpe(),
                                             FieldText(pClient, QStringLiteral("ID")), QString());
    if (plan.kind == ButtonPlan::Refuse)
        return ShowWarning(plan.message);
    // Nothing to do, no member row, or a save the user asked for that fails, each stop the
    // operation before any form opens.
    if (plan.kind == ButtonPlan::Nothing || !pData->IsNotNull() || !OfferToSavePendingEdits())
        return;
    // Buttons that hand over a code pass the member's CODE under the plan's key; others pass the
    // plan's value.
    Param.Insert(plan.key, button.handsOverCode ? FieldText(pClient, QStringLiteral("CODE")) : plan.value);
    try {
        ShowFormModal(button.formClass);
    } catch (const ClassNotFoundError &error) {
        // The key is cleared so the parameter for the missing form is not left in Param.
        Param.Insert(plan.key, QString());
        return ShowError(QString::fromUtf8(error.what()));
    }
    if (ModalAccepted())
        RereadAfterOperation();
}

// An operation re-reads the member, so edits not saved before it are lost.
bool TfrmF_T_L_CLIENT::OfferToSavePendingEdits()
{
    DataSet *rows = pData->GetDS();
    // CheckBrowseMode posts an edit still open in a control so that ChangeCount counts it.
    rows->CheckBrowseMode();
    if (rows->ChangeCount() == 0 || !AskYesNo(QStringLiteral("会员资料已修改，是否先保存？")))
        return true;
    if (!SaveRecord(false))
        return false;
    // After a save pClient is re-read, so the operation starts from the saved member.
    pClient->Refresh();
    return true;
}

void TfrmF_T_L_CLIENT::RereadAfterOperation()
{
    // pClient comes first because Refresh takes the ID from it.
    pClient->Refresh();
    Refresh();
    ReloadHistory();
}

void TfrmF_T_L_CLIENT::ReloadHistory()
{
    // Closing every dataset marks all of them stale. pgc1Change reloads only the current tab, and
    // the others reload when selected because they are inactive.
    for (const HistoryTab &tab : history_)
        tab.data->GetDS()->Close();
    for (DBPkg *detail : {pD1, pD2, pD3})
        detail->GetDS()->Close();
    pgc1Change(pgc1->currentIndex());
}

void TfrmF_T_L_CLIENT::pgc1Change(int index)
{
    if (!bEdit)
        return;
    const QString id = FieldText(pClient, QStringLiteral("ID"));
    for (const HistoryTab &tab : history_) {
        // Only the entry for the newly current page, with its dataset closed, is loaded; tab 0 and
        // index -1 match no entry.
        if (tab.page != pgc1->widget(index) || tab.data->GetDS()->Active())
            continue;
        if (tab.data == pCost)
            LoadCostHistory();
        else
            tab.data->DBSQL(HistorySql(tab.view, id), LastErrMsg);
    }
}

void TfrmF_T_L_CLIENT::LoadCostHistory()
{
    // With followCost_ off, the row changes fired while the query loads do not reload the details.
    // One dsAfterScroll afterwards loads them for the final current row.
    followCost_ = false;
    pCost->DBSQL(HistorySql(QStringLiteral("RPT_T_L_COST"), FieldText(pClient, QStringLiteral("ID"))), LastErrMsg);
    followCost_ = true;
    dsAfterScroll();
}

void TfrmF_T_L_CLIENT::dsAfterScroll()
{
    if (!followCost_)
        return;
    // Earlier details close first, so an empty consumption list leaves the detail tabs empty.
    for (DBPkg *detail : {pD1, pD2, pD3})
        detail->GetDS()->Close();
    const QString consumption = FieldText(pCost, QStringLiteral("ID"));
    if (consumption.isEmpty())
        return;
    pD1->DBSQL(ConsumptionDetailSql(QStringLiteral("VIW_GOODSCOST_DETAIL"), consumption), LastErrMsg);
    pD2->DBSQL(ConsumptionDetailSql(QStringLiteral("VIW_JCCOST_UNION"), consumption), LastErrMsg);
    pD3->DBSQL(ConsumptionDetailSql(QStringLiteral("VIW_JSCOST_UNION"), consumption), LastErrMsg);
    // DetailTabToShow picks the tab from which detail sets have rows and from the tab shown now.
    pgcDetail->setCurrentIndex(
        DetailTabToShow(pD1->IsNotNull(), pD2->IsNotNull(), pD3->IsNotNull(), pgcDetail->currentIndex()));
}

GridView *TfrmF_T_L_CLIENT::ActiveDetailGrid(QString &module) const
{
    // The order must match the detail tabs added in BuildPages.
    static const QString modules[] = {QStringLiteral("RPT_GOODSCOST_DETAL_CLIENT"),
                                      QStringLiteral("RPT_JCCOST_DETAL_CLIENT"),
                                      QStringLiteral("RPT_JSCOST_DETAL_CLIENT")};
    module = modules[pgcDetail->currentIndex()];
    return pgcDetail->currentWidget()->findChild<GridView *>();
}

void TfrmF_T_L_CLIENT::SaveDetailStyle()
{
    QString module;
    GridView *grid = ActiveDetailGrid(module);
    SaveGridStyle(grid, module);
}

void TfrmF_T_L_CLIENT::DesignDetailStyle()
{
    QString module;
    GridView *grid = ActiveDetailGrid(module);
    DesignGridStyles(grid, module);
}

bool TfrmF_T_L_CLIENT::eventFilter(QObject *watched, QEvent *event)
{
    // F6 designs and F5 saves the count balances grid's style, and both keys are consumed.
    if (watched == grdJC->Table() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F6) {
            DesignGridStyles(grdJC, kCountBalances);
            return true;
        }
        if (key == Qt::Key_F5) {
            SaveGridStyle(grdJC, kCountBalances);
            return true;
        }
    }
    return TfrmBaseEdit::eventFilter(watched, event);
}

void TfrmF_T_L_CLIENT::done(int result)
{
    // An empty request written into Param clears the member ID once the form closes.
    TfrmBaseEdit::done(result);
    MemberFormRequest().ToParam(Param);
}
