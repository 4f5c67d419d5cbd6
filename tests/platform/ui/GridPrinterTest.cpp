// The grid printer on the PDF printer: pages counted by pdfinfo, the title,
// captions and page numbers of every page and the footer on the last one
// read back by pdftotext.
#include "platform/ui/GridPrinter.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/GridView.h"
#include "platform/ui/PrintService.h"
#include "support/PdfText.h"
#include "support/Shots.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A visible column of the given field and caption, with no summary unless one is asked for.
GridColumn Shown(const QString &field, const QString &caption, SummaryKind summary = SummaryKind::None)
{
    GridColumn column;
    column.fieldName = field;
    column.caption = caption;
    column.visible = true;
    column.summary = summary;
    return column;
}

}   // namespace

TEST(GridPrinter, TwoHundredRowsPrintWithCaptionsOnEveryPageAndTheFooterLast)
{
    // Printing goes to a PDF service writing into a temporary folder. It is installed for the
    // whole program and taken out with nullptr at the end of the test.
    TempProgramFolder folder;
    auto service = std::make_unique<PdfPrintService>(folder.file("pdf"));
    PdfPrintService *pdf = service.get();
    InstallPrintService(std::move(service));

    std::vector<std::vector<QVariant>> values;
    for (int i = 1; i <= 200; ++i)
        values.push_back({QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i), i});
    DataSet data;
    QString error;
    ASSERT_TRUE(data.Load({{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"AMT", FieldType::Integer}},
                          values, error));
    DataSetModel model(data);
    GridView grid;
    grid.SetModel(&model);
    GridLayout layout;
    // A fifth column over CODE, captioned 隐藏 and hidden, which must print on no page.
    GridColumn hidden = Shown("CODE", "隐藏");
    hidden.visible = false;
    // AMT sums into the footer: 1 + 2 + … + 200 = 200 × 201 / 2 = 20100.
    layout.columns = {Shown("CODE", "卡号"), Shown("NAME", "姓名"), Shown("AMT", "金额", SummaryKind::Sum), hidden};
    layout.order = {0, 1, 2, 3};
    grid.SetLayout(layout);

    GridPrinter printer(grid);
    printer.SetTitle("会员列表");
    // Pages are counted before printing. pdfinfo must report the same count, and there must be at
    // least three, so a middle page is checked too.
    const int pages = printer.PageCount();
    ASSERT_GT(pages, 2);
    ASSERT_TRUE(printer.Print(nullptr));
    const QStringList files = QDir(pdf->Folder()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = pdf->Folder() + "/" + files.first();
    const QString info = ToolText("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:")));
    // Takes the text after "Pages:" up to the end of that line as the page count.
    EXPECT_EQ(info.mid(info.indexOf("Pages:") + 6).section('\n', 0, 0).trimmed().toInt(), pages);
    // 595 × 842 points is A4 portrait.
    EXPECT_TRUE(info.contains("595 x 842")) << info.toStdString();   // A4 in points
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = ToolText("pdftotext",
                                      {"-f", QString::number(page), "-l", QString::number(page), file, "-"});
        for (const char *caption : {"卡号", "姓名", "金额", "会员列表"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption;
        EXPECT_FALSE(text.contains("隐藏"));
        // The extractor may give 页 as its radical form: the page number by its digits.
        const QRegularExpression number(QStringLiteral("第\\s*%1\\s*\\S\\s*,\\s*共\\s*%2").arg(page).arg(pages));
        EXPECT_TRUE(number.match(text).hasMatch()) << text.toStdString();
    }
    const QString last = ToolText("pdftotext", {"-f", QString::number(pages), "-l", QString::number(pages), file, "-"});
    EXPECT_TRUE(last.contains("C200"));
    EXPECT_TRUE(last.contains("20100"));   // the sum of 1..200
    // Page 1 is rendered to a 60 dpi PNG only when a shot folder is set.
    if (!ShotFolder().isEmpty())
        ToolText("pdftoppm",
                 {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", file, ShotFolder() + "/printed-page"});
    InstallPrintService(nullptr);
}

// A member list of 25 columns: the page turns to landscape, every amount
// and mobile number prints whole, and an address too long for its column
// ends in "…".
TEST(GridPrinter, TwentyFiveColumnsPrintEveryAmountWhole)
{
    TempProgramFolder folder;
    auto service = std::make_unique<PdfPrintService>(folder.file("pdf"));
    PdfPrintService *pdf = service.get();
    InstallPrintService(std::move(service));

    FieldDefs fields;
    GridLayout layout;
    std::vector<QVariant> first, second;
    // Each call adds a field, a column captioned by the name's first four characters, its order
    // index, and one value for each of the two records. Order's size is read before appending, so
    // indexes run 0 to 24.
    const auto add = [&](const QString &name, FieldType type, const QVariant &a, const QVariant &b) {
        fields.push_back({name, type});
        layout.columns << Shown(name, name.left(4));
        layout.order << int(layout.order.size());
        first.push_back(a);
        second.push_back(b);
    };
    // An address too long for its column, so the printed cell must be cut short.
    const QString address = QStringLiteral("北京市朝阳区建国门外大街甲十二号新华保险大厦南塔楼十七层一七零八室");
    add("CODE", FieldType::String, "8001", "8002");
    add("NAME", FieldType::String, "张三丰", "李四");
    add("MOBILE", FieldType::String, "13800138000", "13912345678");
    add("ADDR", FieldType::String, address, "东城");
    // There are fourteen money columns. The first record holds 130.50 yuan plus 1000 yuan per
    // column, and the second holds 3375 fen plus one fen per column (33.75, 33.76, …).
    for (int i = 0; i < 14; ++i)
        add(QStringLiteral("AMT%1").arg(i), FieldType::Currency,
            QVariant::fromValue(Currency::FromFen(13050 + 100000 * i)),
            QVariant::fromValue(Currency::FromFen(3375 + i)));
    for (int i = 0; i < 7; ++i)
        add(QStringLiteral("NOTE%1").arg(i), FieldType::String, QStringLiteral("备注文字%1").arg(i), "");
    // 4 + 14 + 7 = 25 columns.
    ASSERT_EQ(layout.columns.size(), 25);
    DataSet data;
    QString error;
    ASSERT_TRUE(data.Load(fields, {first, second}, error)) << error.toStdString();
    DataSetModel model(data);
    GridView grid;
    grid.SetModel(&model);
    grid.SetLayout(layout);

    GridPrinter printer(grid);
    printer.SetTitle("会员档案");
    ASSERT_TRUE(printer.Print(nullptr));
    const QStringList files = QDir(pdf->Folder()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = pdf->Folder() + "/" + files.first();
    // 842 × 595 points is A4 landscape.
    EXPECT_TRUE(ToolText("pdfinfo", {file}).contains("842 x 595")) << "A4 landscape";
    // Each amount and mobile number must appear as a whole word after splitting on whitespace, so
    // a number cut short or split fails.
    const QStringList words = PdfText(file, true).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(words.contains(Currency::FromFen(13050 + 100000 * i).ToText()));
        EXPECT_TRUE(words.contains(Currency::FromFen(3375 + i).ToText()));
    }
    for (const char *whole : {"13800138000", "13912345678", "8001", "张三丰"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(whole))) << whole;
    const QString text = PdfText(file);
    // The full address must be absent, while its first four characters followed by non-space text
    // and "..." must be present.
    EXPECT_FALSE(text.contains(address));
    // pdftotext gives "…" as "..." once folded.
    EXPECT_TRUE(text.contains(QRegularExpression(address.left(4) + "\\S*\\.\\.\\."))) << text.toStdString();
    InstallPrintService(nullptr);
}
