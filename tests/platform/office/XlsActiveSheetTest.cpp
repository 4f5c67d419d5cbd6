// The active sheet of an .xls read from WINDOW1 on compound files made here,
// by our own writer and by hand (a mini stream), and on damaged ones: a file
// without a readable record gives the first sheet and never hangs.
#include "platform/office/XlsActiveSheet.h"
#include "platform/office/CompoundFile.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray Record(quint16 type, const QByteArray &data)
{
    QByteArray record(4, '\0');
    qToLittleEndian<quint16>(type, record.data());
    qToLittleEndian<quint16>(quint16(data.size()), record.data() + 2);
    return record + data;
}

QByteArray Window1(quint16 itabCur)
{
    QByteArray data(18, '\0');
    qToLittleEndian<quint16>(itabCur, data.data() + 10);
    return Record(0x003D, data);
}

const QByteArray kBof = Record(0x0809, QByteArray(16, '\0'));
const QByteArray kEof = Record(0x000A, {});

void Put32(QByteArray &bytes, int at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
}

QByteArray Entry(const QString &name, char type, quint32 start, quint32 size)
{
    QByteArray entry(128, '\0');
    for (int i = 0; i < name.size(); ++i)
        qToLittleEndian<quint16>(name.at(i).unicode(), entry.data() + 2 * i);
    qToLittleEndian<quint16>(quint16(2 * (name.size() + 1)), entry.data() + 64);
    entry[66] = type;
    Put32(entry, 116, start);
    Put32(entry, 120, size);
    return entry;
}

// A stream below 4096 bytes, kept in the mini stream as Excel keeps small
// ones: sector 0 the directory, 1 the FAT, 2 the mini FAT, 3 and on the
// mini stream.
QByteArray WithMiniStream(const QByteArray &stream)
{
    const int miniSectors = int((stream.size() + 63) / 64);
    const int dataSectors = (miniSectors * 64 + 511) / 512;
    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    qToLittleEndian<quint16>(9, header.data() + 30);
    qToLittleEndian<quint16>(6, header.data() + 32);
    Put32(header, 44, 1);
    Put32(header, 48, 0);
    Put32(header, 56, 4096);
    Put32(header, 60, 2);
    Put32(header, 64, 1);
    Put32(header, 68, 0xFFFFFFFE);
    for (int i = 0; i < 109; ++i)
        Put32(header, 76 + 4 * i, i == 0 ? 1 : 0xFFFFFFFF);
    QByteArray directory = Entry("Root Entry", 5, 3, quint32(miniSectors * 64))
                           + Entry("Workbook", 2, 0, quint32(stream.size()));
    directory.resize(512, '\0');
    QByteArray fat(512, '\xFF');
    Put32(fat, 0, 0xFFFFFFFE);
    Put32(fat, 4, 0xFFFFFFFD);
    Put32(fat, 8, 0xFFFFFFFE);
    for (int i = 0; i < dataSectors; ++i)
        Put32(fat, 4 * (3 + i), i + 1 < dataSectors ? quint32(4 + i) : 0xFFFFFFFE);
    QByteArray miniFat(512, '\xFF');
    for (int i = 0; i < miniSectors; ++i)
        Put32(miniFat, 4 * i, i + 1 < miniSectors ? quint32(i + 1) : 0xFFFFFFFE);
    QByteArray data = stream;
    data.resize(dataSectors * 512, '\0');
    return header + directory + fat + miniFat + data;
}

TEST(XlsActiveSheet, ReadsItabCurOfTheGlobalsWindowAndOtherwiseTheFirstSheet)
{
    const QByteArray globals = kBof + Record(0x0042, "\xB0\x04") + Window1(2) + kEof;
    QByteArray loop = CompoundFileWithStream("Workbook", globals);
    // The FAT lists the stream's first sector as following itself.
    const quint32 fatSector = qFromLittleEndian<quint32>(loop.constData() + 76);
    Put32(loop, int((fatSector + 1) * 512), 0);
    QByteArray outside = CompoundFileWithStream("Workbook", globals);
    Put32(outside, 48, 0x7FFFFFFF);   // the directory far beyond the file
    QByteArray longRecord = kBof + Window1(1);
    qToLittleEndian<quint16>(0xFFFF, longRecord.data() + kBof.size() + 2);

    const struct {
        const char *name;
        QByteArray file;
        int active;
    } cases[] = {
        {"BIFF8 Workbook stream", CompoundFileWithStream("Workbook", globals), 2},
        {"BIFF5 Book stream", CompoundFileWithStream("Book", globals), 2},
        {"small stream in the mini stream", WithMiniStream(kBof + Window1(1) + kEof), 1},
        {"no WINDOW1 in the globals", CompoundFileWithStream("Workbook", kBof + kEof + kBof + Window1(1) + kEof), 0},
        {"no BOF first", CompoundFileWithStream("Workbook", Window1(1) + kEof), 0},
        {"a record longer than the stream", CompoundFileWithStream("Workbook", longRecord), 0},
        {"another stream only", CompoundFileWithStream("Other", globals), 0},
        {"a FAT chain that loops", loop, 2},
        {"a directory outside the file", outside, 0},
        {"cut short", CompoundFileWithStream("Workbook", globals).left(700), 0},
        {"no compound file", QByteArray(4096, 'x'), 0},
        {"empty", QByteArray(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(XlsActiveSheet(c.file), c.active) << c.name;
}

}   // namespace
