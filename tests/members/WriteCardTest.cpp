// The card tool offscreen on the simulated reader.
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "support/FormDriver.h"
#include "support/Shots.h"
#include "support/SimulatedCardReaderHome.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

}   // namespace

TEST(WriteCardTest, WritesReadsAndRefusesWhatWouldNotReadBack)
{
    SimulatedCardReaderHome field("1234ABCD");
    // With ICLENGTH at 10, a card number reads back zero-padded to ten characters, so the 12345
    // written below comes back as 0000012345.
    AccOpt.Insert("ICLENGTH", 10);
    AccOpt.Insert("ICPass", "");
    QStringList boxes;
    QString readBack;
    ModalAnswer tool([&](QWidget *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("IC写卡程序"));
        // The box takes 16 characters while ICLENGTH is 10, so the eleven-digit number typed below
        // reaches the write and is refused there, not by the box.
        EXPECT_EQ(Find<QLineEdit>(form, "edtCardNo")->maxLength(), 16);
        boxes << ClickAndAnswer(form, "btnWrite");
        SetText(form, "edtCardNo", "12345");
        boxes << ClickAndAnswer(form, "btnWrite");
        // Clearing first means the text after Read comes from the card, not from what the earlier
        // write left in the box.
        SetText(form, "edtCardNo", "");
        Click(form, "btnRead");
        readBack = Find<QLineEdit>(form, "edtCardNo")->text();
        SetText(form, "edtCardNo", "12345678901");   // longer than ICLENGTH
        boxes << ClickAndAnswer(form, "btnWrite");
        SetText(form, "edtCardNo", "12 45");
        boxes << ClickAndAnswer(form, "btnWrite");
        Shot(form, "TfrmF_WriteCard.png");
        field.reader->PlaceCard("");
        SetText(form, "edtCardNo", "1");
        boxes << ClickAndAnswer(form, "btnWrite");
        form->close();
    });
    ShowFormModal("TfrmF_WriteCard");
    EXPECT_TRUE(tool.answered());
    // There is one message per ClickAndAnswer, in order: empty number, the successful write, too
    // long, holding a space, and written after PlaceCard swapped the card. Clicking Read raises
    // none.
    EXPECT_EQ(boxes, (QStringList{"请输入卡号！", "写卡成功！", "写卡失败！", "写卡失败！", "写卡失败！"}));
    EXPECT_EQ(readBack, "0000012345");
    // Only the successful write and the read beep; refused writes make no sound.
    EXPECT_EQ(field.reader->Beeps(), 2);   // one write, one read
}
