// The option form base on a NAME/VALUE table of the database copy: loading
// and saving each kind of control, rows made for controls without one,
// names in any letter case, secret boxes, and the load, save and check
// failures.
#include "screens/ScreensDatabaseTest.h"

#include "admin/ColorBox.h"
#include "admin/forms/F_OPT.h"
#include "core/data/DBPkg.h"
#include "platform/ui/NumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A derived option form with one control of each kind.
class TfrmTestOPT : public TfrmF_OPT {
public:
    // Builds one control of each kind under pnl1, each named by a prefix and the NAME of its row,
    // such as chkMinHide for MinHide; `refusal` is the text CheckNull will give, and an empty one
    // lets the check pass.
    explicit TfrmTestOPT(QString refusal = {}) : TfrmF_OPT(QStringLiteral("frmTestOPT")), refusal_(std::move(refusal))
    {
        auto *layout = new QVBoxLayout(pnl1);
        auto add = [&](QWidget *w, const char *name) {
            w->setObjectName(QString::fromLatin1(name));
            layout->addWidget(w);
        };
        add(new QCheckBox(pnl1), "chkMinHide");
        add(new ColorBox(pnl1), "clrNotNullColor");
        auto *payWay = new QComboBox(pnl1);
        // The items leave out the seeded '支付宝', so the box opens with no current item and the save
        // has to keep the stored text.
        payWay->addItems({QStringLiteral(" "), QStringLiteral("余额"), QStringLiteral("现金")});
        add(payWay, "cbxPAYWAY");
        add(new QSpinBox(pnl1), "edtWarnQty");
        add(new QDoubleSpinBox(pnl1), "edtYAJINAMT");
        // The money and whole-number edits are found as QLineEdit in the tests, and their text
        // shows grouped digits such as 1,234.5.
        add(new MoneyEdit(pnl1), "edtSALECARDAMT");
        add(new MoneyEdit(pnl1), "edtCOSTPERJF");
        add(new WholeNumberEdit(pnl1), "edtTJJF");
        // Matches the 'lowname' row that SetUp inserts in lower case, so option names are compared
        // without regard to letter case.
        add(new QLineEdit(pnl1), "edtLOWNAME");
        // No row exists for this name, so the save inserts NewOption with the control's own letter
        // case.
        add(new QLineEdit(pnl1), "edtNewOption");
        auto *secret = new QLineEdit(pnl1);
        add(secret, "edtSmsPassWord");
        // With Md5Digest the box opens empty with a placeholder; an empty box saves the stored
        // value unchanged, and typed text is saved as its "MD5:" digest.
        MarkSecret(secret, SecretForm::Md5Digest);
    }
    // Counts the SetNotNull calls; the tests expect one per opening, even when the load fails.
    int notNullRuns = 0;

protected:
    // Puts the refusal into LastErrMsg and passes only when it is empty; a refusal makes OK show
    // that text and save nothing.
    bool CheckNull() override
    {
        LastErrMsg = refusal_;
        return refusal_.isEmpty();
    }
    void SetNotNull() override { ++notNullRuns; }

private:
    QString refusal_;
};

class OptionFormTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        Run("update T_F_ACCOPT set VALUE='1' where NAME='MinHide'");
        // The empty colour loads as kWhiteColour and is saved back as 16777215.
        Run("update T_F_ACCOPT set VALUE='' where NAME='NotNullColor'");
        Run("update T_F_ACCOPT set VALUE='支付宝' where NAME='PAYWAY'");
        Run("update T_F_ACCOPT set VALUE='MD5:0123' where NAME='SmsPassWord'");
        Run("update T_F_ACCOPT set VALUE='7' where NAME='WarnQty'");
        // Text that is no number loads as 0 into the double spin box and is saved as "0.00"; the
        // '-' below likewise shows "0".
        Run("update T_F_ACCOPT set VALUE='x' where NAME='YAJINAMT'");
        Run("update T_F_ACCOPT set VALUE='1234.50' where NAME='SALECARDAMT'");
        Run("update T_F_ACCOPT set VALUE='-' where NAME='COSTPERJF'");
        Run("update T_F_ACCOPT set VALUE='12000.00' where NAME='TJJF'");
        Run("insert into T_F_ACCOPT(NAME, VALUE) values('lowname', 'abc')");
    }

    void TearDown() override
    {
        // The form is destroyed before the base fixture's teardown runs.
        form.reset();
        ScreensDatabaseTest::TearDown();
    }

    // ModName chooses the table the form loads and is set before the form is made; a second call
    // replaces and destroys the previous form.
    TfrmTestOPT &Open(const QString &table = QStringLiteral("T_F_ACCOPT"), const QString &refusal = {})
    {
        Param.Insert(QStringLiteral("ModName"), table);
        form = std::make_unique<TfrmTestOPT>(refusal);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    QString Option(const QString &name) { return Scalar("select VALUE from T_F_ACCOPT where NAME='" + name + "'"); }

    std::unique_ptr<TfrmTestOPT> form;
};

}   // namespace

TEST_F(OptionFormTest, LoadsEachKindOfControlAndSavesItBack)
{
    Open();
    EXPECT_EQ(form->notNullRuns, 1);
    EXPECT_TRUE(Find<QCheckBox>(form.get(), "chkMinHide")->isChecked());
    EXPECT_EQ(Find<ColorBox>(form.get(), "clrNotNullColor")->Colour(), kWhiteColour);
    EXPECT_EQ(Find<QComboBox>(form.get(), "cbxPAYWAY")->currentIndex(), -1);
    EXPECT_EQ(Find<QSpinBox>(form.get(), "edtWarnQty")->value(), 7);
    EXPECT_EQ(Find<QDoubleSpinBox>(form.get(), "edtYAJINAMT")->value(), 0);
    // Number boxes show their digits grouped and save the plain number.
    EXPECT_EQ(Find<QLineEdit>(form.get(), "edtSALECARDAMT")->text(), "1,234.5");
    EXPECT_EQ(Find<QLineEdit>(form.get(), "edtCOSTPERJF")->text(), "0");
    EXPECT_EQ(Find<QLineEdit>(form.get(), "edtTJJF")->text(), "12,000");
    EXPECT_EQ(Find<QLineEdit>(form.get(), "edtLOWNAME")->text(), "abc");
    auto *secret = Find<QLineEdit>(form.get(), "edtSmsPassWord");
    EXPECT_EQ(secret->text(), "");
    EXPECT_FALSE(secret->placeholderText().isEmpty());

    Find<QCheckBox>(form.get(), "chkMinHide")->setChecked(false);
    SetText(form.get(), "edtNewOption", "new");
    // ClickAndAnswer returns the text of the box the click shows; a successful save also hides the
    // form.
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnOK"), "数据保存成功！");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Option("MinHide"), "0");
    EXPECT_EQ(Option("NotNullColor"), "16777215");
    EXPECT_EQ(Option("PAYWAY"), "支付宝");
    EXPECT_EQ(Option("YAJINAMT"), "0.00");
    EXPECT_EQ(Option("SALECARDAMT"), "1234.5");
    EXPECT_EQ(Option("COSTPERJF"), "0");
    EXPECT_EQ(Option("TJJF"), "12000");
    EXPECT_EQ(Option("lowname"), "abc");
    EXPECT_EQ(Option("SmsPassWord"), "MD5:0123");
    // The binary collation proves that the inserted NAME keeps the control's letter case exactly.
    EXPECT_EQ(Scalar("select NAME from T_F_ACCOPT where NAME='NewOption' collate binary"), "NewOption");
    EXPECT_EQ(Option("NewOption"), "new");
}

TEST_F(OptionFormTest, ATypedSecretIsStoredAsItsDigest)
{
    Open();
    SetText(form.get(), "edtSmsPassWord", "pw");
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnOK"), "数据保存成功！");
    EXPECT_EQ(Option("SmsPassWord"), SecretToStore("pw", "", SecretForm::Md5Digest));
    EXPECT_TRUE(Option("SmsPassWord").startsWith("MD5:"));
}

TEST_F(OptionFormTest, AnUnreadableTableShowsItsErrorAndOkSavesNothing)
{
    // Each name fails the load: a missing table, a name followed by a second statement, and
    // T_L_SHOP.
    for (const QString table : {"T_NO_SUCH_TABLE", "T_F_ACCOPT; drop table T_F_CORP", "T_L_SHOP"}) {
        QString text;
        // The load's error box comes up inside Open, so it is answered here, before Open is
        // called, and its text is kept.
        ModalAnswer box([&text](QWidget *w) {
            text = MessageBoxText(w);
            w->close();
        });
        Open(table);
        EXPECT_EQ(text, "读取数据失败，请联系管理员！") << table.toStdString();
        EXPECT_EQ(form->notNullRuns, 1);
        // After a failed load, OK saves nothing and leaves the form open.
        Click(form.get(), "btnOK");
        EXPECT_TRUE(form->isVisible());
    }
    // T_F_CORP still exists, so the statement after the semicolon was never run.
    EXPECT_NO_THROW(Count("select count(*) from T_F_CORP"));
}

TEST_F(OptionFormTest, ARefusedCheckOrAFailedSaveKeepsTheFormOpen)
{
    Open(QStringLiteral("T_F_ACCOPT"), QStringLiteral("请先填写必填项！"));
    Find<QCheckBox>(form.get(), "chkMinHide")->setChecked(false);
    // The refusal text is shown and the unchecked box is not saved, so MinHide stays '1'.
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnOK"), "请先填写必填项！");
    EXPECT_EQ(Option("MinHide"), "1");

    Open();
    Find<QCheckBox>(form.get(), "chkMinHide")->setChecked(false);
    // Dropping the table after the load makes only the save fail, and the failed save keeps the
    // form open.
    MainConn->Direct().executeNative("drop table T_F_ACCOPT");
    EXPECT_EQ(ClickAndAnswer(form.get(), "btnOK"), "保存数据失败，请联系管理员！");
    EXPECT_TRUE(form->isVisible());
}
