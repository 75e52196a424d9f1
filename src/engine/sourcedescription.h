// What the source probe reads of a file besides tool 1's identify run: its length and
// start, the frame rates of its first video stream, whether that rate changes, and the
// turn its display matrix asks for. One prober run gives them all; the values are those
// tool 3's description ("tool3 -i") shows, rounded as it rounds them, so that either
// reading gives the same facts. Without a prober, tool 3's description is read instead.
#pragma once

#include "engine/resultcheck.h"

#include <QString>

namespace sourcedescription {

struct Description {
    float duration = 0;        // seconds, to the hundredth, as tool 3 shows the length
    float start = 0;           // seconds (0 for a start before 0)
    float fps = 0;             // the base rate ("tbr"), 0 when none is given
    bool changingRate = false; // an MP4/MOV whose average rate is not its base rate
    int turn = 0;              // degrees clockwise: 0, 90, 180 or 270
    int reorderDepth = 0;      // pictures its decoder holds back for B-frames (the prober's has_b_frames); 0 without a prober
    QString container;         // the prober's first format name ("mpegts", "matroska"); "" without a prober
    QString pictureCodec;      // the first picture stream's codec as the prober names it ("h264"); "" without one
    QString soundCodec;        // the first sound stream's codec ("mp2", "aac_latm"); "" without one
    // The first picture stream's packets, where the run read them, come at changing
    // intervals (changingrate::unevenFromPacketTimes).
    bool unevenPicture = false;
    // The first picture stream's levels use the full range, as JPEG's do (a camera's MJPEG,
    // a phone's video flagged so): its pixel format is one of the "yuvj" ones or its range "pc".
    bool fullRange = false;
};

// The prober's command: the format's name, length and start, and each stream's kind,
// codec, size, rates and side data, in compact lines.
QString command(const QString &prober, const QString &file);
// The same with the packets of the first seconds, in the result check's entries.
QString commandWithFirstPackets(const QString &prober, const QString &file, double seconds);
// The same with the packets of the first seconds in the entries of the result check's
// whole reading (resultcheck::probeCommand).
QString commandWithPackets(const QString &prober, const QString &file, double seconds);

// The same with the times of the packets of the first seconds (changingrate::unevenWindow).
QString commandWithPacketTimes(const QString &prober, const QString &file);

// The prober's answer read into the facts; an empty or unreadable answer gives none.
// Packet lines in it tell whether the picture's packets come unevenly.
Description fromProber(const QString &output);

// Tool 3's description read into the same facts.
Description fromTool3(const QString &text);

// Streams whose codecs, in the container that holds them, the encoder's own readers and
// decoders get wrong, as measured (flashes against beeps and stream lengths in the
// results): H.264 with MP2 or LATM sound in a transport stream (the sound came out
// stretched, 15.7 s of 12, or empty); an old phone's H.263 with AAC, RealVideo, Flash
// video's FLV1 and an MPEG program stream with AC-3 sound (a DVD's rip), whose sound came
// 0.10-0.21 s after its picture. H.264 with AAC or AC-3 in a transport stream, MPEG-2
// with MP2, and every other source measured read right.
bool misreadCodecs(const Description &d);

// The facts of file: one prober run, or tool 3's description where there is no prober.
// Nothing runs for a path that cannot be quoted.
Description describe(const QString &file);
// The same run reading the packets of the first seconds too, for a job that measures a
// late sound or a hidden start: one prober start gives both. first stays empty where
// there is no prober.
Description describeWithFirstPackets(const QString &file, double seconds, resultcheck::Spans &first);
// The facts of file with the times of its first packets (commandWithPacketTimes), read
// as they come; describe() where there is no prober.
Description describeWithPacketTimes(const QString &file);
// The same run reading, as the result check reads them, the packets of the first
// seconds, a file that ends within them whole: where the packets are read for the length
// (resultcheck::probeSpansFrom goes on from them), one prober start gives both. The
// output is read as it comes; packets stays empty where there is no prober.
Description describeWithPackets(const QString &file, double seconds, resultcheck::Spans &packets);

} // namespace sourcedescription
