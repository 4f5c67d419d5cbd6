/*
 * Provides the process's card reader and the routines that drive it: a replaceable device, by
 * default a SimulatedCardReader, plus free functions that keep the open handle and the last status
 * in file-level variables. The simulation keeps cards as text files in its folder and follows the
 * device protocol. Init gives handle 1, and LoadKeyHex stores a sector's key. Card selects the
 * card named in OnReader, Authentication checks the stored key against that sector's trailer, and
 * only then can ReadHex or WriteHex reach that sector's blocks. ReadCardBlock and WriteCardBlock
 * select, authenticate and access on every call, so LoadCardKey must already have loaded the
 * sector's key, and every device call is wrapped so that a throw counts as a failure.
 */
#include "platform/devices/CardReader.h"

#include "platform/base/ProgramFolder.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

constexpr int kReaderPort = 0;
constexpr int kReaderBaud = 115200;
constexpr int kSelectAnyCard = 1;
constexpr int kKeyModeA = 0;
constexpr int kBeepDuration = 5;
// 16 sectors of 4 blocks.
constexpr int kBlockCount = 64;
// A block's 16 bytes as two hexadecimal characters each.
constexpr int kBlockChars = 32;

// 0 when no reader is open. The routines pass it to the device without checking it, and the device
// rejects a 0 handle.
int readerHandle = 0;
// Only OpenReader and WriteCardBlock write it; ReadCardBlock and LoadCardKey leave it alone.
int readerStatus = 0;

// Created on first use, so even a first call to InstallCardReader builds the default reader before
// replacing it.
std::unique_ptr<CardReaderDevice> &InstalledCardReader()
{
    static std::unique_ptr<CardReaderDevice> device;
    if (!device)
        device = std::make_unique<SimulatedCardReader>();
    return device;
}

// The last block of each sector: 3, 7, ..., 63.
bool IsTrailer(int block)
{
    return block % 4 == 3;
}

// 12 + 8 + 12 characters, exactly one 32-character block.
QString BlankTrailer()
{
    return QString::fromLatin1(kTransportKey) + QStringLiteral("FF078069") + QString::fromLatin1(kTransportKey);
}

// Block 0 takes the serial's first 8 characters, left-padded with zeros to 8 and then zero-filled
// to 32. For example, "1A2B" gives "00001A2B" followed by 24 zeros. Trailers get BlankTrailer and
// every other block is zeros.
QStringList BlankCard(const QString &serial)
{
    QStringList blocks;
    for (int block = 0; block < kBlockCount; ++block) {
        if (IsTrailer(block))
            blocks << BlankTrailer();
        else if (block == 0)
            blocks << serial.left(8).rightJustified(8, QLatin1Char('0')).leftJustified(kBlockChars, QLatin1Char('0'));
        else
            blocks << QString(kBlockChars, QLatin1Char('0'));
    }
    return blocks;
}

}

// An empty text passes, so callers that need a length check it themselves.
bool IsHexText(const QByteArray &text)
{
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

SimulatedCardReader::SimulatedCardReader(QString folder) : folder_(std::move(folder)) { }

QString SimulatedCardReader::Folder() const
{
    // An empty folder_ means the program folder's CardReader folder.
    return folder_.isEmpty() ? ProgramPath(QStringLiteral("CardReader")) : folder_;
}

QString SimulatedCardReader::CardFile(const QString &serial) const
{
    return Folder() + QStringLiteral("/") + serial + QStringLiteral(".card");
}

QString SimulatedCardReader::CardInField() const
{
    QFile file(Folder() + QStringLiteral("/OnReader"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The whole file, trimmed, is the serial. Non-hexadecimal text counts as no card, and an empty
    // file gives an empty serial, which also counts as no card.
    const QString serial = QString::fromLatin1(file.readAll()).trimmed();
    return IsHexText(serial.toLatin1()) ? serial : QString();
}

void SimulatedCardReader::PlaceCard(const QString &serial)
{
    QFile file(Folder() + QStringLiteral("/OnReader"));
    // If the file cannot be opened, the card in the field stays as it was.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(serial.toLatin1());
}

// The first non-empty line is dropped as the serial without being compared with serial, and blank
// lines are skipped. Missing lines at the end become zero blocks, even at trailer positions, and
// lines past 64 are dropped. Block contents are not checked here; ReadHex does that.
QStringList SimulatedCardReader::CardBlocks(const QString &serial)
{
    QFile file(CardFile(serial));
    if (!file.open(QIODevice::ReadOnly))
        return BlankCard(serial);
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst();   // the serial
    for (QString &line : lines)
        line = line.trimmed();
    while (lines.size() < kBlockCount)
        lines << QString(kBlockChars, QLatin1Char('0'));
    return lines.mid(0, kBlockCount);
}

bool SimulatedCardReader::SaveCardBlocks(const QString &serial, const QStringList &blocks)
{
    QFile file(CardFile(serial));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Writes the serial line, then one block per line, newline-terminated: the layout CardBlocks
    // reads back.
    file.write((QStringList{serial} + blocks).join(QLatin1Char('\n')).toLatin1() + '\n');
    return file.error() == QFile::NoError;
}

// Each call is journalled before any check, so rejected calls show too. The Throws fault makes
// every call that passes here throw; Init does not pass here. The handle must be the one Init gave
// and not yet cleared by Exit.
bool SimulatedCardReader::Usable(int handle, const QString &call)
{
    journal_ << call;
    if (fault_ == Fault::Throws)
        throw std::runtime_error("card reader library failed");
    return handle > 0 && handle == handle_;
}

int SimulatedCardReader::Init(int port, int baud)
{
    journal_ << QStringLiteral("rf_init port=%1 baud=%2").arg(port).arg(baud);
    if (fault_ == Fault::NoReader || !QDir(Folder()).exists())
        return -1;
    // The answer is always 1, so opening the reader again gives the same handle.
    handle_ = 1;
    return handle_;
}

int SimulatedCardReader::GetStatus(int handle)
{
    return Usable(handle, QStringLiteral("rf_get_status")) ? 0 : kFailed;
}

void SimulatedCardReader::Exit(int handle)
{
    // A wrong handle leaves the reader open.
    if (Usable(handle, QStringLiteral("rf_exit")))
        handle_ = 0;
}

int SimulatedCardReader::LoadKeyHex(int handle, int keyMode, int sector, const Key &key)
{
    if (!Usable(handle, QStringLiteral("rf_load_key_hex mode=%1 sector=%2").arg(keyMode).arg(sector)))
        return kFailed;
    // Only key mode A and sectors 0 to 15 are taken. The key's characters are not checked here;
    // LoadCardKey checks them.
    if (sector < 0 || sector >= 16 || keyMode != kKeyModeA)
        return kFailed;
    // Stored uppercased, like the trailer text it is compared with, so the case of hex letters
    // does not matter.
    keys_[sector] = QByteArray(key.data(), int(key.size())).toUpper();
    return 0;
}

int SimulatedCardReader::Card(int handle, int mode, std::uint32_t &serial)
{
    // Cleared before any check, so a failed select also drops the previous card and its
    // authentication.
    selected_.clear();
    authenticatedSector_ = -1;
    if (!Usable(handle, QStringLiteral("rf_card mode=%1").arg(mode)) || fault_ == Fault::NoCard)
        return kFailed;
    selected_ = CardInField();
    if (selected_.isEmpty())
        return kFailed;
    // The serial's last 8 hex characters: "00001A2B" gives 0x1A2B, that is 6699.
    serial = selected_.right(8).toUInt(nullptr, 16);
    return 0;
}

int SimulatedCardReader::Authentication(int handle, int keyMode, int sector)
{
    // Reset first, so a failed attempt also withdraws the sector authenticated before.
    authenticatedSector_ = -1;
    if (!Usable(handle, QStringLiteral("rf_authentication mode=%1 sector=%2").arg(keyMode).arg(sector)))
        return kFailed;
    if (selected_.isEmpty() || sector < 0 || sector >= 16 || keyMode != kKeyModeA || keys_[sector].isEmpty())
        return kFailed;
    // The first 12 characters of the sector's trailer, block sector*4+3; sector 2 uses block 11. A
    // blank card's trailers start with the transport key.
    const QString trailerKey = CardBlocks(selected_).at(sector * 4 + 3).left(12).toUpper();
    if (trailerKey.toLatin1() != keys_[sector])
        return kFailed;
    authenticatedSector_ = sector;
    return 0;
}

int SimulatedCardReader::ReadHex(int handle, int block, ReadBuffer &buffer)
{
    if (!Usable(handle, QStringLiteral("rf_read_hex block=%1").arg(block)) || fault_ == Fault::ReadFails)
        return kFailed;
    // The block must lie in the authenticated sector, so sector 2 allows blocks 8, 9 and 10 but
    // refuses its trailer, block 11.
    if (authenticatedSector_ < 0 || block / 4 != authenticatedSector_ || IsTrailer(block))
        return kFailed;
    const QByteArray text = CardBlocks(selected_).at(block).toLatin1();
    if (text.size() != kBlockChars || !IsHexText(text))
        return kFailed;   // a damaged card file
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[kBlockChars] = '\0';
    return 0;
}

int SimulatedCardReader::WriteHex(int handle, int block, const BlockText &data)
{
    if (!Usable(handle, QStringLiteral("rf_write_hex block=%1").arg(block)) || fault_ == Fault::WriteFails)
        return kFailed;
    if (authenticatedSector_ < 0 || block / 4 != authenticatedSector_ || IsTrailer(block))
        return kFailed;
    const QByteArray text(data.data(), int(data.size()));
    if (!IsHexText(text))
        return kFailed;
    // The whole card file is rewritten with one block replaced. For a card without a file, this
    // writes the blank card with that block and so creates the file.
    QStringList blocks = CardBlocks(selected_);
    blocks[block] = QString::fromLatin1(text).toUpper();
    return SaveCardBlocks(selected_, blocks) ? 0 : kFailed;
}

int SimulatedCardReader::Beep(int handle, int duration)
{
    if (!Usable(handle, QStringLiteral("rf_beep %1").arg(duration)))
        return kFailed;
    ++beeps_;
    return 0;
}

// The reference is to the installed object. InstallCardReader destroys that object, so a reference
// kept across it must not be used.
CardReaderDevice &CardReader()
{
    return *InstalledCardReader();
}

// A null device is ignored. The old device is destroyed without Exit, and its handle is dropped so
// it is never passed to the new one.
void InstallCardReader(std::unique_ptr<CardReaderDevice> device)
{
    if (device) {
        InstalledCardReader() = std::move(device);
        readerHandle = 0;
    }
}

int ReaderHandle()
{
    return readerHandle;
}

int ReaderStatus()
{
    return readerStatus;
}

bool OpenReader()
{
    readerHandle = 0;
    try {
        const int handle = CardReader().Init(kReaderPort, kReaderBaud);
        // A failing Init leaves readerStatus as it was.
        if (handle <= 0)
            return false;
        readerHandle = handle;
        readerStatus = CardReader().GetStatus(readerHandle);
    } catch (const std::exception &) {
        // A throw from Init or GetStatus counts as a failed status.
        readerStatus = SimulatedCardReader::kFailed;
    }
    if (readerStatus == 0)
        return true;
    // CloseReader does not clear readerHandle, so it is cleared here after the release.
    CloseReader();
    readerHandle = 0;
    return false;
}

void CloseReader()
{
    // Nothing is released without a handle. readerHandle keeps its value after Exit.
    if (readerHandle == 0)
        return;
    try {
        CardReader().Exit(readerHandle);
    } catch (const std::exception &) {
        // A library that fails while releasing leaves nothing to do.
    }
}

bool LoadCardKey(int sector, const QByteArray &key)
{
    CardReaderDevice::Key buffer{};
    // The key must be exactly 12 hexadecimal characters; an empty key is refused as well.
    if (key.size() != int(buffer.size()) || !IsHexText(key))
        return false;
    std::copy(key.begin(), key.end(), buffer.begin());
    try {
        return CardReader().LoadKeyHex(readerHandle, kKeyModeA, sector, buffer) == 0;
    } catch (const std::exception &) {
        return false;
    }
}

QString ReadCardBlock(int sector, int block)
{
    try {
        std::uint32_t serial = 0;
        CardReaderDevice::ReadBuffer buffer{};
        // The steps run in order and stop at the first nonzero status. Each read selects and
        // authenticates again.
        if (CardReader().Card(readerHandle, kSelectAnyCard, serial) != 0
            || CardReader().Authentication(readerHandle, kKeyModeA, sector) != 0
            || CardReader().ReadHex(readerHandle, block, buffer) != 0)
            return {};
        // The length stops at the terminating zero and never exceeds 32.
        return QString::fromLatin1(buffer.data(), int(qstrnlen(buffer.data(), kBlockChars)));
    } catch (const std::exception &) {
        return {};
    }
}

bool WriteCardBlock(int sector, int block, const QByteArray &data)
{
    CardReaderDevice::BlockText buffer{};
    // Empty data passes and writes a block of 32 zeros.
    if (data.size() > kBlockChars || !IsHexText(data))
        return false;
    // Pads on the left, so "1F" becomes 30 zeros followed by "1F".
    const QByteArray padded = data.rightJustified(kBlockChars, '0');
    std::copy(padded.begin(), padded.end(), buffer.begin());
    try {
        std::uint32_t serial = 0;
        // Each step's status goes into readerStatus as it runs, so after a failure it holds the
        // failing step's status, and after success 0.
        if ((readerStatus = CardReader().Card(readerHandle, kSelectAnyCard, serial)) != 0
            || (readerStatus = CardReader().Authentication(readerHandle, kKeyModeA, sector)) != 0
            || (readerStatus = CardReader().WriteHex(readerHandle, block, buffer)) != 0)
            return false;
    } catch (const std::exception &) {
        // A throw leaves readerStatus at whatever it was last given.
        return false;
    }
    // The buzzer sounds only after a successful write.
    BeepReader();
    return true;
}

void BeepReader()
{
    try {
        CardReader().Beep(readerHandle, kBeepDuration);
    } catch (const std::exception &) {
        // The buzzer's answer is ignored.
    }
}
