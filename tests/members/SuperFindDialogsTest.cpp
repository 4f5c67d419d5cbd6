// The advanced search and its name dialog offscreen on a fresh shipped
// database: saving, the operator's saved searches, the reset.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "members/MemberCriteria.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlTypes.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NumericEdit.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

namespace {

// Fixture with one member type and one level, so item 1 of those combo boxes exists; SuperSQL is
// emptied so each test starts with nothing handed back.
class SuperFindTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        MainConn->Direct().execute("insert into T_L_CLIENTTYPE(ID, CODE, NAME) values('T1', '01', N'普通')");
        MainConn->Direct().execute("insert into T_L_CLIENTLEVEL(ID, CODE, NAME) values('L1', '01', N'金卡')");
        Param.Insert("SuperSQL", "");
    }

    // Opens the search and runs steps in it; the form's modal result.
    int Run(const std::function<void(QWidget *)> &steps)
    {
        // steps is captured by reference, which holds because ShowFormModal returns before Run
        // does.
        ModalAnswer search([&](QWidget *form) {
            steps(form);
            if (form->isVisible())
                Click(form, "btnCancel");
        });
        ShowFormModal("TfrmF_SuperFind");
        EXPECT_TRUE(search.answered());
        return Param.GetInteger("ModalResult");
    }

    // "搜索并保存" answered in the name dialog with the name (empty: cancelled),
    // after an empty name was refused; a failing save's box is answered.
    static QStringList SaveAs(QWidget *form, const QString &name, bool failing = false)
    {
        QStringList texts;
        QList<std::function<void(QWidget *)>> steps{[&](QWidget *dialog) {
            Shot(dialog, "save-filter.png");
            // An empty name cancels the name dialog, which leaves the form open and saves nothing.
            if (name.isEmpty())
                return Click(dialog, "btnCancel");
            if (!failing) {
                // A blank name of two spaces is tried first, and its refusal text is kept.
                SetText(dialog, "edtName", "  ");
                texts << ClickAndAnswer(dialog, "btnOK");
            }
            SetText(dialog, "edtName", name);
            Click(dialog, "btnOK");
        }};
        if (failing)
            steps << Press(QMessageBox::Ok);
        ModalChain chain(steps);
        Click(form, "btnOK");
        EXPECT_TRUE(chain.Done());
        // Drops the first modal's text, the name dialog's, and keeps the texts of the boxes that
        // followed.
        texts << chain.Texts().mid(1);
        return texts;
    }

    // Fills every criterion box with something.
    static void FillAll(QWidget *form)
    {
        for (const Criterion &criterion : MemberCriteriaTable()) {
            QWidget *box = Find(form, criterion.control);
            if (auto *combo = qobject_cast<QComboBox *>(box))
                combo->setCurrentIndex(1);
            else if (auto *date = qobject_cast<NullableDateEdit *>(box))
                date->SetValue(QDateTime(QDate(2026, 12, 1), QTime()));
            else
                SetText(form, criterion.control, "1,234");
        }
    }
};

}   // namespace

TEST_F(SuperFindTest, SearchHandsBackTheCriteriaAndTheListsStartWithAny)
{
    QStringList shops;
    const int result = Run([&](QWidget *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("高级搜索"));
        EXPECT_EQ(Find<QComboBox>(form, "cbxT_L_SHOP")->itemText(0), QStringLiteral("不限"));
        EXPECT_EQ(Find<QComboBox>(form, "cbxTYPE")->itemText(1), QStringLiteral("普通"));
        // The name is handed back exactly as typed, with its spaces and quote.
        SetText(form, "edtNAME", " O'Neil ");
        // Parentheses make the number negative and the comma groups digits, so "(1,234)" becomes
        // -1234.
        SetText(form, "edtAGE1", "(1,234)");
        Find<QComboBox>(form, "cbxLEVEL")->setCurrentIndex(1);
        // The end condition is handed back as the item's text, not its index.
        Find<QComboBox>(form, "cbxEND")->setCurrentIndex(2);
        Find<NullableDateEdit>(form, "edtCREATEDATE2")->SetValue(QDateTime(QDate(2026, 12, 20), QTime()));
        Shot(form, "superfind-criteria.png");
        // btnReadCard hands the criteria back and closes the form with result 1.
        Click(form, "btnReadCard");
    });
    EXPECT_EQ(result, 1);
    const MemberCriteria expected{{"edtNAME", " O'Neil "},
                                  {"edtAGE1", qlonglong(-1234)},
                                  {"cbxLEVEL", "L1"},
                                  {"cbxEND", QStringLiteral("未到期")},
                                  {"edtCREATEDATE2", QDate(2026, 12, 20)}};
    EXPECT_EQ(CriteriaFromText(Param.GetString("SuperSQL")), expected);
}

TEST_F(SuperFindTest, ResetEmptiesEveryBox)
{
    Run([](QWidget *form) {
        FillAll(form);
        // After the reset every combo box is back at item 0, every date box is null and every text
        // box is empty.
        Click(form, "btnReset");
        for (const Criterion &criterion : MemberCriteriaTable()) {
            QWidget *box = Find(form, criterion.control);
            if (auto *combo = qobject_cast<QComboBox *>(box))
                EXPECT_EQ(combo->currentIndex(), 0) << criterion.control.toStdString();
            else if (auto *date = qobject_cast<NullableDateEdit *>(box))
                EXPECT_TRUE(date->Value().isNull()) << criterion.control.toStdString();
            else
                EXPECT_TRUE(qobject_cast<QLineEdit *>(box)->text().isEmpty()) << criterion.control.toStdString();
        }
        Click(form, "btnReadCard");
    });
    // Empty boxes hand back no criteria at all.
    EXPECT_EQ(CriteriaFromText(Param.GetString("SuperSQL")), MemberCriteria());
    Run([](QWidget *form) {
        FillAll(form);
        Click(form, "btnReadCard");
    });
    // With every box filled, one criterion is handed back for each entry of the criteria table.
    EXPECT_EQ(CriteriaFromText(Param.GetString("SuperSQL")).value_or(MemberCriteria()).size(),
              MemberCriteriaTable().size());
}

TEST_F(SuperFindTest, SavingCancelledSavesNothingAndOneNameTwiceGivesTwoRows)
{
    QStringList texts;
    // The cancelled name dialog leaves the form open, so Run cancels the form, giving result 2,
    // and nothing is saved.
    EXPECT_EQ(Run([&](QWidget *form) {
                  SetText(form, "edtCODE", "A");
                  texts << SaveAs(form, "");
                  EXPECT_TRUE(form->isVisible());
              }),
              2);
    EXPECT_EQ(Count("select count(*) from T_L_SUPERFIND"), 0);
    // Two saves under the same name each add their own row.
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(Run([&](QWidget *form) {
                      SetText(form, "edtCODE", "A");
                      texts << SaveAs(form, QStringLiteral(" 常客 "));
                  }),
                  1);
    }
    // One blank-name refusal for each of the two saves, none for the cancelled one.
    EXPECT_EQ(texts, QStringList(2, QStringLiteral("请输入搜索器名称！")));
    // The name is stored with its spaces kept, under the operator '-1', with a creation time.
    EXPECT_EQ(Count("select count(*) from T_L_SUPERFIND where NAME=N' 常客 ' and CREATEUSER='-1' "
                    "and CREATEDATE is not null"),
              2);
    // The stored text is the same text that was handed back in SuperSQL.
    EXPECT_EQ(Scalar("select QUERYSQL from T_L_SUPERFIND"), Param.GetString("SuperSQL"));
    EXPECT_EQ(CriteriaFromText(Param.GetString("SuperSQL")), (MemberCriteria{{"edtCODE", "A"}}));
}

TEST_F(SuperFindTest, AFailingSaveIsReportedAndTheFormStaysOpen)
{
    QStringList texts;
    EXPECT_EQ(Run([&](QWidget *form) {
                  // The observer throws on the insert into T_L_SUPERFIND, making the save fail.
                  MainConn->SetStatementObserver([](const QString &sql, const QStringList &) {
                      if (sql.startsWith("insert into T_L_SUPERFIND"))
                          throw SqlError(QStringLiteral("the disk is full"));
                  });
                  texts = SaveAs(form, "x", true);
                  // After the failure the form stays open, so Run cancels it and the result is 2.
                  EXPECT_TRUE(form->isVisible());
              }),
              2);
    // The observer is removed so later statements run normally.
    MainConn->SetStatementObserver(nullptr);
    EXPECT_EQ(texts, QStringList{QStringLiteral("搜索器保存失败，请联系管理员！")});
    // Nothing is handed back after a failed save.
    EXPECT_TRUE(Param.GetString("SuperSQL").isEmpty());
}

TEST_F(SuperFindTest, MySearchesListOnlyTheOperatorsAndDeleteTheChosenOne)
{
    // F2's stored text; double-clicking F2 must hand back exactly this text.
    const QString mine = R"({"criteria":{"edtJF1":10},"version":1})";
    // F1 and F2 belong to operator '-1', and F3 to E2, whose search must not be listed.
    MainConn->Direct().execute("insert into T_L_SUPERFIND(ID, NAME, QUERYSQL, CREATEUSER, CREATEDATE) values"
                               "('F1', N'甲', '{\"criteria\":{},\"version\":1}', '-1', '2026-12-01'),"
                               "('F2', N'乙', '"
                               + mine
                               + "', '-1', '2026-12-02'),"
                                 "('F3', N'别人的', '{\"criteria\":{},\"version\":1}', 'E2', '2026-12-03')");
    QStringList texts;
    EXPECT_EQ(Run([&](QWidget *form) {
                  Find<QTabWidget>(form, "pgcMain")->setCurrentIndex(1);
                  auto *grid = Find<GridView>(form, "grdData");
                  ASSERT_EQ(grid->Data()->RecordCount(), 2);
                  Shot(form, "superfind-saved.png");
                  grid->Table()->selectRow(0);
                  // Cancel keeps the search, while Ok and then Ok on the result box deletes it.
                  texts << ClickAnswering(form, "btnDel", {QMessageBox::Cancel});
                  texts << ClickAnswering(form, "btnDel", {QMessageBox::Ok, QMessageBox::Ok});
                  ASSERT_EQ(grid->Data()->RecordCount(), 1);
                  grid->Table()->selectRow(0);
                  // Double-clicking the remaining row hands back its stored text and closes the
                  // form with result 1.
                  emit grid->Table()->doubleClicked(grid->Table()->currentIndex());
              }),
              1);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("确定要删除搜索器？"), QStringLiteral("确定要删除搜索器？"),
                                  QStringLiteral("搜索器删除成功！")}));
    // F2 remaining shows that row 0 was F1, and F3 is left untouched.
    EXPECT_EQ(Scalar("select ID from T_L_SUPERFIND where ID<>'F3'"), "F2");
    EXPECT_EQ(Count("select count(*) from T_L_SUPERFIND"), 2);
    EXPECT_EQ(Param.GetString("SuperSQL"), mine);
}
