// The card reader and the phone box as the main window finds them when no
// device is attached, and the simulated reader once its folder exists.
#include "platform/devices/CardReader.h"
#include "platform/devices/PhoneBox.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(CardReaderTest, ReportsNoReaderWhenNoneIsConfigured)
{
    TempProgramFolder home;
    InstallCardReader(std::make_unique<SimulatedCardReader>());
    EXPECT_FALSE(OpenReader());
    EXPECT_FALSE(CardReader().IsOpen());
    CloseReader();
    EXPECT_FALSE(CardReader().IsOpen());
}

TEST(CardReaderTest, OpensTheSimulatedReaderOfTheProgramFolderAndClosesIt)
{
    TempProgramFolder home;
    InstallCardReader(std::make_unique<SimulatedCardReader>());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("CardReader")));
    EXPECT_TRUE(OpenReader());
    EXPECT_TRUE(CardReader().IsOpen());
    CloseReader();
    EXPECT_FALSE(CardReader().IsOpen());
    CloseReader();  // closing twice is harmless
    EXPECT_FALSE(CardReader().IsOpen());
}

TEST(CardReaderTest, AReaderFolderThatIsAFileIsNoReader)
{
    TempProgramFolder home;
    QFile file(home.file(QStringLiteral("CardReader")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    InstallCardReader(std::make_unique<SimulatedCardReader>());
    EXPECT_FALSE(OpenReader());
}

TEST(PhoneBoxTest, TheDefaultPhoneBoxIsUnavailableAndRefusesEverything)
{
    PhoneBoxDevice &box = PhoneBox();
    QString error;
    EXPECT_FALSE(box.Open(error));
    EXPECT_EQ(error, QStringLiteral("智能语音设备不可用！"));
    EXPECT_FALSE(box.IsOpen());
    EXPECT_FALSE(box.IsAvailable());
    EXPECT_FALSE(box.SendCmd(1));
    EXPECT_FALSE(box.SendCmd(12, QByteArray("x")));
    box.Close();
    EXPECT_FALSE(box.IsOpen());
}
