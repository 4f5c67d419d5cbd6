/*
 * Implements the item picker dialog, which queries its table through its own DBPkg on MainConn
 * using ItemPickerSql with the code and name filter text, and shows the rows in a grid. The first
 * show runs the search once, so the grid fills without a click; each later search replaces the
 * rows and resets the column layout. OK or a double click collects IDs in the order kept by the
 * SelectionOrder on the grid, writes them to Param and closes with mrOk.
 */
#include "commission/forms/ItemPicker.h"

#include "commission/CommissionPickers.h"
#include "commission/SelGoodsHandover.h"
#include "commission/forms/CommissionParts.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The columns the table has of code, name, remark and the stop tick.
GridLayout ItemColumns(DataSet *rows)
{
    GridLayout layout;
    const QList<QPair<QString, QString>> columns{{QStringLiteral("CODE"), QStringLiteral("编号")},
                                                 {QStringLiteral("NAME"), QStringLiteral("名称")},
                                                 {QStringLiteral("REMARK"), QStringLiteral("备注")},
                                                 {QStringLiteral("ISSTOP"), QStringLiteral("停用")}};
    for (const auto &[field, caption] : columns) {
        // A column the result lacks is skipped, so a table without REMARK or ISSTOP simply shows
        // fewer columns.
        if (rows->FindField(field) < 0)
            continue;
        GridColumn column = ShownColumn(field, caption, true,
                                        field == QLatin1String("ISSTOP") ? ColumnEditor::CheckBox : ColumnEditor::Text);
        // NAME and REMARK get 150 pixels, CODE and ISSTOP 80.
        column.width = field == QLatin1String("NAME") || field == QLatin1String("REMARK") ? 150 : 80;
        // order takes each column's index as it is appended, so shown order follows the list; with
        // REMARK absent it is 0, 1, 2 for CODE, NAME, ISSTOP.
        layout.order << int(layout.columns.size());
        layout.columns << column;
    }
    return layout;
}

}   // namespace

ItemPicker::ItemPicker(const QString &componentName, const QString &caption, const QString &table,
                       const QString &emptyText, QWidget *parent)
    : TfrmBaseFormStyle(componentName, parent), table_(table), emptyText_(emptyText), pData(new DBPkg)
{
    setWindowTitle(caption);
    resize(560, 420);
    // Without a reachable connection DBSQL returns false, so searches leave the grid as it was.
    pData->SetConn(MainConn);
    auto *find = new QHBoxLayout;
    edtCODE = LabelledEdit(this, find, QStringLiteral("edtCODE"), QStringLiteral("编号："));
    edtNAME = LabelledEdit(this, find, QStringLiteral("edtNAME"), QStringLiteral("名称："));
    QPushButton *btnFind = DialogButton(this, QStringLiteral("btnFind"), QStringLiteral("确定(&0)"));
    find->addWidget(btnFind);
    grdData = new GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->SetModel(pData->ds);
    grdData->setToolTip(QStringLiteral("按住CTRL键或SHIFT键可以进行多选！"));
    picked_ = new SelectionOrder(grdData);
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(find);
    layout->addWidget(grdData, 1);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    connect(btnFind, &QPushButton::clicked, this, &ItemPicker::btnFindClick);
    connect(btnOK, &QPushButton::clicked, this, &ItemPicker::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // A double click on a row acts the same as the OK button.
    connect(grdData->Table(), &QTableView::doubleClicked, this, &ItemPicker::btnOKClick);
    ApplyFormLook(this);
}

ItemPicker::~ItemPicker()
{
    delete pData;
}

void ItemPicker::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // shown_ makes the automatic search run only on the first show, so showing the dialog again
    // keeps the current rows and selection.
    if (shown_)
        return;
    shown_ = true;
    btnFindClick();
}

void ItemPicker::btnFindClick()
{
    QString error;
    // The layout is reset only when the query succeeds; on failure the error text is dropped and
    // the previous rows stay.
    if (pData->DBSQL(ItemPickerSql(table_, edtCODE->text(), edtNAME->text()), error))
        grdData->SetLayout(ItemColumns(pData->GetDS()));
}

void ItemPicker::btnOKClick()
{
    DataSet *rows = pData->GetDS();
    // An inactive or empty result shows emptyText_ and leaves the dialog open.
    if (!rows->Active() || rows->IsEmpty()) {
        ShowWarning(emptyText_);
        return;
    }
    const int id = rows->FindField(QStringLiteral("ID"));
    QStringList ids;
    const QList<int> selected = picked_->Rows();
    // With zero or one selected row the current record's ID is used, so a plain click or double
    // click still picks one item.
    if (selected.size() < 2) {
        ids << rows->FieldAt(id).AsString();
    } else {
        for (int row : selected) {
            // Events are processed between rows so a long multi-selection does not freeze the
            // window.
            QApplication::processEvents();
            ids << rows->ValueAt(row, id).toString();
        }
    }
    PickedItems{ids}.ToParam(Param);
    SetModalResult(mrOk);
}
