// The opening-balance imports on a fresh shop database, driven through the
// form with workbooks written by openpyxl (and one by xlwt): the refusals,
// which rows become openings, a second run, a refused reset and files that
// cannot be read.
#include "members/OpeningImport.h"
#include "database/kit/Texts.h"
#include "platform/base/ProgramFolder.h"
#include "platform/office/Workbook.h"
#include "platform/ui/FormRegistry.h"
#include "screens/ScreensDatabaseTest.h"
#include "support/Shots.h"
#include "support/Waits.h"
#include "support/WorkbookFixture.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

// Takes the address the sample button asks the desktop to open.
class SampleUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Empty until the desktop calls open. Holds the last address passed.
    QUrl url;
    // Invokable, so QDesktopServices can call it by the name given to setUrlHandler.
    Q_INVOKABLE void open(const QUrl &opened) { url = opened; }
};

namespace {

// The form classes of the three imports. The amount form reads 卡号 and 期初余额.
const QString kAmount = QStringLiteral("TfrmF_StartImport");
// The count form reads 卡号, 计次商品 and 期初次数, and writes T_L_STARTJC and T_L_JC_LAST.
const QString kCount = QStringLiteral("TfrmF_StartImport_JC");
// The points form reads 卡号 and 期初积分, and writes T_L_STARTJF and T_L_JF.
const QString kPoints = QStringLiteral("TfrmF_StartImport_JF");
const QString kDone = QStringLiteral("导入操作完成！");
// Follows kDone when some rows failed, with one line per failed row giving its row number, column,
// content and reason.
const QString kFailedRows = QStringLiteral("\n以下行未导入：\n");

QJsonObject Book(const QJsonArray &rows)
{
    // The workbook description WriteXlsxWithOpenpyxl takes: a single sheet named 期初 with the given
    // rows, the first of them the header.
    return {{"sheets", QJsonArray{QJsonObject{{"name", "期初"}, {"rows", rows}}}}};
}

class OpeningImportTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // The importing operator works in the head shop, as a login sets it.
        AppInfo.Insert("T_L_SHOP_ID", "-1");
        // Seven members in shop -1. One code holds a quote and one looks like a number, so that
        // matching by code is tested on both.
        Run("insert into T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID) values('M1', 'C1', N'甲', '-1'), "
            "('M2', 'O''K', N'乙', '-1'), ('M3', '13800138000', N'丙', '-1'), ('M4', 'C4', N'丁', '-1'), "
            "('M5', 'C5', N'戊', '-1'), ('M6', 'C6', N'己', '-1'), ('M7', 'C7', N'庚', '-1')");
        Run("insert into T_L_GOODS_JC(ID, CODE, NAME) values('G1', 'J1', N'洗车'), ('G2', 'J2', N'打蜡')");
    }

    QString Workbook(const QString &name, const QJsonArray &rows)
    {
        // The path is returned even when writing failed. The failure is reported, and the import
        // then sees a missing or unreadable file.
        const QString path = QDir(home.path()).filePath(name);
        const QString error = WriteXlsxWithOpenpyxl(path, Book(rows));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return path;
    }

    // The boxes the import shows, each answered with OK; afterwards whether
    // the form is still open.
    QStringList Import(const QString &formClass, const QString &path, bool *stillOpen = nullptr)
    {
        // A QPointer, because the form may delete itself when a finished import closes it. Sending
        // the deferred deletes makes the pointer null in that case, and deleting a null pointer
        // does nothing.
        QPointer<QDialog> form = FormRegistry::Find(formClass).create(nullptr);
        form->show();
        SetText(form.data(), "edtFileName", path);
        const QStringList boxes = ClickAnsweringAll(form.data(), "btnOK", {QMessageBox::Ok});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (stillOpen)
            *stillOpen = form && form->isVisible();
        delete form.data();
        return boxes;
    }

    // The member's opening (empty without a row) and balance.
    QString Amounts(const QString &member)
    {
        // Gives opening/balance, for example "/0" for a member with no opening row and a balance
        // of 0.
        return Scalar("select AMT from T_L_STARTAMT where T_L_CLIENT_ID='" + member + "'") + "/"
               + Scalar("select AMT from T_L_CLIENT where ID='" + member + "'");
    }
};

TEST_F(OpeningImportTest, AmountRowsBecomeOpeningsAndASecondRunUpdatesThem)
{
    // With the header as row 1, the C6 row is row 9. Unknown codes, including the quoted one, are
    // skipped without being listed, and only the text amount with a comma is reported.
    const QString path = Workbook("amounts.xlsx",
                                  {QJsonArray{"卡号", "期初余额"}, QJsonArray{"C1", 12.5}, QJsonArray{"NOPE", 99},
                                   QJsonArray{"x'); delete from T_L_CLIENT --", 4},   // unknown: C1 keeps 12.5
                                   QJsonArray{"O'K", "3"}, QJsonArray{13800138000.0, 8},
                                   QJsonArray{"C4 ", 0.125},   // half-even to the fen
                                   QJsonArray{"C5", QJsonValue()},   // empty: 0
                                   QJsonArray{"C6", "1,234.50"},   // text: the row fails, named
                                   QJsonArray{"C7", 1}, QJsonArray{"C7", 2}});   // the last row wins
    const struct {
        const char *member;
        const char *amounts;
    } expected[] = {{"M1", "12.5/12.5"}, {"M2", "3/3"}, {"M3", "8/8"}, {"M4", "0.12/0.12"},
                    {"M5", "0/0"},       {"M6", "/0"},  {"M7", "2/2"}};
    const QString done = kDone + kFailedRows + "行号：9，列：B（期初余额），内容：1,234.50，原因：不是数字";

    bool open = true;
    EXPECT_EQ(Import(kAmount, path, &open), QStringList{done});
    EXPECT_FALSE(open);
    for (const auto &row : expected)
        EXPECT_EQ(Amounts(row.member), row.amounts) << row.member;
    // All seven members remain, so the quoted code removed nothing.
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID like 'M%'"), 7);
    const QString firstId = Scalar("select ID from T_L_STARTAMT where T_L_CLIENT_ID='M1'");

    Run("update T_L_CLIENT set AMT=AMT+100 where ID='M1'");   // a top-up in between stays
    EXPECT_EQ(Import(kAmount, path), QStringList{done});
    // The second run still writes six openings, since M6 fails again. M1's row keeps its id, so it
    // is updated rather than replaced. The balance is 12.5 plus the 100 top-up, not a second 12.5.
    EXPECT_EQ(Count("select count(*) from T_L_STARTAMT"), 6);
    EXPECT_EQ(Scalar("select ID from T_L_STARTAMT where T_L_CLIENT_ID='M1'"), firstId);
    EXPECT_EQ(Amounts("M1"), "12.5/112.5");
}

TEST_F(OpeningImportTest, ManyRowsAreAllWrittenAndUpdatedOnASecondRun)
{
    // Adds members B1 to B450 with codes K1 to K450 in one native statement.
    MainConn->Direct().executeNative(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450) "
        "INSERT INTO T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID) SELECT 'B' || i, 'K' || i, 'N' || i, '-1' FROM n");
    const QJsonObject book{{"sheets", QJsonArray{QJsonObject{{"name", "期初"},
                                                             {"rows", QJsonArray{QJsonArray{"卡号", "期初积分"}}},
                                                             {"repeat", QJsonArray{450, QJsonArray{"K{n}", 3}}}}}}};
    const QString path = QDir(home.path()).filePath("many.xlsx");
    ASSERT_EQ(WriteXlsxWithOpenpyxl(path, book), QString());
    // Run twice: each count stays at 450 and each balance at 3. A second run of 450 rows updates
    // the openings and their points entries rather than adding to them.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Import(kPoints, path), QStringList{kDone});
        EXPECT_EQ(Count("select count(*) from T_L_STARTJF"), 450);
        EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID like 'B%' and JF=3 and STARTJF=3"), 450);
        EXPECT_EQ(Count("select count(*) from T_L_JF"), 450);
    }
}

TEST_F(OpeningImportTest, PointsAndCountsTakeWholeNumbersOnlyAndReachTheBalances)
{
    // Rows are numbered with the header as 1. 12.5 is not a whole number, "12" as text becomes 12,
    // and "1e3" is refused as not a number, so only M4 gets an opening.
    EXPECT_EQ(Import(kPoints, Workbook("points.xlsx", {QJsonArray{"卡号", "期初积分"}, QJsonArray{"C1", 12.5},
                                                       QJsonArray{"C4", "12"}, QJsonArray{"C5", "1e3"}})),
              QStringList{kDone + kFailedRows + "行号：2，列：B（期初积分），内容：12.5，原因：不是整数\n"
                          + "行号：4，列：B（期初积分），内容：1e3，原因：不是数字"});
    EXPECT_EQ(Count("select count(*) from T_L_STARTJF"), 1);
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='M4'"), "12");
    EXPECT_EQ(Count("select count(*) from T_L_JF where T_L_CLIENT_ID='M4'"), 1);

    // Goods are matched by name with trailing spaces ignored. The unknown goods row is skipped
    // without being listed, and only row 5 with "2.5" is reported.
    EXPECT_EQ(Import(kCount, Workbook("counts.xlsx", {QJsonArray{"卡号", "计次商品", "期初次数"},
                                                      QJsonArray{"C1", "洗车", 3}, QJsonArray{"C1", "打蜡 ", 2},
                                                      QJsonArray{"C1", "未知", 1}, QJsonArray{"C4", "洗车", "2.5"}})),
              QStringList{kDone + kFailedRows + "行号：5，列：C（期初次数），内容：2.5，原因：不是整数"});
    EXPECT_EQ(Scalar("select TIMES from T_L_STARTJC where T_L_CLIENT_ID='M1' and T_L_GOODS_JC_ID='G1'"), "3");
    EXPECT_EQ(Scalar("select TIMES from T_L_STARTJC where T_L_CLIENT_ID='M1' and T_L_GOODS_JC_ID='G2'"), "2");
    EXPECT_EQ(Count("select count(*) from T_L_STARTJC"), 2);
    EXPECT_EQ(RowsText("select T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES from T_L_JC_LAST order by 2"),
              "M1 G1 3 | M1 G2 2 | ");
    // Imported again with other counts: the balances move by the difference only.
    EXPECT_EQ(Import(kCount, Workbook("counts2.xlsx", {QJsonArray{"卡号", "计次商品", "期初次数"},
                                                       QJsonArray{"C1", "洗车", 5}, QJsonArray{"C1", "打蜡", 2}})),
              QStringList{kDone});
    // G1 goes from 3 to 5 and G2 stays at 2. T_L_JC_LAST holds the new opening, not the sum of
    // both runs.
    EXPECT_EQ(RowsText("select T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES from T_L_JC_LAST order by 2"),
              "M1 G1 5 | M1 G2 2 | ");
}

TEST_F(OpeningImportTest, AWrongSheetIsRefusedWholeAndNothingIsWritten)
{
    const QString title = kImportTitleRefusal;
    const QString size = kImportSizeRefusal;
    // Swapped columns, a header with a trailing space and another import's header are title
    // refusals, so headers are not trimmed as codes are. Too few columns, or no rows at all, is a
    // size refusal.
    const struct {
        QString form;
        QJsonArray rows;
        QString refusal;
    } cases[] = {
        {kAmount, {QJsonArray{"期初余额", "卡号"}, QJsonArray{5, "C1"}}, title},
        {kAmount, {QJsonArray{"卡号 ", "期初余额"}, QJsonArray{"C1", 5}}, title},
        {kPoints, {QJsonArray{"卡号", "期初余额"}, QJsonArray{"C1", 5}}, title},
        {kAmount, {QJsonArray{"卡号"}, QJsonArray{"C1"}}, size},
        {kCount, {QJsonArray{"卡号", "计次商品"}, QJsonArray{"C1", "洗车"}}, size},
        {kAmount, {}, size},
    };
    for (const auto &refused : cases) {
        bool open = false;
        EXPECT_EQ(Import(refused.form, Workbook("refused.xlsx", refused.rows), &open), QStringList{refused.refusal})
            << refused.form.toStdString();
        // A refused sheet leaves the form open for another file, and the sum below shows that none
        // of the three opening tables was written.
        EXPECT_TRUE(open);
    }
    EXPECT_EQ(Count("select (select count(*) from T_L_STARTAMT) + (select count(*) from T_L_STARTJF) + "
                    "(select count(*) from T_L_STARTJC)"),
              0);
}

TEST_F(OpeningImportTest, ARefusedResetInALateRowLeavesEveryRowAsItWas)
{
    // M7's opening of 10 is counted in a balance since spent.
    Run("insert into T_L_STARTAMT(T_L_CLIENT_ID, AMT) values('M7', 10) "
        "update T_L_CLIENT set STARTAMT=10, AMT=0 where ID='M7'");
    // Lowering M7's opening from 10 to 4 in the last row is refused with BalanceTooSmall. The
    // whole import is undone, including the openings for M1 and M4 from earlier rows.
    bool open = false;
    EXPECT_EQ(Import(kAmount,
                     Workbook("late.xlsx", {QJsonArray{"卡号", "期初余额"}, QJsonArray{"C1", 5}, QJsonArray{"C4", 6},
                                            QJsonArray{"C7", 4}}),
                     &open),
              QStringList{MSG_READFAIL + "\n" + ConsumptionText::BalanceTooSmall});
    EXPECT_TRUE(open);
    EXPECT_EQ(Amounts("M1"), "/0");
    EXPECT_EQ(Amounts("M7"), "10/0");
    // The one remaining opening is M7's own, still 10.
    EXPECT_EQ(Count("select count(*) from T_L_STARTAMT"), 1);
}

TEST_F(OpeningImportTest, FilesThatCannotBeReadAreNamedAndAnXlsIsRead)
{
    EXPECT_EQ(Import(kAmount, QDir(home.path()).filePath("missing.xlsx")), QStringList{"EXCEL文件不存在，请选择！"});

    // The file begins like a zip archive, as an xlsx does, but holds no workbook. The one box must
    // name the file.
    const QString damaged = QDir(home.path()).filePath("damaged.xlsx");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK\x03\x04 not really a workbook");
    file.close();
    const QStringList boxes = Import(kAmount, damaged);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains("damaged.xlsx")) << boxes.first().toStdString();

    const QString xls = QDir(home.path()).filePath("amounts.xls");
    QProcess python;
    // Writes an .xls with xlwt through the Debian Python, with C4's amount as a text cell.
    python.start(DebianPython(), {"-c",
                                  "import sys, xlwt\n"
                                  "book = xlwt.Workbook(encoding='utf-8')\n"
                                  "sheet = book.add_sheet('s')\n"
                                  "for r, row in enumerate([['卡号', '期初余额'], ['C1', 20], ['C4', '7.5']]):\n"
                                  "    for c, v in enumerate(row): sheet.write(r, c, v)\n"
                                  "book.save(sys.argv[1])\n",
                                  xls});
    ASSERT_TRUE(python.waitForFinished(kProcessWaitMs) && python.exitCode() == 0)
        << python.readAllStandardError().toStdString();
    EXPECT_EQ(Import(kAmount, xls), QStringList{kDone});
    EXPECT_EQ(Amounts("M1"), "20/20");
    EXPECT_EQ(Amounts("M4"), "7.5/7.5");
    // Text that is a plain number is accepted, as with "3" above. Each imported opening also sets
    // the member's STARTAMT, so exactly two members have it.
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where STARTAMT<>0"), 2);
}

TEST_F(OpeningImportTest, WhileARunGoesOnTheButtonsRestAndClosingWaitsForTheEnd)
{
    const QString path = Workbook("amounts.xlsx", {QJsonArray{"卡号", "期初余额"}, QJsonArray{"C1", 5}});
    QPointer<QDialog> form = FormRegistry::Find(kAmount).create(nullptr);
    form->show();
    Shot(form.data(), "opening-import.png");
    SetText(form.data(), "edtFileName", path);
    bool okEnabledDuringRun = true;
    // Runs once the import's message loop is going. It records whether btnOK is disabled, then
    // clicks it again and asks the form to close, both while the run is still in progress.
    QTimer::singleShot(0, form.data(), [&] {
        okEnabledDuringRun = Find<QPushButton>(form.data(), "btnOK")->isEnabled();
        Click(form.data(), "btnOK");
        form->close();
    });
    // Only one kDone box appears, so the extra click started no second run. The form ends hidden
    // or deleted once the run is over.
    EXPECT_EQ(ClickAnsweringAll(form.data(), "btnOK", {QMessageBox::Ok}), QStringList{kDone});
    EXPECT_FALSE(okEnabledDuringRun);
    EXPECT_TRUE(!form || !form->isVisible());
    EXPECT_EQ(Amounts("M1"), "5/5");

    QPointer<QDialog> second = FormRegistry::Find(kCount).create(nullptr);
    EXPECT_EQ(second->windowTitle(), "期初计次余额导入");
    SampleUrlCatcher opened;
    // Diverts file addresses to the catcher so that no window opens. The handler is removed
    // straight after, so nothing later reaches the catcher.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    Click(second.data(), "btnSample");
    QDesktopServices::unsetUrlHandler("file");
    // The sample button opens the program's 导入样例 folder, with a trailing slash.
    EXPECT_EQ(opened.url.toLocalFile(), ProgramPath("导入样例") + "/");
    delete second.data();
}

TEST_F(OpeningImportTest, TheShippedSamplesPassTheirImportsChecks)
{
    const QString run = QDir(home.path()).filePath("run");
    QProcess layOut;
    // Lays out a run folder with the shipped files, so that the samples are read from where the
    // program would find them.
    layOut.start("bash", {QStringLiteral(TESSVIK_SOURCE_DIR "/scripts/lay-out-run-folder"), run});
    ASSERT_TRUE(layOut.waitForFinished(kProcessWaitMs) && layOut.exitCode() == 0)
        << layOut.readAllStandardError().toStdString();
    // Each import kind's own sample, named by its title, must import with kDone alone, so with no
    // failed rows.
    for (const OpeningImportKind &kind : OpeningImportKinds())
        EXPECT_EQ(Import(kind.FormClass, run + "/导入样例/" + kind.Title + ".xlsx"), QStringList{kDone})
            << kind.Title.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_STARTAMT"), 0);
}

// The run over lookups a test gives: a failed lookup writes nothing.
TEST(OpeningImportRun, AFailedLookupGivesNoBatch)
{
    // Rows and columns count from 1, matching the row numbers the imports report. Finish is called
    // after the last cell is put.
    WorkbookSheet sheet;
    sheet.Put(1, 1, WorkbookCell::OfText("卡号"));
    sheet.Put(1, 2, WorkbookCell::OfText("期初余额"));
    sheet.Put(2, 1, WorkbookCell::OfText("C1"));
    sheet.Put(2, 2, WorkbookCell::OfNumber(5));
    sheet.Finish();
    for (const bool membersFail : {true, false}) {
        OpeningLookups lookups;
        // An empty optional stands for a lookup that failed. A failed lookup must mark the run
        // ReadFailed and give an empty batch.
        lookups.Members = [&](const QStringList &) {
            return membersFail ? std::nullopt : std::optional(IdsByKey{{"C1", "M1"}});
        };
        const OpeningImportRun run = BuildOpeningImport(*OpeningImportOf(kAmount), sheet, lookups);
        EXPECT_EQ(run.ReadFailed, membersFail);
        // A successful lookup of C1 to M1 gives one batch that saves the opening of 5 and then
        // resets M1's balance.
        EXPECT_EQ(run.Batch, membersFail ? QString() : " exec PRO_SAVESTARTAMT 'M1',5 exec PRO_RESETAMT 'M1'");
    }
}

}   // namespace

#include "OpeningImportTest.moc"
