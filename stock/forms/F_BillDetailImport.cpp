/*
 * A modal dialog shows the import notes and takes the path of an Excel workbook, typed or chosen.
 * Both the field's folder icon and the select button open the same file chooser. OK accepts only a
 * trimmed path that names an existing file: it writes it into Param through BillDetailImportAnswer
 * and ends with result 1. Cancel ends with 2 and writes nothing.
 */
#include "stock/forms/F_BillDetailImport.h"

#include "core/data/Globals.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "stock/StockBillHandover.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

TESSVIK_REGISTER_FORM(TfrmF_BillDetailImport);

namespace {

// Each entry is appended as its own line of the read-only note box.
const char *const kNotes[] = {
    "    首先要求导入的商品档案已在系统档案中录入，否则无法导入。",
    "    导入明细首先会清除明细，然后进行导入，请知晓！",
    "    EXCEL的格式要求，EXCEL的第一行是标题行，第二行开始是需要导入的数据。",
    "    EXCEL的列至少需要两列，一列是能够唯一标识一个商品档案的列，一列是数量列，",
    "单价列可选，没有单价列系统会以商品档案中的单价进行填充。",
    "    唯一标识商品的列需要根据档案情况设置，如果系统商品编号唯一，建议以商品编号",
    "作为导入列，标题需为“编号”，如果名称为唯一标识，标题为“名称”，如果以条码作",
    "为唯",
    "一标识，标题为“条码”，如果有单价，标题写成“单价”，列数据要以与标题一致。",
    "    EXCEL中不要有特殊字符或者公式，以免导入出错。",
};

// A blank name is rejected before any file check, and a directory fails isFile.
bool IsExistingFile(const QString &name)
{
    const QFileInfo file(name.trimmed());
    return !name.trimmed().isEmpty() && file.exists() && file.isFile();
}

}   // namespace

TfrmF_BillDetailImport::TfrmF_BillDetailImport(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_BillDetailImport"), parent)
{
    setWindowTitle(QStringLiteral("单据明细导入"));
    setFixedSize(520, 300);
    SetDialogBorder(this);
    auto *notes = new QPlainTextEdit(this);
    notes->setObjectName(QStringLiteral("mmoNote"));
    notes->setReadOnly(true);
    notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (const char *line : kNotes)
        notes->appendPlainText(QString::fromUtf8(line));
    notes->setGeometry(8, 8, 504, 170);
    auto *label = new QLabel(QStringLiteral("选择待导入明细的EXCEL文件："), this);
    label->setGeometry(8, 188, 300, 20);
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setGeometry(8, 212, 410, 22);
    // The icon sits inside the field's right end and triggers the same handler as btnSEL.
    QAction *ellipsis = edtFileName->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                               QLineEdit::TrailingPosition);
    QPushButton *btnSEL = DialogButton(this, QStringLiteral("btnSEL"), QStringLiteral("选择文件"));
    btnSEL->setGeometry(426, 211, 86, 25);
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    btnOK->setGeometry(340, 260, 80, 25);
    btnCancel->setGeometry(432, 260, 80, 25);
    btnOK->setDefault(true);
    connect(ellipsis, &QAction::triggered, this, &TfrmF_BillDetailImport::btnSELClick);
    connect(btnSEL, &QPushButton::clicked, this, &TfrmF_BillDetailImport::btnSELClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_BillDetailImport::btnOKClick);
    // Result 2 stands for cancel, which ModalAccepted does not treat as acceptance.
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(2); });
    ApplyFormLook(this);
}

void TfrmF_BillDetailImport::btnSELClick()
{
    // The chooser starts at the typed path only when it names an existing file; otherwise it opens
    // at its default location.
    const QString start = IsExistingFile(edtFileName->text()) ? edtFileName->text().trimmed() : QString();
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), start,
                                                        QStringLiteral("EXCEL文件(*.xls *.xlsx)"));
    // A cancelled chooser returns an empty name, which leaves the typed text as it was.
    if (!chosen.isEmpty())
        edtFileName->setText(chosen);
}

void TfrmF_BillDetailImport::btnOKClick()
{
    // The warning keeps the dialog open and puts focus back in the field.
    if (!IsExistingFile(edtFileName->text())) {
        ShowWarning(QStringLiteral("EXCEL文件不存在，请选择！"));
        edtFileName->setFocus();
        return;
    }
    // The text is stored untrimmed; AskForBillDetailWorkbook trims it.
    BillDetailImportAnswer{edtFileName->text()}.ToParam(Param);
    SetModalResult(1);
}
