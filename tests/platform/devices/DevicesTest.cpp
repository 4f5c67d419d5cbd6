// The card reader and the phone box as the main window finds them when no
// device is attached, and the simulated reader once its folder exists.
#include "platform/devices/CardReader.h"
#include "platform/devices/PhoneBox.h"
#include "support/SimulatedCardReaderHome.h"
#include "support/TempProgramFolder.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A simulated reader in a fresh program folder, opened, with a blank card.
struct ReaderFixture : ::testing::Test {
    // The reader pointer is initialised from field, which works because members are built in
    // declaration order. "A1B2C3D4" is the card placed on the reader.
    SimulatedCardReaderHome field{QStringLiteral("A1B2C3D4")};
    SimulatedCardReader *reader = field.reader;

    // Each fixture test starts with the reader already open.
    void SetUp() override { ASSERT_GT(ReaderHandle(), 0); }
};

}

TEST(CardReaderTest, NoFolderMeansNoReaderAndAFileIsNoFolder)
{
    // The fresh program folder has no CardReader folder, so the reader cannot open and the handle
    // stays 0.
    TempProgramFolder home;
    InstallCardReader(std::make_unique<SimulatedCardReader>());
    EXPECT_FALSE(OpenReader());
    EXPECT_EQ(ReaderHandle(), 0);
    CloseReader();   // nothing held, nothing released

    // A plain file named CardReader in place of the folder still makes OpenReader fail.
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
    // After close, the journal holds only the rf_exit entry.
    EXPECT_EQ(reader->Journal(), QStringList{QStringLiteral("rf_exit")});
}

TEST_F(ReaderFixture, AReaderThatFailsItsStatusIsReleased)
{
    CloseReader();
    // The reader is closed first so that OpenReader actually runs under each fault. Both faults
    // make it fail without leaving a handle.
    reader->InjectFault(SimulatedCardReader::Fault::Throws);
    EXPECT_FALSE(OpenReader());
    EXPECT_EQ(ReaderHandle(), 0);
    reader->InjectFault(SimulatedCardReader::Fault::NoReader);
    EXPECT_FALSE(OpenReader());
}

TEST_F(ReaderFixture, ABlankCardCarriesTheTransportKeyAndZeroBlocks)
{
    ASSERT_TRUE(LoadCardKey(15, kTransportKey));
    // An unwritten block reads back as 32 zero hex digits.
    EXPECT_EQ(ReadCardBlock(15, 62), QString(32, QLatin1Char('0')));
    EXPECT_EQ(reader->Beeps(), 0);   // reading a block does not beep
    // Reading a block loads the key, then selects the card, then authenticates the sector, and
    // only then reads, in that order.
    EXPECT_EQ(
        reader->Journal(),
        (QStringList{QStringLiteral("rf_load_key_hex mode=0 sector=15"), QStringLiteral("rf_card mode=1"),
                     QStringLiteral("rf_authentication mode=0 sector=15"), QStringLiteral("rf_read_hex block=62")}));
}

TEST_F(ReaderFixture, WritesOnlyTheAuthenticatedSectorAndNeverATrailer)
{
    ASSERT_TRUE(LoadCardKey(15, kTransportKey));
    EXPECT_TRUE(WriteCardBlock(15, 62, "12AB"));
    // Short data is right-aligned: "12AB" ends up behind 28 zeros, filling the block's 32 hex
    // digits.
    EXPECT_EQ(ReadCardBlock(15, 62), QString(28, QLatin1Char('0')) + QStringLiteral("12AB"));
    EXPECT_EQ(reader->Beeps(), 1);
    EXPECT_FALSE(WriteCardBlock(15, 63, "00"));   // the trailer
    EXPECT_FALSE(WriteCardBlock(15, 10, "00"));   // another sector
    EXPECT_TRUE(ReadCardBlock(15, 63).isEmpty());
    EXPECT_EQ(reader->Beeps(), 1);
    // The trailer's first twelve hex digits are unchanged after the refused write.
    EXPECT_EQ(reader->CardBlocks(QStringLiteral("A1B2C3D4")).at(63).left(12), QStringLiteral("FFFFFFFFFFFF"));
}

TEST_F(ReaderFixture, RefusesBadKeysAndDataBeforeAnyCopy)
{
    // Keys with 11 or 13 digits, a non-hex digit, or no digits at all are refused.
    for (const QByteArray &key :
         {QByteArray("FFFFFFFFFFF"), QByteArray("FFFFFFFFFFFFF"), QByteArray("FFFFFFFFFFFG"), QByteArray()})
        EXPECT_FALSE(LoadCardKey(15, key)) << key.constData();
    ASSERT_TRUE(LoadCardKey(15, kTransportKey));
    // The data may be at most 32 hex digits. Spaces and dashes are refused, and lower-case hex is
    // accepted.
    EXPECT_FALSE(WriteCardBlock(15, 62, QByteArray(33, '1')));
    EXPECT_FALSE(WriteCardBlock(15, 62, "12 4"));
    EXPECT_FALSE(WriteCardBlock(15, 62, "12-4"));
    EXPECT_TRUE(WriteCardBlock(15, 62, QByteArray(32, 'a')));
    // No journal entry contains the twelve-F text, including the entries written while keys were
    // being loaded.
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
    // Each case clears faults, places the card (an empty serial leaves the field empty) and loads
    // the key, and only then injects its fault. This way the fault, not the setup, decides the
    // outcome.
    for (const Case &c : cases) {
        reader->InjectFault(SimulatedCardReader::Fault::None);
        reader->PlaceCard(c.onReader);
        LoadCardKey(15, c.key);
        reader->InjectFault(c.fault);
        EXPECT_TRUE(ReadCardBlock(15, 62).isEmpty()) << c.name;
        // The write is checked under every fault except ReadFails.
        if (c.fault != SimulatedCardReader::Fault::ReadFails) {
            EXPECT_FALSE(WriteCardBlock(15, 62, "1")) << c.name;
        }
    }
    reader->InjectFault(SimulatedCardReader::Fault::WriteFails);
    reader->PlaceCard(QStringLiteral("A1B2C3D4"));
    ASSERT_TRUE(LoadCardKey(15, kTransportKey));
    EXPECT_FALSE(WriteCardBlock(15, 62, "1"));
    // A write that fails does not beep.
    EXPECT_EQ(reader->Beeps(), 0);
    reader->InjectFault(SimulatedCardReader::Fault::Throws);
    CloseReader();   // a throwing release is swallowed
}

TEST_F(ReaderFixture, ADamagedCardFileReadsNothing)
{
    // This rewrites the card file as a serial line followed by one line per block, with block 62
    // made unreadable.
    QFile file(reader->Folder() + QStringLiteral("/A1B2C3D4.card"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringList blocks = reader->CardBlocks(QStringLiteral("SERIAL"));
    blocks[62] = QStringLiteral("not hex at all");
    file.write((QStringList{QStringLiteral("A1B2C3D4")} + blocks).join(QLatin1Char('\n')).toLatin1());
    file.close();
    ASSERT_TRUE(LoadCardKey(15, kTransportKey));
    EXPECT_TRUE(ReadCardBlock(15, 62).isEmpty());
}

// The sink lambda captures this, so a BoxEvents object must stay alive as long as the box may call
// the sink.
struct BoxEvents {
    QVector<QPair<int, int>> seen;
    PhoneBoxDevice::EventSink Sink()
    {
        return [this](int event, int key) { seen.append({event, key}); };
    }
};

TEST(PhoneBoxTest, WithoutItsFolderTheSimulatedBoxNeverAppears)
{
    TempProgramFolder home;
    SimulatedPhoneBox box;
    BoxEvents events;
    // With no PhoneBox folder, the box does not open and no event is sent. Recording fails with
    // kRecordError, but the call is still journalled.
    box.InitWJUsb(0, events.Sink());
    EXPECT_FALSE(box.IsOpen());
    EXPECT_TRUE(events.seen.isEmpty());
    int error = 0;
    EXPECT_EQ(box.PhoneRecordFile(home.file(QStringLiteral("x.mp3")), 11025, 1, 0, error), 0);
    EXPECT_EQ(error, SimulatedPhoneBox::kRecordError);
    EXPECT_EQ(box.Calls().first(), QStringLiteral("InitWJUsb 0"));
}

TEST(PhoneBoxTest, TheBoxAppearsAnswersLikeALineAndJournalsToItsFolder)
{
    TempProgramFolder home;
    QDir(home.path()).mkdir(QStringLiteral("PhoneBox"));
    SimulatedPhoneBox box;
    BoxEvents events;
    box.InitWJUsb(0, events.Sink());
    // The folder's presence is what makes InitWJUsb report Present with key 0.
    ASSERT_EQ(events.seen, (QVector<QPair<int, int>>{{PhoneEvent::Present, 0}}));

    box.Ring(QStringLiteral("13800000000"));
    PhoneBoxDevice::CallIdBuffer buffer{};
    const int length = box.ReadCallId(buffer);
    // The caller number starts at byte 8 of what ReadCallId returns.
    EXPECT_EQ(QByteArray(buffer.data(), length).mid(8), QByteArray("13800000000"));
    box.SendCmd(PhoneCommand::TakeLine);
    box.SendCmd(PhoneCommand::HangUp);
    box.SendCmd(PhoneCommand::HangUp2);
    box.SendCmd(PhoneCommand::TakeLine);   // not ringing: no answer
    // Ring gives CallerId and Ring events. Of the five commands sent, only TakeLine and one
    // hang-up produce events, and the TakeLine sent while no call is ringing adds nothing.
    EXPECT_EQ(
        events.seen.mid(1),
        (QVector<QPair<int, int>>{
            {PhoneEvent::CallerId, 0}, {PhoneEvent::Ring, 0}, {PhoneEvent::LineTaken, 0}, {PhoneEvent::HangUp, 0}}));
    box.SetAnswersLikeLine(false);
    box.SendCmd(PhoneCommand::HangUp2);
    // With SetAnswersLikeLine(false), HangUp2 adds no event, so the count stays at Present plus
    // the four above.
    EXPECT_EQ(events.seen.size(), 5);

    box.SendCmd(PhoneCommand::Dial, "90138");
    // The journal entry lists the command number, the digit count 5 and the digits.
    EXPECT_EQ(box.Calls().last(), QStringLiteral("SendCmd 14 5 90138"));
    EXPECT_TRUE(home.readText(QStringLiteral("PhoneBox/journal")).contains(QStringLiteral("SendCmd 14 5 90138")));
}

TEST(PhoneBoxTest, LinesAppendedToTheEventFileReachTheSink)
{
    TempProgramFolder home;
    QDir(home.path()).mkdir(QStringLiteral("PhoneBox"));
    QFile file(home.file(QStringLiteral("PhoneBox/events")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Lines written before the box opens are skipped, not replayed.
    file.write("11\n");   // before the box opened: not replayed
    file.flush();
    SimulatedPhoneBox box;
    BoxEvents events;
    box.InitWJUsb(0, events.Sink());
    // "12 3" gives event 12 with key 3. The nonsense line is ignored, and a callid line gives
    // event 14 and stores its digits. The trailing "8" has no newline yet, so it is held back.
    file.write("12 3\nnonsense here\ncallid 12150930013900000000\n8");
    file.flush();
    box.ReadEventFile();
    EXPECT_EQ(events.seen, (QVector<QPair<int, int>>{{1, 0}, {12, 3}, {14, 0}}));
    file.write("\n");
    file.flush();
    box.ReadEventFile();
    // Once its newline arrives, the held "8" is delivered as event 8 with key 0.
    EXPECT_EQ(events.seen.last(), (QPair<int, int>{8, 0}));
    PhoneBoxDevice::CallIdBuffer buffer{};
    // The stored caller ID has the 20 digits from the callid line.
    EXPECT_EQ(box.ReadCallId(buffer), 20);
}

TEST(PhoneBoxTest, FaultsOfTheBox)
{
    TempProgramFolder home;
    QDir(home.path()).mkdir(QStringLiteral("PhoneBox"));
    BoxEvents events;
    SimulatedPhoneBox box;
    box.InjectFault(SimulatedPhoneBox::Fault::NoBox);
    box.InitWJUsb(0, events.Sink());
    EXPECT_FALSE(box.IsOpen());
    // NoPresentEvent opens the box without calling the sink, so the earlier NoBox attempt sent
    // nothing either.
    box.InjectFault(SimulatedPhoneBox::Fault::NoPresentEvent);
    box.InitWJUsb(0, events.Sink());
    EXPECT_TRUE(box.IsOpen());
    EXPECT_TRUE(events.seen.isEmpty());

    box.InjectFault(SimulatedPhoneBox::Fault::BadFrameLength);
    PhoneBoxDevice::CallIdBuffer buffer{};
    // Under BadFrameLength, ReadCallId returns a length above 128.
    EXPECT_GT(box.ReadCallId(buffer), 128);

    int error = 0;
    box.InjectFault(SimulatedPhoneBox::Fault::RecordError);
    EXPECT_EQ(box.PhoneRecordFile(home.file(QStringLiteral("a.mp3")), 11025, 1, 0, error), 0);
    EXPECT_NE(error, 0);
    box.InjectFault(SimulatedPhoneBox::Fault::NoFile);
    // Under NoFile, recording returns a handle, but stopping it leaves no file behind.
    const int handle = box.PhoneRecordFile(home.file(QStringLiteral("b.mp3")), 11025, 1, 0, error);
    EXPECT_GT(handle, 0);
    box.PhoneStopRecord(handle);
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("b.mp3"))));
}

TEST(PhoneBoxTest, ARecordingIsAToneAsLongAsTheRecordedTime)
{
    TempProgramFolder home;
    QDir(home.path()).mkdir(QStringLiteral("PhoneBox"));
    QDateTime now(QDate(2026, 12, 5), QTime(10, 0));
    SimulatedPhoneBox box;
    // The box reads time from this clock, so moving now by 2500 ms makes a recording exactly 2.5
    // seconds long.
    box.SetClock([&now] { return now; });
    // The error starts at -1 so the check shows that a successful start sets it to 0.
    int error = -1;
    const QString file = home.file(QStringLiteral("20261205100000.mp3"));
    const int handle = box.PhoneRecordFile(file, 11025, 1, 0, error);
    EXPECT_EQ(error, 0);
    now = now.addMSecs(2500);
    box.PhoneStopRecord(handle);
    // Decoded by LAME's own program, read back by Python's wave module.
    const QString wav = home.file(QStringLiteral("decoded.wav"));
    QProcess lame;
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("--decode"), file, wav});
    ASSERT_TRUE(lame.waitForFinished(kProcessWaitMs));
    ASSERT_EQ(lame.exitCode(), 0) << lame.readAllStandardError().toStdString();
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import wave,sys,array\n"
                                 "w=wave.open(sys.argv[1])\n"
                                 "a=array.array('h',w.readframes(w.getnframes()))\n"
                                 "print(w.getframerate(),w.getnchannels(),w.getnframes(),max(a))"),
                  wav});
    ASSERT_TRUE(python.waitForFinished(kProcessWaitMs));
    // The script prints four values: frame rate, channel count, frame count and peak sample.
    const QStringList values = QString::fromLatin1(python.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    ASSERT_EQ(values.size(), 4) << python.readAllStandardError().toStdString();
    EXPECT_EQ(values[0], QStringLiteral("11025"));
    EXPECT_EQ(values[1], QStringLiteral("1"));
    // The frame count divided by 11025 frames per second must come within 0.1 s of the 2.5 s
    // recorded.
    EXPECT_NEAR(values[2].toDouble() / 11025.0, 2.5, 0.1);   // the recorded time
    // A peak above 6000 in 16-bit samples shows a tone was recorded rather than silence.
    EXPECT_GT(values[3].toInt(), 6000);   // a tone, not silence
}
