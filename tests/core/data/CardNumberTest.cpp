// The member card number on the simulated reader: the key choice, the
// ICLENGTH rules and the calls a read and a write make.
#include "core/data/CardNumber.h"
#include "core/data/Config.h"
#include "core/data/Globals.h"
#include "support/SimulatedCardReaderHome.h"

#include <gtest/gtest.h>

namespace {

struct CardNumberTest : ::testing::Test {
    // Members initialise in declaration order, so field is built before its reader pointer is
    // copied.
    SimulatedCardReaderHome field{QStringLiteral("0C0FFEE0")};
    SimulatedCardReader *reader = field.reader;

    void SetUp() override
    {
        // ICPass starts empty so the key falls through to the later sources, and ICLENGTH 8 is the
        // length most cases assume.
        ASSERT_GT(ReaderHandle(), 0);
        AccOpt.Insert(QStringLiteral("ICPass"), QString());
        AccOpt.Insert(QStringLiteral("ICLENGTH"), 8);
    }

    // Block 62 is the block the reads and writes use (see the journal), so this stores a number on
    // the card without the reader calls.
    void PutBlock(const QString &text)
    {
        QStringList blocks = reader->CardBlocks(QStringLiteral("0C0FFEE0"));
        blocks[62] = text;
        ASSERT_TRUE(reader->SaveCardBlocks(QStringLiteral("0C0FFEE0"), blocks));
    }
    void SetSectorKey(const QString &key)
    {
        QStringList blocks = reader->CardBlocks(QStringLiteral("0C0FFEE0"));
        // Replaces the first 12 hex digits of block 63 and keeps the rest, so reads must then
        // authenticate with the new key.
        blocks[63] = key + blocks[63].mid(12);
        ASSERT_TRUE(reader->SaveCardBlocks(QStringLiteral("0C0FFEE0"), blocks));
    }
};

}

// Shorter numbers are padded on the left with zeros. A 32-digit block keeps its last `length`
// digits, and length 0 gives empty.
TEST_F(CardNumberTest, NormalisesToIcLength)
{
    struct Case {
        QString block;
        int length;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("123"), 8, QStringLiteral("00000123")},
        {QStringLiteral("12345678"), 8, QStringLiteral("12345678")},
        {QStringLiteral("00000000000000000000000012345678"), 8, QStringLiteral("12345678")},
        {QStringLiteral("00000000000000000000000000000000"), 6, QStringLiteral("000000")},
        {QStringLiteral("00000000000000000000000012345678"), 0, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormaliseCardNo(c.block, c.length), c.expected) << c.block.toStdString() << " " << c.length;
}

TEST_F(CardNumberTest, AWrittenNumberReadsBackWithItsZerosAndEachCallBeepsOnce)
{
    AccOpt.Insert(QStringLiteral("ICLENGTH"), 10);
    // With ICLENGTH 10, 12345 is stored as 27 zeros and its 5 digits, filling the block's 32 hex
    // digits.
    ASSERT_TRUE(WriteCardNo(QStringLiteral("12345")));
    EXPECT_EQ(reader->CardBlocks(QStringLiteral("0C0FFEE0")).at(62),
              QString(27, QLatin1Char('0')) + QStringLiteral("12345"));
    // Each call loads the key, selects the card, authenticates sector 15, then reads or writes
    // block 62 and beeps once, so two calls give two beeps.
    EXPECT_EQ(reader->Journal(),
              (QStringList{QStringLiteral("rf_load_key_hex mode=0 sector=15"), QStringLiteral("rf_card mode=1"),
                           QStringLiteral("rf_authentication mode=0 sector=15"),
                           QStringLiteral("rf_write_hex block=62"), QStringLiteral("rf_beep 5")}));
    reader->ClearJournal();
    EXPECT_EQ(ReadCardNo(), QStringLiteral("0000012345"));
    EXPECT_EQ(reader->Journal(),
              (QStringList{QStringLiteral("rf_load_key_hex mode=0 sector=15"), QStringLiteral("rf_card mode=1"),
                           QStringLiteral("rf_authentication mode=0 sector=15"), QStringLiteral("rf_read_hex block=62"),
                           QStringLiteral("rf_beep 5")}));
    EXPECT_EQ(reader->Beeps(), 2);

    AccOpt.Insert(QStringLiteral("ICLENGTH"), 4);   // read at every call
    // Only the last 4 digits of the stored 0000012345 remain.
    EXPECT_EQ(ReadCardNo(), QStringLiteral("2345"));
}

TEST_F(CardNumberTest, AnEmptyFieldReadsNothingAndDoesNotBeep)
{
    // An empty serial leaves no card in the field, so no call gets as far as a beep.
    reader->PlaceCard(QString());
    EXPECT_TRUE(ReadCardNo().isEmpty());
    EXPECT_FALSE(WriteCardNo(QStringLiteral("1")));
    EXPECT_EQ(reader->Beeps(), 0);
}

TEST_F(CardNumberTest, RefusesNumbersThatWouldReadBackAsAnotherNumber)
{
    // Each of these would change or lose digits on the way back: too long for ICLENGTH 8,
    // containing spaces or other non-digits, or empty.
    for (const QString &number : {QStringLiteral("123456789"), QStringLiteral("12 34"), QStringLiteral(" 1234"),
                                  QStringLiteral("12-4"), QStringLiteral("卡号"), QString()})
        EXPECT_FALSE(WriteCardNo(number)) << number.toStdString();
    AccOpt.Insert(QStringLiteral("ICLENGTH"), 0);
    EXPECT_FALSE(WriteCardNo(QStringLiteral("1")));
    // Block 62 stays all zeros and nothing beeps, so refusals happen before the card is touched.
    EXPECT_EQ(reader->CardBlocks(QStringLiteral("0C0FFEE0")).at(62), QString(32, QLatin1Char('0')));
    EXPECT_EQ(reader->Beeps(), 0);
}

TEST_F(CardNumberTest, TheKeyComesFromTheOptionThenConfigIniThenTheTransportKey)
{
    // With an empty option and no ini entry, the transport key is used.
    EXPECT_EQ(CardKey(), QByteArray(kTransportKey));
    PutBlock(QStringLiteral("00000000000000000000000000000042"));
    SetSectorKey(QStringLiteral("A0A1A2A3A4A5"));
    EXPECT_TRUE(ReadCardNo().isEmpty());   // the transport key no longer opens it

    ASSERT_TRUE(WriteIniString(QStringLiteral("Config.ini"), QStringLiteral("Login"), QStringLiteral("ICPass"),
                               QStringLiteral("A0A1A2A3A4A5")));
    EXPECT_EQ(CardKey(), QByteArray("A0A1A2A3A4A5"));
    EXPECT_EQ(ReadCardNo(), QStringLiteral("00000042"));

    AccOpt.Insert(QStringLiteral("ICPass"), QStringLiteral("B0B1B2B3B4B5"));
    EXPECT_EQ(CardKey(), QByteArray("B0B1B2B3B4B5"));
    EXPECT_TRUE(ReadCardNo().isEmpty());

    AccOpt.Insert(QStringLiteral("ICPass"), QStringLiteral("A0A1A2A3A4A5FF"));   // not 12 digits: refused
    // The ini key would open the card and read 00000042, so an unusable option is not skipped in
    // favour of the ini key; the read and the write both fail.
    EXPECT_TRUE(ReadCardNo().isEmpty());
    EXPECT_FALSE(WriteCardNo(QStringLiteral("1")));
}
