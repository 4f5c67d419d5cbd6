/*
 * Builds the registered member backup dialog. Two hidden dictionary grids are filled when the form
 * is built. One holds the member view and the other the last count balances. The backup button
 * exports each grid to a file of its own, named 会员信息 and 会员计次余额信息. Cancel closes the dialog with a
 * cancel result.
 */
#include "admin/forms/F_Backup.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "screens/DictGrid.h"
#include "screens/GridExport.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_Backup);

namespace {

// A hidden grid of the module's dictionary filled by the query.
GridView *HiddenDictGrid(QWidget *form, const char *name, const QString &module, const QString &query)
{
    auto *grid = new GridView(form);
    grid->setObjectName(QString::fromLatin1(name));
    grid->hide();
    QString errorText;
    // Neither the query's result flag nor its error text is used here.
    CreateDictGrid(form, module, grid)->DBSQL(query, errorText);
    return grid;
}

}   // namespace

TfrmF_Backup::TfrmF_Backup(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_Backup"), parent)
{
    setWindowTitle(QStringLiteral("数据备份"));
    setFixedSize(420, 190);
    SetDialogBorder(this);
    auto *group = new QGroupBox(QStringLiteral("备份说明"), this);
    auto *note = new QLabel(
        QStringLiteral(
            "    "
            "数据备份将备份两块数据，一是会员信息，含储值余额及积分余额信息，二是备份计次余额信息，将会导出2份excel。"),
        group);
    note->setWordWrap(true);
    (new QVBoxLayout(group))->addWidget(note);
    // The names the export shows are those of the database now.
    RefreshAllLookupData();
    // Both grids load once, at construction. An export therefore holds the rows as they were when
    // the form opened, not when the button is pressed.
    grdData = HiddenDictGrid(this, "grdData", QStringLiteral("T_L_CLIENT"),
                             QStringLiteral("select * from VIW_T_L_CLIENT"));
    grdJC = HiddenDictGrid(this, "grdJC", QStringLiteral("RPT_GOODSJC_DETAIL"),
                           QStringLiteral("SELECT * FROM VIW_T_L_ALL_LAST_JC"));
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("备份[&B]"));
    // Both exports run on each click, and the dialog stays open afterwards.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        ExportGridToFile(grdData, QStringLiteral("会员信息"));
        ExportGridToFile(grdJC, QStringLiteral("会员计次余额信息"));
    });
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"));
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    ApplyFormLook(this);
}
