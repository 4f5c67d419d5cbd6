// What opening an older file changed in its points is shown to the
// administrator after his login, once; another operator is not shown it and
// leaves it for him.
#include "admin/WholeNumberNotice.h"
#include "core/data/AccountOptions.h"
#include "screens/ScreensDatabaseTest.h"

#include <QDialog>

namespace {

class WholeNumberNoticeTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        Run("insert into T_F_ACCOPT(NAME, VALUE) values('WholeNumberNote', "
            "N'T_L_GOODS.DHJF ID=g5：0.5 改为整数 1\nT_L_CLIENTLEVEL.JFCOST/JFGET ID=l3：1/0.5 改为整数 2/1')");
        ASSERT_TRUE(LoadAccopt());
    }
    // The texts of the boxes the after-login step shows.
    QStringList Shown()
    {
        auto texts = std::make_shared<QStringList>();
        ModalAnswers boxes(
            [texts](QWidget *box) {
                *texts << MessageBoxText(box);
                qobject_cast<QDialog *>(box)->accept();
            },
            500);
        ShowWholeNumberNote();
        return *texts;
    }
    bool Kept() { return Count("select count(*) from T_F_ACCOPT where NAME='WholeNumberNote'") == 1; }
};

}   // namespace

TEST_F(WholeNumberNoticeTest, TheAdministratorIsShownTheChangesOnceAndNobodyElse)
{
    LogInAs("u1", {"TfrmF_SysSet"});
    EXPECT_EQ(Shown(), QStringList());
    EXPECT_TRUE(Kept());

    AppInfo.Insert("UserID", "-1");
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(
        shown.first().contains("T_L_GOODS.DHJF ID=g5：0.5 改为整数 1\nT_L_CLIENTLEVEL.JFCOST/JFGET ID=l3：1/0.5 "
                               "改为整数 2/1"))
        << shown.first().toStdString();
    EXPECT_FALSE(Kept());
    ASSERT_TRUE(LoadAccopt());
    EXPECT_EQ(Shown(), QStringList());
}
