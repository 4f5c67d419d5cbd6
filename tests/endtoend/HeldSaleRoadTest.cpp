// A held sale in the running program: held with F7 from 商品消费, recalled
// from 挂单列表 with 编辑[O] and cancelled, it is in the list again with its
// lines; while it is open another till (a second process on the same
// database) does not see it; recalled again and paid, it is gone.
#include "RoadSupport.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/Waits.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void Prepare(const TempProgramFolder &home)
{
    RunTool(home, QStringLiteral(
                      "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('M1', '8001', N'张三', 100, 0) "
                      "insert into T_L_GOODS(ID, CODE, NAME, BARCODE, SPRICE, DISCRATE) values('G1', '1001', N'可乐', "
                      "'690001', 3, 1), ('G2', '1002', N'薯片', '690002', 5, 1)"));
}

// The holds as another till reads them: one line per held line, through
// tessvik-sql.
QStringList HoldsSeenElsewhere(const TempProgramFolder &home)
{
    QProcess tool;
    tool.start(
        QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-sql"),
        {QStringLiteral("-d"), home.file(QStringLiteral("Data")), QStringLiteral("-D"), QStringLiteral("PV_TESSVIK"),
         QStringLiteral("-Q"),
         QStringLiteral("select H.ID+'|'+D.T_L_GOODS_ID+'|'+cast(D.QTY as varchar) as HELD from T_L_HANGUP H join "
                        "T_L_HANGUPD D on D.MID=H.ID order by D.ID")});
    EXPECT_TRUE(tool.waitForFinished(kProcessWaitMs));
    QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.value(0) == QStringLiteral("HELD"))
        lines.removeFirst();
    return lines;
}

void TypeHeldSaleCard(QWidget *form)
{
    KeyIn(form, QStringLiteral("edtCODE"), QStringLiteral("8001"));
    MouseClick(form, QStringLiteral("btnOK"));
}

void Scan(QWidget *form, const char *code)
{
    KeyIn(form, QStringLiteral("edtGoods"), QLatin1String(code));
    QTest::keyClick(Find<QLineEdit>(form, QStringLiteral("edtGoods")), Qt::Key_Return);
}

// The member's holds in 挂单列表: the first one recalled with 编辑[O], or the
// list left with 取消[C] when recall is false. The rows it offered.
std::function<void(QWidget *)> HoldList(int &offered, bool recall)
{
    return [&offered, recall](QWidget *list) {
        offered = Find<QTableWidget>(list, QStringLiteral("grdData"))->rowCount();
        MouseClick(list, recall && offered > 0 ? QStringLiteral("btnCall") : QStringLiteral("btnCancel"));
    };
}

// 挂单列表[&G]: the card, the list, and the recalled sale when there is one.
void FromHoldList(TfrmF_Main *window, QList<std::function<void(QWidget *)>> steps)
{
    ModalChain chain(std::move(steps));
    ClickQuickBar(window, QStringLiteral("btnHangUpList"));
    EXPECT_TRUE(chain.Done());
}

}   // namespace

TEST(HeldSaleRoad, ARecalledSaleCancelledIsHeldAgainAndOncePaidIsGone)
{
    LoggedInProgram run(Prepare);
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";

    QString held;
    {
        ModalChain sale({TypeHeldSaleCard, [&held](QWidget *form) {
                             Scan(form, "690002");
                             Scan(form, "690002");
                             Scan(form, "690001");
                             ModalChain box({Press(QMessageBox::Ok)});
                             form->activateWindow();
                             EXPECT_TRUE(QTest::qWaitForWindowActive(form));
                             QTest::keyClick(form, Qt::Key_F7);
                             held = box.Texts().value(0);
                         }});
        window->FindMenuItemByCode(QStringLiteral("TfrmF_Cost"))->trigger();
        EXPECT_TRUE(sale.Done());
    }
    EXPECT_EQ(held, QStringLiteral("挂单成功！"));
    const QStringList lines = HoldsSeenElsewhere(run.home);
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();

    int offered = -1;
    QStringList whileOpen;
    FromHoldList(window, {TypeHeldSaleCard, HoldList(offered, true), [&](QWidget *form) {
                              whileOpen = HoldsSeenElsewhere(run.home);
                              EXPECT_EQ(Find<QLineEdit>(form, QStringLiteral("edtCOSTAMT"))->text(),
                                        QStringLiteral("13"));
                              MouseClick(form, QStringLiteral("btnCancel"));
                          }});
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(whileOpen.isEmpty()) << whileOpen.join(' ').toStdString();
    EXPECT_EQ(HoldsSeenElsewhere(run.home), lines);

    QString paid;
    FromHoldList(window, {TypeHeldSaleCard, HoldList(offered, true), [&paid](QWidget *form) {
                              ModalChain checkout({[](QWidget *dialog) { MouseClick(dialog, QStringLiteral("btnOk")); },
                                                   Press(QMessageBox::Ok)});
                              form->activateWindow();
                              EXPECT_TRUE(QTest::qWaitForWindowActive(form));
                              QTest::keyClick(form, Qt::Key_F10);
                              paid = checkout.Texts().value(1);
                          }});
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(paid, QStringLiteral("恭喜，消费成功！"));
    EXPECT_TRUE(HoldsSeenElsewhere(run.home).isEmpty());
    FromHoldList(window, {TypeHeldSaleCard, HoldList(offered, false)});
    EXPECT_EQ(offered, 0);
    ASSERT_TRUE(run.Exit());
}
