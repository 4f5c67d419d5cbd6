// The workbook import: the conversion of cells, the fields and matches, the
// checks before the run, and the wizard driven on members and reservations
// of a fresh shop database with workbooks written by openpyxl.
#include "screens/ExcelImport.h"
#include "ScreensDatabaseTest.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "platform/base/ProgramFolder.h"
#include "platform/office/Workbook.h"
#include "platform/ui/FindEditors.h"
#include "screens/forms/F_ExcelImport.h"
#include "support/FormDriver.h"
#include "support/Shots.h"
#include "support/WorkbookFixture.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>

#include <gtest/gtest.h>

// Takes the address the sample label asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The last address the desktop was asked to open; it stays empty until the sample label is
    // clicked.
    QUrl url;
    // Q_INVOKABLE so that QDesktopServices can call it by the method name given to setUrlHandler.
    Q_INVOKABLE void open(const QUrl &opened) { url = opened; }
};

namespace {

// An import column of the given type with placeholder name and label, for cases where only the
// conversion of the cell matters.
ImportColumn Column(const QString &type)
{
    return {.Col = "X", .Lbl = "X", .Type = type};
}

// Each case gives a type and a cell's text with either the SQL literal or the failure reason
// expected, the other left empty. Quotes are doubled, so even statement-like text stays one string
// literal. A blank INT gives null while blank FLOAT and MONEY give 0. An impossible date gives
// NULL instead of failing. IMG cells are dropped as NULL, and an ID column is refused outright.
// The type is read case-insensitively, as "str(10)" shows.
TEST(ImportConversion, EachTypeWritesItsLiteral)
{
    const struct {
        QString type;
        QString text;
        QString sql;
        QString failure;
    } cases[] = {
        {"STR(50)", "O'Neil", "'O''Neil'", ""},
        {"str(10)", "", "NULL", ""},
        {"STR(50)", "'); drop table T_L_CLIENT;--", "'''); drop table T_L_CLIENT;--'", ""},
        {"INT", "移动加权平均法", "1", ""},
        {"INT", "全月一次加权平均法", "2", ""},
        {"INT", " ", "null", ""},
        {"INT", "42", "42", ""},
        {"INT", "abc", "", "不是数字"},
        {"INT", "12.5", "", "不是整数"},
        {"INT", "99999999999", "", "数值超出范围"},
        {"INT", "1234567890123456789", "", "数值超出范围"},
        {"INT", "-3", "", "不能是负数"},
        {"INT", "1e3", "", "不是整数"},
        {"INT", "5.5", "", "不是整数"},
        {"FLOAT", "1.5", "1.5", ""},
        {"FLOAT", "x", "", "不是数字"},
        {"FLOAT", " ", "0", ""},
        {"FLOAT", "1e15", "", "数值超出范围"},
        {"MONEY", "100.25", "100.25", ""},
        {"MONEY", "", "0", ""},
        {"MONEY", "1,234.50", "", "不是数字"},
        {"MONEY", "12.5元", "", "不是数字"},
        {"DT", "2026/3/5", "'2026-03-05'", ""},
        {"DT", "2026/12/24 18:00:00", "'2026-12-24 18:00:00'", ""},
        {"DT", "2026-13-45", "NULL", ""},
        {"DT", "", "NULL", ""},
        {"BOOL", "是", "1", ""},
        {"BOOL", "否", "0", ""},
        {"BOOL", "2", "2", ""},
        {"BOOL", "maybe", "", "不是数字"},
        {"IMG", "photo.jpg", "NULL", ""},
        {"ID", "x", "", "类型ID不能导入"},
    };
    // Literal and reason are compared separately, so a wrong literal and a missing reason each
    // report with the type and text that caused them.
    for (const auto &c : cases) {
        const ImportValue value = ConvertCell(Column(c.type), c.text);
        EXPECT_EQ(value.sql, c.sql) << c.type.toStdString() << " " << c.text.toStdString();
        EXPECT_EQ(value.failure, c.failure) << c.type.toStdString() << " " << c.text.toStdString();
    }
}

// Columns shaped like the member table's dictionary: a system ID, a required unique card number, a
// required name, three read-only balances and a PHOTO of type KEY.
std::vector<ImportColumn> MemberColumns()
{
    return {{.Col = "ID", .Lbl = "ID", .Type = "STR(50)", .IsSys = true},
            {.Col = "CODE", .Lbl = "卡号", .Type = "STR(50)", .NotNull = true, .NotRepeat = true},
            {.Col = "NAME", .Lbl = "姓名", .Type = "STR(100)", .NotNull = true},
            {.Col = "AMT", .Lbl = "可用储值", .Type = "MONEY", .ReadOnly = true},
            {.Col = "JF", .Lbl = "可用积分", .Type = "MONEY", .ReadOnly = true},
            {.Col = "YAJIN", .Lbl = "押金", .Type = "MONEY", .ReadOnly = true},
            {.Col = "PHOTO", .Lbl = "照片", .Type = "KEY"}};
}

TEST(ImportFields, RequiredMarkedAndTheMemberBalancesOffered)
{
    // For the member table the system ID is left out and required fields carry a trailing
    // asterisk. The read-only AMT and JF are offered while YAJIN is not, and the module name is
    // matched without regard to case.
    const std::vector<ImportField> fields = ImportFields("t_l_client", MemberColumns());
    QStringList captions;
    for (const ImportField &field : fields)
        captions << field.Caption;
    EXPECT_EQ(captions, (QStringList{"卡号*", "姓名*", "可用储值", "可用积分", "照片"}));
    // For any other module the read-only balances are not offered, leaving the card number, name
    // and photo: three fields.
    EXPECT_EQ(ImportFields("T_L_RESERVE", MemberColumns()).size(), 3u);

    // A field is paired with the sheet title equal to its caption without the asterisk, in field
    // order. A title no field wants, such as 备注, is left out.
    EXPECT_EQ(AutoMatch(fields, {"备注", "姓名", "卡号", "可用积分"}),
              (QStringList{"卡号<==>卡号", "姓名<==>姓名", "可用积分<==>可用积分"}));
    // The caption X meets the title x, so matching ignores case.
    EXPECT_EQ(AutoMatch(ImportFields("T_L_RESERVE", {Column("STR(5)")}), {"x"}), QStringList{"X<==>x"});
}

// CheckMatches returns the first refusal found. For a required field left unmatched, it also
// returns that field's index in the offered fields so the form can focus it; otherwise the index
// is -1.
TEST(ImportChecks, RefusalsBeforeTheRun)
{
    const std::vector<ImportColumn> columns = MemberColumns();
    const std::vector<ImportField> fields = ImportFields("T_L_CLIENT", columns);
    // The titles of the sheet's first row; a match naming any other title is refused.
    const QStringList titles{"卡号", "姓名", "照片"};
    const struct {
        QStringList matches;
        QString message;
        int field;
    } cases[] = {
        {{}, "没有任何导入条件，请选择！", -1},
        {{"卡号<==>卡号"}, "必填项【姓名*】没有内容匹配", 1},
        {{"卡号<==>卡号", "姓名<==>名字"}, "EXCEL字段【名字】不在工作表的第一行", -1},
        {{"卡号<==>卡号", "姓名<==>姓名", "照片<==>照片"}, "字段【照片】的类型KEY不能导入", -1},
        {{"卡号<==> 卡号 ", "姓名<==>姓名"}, "", -1},
    };
    for (const auto &c : cases) {
        const MatchRefusal refusal = CheckMatches(fields, columns, c.matches, titles);
        EXPECT_EQ(refusal.message, c.message) << c.matches.join("|").toStdString();
        EXPECT_EQ(refusal.field, c.field) << c.matches.join("|").toStdString();
    }
}

// Fixture: the current shop is -1, and a second shop s2, a level lv1 and a member c0 with card
// C001 exist. Lookups are refreshed so these resolve by name, and any earlier failure file is
// removed so FailureLines reports this run only.
class ExcelImportTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        AppInfo.Insert("T_L_SHOP_ID", "-1");
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'分店')");
        Run("insert into T_L_CLIENTLEVEL(ID, CODE, NAME) values('lv1', '01', N'普通卡')");
        Run("insert into T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID) values('c0', 'C001', N'老会员', '-1')");
        RefreshAllLookupData();
        QFile::remove(ProgramPath(kImportFailureFile));
    }

    void TearDown() override
    {
        // The form may have closed and deleted itself, leaving the QPointer null, in which case
        // this delete does nothing.
        delete form.data();
        ScreensDatabaseTest::TearDown();
    }

    // Writes a one-sheet workbook with openpyxl into the test's home folder. Each row is a JSON
    // array, and a date cell is an object with a "date" member. An empty returned string means the
    // write succeeded.
    QString Workbook(const QString &name, const QJsonArray &rows)
    {
        const QString path = home.file(name);
        const QJsonObject book{{"sheets", QJsonArray{QJsonObject{{"name", "导入"}, {"rows", rows}}}}};
        EXPECT_EQ(WriteXlsxWithOpenpyxl(path, book), QString());
        return path;
    }

    // The form takes its module and file name from the global Param when it is built, so both are
    // set before construction. Waiting for exposure lets later clicks and screenshots reach a
    // shown window.
    TfrmF_ExcelImport &Open(const QString &module, const QString &path)
    {
        Param.Insert("ModName", module);
        Param.Insert("ExcelFileName", path);
        form = new TfrmF_ExcelImport;
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.data()));
        return *form;
    }

    // The wizard's page: 0 while choosing the file, 1 while matching.
    int Page() const { return Find<QStackedWidget>(form.data(), "nbSet")->currentIndex(); }

    // The texts of the named list widget, in display order.
    QStringList Items(const QString &list) const
    {
        QStringList items;
        auto *widget = Find<QListWidget>(form.data(), list);
        for (int i = 0; i < widget->count(); ++i)
            items << widget->item(i)->text();
        return items;
    }

    // Next, automatic matching, Next, OK; the texts of the boxes, each answered with its button.
    QStringList MatchAndRun(const QList<QMessageBox::StandardButton> &answers)
    {
        // btn1 matches automatically before the final Next reaches the page whose OK runs the
        // import.
        Click(form.data(), "btnNext");
        Click(form.data(), "btn1");
        Shot(form.data(), "excel-import-second.png");
        Click(form.data(), "btnNext");
        return ClickAnsweringAll(form.data(), "btnOk", answers);
    }

    // Each line of the failure file is cut after its first "] ", keeping only the message. A
    // missing file gives an empty list, which the tests read as no failure.
    QStringList FailureLines() const
    {
        QFile file(ProgramPath(kImportFailureFile));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
            lines << line.section("] ", 1);
        return lines;
    }

    // One column or expression of the member with the given card number, read as text.
    QString Member(const QString &code, const QString &column)
    {
        return Scalar("select " + column + " from T_L_CLIENT where CODE='" + code + "'");
    }

    // Goes null by itself once the form is deleted, for example after a successful import closes
    // it.
    QPointer<TfrmF_ExcelImport> form;
};

// Beside the walk-in customer of the shipped database and the member made in SetUp.
const QString kImportedMembers = "select count(*) from T_L_CLIENT where ID not in ('-1', 'c0')";
// The order of these titles gives the column letters in failure lines: G is 可用储值 and H is 可用积分.
const QJsonArray kMemberTitles{"卡号", "姓名", "级别", "登记店面", "卡面号", "生日", "可用储值", "可用积分"};

TEST_F(ExcelImportTest, MembersImportRowByRowWithTheirFailuresLogged)
{
    const QJsonObject birthday{{"date", "1990-05-17T00:00:00"}};
    // Data rows are numbered from 2. Row 2 repeats C001 in another case, row 4 lacks a name and
    // row 5 has a bad date. Row 6 repeats C002 within the file, row 7 is too large and row 8
    // repeats card face B2 as b2. Row 9 has a numeric card number, row 10 an unknown level, row 11
    // a thousands separator, row 12 blank balances and row 13 text points. Rows 3, 5, 9 and 12 go
    // in: four members.
    const QString path = Workbook(
        "members.xlsx",
        {kMemberTitles, QJsonArray{"c001", "重复的", "普通卡", "总店", "B1", birthday, 1, 1},
         QJsonArray{"C002", "O'Neil", "普通卡", "分店", "B2", birthday, 100.5, 20},
         QJsonArray{"C003", "", "普通卡", "总店", "B3", birthday, 0, 0},
         QJsonArray{"C003", "王五", "普通卡", "总店", "B4", "不是日期", 0, 0},
         QJsonArray{"C002", "文件里重复", "普通卡", "总店", "B5", birthday, 0, 0},
         QJsonArray{"C007", "大额", "普通卡", "总店", "B7", birthday, 1e15, 0},
         QJsonArray{"C008", "卡面号重复", "普通卡", "总店", "b2", birthday, 0, 0},
         QJsonArray{13800138000.0, "x'); delete from T_L_CLIENT;--", "普通卡", "总店", "B9", birthday, 0, 0},
         QJsonArray{"C010", "白金", "白金卡", "总店", "B10", birthday, 0, 0},
         QJsonArray{"C011", "千分位", "普通卡", "总店", "B11", birthday, "1,234.50", 0},
         QJsonArray{"C012", "空余额", "普通卡", "总店", "B12", birthday, QJsonValue(), ""},
         QJsonArray{"C013", "文字积分", "普通卡", "总店", "B13", birthday, 5, "abc"}});
    // The counter's deposit and card price are for members registered at it, not imported ones.
    Run("update T_F_ACCOPT set VALUE='1' where NAME in ('YAJIN', 'SALECARD') "
        "update T_F_ACCOPT set VALUE='20' where NAME in ('YAJINAMT', 'SALECARDAMT')");
    // The module given in Param is already chosen in the module box.
    Open("T_L_CLIENT", path);
    EXPECT_EQ(Find<KeyedComboBox>(form.data(), "cbxModName")->SelectedKey(), "T_L_CLIENT");

    QStringList memberInserts;
    // Records every member insert sent, so the end of the test can check that balances go through
    // the routine and never through the insert's own columns.
    MainConn->SetStatementObserver([&](const QString &sql, const QStringList &) {
        if (sql.contains("insert into T_L_CLIENT", Qt::CaseInsensitive))
            memberInserts << sql;
    });
    // Yes confirms the run and Ok closes the summary, giving exactly two boxes.
    const QStringList boxes = MatchAndRun({QMessageBox::Yes, QMessageBox::Ok});
    MainConn->SetStatementObserver({});
    ASSERT_EQ(boxes.size(), 2);
    // The summary names the failure file under the program folder.
    EXPECT_EQ(boxes[1], "成功导入数据4条！日志位于" + ProgramPath("导入失败行.txt") + "！");
    // After a successful run the form is closed, so the pointer is either null or the window
    // hidden.
    EXPECT_FALSE(form && form->isVisible());

    // The 1e15 cell is reported as written out in full, 1000000000000000.
    EXPECT_EQ(
        FailureLines().join("|").toStdString(),
        QStringList({"与档案现有数据重复，行号：2", "必填项数据为空，行号：4", "与档案现有数据重复，行号：6",
                     "行号：7，列：G（可用储值），内容：1000000000000000，原因：数值超出范围",
                     "与档案现有数据重复，行号：8", "行号：10，列：C（级别），内容：白金卡，原因：没有找到对应的档案",
                     "行号：11，列：G（可用储值），内容：1,234.50，原因：不是数字",
                     "行号：13，列：H（可用积分），内容：abc，原因：不是数字"})
            .join("|")
            .toStdString());
    EXPECT_EQ(Count(kImportedMembers), 4);
    EXPECT_EQ(Member("C002", "NAME"), "O'Neil");
    // The level is found by its name, 普通卡. The shop is the current -1 from SetUp, not the 分店 named
    // in the row.
    EXPECT_EQ(Member("C002", "T_L_CLIENTLEVEL_ID"), "lv1");
    EXPECT_EQ(Member("C002", "T_L_SHOP_ID"), "-1");
    EXPECT_EQ(Member("C002", "AMT").toDouble(), 100.5);
    EXPECT_EQ(Member("C002", "JF").toDouble(), 20);
    // The imported points leave one opening-points entry, made by operator -1 at shop -1.
    EXPECT_EQ(RowsText("select J.JFTYPE, J.CREATEUSER, J.T_L_SHOP_ID from T_L_JF J join T_L_CLIENT C on "
                       "C.ID=J.T_L_CLIENT_ID where C.CODE='C002'"),
              "期初积分 -1 -1 | ");
    EXPECT_TRUE(Member("C002", "BIRTHDAY").startsWith("1990-05-17"));
    EXPECT_EQ(Member("C002", "CREATEUSER"), "-1");
    EXPECT_FALSE(Member("C002", "CREATEDATE").isEmpty());
    EXPECT_EQ(Member("C003", "NAME"), "王五");
    // The unreadable date of row 5 leaves the birthday empty without failing the row.
    EXPECT_EQ(Member("C003", "BIRTHDAY"), "");
    EXPECT_EQ(Member("C012", "AMT").toDouble(), 0);
    EXPECT_EQ(Member("C012", "JF").toDouble(), 0);
    // Failing rows leave no member behind.
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where CODE in ('C010', 'C011', 'C013')"), 0);
    // The statement-like name is stored as plain text, and the numeric card number as whole
    // digits.
    EXPECT_EQ(Member("13800138000", "NAME"), "x'); delete from T_L_CLIENT;--");
    EXPECT_EQ(Param.GetString("ModName"), "");
    // With deposit and card price switched on, imported members still pay neither: no deposit and
    // no cash entries.
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where isnull(YAJIN, 0)<>0"), 0);
    EXPECT_EQ(Count("select count(*) from T_D_COSTCASH"), 0);
    // The balances go through the routine, never in the member's insert.
    ASSERT_FALSE(memberInserts.isEmpty());
    for (const QString &sql : memberInserts) {
        EXPECT_FALSE(sql.contains("[AMT]") || sql.contains("[JF]")) << sql.toStdString();
        EXPECT_TRUE(sql.contains("exec PRO_IMPORTCLIENTAMT")) << sql.toStdString();
    }
}

// The routine writes the balances of a member just imported and nobody else's.
TEST_F(ExcelImportTest, TheImportBalanceRoutineTakesOnlyAFreshMember)
{
    Run("insert into T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID) values('c9', 'C009', N'新会员', '-1')");
    Run("update T_L_CLIENT set AMT=50 where ID='c0'");
    const QString notNew = "只能为刚导入、尚无储值和积分的会员写入导入的储值和积分！";
    // Each case runs a statement batch and gives the refusal text expected, or an empty text when
    // the batch should succeed.
    const struct {
        const char *name;
        QString sql;
        QString refusal;
    } cases[] = {
        {"a member holding a balance", "exec PRO_IMPORTCLIENTAMT 'c0', 1000000, 0", notNew},
        {"the walk-in member", "exec PRO_IMPORTCLIENTAMT '-1', 5, 0", notNew},
        {"an unknown member", "exec PRO_IMPORTCLIENTAMT 'nobody', 5, 0", notNew},
        {"no number", "exec PRO_IMPORTCLIENTAMT 'c9', 'x''; --', 0", "金额不是有效的数字！"},
        {"a member an earlier batch inserted", "exec PRO_IMPORTCLIENTAMT 'c9', 12.34, 7", notNew},
        {"a fresh member",
         "insert into T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID) values('c8', 'C008', N'新会员', '-1') "
         "exec PRO_IMPORTCLIENTAMT 'c8', 12.34, 7",
         ""},
        {"the same member again", "exec PRO_IMPORTCLIENTAMT 'c8', 1, 1", notNew},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(WorkDB->doSQL(c.sql, error), c.refusal.isEmpty()) << c.name;
        // For the accepting case the refusal text is empty and every error contains it, so only
        // the returned flag decides that case.
        EXPECT_EQ(error.contains(c.refusal), true) << c.name << ": " << error.toStdString();
    }
    // C001 keeps its 50 because the million was refused, and C009 stays at 0.
    EXPECT_EQ(Member("C001", "AMT").toDouble(), 50);
    EXPECT_EQ(Member("C009", "AMT").toDouble(), 0);
    EXPECT_EQ(Member("C008", "AMT").toDouble(), 12.34);
    EXPECT_EQ(Member("C008", "JF").toDouble(), 7);
}

// A workbook saved on its second sheet, as openpyxl writes it and as
// LibreOffice converts it to .xls: the wizard reads that sheet.
TEST_F(ExcelImportTest, TheSheetActiveWhenSavedIsImportedFromLibreOfficeXls)
{
    if (!LibreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString xlsx = home.file("months.xlsx");
    const QJsonArray titles{"卡号", "姓名", "级别", "登记店面"};
    const QJsonArray months{
        QJsonObject{{"name", "上月"}, {"rows", QJsonArray{titles, QJsonArray{"C020", "上月的", "普通卡", "总店"}}}},
        QJsonObject{{"name", "本月"}, {"rows", QJsonArray{titles, QJsonArray{"C021", "本月的", "普通卡", "总店"}}}}};
    // "active" set to 1 saves the workbook with its second sheet, 本月, active.
    ASSERT_EQ(WriteXlsxWithOpenpyxl(xlsx, {{"sheets", months}, {"active", 1}}), QString());
    ASSERT_EQ(ConvertWithLibreOffice({xlsx}, "xls"), QString());
    // Each pass first deletes both members so the .xls run starts like the .xlsx one, then deletes
    // the form so the next Open builds a new one.
    for (const char *file : {"months.xlsx", "months.xls"}) {
        SCOPED_TRACE(file);
        Run("delete from T_L_CLIENT where CODE in ('C020', 'C021')");
        Open("T_L_CLIENT", home.file(file));
        const QStringList boxes = MatchAndRun({QMessageBox::Yes, QMessageBox::Ok});
        ASSERT_EQ(boxes.size(), 2) << boxes.join("|").toStdString();
        EXPECT_TRUE(boxes[1].startsWith("成功导入数据1条！")) << boxes[1].toStdString();
        EXPECT_EQ(Member("C021", "NAME"), "本月的");
        EXPECT_EQ(Count("select count(*) from T_L_CLIENT where CODE='C020'"), 0);
        delete form.data();
    }
}

TEST_F(ExcelImportTest, ReservationsResolveShopsByNameAndKeepTheirTimes)
{
    // Row 2 names shop 分店 (s2), a numeric phone and member 老会员 (c0). Row 3 has no shop and row 4
    // an unknown one, so two reservations go in.
    const QString path = Workbook(
        "reserve.xlsx",
        {QJsonArray{"预约人", "联系电话", "预约时间", "预约门店", "会员", "预约内容"},
         QJsonArray{"D'Arcy", 13900001111.0, QJsonObject{{"date", "2026-12-24T18:30:00"}}, "分店", "老会员", "a'b"},
         QJsonArray{"李四", "", QJsonObject{{"date", "2026-12-25T00:00:00"}}, "", "", ""},
         QJsonArray{"王五", "", QJsonObject{{"date", "2026-12-26T00:00:00"}}, "没有的店", "", ""}});
    Open("T_L_RESERVE", path);
    const QStringList boxes = MatchAndRun({QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith("成功导入数据2条！"));
    QStringList darcy;
    for (const char *column : {"T_L_SHOP_ID", "MOBILE", "T_L_CLIENT_ID", "REMARK", "RESERVEDATE"})
        darcy << Scalar(QString("select %1 from T_L_RESERVE where NAME='D''Arcy'").arg(column));
    // Unlike a member, a reservation takes its shop from the row. The phone is kept as digits and
    // the time is stored to the millisecond.
    EXPECT_EQ(darcy.join("|").toStdString(), "s2|13900001111|c0|a'b|2026-12-24T18:30:00.000");
    EXPECT_EQ(Scalar("select coalesce(T_L_SHOP_ID, 'NULL') from T_L_RESERVE where NAME=N'李四'"), "NULL");
    EXPECT_TRUE(Scalar("select RESERVEDATE from T_L_RESERVE where NAME=N'李四'").startsWith("2026-12-25"));
    EXPECT_EQ(Count("select count(*) from T_L_RESERVE where NAME=N'王五'"), 0);
    EXPECT_EQ(FailureLines(), QStringList{"行号：4，列：D（预约门店），内容：没有的店，原因：没有找到对应的档案"});
}

// A goods' exchange points are a whole number of points: a fraction, a
// minus, an exponent or a number beyond the column fails its row with the
// reason, and 50 points are stored as 50.
TEST_F(ExcelImportTest, GoodsExchangePointsAreWholeNumbersOrTheRowFails)
{
    // Rows 3 to 6 each break one rule for whole points, leaving only G201 with 50.
    const QString path = Workbook("points.xlsx", {QJsonArray{"商品编号", "商品名称", "兑换积分"},
                                                  QJsonArray{"G201", "毛巾", 50}, QJsonArray{"G202", "牙刷", "5.5"},
                                                  QJsonArray{"G203", "香皂", "-3"}, QJsonArray{"G204", "梳子", "1e3"},
                                                  QJsonArray{"G205", "拖鞋", "1234567890123456789"}});
    Open("T_L_GOODS", path);
    const QStringList boxes = MatchAndRun({QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith("成功导入数据1条！")) << boxes[1].toStdString();
    const QList<QVariantList> stored = MainConn->Direct().query("select CODE, DHJF from T_L_GOODS").rows;
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value(0).toString(), "G201");
    EXPECT_EQ(stored[0].value(1).toLongLong(), 50);
    EXPECT_EQ(FailureLines(),
              (QStringList{"行号：3，列：C（兑换积分），内容：5.5，原因：不是整数",
                           "行号：4，列：C（兑换积分），内容：-3，原因：不能是负数",
                           "行号：5，列：C（兑换积分），内容：1e3，原因：不是整数",
                           "行号：6，列：C（兑换积分），内容：1234567890123456789，原因：数值超出范围"}));
}

// The goods' category by its name; a name no category has fails its row
// instead of storing the goods without one.
TEST_F(ExcelImportTest, GoodsTakeTheirCategoryByNameAndAnUnknownOneFailsItsRow)
{
    // Two categories under the root -1. The lookup refresh lets the wizard find them by name.
    Run("insert into T_L_GOODSTYPE(ID, PID, CODE, NAME) values('t1', '-1', '01', N'Tea'), ('t2', '-1', '02', "
        "N'咖啡')");
    RefreshAllLookupData();
    const QString path = Workbook("goods.xlsx", {QJsonArray{"商品编号", "商品名称", "商品类别"},
                                                 QJsonArray{"G101", "红茶", "Tea"}, QJsonArray{"G102", "拿铁", "咖啡"},
                                                 QJsonArray{"G103", "可乐", "饮料"}, QJsonArray{"G104", "毛巾", ""}});
    Open("T_L_GOODS", path);
    const QStringList boxes = MatchAndRun({QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith("成功导入数据3条！")) << boxes[1].toStdString();
    QStringList stored;
    for (const QVariantList &row :
         MainConn->Direct().query("select CODE, coalesce(T_L_GOODSTYPE_ID, 'NULL') from T_L_GOODS order by CODE").rows)
        stored << row.value(0).toString() + ":" + row.value(1).toString();
    // An empty category stores the goods without one, while an unknown name fails the row instead.
    EXPECT_EQ(stored, (QStringList{"G101:t1", "G102:t2", "G104:NULL"}));
    EXPECT_EQ(FailureLines(), QStringList{"行号：4，列：C（商品类别），内容：饮料，原因：没有找到对应的档案"});
}

// Operators go as change packets, one per row, with the same values and
// stamps as a statement would write.
TEST_F(ExcelImportTest, OperatorsImportAsOneChangePacketPerRow)
{
    // E1 goes in. E2's 也许 is no yes or no and fails as 不是数字, and E3 names an unknown shop.
    const QString path = Workbook("staff.xlsx", {QJsonArray{"员工编号", "员工姓名", "所属门店", "停用", "备注"},
                                                 QJsonArray{"E1", "O'Hara", "分店", "是", "a'b"},
                                                 QJsonArray{"E2", "王五", "总店", "也许", ""},
                                                 QJsonArray{"E3", "赵六", "没有的店", "否", ""}});
    Open("T_L_EMPLOY", path);
    const QStringList boxes = MatchAndRun({QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith("成功导入数据1条！")) << boxes[1].toStdString();
    QStringList row;
    for (const char *column : {"NAME", "T_L_SHOP_ID", "REMARK", "CREATEUSER", "coalesce(PASSWORD, 'NULL')"})
        row << Scalar(QString("select %1 from T_L_EMPLOY where CODE='E1'").arg(column));
    // CREATEUSER is the current operator, and no password is set.
    EXPECT_EQ(row.join("|").toStdString(), "O'Hara|s2|a'b|" + AppInfo.GetString("UserID").toStdString() + "|NULL");
    // 是 in the 停用 column sets ISSTOP to 1, and the creation date is stamped.
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where CODE='E1' and ISSTOP=1 and CREATEDATE is not null"), 1);
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where CODE in ('E2', 'E3')"), 0);
    ASSERT_EQ(FailureLines().size(), 2) << FailureLines().join('|').toStdString();
    EXPECT_TRUE(FailureLines()[0].contains("不是数字")) << FailureLines()[0].toStdString();
}

// A dictionary column the table lacks fails each operator's row, named in
// the failure file; the import goes on.
TEST_F(ExcelImportTest, AnOperatorColumnTheTableLacksFailsItsRowsOnly)
{
    // A dictionary column NOSUCH, labelled 工号2, that T_L_EMPLOY does not have. The dictionary
    // caches are refreshed so the wizard offers it.
    Run("insert into T_DD_COL_TABLE(ID, MOD, COL, LBL, TYPE, ISSYS, READONLY, SEQ) values(newid(), 'T_L_EMPLOY', "
        "'NOSUCH', N'工号2', 'STR(50)', 0, 0, 999)");
    RefreshDictCaches();
    const QString path = Workbook("staff.xlsx",
                                  {QJsonArray{"员工编号", "员工姓名", "所属门店", "工号2"},
                                   QJsonArray{"E1", "甲", "总店", "x"}, QJsonArray{"E2", "乙", "总店", "y"}});
    Open("T_L_EMPLOY", path);
    const QStringList boxes = MatchAndRun({QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 2);
    // Both rows fail while the run itself completes, reporting 0 rows.
    EXPECT_TRUE(boxes[1].startsWith("成功导入数据0条！")) << boxes[1].toStdString();
    ASSERT_EQ(FailureLines().size(), 2) << FailureLines().join('|').toStdString();
    EXPECT_TRUE(FailureLines()[1].contains("NOSUCH")) << FailureLines()[1].toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where CODE in ('E1', 'E2')"), 0);
}

TEST_F(ExcelImportTest, TheWizardRefusesBeforeWritingAnything)
{
    // Wrapping the titles in QJsonValue makes them one row; without it the braces would copy the
    // array and give one row per title.
    const QString titlesOnly = Workbook("titles.xlsx", QJsonArray{QJsonValue(kMemberTitles)});
    QFile broken(home.file("broken.xlsx"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Starts with the zip signature but is no archive, so the read fails as a corrupt package.
    broken.write("PK\x03\x04 not really a zip");
    broken.close();

    Open("T_L_CLIENT", home.file("missing.xlsx"));
    EXPECT_EQ(ClickAnsweringAll(form.data(), "btnNext", {QMessageBox::Ok}),
              QStringList{"选定的EXCEL文件不存在，请重新选择！"});
    SetText(form.data(), "edtFileName", broken.fileName());
    EXPECT_EQ(ClickAnsweringAll(form.data(), "btnNext", {QMessageBox::Ok}),
              QStringList{"读取EXCEL文件失败：broken.xlsx，不是有效的xlsx文件（压缩包损坏）"});
    // Both refusals keep the wizard on the file page.
    EXPECT_EQ(Page(), 0);

    // Answers the file dialog opened by btnBrowse by typing the workbook's path into its file name
    // edit and accepting it.
    ModalAnswer browse([&](QWidget *dialog) {
        Find<QLineEdit>(dialog, "fileNameEdit")->setText(titlesOnly);
        static_cast<QDialog *>(dialog)->accept();
    });
    Click(form.data(), "btnBrowse");
    EXPECT_EQ(Find<QLineEdit>(form.data(), "edtFileName")->text(), titlesOnly);
    Click(form.data(), "btnNext");
    EXPECT_EQ(Page(), 1);
    // The matching page lists every title of the sheet, and the member fields include the offered
    // balance 可用储值.
    EXPECT_EQ(Items("lstExcel").size(), kMemberTitles.size());
    EXPECT_TRUE(Items("lstCol").contains("卡号*"));
    EXPECT_TRUE(Items("lstCol").contains("可用储值"));
    Click(form.data(), "btnNext");
    // Refused with no match at all, the wizard returns to the matching page.
    EXPECT_EQ(ClickAnsweringAll(form.data(), "btnOk", {QMessageBox::Ok}), QStringList{"没有任何导入条件，请选择！"});
    EXPECT_EQ(Page(), 1);

    Find<QListWidget>(form.data(), "lstCol")->setCurrentRow(0);
    Find<QListWidget>(form.data(), "lstExcel")->setCurrentRow(0);
    Click(form.data(), "btnMatch");
    EXPECT_EQ(Items("lstMatch"), QStringList{"卡号<==>卡号"});
    Click(form.data(), "btnNext");
    EXPECT_EQ(ClickAnsweringAll(form.data(), "btnOk", {QMessageBox::Ok}), QStringList{"必填项【姓名*】没有内容匹配"});
    // The refusal leaves the missing required field selected in lstCol.
    EXPECT_EQ(Find<QListWidget>(form.data(), "lstCol")->currentItem()->text(), "姓名*");

    Click(form.data(), "btn1");
    // The count of automatic matches, to check that deleting one, deleting all and matching again
    // restores the same list.
    const qsizetype matched = Items("lstMatch").size();
    Find<QListWidget>(form.data(), "lstMatch")->setCurrentRow(0);
    Click(form.data(), "mnuDelete");
    EXPECT_EQ(Items("lstMatch").size(), matched - 1);
    Click(form.data(), "mnuDeleteAll");
    EXPECT_TRUE(Items("lstMatch").isEmpty());
    Click(form.data(), "btn1");
    EXPECT_EQ(Items("lstMatch").size(), matched);
    Click(form.data(), "btnNext");
    Shot(form.data(), "excel-import-third.png");
    // Answering No to the confirmation shows one box and leaves the form open.
    EXPECT_EQ(ClickAnsweringAll(form.data(), "btnOk", {QMessageBox::No}).size(), 1);
    ASSERT_FALSE(form.isNull());
    const QStringList boxes = ClickAnsweringAll(form.data(), "btnOk", {QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 2);
    // The sheet has only titles, so the confirmed run imports nothing.
    EXPECT_TRUE(boxes[1].startsWith("成功导入数据0条！"));
    EXPECT_EQ(Count(kImportedMembers), 0);
}

// The server admits an import into a table by its import code alone, so the
// wizard offers neither a view, a settings batch nor a module whose code the
// catalogue lacks, the administrator included.
TEST_F(ExcelImportTest, OnlyTablesWhoseImportTheServerAdmitsAreOffered)
{
    const QStringList tables{"T_L_SHOP",  "T_L_EMPLOY",   "T_L_RESERVE",  "T_L_CLIENT",      "T_L_CLIENTLEVEL",
                             "T_L_GOODS", "T_L_GOODS_JS", "T_L_GOODS_JC", "T_L_GOODS_JC_TC", "T_L_TICHENG"};
    // e8 holds only the wizard's right, and e9 also holds T_L_TICHENG's import code.
    Run("insert into T_L_USERPRI(ID, USERID, PRI) values('p1', 'e8', 'TfrmF_ExcelImport'), "
        "('p2', 'e9', 'TfrmF_ExcelImport'), ('p3', 'e9', 'T_L_TICHENG_IMPORT')");
    const struct {
        const char *op;
        QStringList offered;
    } operators[] = {{"-1", tables}, {"e8", {}}, {"e9", {"T_L_TICHENG"}}};
    for (const auto &o : operators) {
        SCOPED_TRACE(o.op);
        AppInfo.Insert("UserID", o.op);
        // An empty module and the file name "0" leave nothing chosen in advance.
        Open("", "0");
        auto *modules = Find<KeyedComboBox>(form.data(), "cbxModName");
        QStringList keys;
        for (int i = 0; i < modules->count(); ++i)
            keys << modules->itemData(i).toString();
        // Both lists are sorted, so the combo's order does not matter.
        keys.sort();
        QStringList expected = o.offered;
        expected.sort();
        EXPECT_EQ(keys.join(' ').toStdString(), expected.join(' ').toStdString());
        delete form.data();
    }
}

TEST_F(ExcelImportTest, OnlyImportableModulesAreListedAndDropsTakeWorkbooksOnly)
{
    // With only the reservation import code, the preselected member table is not offered.
    Run("insert into T_L_USERPRI(ID, USERID, PRI) values('p1', 'e9', 'T_L_RESERVE_IMPORT')");
    AppInfo.Insert("UserID", "e9");
    Open("T_L_CLIENT", "0");
    auto *modules = Find<KeyedComboBox>(form.data(), "cbxModName");
    QStringList keys;
    for (int i = 0; i < modules->count(); ++i)
        keys << modules->itemData(i).toString();
    EXPECT_TRUE(keys.contains("T_L_RESERVE"));
    EXPECT_FALSE(keys.contains("T_L_CLIENT"));
    EXPECT_FALSE(keys.contains("T_L_SHOP"));
    // The file name "0" from Param leaves the edit empty.
    EXPECT_EQ(Find<QLineEdit>(form.data(), "edtFileName")->text(), "");

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/notes.txt"), QUrl::fromLocalFile("/tmp/book.XLSX")});
    QWidget *pages = Find<QStackedWidget>(form.data(), "nbSet");
    // The drag enter goes first so that the drop is accepted. Of the two files, only the workbook,
    // with its extension in capitals, is taken.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pages, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pages, &drop);
    EXPECT_EQ(Find<QLineEdit>(form.data(), "edtFileName")->text(), "/tmp/book.XLSX");

    UrlCatcher opened;
    // Sends file addresses to the catcher instead of the desktop. The handler is removed right
    // after the click.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    QLabel *sample = Find<QLabel>(form.data(), "lblExcelImport");
    EXPECT_EQ(sample->text(), "导入样例位于目录：" + ProgramPath("导入样例"));
    QTest::mouseClick(sample, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("file");
    // The label opens the samples folder, given as a folder address with a trailing slash.
    EXPECT_EQ(opened.url.toLocalFile(), ProgramPath("导入样例") + "/");
}

}   // namespace

#include "ExcelImportTest.moc"
