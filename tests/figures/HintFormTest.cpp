// The reminders offscreen on a fresh shop database: the six lists, dialling
// and texting a member from a row, and the quiet day in Config.ini.
#include "core/data/Config.h"
#include "figures/Hints.h"
#include "figures/forms/F_Hint.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "screens/ScreensDatabaseTest.h"
#include "support/Shots.h"
#include "support/TempProgramFolder.h"

#include <QCheckBox>
#include <QDialog>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

TEST(HintsTest, OnlyTheActionColumnsActAndTextingWantsElevenCharacters)
{
    const struct {
        const char *column;
        const char *mobile;
        HintAction action;
    } cases[] = {
        {"DAIL", "13800000000", HintAction::Dial}, {"dail", "12345", HintAction::Dial},
        {"SMS", "13800000000", HintAction::Text},  {"SMS", "1380000000", HintAction::None},
        {"SMS", "138000000000", HintAction::None}, {"MOBILE", "13800000000", HintAction::None},
    };
    // DAIL matches case-insensitively and dials any number; SMS texts only an 11-character number;
    // other columns do nothing.
    for (const auto &c : cases)
        EXPECT_EQ(ActionOfCell(c.column, c.mobile), c.action) << c.column << " " << c.mobile;
    // Tab 2's query passes the quoted shop id and two NULLs.
    EXPECT_EQ(HintQuery(HintTabs().at(2), "o'k").toStdString(), "exec PRO_JXC_QTYWARN 'o''k',NULL,NULL");
    const QDate day(2026, 5, 31);
    // A ticked box stores the day as yyyyMMdd, an unticked one an empty value; the day is quiet
    // only on an exact match.
    EXPECT_EQ(NotHintDayValue(true, day), QStringLiteral("20260531"));
    EXPECT_EQ(NotHintDayValue(false, day), QString());
    EXPECT_TRUE(QuietToday("20260531", day));
    EXPECT_FALSE(QuietToday("20260530", day));
}

class HintFormTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // The seed rows are dated from the real date, while SetToday fixes only the form's date,
        // which the quiet-day value uses.
        const QDate today = QDate::currentDate();
        const QString birthday = today.addYears(-30).toString("yyyy-MM-dd");
        const QString soon = today.addDays(2).toString("yyyy-MM-dd");
        Run("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, BIRTHDAY) values('c1', '001', N'生日', '13800000001', '"
            + birthday + "'), ('c2', '002', N'短号', '1380000', '" + birthday + "')");
        // The second birthday client has a number too short for texting.
        Run("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, ENDDATE) values('c3', '003', N'到期', '13800000003', '"
            + today.toString("yyyy-MM-dd") + "')");
        Run("insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', N'洗发水')");
        Run("insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 2)");
        Run("insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'J1', N'洗车')");
        Run("insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES, ENDDATE) values('l1', 'c1', 'j1', 3, '"
            + soon + "')");
        Run("insert into T_L_RESERVE(ID, NAME, RESERVEDATE) values('r1', N'今天', getdate())");
        // SELFDEF4 is added to the schema so that c3 can carry a self-defined end date two days
        // ahead.
        MainConn->Direct().executeNative("ALTER TABLE T_L_CLIENT ADD COLUMN SELFDEF4 NVARCHAR(50)");
        Run("update T_L_CLIENT set SELFDEF4='" + soon + "' where ID='c3'");
        // The options set the stock warning level to 5, above the stock of 2, and the warning
        // windows to 3 days, which include the dates two days ahead.
        Run("update T_F_ACCOPT set VALUE='5' where NAME='WarnQty'");
        Run("update T_F_ACCOPT set VALUE='3' where NAME in ('BeforeJCEnd', 'BeforeSelfEnd')");
        AppInfo.Insert("T_L_SHOP_ID", "s1");
        TfrmF_Hint::SetToday([] { return QDate(2026, 5, 31); });
    }
    void TearDown() override
    {
        TfrmF_Hint::SetToday([] { return QDate::currentDate(); });
        AppInfo.Insert("T_L_SHOP_ID", "-1");
        // The handler is cleared because it captures locals of a test that has ended.
        MainBus().setHandler(nullptr);
        ScreensDatabaseTest::TearDown();
    }

    static std::unique_ptr<TfrmF_Hint> Open()
    {
        auto form = std::make_unique<TfrmF_Hint>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    static void ClickCell(QWidget *form, const char *grid, int row, const char *field)
    {
        auto *view = Find<GridView>(form, QLatin1String(grid));
        int column = 0;
        // The column is found by field name, and the test fails if it is absent.
        while (column < view->ColumnCount() && view->Column(column).fieldName != QLatin1String(field))
            ++column;
        ASSERT_LT(column, view->ColumnCount()) << field;
        // Emits the table's clicked signal directly, with no mouse event.
        emit view->Table()->clicked(view->Table()->model()->index(row, column));
    }
};

TEST_F(HintFormTest, ListsEachReminderAndDialsOrTextsTheMemberOfARow)
{
    TempProgramFolder folder;
    auto form = Open();
    EXPECT_EQ(Find<QTabWidget>(form.get(), "pgcHint")->count(), 6);
    const int expected[] = {2, 1, 1, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Find<GridView>(form.get(), QStringLiteral("grdHint%1").arg(i + 1))->Data()->RecordCount(),
                  expected[i])
            << i;
    Shot(form.get(), "hint.png");

    QList<int> sent;
    // Records every message id posted on the bus and answers 0.
    MainBus().setHandler([&](int msg, qintptr, qintptr) {
        sent << msg;
        return qintptr(0);
    });
    // Dialling posts WM_DIALNUMBER and leaves the number and the client in Param.
    ClickCell(form.get(), "grdHint1", 0, "DAIL");
    EXPECT_EQ(sent, QList<int>{WM_DIALNUMBER});
    EXPECT_EQ(Param.GetString("CallNumber"), QStringLiteral("13800000001"));
    EXPECT_EQ(Param.GetString("CallClient"), QStringLiteral("c1"));

    // A stand-in for the SMS window records what it was given.
    QStringList texted;
    // While the registrar lives, opening TfrmF_SmsSend records SmsMobile and builds a dialog. That
    // dialog rejects itself on the next event-loop turn, so its modal run returns.
    FormRegistry::Registrar sms("TfrmF_SmsSend", [&](QWidget *owner) {
        texted << Param.GetString("SmsMobile");
        auto *dialog = new QDialog(owner);
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    });
    ClickCell(form.get(), "grdHint1", 1, "SMS");   // a short number: nothing
    // Only row 0 has an 11-character number, and the NAME column has no action, so exactly one
    // text is sent.
    ClickCell(form.get(), "grdHint1", 0, "SMS");
    ClickCell(form.get(), "grdHint1", 0, "NAME");
    EXPECT_EQ(texted, QStringList{"13800000001"});
    EXPECT_EQ(Param.GetInteger("SmsFlag"), 1);
    // Texting posts nothing on the bus, so only the earlier dial is recorded.
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(HintFormTest, QuietDayIsWrittenWhenTickedAndClearedOtherwise)
{
    // A fresh program folder, so Config.ini starts without a quiet day.
    TempProgramFolder folder;
    auto form = Open();
    EXPECT_FALSE(Find<QCheckBox>(form.get(), "chkNotHint")->isChecked());
    Find<QCheckBox>(form.get(), "chkNotHint")->setChecked(true);
    form->close();
    // Closing writes the form's fixed day, not the real date.
    EXPECT_EQ(ReadIniString("Config.ini", "Version", "NotHintDay", "x"), QStringLiteral("20260531"));
    form.release();

    auto again = Open();
    EXPECT_TRUE(Find<QCheckBox>(again.get(), "chkNotHint")->isChecked());
    Find<QCheckBox>(again.get(), "chkNotHint")->setChecked(false);
    again->close();
    again.release();
    // Unticking writes an empty value instead of removing the key, so the default "x" is not
    // returned.
    EXPECT_EQ(ReadIniString("Config.ini", "Version", "NotHintDay", "x"), QString());
}

}   // namespace
