#include "core/export/CompoundFile.h"

#include <QtEndian>
#include <cstring>

namespace tq {

namespace {

constexpr int kSectorSize = 512;
constexpr int kEntriesPerSector = kSectorSize / 4; // FAT entries in one sector
constexpr int kHeaderDifatEntries = 109;
constexpr int kDirectoryEntrySize = 128;
constexpr qsizetype kMiniStreamCutoff = 4096;

constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;

void put16(QByteArray &b, qsizetype at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

quint32 sectorsFor(qsizetype bytes, qsizetype per)
{
    return quint32((bytes + per - 1) / per);
}

// One 128-byte directory entry; type 0 makes an unused entry, all zero but
// for the sibling and child fields.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start,
                          quint32 size)
{
    QByteArray e(kDirectoryEntrySize, '\0');
    const QString n = name.left(31);
    for (qsizetype i = 0; i < n.size(); ++i)
        put16(e, 2 * i, n.at(i).unicode());
    put16(e, 64, n.isEmpty() ? 0 : quint16((n.size() + 1) * 2)); // with the terminating zero
    e[66] = char(type);
    e[67] = type ? 1 : 0;    // black: a tree of one node is trivially balanced
    put32(e, 68, kNoStream); // left sibling
    put32(e, 72, kNoStream); // right sibling
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

} // namespace

QByteArray compoundFile(const QString &streamName, const QByteArray &stream)
{
    // Never short enough for the mini stream.
    const qsizetype streamSize = qMax(stream.size(), kMiniStreamCutoff);
    const quint32 streamSectors = sectorsFor(streamSize, kSectorSize);
    const quint32 directorySectors = 1;

    // The FAT must cover its own sectors and the DIFAT sectors that list FAT
    // sectors beyond the 109 the header holds.
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    for (;;) {
        const quint32 total = fatSectors + difatSectors + directorySectors + streamSectors;
        const quint32 fat = sectorsFor(total, kEntriesPerSector);
        const quint32 difat = fat > kHeaderDifatEntries
                                  ? sectorsFor(fat - kHeaderDifatEntries, kEntriesPerSector - 1)
                                  : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const quint32 firstDifat = fatSectors;
    const quint32 directoryStart = fatSectors + difatSectors;
    const quint32 streamStart = directoryStart + directorySectors;
    const quint32 totalSectors = streamStart + streamSectors;

    // The whole file in one piece: the header, then the sectors. Unused FAT,
    // DIFAT and header DIFAT entries are FREESECT (all ones).
    QByteArray file(qsizetype(totalSectors + 1) * kSectorSize, Qt::Uninitialized);
    std::memset(file.data(), 0, kSectorSize);
    std::memset(file.data() + kSectorSize, 0xFF,
                qsizetype(fatSectors + difatSectors) * kSectorSize);
    auto sectorAt = [](quint32 sector) { return qsizetype(sector + 1) * kSectorSize; };

    QByteArray &header = file;
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    std::memcpy(header.data(), kSignature, 8);
    put16(header, 24, 0x003E); // minor version
    put16(header, 26, 0x0003); // major version 3: 512-byte sectors
    put16(header, 28, 0xFFFE); // little-endian
    put16(header, 30, 9);      // sector size 2^9
    put16(header, 32, 6);      // mini sector size 2^6
    put32(header, 44, fatSectors);
    put32(header, 48, directoryStart);
    put32(header, 56, quint32(kMiniStreamCutoff));
    put32(header, 60, kEndOfChain); // no mini FAT
    put32(header, 68, difatSectors ? firstDifat : kEndOfChain);
    put32(header, 72, difatSectors);
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        put32(header, 76 + 4 * i, quint32(i) < fatSectors ? quint32(i) : kFreeSector);

    // FAT: the chains of the directory and of the stream; everything else is
    // marked for what it is.
    auto setFat = [&](quint32 sector, quint32 next) {
        put32(file, sectorAt(0) + qsizetype(sector) * 4, next);
    };
    for (quint32 s = 0; s < fatSectors; ++s)
        setFat(s, kFatSector);
    for (quint32 s = 0; s < difatSectors; ++s)
        setFat(firstDifat + s, kDifatSector);
    setFat(directoryStart, kEndOfChain);
    for (quint32 s = 0; s < streamSectors; ++s)
        setFat(streamStart + s, s + 1 < streamSectors ? streamStart + s + 1 : kEndOfChain);

    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    for (quint32 d = 0; d < difatSectors; ++d) {
        const qsizetype base = sectorAt(firstDifat + d);
        for (quint32 m = 0; m < quint32(kEntriesPerSector - 1); ++m) {
            const quint32 fatIndex = kHeaderDifatEntries + d * (kEntriesPerSector - 1) + m;
            if (fatIndex < fatSectors)
                put32(file, base + qsizetype(m) * 4, fatIndex);
        }
        put32(file, base + kSectorSize - 4,
              d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    }

    qsizetype at = sectorAt(directoryStart);
    for (const QByteArray &entry :
         {directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0),
          directoryEntry(streamName, 2, kNoStream, streamStart, quint32(streamSize)),
          directoryEntry(QString(), 0, kNoStream, 0, 0),
          directoryEntry(QString(), 0, kNoStream, 0, 0)}) {
        std::memcpy(file.data() + at, entry.constData(), kDirectoryEntrySize);
        at += kDirectoryEntrySize;
    }

    // The stream, then zeros: up to the cutoff for a short stream, and to
    // the end of the last sector.
    at = sectorAt(streamStart);
    std::memcpy(file.data() + at, stream.constData(), size_t(stream.size()));
    std::memset(file.data() + at + stream.size(), 0, size_t(file.size() - at - stream.size()));
    return file;
}

} // namespace tq
