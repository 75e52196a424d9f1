// The check of a finished conversion before it is reported as a success: the target
// is read with ffprobe, packet by packet, and must hold the streams the job promises,
// each covering the job's length, picture and sound in step. A clean exit of the
// encoder proves nothing by itself: encoders end with status 0 after writing a
// fraction of the job, or write a picture stretched to several times its length.
// The readers and the verdict are pure; probeSpans runs the prober.
#pragma once

#include "core/jobrecords.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <map>
#include <vector>

namespace resultcheck {

// First and last moment of one stream: the earliest packet time and the latest
// packet time plus its duration, in the file's own seconds.
// A stream whose times start again within one reading in file order (two files joined
// end to end) holds the sum of its pieces: `held` counts the pieces before the last
// one, which runs from pieceStart to pieceEnd, and `restarts` how often the clock
// started again.
struct Span {
    bool present = false;
    double start = 0;
    double end = 0;
    double held = 0;
    double pieceStart = -1, pieceEnd = -1;
    int restarts = 0;
    double length() const
    {
        if (!present)
            return 0;
        return pieceStart < 0 ? end - start : held + pieceEnd - pieceStart;
    }
};

// How a prober's run ended when it gave no reading of the file to judge: it went silent
// and was ended (its silence limit), it died of a signal nobody sent it, it could not be
// started, or it was ended because a stop or a quit signal asked for it.
enum class ProberFault { None, Stalled, Crashed, NotStarted, Cancelled };

struct Spans {
    bool readable = false;  // the prober could open the file
    ProberFault fault = ProberFault::None;
    int faultSignal = 0;    // the signal that ended a crashed prober
    QString format;         // the container, as the prober names it
    QString videoCodec, audioCodec;
    Span video, audio;
    double fileOrderGap = 0;  // see fileOrderDistance
    double pictureShape = 0;  // see displayShape
};

// Where the prober should be: ffprobe beside the file tool 3 leads to ("ffprobe" when
// tool 3 leads nowhere).
QString expectedProberPath();
// The prober: that file, else ffprobe on the search path; "" when there is none.
QString proberPath();
// Every place proberPath looks, in its order (the file beside tool 3's, then ffprobe in
// each folder of the search path): what a missing prober's message names.
QStringList proberPlaces();
// The prober's command for path: every packet; with headSeconds > 0 only those of the
// file's first headSeconds; with tailFrom > 0 only those from tailFrom (seconds of the
// file) to its end; with both, those of headSeconds from tailFrom.
QString probeCommand(const QString &prober, const QString &path, double headSeconds = 0, double tailFrom = 0);
// Reads the prober's compact output line by line as it arrives, keeping only what the
// spans need: a span for each stream index (the prober names the streams after their
// packets), and for fileOrderDistance the last packets not yet put in the order of their
// byte positions, at most fileOrderWindow of them. What it keeps does not grow with the
// file. A reader within one demuxer's reading sees the positions in order (a program
// stream's) or nearly so; packets handed on further out of order than the window count
// from where the window puts them, which still shows such a file far out of order.
class SpansReader {
public:
    static constexpr qsizetype fileOrderWindow = 4096;
    // One line of the output, with or without its line end.
    void line(QStringView line);
    // The spans of all lines read.
    Spans finish();
    // The packets held at this moment to be put in file order.
    qsizetype heldPackets() const { return qsizetype(pending_.size()); }

private:
    struct Packet {
        double pos, time;
        qint64 seq;  // arrival, for equal positions
        int stream;
    };
    struct Reached {
        bool seen = false;
        double time = 0;
    };
    struct Pair {
        Reached low, high;  // the stream of the lower index, of the higher
        double worst = 0;
    };
    // The heap's order: the packet earliest in the file (then the earliest to arrive) on top.
    static bool laterInFile(const Packet &a, const Packet &b)
    {
        return a.pos > b.pos || (a.pos == b.pos && a.seq > b.seq);
    }
    // Takes the packet earliest in the file off the heap and puts it in order.
    void putEarliestInOrder();
    void putInOrder(const Packet &p);
    // A stream's last packet as far as read, for a stray fragment at the sound's end: a
    // packet far smaller than the stream's others that lies far behind them holds no
    // sound a player plays, and the span without it is the stream's.
    struct Last {
        Span before;            // the span without the last packet
        bool fragment = false;  // the last packet is such a fragment
        double bytes = 0;       // the sizes of the packets before it, summed
        qint64 sized = 0;       // how many of them gave a size
    };
    Spans r_;
    QString videoIndex_, audioIndex_;
    std::map<int, Span> spanOf_;
    std::map<int, Last> lastOf_;
    std::vector<Packet> pending_;  // a heap on position
    qint64 seq_ = 0;
    std::map<int, Reached> reached_;
    std::map<std::pair<int, int>, Pair> pairs_;
};

// Reads the prober's compact output (stream and packet lines) of one reading in file order.
Spans readSpans(const QString &output);
// How far picture and sound lie apart in the file: the most seconds by which the packets
// of one stream that come before a packet of the other in the file run ahead of it (the
// picture of 20 s before the sound of 0.5 s: 19.5). Players read a file in order; sound
// that lies far behind its picture comes too late for them. Packets are taken in the
// order of their byte positions (packets without one are left out); a clock that starts
// again (two files joined end to end) starts the measure again, and the stretch between
// two windows of a long file counts for nothing. 0 when the file holds one stream only.
double fileOrderDistance(const QString &output);

// The shape the first picture stream of the prober's output shows: its width times its
// pixels' shape (sample_aspect_ratio; none said means square) over its height. 0 when the
// output names no picture size.
double displayShape(const QString &output);

// The spans of a file read in two readings, its first seconds and its last. The same
// packets may lie in both (a seek lands on the key frame at 0, a first window whose
// packets carry no pts never ends): each stream runs from its earlier start to its later
// end, and nothing is added up.
Spans joinReadings(const Spans &head, const Spans &tail);
// A stream of the reading whose clock started again.
bool restarted(const Spans &spans);
// Both windows hold packets of every stream the file lists: its first and last moments
// were seen.
bool windowsHoldEveryStream(const Spans &spans, double headSeconds, double tailFrom);
// Probes path with the prober. A file of more than 20 s (expectedLength) is read in its
// first 5 s and, in a reading of its own, its last 10 s; both windows grow fourfold until
// each shows every stream, up to the whole file. A file longer than expected is read to
// its end; one shorter than expected shows its last packets before the end window and is
// read further. A window whose clock starts again is no measure of what lies between
// the windows: the file is then read whole, where pieces of a joined file add up.
Spans probeSpans(const QString &prober, const QString &path, double expectedLength = 0);
// A file of up to this many seconds is read in one reading: one prober run over its
// packets costs less than two over windows.
constexpr double wholeReadUpTo = 60;
// The first window of a file read in windows, in seconds.
constexpr double firstWindow = 5;
// probeSpans where a reading of the file's first givenHead seconds (of the same packet
// entries) is at hand: it is the whole file's reading when expectedLength is shorter,
// else the first window of the windows; a reading whose clock starts again has the file
// read whole. An unreadable given reading is none.
Spans probeSpansFrom(const QString &prober, const QString &path, double expectedLength, const Spans &given,
                     double givenHead);
// Runs the prober's command and reads its output as it comes (SpansReader). A run that
// gave no reading (ProberFault) is no reading: it is not readable and says why.
Spans readProbe(const QString &command);

// What a source holds over a job's range: its first moment (from a reading of its first
// originWindow seconds) and its packets from rangeMargin before the range to rangeMargin
// after it, where a stream that lies behind the other in the file has its packets too.
struct SourceRange {
    Spans spans;
    double origin = 0;  // the time of the source's first packet
};
constexpr double originWindow = 2;
constexpr double rangeMargin = 5;
// The range [from, from + length] seconds from the source's first packet.
SourceRange sourceRange(const QString &prober, const QString &path, double from, double length);

// What the job promises.
struct Expectation {
    double length = 0;  // seconds of media the job is to produce
    bool picture = false;
    bool sound = false;
    // What the source holds over the job's stretch, when known: each stream is to last as
    // long as the source's own (sound that outlasts the picture, a header that claims too
    // little), and picture and sound to start and end as far apart as there.
    double sourcePictureLength = -1, sourceSoundLength = -1;
    double sourceStartGap = 0, sourceEndGap = 0;  // picture less sound
    // Picture and sound are to lie within fileOrderTolerance of each other in the file:
    // an MPEG program stream, which players (hardware players above all) read in order.
    bool inFileOrder = false;
    // The shape (width / height) the picture is to show (engine/pictureshape.h); 0: not held.
    double pictureShape = 0;
    // The share of its length by which the result's clock may run short of its sound, and
    // the picture kept in step with that clock (see clockShortfall).
    double clockShare = 0;
    // Seconds by which the job moves the sound's times after the picture's (see soundOffset):
    // picture and sound start and end that much further apart than in the source.
    double soundOffset = 0;
    // Of that move, the seconds the job made silence at the sound's start (a DVD's delay):
    // the sound may start that much before its moved time and be that much longer.
    double soundFilled = 0;
    // Seconds by which the job's sound runs on past the range's end in the source: a range
    // of an AVI whose sound starts late by its header, its picture kept, which the encoder
    // ends by the sound's own clock (that far past the end mark, as the source's sound goes).
    double soundPastEnd = 0;
};

// How far a stream may fall short of (or run past) what it is to hold, whatever its
// length: a frame of a changed frame rate, sound frames padded at the end, the length
// rounded to a tenth. It does not grow with the length: measured on every target kind
// from AVI, MP4, WMV, MPEG-2 and FLV sources over 30 s and 600 s, and at 5 fps, 11025 Hz
// and 32 kbit/s, no result's stream ran more than 0.17 s from the source's, but for the
// clock of the encoder's WMA sound (clockShortfall).
constexpr double lengthTolerance = 0.3;
constexpr double stepTolerance = 0.3;
// In the MPEG program streams tool 3 writes picture and sound lie up to 0.8 s apart.
constexpr double fileOrderTolerance = 1.0;
// The shape a picture shows may differ by what its format can say (an MPEG-1 pixel shape
// rounded to the nearest of its list) and by the sizes made even.
constexpr double shapeTolerance = 0.02;

// The share by which the clock of the result of command (the tool command as built) runs
// short of its sound: 0 but where the encoder (tool 2) writes WMA sound into an ASF file.
// It counts the sound's times from the nominal bit rate, while the WMA encoder puts a whole
// number of bytes, rounded down, into each packet of a frame's samples: at 64 kbit/s and
// 44100 Hz 371 bytes stand for 46.44 ms, and the file says 46.375 ms (0.14 %; 0.41 % at
// 32 kbit/s). The sound itself is whole; re-encoding the picture, the encoder keeps it in
// step with that clock by dropping a frame now and then. sourceRate: the sample rate when
// the command gives none.
double clockShortfall(const QString &command, int sourceRate);

// The seconds by which the command moves the sound's times after the picture's (negative:
// the picture's after the sound's): tool 2's own AVI muxer by "-audio-delay", tool 3 by
// "-itsoffset" on the input it takes the sound or the picture from.
double soundOffset(const QString &command);

struct Verdict {
    bool ok = false;
    float percent = 0;  // how much of its length the shortest promised stream holds
    QString message;    // "" when ok: what is wrong, in the user's language
    // The fault lies in the streams' times: one is missing, of a wrong length, or they
    // start or end apart (not the file's order or the picture's shape).
    bool streamTimes = false;
    // The check itself could not be made: the result was not judged (message names the
    // prober and what it did; "" when it was cancelled).
    ProberFault fault = ProberFault::None;
};
// What a prober that gave no reading did, as the check's message tells it (entries 365 to
// 367 with the prober's path); "" for None and Cancelled.
QString proberFaultText(const QString &prober, const Spans &reading, int silenceMs);
Verdict judge(const Spans &result, const Expectation &expected);

// The expectation with what the source's spans hold over [from, to] seconds from the
// source's first packet (to < 0: to its end).
Expectation sourceExpectation(Expectation e, const Spans &source, double from, double to);
// The same, with from and to counted from origin (the source's first packet, read apart).
Expectation sourceExpectation(Expectation e, const Spans &source, double from, double to, double origin);

// What a finished job's target must hold: a picture when its kind's result holds one
// and the source has one, a sound when the source has one and the options keep it ("-nosound"
// leaves it out), `length` seconds long; an MPEG program stream in file order; the
// picture of the shape the job gives it; from the source's start, picture and sound as far
// apart at their start as the probe found them (SourceInfo::srcSoundLate).
Expectation expectedStreams(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job, double length);

// The check of a finished job's target against what it must hold. When the verdict is a
// failure the source is probed too, wholly (wholeSource, in windows as the result is) or
// over [sourceFrom, sourceFrom + expected.length] only, so that what the source holds
// itself is not taken for the encoder's fault. Without a prober it fails, naming the
// prober's path. A prober that stalls, dies or cannot be started is tried once more; when
// the second try does the same the verdict is no judgement of the result (Verdict::fault).
// cancelled, asked after every round of the prober's output, ends the check there (so does
// a quit signal): the verdict is then fault Cancelled. silenceMs: how long the prober may
// stay silent before it is ended.
Verdict checkTarget(const QString &target, const QString &source, const Expectation &expected, double sourceFrom,
                    bool wholeSource = false, const std::function<bool()> &cancelled = {},
                    int silenceMs = 0);

} // namespace resultcheck
