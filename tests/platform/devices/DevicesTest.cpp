// The card reader and the phone box as the main window finds them when no
// device is attached, and the simulated reader once its folder exists.
#include "platform/devices/CardReader.h"
#include "platform/devices/PhoneBox.h"
#include "support/SimulatedCardReaderHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A simulated reader in a fresh program folder, opened, with a blank card.
struct ReaderFixture : ::testing::Test {
    SimulatedCardReaderHome field{QStringLiteral("A1B2C3D4")};
    SimulatedCardReader *reader = field.reader;

    void SetUp() override { ASSERT_GT(ReaderHandle(), 0); }
};

}

TEST(CardReaderTest, NoFolderMeansNoReaderAndAFileIsNoFolder)
{
    TempProgramFolder home;
    InstallCardReader(std::make_unique<SimulatedCardReader>());
    EXPECT_FALSE(OpenReader());
    EXPECT_EQ(ReaderHandle(), 0);
    CloseReader();  // nothing held, nothing released

    QFile file(home.file(QStringLiteral("CardReader")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(OpenReader());
}

TEST_F(ReaderFixture, OpensOnPortZeroAndReleasesOnClose)
{
    EXPECT_GT(ReaderHandle(), 0);
    EXPECT_TRUE(reader->IsOpen());
    CloseReader();
    EXPECT_FALSE(reader->IsOpen());
    EXPECT_EQ(reader->Journal(), QStringList{QStringLiteral("rf_exit")});
}

TEST_F(ReaderFixture, AReaderThatFailsItsStatusIsReleased)
{
    CloseReader();
    reader->InjectFault(SimulatedCardReader::Fault::Throws);
    EXPECT_FALSE(OpenReader());
    EXPECT_EQ(ReaderHandle(), 0);
    reader->InjectFault(SimulatedCardReader::Fault::NoReader);
    EXPECT_FALSE(OpenReader());
}

TEST_F(ReaderFixture, ABlankCardCarriesTheTransportKeyAndZeroBlocks)
{
    ASSERT_TRUE(LoadCardKey(15, kTransportKey));
    EXPECT_EQ(ReadCardBlock(15, 62), QString(32, QLatin1Char('0')));
    EXPECT_EQ(reader->Beeps(), 0);  // reading a block does not beep
    EXPECT_EQ(reader->Journal(), (QStringList{QStringLiteral("rf_load_key_hex mode=0 sector=15"),
                                              QStringLiteral("rf_card mode=1"),
                                              QStringLiteral("rf_authentication mode=0 sector=15"),
                                              QStringLiteral("rf_read_hex block=62")}));
}

TEST_F(ReaderFixture, WritesOnlyTheAuthenticatedSectorAndNeverATrailer)
{
    ASSERT_TRUE(LoadCardKey(15, kTransportKey));
    EXPECT_TRUE(WriteCardBlock(15, 62, "12AB"));
    EXPECT_EQ(ReadCardBlock(15, 62), QString(28, QLatin1Char('0')) + QStringLiteral("12AB"));
    EXPECT_EQ(reader->Beeps(), 1);
    EXPECT_FALSE(WriteCardBlock(15, 63, "00"));   // the trailer
    EXPECT_FALSE(WriteCardBlock(15, 10, "00"));   // another sector
    EXPECT_TRUE(ReadCardBlock(15, 63).isEmpty());
    EXPECT_EQ(reader->Beeps(), 1);
    EXPECT_EQ(reader->CardBlocks(QStringLiteral("A1B2C3D4")).at(63).left(12), QStringLiteral("FFFFFFFFFFFF"));
}

TEST_F(ReaderFixture, RefusesBadKeysAndDataBeforeAnyCopy)
{
    for (const QByteArray &key : {QByteArray("FFFFFFFFFFF"), QByteArray("FFFFFFFFFFFFF"), QByteArray("FFFFFFFFFFFG"),
                                  QByteArray()})
        EXPECT_FALSE(LoadCardKey(15, key)) << key.constData();
    ASSERT_TRUE(LoadCardKey(15, kTransportKey));
    EXPECT_FALSE(WriteCardBlock(15, 62, QByteArray(33, '1')));
    EXPECT_FALSE(WriteCardBlock(15, 62, "12 4"));
    EXPECT_FALSE(WriteCardBlock(15, 62, "12-4"));
    EXPECT_TRUE(WriteCardBlock(15, 62, QByteArray(32, 'a')));
    EXPECT_FALSE(reader->Journal().join(QLatin1Char(' ')).contains(QLatin1String("FFFFFFFFFFFF")));
}

TEST_F(ReaderFixture, EveryFaultGivesAnEmptyReadAndAFailedWrite)
{
    struct Case {
        const char *name;
        SimulatedCardReader::Fault fault;
        QByteArray key;
        QString onReader;
    };
    const Case cases[] = {
        {"no card", SimulatedCardReader::Fault::NoCard, kTransportKey, QStringLiteral("A1B2C3D4")},
        {"empty field", SimulatedCardReader::Fault::None, kTransportKey, QString()},
        {"wrong key", SimulatedCardReader::Fault::None, "A0A1A2A3A4A5", QStringLiteral("A1B2C3D4")},
        {"read fails", SimulatedCardReader::Fault::ReadFails, kTransportKey, QStringLiteral("A1B2C3D4")},
        {"throws", SimulatedCardReader::Fault::Throws, kTransportKey, QStringLiteral("A1B2C3D4")},
    };
    for (const Case &c : cases) {
        reader->InjectFault(SimulatedCardReader::Fault::None);
        reader->PlaceCard(c.onReader);
        LoadCardKey(15, c.key);
        reader->InjectFault(c.fault);
        EXPECT_TRUE(ReadCardBlock(15, 62).isEmpty()) << c.name;
        if (c.fault != SimulatedCardReader::Fault::ReadFails) {
            EXPECT_FALSE(WriteCardBlock(15, 62, "1")) << c.name;
        }
    }
    reader->InjectFault(SimulatedCardReader::Fault::WriteFails);
    reader->PlaceCard(QStringLiteral("A1B2C3D4"));
    ASSERT_TRUE(LoadCardKey(15, kTransportKey));
    EXPECT_FALSE(WriteCardBlock(15, 62, "1"));
    EXPECT_EQ(reader->Beeps(), 0);
    reader->InjectFault(SimulatedCardReader::Fault::Throws);
    CloseReader();  // a throwing release is swallowed
}

TEST_F(ReaderFixture, ADamagedCardFileReadsNothing)
{
    QFile file(reader->Folder() + QStringLiteral("/A1B2C3D4.card"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringList blocks = reader->CardBlocks(QStringLiteral("SERIAL"));
    blocks[62] = QStringLiteral("not hex at all");
    file.write((QStringList{QStringLiteral("A1B2C3D4")} + blocks).join(QLatin1Char('\n')).toLatin1());
    file.close();
    ASSERT_TRUE(LoadCardKey(15, kTransportKey));
    EXPECT_TRUE(ReadCardBlock(15, 62).isEmpty());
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
