/*
 * Drives the voucher design form through its widgets. Each test builds a Designer, which hands the
 * form the sample template, two fields and one variable, and shows it. The test then clicks cells
 * and commands and checks action states, the property bar, status texts and the template. Windows
 * that a command opens are answered by callbacks given to ModalAnswers or ModalAnswer, by default
 * AnswerBox, which records each message box's text. Saves go to a recording callback whose result
 * depends on storeAccepts. Some tests use dialog classes directly, or set the print service or
 * configuration folder before the form exists.
 */
#include "ReportFixtures.h"
#include "support/Shots.h"

#include "platform/ui/PrintService.h"
#include "report/DesignerRules.h"
#include "report/QuorvelReport.h"
#include "report/TemplateFormat.h"
#include "report/forms/BorderLine.h"
#include "report/forms/CalculatorFormula.h"
#include "report/forms/CellProperty.h"
#include "report/forms/HorizontalSplit.h"
#include "report/forms/PageFace.h"
#include "report/forms/SysVarSet.h"
#include "report/forms/VoucherDesign.h"
#include "support/FormDriver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Answers a message box with its first (Yes/OK) or its No button and
// records its text.
void AnswerBox(QWidget *modal, QStringList &texts, bool yes = true)
{
    // The text is recorded before the window's type is checked, so windows that are not message
    // boxes are recorded too.
    texts << MessageBoxText(modal);
    auto *box = qobject_cast<QMessageBox *>(modal);
    // A window that is not a message box is closed, not answered.
    if (!box) {
        modal->close();
        return;
    }
    QAbstractButton *no = box->button(QMessageBox::No);
    // Yes is preferred over OK. When the box has no No button, the Yes or OK button is clicked
    // even when yes is false.
    QAbstractButton *ok = box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes) : box->button(QMessageBox::Ok);
    (yes || !no ? ok : no)->click();
}

// The designer holding the sample template, shown; saves are recorded.
struct Designer {
    Designer()
    {
        // The template reaches the form as written bytes. A failure to write is reported by
        // EXPECT_TRUE, but construction goes on.
        ReportTemplate start = SampleTemplate();
        PrintDesignHandOver handOver;
        QString error;
        EXPECT_TRUE(WriteTemplate(start, handOver.Template, error));
        // Each entry pairs a shown name with a stored name. Only the second field is flagged true,
        // and later tests pick it as the detail item.
        handOver.Fields = {{QStringLiteral("主表|金额"), QStringLiteral("M.AMT"), false},
                           {QStringLiteral("明细|数量"), QStringLiteral("D.QTY"), true}};
        handOver.Vars = {{QStringLiteral("公司名称"), QStringLiteral("CORPNAME"), false}};
        // Every byte array is kept, including refused ones. The failure message returned here is
        // what a test reads back from the designer's message box.
        handOver.Save = [this](const QByteArray &bytes) {
            saved.push_back(bytes);
            return storeAccepts
                       ? ReportOutcome{}
                       : ReportOutcome::Failed(NoticeKind::Error, QStringLiteral("数据保存失败，请联系管理员！"),
                                               QStringLiteral("错误"));
        };
        // The hand-over is moved into the form and is not used after this point.
        form.TakeHandOver(std::move(handOver));
        form.show();
        // The wait until the window is exposed lets the mouse events in Select and Hover reach a
        // laid-out grid.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    TQuorvelReport *Grid() { return form.QuorvelReport(); }
    ReportTemplate &Tmpl() { return Grid()->Template(); }
    QPoint Centre(CellRef cell)
    {
        // The midpoint uses integer division of the cell rectangle, in the grid's own coordinates.
        const WinRect &r = Tmpl().Cell(cell).CellRect;
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void Hover(CellRef cell)
    {
        // A plain move with no buttons pressed. Tests send one after changing a line's band,
        // before they read action states.
        QMouseEvent move(QEvent::MouseMove, Centre(cell), Grid()->mapToGlobal(Centre(cell)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Grid(), &move);
    }
    void Select(CellRef cell)
    {
        // Select ends with a hover at the same point, so it behaves like the tests' explicit Hover
        // calls.
        QTest::mouseClick(Grid(), Qt::LeftButton, {}, Centre(cell));
        Hover(cell);
    }
    // Runs the command and answers every window it opens, one after the
    // other or nested, with answer (message boxes with Yes or OK by default).
    QStringList Run(const QString &command, const std::function<void(QWidget *)> &answer = {})
    {
        QStringList texts;
        // Without an answer, every window goes to AnswerBox with Yes/OK, and its text is added to
        // the returned list.
        const ModalAnswers answers([&](QWidget *w) {
            if (answer)
                answer(w);
            else
                AnswerBox(w, texts);
        });
        Click(&form, command);
        return texts;
    }
    // The action is found by object name, as every command in these tests is.
    bool Enabled(const char *name) { return Find<QAction>(&form, QLatin1String(name))->isEnabled(); }

    // The Save callback captures this and writes to saved, so a Designer must not be copied or
    // moved.
    TVoucherDesignfrm form;
    std::vector<QByteArray> saved;
    bool storeAccepts = true;
};

}

TEST(DesignerFormTest, CommandsFollowTheBandOfTheCurrentLine)
{
    Designer d;
    Shot(&d.form, "designer.png");
    d.Select({0, 1});
    // Sixteen band names plus the empty band, i = 16, are tried in turn on the first line.
    for (int i = 0; i <= 16; ++i) {
        const QString band = i < 16 ? QString::fromUtf16(kBandNames[i]) : QString();
        d.Tmpl().Lines[0].BandProPerty = band;
        d.Hover({0, 1});
        // Field and data-item commands follow the three data bands. Calculation commands follow
        // the data bands except the first listed, plus three further bands.
        const bool data = band == QStringLiteral("组首") || band == QStringLiteral("组尾")
                          || band == QStringLiteral("内容");
        const bool calc = (data && band != QStringLiteral("组首")) || band == QStringLiteral("表尾")
                          || band == QStringLiteral("页尾") || band == QStringLiteral("总结");
        EXPECT_EQ(d.Enabled("SBAddField"), data) << band.toStdString();
        EXPECT_EQ(d.Enabled("FMDataItem"), data) << band.toStdString();
        EXPECT_EQ(d.Enabled("SBCaculate"), calc) << band.toStdString();
        EXPECT_EQ(d.Enabled("PMCalCulate"), calc) << band.toStdString();
        // The empty band shows in the combo box as the placeholder name.
        EXPECT_EQ(Find<QComboBox>(&d.form, QStringLiteral("CBBandProperty"))->currentText(),
                  band.isEmpty() ? QStringLiteral("空属性") : band);
    }
    // Cell {0,1} owns no other cell, so splitting down is disabled. Cell {1,0} in the sample
    // template owns one.
    EXPECT_FALSE(d.Enabled("SBHasunder"));
    d.Select({1, 0});
    EXPECT_TRUE(d.Enabled("SBHasunder")) << "a cell owning another can be split down";
}

TEST(DesignerFormTest, ThePropertyBarShowsTheCell)
{
    Designer d;
    TReportCell &cell = d.Tmpl().Cell({0, 0});
    cell.LogFont.Height = -19;   // 14 points
    cell.LogFont.Weight = 700;
    cell.HorzAlign = 2;
    cell.VertAlign = 0;
    d.Tmpl().Cell({2, 1}).LogFont.Weight = 600;
    d.Select({0, 0});
    // A height of −19 is shown as 14 points together with that size's name.
    EXPECT_EQ(Find<QComboBox>(&d.form, QStringLiteral("fontsize"))->currentText(), QStringLiteral("14 五号"));
    EXPECT_TRUE(Find<QToolButton>(&d.form, QStringLiteral("bold"))->isChecked());
    EXPECT_TRUE(Find<QToolButton>(&d.form, QStringLiteral("right1"))->isChecked());
    EXPECT_TRUE(Find<QToolButton>(&d.form, QStringLiteral("top1"))->isChecked());
    EXPECT_FALSE(Find<QToolButton>(&d.form, QStringLiteral("center1"))->isChecked());
    EXPECT_EQ(Find<QComboBox>(&d.form, QStringLiteral("CBBandProperty"))->currentText(), QStringLiteral("标题"));
    // Status field 0 ends with the point size in brackets, and field 1 starts with the X position.
    EXPECT_TRUE(d.form.StatusText(0).endsWith(QStringLiteral(" [14]")));
    EXPECT_TRUE(d.form.StatusText(1).startsWith(QStringLiteral("X:")));

    d.Select({2, 1});
    // Weight 600 leaves the bold button unchecked.
    EXPECT_FALSE(Find<QToolButton>(&d.form, QStringLiteral("bold"))->isChecked()) << "bold only at 700";
    EXPECT_TRUE(Find<QRadioButton>(&d.form, QStringLiteral("MoneyRB"))->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(&d.form, QStringLiteral("DetailRadioButton"))->isChecked());
    // For the money cell the detail choice is checked but disabled.
    EXPECT_FALSE(Find<QRadioButton>(&d.form, QStringLiteral("DetailRadioButton"))->isEnabled());
    d.Select({2, 2});
    EXPECT_TRUE(Find<QRadioButton>(&d.form, QStringLiteral("BarCodeRadioButton"))->isChecked());
    d.Select({3, 2});
    EXPECT_TRUE(Find<QRadioButton>(&d.form, QStringLiteral("CalculatorRadioButton"))->isChecked());

    Find<QToolButton>(&d.form, QStringLiteral("center1"))->click();
    // Clicking centre checks it and clears right, giving HorzAlign 1.
    EXPECT_EQ(d.Tmpl().Cell({3, 2}).HorzAlign, 1) << "centre down, right up";
    EXPECT_TRUE(d.Tmpl().Editing) << "alignment marks the template edited";
}

TEST(DesignerFormTest, ZoomStatusAndTheNoCellMessage)
{
    Designer d;
    // Typing 75 into the zoom box sets the grid scale directly.
    SetText(&d.form, QStringLiteral("ViewComboBox"), QStringLiteral("75"));
    EXPECT_EQ(d.Grid()->ReportScale(), 75);
    EXPECT_EQ(d.form.StatusText(3), QStringLiteral("请按鼠标左键恢复正常的编辑状态！"));
    EXPECT_TRUE(d.form.StatusText(2).startsWith(QStringLiteral("[无文件名] 页面尺寸:")));

    // With no cell selected, delete returns without asking, while add-variable shows the no-cell
    // message.
    EXPECT_TRUE(d.Run(QStringLiteral("SBDeleteCell")).isEmpty()) << "no selected cell: no question";
    EXPECT_EQ(d.Run(QStringLiteral("SBAddVar")),
              QStringList{QStringLiteral("您没有选择单元格，请选择要操作的单元格，再进行操作!")});
    // Neither command marks the template edited.
    EXPECT_FALSE(d.Tmpl().Editing);
}

TEST(DesignerFormTest, DeleteQuestionsAndTheCloseQuestion)
{
    Designer d;
    d.Select({0, 2});
    QStringList texts;
    // Unlike Run, this single answerer is stopped by hand after the click, so the delete question
    // can be answered No.
    ModalAnswer no([&](QWidget *w) { AnswerBox(w, texts, false); });
    Click(&d.form, QStringLiteral("SBDeleteCell"));
    no.Stop();
    EXPECT_EQ(texts, QStringList{QStringLiteral("确认要删除该单元格吗?")});
    // The sample's first line has three cells. The No answer keeps all three, and the Yes from Run
    // removes one.
    EXPECT_EQ(d.Tmpl().Lines[0].Cells.size(), 3u) << "No keeps the cell";
    EXPECT_EQ(d.Run(QStringLiteral("SBDeleteCell")), QStringList{QStringLiteral("确认要删除该单元格吗?")});
    EXPECT_EQ(d.Tmpl().Lines[0].Cells.size(), 2u);

    texts.clear();
    ModalAnswer keep([&](QWidget *w) { AnswerBox(w, texts, false); });
    // The delete left the template edited, so closing asks first. No keeps the form open.
    d.form.close();
    keep.Stop();
    EXPECT_EQ(texts, QStringList{QStringLiteral("报表格式已更改,是否放弃保存关闭?")});
    EXPECT_TRUE(d.form.isVisible()) << "No keeps the designer open";

    // A successful save shows no message, stores one byte array and clears the edited flag.
    EXPECT_TRUE(d.Run(QStringLiteral("sbSave")).isEmpty());
    ASSERT_EQ(d.saved.size(), 1u);
    ReportTemplate stored;
    // The stored bytes read back show the deletion.
    ASSERT_TRUE(ReadTemplate(d.saved.front(), stored));
    EXPECT_EQ(stored.Lines[0].Cells.size(), 2u);
    EXPECT_FALSE(d.Tmpl().Editing);
    QStringList none;
    ModalAnswer nothing([&](QWidget *w) { AnswerBox(w, none); });
    // After the save, close shows no question and hides the form.
    d.form.close();
    nothing.Stop();
    EXPECT_TRUE(none.isEmpty()) << "a saved design closes without the question";
    EXPECT_FALSE(d.form.isVisible());
}

TEST(DesignerFormTest, AStoreThatRefusesKeepsTheDesignEdited)
{
    Designer d;
    d.storeAccepts = false;
    d.Select({0, 0});
    // Appending a line marks the design edited before the refused save.
    d.Run(QStringLiteral("TbAppendLine"));
    EXPECT_EQ(d.Run(QStringLiteral("sbSave")), QStringList{QStringLiteral("数据保存失败，请联系管理员！")})
        << "the designer shows the store's message";
    // The refused bytes were still handed to the store once.
    EXPECT_EQ(d.saved.size(), 1u);
    EXPECT_TRUE(d.Tmpl().Editing);
}

TEST(DesignerFormTest, ExportAndImport)
{
    Designer d;
    QTemporaryDir dir;
    // Fills a file dialog's folder and file-name field, then accepts it. Message boxes are simply
    // accepted.
    const auto answerFile = [](const QString &path) {
        return [path](QWidget *w) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
                dialog->setDirectory(QFileInfo(path).absolutePath());
                Find<QLineEdit>(dialog, QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
                static_cast<QDialog *>(dialog)->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                box->setProperty("seen", MessageBoxText(box));
                box->accept();
            }
        };
    };
    QStringList texts;
    const auto recording = [&](const QString &path) {
        // Every window's text is recorded before it is answered, file dialogs included.
        return [&, path, answer = answerFile(path)](QWidget *w) {
            texts << MessageBoxText(w);
            answer(w);
        };
    };
    // The path has no extension, and the export adds ".rpt".
    d.Run(QStringLiteral("MIExport"), recording(dir.filePath(QStringLiteral("layout"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("layout.rpt")))) << "the extension is added";
    EXPECT_TRUE(texts.contains(QStringLiteral("模版导出成功！")));

    QFile junk(dir.filePath(QStringLiteral("junk.rpt")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no template at all");
    junk.close();
    // Lines are copied so the test can show that a failed import changes nothing.
    const auto before = d.Tmpl().Lines;
    texts.clear();
    d.Run(QStringLiteral("MIImport"), recording(junk.fileName()));
    // Empty recorded texts are dropped before counting, which leaves only the message boxes'
    // texts.
    texts.removeAll(QString());
    ASSERT_EQ(texts.size(), 1) << "only the loader's refusal";
    EXPECT_TRUE(texts.front().startsWith(QStringLiteral("打开文件错误"))) << texts.front().toStdString();
    EXPECT_TRUE(d.Tmpl().Lines == before);

    texts.clear();
    // A line is removed first so the import visibly restores four lines.
    d.Tmpl().Lines.pop_back();
    d.Run(QStringLiteral("MIImport"), recording(dir.filePath(QStringLiteral("layout.rpt"))));
    EXPECT_TRUE(texts.contains(QStringLiteral("模版导入成功！")));
    EXPECT_EQ(d.Tmpl().Lines.size(), 4u);
    // The import replaces the lines but keeps the field list from the hand-over.
    EXPECT_EQ(d.Tmpl().FieldList.size(), 2u) << "the print view's lists stay";
}

TEST(DesignerFormTest, PrinterSetupWithoutAPrinter)
{
    auto service = std::make_unique<PdfPrintService>(QDir::tempPath());
    service->SetPrinterPresent(false);
    // The service must be installed before the Designer is built. It is removed after Run so later
    // tests get none.
    InstallPrintService(std::move(service));
    Designer d;
    QStringList texts;
    d.Run(QStringLiteral("TBpageSet"), [&](QWidget *w) {
        if (w->windowTitle() == QStringLiteral("页面设置")) {
            // 5000 is above the spin box's limit, so the value stored is 2000. 900 is kept.
            Find<QSpinBox>(w, QStringLiteral("MEPageWidth"))->setValue(5000);
            Find<QSpinBox>(w, QStringLiteral("MEPageHeight"))->setValue(900);
            Click(w, QStringLiteral("btnOK"));
        } else {
            AnswerBox(w, texts);
        }
    });
    InstallPrintService(nullptr);
    EXPECT_EQ(texts, QStringList{QStringLiteral("未安装打印机")});
    EXPECT_EQ(d.Tmpl().Page.PageWidth, 2000) << "the spin edit stops at 2000";
    // Status field 2 shows the stored size as width(W)X height(H).
    EXPECT_EQ(d.form.StatusText(2), QStringLiteral("[无文件名] 页面尺寸:2000(W)X900(H)"));
    EXPECT_TRUE(d.Tmpl().Editing);
}

TEST(DesignerFormTest, FormulaDialog)
{
    Designer d;
    d.Tmpl().Lines[3].BandProPerty = QStringLiteral("总结");
    d.Select({3, 1});
    QStringList messages;
    d.Run(QStringLiteral("SBCaculate"), [&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            messages << MessageBoxText(box);
            box->accept();
            return;
        }
        auto *memo = Find<QPlainTextEdit>(w, QStringLiteral("MemoFul"));
        // OK stays disabled while the formula is empty.
        EXPECT_FALSE(Find<QPushButton>(w, QStringLiteral("BtEnsure"))->isEnabled());
        Click(w, QStringLiteral("BTSum"));
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("求和()"));
        // Caret position 3 lies between the parentheses of the three-character text.
        EXPECT_EQ(memo->textCursor().position(), 3) << "the caret between the parentheses";
        Find<QListWidget>(w, QStringLiteral("LBField"))->setCurrentRow(0);
        emit Find<QListWidget>(w, QStringLiteral("LBField"))
            ->itemClicked(Find<QListWidget>(w, QStringLiteral("LBField"))->item(0));
        Click(w, QStringLiteral("BTC"));
        Click(w, QStringLiteral("BT2"));
        Click(w, QStringLiteral("BT2"));
        Click(w, QStringLiteral("RzBitBtn12"));
        // The formula holds the field's shown name. The stored form below uses its stored name.
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("求和(主表|金额*2)"));
        Shot(w, "formula.png");
        Click(w, QStringLiteral("btnOK"));
    });
    EXPECT_TRUE(messages.isEmpty());
    const TReportCell &cell = d.Tmpl().Cell({3, 1});
    // The cell keeps the formula with stored names, and its shown text becomes a fixed
    // placeholder.
    EXPECT_EQ(cell.CellPrintProperty, PrintProperty::Calculation);
    EXPECT_EQ(cell.CellPrintContain, QStringLiteral("求和(M.AMT*2)"));
    EXPECT_EQ(cell.CellText, QStringLiteral("[计算]"));

    d.Run(QStringLiteral("SBCaculate"), [&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            messages << MessageBoxText(box);
            box->accept();
            return;
        }
        EXPECT_EQ(Find<QPlainTextEdit>(w, QStringLiteral("MemoFul"))->toPlainText(),
                  QStringLiteral("求和(主表|金额*2)"))
            << "reopened, the formula shows field Displays";
        // Unbalanced parentheses are refused with a message box, and the dialog stays open.
        SetText(w, QStringLiteral("MemoFul"), QStringLiteral("(1+2"));
        Click(w, QStringLiteral("btnOK"));
        EXPECT_TRUE(w->isVisible()) << "a refused formula keeps the dialog open";
        Click(w, QStringLiteral("btnCancel"));
    });
    EXPECT_EQ(messages, QStringList{QStringLiteral("括号不能匹配！")});
    // Cancel leaves the formula saved earlier.
    EXPECT_EQ(cell.CellPrintContain, QStringLiteral("求和(M.AMT*2)")) << "cancel changes nothing";
}

TEST(DesignerFormTest, BorderDiagonalAndAllPropertiesDialogs)
{
    Designer d;
    d.Select({0, 1});
    d.Run(QStringLiteral("SBCell"), [](QWidget *w) {
        // Clear-all unchecks all four sides. Select-all then checks them, and the top is unticked
        // again.
        Click(w, QStringLiteral("btnClearAll"));
        for (const char *name : {"LeftLine", "TopLine", "RightLine", "BottomLine"})
            EXPECT_FALSE(Find<QCheckBox>(w, QLatin1String(name))->isChecked());
        Click(w, QStringLiteral("btnSelectAll"));
        Find<QCheckBox>(w, QStringLiteral("TopLine"))->setChecked(false);
        Find<QSpinBox>(w, QStringLiteral("BottomLineWidth"))->setValue(5);
        Shot(w, "borders.png");
        Click(w, QStringLiteral("btnOK"));
    });
    const TReportCell &cell = d.Tmpl().Cell({0, 1});
    EXPECT_TRUE(cell.LeftLine && !cell.TopLine && cell.RightLine && cell.BottomLine);
    // The width of 5 is stored as 1.
    EXPECT_EQ(cell.BottomLineWidth, 1) << "widths stop at 1";

    // Several diagonal bits are set first, so OK with no boxes ticked must clear them all.
    d.Tmpl().Cell({0, 1}).Diagonal = 0x707;
    d.Run(QStringLiteral("SBDiganoal"), [](QWidget *w) { Click(w, QStringLiteral("btnOK")); });
    EXPECT_EQ(cell.Diagonal, 0u) << "no ticks clear every diagonal";

    d.Tmpl().Cell({0, 1}).Diagonal = 1;
    // With OK and no changes, the all-properties dialog resets the cell. The checks below list the
    // values it resets to.
    d.Run(QStringLiteral("SBAllSet"), [](QWidget *w) { Click(w, QStringLiteral("btnOK")); });
    EXPECT_TRUE(cell.LeftLine && cell.TopLine && cell.RightLine && cell.BottomLine);
    EXPECT_EQ(cell.TopLineWidth, 1);
    EXPECT_EQ(cell.Diagonal, 0u);
    EXPECT_EQ(cell.LogFont.Face(), QStringLiteral("宋体"));
    EXPECT_EQ(cell.LogFont.Height, -16);
    EXPECT_EQ(cell.LogFont.CharSet, 134);
    EXPECT_EQ(cell.TextColor, 0u);
    EXPECT_EQ(cell.BkColor, 0xFFFFFFu);
    EXPECT_EQ(cell.HorzAlign, 0);
    EXPECT_EQ(cell.VertAlign, 1);
}

TEST(DesignerFormTest, VariableAndDataItemDialogs)
{
    Designer d;
    d.Select({0, 2});
    const QStringList items = SystemItemTexts();
    // Each of the eight system items is set twice, once per last-page flag. The flag picks which
    // of two marks becomes the print property.
    for (int i = 0; i < 8; ++i)
        for (const bool lastPage : {false, true}) {
            d.Run(QStringLiteral("SBAddSys"), [&](QWidget *w) {
                auto *list = Find<QComboBox>(w, QStringLiteral("ComboBox1"));
                list->setCurrentIndex(i);
                Find<QCheckBox>(w, QStringLiteral("CBEndPrint"))->setChecked(lastPage);
                Click(w, QStringLiteral("btnOK"));
            });
            const TReportCell &cell = d.Tmpl().Cell({0, 2});
            EXPECT_EQ(cell.CellPrintContain, QString::fromUtf16(kSystemItems[i].Name));
            EXPECT_EQ(cell.CellPrintProperty, lastPage ? u'^' : u'`');
            // Reopening the dialog preselects the item and the flag stored in the cell.
            d.Run(QStringLiteral("SBAddSys"), [&](QWidget *w) {
                EXPECT_EQ(Find<QComboBox>(w, QStringLiteral("ComboBox1"))->currentIndex(), i) << "preselected";
                EXPECT_EQ(Find<QCheckBox>(w, QStringLiteral("CBEndPrint"))->isChecked(), lastPage);
                Click(w, QStringLiteral("btnCancel"));
            });
        }
    d.Run(QStringLiteral("SBAddVar"), [](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("设置单元格变量"));
        Find<QComboBox>(w, QStringLiteral("ComboBox1"))->setCurrentIndex(0);
        Click(w, QStringLiteral("btnOK"));
    });
    // The variable's shown name in brackets becomes the text, and its stored name becomes the
    // print content.
    EXPECT_EQ(d.Tmpl().Cell({0, 2}).CellText, QStringLiteral("[公司名称]"));
    EXPECT_EQ(d.Tmpl().Cell({0, 2}).CellPrintContain, QStringLiteral("CORPNAME"));

    // The line is given a data band first, because the field command is enabled only on data
    // bands.
    d.Tmpl().Lines[2].BandProPerty = QStringLiteral("内容");
    d.Select({2, 2});
    d.Run(QStringLiteral("SBAddField"), [](QWidget *w) {
        Find<QComboBox>(w, QStringLiteral("ComboBox1"))->setCurrentIndex(1);
        Find<QCheckBox>(w, QStringLiteral("IsCapitalization"))->setChecked(true);
        SetText(w, QStringLiteral("Edit1"), QStringLiteral("#0.00"));
        Click(w, QStringLiteral("btnOK"));
    });
    const TReportCell &field = d.Tmpl().Cell({2, 2});
    // Item 1 is the detail field. Its print content keeps only the part after the first period of
    // its stored name, and the property is 'D'.
    EXPECT_EQ(field.CellPrintProperty, u'D');
    EXPECT_EQ(field.CellPrintContain, QStringLiteral("QTY"));
    EXPECT_EQ(field.CellText, QStringLiteral("[明细|数量]"));
    EXPECT_EQ(field.PrintFormat, QStringLiteral("#0.00"));
    EXPECT_TRUE(field.ValueOrText);
    // The format, the value flag and capitalization all reach the same cell as the item.
    EXPECT_TRUE(field.Capitalization) << "all results go to the cell the item goes to";
}

TEST(DesignerFormTest, SplitPageLineAndBarCodeDialogs)
{
    THorizontalSplitFrm split;
    auto *count = Find<QSpinBox>(&split, QStringLiteral("spnVSplitCount"));
    EXPECT_EQ(count->value(), 2);
    count->setValue(1);
    // The split count is held between 2 and 50: 1 gives 2 and 99 gives 50.
    EXPECT_EQ(split.Count(), 2);
    count->setValue(99);
    EXPECT_EQ(split.Count(), 50);

    TPageFaceFrm page;
    page.SetValues({{0, 200, 20, 20}, false, 0, 0});
    const PageFace face = page.Values();
    // The margins come back adjusted: 0 becomes 1 and 200 becomes 100. Zero data lines and zero
    // tables per page both become 1.
    EXPECT_EQ(face.Margins.Left, 1);
    EXPECT_EQ(face.Margins.Top, 100);
    EXPECT_EQ(face.DataLine, 1) << "no 0 data lines";
    EXPECT_EQ(face.TablePerPage, 1);

    Designer d;
    d.Select({1, 1});
    d.Run(QStringLiteral("BarCodeSpeedButton"), [](QWidget *w) {
        auto *step = Find<QLineEdit>(w, QStringLiteral("edtBarCodeStepHE"));
        // A stored step of 0 is shown as 1.
        EXPECT_EQ(step->text(), QStringLiteral("1")) << "a step of 0 shows 1";
        step->clear();
        // Letters typed into the step field are ignored, and only "3" is kept.
        QTest::keyClicks(step, QStringLiteral("a3x"));
        EXPECT_EQ(step->text(), QStringLiteral("3")) << "digits only";
        Click(w, QStringLiteral("btnOK"));
    });
    EXPECT_EQ(d.Tmpl().Cell({1, 1}).CellType, TCellType::IsBarCode);
    EXPECT_EQ(d.Tmpl().Cell({1, 1}).BarCodeStep, 3);
    d.Tmpl().Cell({1, 2}).CellType = TCellType::IsText;
    d.Select({1, 2});
    d.Run(QStringLiteral("BarCodeSpeedButton"), [](QWidget *w) {
        Find<QLineEdit>(w, QStringLiteral("edtBarCodeStepHE"))->clear();
        Click(w, QStringLiteral("btnOK"));
    });
    // Leaving the step empty makes OK change nothing, so the cell stays text.
    EXPECT_EQ(d.Tmpl().Cell({1, 2}).CellType, TCellType::IsText) << "an empty step changes nothing";

    // The line dialog works on the line of the current cell, {1,2}.
    d.Run(QStringLiteral("PMLineProperty"), [](QWidget *w) {
        EXPECT_TRUE(Find<QRadioButton>(w, QStringLiteral("BandRadioButton"))->isChecked()) << "表首 is a Band line";
        Find<QRadioButton>(w, QStringLiteral("VarRadioButton"))->setChecked(true);
        Find<QCheckBox>(w, QStringLiteral("CbIsFixRowHeight"))->setChecked(true);
        Click(w, QStringLiteral("btnOK"));
    });
    EXPECT_EQ(d.Tmpl().Lines[1].BandPrintProPerty, QStringLiteral("Var"));
    EXPECT_TRUE(d.Tmpl().Lines[1].FixRowHeight) << "both results on the current cell's line";
}

TEST(DesignerFormTest, CopyAndPaste)
{
    Designer d;
    // With no selection, paste shows the no-cell message. With a cell selected but nothing copied,
    // it pastes nothing and leaves the template unedited.
    EXPECT_EQ(d.Run(QStringLiteral("PMPasteCell")),
              QStringList{QStringLiteral("您没有选择单元格，请选择要操作的单元格，再进行操作!")});
    d.Select({0, 1});
    EXPECT_TRUE(d.Run(QStringLiteral("PMPasteCell")).isEmpty());
    EXPECT_FALSE(d.Tmpl().Editing) << "nothing copied: nothing pasted";

    d.Select({2, 1});
    d.Run(QStringLiteral("PMCopyCell"));
    d.Select({0, 1});
    d.Run(QStringLiteral("PMPasteCell"));
    EXPECT_EQ(d.Tmpl().Cell({0, 1}).CellPrintContain, QStringLiteral("AMT"));
    // The pasted text differs from the field's hand-over name.
    EXPECT_EQ(d.Tmpl().Cell({0, 1}).CellText, QStringLiteral("[金额]"));
    // The copied line is inserted above the current line, so the line count goes from four to five
    // and {0,1} now holds the pasted copy.
    d.Run(QStringLiteral("PMPasteLine"));
    ASSERT_EQ(d.Tmpl().Lines.size(), 5u);
    EXPECT_EQ(d.Tmpl().Cell({0, 1}).CellPrintContain, QStringLiteral("AMT")) << "the copied line goes above";

    QStringList texts;
    ModalAnswer keep([&](QWidget *w) { AnswerBox(w, texts, false); });
    // Esc asks the same close question. The No answer keeps the form open.
    QTest::keyClick(&d.form, Qt::Key_Escape);
    keep.Stop();
    EXPECT_EQ(texts, QStringList{QStringLiteral("报表格式已更改,是否放弃保存关闭?")}) << "Esc asks as well";
    EXPECT_TRUE(d.form.isVisible());
}

TEST(DesignerFormTest, TheBarsFollowQZReportIni)
{
    QTemporaryDir config;
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    // The configuration location is pointed at a temporary folder, so the form reads the ini file
    // written below.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // ToolBar=0 hides the tool bar, Fonts=1 leaves the font bar shown, and StatusBar=2 hides the
    // status bar, as checked next.
    const QByteArray written = QStringLiteral("[其他]\r\nToolBar=0\r\nFonts=1\r\nStatusBar=2\r\n").toUtf8();
    QFile ini(config.filePath(QStringLiteral("QZReport.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(written);
    ini.close();
    {
        Designer d;
        EXPECT_FALSE(Find<QWidget>(&d.form, QStringLiteral("ControlBarTool"))->isVisible());
        EXPECT_TRUE(Find<QWidget>(&d.form, QStringLiteral("pnlArrBar"))->isVisible());
        EXPECT_FALSE(Find<QWidget>(&d.form, QStringLiteral("StatusBar1"))->isVisible());
        EXPECT_FALSE(Find<QAction>(&d.form, QStringLiteral("MIToolBar"))->isChecked());
        // Toggling the menu item shows the tool bar again, but the inner block must close before
        // the file is read back.
        Click(&d.form, QStringLiteral("MIToolBar"));
        EXPECT_TRUE(Find<QWidget>(&d.form, QStringLiteral("ControlBarTool"))->isVisible());
    }
    // The designer is destroyed by now, and the file must still hold the same bytes.
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), written) << "the file is never written";
    // The environment variable is restored, or unset if it was empty before, so later tests see
    // the usual configuration.
    if (before.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", before);
}
