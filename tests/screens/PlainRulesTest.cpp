// The plain rules of the screens: the find panel's flow, the texts of the
// record checks, the style dialog's entry, the input box and the zoom steps.
#include "screens/FindPanelLayout.h"
#include "screens/GridStyles.h"
#include "screens/InputHandover.h"
#include "screens/LookupHandover.h"
#include "screens/RecordChecks.h"
#include "screens/SmallDialogRules.h"

#include "platform/base/Pkg.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// A labelled group that is not a check box: a label part, then an editor part. The default heights
// of 12 and 21 give the 4-pixel editor offset seen below.
FindGroupSize Labelled(int labelWidth, int editorWidth, int labelHeight = 12, int editorHeight = 21)
{
    return {false, {{true, QSize(labelWidth, labelHeight)}, {false, QSize(editorWidth, editorHeight)}}};
}

}   // namespace

TEST(FindPanelLayout, ThreeEditRowsWrapBeforeTheButton)
{
    // The first row fits two groups: 10 + 40 + 120 = 170, plus a gap of 10, places the second at
    // 180. The third would need 350 + 160 = 510 > 500, so it wraps to the row at top 40, 25 below
    // 15.
    const FindPanelPlacement p = PlaceFindGroups({Labelled(40, 120), Labelled(40, 120), Labelled(40, 120)}, 500,
                                                 QSize(75, 25), true);
    EXPECT_EQ(p.positions[0][0], QPoint(10, 15));
    EXPECT_EQ(p.positions[0][1], QPoint(50, 11));   // centred on its label: 15 - (21 - 12) / 2
    EXPECT_EQ(p.positions[1][0].x(), 180);
    EXPECT_EQ(p.positions[2][0], QPoint(10, 40));
    EXPECT_EQ(p.lastRow, 1);
    // 70 is 30 below the last row's top of 40, just as the empty panel's 45 is 30 below 15.
    EXPECT_EQ(p.height, 70);
    // The button follows the last group of row 0 (340 + 10 = 350). It is centred on the labels the
    // same way as the editors: 15 - (25 - 12) / 2 = 9.
    EXPECT_EQ(p.button, QPoint(350, 9));
    EXPECT_TRUE(p.visible);
}

TEST(FindPanelLayout, HeightsOfEmptyPanelsAndAnOversizedFirstGroup)
{
    const FindPanelPlacement none = PlaceFindGroups({}, 500, QSize(75, 25), false);
    // With no groups and no rows shown, only 15 is left and the panel is hidden.
    EXPECT_EQ(none.height, 15);
    EXPECT_FALSE(none.visible);
    const FindPanelPlacement hiddenRows = PlaceFindGroups({}, 500, QSize(75, 25), true);
    EXPECT_EQ(hiddenRows.height, 45);
    EXPECT_FALSE(hiddenRows.visible);

    // 10 + 100 + 400 = 510 is wider than 500, so the lone group cannot share the first row.
    const FindPanelPlacement wide = PlaceFindGroups({Labelled(100, 400)}, 500, QSize(75, 25), true);
    EXPECT_EQ(wide.positions[0][0], QPoint(10, 40));   // row 0 stays empty
    EXPECT_EQ(wide.height, 70);
}

TEST(FindPanelLayout, ARangeKeepsItsTopsAndACheckBoxNeedsNoTrailingGap)
{
    const FindGroupSize range{
        false, {{true, QSize(60, 12)}, {false, QSize(100, 21)}, {true, QSize(28, 14)}, {false, QSize(100, 21)}}};
    const FindPanelPlacement p = PlaceFindGroups({range}, 800, QSize(75, 25), true);
    // Parts inside one group sit with no gap between them: 10 + 60 = 70, 70 + 100 = 170, 170 + 28
    // = 198. Labels keep top 15 and editors keep top 11.
    EXPECT_EQ(p.positions[0], (QList<QPoint>{{10, 15}, {70, 11}, {170, 15}, {198, 11}}));

    // 75 + 0 + 10 + 415 = 500 fits a check box; a labelled group needs 10 more.
    const FindGroupSize check{true, {{false, QSize(415, 17)}}};
    EXPECT_EQ(PlaceFindGroups({check}, 500, QSize(75, 25), true).lastRow, 0);
    // This labelled group also totals 415 across its parts, yet it wraps to row 1.
    EXPECT_EQ(PlaceFindGroups({Labelled(15, 400)}, 500, QSize(75, 25), true).lastRow, 1);
}

TEST(RecordChecks, RequiredValuesAreRefusedByType)
{
    // Type matching ignores case. With a lookup module, an INT of 0 is refused as empty. A missing
    // INT, or one that is not a number such as "abc", is refused as 0. FLOAT refuses zero and
    // negatives but accepts the text "0.01". BOOL and IMG are never refused.
    struct Case {
        QString type;
        QString fkmod;
        QVariant value;
        QString refusal;
    };
    const QList<Case> cases{
        {"INT", "T_L_SHOP", 0, "“列”不允许为空！"},
        {"int", "", QVariant(), "“列”不允许为0！"},
        {"INT", "", 3, ""},
        {"INT", "", "abc", "“列”不允许为0！"},
        {"FLOAT", "", 0.0, "“列”不允许小于等于0！"},
        {"FLOAT", "", -2.5, "“列”不允许小于等于0！"},
        {"FLOAT", "", "0.01", ""},
        {"DT", "", QVariant(), "“列”不允许为空！"},
        {"DT", "", QDateTime(QDate(2024, 1, 2), QTime(0, 0)), ""},
        {"STR(50)", "", "", "“列”不允许为空！"},
        {" nstr ", "", " ", ""},
        {"BOOL", "", QVariant(), ""},
        {"IMG", "", QVariant(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NotNullRefusal(c.type, c.fkmod, "列", c.value), c.refusal)
            << c.type.toStdString() << " " << c.value.toString().toStdString();
    // The repeat refusal wraps the label in the same quotes as the other refusals.
    EXPECT_EQ(RepeatRefusal("编号"), "“编号”不允许重复！");
}

TEST(RecordChecks, RequiredControlTextsAreRefusedByType)
{
    struct Case {
        QString type, fkmod, text, refusal;
    };
    // Unlike the value check, the control text "0" passes for FLOAT. INT accepts " 12 " with its
    // spaces.
    const QList<Case> cases{{"INT", "", "0", "“列”不允许为0！"},
                            {"INT", "T_L_SHOP", "x", "“列”不允许为空！"},
                            {"INT", "", " 12 ", ""},
                            {"DT", "", "", "“列”不允许为空！"},
                            {"DT", "", "2024/1/2", ""},
                            {"STR(20)", "", "", "“列”不允许为空！"},
                            {"FLOAT", "", "0", ""},
                            {"BOOL", "", "", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(NotNullControlRefusal(c.type, c.fkmod, "列", c.text), c.refusal)
            << c.type.toStdString() << " " << c.text.toStdString();
}

TEST(RecordChecks, RepeatQueriesQuoteValuesAndRefuseNamesThatAreNotPlain)
{
    // Table and column are put in brackets and the value's apostrophes are doubled. The last
    // argument decides whether the record's own ID is excluded.
    EXPECT_EQ(RepeatQuery("T_L_SHOP", "CODE", "O'Neil", "", true), "select 1 from [T_L_SHOP] where [CODE]='O''Neil'");
    EXPECT_EQ(RepeatQuery("T_L_SHOP", "CODE", "A", "X'1", false),
              "select 1 from [T_L_SHOP] where [CODE]='A' and ID<>'X''1'");
    // A name that is not a plain identifier, or an empty table name, gives an empty query. A
    // caller must treat an empty result as a refusal rather than run it.
    EXPECT_TRUE(RepeatQuery("T_L_SHOP", "CODE]=1 or 1=1 --", "A", "", true).isEmpty());
    EXPECT_TRUE(RepeatQuery("T_L_SHOP;drop", "CODE", "A", "", true).isEmpty());
    EXPECT_TRUE(RepeatQuery("", "CODE", "A", "", true).isEmpty());
}

TEST(StyleDialog, EntriesNeedALabelAWidthAndAnOrder)
{
    struct Case {
        QString label, width, order, refusal;
    };
    // Width must be a whole number above 0. Order accepts "0" and "12" but refuses "", "00" and
    // "a", so a padded zero is refused even though 0 alone passes.
    const QList<Case> cases{{"", "80", "1", "请输入标签！"},
                            {"名称", "", "1", "请输入宽度！"},
                            {"名称", "0", "1", "请输入宽度！"},
                            {"名称", "8x", "1", "请输入宽度！"},
                            {"名称", "80", "0", ""},
                            {"名称", "80", "", "请输入顺序！"},
                            {"名称", "80", "00", "请输入顺序！"},
                            {"名称", "80", "a", "请输入顺序！"},
                            {"名称", "80", "12", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(StyleEntryRefusal(c.label, c.width, c.order), c.refusal)
            << c.width.toStdString() << "/" << c.order.toStdString();
}

TEST(StyleDialog, ALookupColumnWritesOnlyItsStyleRowWithARecordId)
{
    // The insert writes the entry's column, not its lookup field, into COL. Its ID is a quoted
    // literal inside the VALUES list.
    ColumnStyleEntry entry{"T_L_RESERVE", "T_L_CLIENT_ID_T_L_CLIENT_NAME", "T_L_CLIENT_ID", "会员_姓名", 120, 3, false};
    const QString insert = ColumnStyleStatement(entry, false);
    EXPECT_TRUE(insert.startsWith("insert into T_L_STYLE(ID,MOD,COL,LBL,WIDTH,SEQ,HIDE) VALUES('"));
    EXPECT_TRUE(insert.endsWith(",'T_L_RESERVE','T_L_CLIENT_ID_T_L_CLIENT_NAME','会员_姓名',120,3,0)"));
    EXPECT_FALSE(insert.contains("T_DD_"));
    entry.lookupField.clear();
    entry.column = "NAME";
    entry.label = "O'Name";
    entry.hidden = true;
    // For a plain column, the update also copies the label into T_DD_BASEEDIT and T_DD_COL_TABLE.
    // Hidden becomes HIDE=1, and the label's apostrophe is doubled.
    EXPECT_EQ(ColumnStyleStatement(entry, true),
              "update T_L_STYLE set LBL='O''Name',WIDTH=120,SEQ=3,HIDE=1 where mod='T_L_RESERVE' and COL='NAME'"
              " update T_DD_BASEEDIT set LBL='O''Name' where MOD='T_L_RESERVE' and COL='NAME'"
              " update T_DD_COL_TABLE set LBL='O''Name' where MOD='T_L_RESERVE' and COL='NAME'");
}

TEST(InputBox, AnswersByModeAndRequirement)
{
    struct Case {
        bool number, whole, must;
        QString typed;
        double value;
        QString refusal;
        QVariant text;
    };
    // Number mode answers from the value, not the typed text. Whole answers come back as qint64
    // and others as double, and a required 0 is refused unless whole. Text mode returns the typed
    // text unchanged, but text of spaces only counts as empty when input is required.
    const QList<Case> cases{
        {true, false, true, "", 0, "请输入正确的数据！", 0.0},
        {true, true, false, "", 0, "", QVariant(qint64(0))},
        {true, true, true, "", 7, "", QVariant(qint64(7))},
        {true, false, true, "", 7, "", QVariant(7.0)},
        {false, false, true, "   ", 0, "请输入数据！", "   "},
        {false, false, true, " a b ", 0, "", " a b "},
        {false, false, false, "", 0, "", ""},
    };
    for (const Case &c : cases) {
        const InputAnswer answer = AnswerInput(c.number, c.whole, c.must, c.typed, c.value);
        EXPECT_EQ(answer.refusal, c.refusal);
        EXPECT_EQ(answer.text, c.text);
        // Checking typeId as well pins each answer to qint64 or double, not just to an equal
        // number.
        EXPECT_EQ(answer.text.typeId(), c.text.typeId());
    }
}

TEST(ImageViewer, ZoomStepsInWholePercent)
{
    // Each step lands on a whole percent: up, 100 gives 110 and 110 gives 121; down, 100 gives 91
    // and 91 gives 83.
    EXPECT_EQ(ZoomIn(100), 110);
    EXPECT_EQ(ZoomIn(110), 121);
    EXPECT_EQ(ZoomOut(100), 91);
    EXPECT_EQ(ZoomOut(91), 83);
    // Zooming out stops at 10: values at or below it stay as they are, and 11 steps down to 10.
    for (int percent : {10, 9, 5, 1})
        EXPECT_EQ(ZoomOut(percent), percent);
    EXPECT_EQ(ZoomOut(11), 10);
}

// A lookup's request keeps what the caller did not give as it was: the
// extra SQL of an earlier caller, and NotFilter, which the dialog resets.
TEST(LookupHandover, TheRequestWritesOnlyWhatItGives)
{
    Pkg param;
    param.Insert(QStringLiteral("AddSQL"), QStringLiteral(" and SHOP='s''1'"));
    param.Insert(QStringLiteral("NotFilter"), 0);
    // This request gives no extra SQL, so the AddSQL and NotFilter already in param survive. The
    // point goes to SelFormLeft and SelFormTop.
    LookupRequest{QStringLiteral("T_L_YEWUYUAN"), QPoint(30, 400), QStringLiteral("E'1")}.ToParam(param);
    EXPECT_EQ(param.GetString("AddSQL"), QStringLiteral(" and SHOP='s''1'"));
    EXPECT_EQ(param.GetInteger("NotFilter"), 0);
    EXPECT_EQ(param.GetInteger("SelFormLeft"), 30);
    EXPECT_EQ(param.GetInteger("SelFormTop"), 400);

    // Giving an empty extra SQL does write it, clearing the earlier one. The module is read back
    // trimmed.
    LookupRequest{QStringLiteral(" T_L_SHOP "), QPoint(), QString(), QString(), true}.ToParam(param);
    const LookupRequest read = LookupRequest::FromParam(param);
    EXPECT_EQ(read.module, QStringLiteral("T_L_SHOP"));
    EXPECT_EQ(read.addSql, QString());
    EXPECT_TRUE(read.everyShop);

    param.Insert(QStringLiteral("bClear"), true);
    param.Insert(QStringLiteral("SelName"), QStringLiteral("张三,李四"));
    // The pick keeps a comma-separated name whole.
    const LookupPick pick = LookupPick::FromParam(param);
    EXPECT_TRUE(pick.cleared);
    EXPECT_EQ(pick.name, QStringLiteral("张三,李四"));
}

// HideClear too lasts until the dialog puts the request back; a row without
// a NAME leaves the earlier name.
TEST(LookupHandover, HideClearAndTheNameAreLeftWhenNotGiven)
{
    Pkg param;
    LookupRequest{QStringLiteral("T_L_SHOP"), QPoint(), QString(), std::nullopt, false, true}.ToParam(param);
    EXPECT_EQ(param.GetInteger("HideClear"), 1);
    // A request that leaves hideClear out keeps the 1 written before it.
    LookupRequest{QStringLiteral("T_L_SHOP"), QPoint(), QString()}.ToParam(param);
    EXPECT_EQ(LookupRequest::FromParam(param).hideClear, true);
    LookupRequest{QStringLiteral("T_L_SHOP"), QPoint(), QString(), std::nullopt, false, false}.ToParam(param);
    EXPECT_EQ(param.GetInteger("HideClear"), 0);

    param.Insert(QStringLiteral("AddSQL"), QStringLiteral("select 1"));
    param.Insert(QStringLiteral("NotFilter"), 1);
    param.Insert(QStringLiteral("HideClear"), 1);
    // The reset clears the extra SQL and turns off both everyShop and hideClear.
    ResetLookupRequest(param);
    const LookupRequest reset = LookupRequest::FromParam(param);
    EXPECT_EQ(reset.addSql, QString());
    EXPECT_FALSE(reset.everyShop);
    EXPECT_EQ(reset.hideClear, false);

    HandBackRow(param, QStringLiteral("s1"), QStringLiteral("东城店"));
    // A row handed back with no name replaces the id but leaves the earlier name.
    HandBackRow(param, QStringLiteral("s2"), std::nullopt);
    const LookupPick pick = LookupPick::FromParam(param);
    EXPECT_EQ(pick.id, QStringLiteral("s2"));
    EXPECT_EQ(pick.name, QStringLiteral("东城店"));
}

// The input box's flags come as Booleans, numbers or text from its callers.
TEST(InputHandover, FlagsReadAsTheCallersWriteThem)
{
    // Each flag key is read the same way: a missing key is false, text is read without regard to
    // case, "2" counts as true and "no" as false.
    const struct {
        QVariant written;
        bool read;
    } cases[] = {{QVariant(), false},
                 {true, true},
                 {false, false},
                 {1, true},
                 {0, false},
                 {QStringLiteral("true"), true},
                 {QStringLiteral("TRUE"), true},
                 {QStringLiteral("2"), true},
                 {QStringLiteral("no"), false}};
    for (const auto &c : cases) {
        Pkg param;
        if (c.written.isValid())
            for (const char *key : {"bNumber", "bInteger", "MustInput"})
                param.Insert(QString::fromLatin1(key), c.written);
        const InputRequest request = InputRequest::FromParam(param);
        EXPECT_EQ(request.number, c.read) << c.written.toString().toStdString();
        EXPECT_EQ(request.integer, c.read) << c.written.toString().toStdString();
        EXPECT_EQ(request.mustInput, c.read) << c.written.toString().toStdString();
    }
    InputRequest request;
    request.caption = QStringLiteral("输入");
    request.text = 12.5;
    request.number = true;
    Pkg param;
    request.ToParam(param);
    // An unset integer flag reads back false after the round trip.
    const InputRequest read = InputRequest::FromParam(param);
    EXPECT_EQ(read.caption, QStringLiteral("输入"));
    EXPECT_EQ(read.text, QVariant(12.5));
    EXPECT_TRUE(read.number);
    EXPECT_FALSE(read.integer);
}

// The caller's rule travels with the request and goes with the next one that
// names none; the box never takes more than a floating-point answer carries
// whole.
TEST(InputHandover, TheCallersRuleTravelsAndIsBoundedByWhatTheAnswerCarries)
{
    Pkg param;
    InputRequest request;
    request.number = true;
    request.rule = NumberRule{4, 0, 9999, WholeUnit::Number, QStringLiteral("提成比例应小于1！")};
    request.ToParam(param);
    EXPECT_EQ(InputRequest::FromParam(param).rule, request.rule);
    // Unlike a lookup's extra SQL, a request with no rule writes that absence, so the stored rule
    // does not carry over.
    InputRequest::FromParam(Pkg()).ToParam(param);
    EXPECT_EQ(InputRequest::FromParam(param).rule, std::nullopt);

    // A caller's rule is used as given. Without one, the default allows 2 decimals, or 0 when
    // whole, and at most fifteen nines.
    EXPECT_EQ(InputNumberRule(false, request.rule), *request.rule);
    EXPECT_EQ(InputNumberRule(false, std::nullopt).decimals, 2);
    EXPECT_EQ(InputNumberRule(false, std::nullopt).most, 999999999999999);
    EXPECT_EQ(InputNumberRule(true, std::nullopt).decimals, 0);
    // The money rule keeps the same upper bound and sets the lower bound to 0.
    const NumberRule amounts = InputNumberRule(false, NumberRule::Money(false, 4));
    EXPECT_EQ(amounts.least, 0);
    EXPECT_EQ(amounts.most, 999999999999999);
    // Its largest answer comes back as typed.
    EXPECT_EQ(Pkg::ValueText(AnswerInput(true, false, false, {}, 99999999999.9999).text), "99999999999.9999");
}
