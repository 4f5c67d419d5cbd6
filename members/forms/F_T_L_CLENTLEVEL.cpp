/*
 * Builds the member level edit form: a base page bound to the level record, plus two optional
 * pages of overrides per shop and per goods type. Each override list lives in its own DBPkg and is
 * shown in a grid whose last column deletes a row on click. MakeControl checks once whether each
 * detail table exists, which decides whether its tab is shown. FormShow runs on the first show,
 * binds the base controls and loads both lists for the current level. SaveRecordData turns the
 * lists into one batch, which is saved together with the level record.
 */
#include "members/forms/F_T_L_CLENTLEVEL.h"

#include "core/data/ChangeSave.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "members/MemberLevel.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "screens/Binding.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_T_L_CLENTLEVEL);

namespace {

// Field name of the delete column. RemoveOverride acts only on clicks in the column of this name.
const QString kOpe = QStringLiteral("OPE");

// The delete column: the delete icon centred in every cell.
class DeleteIconDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws only the trash icon, at most 16 pixels square and centred in the cell. The cell's own
    // value is never drawn.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_TrashIcon);
        const int side = qMin(16, option.rect.height());
        QRect box(0, 0, side, side);
        box.moveCenter(option.rect.center());
        icon.paint(painter, box);
    }
};

// order receives each column's index as it is added, so the grid keeps the list order. The last
// pair becomes the column that OverrideGrid gives the delete icon.
GridLayout OverrideLayout(const QList<std::pair<QString, QString>> &columns)
{
    GridLayout layout;
    for (const auto &[field, caption] : columns) {
        layout.order << layout.columns.size();
        layout.columns << ShownColumn(field, caption, true);
    }
    return layout;
}

GridView *OverrideGrid(QWidget *parent, const QString &name, DBPkg *list, const GridLayout &layout)
{
    auto *grid = new GridView(parent);
    grid->setObjectName(name);
    grid->SetModel(list->ds);
    grid->SetLayout(layout);
    grid->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate goes on the last column by index, so callers must list kOpe last.
    grid->Table()->setItemDelegateForColumn(layout.columns.size() - 1, new DeleteIconDelegate(grid));
    return grid;
}

template <typename Editor> Editor *Named(QWidget *parent, const QString &name)
{
    auto *editor = new Editor(parent);
    editor->setObjectName(name);
    return editor;
}

// The text is read-only, so a value enters only through the button, which hands the box to
// PickForFieldEdit. The object name is "edt" plus the module, for example edtT_L_SHOP.
ButtonEdit *Picker(QWidget *parent, const QString &module)
{
    auto *box = Named<ButtonEdit>(parent, QStringLiteral("edt") + module);
    box->SetModule(module);
    box->Text()->setReadOnly(true);
    QObject::connect(box, &ButtonEdit::ButtonClicked, box, [box] { PickForFieldEdit(box); });
    return box;
}

QLabel *Caption(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

double Rate(const QLineEdit *box)
{
    return box->text().trimmed().toDouble();
}

// Collects one field from every row for the duplicate check; an inactive dataset gives an empty
// list.
QStringList ListedIds(DBPkg *list, const QString &field)
{
    QStringList ids;
    DataSet *rows = list->GetDS();
    for (int r = 0; rows->Active() && r < rows->RecordCount(); ++r)
        ids << rows->ValueAt(r, rows->FindField(field)).toString();
    return ids;
}

// Warns about a refused override and focuses the box to correct; true when
// it can be added.
bool OverrideAccepted(OverrideRefusal refusal, const QString &noPick, const QString &listed, QWidget *picker,
                      QWidget *rate)
{
    // The final return false covers a value outside the four listed cases.
    switch (refusal) {
    case OverrideRefusal::None:
        return true;
    case OverrideRefusal::NoPick:
        ShowWarning(noPick);
        picker->setFocus();
        return false;
    case OverrideRefusal::BadRate:
        ShowWarning(QStringLiteral("请输入正确的折扣率！"));
        rate->setFocus();
        return false;
    case OverrideRefusal::Listed:
        ShowWarning(listed);
        picker->setFocus();
        return false;
    }
    return false;
}

void AppendOverride(DBPkg *list, const QList<std::pair<QString, QVariant>> &values)
{
    DataSet *rows = list->GetDS();
    // Appends and posts the row at once, so the next ListedIds check already sees it.
    rows->Append();
    for (const auto &[field, value] : values)
        SetFieldValue(rows, field, value);
    rows->Post();
}

}   // namespace

// Both override lists use the main connection; the pages themselves are built in MakeControl.
TfrmF_T_L_CLENTLEVEL::TfrmF_T_L_CLENTLEVEL(QWidget *parent)
    : TfrmBaseEdit(QStringLiteral("frmF_T_L_CLENTLEVEL"), QStringLiteral("T_L_CLIENTLEVEL"), parent)
{
    pSet = new DBPkg(this);
    pSet->SetConn(MainConn);
    pSetGoodsType = new DBPkg(this);
    pSetGoodsType->SetConn(MainConn);
    resize(620, 460);
}

void TfrmF_T_L_CLENTLEVEL::MakeControl()
{
    // Whether each detail table exists also decides whether SetPageChangeNotify and SaveRecordData
    // touch that list.
    hasShops_ = ObjectExists(QStringLiteral("T_L_CLIENTLEVEL_DETAIL"));
    hasGoodsTypes_ = ObjectExists(QStringLiteral("T_L_CLIENTLEVEL_GOODSTYPE"));
    pgcMain = Named<QTabWidget>(pnlClient, QStringLiteral("pgcMain"));
    auto *layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pgcMain);
    pgcMain->addTab(MakeBasePage(), QStringLiteral("基本设置"));
    pgcMain->addTab(MakeShopPage(), QStringLiteral("门店特殊设置"));
    pgcMain->addTab(MakeGoodsTypePage(), QStringLiteral("商品类别设置"));
    // Tab indices 1 and 2 follow the order in which the pages were added.
    pgcMain->setTabVisible(1, hasShops_);
    pgcMain->setTabVisible(2, hasGoodsTypes_);
}

QWidget *TfrmF_T_L_CLENTLEVEL::MakeBasePage()
{
    auto *page = Named<QWidget>(nullptr, QStringLiteral("tabBase"));
    auto *grid = new QGridLayout(page);
    grid->addWidget(Caption(page, QStringLiteral("编号：")), 0, 0);
    grid->addWidget(Named<DbLineEdit>(page, QStringLiteral("edtCODE")), 0, 1, 1, 3);
    grid->addWidget(Caption(page, QStringLiteral("名称：")), 1, 0);
    grid->addWidget(Named<DbLineEdit>(page, QStringLiteral("edtNAME")), 1, 1, 1, 3);
    grid->addWidget(Caption(page, QStringLiteral("消费折扣：")), 2, 0);
    grid->addWidget(Named<DbLineEdit>(page, QStringLiteral("edtDISCRATE")), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("例如：8折填0.8，默认为1不打折"), page), 2, 2, 1, 2);
    grid->addWidget(Caption(page, QStringLiteral("消费")), 3, 0);
    grid->addWidget(Named<DbLineEdit>(page, QStringLiteral("edtJFCOST")), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("元获得"), page), 3, 2);
    grid->addWidget(Named<DbLineEdit>(page, QStringLiteral("edtJFGET")), 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("积分"), page), 3, 4);
    grid->addWidget(Caption(page, QStringLiteral("有效期：")), 4, 0);
    auto *endType = Named<DbComboBox>(page, QStringLiteral("cbxENDTYPE"));
    endType->addItems({QStringLiteral("永久"), QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("周"),
                       QStringLiteral("天"), QStringLiteral("指定时间")});
    // Changing the term type re-runs SetStatues, so the quantity and date boxes follow the choice.
    connect(endType, &QComboBox::currentTextChanged, this, &TfrmF_T_L_CLENTLEVEL::SetStatues);
    grid->addWidget(endType, 4, 1);
    grid->addWidget(Named<DbLineEdit>(page, QStringLiteral("edtENDQTY")), 4, 2, 1, 2);
    grid->addWidget(Caption(page, QStringLiteral("指定时间：")), 5, 0);
    auto *endDate = new DbDateEdit(false, page);
    endDate->setObjectName(QStringLiteral("edtENDDATE"));
    grid->addWidget(endDate, 5, 1);
    // Row 6 is left free for the NOTCHARGE check box that CreateNotCharge may add. The stretch on
    // row 7 keeps the rows at the top.
    grid->setRowStretch(7, 1);
    return page;
}

QWidget *TfrmF_T_L_CLENTLEVEL::MakeShopPage()
{
    auto *page = Named<QWidget>(nullptr, QStringLiteral("tabShop"));
    auto *group = new QGroupBox(QStringLiteral("门店特殊设置"), page);
    auto *boxes = new QGridLayout(group);
    edtT_L_SHOP = Picker(group, QStringLiteral("T_L_SHOP"));
    edtDISCRATES = Named<QLineEdit>(group, QStringLiteral("edtDISCRATES"));
    edtJFCOSTS = Named<QLineEdit>(group, QStringLiteral("edtJFCOSTS"));
    edtJFGETS = Named<QLineEdit>(group, QStringLiteral("edtJFGETS"));
    // Each line edit is held to its number rule; the points box takes whole numbers from 0 to
    // kMostCount.
    GuardNumberLine(edtDISCRATES, NumberRule::Rate());
    GuardNumberLine(edtJFCOSTS, NumberRule::Money(false));
    GuardNumberLine(edtJFGETS, NumberRule::Whole(0, WholeNumberEdit::kMostCount));
    boxes->addWidget(Caption(group, QStringLiteral("门店：")), 0, 0);
    boxes->addWidget(edtT_L_SHOP, 0, 1);
    boxes->addWidget(Caption(group, QStringLiteral("折扣率：")), 0, 2);
    boxes->addWidget(edtDISCRATES, 0, 3);
    boxes->addWidget(Caption(group, QStringLiteral("消费")), 1, 0);
    boxes->addWidget(edtJFCOSTS, 1, 1);
    boxes->addWidget(new QLabel(QStringLiteral("元获得"), group), 1, 2);
    boxes->addWidget(edtJFGETS, 1, 3);
    boxes->addWidget(new QLabel(QStringLiteral("积分"), group), 1, 4);
    QPushButton *add = DialogButton(group, QStringLiteral("btnAdd"), QStringLiteral("添加"));
    boxes->addWidget(add, 1, 5);
    connect(add, &QPushButton::clicked, this, &TfrmF_T_L_CLENTLEVEL::btnAddClick);
    grdData = OverrideGrid(page, QStringLiteral("grdData"), pSet,
                           OverrideLayout({{QStringLiteral("NAME"), QStringLiteral("门店名称")},
                                           {QStringLiteral("DISCRATE"), QStringLiteral("折扣率")},
                                           {QStringLiteral("JFCOST"), QStringLiteral("消费金额")},
                                           {QStringLiteral("JFGET"), QStringLiteral("获得积分")},
                                           {kOpe, QStringLiteral("删除")}}));
    // Every cell click reaches RemoveOverride, which ignores all columns but the delete one.
    connect(grdData->Table(), &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { RemoveOverride(pSet, grdData, index.row(), index.column()); });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(grdData, 1);
    return page;
}

QWidget *TfrmF_T_L_CLENTLEVEL::MakeGoodsTypePage()
{
    auto *page = Named<QWidget>(nullptr, QStringLiteral("tabGoodsType"));
    auto *boxes = new QGridLayout;
    edtT_L_GOODSTYPE = Picker(page, QStringLiteral("T_L_GOODSTYPE"));
    edtDISCRATES_G = Named<QLineEdit>(page, QStringLiteral("edtDISCRATES_G"));
    GuardNumberLine(edtDISCRATES_G, NumberRule::Rate());
    boxes->addWidget(Caption(page, QStringLiteral("商品类别：")), 0, 0);
    boxes->addWidget(edtT_L_GOODSTYPE, 0, 1);
    boxes->addWidget(Caption(page, QStringLiteral("折扣率：")), 0, 2);
    boxes->addWidget(edtDISCRATES_G, 0, 3);
    QPushButton *add = DialogButton(page, QStringLiteral("btnAdd_G"), QStringLiteral("添加"));
    boxes->addWidget(add, 0, 4);
    connect(add, &QPushButton::clicked, this, &TfrmF_T_L_CLENTLEVEL::btnAdd_GClick);
    grdGoodsType = OverrideGrid(page, QStringLiteral("grdGoodsType"), pSetGoodsType,
                                OverrideLayout({{QStringLiteral("NAME"), QStringLiteral("商品类别名称")},
                                                {QStringLiteral("DISCRATE"), QStringLiteral("折扣率")},
                                                {kOpe, QStringLiteral("删除")}}));
    connect(grdGoodsType->Table(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        RemoveOverride(pSetGoodsType, grdGoodsType, index.row(), index.column());
    });
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(boxes);
    layout->addWidget(grdGoodsType, 1);
    return page;
}

void TfrmF_T_L_CLENTLEVEL::showEvent(QShowEvent *event)
{
    TfrmBaseEdit::showEvent(event);
    // FormShow runs only on the first show, so later shows do not add the NOTCHARGE box or bind
    // the controls a second time.
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void TfrmF_T_L_CLENTLEVEL::FormShow()
{
    // The NOTCHARGE box is created before binding, so it exists when the controls are bound.
    // SetStatues then sets the term boxes for the loaded record.
    CreateNotCharge();
    BindFormControls(this, pData->GetDS());
    BindFieldsByName(this);
    SetStatues();
    SetPageChangeNotify();
    pgcMain->setCurrentIndex(0);
}

void TfrmF_T_L_CLENTLEVEL::SetStatues()
{
    pData->GetDS()->CheckBrowseMode();
    // EndBoxesFor decides, from the chosen term type, which of the quantity and date boxes are
    // enabled.
    const EndBoxes boxes = EndBoxesFor(findChild<QComboBox *>(QStringLiteral("cbxENDTYPE"))->currentText());
    findChild<QWidget *>(QStringLiteral("edtENDQTY"))->setEnabled(boxes.quantity);
    findChild<QWidget *>(QStringLiteral("edtENDDATE"))->setEnabled(boxes.date);
}

// The box is added only when the level table has a NOTCHARGE column. The static_cast relies on
// tabBase's layout being the QGridLayout made in MakeBasePage.
void TfrmF_T_L_CLENTLEVEL::CreateNotCharge()
{
    if (!ColumnExists(ModName, QStringLiteral("NOTCHARGE")))
        return;
    auto *grid = static_cast<QGridLayout *>(findChild<QWidget *>(QStringLiteral("tabBase"))->layout());
    auto *box = new DbCheckBox(grid->parentWidget());
    box->setObjectName(QStringLiteral("chkNOTCHARGE"));
    box->setText(QStringLiteral("不允许充值"));
    grid->addWidget(box, 6, 1, 1, 3);
}

// Loads the current level's overrides only into the lists whose tables exist.
void TfrmF_T_L_CLENTLEVEL::SetPageChangeNotify()
{
    QString error;
    if (hasShops_)
        pSet->DBSQL(ShopOverridesSql(LevelId()), error);
    if (hasGoodsTypes_)
        pSetGoodsType->DBSQL(GoodsTypeOverridesSql(LevelId()), error);
}

QString TfrmF_T_L_CLENTLEVEL::LevelId()
{
    DataSet *rows = pData->GetDS();
    // Empty when the level dataset is not open, so overrides added then carry an empty level id.
    return rows->Active() ? rows->FieldByName(QStringLiteral("ID")).AsString() : QString();
}

void TfrmF_T_L_CLENTLEVEL::btnAddClick()
{
    // The rate is read once and used both for the check and for the new row; a blank box reads as
    // 0 and goes to CheckOverride as such.
    const double rate = Rate(edtDISCRATES);
    if (!OverrideAccepted(CheckOverride(edtT_L_SHOP->PickedId(), rate, ListedIds(pSet, QStringLiteral("T_L_SHOP_ID"))),
                          QStringLiteral("请选择门店！"), QStringLiteral("请门店已存在！"), edtT_L_SHOP, edtDISCRATES))
        return;
    AppendOverride(pSet, {{QStringLiteral("ID"), NewRecordId()},
                          {QStringLiteral("NAME"), edtT_L_SHOP->text()},
                          {QStringLiteral("T_L_CLIENTLEVEL_ID"), LevelId()},
                          {QStringLiteral("T_L_SHOP_ID"), edtT_L_SHOP->PickedId()},
                          {QStringLiteral("DISCRATE"), rate},
                          {QStringLiteral("JFCOST"), RoundUpWhole(Rate(edtJFCOSTS))},
                          {QStringLiteral("JFGET"), RoundUpWhole(Rate(edtJFGETS))}});
}

void TfrmF_T_L_CLENTLEVEL::btnAdd_GClick()
{
    // Same steps as btnAddClick, but a goods type override carries only a discount rate.
    const double rate = Rate(edtDISCRATES_G);
    if (!OverrideAccepted(CheckOverride(edtT_L_GOODSTYPE->PickedId(), rate,
                                        ListedIds(pSetGoodsType, QStringLiteral("T_L_GOODSTYPE_ID"))),
                          QStringLiteral("请选择商品类别！"), QStringLiteral("请商品类别已存在！"), edtT_L_GOODSTYPE,
                          edtDISCRATES_G))
        return;
    AppendOverride(pSetGoodsType, {{QStringLiteral("ID"), NewRecordId()},
                                   {QStringLiteral("NAME"), edtT_L_GOODSTYPE->text()},
                                   {QStringLiteral("T_L_CLIENTLEVEL_ID"), LevelId()},
                                   {QStringLiteral("T_L_GOODSTYPE_ID"), edtT_L_GOODSTYPE->PickedId()},
                                   {QStringLiteral("DISCRATE"), rate}});
}

void TfrmF_T_L_CLENTLEVEL::RemoveOverride(DBPkg *list, GridView *grid, int row, int column)
{
    DataSet *rows = list->GetDS();
    // Acts only on the delete column and on a row inside the list. SetRecNo counts from 1, so view
    // row 0 becomes record 1 before the delete.
    if (grid->Column(column).fieldName != kOpe || !rows->Active() || row < 0 || row >= rows->RecordCount())
        return;
    rows->SetRecNo(row + 1);
    rows->Delete();
}

bool TfrmF_T_L_CLENTLEVEL::SaveRecordData(QString &errorText, ErrorKind &kind)
{
    const QString level = LevelId();
    QList<ShopOverride> shops;
    DataSet *rows = pSet->GetDS();
    // Reads every row by position into plain lists. A list whose table does not exist is skipped.
    // JFCOST and JFGET are read as whole numbers.
    for (int r = 0; hasShops_ && rows->Active() && r < rows->RecordCount(); ++r)
        shops.append({rows->ValueAt(r, rows->FindField(QStringLiteral("T_L_SHOP_ID"))).toString(),
                      rows->ValueAt(r, rows->FindField(QStringLiteral("DISCRATE"))).toDouble(),
                      rows->ValueAt(r, rows->FindField(QStringLiteral("JFCOST"))).toLongLong(),
                      rows->ValueAt(r, rows->FindField(QStringLiteral("JFGET"))).toLongLong()});
    QList<GoodsTypeOverride> types;
    rows = pSetGoodsType->GetDS();
    for (int r = 0; hasGoodsTypes_ && rows->Active() && r < rows->RecordCount(); ++r)
        types.append({rows->ValueAt(r, rows->FindField(QStringLiteral("T_L_GOODSTYPE_ID"))).toString(),
                      rows->ValueAt(r, rows->FindField(QStringLiteral("DISCRATE"))).toDouble()});
    const QString batch = LevelOverridesBatch(level, {hasShops_, hasGoodsTypes_}, shops, types);
    // The batch is saved together with the changes of pData on its connection; errorText and kind
    // receive the details of a failure.
    return SaveChangesWithBatch(pData->Conn, {{pData, ModName}}, batch, errorText, &kind);
}
