/*
 * Writes a minimal compound document holding one stream. The layout is the 512-byte header, then
 * the stream's sectors from sector 0, one directory sector, the FAT sectors and the DIFAT sectors,
 * in that order. Sector numbers are therefore known in advance, and the FAT, the header's DIFAT
 * array and the directory entries are all filled from them. The stream is padded to at least 4096
 * bytes, which matches the mini-stream cutoff written in the header, so no mini FAT or mini stream
 * is needed.
 */
#include "platform/office/CompoundFile.h"

#include <QString>
#include <QtEndian>

namespace {

constexpr int kSector = 512;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr int kHeaderDifat = 109;
constexpr int kEntriesPerSector = kSector / 4;

void Put16(QByteArray &out, int at, quint16 value)
{
    qToLittleEndian(value, out.data() + at);
}
void Put32(QByteArray &out, int at, quint32 value)
{
    qToLittleEndian(value, out.data() + at);
}

int SectorsFor(qint64 bytes)
{
    // Rounds up to whole sectors. For example, 4096 bytes give 8 sectors, and 4097 bytes give 9.
    return int((bytes + kSector - 1) / kSector);
}

QByteArray DirectoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    // Each entry is 128 bytes, and four of them fill one directory sector.
    QByteArray entry(128, '\0');
    const QString shortName = name.left(31);
    for (int i = 0; i < shortName.size(); ++i)
        Put16(entry, 2 * i, shortName.at(i).unicode());
    // The name is stored as UTF-16 and cut to 31 characters. Its length in bytes counts the
    // terminating null, so "Book" gives 2*(4+1)=10.
    Put16(entry, 64, quint16(2 * (shortName.size() + 1)));
    entry[66] = char(type);
    entry[67] = 1;   // black
    // Left and right siblings are free, so each entry stands alone in its red-black tree. Only the
    // root's `child` links to the stream.
    Put32(entry, 68, kFree);
    Put32(entry, 72, kFree);
    Put32(entry, 76, child);
    Put32(entry, 116, start);
    Put32(entry, 120, size);
    return entry;
}

QByteArray UnusedEntry()
{
    QByteArray entry(128, '\0');
    Put32(entry, 68, kFree);
    Put32(entry, 72, kFree);
    Put32(entry, 76, kFree);
    return entry;
}

}   // namespace

QByteArray CompoundFileWithStream(const QString &streamName, QByteArray stream)
{
    // The directory records the padded size, so readers see a stream of at least 4096 bytes.
    const quint32 streamSize = quint32(std::max<qsizetype>(stream.size(), 4096));
    stream.resize(SectorsFor(streamSize) * kSector, '\0');
    const int streamSectors = SectorsFor(streamSize);
    const int dirSectors = 1;
    int fatSectors = 0;
    int difatSectors = 0;
    for (;;) {   // the FAT lists its own sectors and the DIFAT's, so grow until it fits
        // One FAT entry of 4 bytes per sector in the file, excluding the header. Worked example:
        // with 8 stream sectors, the first pass finds 9 entries and needs 1 FAT sector. The second
        // pass finds 10 entries, which still fit in 1 sector, so the loop stops.
        const int needed = SectorsFor(qint64(streamSectors + dirSectors + fatSectors + difatSectors) * 4);
        // The header holds 109 FAT sector numbers. Each DIFAT sector holds 127 more, and its last
        // slot links to the next. The division rounds up, so 110 FAT sectors need 1 DIFAT sector.
        const int difat = needed > kHeaderDifat
                              ? (needed - kHeaderDifat + kEntriesPerSector - 2) / (kEntriesPerSector - 1)
                              : 0;
        if (needed == fatSectors && difat == difatSectors)
            break;
        fatSectors = needed;
        difatSectors = difat;
    }
    const quint32 dirStart = quint32(streamSectors);
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + quint32(fatSectors);

    // The FAT is indexed by sector number. Unset entries stay 0xFFFFFFFF, which marks them free.
    QByteArray fat(fatSectors * kSector, '\xFF');
    for (int i = 0; i < streamSectors; ++i)
        Put32(fat, 4 * i, i + 1 < streamSectors ? quint32(i + 1) : kEndOfChain);
    Put32(fat, 4 * int(dirStart), kEndOfChain);
    for (int i = 0; i < fatSectors; ++i)
        Put32(fat, 4 * int(fatStart + i), kFatSector);
    for (int i = 0; i < difatSectors; ++i)
        Put32(fat, 4 * int(difatStart + i), kDifatSector);

    QByteArray header(kSector, '\0');
    // These are the header fields in order: the signature; minor version 0x3E and major version 3;
    // byte order 0xFFFE; sector shift 9 (512 bytes) and mini-sector shift 6; the FAT sector count;
    // the first directory sector; the 4096-byte mini-stream cutoff; no mini FAT; and the DIFAT
    // start and count.
    header.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    Put16(header, 24, 0x003E);
    Put16(header, 26, 0x0003);
    Put16(header, 28, 0xFFFE);
    Put16(header, 30, 9);
    Put16(header, 32, 6);
    Put32(header, 44, quint32(fatSectors));
    Put32(header, 48, dirStart);
    Put32(header, 56, 4096);
    Put32(header, 60, kEndOfChain);
    Put32(header, 68, difatSectors > 0 ? difatStart : kEndOfChain);
    Put32(header, 72, quint32(difatSectors));
    // The first 109 FAT sector numbers go into the header, and unused slots are marked free.
    for (int i = 0; i < kHeaderDifat; ++i)
        Put32(header, 76 + 4 * i, i < fatSectors ? fatStart + quint32(i) : kFree);

    QByteArray difat(difatSectors * kSector, '\xFF');
    // FAT sectors beyond the first 109 are listed in the DIFAT sectors, 127 to a sector.
    for (int i = kHeaderDifat; i < fatSectors; ++i) {
        const int slot = i - kHeaderDifat;
        const int sector = slot / (kEntriesPerSector - 1);
        Put32(difat, sector * kSector + 4 * (slot % (kEntriesPerSector - 1)), fatStart + quint32(i));
    }
    for (int s = 0; s < difatSectors; ++s)
        Put32(difat, s * kSector + kSector - 4, s + 1 < difatSectors ? difatStart + quint32(s + 1) : kEndOfChain);

    // The root's child is entry 1, the stream. The root has no mini stream, so it has no start
    // sector and a size of 0. The stream starts at sector 0.
    QByteArray directory = DirectoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0)
                           + DirectoryEntry(streamName, 2, kFree, 0, streamSize) + UnusedEntry() + UnusedEntry();
    return header + stream + directory + fat + difat;
}
