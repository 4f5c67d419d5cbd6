#include "platform/base/AnsiCodec.h"

#include <gtest/gtest.h>

TEST(AnsiCodec, RoundTripsChineseAndMarksWhatGbkCannotHold)
{
    const QString text = QString::fromUtf8("会员报表 ABC 123");
    const QByteArray gbk = ToAnsi(text);
    EXPECT_EQ(gbk.left(2), QByteArray("\xBB\xE1"));   // 会
    EXPECT_EQ(FromAnsi(gbk), text);
    EXPECT_EQ(ToAnsi(QString::fromUtf8("a😀b")), QByteArray("a??b"));
    EXPECT_EQ(FromAnsi(QByteArray("a\xFF"
                                  "b")),
              QString("a?b"));
    EXPECT_EQ(FromAnsi(QByteArray("\xFF\xBB\xE1\xFF")), QString::fromUtf8("?会?"));
    EXPECT_EQ(FromAnsi(QByteArray("a\xBB")), QString("a?"));   // a character cut after its first byte
    EXPECT_TRUE(ToAnsi(QString()).isEmpty());
}
