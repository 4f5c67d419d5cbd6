/*
 * Checks the pure rules behind the report designer's commands and dialogs: which bands allow data
 * items and calculations, how zoom and font-size texts are parsed, how cell contents are built
 * from system items, fields and formulas, and how toggles become diagonal masks, alignments and
 * bar-code steps. Each test calls the free functions directly with fixed inputs, so no widget or
 * shared state is involved.
 */
#include "report/DesignerRules.h"

#include <gtest/gtest.h>

TEST(DesignerRulesTest, CommandsEnabledByBand)
{
    const QStringList dataBands = {QStringLiteral("组首"), QStringLiteral("内容"), QStringLiteral("组尾")};
    const QStringList calcBands = {QStringLiteral("内容"), QStringLiteral("表尾"), QStringLiteral("组尾"),
                                   QStringLiteral("总结"), QStringLiteral("页尾")};
    // Every name in kBandNames is checked against both lists, so a band missing from a list must
    // report false for that command.
    for (const char16_t *name : kBandNames) {
        const QString band = QString::fromUtf16(name);
        EXPECT_EQ(DataItemAllowed(band), dataBands.contains(band)) << band.toStdString();
        EXPECT_EQ(CalculationAllowed(band), calcBands.contains(band)) << band.toStdString();
    }
    EXPECT_FALSE(DataItemAllowed(QString()));
    EXPECT_FALSE(CalculationAllowed(QString()));
    // The empty band of a new line maps to item 15, while "总结" maps to item 9.
    EXPECT_EQ(BandItemIndex(QString()), 15) << "a new line shows 空属性";
    EXPECT_EQ(BandItemIndex(QStringLiteral("总结")), 9);
}

TEST(DesignerRulesTest, ZoomAndFontSizeTexts)
{
    struct Case {
        QString text;
        int zoom;
    };
    // Texts from 1 to 200 are taken as they are; 0, 201, a negative number, a non-number and the
    // empty text all fall back to 100.
    for (const Case &c :
         {Case{QStringLiteral("75"), 75}, Case{QStringLiteral("200"), 200}, Case{QStringLiteral("1"), 1},
          Case{QStringLiteral("0"), 100}, Case{QStringLiteral("201"), 100}, Case{QStringLiteral("-5"), 100},
          Case{QStringLiteral("abc"), 100}, Case{QString(), 100}})
        EXPECT_EQ(ZoomFromText(c.text), c.zoom) << c.text.toStdString();
    EXPECT_EQ(FontSizeItems().size(), 16);
    EXPECT_EQ(FontSizeFromItem(QStringLiteral("72 初号")), 72);
    // An item text that is not a listed size falls back to 9.
    EXPECT_EQ(FontSizeFromItem(QStringLiteral("x")), 9);
    // The default log font's 13-pixel height converts to 9 points, and 9 points is item 1.
    EXPECT_EQ(FontSizeItemIndex(PointSize(LogFontRecord::Default())), 1) << "13 pixels show as 9 points";
    EXPECT_EQ(PointSize(BarFont(QStringLiteral("宋体"), 14, true, false, false)), 14);
    // A size that has no item gives -1, not the nearest item.
    EXPECT_EQ(FontSizeItemIndex(13), -1);
}

TEST(DesignerRulesTest, VariableContentAndItsPreselection)
{
    const QStringList items = SystemItemTexts();
    // Each of the first eight system items is built once for an ordinary page and once for the
    // last page.
    for (int i = 0; i < 8; ++i)
        for (const bool lastPage : {false, true}) {
            const CellContent content = VariableContent(QString::fromUtf16(kSystemItems[i].Name), items[i], lastPage,
                                                        {});
            EXPECT_EQ(content.PrintProperty, lastPage ? u'^' : u'`');
            EXPECT_EQ(content.Contain, QString::fromUtf16(kSystemItems[i].Name)) << "the same name either way";
            // The text VariableContent builds must be found again at the same index, so a reopened
            // dialog selects the item that made the cell.
            EXPECT_EQ(ItemIndexOfCellText(items, content.Text), i) << "reopening preselects the item";
        }
    EXPECT_EQ(ItemIndexOfCellText(items, QStringLiteral("[无]")), -1);
    EXPECT_EQ(ItemIndexOfCellText(items, QString()), -1);

    const std::vector<TFieldVarItem> fields = {{QStringLiteral("主表|会员 名称"), QStringLiteral("M.NAME"), true},
                                               {QStringLiteral("明细|金额"), QStringLiteral("D.AMT"), false}};
    // The first field's "M.NAME" gives 'M' as the print property and "NAME" as Contain, the part
    // after the table prefix.
    const CellContent master = DataItemContent(fields[0], QStringLiteral("#0"));
    EXPECT_EQ(master.PrintProperty, u'M');
    EXPECT_EQ(master.Contain, QStringLiteral("NAME"));
    EXPECT_EQ(master.Text, QStringLiteral("[名称]")) << "the Display after its first blank";
    // A Display with no blank is bracketed whole.
    EXPECT_EQ(DataItemContent(fields[1], {}).Text, QStringLiteral("[明细|金额]"));
    // The lookup matches Contain against the part after the prefix, so "AMT" finds the second
    // field's "D.AMT".
    EXPECT_EQ(FieldIndexOfContain(fields, QStringLiteral("AMT")), 1);
    // A calculation's text is "[计算]" whatever its formula.
    EXPECT_EQ(CalculationContent(QStringLiteral("M.A*2"), {}).Text, QStringLiteral("[计算]"));
}

TEST(DesignerRulesTest, DiagonalsAlignmentAndBarCodeStep)
{
    EXPECT_EQ(DiagonalMask({}), 0u) << "no ticks clear all diagonals";
    // The first, third and fifth ticks set 1, 4 and 512, so the ticks do not map to consecutive
    // bits.
    EXPECT_EQ(DiagonalMask({true, false, true, false, true, false}), 1u + 4u + 512u);
    EXPECT_EQ(AlignFromToggles(true, true, true), 2) << "the last wins";
    EXPECT_EQ(AlignFromToggles(false, false, false), 3);
    EXPECT_EQ(HorzRadioFromToggles(false, false), 1);
    EXPECT_EQ(VertRadioFromToggles(false, false), 2);
    EXPECT_EQ(BarCodeStepFromText(QStringLiteral("12")), 12);
    // An empty step text yields no value, so the current step is left unchanged.
    EXPECT_EQ(BarCodeStepFromText(QString()), std::nullopt) << "empty changes nothing";
}
