// The shift handover offscreen on a fresh shop database: the shift's
// figures, handing over, business after opening, two forms of one operator,
// and cancelling the latest handover.
#include "core/data/DBPkg.h"
#include "figures/CalcSum.h"
#include "figures/forms/F_CalcSum.h"
#include "platform/ui/GridView.h"
#include "platform/ui/PrintService.h"
#include "screens/ScreensDatabaseTest.h"
#include "support/PdfText.h"
#include "support/Shots.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class CalcSumFormTest : public ScreensDatabaseTest {
protected:
    // Seeds one shop, one employee of that shop and one client with a balance. It then makes that
    // employee the logged-in user and that shop the current shop, so every form opened here counts
    // the business of 'u1' in 's1'.
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', N'甲店')");
        Run("insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('u1', '901', N'张三', 's1')");
        Run("insert into T_L_CLIENT(ID, CODE, NAME, AMT, YAJIN) values('c1', '001', 'Ann', 1000, 20)");
        AppInfo.Insert("UserID", "u1");
        AppInfo.Insert("UserName", QStringLiteral("张三"));
        AppInfo.Insert("T_L_SHOP_ID", "s1");
    }
    void TearDown() override
    {
        // Puts the user id back to -1 before the base teardown, so no later test runs as this
        // operator.
        AppInfo.Insert("UserID", "-1");
        ScreensDatabaseTest::TearDown();
    }

    // A top-up of 500 in cash and a quick consumption of 70 in cash and 30
    // from the card, then the clock past their second, so that a form opened
    // now counts them in its shift.
    void SaveBusiness(const QString &suffix = {})
    {
        // The suffix keeps the bill ids distinct when the business is saved more than once in one
        // test.
        Run("exec PRO_SAVECHARGEAMT 'b1" + suffix + "','c1','s1','u1',500,0,500,'',500,500,0,'',0,'',0");
        Run("exec PRO_SAVECOSTAMT 'k1" + suffix + "','c1','s1','u1','',100,'',100,30,0,0,70,0,'',0,'',0");
        // The shift queries bound the shift with CREATEDATE < end, at whole-second precision.
        // Business saved in the same second that a form opens could therefore fall outside its
        // shift. Waiting for the second to change, for up to 3000 ms, avoids this.
        const QTime saved = QTime::currentTime();
        ASSERT_TRUE(WaitFor([&] { return QTime::currentTime().second() != saved.second(); }, 3000));
    }

    static std::unique_ptr<TfrmF_CalcSum> Open()
    {
        // The returned pointer owns the form; callers release it before a handover, which removes
        // the form.
        auto form = std::make_unique<TfrmF_CalcSum>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    static QString Text(QWidget *form, const char *figure)
    {
        // A figure name maps to its box by prefix, e.g. "CHARGEIN" reads edtCHARGEIN.
        return Find<QLineEdit>(form, QStringLiteral("edt") + QLatin1String(figure))->text();
    }

    // Hands over, answering the question with OK; the texts of the boxes.
    static QStringList HandOver(QWidget *form)
    {
        // Two OK answers: one for the confirming question and one for the done message; the box
        // texts come back in the order shown.
        return ClickAnswering(form, "btnOK", {QMessageBox::Ok, QMessageBox::Ok});
    }
};

TEST_F(CalcSumFormTest, FirstHandoverShowsTheShiftAndStoresWhatIsLeftInTheTill)
{
    SaveBusiness();
    auto form = Open();
    EXPECT_TRUE(Find<QLabel>(form.get(), "lblShiftTime")->text().startsWith(QStringLiteral("系统启用--")));
    EXPECT_EQ(Find<QLabel>(form.get(), "lblUserName")->text(), QStringLiteral("张三"));
    EXPECT_EQ(Text(form.get(), "CHARGEIN"), QStringLiteral(" ￥500.00"));
    EXPECT_EQ(Text(form.get(), "COSTIN"), QStringLiteral(" ￥70.00"));
    EXPECT_EQ(Text(form.get(), "CARDCOST"), QStringLiteral(" ￥30.00"));
    // ALLAMT is 500 + 70 = 570; the 30 taken from the card is shown apart and not added.
    EXPECT_EQ(Text(form.get(), "ALLAMT"), QStringLiteral(" ￥570.00"));
    // UPLOAD starts equal to ALLAMT, so nothing is left: 570 − 570 = 0.
    EXPECT_EQ(Text(form.get(), "NEWLAST"), QStringLiteral(" ￥0.00"));   // everything handed over
    EXPECT_EQ(Text(form.get(), "NEWCLIENTCOUNT"), QStringLiteral(" 0"));
    EXPECT_EQ(Text(form.get(), "UPLOAD"), QStringLiteral(" ￥570.00")) << "entered amounts look like the others";
    KeyIn(form.get(), "edtOTHERIN", "12.5");
    KeyIn(form.get(), "edtUPLOAD", "500");
    // NEWLAST follows the typing before focus leaves: 570 + 12.5 − 500 = 82.50.
    EXPECT_EQ(Text(form.get(), "NEWLAST"), QStringLiteral(" ￥82.50"));
    QTest::keyClick(Find<QLineEdit>(form.get(), "edtUPLOAD"), Qt::Key_Tab);
    // Only after Tab leaves the box are the typed amounts reformatted like the computed ones.
    EXPECT_EQ(Text(form.get(), "OTHERIN"), QStringLiteral(" ￥12.50"));
    EXPECT_EQ(Text(form.get(), "UPLOAD"), QStringLiteral(" ￥500.00"));
    EXPECT_EQ(Text(form.get(), "NEWLAST"), QStringLiteral(" ￥82.50"));
    EXPECT_EQ(Find<QTabWidget>(form.get(), "pgcMain")->count(), 8);
    // One cash detail row for the top-up and one for each tender of the consumption.
    EXPECT_EQ(Find<GridView>(form.get(), "grdRPT_SUM_CASH")->Data()->RecordCount(), 3);
    Shot(form.get(), "calcsum-figures.png");

    // A stored handover closes the form with 1, and the operator switch follows.
    QPointer<TfrmF_CalcSum> closing = form.release();
    // The form deletes itself once the handover is stored, so it is held by a QPointer, which
    // turns null then.
    EXPECT_EQ(HandOver(closing), (QStringList{CalcSumText::Confirm, CalcSumText::Done}));
    EXPECT_TRUE(WaitFor([&] { return closing.isNull(); }));
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    // The stored row keeps the same balance as the screen: 570 + 12.5 − 500 = 82.5.
    EXPECT_EQ(Scalar("select ALLAMT+OTHERIN-UPLOAD from T_L_JBSUM where CREATEUSER='u1'"), "82.5");

    // The next shift starts where this one ended, with its balance.
    auto next = Open();
    // With a previous handover the window starts at its end instead of the system-start label. The
    // balance left then becomes LASTAMT, and no business falls in the new window.
    EXPECT_FALSE(Find<QLabel>(next.get(), "lblShiftTime")->text().startsWith(QStringLiteral("系统启用")));
    EXPECT_EQ(Text(next.get(), "LASTAMT"), QStringLiteral(" ￥82.50"));
    EXPECT_EQ(Text(next.get(), "CHARGEIN"), QStringLiteral(" ￥0.00"));
}

// The texts of the grid's column with the caption, row by row.
QStringList ColumnTexts(QWidget *form, const char *grid, const QString &caption)
{
    auto *view = Find<GridView>(form, QLatin1String(grid));
    QStringList texts;
    // Columns are matched by caption, so an unknown caption yields an empty list, and columns
    // sharing a caption are appended one after another.
    for (int column = 0; column < view->ColumnCount(); ++column)
        if (view->Column(column).caption == caption)
            for (int row = 0; row < view->Data()->RecordCount(); ++row)
                texts << view->DisplayText(row, column);
    return texts;
}

// The details name the kinds of sales, top-ups and tenders as staff say
// them, not by their stored codes.
TEST_F(CalcSumFormTest, TheDetailsNameTheKindsNotTheirCodes)
{
    // Three sales with different COSTTYPE codes, a second apart and before now, so ordering by
    // CREATEDATE fixes their rows. The zero-amount one is still listed.
    Run("insert into T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, AMT, T_L_SHOP_ID, CREATEUSER, CREATEDATE) values"
        "('k1', 'B1', 'SPXF', 'c1', 30, 's1', 'u1', dateadd(second, -3, getdate())),"
        "('k2', 'B2', 'KSXF', 'c1', 20, 's1', 'u1', dateadd(second, -2, getdate())),"
        "('k3', 'B3', 'JCXF', 'c1', 0, 's1', 'u1', dateadd(second, -1, getdate()))");
    // One cash top-up and two tenders of bill k1, each with its own CALLTYPE and PAYTYPE code.
    Run("insert into T_D_COSTCASH(ID, BILLID, CALLTYPE, PAYTYPE, AMT, T_L_SHOP_ID, CREATEUSER, CREATEDATE) values"
        "('d1', 't1', 'TCCZ', 'CASH', 300, 's1', 'u1', dateadd(second, -3, getdate())),"
        "('d2', 'k1', 'SPXF', 'COUPON', 10, 's1', 'u1', dateadd(second, -2, getdate())),"
        "('d3', 'k1', 'SPXF', 'PAVLEN', 20, 's1', 'u1', dateadd(second, -1, getdate()))");
    const QTime saved = QTime::currentTime();
    // Moves past the current second so every row lies strictly before the form's end time.
    ASSERT_TRUE(WaitFor([&] { return QTime::currentTime().second() != saved.second(); }, 3000));
    auto form = Open();
    EXPECT_EQ(ColumnTexts(form.get(), "grdRPT_SUM_COST", QStringLiteral("类型")),
              (QStringList{"商品消费", "快速消费", "计次消费"}));
    EXPECT_EQ(ColumnTexts(form.get(), "grdRPT_SUM_CASH", QStringLiteral("业务类型")),
              (QStringList{"套餐充值", "商品消费", "商品消费"}));
    EXPECT_EQ(ColumnTexts(form.get(), "grdRPT_SUM_CASH", QStringLiteral("结算方式")),
              (QStringList{"现金", "优惠券", "移动支付"}));
    // Index 7 is the last of the eight tabs; the screenshot shows the cash kinds.
    Find<QTabWidget>(form.get(), "pgcMain")->setCurrentIndex(7);
    Shot(form.get(), "calcsum-cash-kinds.png");
}

TEST_F(CalcSumFormTest, BusinessAfterOpeningOrAnotherFormsHandoverBlocksUntilReopened)
{
    SaveBusiness();
    auto form = Open();
    // Business saved after the form opened lies at or after its end time.
    Run("exec PRO_SAVECOSTAMT 'late','c1','s1','u1','',1,'',1,0,0,0,1,0,'',0,'',0");
    // Only one box appears: the refusal comes instead of the confirming question.
    EXPECT_EQ(ClickAnswering(form.get(), "btnOK", {QMessageBox::Ok}), QStringList{CalcSumText::BusinessAfter});
    EXPECT_EQ(Count("select count(*) from T_L_JBSUM"), 0);

    const QTime saved = QTime::currentTime();
    // Moves into a new second so the late business lies before the end time of the forms opened
    // next.
    ASSERT_TRUE(WaitFor([&] { return QTime::currentTime().second() != saved.second(); }, 3000));
    // Each pass opens two forms within the same window and hands over with one of them. The other
    // is then refused, because a stored handover ending at or after its end exists. The stored
    // count grows by one per pass, whichever form went first.
    for (const bool laterFirst : {false, true}) {
        auto earlier = Open();
        auto later = Open();
        // Only the form that hands over first is released, since it removes itself once stored;
        // the second stays owned.
        QWidget *first = laterFirst ? later.release() : earlier.release();   // it closes once stored
        QWidget *second = laterFirst ? earlier.get() : later.get();
        EXPECT_EQ(HandOver(first), (QStringList{CalcSumText::Confirm, CalcSumText::Done}));
        // Two answers are offered, but only the last box text is checked.
        const QStringList texts = ClickAnswering(second, "btnOK", {QMessageBox::Ok, QMessageBox::Ok});
        EXPECT_EQ(texts.last(), CalcSumText::BusinessAfter) << laterFirst;
        EXPECT_EQ(Count("select count(*) from T_L_JBSUM"), laterFirst ? 2 : 1);
        // The next pass needs forms whose end lies after the handover just stored; otherwise its
        // ENDDATE check would block both forms.
        ASSERT_TRUE(
            WaitFor([&, now = QTime::currentTime()] { return QTime::currentTime().second() != now.second(); }, 3000));
    }
}

TEST_F(CalcSumFormTest, OnlyTheLatestHandoverCancelsThenThePreviousOne)
{
    // Two handovers of 'u1' in sequence, plus one of 'u2' that must neither show in the history
    // nor be cancelled.
    Run("insert into T_L_JBSUM(ID, T_L_SHOP_ID, CREATEUSER, CREATEDATE, BEGINDATE, ENDDATE) values"
        "('j1', 's1', 'u1', '2026-03-01 12:00:00', '2000-01-01', '2026-03-01 12:00:00'),"
        "('j2', 's1', 'u1', '2026-03-01 18:00:00', '2026-03-01 12:00:00', '2026-03-01 18:00:00'),"
        "('x1', 's1', 'u2', '2026-03-02 09:00:00', '2000-01-01', '2026-03-02 09:00:00')");
    auto form = Open();
    auto *tabs = Find<QTabWidget>(form.get(), "pgcMain");
    // Tab 1 holds the handover history.
    tabs->setCurrentIndex(1);
    DataSet *history = Find<GridView>(form.get(), "grdJB")->Data();
    ASSERT_EQ(history->RecordCount(), 2);   // the operator's own, latest first

    // Without the CancelJB privilege the cancel is refused before any row is looked at.
    EXPECT_EQ(ClickAnswering(form.get(), "btnCancelJB", {QMessageBox::Ok}), QStringList{CalcSumText::NoRight});
    // The privilege is granted while the form is open, so it must be read at each click.
    Run("insert into T_L_USERPRI(ID, USERID, PRI) values('p1', 'u1', 'CancelJB')");

    // Latest first, so the last row is the older handover and may not be cancelled.
    history->Last();
    EXPECT_EQ(ClickAnswering(form.get(), "btnCancelJB", {QMessageBox::Ok}), QStringList{CalcSumText::OnlyLatest});
    history->First();
    // Declining the question deletes nothing, as the unchanged count of 3 shows.
    EXPECT_EQ(ClickAnswering(form.get(), "btnCancelJB", {QMessageBox::Cancel}),
              QStringList{CalcSumText::CancelQuestion});
    EXPECT_EQ(Count("select count(*) from T_L_JBSUM"), 3);
    EXPECT_EQ(ClickAnswering(form.get(), "btnCancelJB", {QMessageBox::Ok, QMessageBox::Ok}),
              (QStringList{CalcSumText::CancelQuestion, CalcSumText::Cancelled}));
    // Only j2 goes; the other operator's x1 stays.
    EXPECT_EQ(Column("select ID from T_L_JBSUM order by ID"), (QStringList{"j1", "x1"}));
    // The cancel is logged with type 3 and the end time of the handover removed.
    EXPECT_EQ(Scalar("select DESCRIPTION from T_L_LOG where LOGTYPE=3"),
              QStringLiteral("取消末次交班数据，交班时间为【2026-03-01 18:00:00】"));
    // The history reloads after a cancel, and j1 is now the latest, so it may be cancelled in
    // turn.
    ASSERT_EQ(history->RecordCount(), 1);
    EXPECT_EQ(ClickAnswering(form.get(), "btnCancelJB", {QMessageBox::Ok, QMessageBox::Ok}).last(),
              CalcSumText::Cancelled);
    EXPECT_EQ(Column("select ID from T_L_JBSUM"), QStringList{"x1"});
}

TEST_F(CalcSumFormTest, ReprintPreviewsTheFocusedHandoverWithTheShippedReceipt)
{
    TempProgramFolder folder;
    // Points the PDF printer output at the temporary folder and reinstalls the print service so
    // that it takes effect.
    qputenv("TESSVIK_PDF_PRINTER", folder.file("pdf").toLocal8Bit());
    InstallPrintService(nullptr);
    // Turns off the PrintDialog option before printing.
    AccOpt.Insert("PrintDialog", 0);
    // One handover whose begin date is the first-shift value, with the receipt amounts set.
    Run("insert into T_L_JBSUM(ID, T_L_SHOP_ID, CREATEUSER, CREATEDATE, BEGINDATE, ENDDATE, ALLAMT, UPLOAD, NEWLAST) "
        "values('j1', 's1', 'u1', '2026-03-01 12:00:00', '2000-01-01', '2026-03-01 12:00:00', 1234.5, 1000, 234.5)");
    auto form = Open();
    Find<QTabWidget>(form.get(), "pgcMain")->setCurrentIndex(1);
    QString previewed;
    // Each modal that opens has its object name recorded, then prints and closes.
    ModalAnswer preview([&previewed](QWidget *modal) {
        previewed = modal->objectName();
        Click(modal, "btnPrint");
        Click(modal, "btnClose");
    });
    Click(form.get(), "btnPrintJB");
    EXPECT_EQ(previewed, "TQvReportPreviewForm") << "the reprint opens the preview";
    const QDir pdfs(folder.file("pdf"));
    const QStringList printed = pdfs.entryList({"*.pdf"}, QDir::Files);
    // The environment variable and print service are restored before the ASSERTs, so an early
    // return cannot leave them set for later tests.
    qunsetenv("TESSVIK_PDF_PRINTER");
    InstallPrintService(nullptr);
    ASSERT_EQ(printed.size(), 1);
    const QString receipt = PdfText(pdfs.filePath(printed.first()));
    // The first shift starts at 系统启用 on the receipt as on the screen.
    for (const char *shown : {"交班小票", "张三", "甲店", "￥1,234.50", "￥234.50", "系统启用", "2026-03-01 12:00:00"})
        EXPECT_TRUE(receipt.contains(QString::fromUtf8(shown).normalized(QString::NormalizationForm_KC)))
            << shown << " in " << receipt.toStdString();
    // The first shift's begin shows as the system-start label, never as its stored date.
    EXPECT_FALSE(receipt.contains("2000-01-01")) << receipt.toStdString();
    Run("insert into T_L_JBSUM(ID, T_L_SHOP_ID, CREATEUSER, CREATEDATE, BEGINDATE, ENDDATE) values('j2', 's1', 'u1', "
        "'2026-03-02 12:00:00', '2026-03-01 12:00:00', '2026-03-02 12:00:00')");
    // A later handover's begin passes through the print view unchanged; only the first shift's
    // begin is replaced.
    EXPECT_EQ(Scalar("select BEGINDATE from VIW_PRINT_JB where ID='j2'"),
              Scalar("select BEGINDATE from T_L_JBSUM where ID='j2'"));
}

}   // namespace
