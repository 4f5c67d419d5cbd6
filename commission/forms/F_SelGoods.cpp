/*
 * Runs the goods picker dialog. The type tree loads unticked from GoodsTypeTreeSql. Its ticks,
 * together with the code, name and 规格 boxes, filter the candidate grid, which reloads through
 * GoodsCandidateSql on a tick change, on Enter or on Find. The >>, > and N> buttons copy candidate
 * rows into a GoodsBasket, and ShowBasket reloads that basket into the dxmSel grid after every
 * change. Insert writes the basket's IDs to Param and accepts; Cancel rejects.
 */
#include "commission/forms/F_SelGoods.h"

#include "commission/SelGoodsHandover.h"
#include "commission/forms/CommissionParts.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/base/SystemRows.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/TreeList.h"
#include "screens/Binding.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SelGoods);

namespace {

const QList<QPair<QString, QString>> kGoodsColumns{{QStringLiteral("CODE"), QStringLiteral("编号")},
                                                   {QStringLiteral("NAME"), QStringLiteral("名称")},
                                                   {QStringLiteral("GUIGE"), QStringLiteral("规格")},
                                                   {QStringLiteral("UNIT"), QStringLiteral("单位")}};

QPushButton *MoveButton(QWidget *owner, const QString &name, const QString &text, const QString &hint)
{
    QPushButton *button = DialogButton(owner, name, text);
    button->setToolTip(hint);
    return button;
}

// Enter in a find box runs the query.
class EnterFinds : public QObject {
public:
    EnterFinds(QObject *owner, std::function<void()> find) : QObject(owner), find_(std::move(find)) { }
    // Return and Enter run the query and are consumed, so the key goes no further; every other
    // event passes to the default filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                find_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> find_;
};

}   // namespace

TfrmF_SelGoods::TfrmF_SelGoods(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_SelGoods"), parent), pData(new DBPkg)
{
    setWindowTitle(QStringLiteral("选择商品"));
    resize(1000, 560);
    lstTree = new TreeList(this);
    lstTree->setObjectName(QStringLiteral("lstTree"));
    pData->SetConn(MainConn);
    grdGoods = new GridView(this);
    grdGoods->setObjectName(QStringLiteral("grdGoods"));
    grdGoods->SetModel(pData->ds);
    grdGoods->SetLayout(FixedColumns(kGoodsColumns));
    grdGoods->setToolTip(QStringLiteral("按住CTRL键或SHIFT键可以进行多选！"));
    // Made after SetModel, because SelectionOrder hooks up only when the table already has a
    // selection model.
    picked_ = new SelectionOrder(grdGoods);
    dsSel = std::make_unique<DataSetModel>(dxmSel);
    grdSel = new GridView(this);
    grdSel->setObjectName(QStringLiteral("grdSel"));
    grdSel->SetModel(dsSel.get());
    grdSel->setToolTip(QStringLiteral("双击移除选中商品"));
    // Runs once grdSel and its model over dxmSel exist, loading the empty basket.
    ShowBasket();

    auto *lists = new QHBoxLayout;
    lists->addWidget(Framed(QStringLiteral("待选商品"), grdGoods), 1);
    lists->addWidget(MakeMoveButtons());
    lists->addWidget(Framed(QStringLiteral("已选商品"), grdSel), 1);
    auto *goods = new QWidget(this);
    auto *goodsLayout = new QVBoxLayout(goods);
    goodsLayout->setContentsMargins(0, 0, 0, 0);
    goodsLayout->addWidget(MakeFindRow());
    goodsLayout->addLayout(lists, 1);
    auto *split = new QSplitter(this);
    split->addWidget(Framed(QStringLiteral("商品类别"), lstTree));
    split->addWidget(goods);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 720});

    QPushButton *btnDelete = DialogButton(this, QStringLiteral("btnDelete"), QStringLiteral("删除选中行(&D)"));
    QPushButton *btnDeleteAll = DialogButton(this, QStringLiteral("btnDeleteAll"), QStringLiteral("删除所有商品(&A)"));
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("插入商品(&I)"));
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(ButtonRow({btnDelete, btnDeleteAll, btnOK, btnCancel}));
    connect(btnDelete, &QPushButton::clicked, this, &TfrmF_SelGoods::btnDeleteClick);
    connect(btnDeleteAll, &QPushButton::clicked, this, &TfrmF_SelGoods::btnDeleteAllClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SelGoods::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // A double click on a candidate adds the picked rows; a double click in the basket removes the
    // basket row under its cursor.
    connect(grdGoods->Table(), &QTableView::doubleClicked, this, &TfrmF_SelGoods::btnAddSelClick);
    connect(grdSel->Table(), &QTableView::doubleClicked, this, &TfrmF_SelGoods::btnDeleteClick);
    ApplyFormLook(this);
    // MakeTree must run before LoadGoods, which reads the ticks from dxmTree, and both need
    // MakeFindRow's boxes; with no ticks the first load lists every type.
    MakeTree();
    LoadGoods();
}

TfrmF_SelGoods::~TfrmF_SelGoods()
{
    delete pData;
}

QWidget *TfrmF_SelGoods::MakeFindRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *enter = new EnterFinds(this, [this] { LoadGoods(); });
    const auto box = [&](const QString &name, const QString &caption) {
        QLineEdit *edit = LabelledEdit(row, layout, name, caption);
        edit->installEventFilter(enter);
        return edit;
    };
    edtCODE = box(QStringLiteral("edtCODE"), QStringLiteral("编号："));
    edtNAME = box(QStringLiteral("edtNAME"), QStringLiteral("名称："));
    edtGUIGE = box(QStringLiteral("edtGUIGE"), QStringLiteral("规格："));
    QPushButton *btnFind = DialogButton(row, QStringLiteral("btnFind"), QStringLiteral("查找(&F)"));
    layout->addWidget(btnFind);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_SelGoods::LoadGoods);
    return row;
}

QWidget *TfrmF_SelGoods::MakeMoveButtons()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    QPushButton *btnAddAll = MoveButton(panel, QStringLiteral("btnAddAll"), QStringLiteral(">>"),
                                        QStringLiteral("待选商品所有条目进入已选商品区"));
    QPushButton *btnAddSel = MoveButton(panel, QStringLiteral("btnAddSel"), QStringLiteral(">"),
                                        QStringLiteral("当前选中的商品进入右侧已选商品区，提示：左侧可多选"));
    edtCount = new QLineEdit(panel);
    edtCount->setObjectName(QStringLiteral("edtCount"));
    edtCount->setMaximumWidth(60);
    edtCount->setToolTip(QStringLiteral("一次从待选商品区选入已选商品区的行数，从当前选中行开始计算"));
    QPushButton *btnAddCount = MoveButton(panel, QStringLiteral("btnAddCount"), QStringLiteral("N>"),
                                          QStringLiteral("一次从待选商品区选入设定数量的商品至已选商品区"));
    layout->addStretch();
    for (QWidget *control : {static_cast<QWidget *>(btnAddAll), static_cast<QWidget *>(btnAddSel),
                             static_cast<QWidget *>(edtCount), static_cast<QWidget *>(btnAddCount)})
        layout->addWidget(control);
    layout->addStretch();
    connect(btnAddAll, &QPushButton::clicked, this, &TfrmF_SelGoods::btnAddAllClick);
    connect(btnAddSel, &QPushButton::clicked, this, &TfrmF_SelGoods::btnAddSelClick);
    connect(btnAddCount, &QPushButton::clicked, this, &TfrmF_SelGoods::btnAddCountClick);
    return panel;
}

void TfrmF_SelGoods::MakeTree()
{
    std::vector<Record> rows;
    QString error;
    const QString sql = GoodsTypeTreeSql();
    if (!sql.isEmpty() && WorkDB->DBSQL(sql, error)) {
        DataSet *types = WorkDB->GetDS();
        const QStringList fields{QStringLiteral("ID"), QStringLiteral("CODE"), QStringLiteral("PID"),
                                 QStringLiteral("NAME")};
        for (types->First(); !types->Eof(); types->Next()) {
            // The leading 0 fills SEL, so every type loads unticked; a field the query lacks loads
            // as a null value.
            Record row{0};
            for (const QString &field : fields)
                row.push_back(types->FindField(field) < 0 ? QVariant() : types->FieldByName(field).Value());
            rows.push_back(row);
        }
    } else {
        // On an empty query text or a failed query the error is logged and the tree below still
        // loads, with no rows.
        LogDataError(QStringLiteral("商品类别读取失败：") + error);
    }
    dxmTree.Load({{QStringLiteral("SEL"), FieldType::Integer},
                  {QStringLiteral("ID"), FieldType::String, 50},
                  {QStringLiteral("CODE"), FieldType::String, 50},
                  {QStringLiteral("PID"), FieldType::String, 50},
                  {QStringLiteral("NAME"), FieldType::String, 100}},
                 rows, error);
    lstTree->SetDataSet(&dxmTree, {{QStringLiteral("SEL"), QStringLiteral("选中")},
                                   {QStringLiteral("CODE"), QStringLiteral("编号")},
                                   {QStringLiteral("NAME"), QStringLiteral("名称")}});
    lstTree->ExpandAll();
    // Widths for the first two shown columns, SEL and CODE.
    lstTree->setColumnWidth(0, 60);
    lstTree->setColumnWidth(1, 70);
    // One remembered tick per row, all 0 to match the unticked load, so TickChanged can tell a new
    // tick from one already followed.
    ticks_ = QList<int>(dxmTree.RecordCount(), 0);
    // Queued: the tick is posted before the subtree follows it.
    connect(&dxmTree, &DataSet::RowChanged, this, &TfrmF_SelGoods::TickChanged, Qt::QueuedConnection);
}

void TfrmF_SelGoods::TickChanged(int row)
{
    // The subtree's own changes arrive here too: only a tick not yet followed counts.
    if (row < 0 || row >= dxmTree.RecordCount() || dxmTree.ValueAt(row, 0).toInt() == ticks_.value(row))
        return;
    // PropagateTreeSel is called with the changed row current (RecNo counts from 1); the previous
    // position is put back afterwards.
    const int current = dxmTree.RecNo();
    dxmTree.SetRecNo(row + 1);
    const bool copied = PropagateTreeSel(lstTree);
    // All ticks are recorded after propagation, so the queued changes of the subtree compare equal
    // and are dropped.
    for (int r = 0; r < dxmTree.RecordCount(); ++r)
        ticks_[r] = dxmTree.ValueAt(r, 0).toInt();
    dxmTree.SetRecNo(current);
    // Candidates reload only when PropagateTreeSel returns true.
    if (copied)
        LoadGoods();
}

void TfrmF_SelGoods::LoadGoods()
{
    GoodsCandidateFilter filter;
    // SEL equal to 1 marks a ticked type, and its ID in column 1 joins the filter.
    for (int row = 0; row < dxmTree.RecordCount(); ++row)
        if (dxmTree.ValueAt(row, 0).toInt() == 1)
            filter.typeIds << dxmTree.ValueAt(row, 1).toString();
    filter.code = edtCODE->text();
    filter.name = edtNAME->text();
    filter.guige = edtGUIGE->text();
    filter.shopId = AppInfo.GetString(QStringLiteral("T_L_SHOP_ID"));
    // For the shop id equal to kHeadShopId the dictionary is not scanned and no shop clause is
    // added.
    filter.goodsHaveShopSwitch = filter.shopId != kHeadShopId && GoodsHaveShopSwitch();
    QString error;
    pData->DBSQL(GoodsCandidateSql(filter), error);
}

void TfrmF_SelGoods::ShowBasket()
{
    // RecNo counts from 1 and is kept across the reload, clamped to the new size: a cursor on 5
    // with 4 rows left lands on 4. An inactive set gives 0 and leaves the cursor where Load puts
    // it.
    const int current = dxmSel.Active() ? dxmSel.RecNo() : 0;
    QString error;
    dxmSel.Load(GoodsBasket::Fields(), basket_.Records(), error);
    grdSel->SetLayout(FixedColumns(kGoodsColumns));
    if (current > 0)
        dxmSel.SetRecNo(qMin(current, dxmSel.RecordCount()));
}

void TfrmF_SelGoods::btnAddAllClick()
{
    DataSet *rows = pData->GetDS();
    // A closed candidate set gives no rows; the basket grid reloads only when something new was
    // added.
    if (basket_.AddCandidates(*rows, AllRows(rows->Active() ? rows->RecordCount() : 0)) > 0)
        ShowBasket();
}

void TfrmF_SelGoods::btnAddSelClick()
{
    // The rows go in the order the operator selected them, not in grid order.
    if (basket_.AddCandidates(*pData->GetDS(), picked_->Rows()) > 0)
        ShowBasket();
}

void TfrmF_SelGoods::btnAddCountClick()
{
    DataSet *rows = pData->GetDS();
    if (!rows->Active() || rows->IsEmpty())
        return;
    // RecNo counts from 1, so minus one gives the current row index.
    const QList<int> moved = CountedRows(rows->RecNo() - 1, MoveCount(edtCount->text()), rows->RecordCount());
    if (moved.isEmpty())
        return;
    const bool added = basket_.AddCandidates(*rows, moved) > 0;
    // The cursor moves to the first row not taken. From RecNo 3 with count 4 on 10 rows, rows 2..5
    // move and RecNo becomes 7. It moves even when every row was a duplicate.
    rows->SetRecNo(qMin(moved.last() + 2, rows->RecordCount()));
    if (added)
        ShowBasket();
}

void TfrmF_SelGoods::btnDeleteClick()
{
    if (basket_.IsEmpty())
        return;
    // Removes the basket row under dxmSel's cursor; RemoveAt ignores an index outside the basket.
    basket_.RemoveAt(dxmSel.RecNo() - 1);
    ShowBasket();
}

void TfrmF_SelGoods::btnDeleteAllClick()
{
    basket_.Clear();
    ShowBasket();
}

void TfrmF_SelGoods::btnOKClick()
{
    if (basket_.IsEmpty()) {
        // An empty basket keeps the dialog open.
        ShowWarning(QStringLiteral("无待选商品！"));
        return;
    }
    // The IDs go into Param before the result is set, so PickCommissionItems finds them once the
    // modal form is accepted.
    PickedItems{basket_.Ids()}.ToParam(Param);
    SetModalResult(mrOk);
}
