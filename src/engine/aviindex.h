// What an AVI file's own index says of its first picture stream, read without reading
// the pictures: the index lists every chunk with its size, and a recorder that skipped a
// frame wrote an empty chunk for it. Only the headers and the index are read (a few
// megabytes for a file of several gigabytes), so the cost does not grow with the pictures.
#pragma once

#include <QList>
#include <QString>

namespace aviindex {

struct PictureChunks {
    bool indexed = false;  // an index of the picture stream's chunks was found and read
    bool raw = false;      // the picture is stored uncompressed
    qint64 chunks = 0;     // the picture stream's chunks the index lists
    qint64 empty = 0;      // of them, those of size 0
    QList<qint64> keyFrames;  // the numbers of the chunks flagged as key frames, in order
    quint32 scale = 0, rate = 0;  // the stream header's figures: a chunk lasts scale / rate seconds
    // One chunk's time by the stream's header; 0 unknown.
    double frameSeconds() const { return scale > 0 && rate > 0 ? double(scale) / rate : 0; }
};

// Reads path's headers and index: the OpenDML index of the first picture stream when the
// file has one (files past 1 GB, whose later parts the old index does not cover), else the
// old index at the end of the first part ("idx1"). Nothing indexed when path is no AVI,
// holds no picture stream, or its index is missing or damaged.
PictureChunks read(const QString &path);

// Where tool 1's own AVI reader lands for "-ss seek" in a file of that index, as its probe
// tells it (keyframeprobe::getKeyFrameTime: the first picture's time, in tenths): the
// reader skips the chunks of the first seek x rate / scale pictures (in single precision,
// cut to a whole number) and takes the next chunk flagged as a key frame; a seek of less
// than one picture stays at the first. -1 when the index cannot tell (none read, no rate,
// or no key frame after that point).
float playerSeekLanding(const PictureChunks &index, float seek);

} // namespace aviindex
