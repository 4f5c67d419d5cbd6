/*
 * Goods sale to a member. The member row lives in pClient and the sale lines in the dataset behind
 * pDataD's grid, and CallSum refreshes the total box after each change. Operator edits in the grid
 * reach dsDataChange, which recomputes the line; the form's own writes set detached so they do not
 * re-enter it. OK runs the checks, takes payment through checkout and keeps that payment in paid
 * until SaveSale succeeds, then prints and notifies. A sale can be held with the hang-up button,
 * and a held sale opened here is taken off the held list and put back if the window closes
 * unsaved.
 */
#include "cashier/forms/F_Cost.h"

#include "cashier/CardCheck.h"
#include "cashier/CheckoutHandover.h"
#include "cashier/EditPriceHandover.h"
#include "cashier/GoodsCostHandover.h"
#include "cashier/GoodsPricing.h"
#include "cashier/MoneyCalls.h"
#include "cashier/QueryGoodsHandover.h"
#include "cashier/forms/MemberPanel.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/MemberRow.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "core/data/Utils.h"
#include "core/data/WebUtils.h"
#include "core/shell/CardInputHandover.h"
#include "platform/base/LogFile.h"
#include "platform/base/SystemRows.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "report/NotifySms.h"
#include "report/ReceiptPrint.h"
#include "report/forms/ReportNotices.h"
#include "screens/DictGrid.h"
#include "screens/LookupHandover.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_Cost);

namespace {

const QString kMemberModule = QStringLiteral("VIW_T_L_CLIENT");
const QString kLinesModule = QStringLiteral("T_L_COSTD");
// Matches no row, so opening it yields the line columns with no lines.
const QString kEmptyLines = QStringLiteral("select * from T_L_COSTD where 1=2");
// Only these line columns may be typed into in the grid.
const QStringList kEditableColumns{QStringLiteral("SCRPRICE"), QStringLiteral("PRICE"), QStringLiteral("QTY"),
                                   QStringLiteral("DISCRATE")};

QPushButton *Button(QWidget *owner, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, owner);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLineEdit *Box(QWidget *owner, const char *name, bool readOnly = false)
{
    auto *box = new QLineEdit(owner);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(readOnly);
    return box;
}

QLabel *CostCaption(QWidget *owner, const QString &text)
{
    return new QLabel(text, owner);
}

}   // namespace

TfrmF_Cost::TfrmF_Cost(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_Cost"), parent), pClient(new DBPkg(this)),
      printer(std::make_unique<ReceiptPrinter>(*this, QString()))
{
    setWindowTitle(QStringLiteral("商品消费"));
    // A rate of exactly one whole until a member is loaded.
    ClientRate = Currency::FromUnits(Currency::UnitsPerWhole);
    probes = ProbeGoodsSale(AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")));
    // pClient gets its connection and column dictionary before BuildControls builds the member
    // panel over it.
    pClient->SetConn(MainConn);
    pClient->SetDD(GetColumnDict(kMemberModule));
    // Controls must exist before any member is loaded, since LoadClient ends in cdsAfterOpen,
    // which reads the lines and writes the total box.
    BuildControls();
    SetDialogBorder(this);
    edtCREATEDATE->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    SetCardBusiness(QStringLiteral("GOODSCOST"));
    const GoodsCostRequest request = GoodsCostRequest::FromParam(Param);
    // A member id handed in through Param is loaded directly. Otherwise the card is asked for, and
    // if the operator cancels, no member is loaded.
    if (!request.memberId.isEmpty()) {
        LoadClient(request.memberId);
    } else if (const std::optional<QString> member = AskForMemberCard()) {
        LoadClient(*member);
    }
    btnSelYeWuYuan->setVisible(AccOpt.GetInteger(QStringLiteral("TICHENG")) == 1);
    SetGridStyle();
    // Connected after the member is loaded, so only later edits of line fields reach dsDataChange.
    connect(pDataD->GetDS(), &DataSet::FieldChanged, this, &TfrmF_Cost::dsDataChange);
    btnHangup->setVisible(ObjectExists(QStringLiteral("T_L_HANGUP")));
    // A held sale to resume is loaded last, on top of the chosen member.
    if (request.hangupId)
        LoadHangupData(*request.hangupId);
    ApplyFormLook(this);
    edtGoods->setFocus();
}

TfrmF_Cost::~TfrmF_Cost()
{
    // Removes the request from Param, so the next opening of this form does not reuse this member
    // or held sale.
    ClearGoodsCostRequest(Param);
}

void TfrmF_Cost::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BuildMemberRow());
    layout->addWidget(BuildLinesPanel(), 1);
    layout->addWidget(BuildBottomPanel());
    BuildKeys();
    resize(900, 620);
}

// The member's fields, read-only, with the card and walk-in buttons beside them.
QWidget *TfrmF_Cost::BuildMemberRow()
{
    grpClient = BuildMemberPanel(this, pClient);
    auto *buttons = new QVBoxLayout;
    auto *btnReadCard = Button(this, "btnReadCard", QStringLiteral("读卡[F9]"));
    auto *btnSanKe = Button(this, "btnSanKe", QStringLiteral("散客[F1]"));
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_Cost::btnReadCardClick);
    connect(btnSanKe, &QPushButton::clicked, this, &TfrmF_Cost::btnSanKeClick);
    buttons->addWidget(btnReadCard);
    buttons->addWidget(btnSanKe);
    buttons->addStretch();
    auto *panel = new QWidget(this);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(grpClient, 1);
    row->addLayout(buttons);
    return panel;
}

QWidget *TfrmF_Cost::BuildLinesPanel()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QHBoxLayout;
    edtGoods = Box(panel, "edtGoods");
    edtGoods->installEventFilter(this);
    edtQty = new MoneyEdit(panel);
    edtQty->setObjectName(QStringLiteral("edtQty"));
    edtQty->SetValue(Currency::FromUnits(Currency::UnitsPerWhole));
    auto *btnFind = Button(panel, "btnFind", QStringLiteral("查询(F3)"));
    auto *btnEditQty = Button(panel, "btnEditQty", QStringLiteral("修改数量(F4)"));
    auto *btnPrice = Button(panel, "btnPrice", QStringLiteral("修改价格信息(F5)"));
    auto *btnDelSel = Button(panel, "btnDelSel", QStringLiteral("删除选中行(DEL)"));
    btnSelYeWuYuan = Button(panel, "btnSelYeWuYuan", QStringLiteral("选择业务员[F6]"));
    btnHangup = Button(panel, "btnHangup", QStringLiteral("挂单[F7]"));
    tools->addWidget(CostCaption(panel, QStringLiteral("商品：")));
    tools->addWidget(edtGoods, 1);
    const QList<QWidget *> row{btnFind,        CostCaption(panel, QStringLiteral("修改选中行数量：")),
                               edtQty,         btnEditQty,
                               btnPrice,       btnDelSel,
                               btnSelYeWuYuan, btnHangup};
    for (QWidget *widget : row)
        tools->addWidget(widget);
    layout->addLayout(tools);
    grdData = new GridView(panel);
    grdData->setObjectName(QStringLiteral("grdData"));
    pDataD = CreateDictGrid(this, kLinesModule, grdData);
    QString error;
    // The empty query opens the line dataset with its columns and no rows.
    pDataD->DBSQL(kEmptyLines, error);
    grdData->setContextMenuPolicy(Qt::CustomContextMenu);
    mnuLines = new QMenu(this);
    mnuLines->addAction(QStringLiteral("删除选中行[&D]"), this, &TfrmF_Cost::btnDelSelClick);
    mnuLines->addAction(QStringLiteral("单行指定业务员[&Y]"), this, &TfrmF_Cost::mnuYEWUYUANClick);
    connect(grdData, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { mnuLines->popup(grdData->mapToGlobal(at)); });
    layout->addWidget(grdData, 1);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_Cost::btnFindClick);
    connect(btnEditQty, &QPushButton::clicked, this, &TfrmF_Cost::btnEditQtyClick);
    connect(btnPrice, &QPushButton::clicked, this, &TfrmF_Cost::btnPriceClick);
    connect(btnDelSel, &QPushButton::clicked, this, &TfrmF_Cost::btnDelSelClick);
    connect(btnSelYeWuYuan, &QPushButton::clicked, this, &TfrmF_Cost::btnSelYeWuYuanClick);
    connect(btnHangup, &QPushButton::clicked, this, &TfrmF_Cost::btnHangupClick);
    return panel;
}

QWidget *TfrmF_Cost::BuildBottomPanel()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    edtCOSTAMT = Box(panel, "edtCOSTAMT", true);
    edtCREATEDATE = Box(panel, "edtCREATEDATE", true);
    edtREMARK = Box(panel, "edtREMARK");
    for (QLineEdit *box : {edtCOSTAMT, edtCREATEDATE, edtREMARK})
        box->installEventFilter(this);
    lblYEWUYUAN = new QLabel(panel);
    lblYEWUYUAN->setObjectName(QStringLiteral("lblYEWUYUAN"));
    btnOK = Button(panel, "btnOK", QStringLiteral("确定[F10]"));
    auto *btnCancel = Button(panel, "btnCancel", QStringLiteral("取消[&C]"));
    grid->addWidget(CostCaption(panel, QStringLiteral("消费金额：")), 0, 0);
    grid->addWidget(edtCOSTAMT, 0, 1);
    grid->addWidget(CostCaption(panel, QStringLiteral("消费时间：")), 0, 2);
    grid->addWidget(edtCREATEDATE, 0, 3);
    grid->addWidget(lblYEWUYUAN, 0, 4);
    grid->addWidget(CostCaption(panel, QStringLiteral("备    注：")), 1, 0);
    grid->addWidget(edtREMARK, 1, 1, 1, 4);
    grid->addLayout(ButtonRow({btnOK, btnCancel}), 0, 5, 2, 1);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_Cost::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_Cost::reject);
    return panel;
}

// F keys work anywhere in the window; F6 and F7 only while their button may be pressed.
void TfrmF_Cost::BuildKeys()
{
    const auto key = [this](Qt::Key code, auto slot) {
        auto *shortcut = new QShortcut(QKeySequence(code), this);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    key(Qt::Key_F9, &TfrmF_Cost::btnReadCardClick);
    key(Qt::Key_F1, &TfrmF_Cost::btnSanKeClick);
    key(Qt::Key_F3, &TfrmF_Cost::btnFindClick);
    key(Qt::Key_F4, &TfrmF_Cost::btnEditQtyClick);
    key(Qt::Key_F5, &TfrmF_Cost::btnPriceClick);
    key(Qt::Key_Delete, &TfrmF_Cost::btnDelSelClick);
    key(Qt::Key_F10, &TfrmF_Cost::btnOKClick);
    key(Qt::Key_F6, [this] {
        if (btnSelYeWuYuan->isVisible())
            btnSelYeWuYuanClick();
    });
    key(Qt::Key_F7, [this] {
        if (btnHangup->isVisible() && btnHangup->isEnabled())
            btnHangupClick();
    });
}

bool TfrmF_Cost::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtGoods)
                btnFindClick();
            else
                btnOKClick();
            // The Enter key is consumed, so the box never sees it.
            return true;
        }
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

bool TfrmF_Cost::HasClient() const
{
    return HasMemberRow(*pClient);
}

QString TfrmF_Cost::ClientValue(const char *field) const
{
    return MemberColumn(*pClient, QLatin1String(field));
}

void TfrmF_Cost::LoadClient(const QString &clientId)
{
    QString error;
    // The error is not looked at here; HasClient afterwards tells whether a member row was loaded.
    LoadMemberRow(*pClient, clientId, error);
    pClient->GetDS()->First();
    // With TICHENG at 1, the member's own salesman becomes the sale's salesman.
    if (AccOpt.GetInteger(QStringLiteral("TICHENG")) == 1 && HasClient())
        T_L_YEWUYUAN_ID = ClientValue("T_L_YEWUYUAN_ID");
    // ClientRate is applied to goods added from the picker.
    ClientRate = GetClientRate(ClientValue("ID"), ClientValue("T_L_CLIENTLEVEL_ID"),
                               AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")));
    cdsAfterOpen();
}

// A new member reprices the lines by the member function's rate.
void TfrmF_Cost::cdsAfterOpen()
{
    DataSet *lines = pDataD->GetDS();
    // Without a member, the walk-in id prices the lines.
    const QString member = HasClient() ? ClientValue("ID") : kWalkInMemberId;
    const QString shop = AppInfo.GetString(QStringLiteral("T_L_SHOP_ID"));
    for (int row = 0; row < lines->RecordCount(); ++row) {
        const QString goods = lines->ValueAt(row, lines->FindField(QStringLiteral("T_L_GOODS_ID"))).toString();
        QString error;
        // A line whose lookup fails or finds no row keeps its rate.
        if (!WorkDB->DBSQL(PriceLookupSql(PriceSource::MemberShop, member, shop, goods), error)
            || WorkDB->GetDS()->IsEmpty())
            continue;
        WorkDB->GetDS()->First();
        const Currency rate = ReadAmount(WorkDB->GetDS()->FieldByName(QStringLiteral("DISCRATE")).Value());
        // detached makes dsDataChange ignore this write; the total is summed once after the loop.
        detached = true;
        SetLineValue(*lines, row, QStringLiteral("DISCRATE"), rate);
        detached = false;
    }
    CallSum();
}

void TfrmF_Cost::dsDataChange(int field)
{
    // Writes made by the form itself set detached and are not followed here.
    if (detached)
        return;
    // Stays set during FollowLineChange, so the fields it writes do not call back into this
    // method.
    detached = true;
    DataSet *lines = pDataD->GetDS();
    FollowLineChange(*lines, lines->Fields().at(field).name);
    detached = false;
    CallSum();
}

void TfrmF_Cost::CallSum()
{
    edtCOSTAMT->setText(SaleTotal(*pDataD->GetDS()).ToText());
}

// Only the prices, the rate and the quantity are typed in the grid; the
// amount column sums in the footer.
void TfrmF_Cost::SetGridStyle()
{
    GridLayout layout = grdData->Layout();
    for (GridColumn &column : layout.columns) {
        // Matched case-insensitively, so column names in any case qualify.
        column.readOnly = !kEditableColumns.contains(column.fieldName, Qt::CaseInsensitive);
        if (column.fieldName.compare(QStringLiteral("AMT"), Qt::CaseInsensitive) == 0)
            column.summary = SummaryKind::Sum;
    }
    grdData->SetLayout(layout);
}

int TfrmF_Cost::CurrentLine() const
{
    DataSet *lines = pDataD->GetDS();
    // RecNo is 1-based: with the third line current this returns 2, and with no lines it returns
    // -1.
    return lines->IsEmpty() ? -1 : lines->RecNo() - 1;
}

void TfrmF_Cost::AddGoods(const QString &goodsId, Currency qty, bool mergeable, std::optional<Currency> pickerRate)
{
    const std::optional<PriceRow> row = LookupGoodsPrice(goodsId, ClientValue("ID"), probes.functions);
    // Goods with no price row are not added, and nothing is shown.
    if (!row)
        return;
    detached = true;
    // The flag is true when the caller forbids merging or MUTIGOODS is 1; each new line gets a
    // fresh record id.
    AddSaleGoods(*pDataD->GetDS(), NewRecordId(), row->id, PriceNewLine(*row, probes.functions, pickerRate),
                 !mergeable || AccOpt.GetInteger(QStringLiteral("MUTIGOODS")) == 1, qty);
    detached = false;
}

void TfrmF_Cost::btnFindClick()
{
    const QString text = edtGoods->text();
    QString error;
    if (!WorkDB->DBSQL(
            GoodsSearchSql(text, AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")), probes.goodsHaveShopSwitch), error))
        return;
    DataSet *found = WorkDB->GetDS();
    // A single match is added at once. No match or several open the picker just below the goods
    // box, 3 pixels lower.
    if (found->RecordCount() == 1) {
        found->First();
        GoodsID = found->FieldByName(QStringLiteral("ID")).AsString();
        AddGoods(GoodsID);
    } else {
        const QPoint at = edtGoods->mapToGlobal(QPoint(0, edtGoods->height()));
        const std::optional<QStringList> picked = OpenGoodsPicker({text, at + QPoint(0, 3), ClientValue("ID")});
        if (!picked)
            return;
        StrLst = *picked;
        // Each picked goods is added with quantity 1, may merge with an existing line and takes
        // the member's rate.
        for (const QString &goods : StrLst)
            AddGoods(goods, Currency::FromUnits(Currency::UnitsPerWhole), true, ClientRate);
    }
    // Reached only after goods were added; a failed search or a cancelled picker keeps the typed
    // text.
    edtGoods->clear();
    CallSum();
}

void TfrmF_Cost::btnEditQtyClick()
{
    const int line = CurrentLine();
    if (line < 0)
        return;
    // The quantity is checked before the line is touched, so a refused one leaves the line as it
    // was.
    if (!QtyAccepted(edtQty->Value())) {
        ShowWarning(QStringLiteral("请输入正确的数量！"));
        edtQty->setFocus();
        return;
    }
    detached = true;
    SetLineValue(*pDataD->GetDS(), line, QStringLiteral("QTY"), edtQty->Value());
    detached = false;
    CallSum();
}

void TfrmF_Cost::btnPriceClick()
{
    const int line = CurrentLine();
    if (line < 0)
        return;
    DataSet *lines = pDataD->GetDS();
    const auto price = [lines](const char *field) { return lines->FieldByName(QLatin1String(field)).AsCurrency(); };
    const std::optional<EditPriceValues> edited = EditPrices({price("SCRPRICE"), price("DISCRATE"), price("PRICE")});
    if (!edited)
        return;
    detached = true;
    // Moves to the line first, because FieldByName reads and writes the current record; line + 1
    // turns the 0-based index back into a RecNo.
    lines->SetRecNo(line + 1);
    lines->Edit();
    lines->FieldByName(QStringLiteral("SCRPRICE")).SetValue(edited->scrPrice);
    lines->FieldByName(QStringLiteral("DISCRATE")).SetValue(edited->discRate);
    lines->FieldByName(QStringLiteral("PRICE")).SetValue(edited->price);
    // Recomputed as after a quantity change, so the amount follows the new prices. The single Post
    // keeps all three fields in one edit.
    FollowLineChange(*lines, QStringLiteral("QTY"));
    lines->Post();
    detached = false;
    CallSum();
}

void TfrmF_Cost::btnDelSelClick()
{
    if (CurrentLine() < 0)
        return;
    // Deletes the current record, which is the line CurrentLine found.
    pDataD->GetDS()->Delete();
    CallSum();
}

void TfrmF_Cost::btnReadCardClick()
{
    if (const std::optional<QString> member = AskForMemberCard())
        LoadClient(*member);
}

void TfrmF_Cost::btnSanKeClick()
{
    LoadClient(kWalkInMemberId);
}

bool TfrmF_Cost::PickSalesmen(const QString &selected, QString &ids, QString &names, bool &cleared)
{
    const QPoint at = btnSelYeWuYuan->mapToGlobal(QPoint(0, btnSelYeWuYuan->height()));
    const std::optional<LookupPick> pick = OpenLookup(QStringLiteral("TfrmBEFindList_Muti"),
                                                      {QStringLiteral("T_L_YEWUYUAN"), at, selected});
    if (!pick)
        return false;
    cleared = pick->cleared;
    // A cleared pick empties both ids and names. A cancelled pick returns false and leaves them
    // untouched.
    ids = cleared ? QString() : pick->id;
    names = cleared ? QString() : pick->name;
    return true;
}

void TfrmF_Cost::btnSelYeWuYuanClick()
{
    // Lines with their own salesmen make the header choice void, since btnOKClick clears it before
    // saving.
    if (HasLineSalesmen(*pDataD->GetDS())
        && !AskYesNo(QStringLiteral("明细中已存在业务员数据，此处选择将视为无效，确认选择？"), QStringLiteral("提示"),
                     BoxIcon::Warning, true))
        return;
    QString names;
    bool cleared = false;
    // T_L_YEWUYUAN_ID is both the current selection and the output; PickSalesmen writes it only
    // after the lookup returns.
    if (!PickSalesmen(T_L_YEWUYUAN_ID, T_L_YEWUYUAN_ID, names, cleared))
        return;
    lblYEWUYUAN->setText(names);
}

void TfrmF_Cost::mnuYEWUYUANClick()
{
    const int line = CurrentLine();
    if (line < 0)
        return;
    DataSet *lines = pDataD->GetDS();
    QString ids;
    QString names;
    bool cleared = false;
    if (!PickSalesmen(lines->FieldByName(QStringLiteral("T_L_YEWUYUAN_ID")).AsString(), ids, names, cleared))
        return;
    detached = true;
    lines->SetRecNo(line + 1);
    lines->Edit();
    lines->FieldByName(QStringLiteral("T_L_YEWUYUAN_ID")).SetValue(ids);
    // The name column is written only when the line dataset has one.
    if (lines->FindField(QStringLiteral("T_L_YEWUYUAN_NAME")) >= 0)
        lines->FieldByName(QStringLiteral("T_L_YEWUYUAN_NAME")).SetValue(names);
    lines->Post();
    detached = false;
}

void TfrmF_Cost::btnHangupClick()
{
    if (!HasClient())
        return ShowWarning(QStringLiteral("请先读卡！"));
    if (pDataD->GetDS()->IsEmpty())
        return ShowWarning(QStringLiteral("没有待挂单数据！"));
    QString error;
    // A failed hold leaves the window open with the lines in place.
    if (!WorkDB->doSQL(HangupSql(NewRecordId(), ClientValue("ID"), AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")),
                                 AppInfo.GetString(QStringLiteral("UserID")), *pDataD->GetDS()),
                       error))
        return;
    // The held lines now include any resumed sale, so that sale is not put back again on close.
    recalled.reset();
    ShowInfo(QStringLiteral("挂单成功！"));
    SetModalResult(mrOk);
}

// The suspended sale is read, then deleted before its lines are shown, so
// that no other till resumes it too; it is kept here until this sale is
// saved or held again. A sale that cannot be deleted stays held, unshown.
void TfrmF_Cost::LoadHangupData(const QString &hangupId)
{
    QString error;
    const bool read = AuxDB->DBSQL(HeldSaleSql(hangupId), error);
    recalled = read ? SuspendedSaleFrom(*AuxDB->GetDS()) : std::nullopt;
    if (!read || (recalled && !WorkDB->doSQL(DeleteHangupSql(hangupId), error))) {
        recalled.reset();
        LogError(QStringLiteral("挂单读取失败：") + hangupId + QStringLiteral(" ") + error);
    }
    if (!recalled)
        return;
    // Added with merging off, so each held line comes back as its own line.
    for (const auto &[goods, qty] : recalled->lines)
        AddGoods(goods, qty, false);
    CallSum();
}

// A resumed sale closed without saving is suspended again as it was, held
// by this operator: the server takes a held sale only under the session's.
void TfrmF_Cost::PutBackRecalledSale()
{
    if (!recalled)
        return;
    QString error;
    if (!WorkDB->doSQL(RestoreHangupSql(*recalled, AppInfo.GetString(QStringLiteral("UserID"))), error)) {
        LogError(QStringLiteral("挂单恢复失败：") + recalled->id + QStringLiteral(" ") + error);
        ShowError(ServerProtocol::FailureText(QStringLiteral("挂单恢复失败，请联系管理员！"), error));
    }
    // Cleared even on failure, so the put-back is tried only once.
    recalled.reset();
}

void TfrmF_Cost::done(int result)
{
    // Closing by OK, by cancel or after a hold passes here, so the put-back runs before the dialog
    // closes.
    PutBackRecalledSale();
    TfrmBaseFormStyle::done(result);
}

void TfrmF_Cost::EmptyLines()
{
    QString error;
    pDataD->DBSQL(kEmptyLines, error);
    CallSum();
}

// What a kept checkout was accepted for: member, lines and amount.
QString TfrmF_Cost::SaleSignature() const
{
    int id = 0;
    // Lines are numbered 1, 2, 3 here instead of with fresh ids, so the same member, total and
    // lines always give the same text.
    return ClientValue("ID") + QLatin1Char('|') + edtCOSTAMT->text() + QLatin1Char('|')
           + MakeDetailSQL(QString(), *pDataD->GetDS(), [&id] { return QString::number(++id); });
}

bool TfrmF_Cost::CheckOut()
{
    // A payment already taken for the same sale is reused, so a save that failed can be retried
    // without charging again.
    if (paid && paid->signature == SaleSignature())
        return true;
    if (paid)
        LogPaidUnsaved(QStringLiteral("明细已修改，重新结账"));
    const auto client = [this](const QString &column) { return MemberColumn(*pClient, column); };
    const std::optional<CheckoutValues> checkout = OpenCheckout(
        CheckoutRequest::OfMember(client, windowTitle(), QStringLiteral("SPXF"), SaleTotal(*pDataD->GetDS())));
    if (!checkout)
        return false;
    // Each new payment gets a new bill id, which SaveSale and AfterSave use.
    paid = PaidSale{NewRecordId(), SaleSignature(), *checkout};
    return true;
}

bool TfrmF_Cost::SaveSale(QString &error)
{
    // Relies on paid, which CheckOut has set; the detail lines take paid's bill id and fresh
    // record ids.
    const GoodsCostCall call{paid->billId,
                             ClientValue("ID"),
                             AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")),
                             AppInfo.GetString(QStringLiteral("UserID")),
                             T_L_YEWUYUAN_ID,
                             MakeDetailSQL(paid->billId, *pDataD->GetDS(), NewRecordId),
                             SaleTotal(*pDataD->GetDS()),
                             edtREMARK->text(),
                             paid->checkout,
                             ProbeCostCallGroups()};
    return WorkDB->doSQL(GoodsCostCallSql(call), error);
}

void TfrmF_Cost::btnOKClick()
{
    if (!HasClient())
        return ShowWarning(QStringLiteral("请先读卡！"));
    // A non-empty text from ZeroBalanceRefusal for the member's id and AMT column stops the sale.
    if (const QString refusal = ZeroBalanceRefusal(ClientValue("ID"), ClientValue("AMT")); !refusal.isEmpty())
        return ShowWarning(refusal);
    if (pDataD->GetDS()->IsEmpty()) {
        ShowWarning(QStringLiteral("请选择消费商品！"));
        edtGoods->setFocus();
        return;
    }
    QString message;
    if (AccOpt.GetInteger(QStringLiteral("ZEROOUT")) == 1) {
        // With ZEROOUT at 1, a non-negative result is the index of a refused line, and the grid
        // moves to it: index 0 becomes RecNo 1.
        const int refused = CheckQty(*pDataD->GetDS(), AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")), message);
        if (refused >= 0) {
            pDataD->GetDS()->SetRecNo(refused + 1);
            return ShowWarning(message);
        }
    }
    if (!CheckCardId(ClientValue("ID"), message))
        return ShowWarning(message);
    // Line salesmen take precedence, so the header salesman is dropped.
    if (HasLineSalesmen(*pDataD->GetDS()))
        T_L_YEWUYUAN_ID.clear();
    if (!CheckOut())
        return;
    QString error;
    if (!SaveSale(error))
        return ShowError(ServerProtocol::FailureText(QStringLiteral("消费失败，请联系管理员！"), error));
    AfterSave();
}

void TfrmF_Cost::AfterSave()
{
    // The bill id and card code are copied before paid is reset and before LoadClient may replace
    // the member.
    const QString billId = paid->billId;
    const QString code = ClientValue("CODE");
    paid.reset();
    // The resumed held sale is now saved, so closing must not put it back.
    recalled.reset();
    ShowInfo(QStringLiteral("恭喜，消费成功！"));
    WriteOperLog(3, QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，会员卡号为：[") + code
                        + QStringLiteral("]"));
    // With COSTNOTEXIT nonzero, the window stays open for the next sale with empty lines and the
    // walk-in member. Otherwise OK is disabled and the window closes with mrOk.
    if (AccOpt.GetInteger(QStringLiteral("COSTNOTEXIT")) != 0) {
        EmptyLines();
        LoadClient(kWalkInMemberId);
    } else {
        btnOK->setEnabled(false);
        SetModalResult(mrOk);
    }
    // Printing, the SMS and the WeChat push all use the copied bill id.
    ShowReportOutcome(printer->PrintAfterSave(billId));
    SendNotifySms(billId, printer->View());
    PushWeChatMessage(QStringLiteral("SPXF"), GoodsCostNoticeSql(billId));
}

// A paid sale that is not saved is closed only when the operator says so,
// and the log keeps its bill and amount.
bool TfrmF_Cost::MayCloseUnsaved()
{
    if (!paid)
        return true;
    if (!AskOkCancel(QStringLiteral("本次消费已收款但未保存成功，确定要关闭吗？")))
        return false;
    LogPaidUnsaved(QStringLiteral("关闭窗口"));
    // Reset so that the question and the log entry are not repeated.
    paid.reset();
    return true;
}

void TfrmF_Cost::LogPaidUnsaved(const QString &what)
{
    // Called only while paid is set.
    LogError(QStringLiteral("商品消费已收款未保存（%1）：单据 %2，会员 %3，实收 %4")
                 .arg(what, paid->billId, ClientValue("ID"), paid->checkout.actual.ToText()));
}

void TfrmF_Cost::reject()
{
    // A refusal keeps the window open; accepting leads on to done, which puts back a resumed sale.
    if (MayCloseUnsaved())
        TfrmBaseFormStyle::reject();
}
