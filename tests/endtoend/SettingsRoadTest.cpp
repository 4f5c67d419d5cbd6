// The settings through the real program on a fresh database: the system
// settings untick the shortcut bar, which AccOpt shows at once and the
// reopened form keeps; the company form keeps a typed full name; the About
// box shows its labels.
#include "RoadSupport.h"
#include "core/data/Globals.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

TEST(SettingsRoad, SettingsCompanyAndAboutFromTheMenu)
{
    LoggedInProgram run;
    ASSERT_TRUE(run.window);
    EXPECT_EQ(AccOpt.GetInteger("ShowBar"), 1);
    OnMenuForm(run.window, "TfrmF_SysSet", [](QWidget *form) {
        Find<QCheckBox>(form, "chkShowBar")->setChecked(false);
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "数据保存成功！");
    });
    EXPECT_EQ(AccOpt.GetInteger("ShowBar"), 0);
    OnMenuForm(run.window, "TfrmF_SysSet", [](QWidget *form) {
        EXPECT_FALSE(Find<QCheckBox>(form, "chkShowBar")->isChecked());
        Click(form, "btnCancel");
    });

    OnMenuForm(run.window, "TfrmF_Corp", [](QWidget *form) {
        SetText(form, "edtName", "岚禾会员店");
        EXPECT_EQ(ClickAndAnswer(form, "btnOK"), "数据保存成功！");
    });
    OnMenuForm(run.window, "TfrmF_Corp", [](QWidget *form) {
        EXPECT_EQ(Find<QLineEdit>(form, "edtName")->text(), "岚禾会员店");
        Click(form, "btnCancel");
    });

    // Without [Corp] in Config.ini: the company just saved and the title's product.
    ASSERT_TRUE(AppInfo.GetString("CorpName").isEmpty());
    OnMenuForm(run.window, "TfrmF_About", [&run](QWidget *form) {
        EXPECT_EQ(form->windowTitle(), "关于");
        EXPECT_EQ(Find<QLabel>(form, "lblCorpName")->text(), "岚禾会员店");
        EXPECT_EQ(Find<QLabel>(form, "lblProductName")->text(), run.window->windowTitle());
        Click(form, "btnOK");
    });
    EXPECT_TRUE(run.Exit());
}
