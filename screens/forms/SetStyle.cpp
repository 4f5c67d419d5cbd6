/*
 * Edits one grid column's style: its caption, width, display order and hidden flag. Each time the
 * dialog is shown, InitShow reads the module, field and grid handle from Param and fills the
 * entries from the grid's current layout. If the grid or field is missing, the panel stays
 * disabled. OK validates the entries with StyleEntryRefusal. SaveShow then checks T_L_STYLE for an
 * existing row of this module and column, writes an insert or an update built by
 * ColumnStyleStatement, and refreshes the module's layout and dictionary caches.
 */
#include "screens/forms/SetStyle.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/GridStyles.h"
#include "screens/SetStyleHandover.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmSetStyle);

namespace {

QLineEdit *Edit(QWidget *owner, const QString &name)
{
    auto *edit = new QLineEdit(owner);
    edit->setObjectName(name);
    return edit;
}

QLineEdit *DigitsEdit(QWidget *owner, const QString &name)
{
    QLineEdit *edit = Edit(owner, name);
    // At most nine digits keeps toInt within int: 999,999,999 is below 2,147,483,647. An empty
    // entry is still allowed and reads as 0.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    return edit;
}

}   // namespace

TfrmSetStyle::TfrmSetStyle(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmSetStyle"), parent)
{
    setWindowTitle(QStringLiteral("修改显示样式"));
    pnlStyle = new QGroupBox(this);
    pnlStyle->setObjectName(QStringLiteral("pnlStyle"));
    edtCOL = Edit(pnlStyle, QStringLiteral("edtCOL"));
    edtCOL->setReadOnly(true);
    edtLBL = Edit(pnlStyle, QStringLiteral("edtLBL"));
    edtWIDTH = DigitsEdit(pnlStyle, QStringLiteral("edtWIDTH"));
    edtSEQ = DigitsEdit(pnlStyle, QStringLiteral("edtSEQ"));
    chkHide = new QCheckBox(QStringLiteral("隐藏"), pnlStyle);
    chkHide->setObjectName(QStringLiteral("chkHide"));
    auto *fields = new QFormLayout(pnlStyle);
    fields->addRow(QStringLiteral("字段名："), edtCOL);
    fields->addRow(QStringLiteral("标  签："), edtLBL);
    fields->addRow(QStringLiteral("宽  度："), edtWIDTH);
    fields->addRow(QStringLiteral("顺  序："), edtSEQ);
    fields->addRow(QString(), chkHide);
    // Enter moves on, as in the other entries of the program.
    for (QLineEdit *edit : {edtLBL, edtWIDTH, edtSEQ})
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定[&0]"));
    QPushButton *btnCANCEL = DialogButton(this, QStringLiteral("btnCANCEL"), QStringLiteral("取消[&C]"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmSetStyle::btnOKClick);
    connect(btnCANCEL, &QPushButton::clicked, this, &TfrmSetStyle::reject);
    auto *box = new QVBoxLayout(this);
    box->addWidget(pnlStyle);
    box->addLayout(ButtonRow({btnOK, btnCANCEL}));
}

void TfrmSetStyle::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // InitShow runs on every show, so reopening the form reads Param afresh.
    InitShow();
}

void TfrmSetStyle::InitShow()
{
    ApplyFormLook(this);
    // The panel starts disabled and stays so when the grid is gone or no field was named;
    // btnOKClick then does nothing.
    pnlStyle->setEnabled(false);
    const StyleRequest request = StyleRequest::FromParam(Param);
    ModName = request.module;
    SelectedFieldName = request.field;
    grd = GridView::FromHandle(request.grid);
    if (!grd || SelectedFieldName.isEmpty())
        return;
    pnlStyle->setEnabled(true);
    edtCOL->setText(SelectedFieldName);
    const GridLayout layout = grd->Layout();
    const int column = layout.FindColumn(SelectedFieldName);
    if (column < 0)
        return;
    edtLBL->setText(layout.columns[column].caption);
    edtWIDTH->setText(QString::number(layout.columns[column].width));
    // The order shown is the column's display position, not its model index.
    edtSEQ->setText(QString::number(layout.PositionOf(column)));
    // The checkbox shows the inverse of the column's visibility.
    chkHide->setChecked(!layout.columns[column].visible);
}

void TfrmSetStyle::btnOKClick()
{
    if (!pnlStyle->isEnabled())
        return;
    const QString refusal = StyleEntryRefusal(edtLBL->text(), edtWIDTH->text(), edtSEQ->text());
    // An empty refusal means every entry passed, so the style is saved.
    if (refusal.isEmpty())
        return SaveShow();
    ShowWarning(refusal);
    // Focus moves only for an empty label; other refusals just show the warning.
    if (edtLBL->text().isEmpty())
        edtLBL->setFocus();
}

void TfrmSetStyle::SaveShow()
{
    // The row's existence decides between insert and update; both values pass through QuotedStr
    // before joining the SQL.
    if (!WorkDB->DBSQL(QStringLiteral("select 1 from T_L_STYLE where mod=") + QuotedStr(ModName)
                           + QStringLiteral(" and col=") + QuotedStr(edtCOL->text()),
                       LastErrMsg)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("读取数据失败！"), LastErrMsg));
        return;
    }
    // The style exists when the check query returned at least one row.
    const bool exists = !WorkDB->GetDS()->IsEmpty();
    const ColumnStyleEntry entry{ModName,
                                 edtCOL->text(),
                                 StyleRequest::FromParam(Param).lookupField,
                                 edtLBL->text(),
                                 edtWIDTH->text().toInt(),
                                 edtSEQ->text().toInt(),
                                 chkHide->isChecked()};
    if (!WorkDB->doSQL(ColumnStyleStatement(entry, exists), LastErrMsg)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("样式修改失败，原因"), LastErrMsg));
        return;
    }
    // The module's caches are refreshed after the write so later layouts pick up the new style.
    EditLayoutCache.Refresh(ModName);
    ColDictCache.Refresh(ModName);
    ShowInfo(QStringLiteral("样式修改成功！"));
    // Only a successful write reaches this point; each failure returns before the result is set.
    SetModalResult(mrOk);
}
