// The base edit form on a fresh shop database: the shop module as an
// operator edits it, the employee's shop picked through its lookup, and the
// member rules on tables the tests add.
#include "screens/forms/BaseEdit.h"
#include "ScreensDatabaseTest.h"
#include "core/data/CardNumber.h"
#include "core/data/DBPkg.h"
#include "core/data/OperatorLogin.h"
#include "core/shell/Forms.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MycxDBLookupEdit.h"
#include "support/FormDriver.h"
#include "support/Shots.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A fixed clock for the form's date stamps and the members' end dates; SetUp installs it and
// TearDown restores the real one.
const QDateTime kNow(QDate(2026, 5, 31), QTime(9, 30, 0));

class BaseEditTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // Installed after the base setup, so the form's clock is fixed before any test opens a
        // form.
        TfrmBaseEdit::SetClock([] { return kNow; });
    }
    void TearDown() override
    {
        // The real clock goes back before the base teardown, so later suites do not see the fixed
        // time.
        TfrmBaseEdit::SetClock([] { return QDateTime::currentDateTime(); });
        ScreensDatabaseTest::TearDown();
    }

    // Opens the module's edit form by class name and lets operate act on it.
    static int Edit(const QString &module, const QString &id, const std::function<void(QWidget *)> &operate)
    {
        // The form created by class name reads the module and the selected id from Param.
        Param.Insert("ModName", module);
        Param.Insert("SelID", id);
        // Runs operate once the modal form appears; if operate left it open, Cancel closes it so
        // ShowFormModal can return.
        ModalAnswer form([operate](QWidget *w) {
            operate(w);
            if (w->isVisible())
                Click(w, "btnCancel");
        });
        ShowFormModal("TfrmBaseEdit");
        EXPECT_TRUE(form.answered());
        // In these tests the result is 1 when anything was saved during the form's life, even if
        // it was then cancelled, and 2 when it closed with nothing saved.
        return Param.GetInteger("ModalResult");
    }

    // Runs a save command and gives the text of the box it shows.
    static QString Save(QWidget *form, const QString &command = "btnOK")
    {
        // Shared so the answering callback can fill the text after this frame hands it to
        // ModalAnswer.
        auto text = std::make_shared<QString>();
        // After 2000 ms with no box, the text stays empty; the save-then-new commands show none on
        // success, so the tests expect "".
        ModalAnswer box(
            [text](QWidget *w) {
                *text = MessageBoxText(w);
                // Accepting the box lets the click's handler go on and return.
                static_cast<QDialog *>(w)->accept();
            },
            2000);
        Click(form, command);
        // Stopped so a box raised by a later action is not answered here.
        box.Stop();
        return *text;
    }

    // The form passed must be a TfrmBaseEdit; its data holder gives the record being edited.
    static DataSet *Record(QWidget *form) { return static_cast<TfrmBaseEdit *>(form)->pData->GetDS(); }
};

}   // namespace

TEST_F(BaseEditTest, ANewShopIsLaidOutStampedSavedAndLogged)
{
    EXPECT_EQ(Edit("T_L_SHOP", " ",
                   [](QWidget *form) {
                       EXPECT_EQ(form->windowTitle(), "门店档案--新增");
                       // The editor starts at x 100 and the label's right edge sits at 99, so a
                       // 60-wide label ends flush against its editor; the next row lies 30 pixels
                       // lower.
                       EXPECT_EQ(Find<QWidget>(form, "edtCODE")->geometry(), QRect(100, 16, 380, 20));
                       EXPECT_EQ(Find<QLabel>(form, "lblCODE")->geometry().right() + 1, 100);
                       EXPECT_EQ(Find<QLabel>(form, "lblCODE")->width(), 60);
                       EXPECT_EQ(Find<QLabel>(form, "lblCODE")->text(), "门店编号：");
                       EXPECT_EQ(Find<QWidget>(form, "edtNAME")->geometry().top(), 46);
                       // A new record gets a 36-character ID before any save.
                       EXPECT_EQ(Record(form)->FieldByName("ID").AsString().size(), 36);
                       EXPECT_FALSE(Find<QPushButton>(form, "btnIC")->isVisible());
                       Type(form, "edtCODE", "002");
                       Type(form, "edtNAME", "东城店");
                       EXPECT_EQ(Save(form), "恭喜，数据保存成功");
                   }),
              1);
    // After a save the form puts the saved record's ID into SelID.
    const QString id = Param.GetString("SelID");
    EXPECT_EQ(Scalar("select NAME from T_L_SHOP where ID='" + id + "' and CODE='002'"), "东城店");
    EXPECT_EQ(Scalar("select CREATEUSER from T_L_SHOP where ID='" + id + "'"), "-1");
    // The creation stamp comes from the fixed clock set in SetUp.
    EXPECT_TRUE(Scalar("select CREATEDATE from T_L_SHOP where ID='" + id + "'").startsWith("2026-05-31"));
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION="
                    "N'用户进行了[门店档案--新增]操作，操作的数据为：[东城店]'"),
              1);
}

TEST_F(BaseEditTest, RefusalsShowTheCheckTextsAndKeepTheFormOpen)
{
    // A P1 of 'ADDRESS' on the TEL column adds the rule that TEL and ADDRESS differ, which two
    // empty values break.
    Run("update T_DD_COL_TABLE set P1='ADDRESS' where MOD='T_L_SHOP' and COL='TEL'");
    RefreshDictCaches();
    EXPECT_EQ(Edit("T_L_SHOP", "",
                   [](QWidget *form) {
                       Type(form, "edtCODE", "001");
                       Type(form, "edtNAME", "重复店");
                       // Code 001 already belongs to the fresh database's shop, so the uniqueness
                       // check refuses it and focuses the code box.
                       EXPECT_EQ(Save(form), "“门店编号”不允许重复！");
                       EXPECT_TRUE(form->isVisible());
                       EXPECT_EQ(form->focusWidget(), Find<QWidget>(form, "edtCODE"));
                       Type(form, "edtCODE", "009");
                       EXPECT_EQ(Save(form), "电话和地址不允许相同！");   // both empty
                       EXPECT_EQ(form->focusWidget(), Find<QWidget>(form, "edtTEL"));
                       Type(form, "edtTEL", "123");
                       Type(form, "edtNAME", "");
                       // With NAME cleared the save must still fail, whatever the text.
                       EXPECT_NE(Save(form), "恭喜，数据保存成功");
                       EXPECT_TRUE(form->isVisible());
                   }),
              2);
    EXPECT_EQ(Count("select count(*) from T_L_SHOP"), 1);
}

TEST_F(BaseEditTest, EditingKeepsTheStampsAndAMissingRecordCannotBeSaved)
{
    // The record's stamps are cleared first; after an edit, CREATEUSER reads -1 again.
    Run("update T_L_SHOP set CREATEDATE=NULL, CREATEUSER=NULL where ID='-1'");
    Edit("T_L_SHOP", "-1", [](QWidget *form) {
        EXPECT_EQ(form->windowTitle(), "门店档案--编辑");
        EXPECT_EQ(Find<QLineEdit>(form, "edtNAME")->text(), "总店");
        Type(form, "edtTEL", "0571-1234");
        EXPECT_EQ(Save(form), "恭喜，数据保存成功");
    });
    EXPECT_EQ(Scalar("select TEL from T_L_SHOP where ID='-1'"), "0571-1234");
    EXPECT_EQ(Scalar("select CREATEUSER from T_L_SHOP where ID='-1'"), "-1");
    Edit("T_L_SHOP", "-1", [](QWidget *form) { EXPECT_EQ(Find<QLineEdit>(form, "edtTEL")->text(), "0571-1234"); });

    // Two answerers are armed before the form opens: one for the warning shown while a missing id
    // loads, one for the form itself, which then offers no save command.
    auto warning = std::make_shared<QString>();
    Param.Insert("ModName", "T_L_SHOP");
    Param.Insert("SelID", "gone");
    ModalAnswer box([warning](QWidget *w) {
        *warning = MessageBoxText(w);
        static_cast<QDialog *>(w)->accept();
    });
    ModalAnswer form(
        [](QWidget *w) {
            EXPECT_FALSE(Find<QToolButton>(w, "btnOK")->isEnabled());
            EXPECT_FALSE(w->findChild<QAction *>("mnuSaveNew")->isEnabled());
            Click(w, "btnCancel");
        },
        8000);
    ShowFormModal("TfrmBaseEdit");
    EXPECT_EQ(*warning, "该记录已不存在，无法保存！");
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
}

TEST_F(BaseEditTest, SaveThenNewAndCopyNewLogEverySaveAndAnswerOne)
{
    // NOTCOPY keeps TEL out of a copied record, and DEFVAL gives ADDRESS a default on each new
    // record.
    Run("update T_DD_BASEEDIT set PROPERTY='NOTCOPY' where MOD='T_L_SHOP' and COL='TEL'");
    Run("update T_DD_COL_TABLE set DEFVAL='默认地址' where MOD='T_L_SHOP' and COL='ADDRESS'");
    RefreshDictCaches();
    auto ids = std::make_shared<QStringList>();
    EXPECT_EQ(Edit("T_L_SHOP", "",
                   [ids](QWidget *form) {
                       EXPECT_EQ(Find<QLineEdit>(form, "edtADDRESS")->text(), "默认地址");
                       Type(form, "edtCODE", "002");
                       Type(form, "edtNAME", "甲店");
                       // Save-then-new shows no box, puts the saved ID in SelID and starts an
                       // empty record.
                       EXPECT_EQ(Save(form, "mnuSaveNew"), "");
                       *ids << Param.GetString("SelID");
                       EXPECT_EQ(Find<QLineEdit>(form, "edtCODE")->text(), "");
                       Type(form, "edtCODE", "003");
                       Type(form, "edtNAME", "乙店");
                       Type(form, "edtADDRESS", "乙地址");
                       Type(form, "edtTEL", "555");
                       SetText(form, "edtREMARK", "备注乙");
                       // Copy-save-new copies most fields, but the column default overrides the
                       // copied ADDRESS and NOTCOPY blanks TEL, all on a new ID.
                       EXPECT_EQ(Save(form, "mnuCopySaveNew"), "");
                       *ids << Param.GetString("SelID");
                       EXPECT_EQ(Find<QLineEdit>(form, "edtNAME")->text(), "乙店");   // copied
                       EXPECT_EQ(Find<QLineEdit>(form, "edtADDRESS")->text(), "默认地址");   // the default wins
                       EXPECT_EQ(Find<QLineEdit>(form, "edtTEL")->text(), "");   // NOTCOPY
                       EXPECT_NE(Record(form)->FieldByName("ID").AsString(), ids->last());
                       EXPECT_EQ(form->windowTitle(), "门店档案--新增");
                   }),
              1);   // cancelled after two saves
    ASSERT_EQ(ids->size(), 2);
    EXPECT_NE(ids->at(0), ids->at(1));
    EXPECT_EQ(Scalar("select NAME from T_L_SHOP where ID='" + ids->at(0) + "'"), "甲店");
    EXPECT_EQ(Scalar("select TEL from T_L_SHOP where ID='" + ids->at(1) + "'"), "555");
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3"), 2);
    // Three shops: the database's own plus the two saved here, each save logged once.
    EXPECT_EQ(Count("select count(*) from T_L_SHOP"), 3);
}

// 保存后新增 and 保存后复制新增 insert the next record, so an editor opened
// with 编辑 offers them only to a holder of the module's new right.
TEST_F(BaseEditTest, SaveThenNewIsOfferedOnlyToThoseWhoMayInsert)
{
    // ED has the edit right but not the new one, so the two save-then-new actions are hidden. Both
    // operators can still save the edit itself.
    const struct {
        const char *op;
        QStringList rights;
        bool offered;
    } operators[] = {{"ED", {"T_L_SHOP", "T_L_SHOP_EDIT"}, false},
                     {"NE", {"T_L_SHOP", "T_L_SHOP_EDIT", "T_L_SHOP_NEW"}, true}};
    for (const auto &o : operators) {
        SCOPED_TRACE(o.op);
        LogInAs(o.op, o.rights);
        Edit("T_L_SHOP", "-1", [&o](QWidget *form) {
            EXPECT_EQ(form->findChild<QAction *>("mnuSaveNew")->isVisible(), o.offered);
            EXPECT_EQ(form->findChild<QAction *>("mnuCopySaveNew")->isVisible(), o.offered);
            Type(form, "edtTEL", QString("0571-") + o.op);
            EXPECT_EQ(Save(form), "恭喜，数据保存成功");
        });
        EXPECT_EQ(Scalar("select TEL from T_L_SHOP where ID='-1'"), QString("0571-") + o.op);
    }
}

TEST_F(BaseEditTest, TheEmployeesShopIsPickedWithTheLookupButton)
{
    // The lookup only lists the added shop after RefreshAllLookupData.
    Run("insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'东城店')");
    RefreshAllLookupData();
    Edit("T_L_EMPLOY", "", [](QWidget *form) {
        Type(form, "edtCODE", "101");
        Type(form, "edtNAME", "小王");
        EXPECT_EQ(Save(form), "“所属门店”不允许为空！");
        auto *lookup = Find<TMycxDBLookupEdit>(form, "edtT_L_SHOP_ID");
        EXPECT_EQ(lookup->GetHint(), "T_L_SHOP");
        auto names = std::make_shared<QStringList>();
        // The pick dialog lists shops in order; Locate moves to s2 before OK, so the lookup takes
        // that row.
        ModalAnswer pick([names](QWidget *dialog) {
            DataSet *rows = Find<GridView>(dialog, "grdData")->Data();
            for (rows->First(); !rows->Eof(); rows->Next())
                *names << rows->FieldByName("NAME").AsString();
            rows->Locate("ID", {"s2"});
            Click(dialog, "btnOK");
        });
        lookup->Button()->click();
        EXPECT_EQ(*names, (QStringList{"总店", "东城店"}));
        EXPECT_EQ(lookup->currentText(), "东城店");
        // A new operator saved without a password gets the no-login hint on a second line of the
        // success box.
        EXPECT_EQ(Save(form), "恭喜，数据保存成功\n该操作员未设置密码，设置密码后才能登录！");
    });
    EXPECT_EQ(Scalar("select T_L_SHOP_ID from T_L_EMPLOY where CODE='101'"), "s2");
}

// The stored password is never shown in the box, which echoes as a password; the saved value is a
// prefixed hash that the login check SQL still matches.
TEST_F(BaseEditTest, AnOperatorsPasswordIsNeverShownAndStoredOnlyAsAHash)
{
    const QString id = Scalar("select ID from T_L_EMPLOY where CODE='001'");
    Edit("T_L_EMPLOY", id, [](QWidget *form) {
        auto *password = Find<QLineEdit>(form, "edtPASSWORD");
        EXPECT_EQ(password->text(), "");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Find<QLabel>(form, "lblPASSWORD")->text(), "密码：");
        KeyIn(form, "edtPASSWORD", "n3w-Secret");
        EXPECT_EQ(Save(form), "恭喜，数据保存成功");
    });
    const QString stored = Scalar("select PASSWORD from T_L_EMPLOY where ID='" + id + "'");
    EXPECT_TRUE(stored.startsWith("pbkdf2-sha256$")) << stored.toStdString();
    QString error;
    ASSERT_TRUE(WorkDB->DBSQL(OperatorIdCheckSql(id, "n3w-Secret"), error)) << error.toStdString();
    EXPECT_TRUE(CheckAnswerMatched());
}

// The login's check (PRO_CHECKEMPLOYPASS) lets in a new operator given a
// first password by a holder of the operators' edit right, and then only
// with the password he reset; an empty or blank box keeps it (a blank one
// could never be typed at a login again), a password that could not be
// stored is refused before anything is saved, and an operator who may only
// add operators gets no box.
TEST_F(BaseEditTest, AHolderOfTheEditRightGivesAndResetsOperatorsPasswords)
{
    LogInAs("HR", {"T_L_EMPLOY", "T_L_EMPLOY_NEW", "T_L_EMPLOY_EDIT"});
    // Runs the login check by code for operator 007 and reports whether it matched.
    const auto logsIn = [](const QString &password) {
        QString error;
        EXPECT_TRUE(WorkDB->DBSQL(OperatorCodeCheckSql("007", password), error)) << error.toStdString();
        return CheckAnswerMatched();
    };
    Edit("T_L_EMPLOY", "", [](QWidget *form) {
        KeyIn(form, "edtCODE", "007");
        KeyIn(form, "edtNAME", "小七");
        ModalAnswer pick([](QWidget *lookup) { Click(lookup, "btnOK"); });
        Find<TMycxDBLookupEdit>(form, "edtT_L_SHOP_ID")->Button()->click();
        KeyIn(form, "edtPASSWORD", "it's");
        KeyIn(form, "edtMOBILE", "13900000007");
        // A quote character is refused before saving, and focus returns to the password box.
        EXPECT_EQ(Save(form), "密码中含有非法字符！");
        EXPECT_EQ(form->focusWidget(), Find<QLineEdit>(form, "edtPASSWORD"));
        KeyIn(form, "edtPASSWORD", "qi7");
        EXPECT_EQ(Save(form), "恭喜，数据保存成功");
    });
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where CODE='007'"), 1);
    EXPECT_TRUE(logsIn("qi7"));
    EXPECT_FALSE(logsIn(""));
    const QString id = Scalar("select ID from T_L_EMPLOY where CODE='007'");
    const struct {
        const char *typed;   // "" leaves the box empty
        const char *takes;
        const char *refuses;
    } edits[] = {{"ba8", "ba8", "qi7"}, {"", "ba8", ""}, {"  ", "ba8", "  "}};
    for (const auto &e : edits) {
        SCOPED_TRACE(e.typed);
        Edit("T_L_EMPLOY", id, [&e](QWidget *form) {
            KeyIn(form, "edtMOBILE", "13900000007");
            if (*e.typed)
                KeyIn(form, "edtPASSWORD", e.typed);
            EXPECT_EQ(Save(form), "恭喜，数据保存成功");
        });
        EXPECT_TRUE(logsIn(e.takes));
        EXPECT_FALSE(logsIn(e.refuses));
    }

    // A system operator's password and code are changed only by himself.
    const auto loginBoxesOpen = [](QWidget *form) {
        const bool password = Find<QLineEdit>(form, "edtPASSWORD")->isEnabled();
        const bool code = !Find<QWidget>(form, "edtCODE")->property("readOnly").toBool();
        EXPECT_EQ(password, code);
        return password && code;
    };
    Edit("T_L_EMPLOY", "-1", [&loginBoxesOpen](QWidget *form) {
        EXPECT_FALSE(loginBoxesOpen(form));
        // Save-then-new on -1 gives a new operator, whose code and password are open.
        EXPECT_EQ(Save(form, "mnuSaveNew"), "");
        EXPECT_TRUE(loginBoxesOpen(form)) << "a new operator's";
    });
    MainConn->Direct().execute("insert into T_L_EMPLOY(ID, CODE, NAME) values('-2', '002', N'副管理员')");
    // Acting as user -1, the form keeps -2's login boxes closed but opens -1's own.
    AppInfo.Insert("UserID", "-1");
    Edit("T_L_EMPLOY", "-2", [&loginBoxesOpen](QWidget *form) { EXPECT_FALSE(loginBoxesOpen(form)); });
    Edit("T_L_EMPLOY", "-1", [&loginBoxesOpen](QWidget *form) { EXPECT_TRUE(loginBoxesOpen(form)); });

    LogInAs("NW", {"T_L_EMPLOY", "T_L_EMPLOY_NEW"});
    // With only the new right, the password box stays disabled even on a new operator.
    Edit("T_L_EMPLOY", "", [](QWidget *form) { EXPECT_FALSE(Find<QLineEdit>(form, "edtPASSWORD")->isEnabled()); });
}

// A new operator saved with a blank password box is told to get one, as no
// login takes him without; one given a password, or an operator edited with
// the box left blank (his password kept), is not.
TEST_F(BaseEditTest, ANewOperatorWithoutAPasswordIsToldHeCannotLogInYet)
{
    LogInAs("HR", {"T_L_EMPLOY", "T_L_EMPLOY_NEW", "T_L_EMPLOY_EDIT"});
    const QString hint = "该操作员未设置密码，设置密码后才能登录！";
    // Fills code and name and accepts the lookup's current row as the shop.
    const auto fill = [](QWidget *form, const QString &code) {
        KeyIn(form, "edtCODE", code);
        KeyIn(form, "edtNAME", "小七");
        ModalAnswer pick([](QWidget *lookup) { Click(lookup, "btnOK"); });
        Find<TMycxDBLookupEdit>(form, "edtT_L_SHOP_ID")->Button()->click();
    };
    Edit("T_L_EMPLOY", "", [&](QWidget *form) {
        fill(form, "007");
        // 007 gets no password, so save-then-new shows the hint alone; 008 has one and shows no
        // box; 009 through OK gets success plus the hint.
        EXPECT_EQ(Save(form, "mnuSaveNew"), hint);
        fill(form, "008");
        KeyIn(form, "edtPASSWORD", "qi8");
        EXPECT_EQ(Save(form, "mnuSaveNew"), "");
        fill(form, "009");
        EXPECT_EQ(Save(form), "恭喜，数据保存成功\n" + hint);
    });
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where CODE in ('007', '008', '009')"), 3);
    const QString id = Scalar("select ID from T_L_EMPLOY where CODE='008'");
    // Editing 008 with the box left blank keeps its password, so no hint follows the success text.
    Edit("T_L_EMPLOY", id, [](QWidget *form) { EXPECT_EQ(Save(form), "恭喜，数据保存成功"); });
}

// 保存后复制新增 on an operator gives the new one his name and shop, never
// the stored password of the one copied.
TEST_F(BaseEditTest, AnOperatorCopiedAsANewOneGetsNoPassword)
{
    Run("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) "
        "values('E7', '007', N'小七', PWDENCRYPT('QI7'), 0, '-1')");
    Edit("T_L_EMPLOY", "E7", [](QWidget *form) {
        EXPECT_EQ(Save(form, "mnuCopySaveNew"), "");
        KeyIn(form, "edtCODE", "008");
        EXPECT_EQ(Save(form), "恭喜，数据保存成功\n该操作员未设置密码，设置密码后才能登录！");
    });
    // One row prints as its values separated by spaces and ended by " | "; 'none' marks a null
    // password.
    EXPECT_EQ(RowsText("select NAME, T_L_SHOP_ID, isnull(PASSWORD, 'none') from T_L_EMPLOY where CODE='008'"),
              "小七 -1 none | ");
}

namespace {

// Adds two member levels, one ending after 3 months and one permanent, and makes the first the
// default level for new members.
class MemberEditTest : public BaseEditTest {
protected:
    void SetUp() override
    {
        BaseEditTest::SetUp();
        Run("insert into T_L_CLIENTLEVEL(ID, NAME, ENDTYPE, ENDQTY) values('L1', N'金卡', N'月', '3'), "
            "('L2', N'永久卡', N'永久', '0')");
        Run("update T_DD_COL_TABLE set DEFVAL='L1' where MOD='T_L_CLIENT' and COL='T_L_CLIENTLEVEL_ID'");
        RefreshDictCaches();
    }

    // A member form made and loaded without showing it.
    std::unique_ptr<TfrmBaseEdit> Open(const QString &id)
    {
        Param.Insert("ModName", "T_L_CLIENT");
        Param.Insert("SelID", id);
        auto form = std::make_unique<TfrmBaseEdit>();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->FormCreate();
        return form;
    }

    // Puts the record into edit mode when needed, then sets the field, which runs the form's
    // data-change handling as typing would.
    static void Set(TfrmBaseEdit &form, const QString &field, const QVariant &value)
    {
        DataSet *rows = form.pData->GetDS();
        if (!rows->IsEditing())
            rows->Edit();
        rows->FieldByName(field).SetValue(value);
    }
};

}   // namespace

TEST_F(MemberEditTest, LostCardsAreRefusedAndAFailingQueryRefusesToo)
{
    auto form = Open("");
    Set(*form, "CODE", "C1");
    Set(*form, "NAME", "张三");
    Set(*form, "CARDBACKNO", "B1");
    Set(*form, "T_L_SHOP_ID", "-1");
    // Without the LIMIT column the check is skipped (the receipt view over the table goes first).
    MainConn->Direct().executeNative("DROP VIEW VIW_PRINT_CHANGECARD");
    MainConn->Direct().executeNative("DROP TABLE T_L_CHANGERECORD");
    MainConn->Direct().executeNative(
        "CREATE TABLE T_L_CHANGERECORD (ID NVARCHAR(50), OLDCODE NVARCHAR(50), OLDCARDBACKNO NVARCHAR(50))");
    Run("insert into T_L_CHANGERECORD values('r1', 'C1', 'B1')");
    EXPECT_TRUE(form->CheckSave()) << LastErrMsg.toStdString();
    MainConn->Direct().executeNative("ALTER TABLE T_L_CHANGERECORD ADD COLUMN \"LIMIT\" INT");
    // With LIMIT present but null, no record counts as lost.
    EXPECT_TRUE(form->CheckSave());
    Run("update T_L_CHANGERECORD set [LIMIT]=1");
    // LIMIT 1 marks the old code C1 as lost; once the code is C2, the back number B1 is refused
    // instead.
    EXPECT_FALSE(form->CheckSave());
    EXPECT_EQ(LastErrMsg, "该卡号已经挂失，不能再次使用！");
    Set(*form, "CODE", "C2");
    EXPECT_FALSE(form->CheckSave());
    EXPECT_EQ(LastErrMsg, "该卡面号已经挂失，不能再次使用！");
    MainConn->Direct().executeNative("ALTER TABLE T_L_CHANGERECORD DROP COLUMN OLDCARDBACKNO");
    // Without OLDCARDBACKNO the check's query fails, and the save is refused with the query-error
    // text.
    EXPECT_FALSE(form->CheckSave());
    EXPECT_EQ(LastErrMsg, "查询数据错误，请联系管理员！");
}

// 会员档案--新增 opens ready for typing: the card number box has the focus,
// the next box when a card reader fills the number.
TEST_F(MemberEditTest, ANewMemberOpensWithItsFirstBoxFocused)
{
    for (const bool cardReader : {false, true}) {
        SCOPED_TRACE(cardReader);
        // OnlyIC set to 1 stands for a card reader filling the number, so focus must be past the
        // code box.
        AppInfo.Insert("OnlyIC", cardReader ? 1 : 0);
        QString focused;
        Edit("T_L_CLIENT", "", [&focused](QWidget *w) {
            // The wait's result is ignored; it only gives the window time to take focus before it
            // is read.
            static_cast<void>(QTest::qWaitForWindowActive(w));
            focused = w->focusWidget() ? w->focusWidget()->objectName() : QString();
        });
        if (cardReader)
            EXPECT_FALSE(focused.isEmpty() || focused == "edtCODE") << focused.toStdString();
        else
            EXPECT_EQ(focused, "edtCODE");
    }
    // Put back so later tests open members without the reader setting.
    AppInfo.Insert("OnlyIC", 0);
}

TEST_F(MemberEditTest, TheEndDateFollowsTheLevelOnlyAfterLoadingAndOnlyForANewMember)
{
    auto fresh = Open("");
    DataSet *rows = fresh->pData->GetDS();
    // The default level is applied on load without computing ENDDATE.
    EXPECT_EQ(rows->FieldByName("T_L_CLIENTLEVEL_ID").AsString(), "L1");   // the default
    EXPECT_TRUE(rows->FieldByName("ENDDATE").IsNull());
    Set(*fresh, "T_L_CLIENTLEVEL_ID", "L1");
    // Setting L1 after loading gives an end date 3 months after the fixed clock.
    EXPECT_EQ(rows->FieldByName("ENDDATE").AsDateTime().date(), QDate(2026, 8, 31));
    Set(*fresh, "T_L_CLIENTLEVEL_ID", "L2");
    // L2 has the permanent end type, so the end date is cleared.
    EXPECT_TRUE(rows->FieldByName("ENDDATE").IsNull());

    Run("insert into T_L_CLIENT(ID, CODE, NAME, ENDDATE) values('m1', 'C9', N'李四', '2030-01-01')");
    auto existing = Open("m1");
    Set(*existing, "T_L_CLIENTLEVEL_ID", "L1");
    // An existing member keeps its stored end date when the level changes.
    EXPECT_EQ(existing->pData->GetDS()->FieldByName("ENDDATE").AsDateTime().date(), QDate(2030, 1, 1));
}

namespace {

// A derived editor: its overrides run, in the base's order.
class RecordingEdit : public TfrmBaseEdit {
public:
    QStringList steps;

protected:
    void MakeControl() override
    {
        steps << "MakeControl";
        TfrmBaseEdit::MakeControl();
    }
    void SetPosition() override
    {
        steps << "SetPosition";
        TfrmBaseEdit::SetPosition();
    }
    void MakeLabel() override
    {
        steps << "MakeLabel";
        TfrmBaseEdit::MakeLabel();
    }
    void cdsAfterInsert(DataSet *data) override
    {
        steps << "cdsAfterInsert";
        TfrmBaseEdit::cdsAfterInsert(data);
    }
    void dsDataChange(QObject *sender, int field) override
    {
        steps << "dsDataChange";
        TfrmBaseEdit::dsDataChange(sender, field);
    }
    bool CheckSaveSelf() override
    {
        steps << "CheckSaveSelf";
        return true;
    }
    bool CheckSame() override
    {
        steps << "CheckSame";
        return true;
    }
    void SetValueSelf() override { steps << "SetValueSelf"; }
    void SetPageChangeNotify() override { steps << "SetPageChangeNotify"; }
};

}   // namespace

TEST_F(BaseEditTest, ADerivedEditorsStepsRunInTheirPlaces)
{
    Param.Insert("ModName", "T_L_SHOP");
    Param.Insert("SelID", "");
    RecordingEdit form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    // Nothing runs in the constructor; FormCreate runs the layout steps, then cdsAfterInsert for
    // the new record.
    EXPECT_TRUE(form.steps.isEmpty());   // nothing runs in the constructor
    form.FormCreate();
    EXPECT_EQ(form.steps, (QStringList{"MakeControl", "SetPosition", "MakeLabel", "cdsAfterInsert"}));
    form.steps.clear();
    DataSet *rows = form.pData->GetDS();
    rows->FieldByName("CODE").SetValue("007");
    rows->FieldByName("NAME").SetValue("七号店");
    // One dsDataChange for each field set.
    EXPECT_EQ(form.steps, (QStringList{"dsDataChange", "dsDataChange"}));
    form.steps.clear();
    form.show();
    EXPECT_EQ(Save(&form, "mnuSaveNew"), "");
    // The save's stamps also fire dsDataChange, so those entries are dropped before the order is
    // checked.
    form.steps.removeAll("dsDataChange");   // the stamps change fields too
    // The three checks run first and in this order; save-then-new then inserts a record, and
    // SetPageChangeNotify runs last.
    EXPECT_EQ(form.steps.mid(0, 3), (QStringList{"CheckSaveSelf", "CheckSame", "SetValueSelf"}));
    EXPECT_TRUE(form.steps.contains("cdsAfterInsert"));
    EXPECT_EQ(form.steps.last(), "SetPageChangeNotify");
    EXPECT_EQ(Count("select count(*) from T_L_SHOP where CODE='007'"), 1);
    form.close();
}

TEST_F(BaseEditTest, TheLayoutBuilderMakesEditorsByKind)
{
    Run("delete from T_DD_BASEEDIT where MOD='T_L_SHOP'");
    // DISABLE 1 disables an editor and 2 makes it enabled but read-only. X and Y are grid cells,
    // so X 1 lands at x 100 and X 2 at x 330, each 150 wide. CONTROL is matched without regard to
    // case.
    Run("insert into T_DD_BASEEDIT(ID, MOD, COL, LBL, HINT, CONTROL, DISABLE, X, Y, W, H, VALUE, PROPERTY) values "
        "('e1', 'T_L_SHOP', 'CODE', N'编号', N'唯一编号', 'dbedit', 1, 2, 1, 1, 1, NULL, NULL), "
        "('e2', 'T_L_SHOP', 'NAME', N'名称', NULL, 'DBEDIT', 2, 1, 1, 1, 1, NULL, NULL), "
        "('e3', 'T_L_SHOP', 'ADDRESS', N'地址', NULL, 'DBCOMBOBOX', 0, 1, 2, 1, 1, 'FROMSELF', 'FIX'), "
        "('e4', 'T_L_SHOP', 'TEL', N'电话', NULL, 'DBCOMBOBOX', 0, 2, 2, 1, 1, N'甲;乙', NULL), "
        "('e5', 'T_L_SHOP', 'CREATEDATE', N'日期', NULL, 'DBDATEEDIT', 0, 1, 3, 1, 1, NULL, 'time'), "
        "('e6', 'T_L_SHOP', 'REMARK', N'备注', NULL, 'DBCHECKBOX', 0, 2, 3, 1, 1, NULL, NULL), "
        "('e7', 'T_L_SHOP', 'CREATEUSER', N'人', NULL, 'NOSUCH', 0, 1, 4, 1, 1, NULL, NULL)");
    Run("update T_L_SHOP set ADDRESS=N'东路' where ID='-1'");
    Run("insert into T_L_SHOP(ID, CODE, NAME, ADDRESS) values('s2', '002', N'乙', N'东路'), ('s3', '003', N'丙', "
        "N'西路'), "
        "('s4', '004', N'丁', '')");
    RefreshDictCaches();
    Edit("T_L_SHOP", "-1", [](QWidget *form) {
        auto *code = Find<QLineEdit>(form, "edtCODE");
        auto *name = Find<QLineEdit>(form, "edtNAME");
        EXPECT_FALSE(code->isEnabled());
        EXPECT_EQ(code->toolTip(), "唯一编号");
        EXPECT_TRUE(name->isEnabled());
        EXPECT_TRUE(name->isReadOnly());
        EXPECT_EQ(name->geometry(), QRect(100, 16, 150, 20));
        EXPECT_EQ(code->geometry(), QRect(330, 16, 150, 20));
        EXPECT_EQ(name->nextInFocusChain(), code);   // tab order by Y, then X
        auto *address = Find<QComboBox>(form, "edtADDRESS");
        // FROMSELF fills the list from the column's own values: 东路 twice, 西路 once and an empty one
        // give two items.
        EXPECT_EQ(address->count(), 2);   // each distinct non-empty value once
        // FIX makes the list a fixed choice; without it, as for TEL, the combo stays editable.
        EXPECT_FALSE(address->isEditable());
        auto *tel = Find<QComboBox>(form, "edtTEL");
        // A VALUE of '甲;乙' is split at ';', so item 1 is 乙.
        EXPECT_EQ(tel->itemText(1), "乙");
        EXPECT_TRUE(tel->isEditable());
        EXPECT_TRUE(Find<DbDateEdit>(form, "edtCREATEDATE")->WithTime());
        EXPECT_EQ(Find<QCheckBox>(form, "edtREMARK")->text(), "备注");
        // A check box shows LBL as its own caption and gets no separate label.
        EXPECT_EQ(form->findChild<QLabel *>("lblREMARK"), nullptr);
        // An unknown control kind makes no widget.
        EXPECT_EQ(form->findChild<QWidget *>("edtCREATEUSER"), nullptr);
        EXPECT_EQ(Find<QLabel>(form, "lblCODE")->geometry().right() + 1, 330);
    });
}

namespace {

// The form with the dialog over it where the window system put it.
QImage Composed(QWidget *form, QWidget *dialog)
{
    // The canvas covers both frames; dark gray shows wherever neither window paints.
    const QRect both = form->frameGeometry().united(dialog->frameGeometry());
    QImage canvas(both.size(), QImage::Format_RGB32);
    canvas.fill(Qt::darkGray);
    QPainter painter(&canvas);
    // grab() gives only the client area, so each picture is placed at its client position relative
    // to the canvas corner.
    painter.drawPixmap(form->geometry().topLeft() - both.topLeft(), form->grab());
    painter.drawPixmap(dialog->geometry().topLeft() - both.topLeft(), dialog->grab());
    return canvas;
}

}   // namespace

// What an operator sees of an editor and the finds over it: every caption
// whole, the lookup on the screen (pictures when TESSVIK_SHOTS is set).
TEST_F(BaseEditTest, EditorsAndFindsShowEveryCaptionWhole)
{
    Run("insert into T_L_SHOP(ID, CODE, NAME, TEL) values('s2', '002', N'东城店', '0571-88886666')");
    RefreshAllLookupData();
    Edit("T_L_SHOP", "s2", [](QWidget *form) {
        Shot(form, "TfrmBaseEdit_T_L_SHOP.png");
        // An empty list means no control's caption was reported cut or placed outside.
        EXPECT_EQ(CutOrOutsideControls(form), QStringList());
    });
    Edit("T_L_EMPLOY", "", [](QWidget *form) {
        Type(form, "edtCODE", "102");
        Type(form, "edtNAME", "小李");
        ModalAnswer pick([form](QWidget *dialog) {
            ShotImage(Composed(form, dialog), "TfrmBaseEdit_T_L_EMPLOY_lookup.png");
            // The lookup dialog must lie wholly inside its screen's available area.
            EXPECT_TRUE(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
            EXPECT_EQ(CutOrOutsideControls(dialog), QStringList());
            Click(dialog, "btnCancel");
        });
        Find<TMycxDBLookupEdit>(form, "edtT_L_SHOP_ID")->Button()->click();
        EXPECT_TRUE(pick.answered());
    });
    // The multiple-choice find reads its module and position from Param.
    Param.Insert("SelModName", "T_L_SHOP");
    Param.Insert("SelFormTop", 200);
    Param.Insert("SelFormLeft", 200);
    ModalAnswer multiple([](QWidget *dialog) {
        DataSet *rows = Find<GridView>(dialog, "grdData")->Data();
        // The last row is marked and posted before the shot, so a ticked row is on screen.
        rows->Last();
        rows->Edit();
        rows->FieldByName("SEL").SetValue(1);
        rows->Post();
        Shot(dialog, "TfrmBEFindList_Muti.png");
        EXPECT_EQ(CutOrOutsideControls(dialog), QStringList());
        Click(dialog, "btnCancel");
    });
    ShowFormModal("TfrmBEFindList_Muti");
    EXPECT_TRUE(multiple.answered());
}

// OK shows a procedure's refusal alone; 保存后新增 shows it below the
// editor's failure text.
TEST_F(BaseEditTest, ARefusalOfTheDatabaseIsShownWithoutItsPrefix)
{
    MainConn->Direct().executeNative(
        "CREATE TRIGGER T_REFUSE BEFORE INSERT ON T_L_SHOP BEGIN "
        "SELECT RAISE(ABORT, 'SQL State: 42000, SQL Error Code: 50000 门店数已达上限'); END");
    Edit("T_L_SHOP", "", [](QWidget *form) {
        Type(form, "edtCODE", "002");
        Type(form, "edtNAME", "东城店");
        // Each Save is a fresh attempt; OK shows the refusal without its numeric prefix.
        EXPECT_TRUE(Save(form).endsWith("门店数已达上限"));
        EXPECT_FALSE(Save(form).contains("50000"));
        // Save-then-new puts its fixed failure text above the refusal.
        EXPECT_EQ(Save(form, "mnuSaveNew"), "数据保存失败，请联系管理员\n门店数已达上限");
        EXPECT_TRUE(form->isVisible());
    });
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
    // Every attempt fails, so the form closes with 2 and nothing is logged.
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3"), 0);
}

// Only a procedure's refusal is shown as it is: another failure whose text
// happens to hold "50000" gets the fixed message.
TEST_F(BaseEditTest, AnotherFailureMentioning50000IsNotShownAsARefusal)
{
    MainConn->Direct().executeNative("CREATE TRIGGER T_LIMIT BEFORE INSERT ON T_L_SHOP BEGIN "
                                     "SELECT RAISE(ABORT, 'limit 50000 of the table reached'); END");
    Edit("T_L_SHOP", "", [](QWidget *form) {
        Type(form, "edtCODE", "002");
        Type(form, "edtNAME", "东城店");
        EXPECT_EQ(Save(form), "数据保存失败，请联系管理员");
        EXPECT_TRUE(form->isVisible());
    });
}

TEST_F(MemberEditTest, WithCardsReadByTheReaderTheNumberComesOnlyFromIt)
{
    AccOpt.Insert("UseIC", 1);
    TfrmBaseEdit::ReadCardNo = [] { return QStringLiteral("00012345"); };
    auto form = Open("");
    EXPECT_FALSE(Find<QPushButton>(form.get(), "btnIC")->isHidden());
    // With UseIC on, the code box is read-only and the number comes only from the reader button.
    EXPECT_TRUE(Find<QLineEdit>(form.get(), "edtCODE")->isReadOnly());
    Click(form.get(), "btnIC");
    EXPECT_EQ(form->pData->GetDS()->FieldByName("CODE").AsString(), "00012345");
    // The real reader and the option go back before the second form, which shows a hidden button
    // and a writable code box.
    TfrmBaseEdit::ReadCardNo = ::ReadCardNo;
    AccOpt.Insert("UseIC", 0);
    auto plain = Open("");
    EXPECT_TRUE(Find<QPushButton>(plain.get(), "btnIC")->isHidden());
    EXPECT_FALSE(Find<QLineEdit>(plain.get(), "edtCODE")->isReadOnly());
}
