// The grid export as the operator runs it: Qt's save dialog with the seven
// types, the overwrite question, the progress window and its stop
// question, the boxes after the export, and the files read back.
#include "screens/GridExport.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/GridView.h"
#include "platform/ui/TreeList.h"
#include "support/FormDriver.h"
#include "support/Shots.h"
#include "support/Waits.h"

#include <QApplication>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Columns default to visible text columns. The fixture overrides this for the checkbox, the lookup
// and the hidden SECRET column.
GridColumn Column(const QString &field, const QString &caption, bool visible = true,
                  ColumnEditor editor = ColumnEditor::Text)
{
    GridColumn column;
    column.fieldName = field;
    column.caption = caption;
    column.visible = visible;
    column.editor = editor;
    return column;
}

// Answers the save dialog the way an operator would: it checks the dialog offers the export types,
// picks one by index, types the path into the dialog's file-name edit and accepts. ASSERT_NE
// inside the lambda only returns from the lambda.
std::function<void(QWidget *)> SaveAs(const QString &path, int filter)
{
    return [path, filter](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->nameFilters(), ExportFilters());
        dialog->selectNameFilter(ExportFilters()[filter]);
        Find<QLineEdit>(dialog, "fileNameEdit")->setText(path);
        // accept is virtual, so QFileDialog's own accept still runs. That is where the overwrite
        // question answered in the later tests comes from.
        static_cast<QDialog *>(dialog)->accept();
    };
}

// Reads the workbook back through the Python reader and returns one row of its first sheet. Row 1
// holds the first record, as the expected "001" shows.
QJsonArray XlsxRow(const QString &path, int row)
{
    QProcess p;
    p.start("/usr/bin/python3", {QStringLiteral(TESSVIK_SOURCE_DIR "/tests/platform/office/read_xlsx.py"), path});
    EXPECT_TRUE(p.waitForFinished(kProcessWaitMs));
    const QJsonObject book = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    return book["sheets"].toArray()[0].toObject()["rows"].toArray()[row].toArray();
}

// Returns empty bytes when the file cannot be opened, so a missing file fails the contents checks
// instead of throwing.
QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class GridExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // One shop row maps ID -1 to a name. Every data row refers to it, so lookup columns export
        // the name rather than the ID.
        ASSERT_TRUE(shops.Load({{"ID", FieldType::String}, {"NAME", FieldType::String}}, {{"-1", "总店"}}, error));
        FillRows(3);
        model = std::make_unique<DataSetModel>(rows);
        grid.SetModel(model.get());
        GridColumn shop = Column("T_L_SHOP_ID", "门店", true, ColumnEditor::Lookup);
        shop.lookupRows = &shops;
        shop.lookupKeyField = "ID";
        shop.lookupListField = "NAME";
        GridLayout layout;
        layout.columns = {Column("CODE", "编号"),
                          Column("NAME", "名称"),
                          Column("ISSTOP", "停用", true, ColumnEditor::CheckBox),
                          shop,
                          Column("PIC", "照片"),
                          Column("SECRET", "内部", false)};
        layout.order = {0, 1, 2, 3, 4, 5};
        grid.SetLayout(layout);
    }

    // Load replaces the dataset's contents. After FillRows(1), a re-export holds only "001", which
    // is how the overwrite test proves the old file was replaced.
    void FillRows(int count)
    {
        std::vector<std::vector<QVariant>> values;
        for (int i = 0; i < count; ++i)
            values.push_back({QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')), QStringLiteral("张三"), i % 2,
                              QStringLiteral("-1"), QByteArray("\x89PNG", 4), QStringLiteral("secret")});
        QString error;
        ASSERT_TRUE(rows.Load({{"CODE", FieldType::String},
                               {"NAME", FieldType::String},
                               {"ISSTOP", FieldType::Integer},
                               {"T_L_SHOP_ID", FieldType::String},
                               {"PIC", FieldType::Blob},
                               {"SECRET", FieldType::String}},
                              values, error))
            << error.toStdString();
    }

    // Paths point into a temporary directory that is removed along with the fixture.
    QString File(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    DataSet shops;
    DataSet rows;
    std::unique_ptr<DataSetModel> model;
    // Members are destroyed in reverse order, so the grid goes before the model it shows and the
    // model before the rows it wraps.
    GridView grid;
};

}   // namespace

TEST_F(GridExportTest, TheWayThatSplitsSheetsWritesEveryColumnWithShownLookupTexts)
{
    // ModalChain answers each modal in turn: the save dialog, then OK on the result box, whose
    // text is therefore entry 1.
    ModalChain chain({SaveAs(File("grid.xlsx"), 2), Press(QMessageBox::Ok)});
    ExportGridToFile(&grid, "门店档案");
    EXPECT_TRUE(chain.Done());
    EXPECT_EQ(chain.Texts().value(1), "恭喜，资料导出成功！");
    const QJsonArray row = XlsxRow(File("grid.xlsx"), 1);
    ASSERT_EQ(row.size(), 6);
    // The checkbox value 0 exports as "否", the lookup as the shop name, the blob as a fixed text,
    // and the hidden SECRET column is still written.
    EXPECT_EQ(row[0].toString(), "001");
    EXPECT_EQ(row[2].toString(), "否");
    EXPECT_EQ(row[3].toString(), "总店");
    EXPECT_EQ(row[4].toString(), "二进制数据");
    EXPECT_EQ(row[5].toString(), "secret");
}

TEST_F(GridExportTest, TheChosenNameTypeAndOverwriteQuestionAreKept)
{
    {
        // Type 4 with a bare name adds the .txt extension, while "page.htm" under type 6 keeps its
        // .htm without an .html copy.
        ModalChain chain({SaveAs(File("plain"), 4), Press(QMessageBox::Ok)});
        ExportGridToFile(&grid, "x");
        EXPECT_TRUE(chain.Done());
    }
    EXPECT_TRUE(Contents(File("plain.txt")).contains("001\t张三\t否\t总店"));
    {
        ModalChain chain({SaveAs(File("page.htm"), 6), Press(QMessageBox::Ok)});
        ExportGridToFile(&grid, "x");
        EXPECT_TRUE(chain.Done());
    }
    EXPECT_TRUE(Contents(File("page.htm")).contains("<td>总店</td>"));
    EXPECT_FALSE(QFile::exists(File("page.html")));
    FillRows(1);
    {
        // The dialog's own question before an existing file is replaced.
        ModalChain chain({SaveAs(File("page.htm"), 6), Press(QMessageBox::Yes), Press(QMessageBox::Ok)});
        ExportGridToFile(&grid, "x");
        EXPECT_TRUE(chain.Done());
        EXPECT_EQ(chain.Texts().value(2), "恭喜，资料导出成功！");
    }
    EXPECT_FALSE(Contents(File("page.htm")).contains("002"));
}

TEST_F(GridExportTest, AnUnknownExtensionShowsTheFailureAndWritesNothing)
{
    // Type 0 with a .doc name fails: the failure box appears and the directory is left empty.
    ModalChain chain({SaveAs(File("grid.doc"), 0), Press(QMessageBox::Ok)});
    ExportGridToFile(&grid, "x");
    EXPECT_TRUE(chain.Done());
    EXPECT_EQ(chain.Texts().value(1), "资料导出失败，请检查相关软件是否安装或文件冲突！");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(GridExportTest, StoppingFromTheProgressWindowLeavesTheOldFileAndShowsNothing)
{
    // 200000 rows keep the export running long enough for the progress window to be caught open.
    FillRows(200000);
    {
        QFile old(File("grid.xlsx"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    bool clicked = false;
    QTimer poll;
    // Every 20 ms the timer looks for the visible progress window and presses its close button.
    // clicked makes sure this happens only once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmExportProgress" && w->isVisible() && !clicked) {
                clicked = true;
                Shot(w, "export-progress.png");
                Click(w, "btnClose");
            }
    });
    poll.start(20);
    // Yes answers the overwrite question for the existing file; the third modal is the stop
    // question. A count of three texts shows no result box follows the stop.
    ModalChain chain({SaveAs(File("grid.xlsx"), 2), Press(QMessageBox::Yes), Press(QMessageBox::Ok)});
    ExportGridToFile(&grid, "x");
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(chain.Done());
    EXPECT_EQ(chain.Texts().value(2), "真的要终止数据的导出吗？");
    EXPECT_EQ(chain.Texts().size(), 3);   // no box after the stop
    // The old file's contents survive, and no partial or temporary file is left beside it.
    EXPECT_EQ(Contents(File("grid.xlsx")), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"grid.xlsx"});
}

// An exported file is made as the user's other files are: a new one with
// the umask's permissions, a replaced one keeping its mode.
TEST_F(GridExportTest, ANewFileTakesTheUmaskAndAReplacedOneKeepsItsMode)
{
    // With umask 022, every new file is expected to get 0644. The previous mask is restored after
    // the loop.
    const mode_t previous = ::umask(022);
    const struct {
        const char *name;
        int filter;
        mode_t existing;   // 0: no file before
        mode_t expected;
    } cases[] = {
        {"fast.xlsx", 0, 0, 0644},      {"styled.xlsx", 1, 0, 0644},  {"sheets.xlsx", 2, 0, 0644},
        {"old.xls", 3, 0, 0644},        {"plain.txt", 4, 0, 0644},    {"data.xml", 5, 0, 0644},
        {"page.htm", 6, 0, 0644},       {"kept.xlsx", 0, 0640, 0640}, {"shared.xls", 3, 0664, 0664},
        {"private.txt", 4, 0600, 0600},
    };
    for (const auto &c : cases) {
        const QString path = File(QLatin1String(c.name));
        QList<std::function<void(QWidget *)>> answers{SaveAs(path, c.filter)};
        if (c.existing != 0) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            // fchmod sets the existing file's mode on the open handle. Replacing the file needs a
            // Yes to the overwrite question.
            ASSERT_EQ(::fchmod(old.handle(), c.existing), 0);
            answers.push_back(Press(QMessageBox::Yes));
        }
        answers.push_back(Press(QMessageBox::Ok));
        ModalChain chain(answers);
        ExportGridToFile(&grid, "x");
        EXPECT_TRUE(chain.Done()) << c.name;
        struct stat written { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &written), 0) << c.name;
        // Masking with 07777 drops the file-type bits so only the permissions are compared. A size
        // above 3 shows the export actually wrote content, not just an empty file.
        EXPECT_EQ(written.st_mode & 07777, c.expected) << c.name;
        EXPECT_GT(written.st_size, 3) << c.name;
    }
    ::umask(previous);
}

TEST(TreeExport, WritesTheRowsInTreeOrder)
{
    DataSet data;
    QString error;
    // The rows are stored child first. PID -1 marks a root, so tree order puts 01, then its child
    // 02, then 03.
    ASSERT_TRUE(data.Load({{"ID", FieldType::String},
                           {"CODE", FieldType::String},
                           {"NAME", FieldType::String},
                           {"PID", FieldType::String}},
                          {{"2", "02", "子", "1"}, {"1", "01", "根", "-1"}, {"3", "03", "另", "-1"}}, error));
    TreeList tree;
    tree.SetDataSet(&data, {{"CODE", "编号"}, {"NAME", "名称"}});
    QTemporaryDir dir;
    ModalChain chain({SaveAs(dir.filePath("tree.txt"), 4), Press(QMessageBox::Ok)});
    ExportTreeToFile(&tree, "类别");
    EXPECT_TRUE(chain.Done());
    // The first three bytes are skipped before decoding. The rest is a header row of captions
    // followed by tab-separated rows, each ending in CRLF.
    EXPECT_EQ(QString::fromUtf8(Contents(dir.filePath("tree.txt")).mid(3)),
              "编号\t名称\r\n01\t根\r\n02\t子\r\n03\t另\r\n");
}
