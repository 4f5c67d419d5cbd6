// The input box, the cancel remark, the wait window and the picture viewer.
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/ui/BaseForm.h"
#include "platform/ui/DataEditors.h"
#include "screens/Wait.h"
#include "screens/forms/F_ImgView.h"
#include "support/FormDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The mode flags are QVariants so that an unset value (an invalid QVariant) can be put into Param.
struct InputCase {
    // Only one entry is filled, chosen by number. After the dialog closes, result is compared with
    // Param "Text".
    QVariant number, integer, must, text;
    QString typed;   // typed into the text entry (text mode)
    double value;   // put into the number entry (number mode)
    QString refusal;   // the warning, empty when accepted
    QVariant result;
};

// Opens the input box, enters the value, presses OK (answering the
// expected warning and cancelling then); the warning shown.
QString RunInput(const InputCase &c)
{
    Param.Insert("Caption", "输入");
    Param.Insert("Lbl", "数量：");
    Param.Insert("bNumber", c.number);
    Param.Insert("bInteger", c.integer);
    Param.Insert("MustInput", c.must);
    Param.Insert("Text", c.text);
    // Shared, so the warning box handler can write into the string that RunInput returns after
    // both handlers have finished.
    auto warning = std::make_shared<QString>();
    ModalAnswer dialog([c, warning](QWidget *form) {
        EXPECT_EQ(form->windowTitle(), "输入");
        EXPECT_EQ(Find<QLabel>(form, "lblInput")->text(), "数量：");
        if (c.number.toBool())
            KeyIn(form, "edtInput1", QString::number(c.value));
        else
            SetText(form, "edtInput", c.typed);
        if (c.refusal.isEmpty())
            return Click(form, "btnOk");
        // Armed before OK is pressed, so the warning box that OK opens is caught, its text is
        // kept, and the box is accepted.
        ModalAnswer box([warning](QWidget *w) {
            *warning = MessageBoxText(w);
            static_cast<QDialog *>(w)->accept();
        });
        Click(form, "btnOk");
        // A refused entry keeps the input box open. Cancel then ends it with result 2.
        EXPECT_TRUE(form->isVisible());
        Click(form, "btnCancel");
    });
    ShowFormModal("TfrmF_Input");
    EXPECT_TRUE(dialog.answered());
    return *warning;
}

}   // namespace

TEST(SmallDialogs, TheInputBoxAnswersByModeAndRefusesMissingEntries)
{
    // In number mode, 0 is refused when input is required. Integer mode returns 7 as a qint64.
    // When input is not required, 2.5 is returned. In text mode, blanks are refused when input is
    // required, and " a " is returned with its blanks. A refused case leaves Text holding its
    // starting value ("0" or "").
    const QList<InputCase> cases{
        {true, false, true, "0", "", 0, "请输入正确的数据！", "0"},
        {true, true, true, "5", "", 7, "", QVariant(qint64(7))},
        {true, false, false, "x", "", 2.5, "", 2.5},
        {false, false, true, "", "   ", 0, "请输入数据！", ""},
        {false, QVariant(), true, "", " a ", 0, "", " a "},
    };
    for (const InputCase &c : cases) {
        EXPECT_EQ(RunInput(c), c.refusal) << c.typed.toStdString() << c.value;
        // 1 when the box closed through OK, 2 after Cancel.
        EXPECT_EQ(Param.GetInteger("ModalResult"), c.refusal.isEmpty() ? 1 : 2);
        EXPECT_EQ(Param.GetValue("Text"), c.result);
    }
}

TEST(SmallDialogs, TheCancelRemarkStartsEmptyAndCancelKeepsNoEarlierRemark)
{
    // An earlier remark is put in first. Escape must still leave CancelRemark empty, so the form
    // clears it when it opens.
    Param.Insert("CancelRemark", "上一张单据");
    ModalAnswer cancel([](QWidget *form) { QTest::keyClick(form, Qt::Key_Escape); });
    ShowFormModal("TfrmF_CancelBillRemark");
    EXPECT_TRUE(cancel.answered());
    EXPECT_EQ(Param.GetString("CancelRemark"), "");

    ModalAnswer ok([](QWidget *form) {
        EXPECT_EQ(form->windowTitle(), "撤销单据备注");
        SetText(form, "edtRemark", "录错金额");
        Click(form, "btnOK");
    });
    ShowFormModal("TfrmF_CancelBillRemark");
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Param.GetString("CancelRemark"), "录错金额");

    // Enter in the remark presses 确定.
    ModalAnswer entered([](QWidget *form) {
        KeyIn(form, "edtRemark", "重复录入");
        QTest::keyClick(Find<QWidget>(form, "edtRemark"), Qt::Key_Return);
        // Closes the form only if Return did not, so a failure shows in the expectations below
        // instead of a modal that never ends.
        if (form->isVisible())
            form->close();
    });
    ShowFormModal("TfrmF_CancelBillRemark");
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Param.GetString("CancelRemark"), "重复录入");
}

TEST(SmallDialogs, OneWaitWindowForTwoShowWait)
{
    // HideWait removes the window rather than only hiding it, since WaitWindow then gives nullptr.
    HideWait();
    EXPECT_EQ(WaitWindow(), nullptr);
    ShowWait("");
    QWidget *first = WaitWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(Find<QLabel>(first, "lblInfo")->text(), "正在执行操作，请稍候……");
    // A second ShowWait reuses the same window and takes the new text. A later empty text keeps
    // the last one rather than going back to the default.
    ShowWait("正在导出……");
    EXPECT_EQ(WaitWindow(), first);
    ShowWait("");
    EXPECT_EQ(Find<QLabel>(first, "lblInfo")->text(), "正在导出……");
    // Counts the visible wait windows among all top-level widgets, so a second copy would show up
    // here.
    int windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows += w->objectName() == "frmF_Wait" && w->isVisible();
    EXPECT_EQ(windows, 1);
    HideWait();
    EXPECT_EQ(WaitWindow(), nullptr);
}

TEST(SmallDialogs, ThePictureViewerZoomsAndSavesAPictureThatReadsBack)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    DataSet data;
    QString error;
    // A 40×30 PNG in a blob field is the viewer's data source.
    ASSERT_TRUE(data.Load({{"PIC", FieldType::Blob}}, {{bytes}}, error));

    TfrmF_ImgView viewer;
    viewer.Picture()->SetDataSource(&data);
    EXPECT_EQ(viewer.Picture()->Picture().size(), QSize(40, 30));
    EXPECT_EQ(viewer.Zoom(), 100);
    // Each keypad plus multiplies the zoom by 1.1 and minus divides by it: 100 → 110 → 121, then
    // back to 110.
    QTest::keyClick(&viewer, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(&viewer, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(viewer.Zoom(), 121);
    QTest::keyClick(&viewer, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(viewer.Zoom(), 110);

    QTemporaryDir folder;
    const QString file = folder.filePath("pic.png");
    ASSERT_TRUE(viewer.SavePicture(file));
    const QImage back(file);
    EXPECT_EQ(back.size(), QSize(40, 30));
    // PNG keeps exact colours, so the saved file reads back the same pixel value.
    EXPECT_EQ(back.pixelColor(5, 5), QColor(10, 200, 30));
}
