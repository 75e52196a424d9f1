// Sources whose frame rate changes within the file: a phone films at 30 pictures a
// second and drops to 15 in low light, and its MP4 stamps each picture with its own time.
// The encoder's general reader times every picture by the file's base rate, so the slow
// stretch ran short and the picture fell up to a second ahead of the sound; such a source
// is read from a constant-rate copy that tool 3 writes (constantRateStage).
#pragma once

#include "core/jobrecords.h"

#include <QList>
#include <QString>

namespace changingrate {

// What "tool3 -i" printed of the file: true when it is of the MP4 and QuickTime family
// ("Input #0, mov,mp4,...") and its first picture stream's average rate lies more than
// 0.5 % from the rate its stamps are counted in ("22.50 fps, 30 tbr").
bool readFromTool3Info(const QString &output);
// Whether an average rate lies more than 0.5 % from the base rate (both as tool 3 shows them).
bool ratesDiffer(double average, double base);

// Whether tool 3 is to be asked about the source: the probe found it read by the general
// reader ("lavfpref" or "lavf") with a picture.
bool asks(const jobrecords::SourceInfo &source);

// A capture AVI whose recorder skipped frames stores an empty picture chunk for each frame
// it skipped. The encoder's own AVI reader takes the first such chunk for the picture's
// end (the picture freezes), its general reader leaves them out and times the pictures
// it keeps one frame apart (the picture runs short). Such a picture is read from tool 3's
// copy of what players show (encodecommand::ShownBecause::SkippedFrames): a MOV copy of
// the streams held the last picture for its gap and ran long (20.07 s of 19.73).

// What the prober printed for the picture stream ("codec,frames in the header,packets
// read"): true when more than one frame of the header has no packet. Tool 3 writes one
// empty chunk at the start of every AVI with MP3 sound; that one alone is no skipped run.
// An uncompressed picture is left as it is read now: the encoder reads none from a MOV.
bool skippedFromCounts(const QString &output);

// An AVI source with a picture: true when its index lists more than one empty chunk of the
// picture (the one tool 3 writes is no skipped run), an uncompressed picture excepted. Only
// a file without a usable index is read by the prober, which counts its packets. False for
// every other source and when nothing can tell.
bool probeSkipped(const QString &file, const jobrecords::SourceInfo &source);

// A picture whose packets come at changing intervals in a container the rates above do
// not tell it in: a screen recorder's WebM or MKV writes a picture only when the screen
// changes, a Theora recording stands still for seconds between changes. The encoder's
// readers time such a picture by the file's base rate, and it ran short of its sound
// (7.2 s of 7.9 s). Such a source is read from tool 3's copy of what players show.

// The seconds of a source's start whose picture packets are read to tell it.
constexpr double unevenWindow = 60;
// From the presentation times of the picture's packets (in any order): true when, of at
// least 8 distinct times, two neighbours lie more than half as far apart again as the
// usual (median) step and 10 ms beyond it; a container's rounding to the millisecond
// (33 and 34 ms at 29.97 fps) is no change, nor is a step of whole usual steps where as
// many of the picture's packets carried no time (`untimed`).
bool unevenFromPacketTimes(QList<double> times, int untimed = 0);
// The constant-rate copy that a job whose picture is encoded again reads instead of a
// source whose rate changes, beside target dst.
QString sourceCopyPath(const QString &dst);

// A source whose rate changes is not read by the encoder itself. Its MP4 reader times
// each picture by its stamp but starts at the edit list's first picture, which with
// B-frames lies after the key frame: the picture decodes into grey fields with coloured
// smears up to the next key frame (all through a phone's clip of one key frame). Copied
// without the edit list, the reader times each picture by its decoding stamp and the
// decoder hands it on two pictures later: the picture runs two frames behind. The
// general reader times every picture by the base rate and runs the slow stretch short.
// Tool 3 decodes it right: the job's pictures are read from tool 3's copy at the rate
// the encoder writes (rate, its -ofps text), each picture repeated for as long as the
// source shows it, the key frames where the source has them (a cut's seek lands where
// the key-frame probe found it), the picture as stored (the encoder turns it) and the
// sound unchanged, into sourceCopyPath. upTo: the seconds of the source
// the job reads (a cut's end), 0 for all of it. oddSize: the picture's width or height is
// odd; the copy keeps that size. toVideoLevels: the source's picture is at full-range
// levels (SourceInfo::srcFullRange), which the copy brings to video levels.
QString constantRateStage(const QString &tool3, const QString &src, const QString &copy, const QString &rate,
                          double upTo = 0, bool oddSize = false, bool toVideoLevels = false);

// A whole source is not copied into a file: tool 3 hands the same copy to the encoder
// through a named pipe (sourcePipePath) while the encoder reads it. The file copy of a
// 10-minute 1080p clip took 1.3 GB beside the target. A cut keeps the file: the encoder
// seeks in it to the key frame its start was aligned with. (Decoded pictures through the
// pipe cost the encoder no decoding, but its reader holds at most 32 MB of one stream's
// packets while it looks for the other's, half a second of 1080p, and lost the sound.)
QString sourcePipePath(const QString &dst);
// Tool 3's run that writes the pipe; it runs beside the encoder's (encodecommand::besideMark).
QString constantRateStream(const QString &tool3, const QString &src, const QString &pipe, const QString &rate,
                           bool oddSize = false, bool toVideoLevels = false);

// Tool 3's filter that brings a picture at full-range levels to video levels, whatever its
// pixel format: the encoder takes every picture's levels for video levels.
inline const QString toVideoLevels = QStringLiteral("scale=out_range=tv");

} // namespace changingrate
