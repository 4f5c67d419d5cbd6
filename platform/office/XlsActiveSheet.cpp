/*
 * Finds which sheet an .xls workbook had active by parsing its compound document in memory.
 * CompoundReader checks the header, gathers the FAT from the header and the DIFAT sectors, and
 * reads the directory chain. It returns the first stream entry whose name matches, following
 * either the FAT or, for a small stream, the mini FAT. WindowTab then walks that stream's BIFF
 * records to the globals' WINDOW1 and takes its itabCur. Each step gives nothing on bad input, and
 * XlsActiveSheet turns any such nothing into sheet 0.
 */
#include "platform/office/XlsActiveSheet.h"

#include <QString>
#include <QStringList>
#include <QtEndian>

#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr quint32 kLastSector = 0xFFFFFFFA;   // above: end of chain, free, FAT or DIFAT marks
constexpr int kDifatInHeader = 109;
constexpr int kDirectoryEntry = 128;
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kWindow1 = 0x003D;
constexpr int kItabCurAt = 10;

// A compound file read from memory; every offset and chain is checked, so a
// damaged file gives nothing rather than a wrong stream.
class CompoundReader {
public:
    explicit CompoundReader(const QByteArray &file) : file_(file) { }

    // The header and the FAT must be read first, since every later chain depends on sectorSize_
    // and fat_. The directory's chain starts at the sector named at header offset 48. Its first
    // entry is the root, which is passed on because it holds the mini stream's chain. Names match
    // without regard to case.
    std::optional<QByteArray> Stream(const QStringList &names)
    {
        if (!ReadHeader() || !ReadFat())
            return std::nullopt;
        const std::optional<QByteArray> directory = Chain(fat_, Get32(48), RegularSector());
        if (!directory)
            return std::nullopt;
        for (qsizetype at = 0; at + kDirectoryEntry <= directory->size(); at += kDirectoryEntry) {
            const QByteArray entry = directory->mid(at, kDirectoryEntry);
            // Byte 66 is the entry's object type, and only type 2, a stream, counts, so a storage
            // or the root with a matching name is skipped.
            if (entry.at(66) == 2 && names.contains(EntryName(entry), Qt::CaseInsensitive))
                return StreamOf(entry, directory->left(kDirectoryEntry));
        }
        return std::nullopt;
    }

private:
    using SectorReader = std::function<std::optional<QByteArray>(quint32)>;

    quint32 Get32(qsizetype at) const { return qFromLittleEndian<quint32>(file_.constData() + at); }
    static quint32 Get32(const QByteArray &bytes, qsizetype at)
    {
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    }

    bool ReadHeader()
    {
        if (file_.size() < 512 || !file_.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
            return false;
        // Header offset 30 holds the sector size as a power of two: 9 gives 512 bytes and 12 gives
        // 4096.
        const quint16 shift = qFromLittleEndian<quint16>(file_.constData() + 30);
        if (shift != 9 && shift != 12)
            return false;
        sectorSize_ = 1 << shift;
        return true;
    }

    SectorReader RegularSector() const
    {
        return [this](quint32 sector) -> std::optional<QByteArray> {
            // Sector n starts after the one-sector header, at (n + 1) × size, so with 512-byte
            // sectors sector 0 is at 512 and sector 3 at 2048. A sector that would run past the
            // end of the file gives nothing.
            const qint64 at = (qint64(sector) + 1) * sectorSize_;
            if (at + sectorSize_ > file_.size())
                return std::nullopt;
            return file_.mid(at, sectorSize_);
        };
    }

    // The FAT sectors listed in the header and the DIFAT chain.
    bool ReadFat()
    {
        const qint64 fatSectors = Get32(44);
        const qint64 sectorsInFile = file_.size() / sectorSize_;
        if (fatSectors > sectorsInFile)
            return false;
        std::vector<quint32> fatSectorIds;
        // Up to 109 FAT sector ids sit in the header from offset 76. Header offset 68 starts the
        // DIFAT chain for any ids beyond those.
        for (int i = 0; i < kDifatInHeader && qint64(fatSectorIds.size()) < fatSectors; ++i)
            fatSectorIds.push_back(Get32(76 + 4 * i));
        // Each DIFAT sector holds sectorSize_/4 − 1 ids and ends with the id of the next DIFAT
        // sector, so a 512-byte sector holds 127 ids. The step bound stops a looping chain, and an
        // end mark reached before all ids are found fails.
        const int perDifat = sectorSize_ / 4 - 1;
        quint32 difat = Get32(68);
        for (qint64 step = 0; qint64(fatSectorIds.size()) < fatSectors; ++step) {
            const std::optional<QByteArray> sector = difat < kLastSector && step < sectorsInFile
                                                         ? RegularSector()(difat)
                                                         : std::nullopt;
            if (!sector)
                return false;
            for (int i = 0; i < perDifat && qint64(fatSectorIds.size()) < fatSectors; ++i)
                fatSectorIds.push_back(Get32(*sector, 4 * i));
            difat = Get32(*sector, 4 * perDifat);
        }
        for (const quint32 id : fatSectorIds) {
            const std::optional<QByteArray> sector = RegularSector()(id);
            if (!sector)
                return false;
            // fat_[n] is the sector after n, and each 512-byte FAT sector adds 128 entries.
            for (int i = 0; i < sectorSize_ / 4; ++i)
                fat_.push_back(Get32(*sector, 4 * i));
        }
        return true;
    }

    // The sectors of a chain in order, up to size bytes (all for a negative
    // size); nothing when the chain leaves the table or loops.
    static std::optional<QByteArray> Chain(const std::vector<quint32> &table, quint32 start, const SectorReader &read,
                                           qint64 size = -1)
    {
        QByteArray bytes;
        quint32 sector = start;
        // Steps are bounded by the table's size, so a chain that loops runs out of steps and gives
        // nothing. When a size is given, the loop ends as soon as enough bytes are in.
        for (size_t step = 0; sector < kLastSector && (size < 0 || bytes.size() < size); ++step) {
            const std::optional<QByteArray> data = step < table.size() && sector < table.size() ? read(sector)
                                                                                                : std::nullopt;
            if (!data)
                return std::nullopt;
            bytes += *data;
            sector = table[sector];
        }
        // A chain that ends short of size is rejected. The slack in the last sector is cut off: a
        // 700-byte stream in 512-byte sectors reads 1024 bytes and keeps 700.
        if (size >= 0 && bytes.size() < size)
            return std::nullopt;
        return size < 0 ? bytes : bytes.left(size);
    }

    static QString EntryName(const QByteArray &entry)
    {
        // The byte length at offset 64 counts the two-byte terminator, so 18 bytes give 8
        // characters. qBound keeps even a damaged length within the name field.
        const int bytes = qFromLittleEndian<quint16>(entry.constData() + 64);
        const int characters = qBound(0, bytes / 2 - 1, 31);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(entry.constData()), characters);
    }

    // A stream below the cutoff lives in the mini stream, the root entry's
    // chain, in 64-byte sectors chained by the mini FAT.
    std::optional<QByteArray> StreamOf(const QByteArray &entry, const QByteArray &root)
    {
        const qint64 size = Get32(entry, 120);
        if (size > file_.size())
            return std::nullopt;
        // Header offset 56 holds the cutoff; a stream at or above it lives in regular sectors.
        if (size >= Get32(56))
            return Chain(fat_, Get32(entry, 116), RegularSector(), size);
        // The mini FAT's chain starts at the sector named at header offset 60. The mini stream is
        // the root entry's own stream, read up to the root's declared size.
        const std::optional<QByteArray> miniFatBytes = Chain(fat_, Get32(60), RegularSector());
        const qint64 miniStreamSize = Get32(root, 120);
        const std::optional<QByteArray> miniStream = miniStreamSize <= file_.size() ? Chain(
                                                         fat_, Get32(root, 116), RegularSector(), miniStreamSize)
                                                                                    : std::nullopt;
        if (!miniFatBytes || !miniStream)
            return std::nullopt;
        std::vector<quint32> miniFat;
        for (qsizetype at = 0; at + 4 <= miniFatBytes->size(); at += 4)
            miniFat.push_back(Get32(*miniFatBytes, at));
        const QByteArray &mini = *miniStream;
        return Chain(
            miniFat, Get32(entry, 116),
            [&mini](quint32 sector) -> std::optional<QByteArray> {
                if ((qint64(sector) + 1) * 64 > mini.size())
                    return std::nullopt;
                return mini.mid(qint64(sector) * 64, 64);
            },
            size);
    }

    // This is a reference, so the array given to the constructor must outlive the reader, as it
    // does in XlsActiveSheet.
    const QByteArray &file_;
    int sectorSize_ = 512;
    std::vector<quint32> fat_;
};

// itabCur of the globals' WINDOW1; nothing when the globals end without one.
std::optional<int> WindowTab(const QByteArray &stream)
{
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        // The first record must be BOF. An EOF ends the globals without a WINDOW1, and a record
        // whose length runs past the stream is damage; each of these gives nothing.
        if ((at == 0 && type != kBof) || type == kEof || at + 4 + length > stream.size())
            return std::nullopt;
        if (type == kWindow1 && length >= kItabCurAt + 2)
            return qFromLittleEndian<quint16>(stream.constData() + at + 4 + kItabCurAt);
        at += 4 + length;
    }
    return std::nullopt;
}

}   // namespace

int XlsActiveSheet(const QByteArray &file)
{
    const std::optional<QByteArray> stream = CompoundReader(file).Stream(
        {QStringLiteral("Workbook"), QStringLiteral("Book")});
    // Any failure, from the header to the records, falls back to 0, the first sheet.
    return stream ? WindowTab(*stream).value_or(0) : 0;
}
