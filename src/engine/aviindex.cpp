#include "engine/aviindex.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtEndian>
#include <algorithm>
#include <charconv>

namespace aviindex {

namespace {

quint32 u32(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint64 u64(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint64>(b.constData() + at); }

struct Chunk {
    QByteArray id;
    qint64 at = 0;    // where its data starts
    qint64 size = 0;  // its data's length
    QByteArray listType;  // "RIFF" and "LIST" chunks: their type
};

// The chunk whose header starts at pos, when it lies within end.
bool chunkAt(QFile &f, qint64 pos, qint64 end, Chunk &c)
{
    if (pos + 8 > end || !f.seek(pos))
        return false;
    const QByteArray head = f.read(12);
    if (head.size() < 8)
        return false;
    c.id = head.left(4);
    c.at = pos + 8;
    c.size = u32(head, 4);
    c.listType.clear();
    if ((c.id == "RIFF" || c.id == "LIST") && head.size() == 12)
        c.listType = head.mid(8, 4);
    return true;
}

// The next chunk after c (chunks are padded to an even length).
qint64 after(const Chunk &c) { return c.at + c.size + (c.size & 1); }

// Both index forms' entries carry the chunk's size; the standard index has bit 31 for
// "no key frame", the old index a flag of its own.
void countEntry(PictureChunks &p, quint32 size, bool key)
{
    if (key)
        p.keyFrames << p.chunks;
    ++p.chunks;
    if ((size & 0x7fffffffu) == 0)
        ++p.empty;
}

// The entries of one standard index ("ix##" chunk, or one held inline in the stream's
// header): 24 bytes of header, then 8 bytes an entry (offset, size).
bool readChunkIndex(const QByteArray &data, PictureChunks &p)
{
    if (data.size() < 24 || data[3] != 1)
        return false;
    const quint16 longs = u16(data, 0);
    const quint32 used = u32(data, 4);
    if (longs < 2 || qint64(used) * longs * 4 > data.size() - 24)
        return false;
    for (quint32 i = 0; i < used; ++i) {
        const quint32 size = u32(data, 24 + qsizetype(i) * longs * 4 + 4);
        countEntry(p, size, (size & 0x80000000u) == 0);
    }
    return true;
}

// The OpenDML index of a stream: a super index pointing to standard indexes across the
// file, or (rarely) a standard index of its own.
bool readOpenDml(QFile &f, const QByteArray &indx, qint64 fileSize, PictureChunks &p)
{
    if (indx.size() < 24)
        return false;
    if (indx[3] == 1)
        return readChunkIndex(indx, p);
    if (indx[3] != 0 || u16(indx, 0) != 4)
        return false;
    const quint32 used = u32(indx, 4);
    if (used == 0 || qint64(used) * 16 > indx.size() - 24)
        return false;
    for (quint32 i = 0; i < used; ++i) {
        const qsizetype e = 24 + qsizetype(i) * 16;
        const qint64 offset = qint64(u64(indx, e));
        Chunk ix;
        if (offset < 0 || !chunkAt(f, offset, fileSize, ix) || !ix.id.startsWith("ix") || ix.at + ix.size > fileSize
            || ix.size > (qint64(1) << 28) || !f.seek(ix.at))
            return false;
        if (!readChunkIndex(f.read(ix.size), p))
            return false;
    }
    return true;
}

// The old index: 16 bytes an entry (chunk id, flags, offset, size), read in blocks.
bool readIdx1(QFile &f, const Chunk &idx1, const QByteArray &streamDigits, PictureChunks &p)
{
    if (!f.seek(idx1.at))
        return false;
    constexpr qint64 entry = 16, block = entry * 4096;
    for (qint64 left = idx1.size - idx1.size % entry; left > 0;) {
        const QByteArray data = f.read(std::min(left, block));
        if (data.isEmpty() || data.size() % entry)
            return false;
        for (qsizetype at = 0; at < data.size(); at += entry) {
            // "00dc", "00db": the stream's number, then the kind of chunk.
            if (data.mid(at, 2) == streamDigits && data[at + 2] == 'd')
                countEntry(p, u32(data, at + 12), (u32(data, at + 4) & 0x10u) != 0);  // AVIIF_KEYFRAME
        }
        left -= data.size();
    }
    return true;
}

} // namespace

// See docs/decisions.md, "Skipped frames come from the AVI's own index".
PictureChunks read(const QString &path)
{
    PictureChunks p;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return p;
    const qint64 fileSize = f.size();
    Chunk riff;
    if (!chunkAt(f, 0, fileSize, riff) || riff.id != "RIFF" || riff.listType != "AVI ")
        return p;
    // A first part of a damaged file may claim more than the file holds.
    const qint64 riffEnd = std::min(fileSize, after(riff));

    // The streams' headers: the first picture stream, its number and its OpenDML index.
    int stream = -1;
    QByteArray indx;
    Chunk idx1;
    bool hasIdx1 = false;
    for (qint64 pos = riff.at + 4; pos + 8 <= riffEnd;) {
        Chunk c;
        if (!chunkAt(f, pos, riffEnd, c))
            break;
        if (c.id == "LIST" && c.listType == "hdrl") {
            int number = 0;
            for (qint64 s = c.at + 4; s + 8 <= after(c) && stream < 0;) {
                Chunk strl;
                if (!chunkAt(f, s, after(c), strl))
                    break;
                if (strl.id == "LIST" && strl.listType == "strl") {
                    bool picture = false;
                    QByteArray streamIndx;
                    for (qint64 h = strl.at + 4; h + 8 <= after(strl);) {
                        Chunk part;
                        if (!chunkAt(f, h, after(strl), part) || part.size > (qint64(1) << 24))
                            break;
                        if (part.id == "strh" || part.id == "strf" || part.id == "indx") {
                            f.seek(part.at);
                            const QByteArray data = f.read(part.size);
                            if (part.id == "strh") {
                                picture = data.left(4) == "vids";
                                if (picture && data.size() >= 28) {
                                    p.scale = u32(data, 20);
                                    p.rate = u32(data, 24);
                                }
                            }
                            else if (part.id == "strf" && data.size() >= 20) {
                                // BITMAPINFOHEADER's compression: 0 or a name for raw pixels.
                                const QByteArray compression = data.mid(16, 4);
                                p.raw = u32(data, 16) == 0 || compression == "DIB " || compression == "RGB "
                                        || compression == "raw ";
                            } else if (part.id == "indx")
                                streamIndx = data;
                        }
                        h = after(part);
                    }
                    if (picture) {
                        stream = number;
                        indx = streamIndx;
                    } else {
                        p.raw = false;
                    }
                    ++number;
                }
                s = after(strl);
            }
        } else if (c.id == "idx1") {
            idx1 = c;
            hasIdx1 = true;
        }
        if (after(c) <= pos)
            break;
        pos = after(c);
    }
    if (stream < 0 || stream > 99)
        return {};

    // p holds the header's facts and nothing counted yet.
    PictureChunks counted = p;
    if (!indx.isEmpty() && readOpenDml(f, indx, fileSize, counted)) {
        counted.indexed = true;
        return counted;
    }
    counted = p;
    const QByteArray digits = QByteArray::number(stream / 10) + QByteArray::number(stream % 10);
    if (hasIdx1 && readIdx1(f, idx1, digits, counted))
        counted.indexed = counted.chunks > 0;
    return counted;
}

float playerSeekLanding(const PictureChunks &index, float seek)
{
    if (!index.indexed || index.scale == 0 || index.rate == 0)
        return -1;
    // The reader's own arithmetic, in single precision: the frames to skip, then the chunk's
    // time as it counts it (chunk number x scale / rate).
    const float fps = float(index.rate) / float(index.scale);
    const float skip = seek * fps;
    qint64 chunk = 0;
    if (skip >= 1) {
        const auto key = std::lower_bound(index.keyFrames.cbegin(), index.keyFrames.cend(), qint64(skip));
        if (key == index.keyFrames.cend())
            return -1;
        chunk = *key;
    }
    const float seconds = float(chunk) * float(index.scale) / float(index.rate);
    // Told in tenths, as the probe reads them off the tool's status line (printed in the
    // C library's way: an exact half goes to the even tenth).
    char text[32];
    const auto printed = std::to_chars(text, text + sizeof text, double(seconds), std::chars_format::fixed, 1);
    float told = -1;
    std::from_chars(text, printed.ptr, told);
    return told;
}

} // namespace aviindex
