// The toast and the cloud notice of the main window.
#include "core/data/Globals.h"
#include "core/shell/forms/F_FormHint.h"
#include "core/shell/forms/F_YunHint.h"
#include "support/FormDriver.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// The toast is checked on its caption in label pnl1, its fixed size and title, and its close
// timer, which runs for 3000 ms from the moment it is shown.
TEST(Toast, ShowsItsCaptionAndClosesItself)
{
    // The caption goes into Param before the toast is built, and the test expects it to appear in
    // label pnl1.
    Param.Insert(QStringLiteral("pnlCaption"), QStringLiteral("设备忙！"));
    // QPointer turns null once the toast deletes itself, which is what the final wait observes.
    QPointer<TfrmF_FormHint> toast = new TfrmF_FormHint;
    toast->show();
    EXPECT_EQ(Find<QLabel>(toast, QStringLiteral("pnl1"))->text(), QStringLiteral("设备忙！"));
    EXPECT_EQ(toast->size(), QSize(321, 178));
    EXPECT_EQ(toast->windowTitle(), QStringLiteral("提示"));
    auto *timer = Find<QTimer>(toast, QStringLiteral("tmr1"));
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3000);
    // Restarting the timer at 1 ms makes it fire at once instead of after three seconds.
    timer->start(1);
    EXPECT_TRUE(WaitFor([&] { return toast.isNull(); }));
}

TEST(CloudNotice, ALabelNoticeShowsItsTextAsAnEscapedLink)
{
    // YunHint holds space-separated Key=Value pairs; the Text carries HTML tags so the test can
    // see them escaped inside the link rather than rendered.
    AppInfo.Insert(QStringLiteral("YunHint"),
                   QStringLiteral("Width=300 Height=120 TYPE=label Text=<b>续费</b> URL=http://127.0.0.1/a?x=1"));
    TfrmF_YunHint notice;
    const QString link = Find<QLabel>(&notice, QStringLiteral("lblLink"))->text();
    EXPECT_TRUE(link.contains(QStringLiteral("&lt;b&gt;续费&lt;/b&gt;"))) << link.toStdString();
    EXPECT_TRUE(link.contains(QStringLiteral("href=\"http://127.0.0.1/a?x=1\""))) << link.toStdString();
    EXPECT_EQ(notice.size(), QSize(300, 120));

    // Without TYPE and Text the notice builds no link, so the label stays empty.
    AppInfo.Insert(QStringLiteral("YunHint"), QStringLiteral("Width=200 Height=100"));
    TfrmF_YunHint empty;
    EXPECT_TRUE(Find<QLabel>(&empty, QStringLiteral("lblLink"))->text().isEmpty());
}
