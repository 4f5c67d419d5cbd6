/*
 * Edits the WeChat integration settings of the account named by AccountID. The constructor lays
 * out the fields in one grid, with each AddLine and AddMemo call appending a row, and FormCreate
 * then fills the level and shop lists, loads the stored row and fills a default URL and token only
 * where those are still empty. The shop-change handler is connected last, so choosing a shop fills
 * its address and phone without overwriting loaded values. OK saves through SaveWeiXinSettings
 * only in cloud mode and only once a level and a shop are chosen.
 */
#include "services/forms/F_WeiXin.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/Binding.h"
#include "services/WeiXinSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_WeiXin);

namespace {

// Shown as a placeholder when a secret is stored; the secret itself is never put into the box.
const QString kSecretKept = QStringLiteral("已保存（留空则不修改）");

}   // namespace

// AccountID is read once here and used for the load, the default URL and the save.
TfrmF_WeiXin::TfrmF_WeiXin(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_WeiXin"), parent),
      AccountID(AppInfo.GetString(QStringLiteral("AccountID")))
{
    setWindowTitle(QStringLiteral("微信对接设置"));
    auto *grid = new QGridLayout;
    edtAppID = AddLine(grid, QStringLiteral("edtAppID"), QStringLiteral("AppID："),
                       QStringLiteral("（填写开发者中心的AppID）"));
    edtAppSecret = AddLine(grid, QStringLiteral("edtAppSecret"), QStringLiteral("AppSecret："),
                           QStringLiteral("（填写开发者中心的AppSecret）"));
    edtAppSecret->setEchoMode(QLineEdit::Password);
    edtURL = AddLine(grid, QStringLiteral("edtURL"), QStringLiteral("服务URL："),
                     QStringLiteral("（复制后填进微信开发者中心URL）"));
    edtToken = AddLine(grid, QStringLiteral("edtToken"), QStringLiteral("Token："),
                       QStringLiteral("（复制后填进微信开发者中心Token）"));
    chkAllowRegister = new QCheckBox(QStringLiteral("允许微信注册会员"), this);
    chkAllowRegister->setObjectName(QStringLiteral("chkAllowRegister"));
    chkCardBind = new QCheckBox(QStringLiteral("允许卡号密码绑定微信"), this);
    chkCardBind->setObjectName(QStringLiteral("chkCardBind"));
    // Both check boxes share the next free row, in columns 1 and 2.
    const int checks = grid->rowCount();
    grid->addWidget(chkAllowRegister, checks, 1);
    grid->addWidget(chkCardBind, checks, 2);
    cbxCLIENTLEVEL = new KeyedComboBox(this);
    cbxCLIENTLEVEL->setObjectName(QStringLiteral("cbxCLIENTLEVEL"));
    cbxT_L_SHOP = new KeyedComboBox(this);
    cbxT_L_SHOP->setObjectName(QStringLiteral("cbxT_L_SHOP"));
    for (const auto &[label, box] : {std::pair{QStringLiteral("新增会员默认级别："), cbxCLIENTLEVEL},
                                     std::pair{QStringLiteral("新增会员默认门店："), cbxT_L_SHOP}}) {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(box, row, 1);
    }
    edtWeiXinAddress = AddLine(grid, QStringLiteral("edtWeiXinAddress"), QStringLiteral("新增会员默认地址："));
    edtWeiXinPhone = AddLine(grid, QStringLiteral("edtWeiXinPhone"), QStringLiteral("新增会员默认电话："));
    mmoWeiXinPri = AddMemo(grid, QStringLiteral("mmoWeiXinPri"), QStringLiteral("微信页面显示特权："));
    mmoWeiXinContactUs = AddMemo(grid, QStringLiteral("mmoWeiXinContactUs"), QStringLiteral("微信页面联系我们："));
    mmoWeiXinAboutUs = AddMemo(grid, QStringLiteral("mmoWeiXinAboutUs"), QStringLiteral("微信页面关于我们："));
    auto *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_WeiXin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_WeiXin::reject);
    // Runs last, because it fills and reads controls created above.
    FormCreate();
}

QLineEdit *TfrmF_WeiXin::AddLine(QGridLayout *grid, const QString &name, const QString &label, const QString &hint)
{
    // rowCount gives the next free row, so each call appends a row; the hint label goes in column
    // 2 only when one is given.
    const int row = grid->rowCount();
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMinimumWidth(320);
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(edit, row, 1);
    if (!hint.isEmpty())
        grid->addWidget(new QLabel(hint, this), row, 2);
    return edit;
}

QPlainTextEdit *TfrmF_WeiXin::AddMemo(QGridLayout *grid, const QString &name, const QString &label)
{
    const int row = grid->rowCount();
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(name);
    memo->setFixedHeight(60);
    // The label is aligned to the top, and the memo spans columns 1 and 2.
    grid->addWidget(new QLabel(label, this), row, 0, Qt::AlignTop);
    grid->addWidget(memo, row, 1, 1, 2);
    return memo;
}

void TfrmF_WeiXin::FormCreate()
{
    SetDialogBorder(this);
    ApplyFormLook(this);
    FillComboKeys(WeiXinLevelsQuery(), QStringLiteral("ID"), QStringLiteral("NAME"), true, cbxCLIENTLEVEL);
    FillComboKeys(QStringLiteral("select ID,CODE,NAME from T_L_SHOP"), QStringLiteral("ID"), QStringLiteral("NAME"),
                  true, cbxT_L_SHOP);
    // Loading comes before the defaults, so the default URL and token only fill boxes the stored
    // row left empty.
    LoadAccountRow();
    if (edtURL->text().isEmpty())
        edtURL->setText(WeiXinPortalUrl(AccountID));
    if (edtToken->text().isEmpty())
        edtToken->setText(WeiXinDefaultToken());
    // Only the operator's choice of a shop fills its address and phone, not the loading.
    connect(cbxT_L_SHOP, &QComboBox::currentIndexChanged, this, &TfrmF_WeiXin::cbxT_L_SHOPPropertiesChange);
}

void TfrmF_WeiXin::LoadAccountRow()
{
    QString error;
    // With a failed query or no stored row, every box stays blank apart from the defaults
    // FormCreate adds.
    if (!WorkDB->DBSQL(WeiXinAccountQuery(AccountID), error) || WorkDB->GetDS()->IsEmpty())
        return;
    DataSet *row = WorkDB->GetDS();
    const auto text = [row](const char *column) { return row->FieldByName(QLatin1String(column)).AsString(); };
    edtAppID->setText(text("AppID"));
    if (!text("APPSERCET").isEmpty())
        edtAppSecret->setPlaceholderText(kSecretKept);
    edtURL->setText(text("APPURL"));
    edtToken->setText(text("APPTOKEN"));
    // A flag checks its box only when the stored text is exactly "1".
    chkAllowRegister->setChecked(text("APPAllowRegister") == QLatin1String("1"));
    chkCardBind->setChecked(text("AppCodeBind") == QLatin1String("1"));
    edtWeiXinAddress->setText(text("WeiXinAddress"));
    edtWeiXinPhone->setText(text("WeiXinPhone"));
    mmoWeiXinPri->setPlainText(text("WeiXinPri"));
    mmoWeiXinContactUs->setPlainText(text("WeiXinContactUs"));
    mmoWeiXinAboutUs->setPlainText(text("WeiXinAboutUs"));
    const QString shop = text("WinXinShop");
    const QString level = text("AppClientLevel");
    // The shop is matched by its displayed name, which is what btnOKClick saves; an empty or
    // unknown name selects index 0, since findText's -1 becomes 0.
    cbxT_L_SHOP->setCurrentIndex(shop.isEmpty() ? 0 : std::max(0, cbxT_L_SHOP->findText(shop)));
    // Unlike the shop, the level is matched by its key.
    SelectComboByKey(cbxCLIENTLEVEL, level);
}

void TfrmF_WeiXin::cbxT_L_SHOPPropertiesChange()
{
    // Cleared first, so a failed or empty lookup leaves both boxes empty.
    edtWeiXinAddress->clear();
    edtWeiXinPhone->clear();
    const QString shop = GetComboKey(cbxT_L_SHOP);
    QString error;
    // The shop's phone is its TEL column here.
    if (shop.isEmpty()
        || !WorkDB->DBSQL(QStringLiteral("select TEL as PHONE,ADDRESS from T_L_SHOP where ID=") + QuotedStr(shop),
                          error)
        || WorkDB->GetDS()->IsEmpty())
        return;
    edtWeiXinAddress->setText(WorkDB->GetDS()->FieldByName(QStringLiteral("ADDRESS")).AsString());
    edtWeiXinPhone->setText(WorkDB->GetDS()->FieldByName(QStringLiteral("PHONE")).AsString());
}

void TfrmF_WeiXin::btnOKClick()
{
    // Only a cloud account has the account database these settings live in.
    if (!IsCloud()) {
        ShowWarning(QStringLiteral("微信对接设置仅用于云端模式！"), QStringLiteral("提示"));
        return;
    }
    // A level and a shop are both required, and focus moves to the box that is missing.
    if (GetComboKey(cbxCLIENTLEVEL).isEmpty()) {
        ShowWarning(QStringLiteral("请选择新增会员默认级别！"), QStringLiteral("提示"));
        cbxCLIENTLEVEL->setFocus();
        return;
    }
    if (GetComboKey(cbxT_L_SHOP).isEmpty()) {
        ShowWarning(QStringLiteral("请选择新增会员默认门店！"), QStringLiteral("提示"));
        cbxT_L_SHOP->setFocus();
        return;
    }
    // The level is passed by key and the shop by displayed name, matching how LoadAccountRow reads
    // them back.
    const WeiXinSettings settings{GetComboKey(cbxCLIENTLEVEL),
                                  edtAppID->text(),
                                  edtAppSecret->text(),
                                  edtToken->text(),
                                  edtURL->text(),
                                  chkAllowRegister->isChecked(),
                                  chkCardBind->isChecked(),
                                  cbxT_L_SHOP->currentText(),
                                  edtWeiXinPhone->text(),
                                  edtWeiXinAddress->text(),
                                  mmoWeiXinPri->toPlainText(),
                                  mmoWeiXinContactUs->toPlainText(),
                                  mmoWeiXinAboutUs->toPlainText()};
    QString error;
    if (!SaveWeiXinSettings(settings, AccountID, error)) {
        // The error text from SaveWeiXinSettings is shown as given, and the dialog stays open.
        ShowError(error);
        return;
    }
    ShowInfo(QStringLiteral("配置保存成功！"), QStringLiteral("提示"));
    SetModalResult(mrOk);
}
