// The card operations through the running program on a fresh shipped
// database: two members, a count goods and a second shop set with
// tessvik-sql, a new card written on the simulated reader; from the member
// form an adjustment, a transfer, a points adjustment with its receipt, a
// count adjustment, a shop change, a replacement reading the new card and a
// return; the end date from the menu; what the database keeps after exit.
#include "RoadSupport.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/FindEditors.h"
#include "support/PdfText.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Card code of member M1, put in by the setup SQL; the log count at the end filters on this
// number.
const QString kCard = QStringLiteral("2026000001");
// Number written onto the simulated reader by WriteNewCard; the card replacement later reads this
// card back, so M1 should end with this code.
const QString kNewCard = QStringLiteral("2026000077");

// Runs before login, with the program folder in place. It leaves a blank card on the reader, adds
// a second shop s2 and members M1 (AMT 100, JF 500) and M2 (AMT 10), and gives M1 five uses of
// count goods J1. It also sets both VIW_PRINT_CHARGEJF options to 1; the test then expects exactly
// one PDF, the points adjustment receipt.
void PrepareCardOpsRoad(const TempProgramFolder &home)
{
    PutBlankCardOnReader(home);
    RunTool(home, QStringLiteral(
                      "insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'东店') "
                      "insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_SHOP_ID, AMT, JF, YAJIN) values "
                      "('M1', '%1', N'张三', '13900000001', '-1', 100, 500, 20), "
                      "('M2', 'C2', N'李四', '13900000002', '-1', 10, 0, 0) "
                      "insert into T_L_GOODS_JC(ID, CODE, NAME) values('J1', 'j1', N'按摩') "
                      "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('B1', 'M1', 'J1', 5) "
                      "update T_F_ACCOPT set VALUE='1' where NAME in ('VIW_PRINT_CHARGEJF', 'VIW_PRINT_CHARGEJFTIMES')")
                      .arg(kCard));
}

// Modal handler for the member lookup dialog: it types the code and presses OK. It is used with
// kCard for the member form and with C2 for the end date change.
std::function<void(QWidget *)> TypeAndPress(const QString &text)
{
    return [text](QWidget *form) {
        SetText(form, QStringLiteral("edtCODE"), text);
        Click(form, QStringLiteral("btnOK"));
    };
}

// Clicks the member form's button; the operation form it opens is filled
// and its OK confirmed. The texts of the confirmation and the result.
QStringList Operate(QWidget *member, const QString &button, const std::function<void(QWidget *)> &fill)
{
    QStringList texts;
    // A single-step chain, so only the operation form opened by the button is handled.
    ModalChain chain({[&](QWidget *operation) {
        fill(operation);
        // Both message boxes are answered with Ok, so texts holds the confirmation first and the
        // result second; callers keep only index 1.
        texts = ClickAnswering(operation, QStringLiteral("btnOK"), {QMessageBox::Ok, QMessageBox::Ok});
        // A form that stays open after its OK is closed here, so it does not stay over the member
        // form for the next operation.
        if (operation->isVisible())
            operation->close();
    }});
    Click(member, button);
    // The button name goes into the failure message, showing which operation's form never
    // appeared.
    EXPECT_TRUE(chain.Done()) << button.toStdString();
    return texts;
}

QString Shown(QWidget *form, const char *box)
{
    return Find<QLineEdit>(form, QString::fromLatin1(box))->text();
}

// Every operation on the member, each checked by what the member form
// shows after it.
std::function<void(QWidget *)> OperateOnMember(QStringList &results, QStringList &shown)
{
    // The lambda captures results and shown by reference, so both lists must outlive the modal
    // handling; here they are locals of the test.
    return [&results, &shown](QWidget *form) {
        const auto run = [&](const char *button, const std::function<void(QWidget *)> &fill, const char *box) {
            results << Operate(form, QString::fromLatin1(button), fill).value(1);
            // Operations without a box to check push an empty string, so each index in shown
            // matches the same index in results.
            shown << (box ? Shown(form, box) : QString());
        };
        // Balance 100 plus 50 shows 150.
        run(
            "btnAmtChange", [](QWidget *f) { Type(f, QStringLiteral("edtCHANGEAMT"), QStringLiteral("50")); },
            "edtAMT");
        // Moving 20 to member C2 leaves 130 on M1 and makes M2's balance 10 + 20 = 30, as checked
        // in the database later.
        run(
            "btnMoveAmt",
            [](QWidget *f) {
                SetText(f, QStringLiteral("edtIN"), QStringLiteral("C2"));
                SetText(f, QStringLiteral("edtINAMT"), QStringLiteral("20"));
            },
            "edtAMT");
        // Points 500 minus 200 leave 300; this operation prints the receipt that must contain 300.
        run(
            "btnJFChange", [](QWidget *f) { Type(f, QStringLiteral("edtCHANGEJF"), QStringLiteral("-200")); }, "edtJF");
        // Count times go from 5 to 5 + 3 = 8; the member form has no box for them, so only the
        // database check covers it.
        run(
            "btnJCChange", [](QWidget *f) { Type(f, QStringLiteral("edtCHANGETIMES"), QStringLiteral("3")); }, nullptr);
        run(
            "btnChangeShop",
            [](QWidget *f) { Find<KeyedComboBox>(f, QStringLiteral("cbxNEW"))->SelectKey(QStringLiteral("s2")); },
            nullptr);
        // Reads the card that WriteNewCard put on the reader, so edtCODE must show kNewCard
        // afterwards.
        run(
            "btnChangeCard", [](QWidget *f) { Click(f, QStringLiteral("btnReadCard")); }, "edtCODE");
        // The return takes the defaults and should leave AMT at 0.
        run(
            "btnBack", [](QWidget *) {}, "edtAMT");
        form->close();
    };
}

// Must run before the member form opens, because the card replacement reads this number from the
// reader.
std::function<void(QWidget *)> WriteNewCard()
{
    return [](QWidget *form) {
        SetText(form, QStringLiteral("edtCardNo"), kNewCard);
        ClickAndAnswer(form, QStringLiteral("btnWrite"));
        form->close();
    };
}

std::function<void(QWidget *)> ExtendByOneYear()
{
    return [](QWidget *form) {
        // One unit of "年" is checked further down as twelve months added to today's date.
        Find<QComboBox>(form, QStringLiteral("cbxENDTYPE"))->setCurrentText(QStringLiteral("年"));
        SetText(form, QStringLiteral("edtENDQTY"), QStringLiteral("1"));
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnOK"), {QMessageBox::Ok}),
                  QStringList{QStringLiteral("恭喜，卡延期成功！")});
    };
}

}   // namespace

TEST(CardOpsRoad, EveryCardOperationFromTheMemberFormAndTheEndDateFromTheMenu)
{
    LoggedInProgram run([](const TempProgramFolder &home) {
        PrepareCardOpsRoad(home);
        // The print target is set before the program starts, so receipts land as PDFs in the home
        // folder's pdf directory.
        qputenv("TESSVIK_PDF_PRINTER", home.file(QStringLiteral("pdf")).toLocal8Bit());
    });
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";

    PickItem(window, QStringLiteral("IC写卡[I]"), {WriteNewCard()});
    QStringList results, shown;
    PickItem(window, QStringLiteral("查询会员信息"), {TypeAndPress(kCard), OperateOnMember(results, shown)});
    EXPECT_EQ(results, (QStringList{"恭喜，会员余额调整成功！", "恭喜，会员储值转账成功！", "恭喜，会员积分调整成功！",
                                    "恭喜，会员计次商品余额调整成功！", "恭喜，更换店面操作成功！", "恭喜，换卡成功！",
                                    "恭喜，退卡成功！"}));
    // Indices 3 and 4 belong to the count and shop operations, which record no box text.
    EXPECT_EQ(shown.value(0), "150");
    EXPECT_EQ(shown.value(1), "130");
    EXPECT_EQ(shown.value(2), "300");
    EXPECT_EQ(shown.value(5), kNewCard);
    EXPECT_EQ(shown.value(6), "0");
    PickItem(window, QStringLiteral("更改到期日期"), {TypeAndPress(QStringLiteral("C2")), ExtendByOneYear()});

    const QDir pdf(run.home.file(QStringLiteral("pdf")));
    const QStringList receipts = pdf.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // Only the points adjustment prints, so exactly one file is expected.
    ASSERT_EQ(receipts.size(), 1);
    const QString receipt = PdfText(pdf.filePath(receipts.first()));   // the shipped default template
    EXPECT_TRUE(receipt.contains(QStringLiteral("张三")) && receipt.contains(QStringLiteral("300")))
        << receipt.toStdString();

    // The program is exited before its database is opened directly, and the print variable is
    // cleared afterwards.
    ASSERT_TRUE(run.Exit());
    qunsetenv("TESSVIK_PDF_PRINTER");
    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    // Joins the first row's values with spaces; a query with no rows gives an empty string.
    const auto row = [&db](const char *sql) {
        QStringList values;
        for (const QVariant &value : db->query(QString::fromUtf8(sql)).rows.value(0))
            values << value.toString();
        return values.join(QLatin1Char(' '));
    };
    // New card code, balance 0 after the return, points 300, shop s2 and the return flag 1.
    EXPECT_EQ(row("select CODE, AMT, JF, T_L_SHOP_ID, BBACK from T_L_CLIENT where ID='M1'"),
              kNewCard + QStringLiteral(" 0 300 s2 1"));
    EXPECT_EQ(row("select AMT from T_L_CLIENT where ID='M2'"), "30");
    EXPECT_EQ(row("select TIMES from T_L_JC_LAST where T_L_CLIENT_ID='M1'"), "8");
    EXPECT_EQ(row("select ENDDATE from T_L_CLIENT where ID='M2'").left(10),
              QDate::currentDate().addMonths(12).toString(Qt::ISODate));
    // Six operations on the old card, the return on the new one.
    EXPECT_EQ(
        row("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION like N'%操作，会员卡号为：[2026000001]'"),
        "6");
    EXPECT_EQ(row("select DESCRIPTION from T_L_LOG where LOGTYPE=3 and DESCRIPTION like N'%2026000077%'"),
              "用户进行了[会员退卡]操作，会员卡号为：[2026000077]");
}
