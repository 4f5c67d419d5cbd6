// Numbers typed key by key into the edit forms of the running program: a
// goods item's prices and a member level's discount, saved with 确定 while
// the box still has the focus, stored as typed.
#include "RoadSupport.h"
#include "platform/sqlengine/SqlServer.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Clicks into the box, selects its text and types the keys over it.
void KeyIn(QWidget *form, const char *box, const QString &keys)
{
    // The window must be active before clicking, or the click may not give the box the keyboard
    // focus, which the next assertion checks.
    auto *line = Find<QLineEdit>(form, QLatin1String(box));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::mouseClick(line, Qt::LeftButton);
    ASSERT_TRUE(line->hasFocus()) << box;
    // Ctrl+A then Backspace clears any value already in the box, such as a default 0, so the keys
    // replace it rather than add to it.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, keys);
    // The box must show exactly what was typed, with no validator or formatter changing it
    // mid-entry.
    EXPECT_EQ(line->text(), keys) << box;
}

// The first modal is the edit form, which is filled and confirmed. The second is the confirmation
// box, answered Ok. The form adds an empty text, hence the leading "" in the expected lists.
QStringList SavedWith(TfrmBaseList *list, const std::function<void(QWidget *)> &fill)
{
    ModalChain chain({[&fill](QWidget *form) {
                          fill(form);
                          Click(form, QStringLiteral("btnOK"));
                      },
                      Press(QMessageBox::Ok)});
    Click(list, QStringLiteral("btnNew"));
    return chain.Texts();
}

}   // namespace

TEST(TypedNumbersRoad, PricesAndADiscountAreStoredAsTyped)
{
    LoggedInProgram run;
    ASSERT_NE(run.window.data(), nullptr) << "the login did not lead to the main window";

    TfrmBaseList *goods = OpenListFromMenu(run.window, QStringLiteral("商品档案"));
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(SavedWith(goods,
                        [](QWidget *form) {
                            KeyIn(form, "edtCODE", QStringLiteral("g1"));
                            KeyIn(form, "edtNAME", QStringLiteral("Shampoo"));
                            // Typed as "8.00" but read back as "8" below, so the check is on the
                            // stored number, not the typed text.
                            KeyIn(form, "edtPPRICE", QStringLiteral("8.00"));
                            KeyIn(form, "edtSPRICE", QStringLiteral("12.5"));
                        }),
              (QStringList{"", "恭喜，数据保存成功"}));

    TfrmBaseList *levels = OpenListFromMenu(run.window, QStringLiteral("会员级别"));
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(SavedWith(levels,
                        [](QWidget *form) {
                            KeyIn(form, "edtCODE", QStringLiteral("09"));
                            KeyIn(form, "edtNAME", QStringLiteral("Silver"));
                            KeyIn(form, "edtDISCRATE", QStringLiteral("0.9"));
                        }),
              (QStringList{"", "恭喜，数据保存成功"}));

    ASSERT_TRUE(run.Exit());
    // Reconnects after exit, so the checks read what was committed to the database.
    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    const auto row = [&db](const QString &sql) { return FirstRowText(*db, sql); };
    EXPECT_EQ(row("select PPRICE, SPRICE from T_L_GOODS where CODE='g1'"), "8 12.5");
    EXPECT_EQ(row("select DISCRATE from T_L_CLIENTLEVEL where CODE='09'"), "0.9");
}
