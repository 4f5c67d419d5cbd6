/*
 * Drives the skin chooser in a throwaway program folder through a modal-answer helper that acts on
 * the form while it is open. Picking a skin applies its style sheet to the whole application at
 * once, but only OK writes the choice to Param and to Config.ini. Skins are .qss files under
 * Skins, and SkinName in AppInfo decides which one the combo starts on. Another test renders the
 * form to a picture and checks its label holds more than a flat fill.
 */
#include "core/data/Config.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "support/FormDriver.h"
#include "support/Shots.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

void WriteSkin(const TempProgramFolder &home, const QString &name, const QByteArray &sheet)
{
    // mkpath succeeds when Skins already exists, so each call can add one more skin file.
    QDir(home.path()).mkpath("Skins");
    QFile file(home.file("Skins/" + name + ".qss"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sheet);
}

}

TEST(SelSkin, PreviewsAtOnceAndStoresOnlyOnOk)
{
    TempProgramFolder home;
    WriteSkin(home, QString::fromUtf8("蓝色"), "QWidget { color: blue; }");
    WriteSkin(home, "Dark", "QWidget { color: white; }");
    AppInfo.Insert("SkinName", "Dark");

    QString previewed;
    // -2 remains only if the answer callback never runs; it becomes 1 when the combo starts on the
    // stored Dark skin and 0 otherwise.
    int selectedAtStart = -2;
    ModalAnswer cancel([&](QWidget *form) {
        auto *combo = Find<QComboBox>(form, "cbxSkin");
        selectedAtStart = combo->currentIndex() >= 0 && combo->currentText() == "Dark" ? 1 : 0;
        combo->setCurrentText(QString::fromUtf8("蓝色"));
        // The sheet is read while the form is still open, so it shows the preview from before
        // Cancel.
        previewed = qApp->styleSheet();
        Click(form, "btnCancel");
    });
    ShowFormModal("TfrmF_SelSkin");
    EXPECT_EQ(selectedAtStart, 1);
    EXPECT_EQ(previewed, "QWidget { color: blue; }");
    // Cancel leaves 2 as the modal result; OK below leaves 1.
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
    // The default none comes back only because Cancel wrote nothing to the ini file.
    EXPECT_EQ(ReadIniString("Config.ini", "Version", "SkinName", "none"), "none");

    ModalAnswer ok([&](QWidget *form) {
        SetText(form, "cbxSkin", QString::fromUtf8("蓝色"));
        Click(form, "btnOK");
    });
    ShowFormModal("TfrmF_SelSkin");
    EXPECT_EQ(Param.GetInteger("ModalResult"), 1);
    EXPECT_EQ(Param.GetString("SkinName"), QString::fromUtf8("蓝色"));
    EXPECT_EQ(ReadIniString("Config.ini", "Version", "SkinName", ""), QString::fromUtf8("蓝色"));
    // Clears the application-wide sheet so later tests do not inherit the blue text.
    qApp->setStyleSheet(QString());
}

// Renders a registered form with Chinese texts to a picture for a person to
// look at, and checks the glyphs were drawn (not empty boxes of one colour).
TEST(SelSkin, ScreenshotShowsChineseText)
{
    TempProgramFolder home;
    const FormRegistry::Entry entry = FindFormClass("TfrmF_SelSkin");
    std::unique_ptr<QDialog> form(entry.create(nullptr));
    form->show();
    Shot(form.get(), "TfrmF_SelSkin.png");
    QLabel *label = form->findChild<QLabel *>();
    ASSERT_TRUE(label);
    const QImage text = label->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            colours.insert(text.pixel(x, y));
    // A blank or single-colour grab gives only a few distinct pixel values; drawn glyphs must
    // raise the count above three.
    EXPECT_GT(colours.size(), 3);
}

// No skin stored yet: the chooser shows the look in use among its skins
// instead of an empty box.
TEST(SelSkin, WithoutAStoredSkinTheLookInUseIsShown)
{
    TempProgramFolder home;
    AppInfo.Insert("SkinName", QString());
    QString shown;
    int skins = 0;
    ModalAnswer look([&](QWidget *form) {
        auto *combo = Find<QComboBox>(form, "cbxSkin");
        shown = combo->currentText();
        skins = combo->count();
        Click(form, "btnCancel");
    });
    ShowFormModal("TfrmF_SelSkin");
    EXPECT_GT(skins, 0);
    // Case is ignored when comparing the combo text with the running style's name.
    EXPECT_EQ(shown.toLower(), qApp->style()->name().toLower());
}
