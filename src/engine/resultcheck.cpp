#include "engine/resultcheck.h"

#include "core/cmdoutput.h"
#include "core/mdlmavrell.h"
#include "core/probes.h"
#include "engine/changingrate.h"
#include "engine/pictureshape.h"
#include "engine/targetkinds.h"
#include "core/numbertext.h"
#include "core/toolpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace mdlMavrell;

namespace resultcheck {

namespace {

QString secondsText(double s) { return numbertext::fixed(s, 1); }

QString filled(int entry, double a, double b)
{
    QString text = lng[entry];
    text.replace(QStringLiteral("aaa"), secondsText(a));
    text.replace(QStringLiteral("bbb"), secondsText(b));
    return text;
}

// Packets of one reading in file order. A time more than a second before the piece's
// last one is no reordered frame but a new start of the clock.
void widen(Span &s, double from, double to)
{
    if (!s.present) {
        s.present = true;
        s.start = s.pieceStart = from;
        s.end = s.pieceEnd = to;
        return;
    }
    s.start = std::min(s.start, from);
    s.end = std::max(s.end, to);
    if (from < s.pieceEnd - 1.0) {
        s.held += s.pieceEnd - s.pieceStart;
        s.pieceStart = from;
        s.pieceEnd = to;
        ++s.restarts;
        return;
    }
    s.pieceStart = std::min(s.pieceStart, from);
    s.pieceEnd = std::max(s.pieceEnd, to);
}

// The part of a source's stream that lies within [from, to] (seconds of the source's file).
double within(const Span &s, double from, double to)
{
    if (!s.present)
        return 0;
    return std::max(0.0, std::min(s.end, to) - std::max(s.start, from));
}

// The time of the file's first packet, of whichever stream is present.
double firstPacket(const Spans &spans)
{
    return std::min(spans.video.present ? spans.video.start : spans.audio.start,
                    spans.audio.present ? spans.audio.start : spans.video.start);
}

// A source's streams as players show them: the packets an MP4's edit list hides have
// times before 0, and what is shown starts at 0.
Spans shownSpans(Spans spans)
{
    for (Span *s : {&spans.video, &spans.audio})
        if (s->present && s->pieceStart < 0 && s->start < 0 && s->end > 0)
            s->start = 0;
    return spans;
}

} // namespace

QString expectedProberPath()
{
    const QString real = QFileInfo(ToolPath(3)).canonicalFilePath();
    if (!real.isEmpty())
        return QFileInfo(real).absolutePath() + QStringLiteral("/ffprobe");
    return QStringLiteral("ffprobe");
}

QString proberPath() { return mci::ffprobePath(); }

QStringList proberPlaces()
{
    QStringList places;
    const QString beside = expectedProberPath();
    if (QFileInfo(beside).isAbsolute())
        places << beside;
    const QStringList folders = QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &folder : folders) {
        const QString place = QDir::cleanPath(folder + QStringLiteral("/ffprobe"));
        if (!places.contains(place))
            places << place;
    }
    return places;
}

QString probeCommand(const QString &prober, const QString &path, double headSeconds, double tailFrom)
{
    QString cmd = prober
                  + QStringLiteral(" -v error -show_entries stream=index,codec_type,codec_name,width,height,sample_aspect_ratio:"
                                   "packet=stream_index,pts_time,dts_time,duration_time,pos,size:format=format_name -of compact");
    if (headSeconds > 0 && tailFrom > 0)
        cmd += QStringLiteral(" -read_intervals ") + numbertext::fixed(std::floor(tailFrom), 0) + QStringLiteral("%+")
               + numbertext::fixed(std::ceil(headSeconds), 0);
    else if (headSeconds > 0)
        cmd += QStringLiteral(" -read_intervals %+") + numbertext::fixed(headSeconds, 0);
    else if (tailFrom > 0)
        cmd += QStringLiteral(" -read_intervals ") + numbertext::fixed(std::floor(tailFrom), 0) + QLatin1Char('%');
    return cmd + QLatin1Char(' ') + Quoted(path);
}

namespace {

// The value of key in one compact line ("packet|stream_index=0|pts_time=1.2|..."), without
// the blanks around it; empty when the line has no such field.
QStringView fieldOf(QStringView line, QLatin1String key)
{
    qsizetype at = line.indexOf(QLatin1Char('|'));
    while (at >= 0) {
        const qsizetype next = line.indexOf(QLatin1Char('|'), at + 1);
        const QStringView part = line.mid(at + 1, next < 0 ? -1 : next - at - 1);
        if (part.size() > key.size() && part.startsWith(key) && part[key.size()] == QLatin1Char('='))
            return part.mid(key.size() + 1).trimmed();
        at = next;
    }
    return {};
}

bool number(QStringView text, double &out)
{
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && std::isfinite(out);
}

// A stream of a codec the prober does not know decodes for nobody.
bool knownCodec(QStringView codec) { return !codec.isEmpty() && codec != QLatin1String("unknown"); }

// The shape a picture stream's line says: its width times its pixels' shape over its height.
double shapeOf(QStringView line)
{
    double w = 0, h = 0, num = 0, den = 0;
    if (!number(fieldOf(line, QLatin1String("width")), w) || !number(fieldOf(line, QLatin1String("height")), h)
        || w <= 0 || h <= 0)
        return 0;
    const QStringView sar = fieldOf(line, QLatin1String("sample_aspect_ratio"));
    const qsizetype colon = sar.indexOf(QLatin1Char(':'));
    double pixel = 1;
    if (colon > 0 && number(sar.left(colon), num) && number(sar.mid(colon + 1), den) && num > 0 && den > 0)
        pixel = num / den;
    return w * pixel / h;
}

// The streams the file order is measured between: a few are enough (picture, sound, and
// what else the file carries early on).
constexpr std::size_t orderedStreams = 8;

// A stray fragment at a sound's end: a last packet of less than a quarter of the size
// the stream's packets have on average (after a few of them), that starts more than a
// tenth of a second after the stream's end so far (a sound's packets follow each other
// without a gap). An MP2 AVI's 12-byte remainder 0.6 s after the sound's end is one.
constexpr qint64 strayAfterPackets = 4;
constexpr double strayShare = 4;
constexpr double strayGap = 0.1;

} // namespace

void SpansReader::line(QStringView raw)
{
    const QStringView line = raw.trimmed();
    if (line.startsWith(QLatin1String("packet|"))) {
        bool ok = false;
        const int index = fieldOf(line, QLatin1String("stream_index")).toInt(&ok);
        double t = 0, d = 0, pos = 0;
        if (!ok || (!number(fieldOf(line, QLatin1String("pts_time")), t)
                    && !number(fieldOf(line, QLatin1String("dts_time")), t)))
            return;
        if (!number(fieldOf(line, QLatin1String("duration_time")), d) || d < 0)
            d = 0;
        Span &span = spanOf_[index];
        Last &last = lastOf_[index];
        double size = 0;
        const bool sized = number(fieldOf(line, QLatin1String("size")), size) && size >= 0;
        last.before = span;
        last.fragment = sized && last.sized >= strayAfterPackets && size * strayShare < last.bytes / double(last.sized)
                        && span.present && t > span.pieceEnd + strayGap;
        if (sized) {
            last.bytes += size;
            ++last.sized;
        }
        widen(span, t, t + d);
        // Packets without a position are left out of the file order.
        if (!number(fieldOf(line, QLatin1String("pos")), pos) || pos < 0)
            return;
        if (!reached_.count(index) && reached_.size() >= orderedStreams)
            return;
        pending_.push_back({pos, t, seq_++, index});
        std::push_heap(pending_.begin(), pending_.end(), laterInFile);
        if (qsizetype(pending_.size()) > fileOrderWindow)
            putEarliestInOrder();
        reached_.try_emplace(index);
    } else if (line.startsWith(QLatin1String("stream|"))) {
        r_.readable = true;
        const QStringView codec = fieldOf(line, QLatin1String("codec_name"));
        if (!knownCodec(codec))
            return;
        // Only the first stream of each kind counts.
        const QStringView type = fieldOf(line, QLatin1String("codec_type"));
        if (type == QLatin1String("video") && r_.videoCodec.isEmpty()) {
            r_.videoCodec = codec.toString();
            videoIndex_ = fieldOf(line, QLatin1String("index")).toString();
            r_.pictureShape = shapeOf(line);
        } else if (type == QLatin1String("audio") && r_.audioCodec.isEmpty()) {
            r_.audioCodec = codec.toString();
            audioIndex_ = fieldOf(line, QLatin1String("index")).toString();
        }
    } else if (line.startsWith(QLatin1String("format|"))) {
        r_.format = fieldOf(line, QLatin1String("format_name")).toString();
        r_.readable = true;
    }
}

void SpansReader::putInOrder(const Packet &p)
{
    // The latest moment each stream has reached so far in the file, for each pair of
    // streams. A packet is late by what the other stream reached before it; a stream that
    // ended earlier, or the times of an earlier window, reach less and count for nothing.
    Reached &alone = reached_[p.stream];
    for (const auto &[other, otherAlone] : reached_) {
        if (other == p.stream)
            continue;
        const auto key = std::minmax(p.stream, other);
        auto [it, fresh] = pairs_.try_emplace({key.first, key.second});
        Pair &pair = it->second;
        Reached &own = p.stream == key.first ? pair.low : pair.high;
        Reached &theirs = p.stream == key.first ? pair.high : pair.low;
        if (fresh) {
            // Until now only the other stream's own new starts of the clock touched it.
            own = alone;
            theirs = otherAlone;
        }
        if (own.seen && p.time < own.time - 1.0)
            own = theirs = Reached();  // a new start of the clock
        if (theirs.seen)
            pair.worst = std::max(pair.worst, theirs.time - p.time);
        own.time = own.seen ? std::max(own.time, p.time) : p.time;
        own.seen = true;
    }
    alone.time = alone.seen && p.time >= alone.time - 1.0 ? std::max(alone.time, p.time) : p.time;
    alone.seen = true;
}

void SpansReader::putEarliestInOrder()
{
    std::pop_heap(pending_.begin(), pending_.end(), laterInFile);
    putInOrder(pending_.back());
    pending_.pop_back();
}

Spans SpansReader::finish()
{
    while (!pending_.empty())
        putEarliestInOrder();
    Spans r = r_;
    bool pictureKnown = false, soundKnown = false;
    const int video = videoIndex_.toInt(&pictureKnown);
    const int audio = audioIndex_.toInt(&soundKnown);
    if (pictureKnown && spanOf_.count(video))
        r.video = spanOf_.at(video);
    if (soundKnown && spanOf_.count(audio)) {
        const auto last = lastOf_.find(audio);
        r.audio = last != lastOf_.end() && last->second.fragment ? last->second.before : spanOf_.at(audio);
    }
    if (pictureKnown && soundKnown) {
        const auto key = std::minmax(video, audio);
        const auto it = pairs_.find({key.first, key.second});
        r.fileOrderGap = it == pairs_.end() ? 0 : it->second.worst;
    }
    return r;
}

Spans readSpans(const QString &output)
{
    SpansReader reader;
    for (const QStringView line : QStringView(output).split(QLatin1Char('\n')))
        reader.line(line);
    return reader.finish();
}

double displayShape(const QString &output) { return readSpans(output).pictureShape; }

double fileOrderDistance(const QString &output) { return readSpans(output).fileOrderGap; }

Spans joinReadings(const Spans &head, const Spans &tail)
{
    if (!head.readable)
        return tail;
    Spans r = head;
    if (r.videoCodec.isEmpty())
        r.videoCodec = tail.videoCodec;
    if (r.audioCodec.isEmpty())
        r.audioCodec = tail.audioCodec;
    if (r.format.isEmpty())
        r.format = tail.format;
    auto join = [](Span &s, const Span &t) {
        if (!t.present)
            return;
        if (!s.present) {
            s = t;
            return;
        }
        // One stream seen in two readings: from its first moment to its last, one piece
        // (readings whose clock started again are not joined: the file is read whole).
        s.start = std::min(s.start, t.start);
        s.end = std::max(s.end, t.end);
        s.held = 0;
        s.pieceStart = s.start;
        s.pieceEnd = s.end;
        s.restarts = s.restarts + t.restarts;
    };
    join(r.video, tail.video);
    join(r.audio, tail.audio);
    // Each reading measures the file order within itself; what lies between them is not read.
    r.fileOrderGap = std::max(head.fileOrderGap, tail.fileOrderGap);
    if (r.pictureShape <= 0)
        r.pictureShape = tail.pictureShape;
    return r;
}

bool restarted(const Spans &spans) { return spans.video.restarts > 0 || spans.audio.restarts > 0; }

bool windowsHoldEveryStream(const Spans &spans, double headSeconds, double tailFrom)
{
    // A stream the file lists but whose packets the windows missed.
    if (spans.video.present == spans.videoCodec.isEmpty() || spans.audio.present == spans.audioCodec.isEmpty())
        return false;
    if (!spans.video.present && !spans.audio.present)
        return true;
    // The first window runs from the file's first packet.
    const double origin = firstPacket(spans);
    for (const Span *s : {&spans.video, &spans.audio}) {
        // A stream that shows up in one window only has its first or last moment in the
        // part that was not read.
        if (s->present && (s->start - origin > headSeconds || s->end < tailFrom))
            return false;
    }
    return true;
}

namespace {
// The limits of the prober's runs while a result is checked: the check's own stop and
// silence (checkTarget sets them for its duration).
struct CheckLimits {
    const std::function<bool()> *cancelled = nullptr;
    int silenceMs = 0;
};
thread_local CheckLimits checkLimits;
} // namespace

Spans readProbe(const QString &command)
{
    SpansReader reader;
    cmdoutput::RunLimits limits;
    limits.mirror = false;
    limits.onLine = [&reader](QStringView line) { reader.line(line); };
    if (checkLimits.cancelled && *checkLimits.cancelled)
        limits.cancelled = *checkLimits.cancelled;
    if (checkLimits.silenceMs > 0)
        limits.silenceMs = checkLimits.silenceMs;
    const cmdoutput::RunResult run = cmdoutput::RunTool(command, limits);
    Spans spans = reader.finish();
    // What a prober cut short printed is no reading of the file.
    ProberFault fault = ProberFault::None;
    if (run.cancelled)
        fault = ProberFault::Cancelled;
    else if (!run.started)
        fault = ProberFault::NotStarted;
    else if (run.stalled)
        fault = ProberFault::Stalled;
    else if (run.crashed)
        fault = ProberFault::Crashed;
    if (fault != ProberFault::None) {
        spans = Spans();
        spans.fault = fault;
        spans.faultSignal = run.signal;
    }
    return spans;
}

QString proberFaultText(const QString &prober, const Spans &reading, int silenceMs)
{
    QString text;
    switch (reading.fault) {
    case ProberFault::None:
    case ProberFault::Cancelled:
        return {};
    case ProberFault::Stalled:
        text = lng[txt::CheckProberStalled];
        text.replace(QStringLiteral("bbb"), QString::number((silenceMs > 0 ? silenceMs : cmdoutput::silenceMs) / 1000));
        break;
    case ProberFault::Crashed: {
        text = lng[txt::CheckProberEndedBySignal];
        const char *name = ::sigabbrev_np(reading.faultSignal);
        text.replace(QStringLiteral("bbb"), QString::number(reading.faultSignal)
                                                + (name ? QStringLiteral(" (SIG") + QString::fromLatin1(name) + QLatin1Char(')')
                                                        : QString()));
        break;
    }
    case ProberFault::NotStarted:
        text = lng[txt::CheckProberNotStarted];
        break;
    }
    text.replace(QStringLiteral("aaa"), prober);
    return text;
}

Spans probeSpans(const QString &prober, const QString &path, double expectedLength)
{
    return probeSpansFrom(prober, path, expectedLength, Spans(), 0);
}

Spans probeSpansFrom(const QString &prober, const QString &path, double expectedLength, const Spans &given,
                     double givenHead)
{
    auto read = [&](double head, double tailFrom) { return readProbe(probeCommand(prober, path, head, tailFrom)); };
    // A reading of the first seconds at hand: it holds the whole file when the file ends
    // within them, else it is the first window where the file is read in windows.
    bool useGiven = false;
    if (given.readable) {
        // Times that start again tell nothing of what lies beyond them: the file is read whole.
        if (restarted(given))
            return read(0, 0);
        if (expectedLength < givenHead)
            return given;
        useGiven = expectedLength > wholeReadUpTo;
    }
    // The end window grows until every stream shows up in both windows. In an MPEG program
    // stream a stream's last packets can lie far before the other's in the file, so a
    // seek near the end finds none of them; only then is more of the file read.
    // Each window is a reading of its own: after a seek the prober may hand on packets of
    // the first window again (the seek lands on a key frame far before the seek time), and
    // the first window reads on to the end when the packets carry no pts.
    double head = useGiven ? givenHead : firstWindow, tail = 10;
    while (useGiven || (expectedLength > wholeReadUpTo && expectedLength > head + tail + 5)) {
        const double tailFrom = expectedLength - tail;
        const Spans first = useGiven ? given : read(head, 0);
        useGiven = false;
        if (!first.readable)
            return first;
        // After a seek the prober guesses the times of packets without a pts of their own,
        // and a program stream's sound may lie far from its picture in the file: times
        // that start again in a window tell nothing of what lies between the windows.
        if (restarted(first))
            break;
        if (windowsHoldEveryStream(first, head, tailFrom))
            return first;  // the first window read on to the file's end
        const Spans last = read(0, tailFrom);
        if (last.fault != ProberFault::None)
            return last;
        if (restarted(last))
            break;
        const Spans both = joinReadings(first, last);
        if (windowsHoldEveryStream(both, head, tailFrom))
            return both;
        head *= 4;
        tail *= 4;
    }
    return read(0, 0);
}

// The command's runs from the encoder's on: a run of tool 3 that first writes a copy of
// the source for the encoder to read (engine/changingrate.h) is left out.
static QStringList runsFromTheEncoders(const QString &command)
{
    QStringList lines = command.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty() && lines.first().trimmed().endsWith(changingrate::sourceCopyPath(QString()) + QLatin1Char('"')))
        lines.removeFirst();
    return lines;
}

double clockShortfall(const QString &command, int sourceRate)
{
    // The encoder's run.
    const QStringList words = runsFromTheEncoders(command).value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.contains(QLatin1String("format=asf")))
        return 0;
    int version = 0;
    double bits = 0;
    int samples = sourceRate;
    for (int i = 0; i < words.size(); ++i) {
        if (words[i] == QLatin1String("-srate") && i + 1 < words.size())
            samples = words[i + 1].toInt();
        if (!words[i].contains(QLatin1String("acodec=wmav")))
            continue;
        for (const QString &option : words[i].split(QLatin1Char(':'))) {
            if (option == QLatin1String("acodec=wmav1") || option == QLatin1String("acodec=wmav2"))
                version = option.right(1).toInt();
            else if (option.startsWith(QLatin1String("abitrate=")))
                bits = option.mid(9).toDouble() * 1000;
        }
    }
    if (!version || bits <= 0 || samples <= 0)
        return 0;
    // The samples of one WMA frame by its sample rate (and the codec's version), as the codec has it.
    const int frame = samples <= 16000 ? 512 : samples <= 22050 || (samples <= 32000 && version == 1) ? 1024 : 2048;
    const double exact = bits * frame / (8.0 * samples);
    return exact <= 1 ? 0 : 1 - std::floor(exact) / exact;
}

double soundOffset(const QString &command)
{
    const QStringList lines = runsFromTheEncoders(command);
    if (lines.isEmpty())
        return 0;
    const QStringList first = QProcess::splitCommand(lines.first());
    const qsizetype at = first.indexOf(QLatin1String("-audio-delay"));
    double offset = at >= 0 && at + 1 < first.size() ? first[at + 1].toDouble() : 0;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        // Each input's offset, and the inputs the picture and the sound are taken from.
        const QStringList words = QProcess::splitCommand(lines[n]);
        QList<double> inputs;
        double pending = 0;
        int video = 0, audio = 0;
        for (qsizetype i = 0; i + 1 < words.size(); ++i) {
            if (words[i] == QLatin1String("-itsoffset")) {
                pending = words[++i].toDouble();
            } else if (words[i] == QLatin1String("-i")) {
                inputs << pending;
                pending = 0;
                ++i;
            } else if (words[i] == QLatin1String("-map")) {
                const QString map = words[++i];
                (map.contains(QLatin1String(":a")) ? audio : video) = map.section(QLatin1Char(':'), 0, 0).toInt();
            }
        }
        if (video < inputs.size() && audio < inputs.size())
            offset += inputs[audio] - inputs[video];
    }
    return offset;
}

Verdict judge(const Spans &result, const Expectation &e)
{
    Verdict v;
    const bool picture = result.video.present;
    const bool sound = result.audio.present;
    if (!result.readable || (!picture && !sound)) {
        v.message = lng[txt::ResultUnreadable];
        return v;
    }
    if (e.picture && !picture) {
        v.message = lng[txt::ResultHasNoPicture];
        v.streamTimes = true;
        return v;
    }
    if (e.sound && !sound) {
        v.message = lng[txt::ResultHasNoSound];
        v.streamTimes = true;
        return v;
    }
    v.percent = 100;
    // Each stream against what the source holds of it over the job's stretch, when that
    // is known (a source whose sound outlasts its picture, or whose length header is
    // short), else against the job's length.
    // A stream that starts later than the other in the source may start with it in the
    // result, its first picture (or silence) filling the gap: it is that much longer.
    const double gap = e.picture && e.sound ? e.sourceStartGap : 0;
    // Of two streams of a wrong length the message names the one further from its length.
    double worst = 0;
    auto judgeLength = [&](const Span &s, double sourceLength, double filling, int entry) {
        const double want = sourceLength >= 0 ? sourceLength : e.length;
        if (want > 0)
            v.percent = std::min(v.percent, float(std::clamp(s.length() * 100.0 / want, 0.0, 100.0)));
        const double shortBy = lengthTolerance + e.clockShare * want;
        const double off = want > 0 ? std::fabs(s.length() / want - 1) : 0;
        if (want > 0 && (s.length() < want - shortBy || s.length() > want + filling + lengthTolerance) && off > worst) {
            worst = off;
            v.message = filled(entry, s.length(), want);
        }
    };
    if (e.picture)
        judgeLength(result.video, e.sourcePictureLength, std::max(0.0, gap), txt::ResultPictureShort);
    // Silence the job put before the sound as part of its move lengthens it.
    const double silence = std::max(0.0, e.soundFilled);
    if (e.sound)
        judgeLength(result.audio, e.sourceSoundLength, std::max(0.0, -gap) + silence, txt::ResultSoundShort);
    if (v.message.isEmpty() && e.picture && e.sound) {
        // Picture and sound start as far apart as in the source, or closer where the later
        // one was filled, and end as far apart as there (together when the source is unknown),
        // once the job's own move of the sound is taken back.
        const double startGap = result.video.start - result.audio.start + e.soundOffset;
        const double endGap = result.video.end - result.audio.end + e.soundOffset;
        if (startGap < std::min(0.0, gap) - stepTolerance || startGap > std::max(0.0, gap) + silence + stepTolerance)
            v.message = filled(txt::ResultStartsApart, result.video.start, result.audio.start);
        else if (std::fabs(endGap - e.sourceEndGap) > stepTolerance + e.clockShare * e.length)
            v.message = filled(txt::ResultEndsApart, result.video.end, result.audio.end);
        v.streamTimes = !v.message.isEmpty();
        if (v.message.isEmpty() && e.inFileOrder && result.fileOrderGap > fileOrderTolerance)
            v.message = filled(txt::ResultBadlyInterleaved, result.fileOrderGap, 0);
    } else {
        v.streamTimes = !v.message.isEmpty();
    }
    if (v.message.isEmpty() && e.picture && e.pictureShape > 0 && result.pictureShape > 0
        && std::fabs(result.pictureShape / e.pictureShape - 1) > shapeTolerance) {
        v.message = lng[txt::ResultShapeChanged];
        v.message.replace(QStringLiteral("aaa"), numbertext::fixed(result.pictureShape, 2));
        v.message.replace(QStringLiteral("bbb"), numbertext::fixed(e.pictureShape, 2));
    }
    v.ok = v.message.isEmpty();
    if (v.ok)
        v.percent = 100;
    return v;
}

Expectation sourceExpectation(Expectation e, const Spans &read, double from, double to)
{
    return sourceExpectation(e, read, from, to, firstPacket(shownSpans(read)));
}

Expectation sourceExpectation(Expectation e, const Spans &read, double from, double to, double origin)
{
    if (!read.readable || (!read.video.present && !read.audio.present))
        return e;
    const Spans src = shownSpans(read);
    from += origin;
    to = to < 0 ? std::numeric_limits<double>::infinity() : to + origin;
    // All of a stream when the job takes all of it (its pieces summed), else what lies in the range.
    auto held = [&](const Span &s, double until) {
        return from <= origin && std::isinf(until) ? s.length() : within(s, from, until);
    };
    const double soundTo = to + e.soundPastEnd;
    if (e.picture && src.video.present)
        e.sourcePictureLength = held(src.video, to);
    if (e.sound && src.audio.present)
        e.sourceSoundLength = held(src.audio, soundTo);
    if (e.picture && e.sound && src.video.present && src.audio.present) {
        e.sourceStartGap = std::max(src.video.start, from) - std::max(src.audio.start, from);
        e.sourceEndGap = std::min(src.video.end, to) - std::min(src.audio.end, soundTo);
    }
    return e;
}

Expectation expectedStreams(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job, double length)
{
    Expectation e;
    e.length = length;
    const engine::TargetKind *kind = engine::targetKindOf(job);
    e.picture = (!kind || kind->resultPicture) && source.hasPicture();
    // The options may leave the sound out ("No audio output").
    e.sound = source.hasSound() && !job.audioOpts.contains(QLatin1String("-nosound"));
    e.inFileOrder = kind && !kind->soundTarget && engine::copyContainer(job.targetExt) == QLatin1String("mpegps");
    if (e.picture)
        e.pictureShape = pictureshape::shapeFor(source, job).aspect;
    // A sound that starts late in the source, as the probe measured it, may start as late
    // in a job from the source's start: the source need not be read again to learn that.
    if (e.picture && e.sound && source.srcSoundLate > 0 && (job.markIn <= 0 || (kind && kind->repair)))
        e.sourceStartGap = -double(source.srcSoundLate);
    // The encoder's own AVI reader and writer carry such a sound's late start over where the
    // picture is kept, and end a range's sound by its own clock: that much past the end mark.
    if (e.sound && kind && kind->copiesPicture && !kind->repair && source.srcDemuxer == QLatin1String("avi")
        && source.srcSoundLate > 0 && job.markOut > 0)
        e.soundPastEnd = double(source.srcSoundLate);
    return e;
}

SourceRange sourceRange(const QString &prober, const QString &path, double from, double length)
{
    SourceRange r;
    // The source's first moment: the range counts from it, a seek from the file's own 0.
    const Spans first = readProbe(probeCommand(prober, path, originWindow));
    if (!first.readable || (!first.video.present && !first.audio.present)) {
        r.spans = first;
        return r;
    }
    r.origin = firstPacket(shownSpans(first));
    const double start = std::max(0.0, r.origin + from - rangeMargin);
    r.spans = start > 0 ? readProbe(probeCommand(prober, path, r.origin + from + length + rangeMargin - start, start))
                        : readProbe(probeCommand(prober, path, r.origin + from + length + rangeMargin));
    return r;
}

// See docs/decisions.md, "Every result is read with ffprobe before success", "Length
// tolerance" and "The check reads the prober's output as it arrives".
Verdict checkTarget(const QString &target, const QString &source, const Expectation &e, double sourceFrom,
                    bool wholeSource, const std::function<bool()> &cancelled, int silenceMs)
{
    const double length = e.length;
    const QString prober = proberPath();
    if (prober.isEmpty()) {
        // Unchecked is not a success: the prober is named like a missing tool.
        Verdict v;
        v.message = lng[txt::ProberMissing] + QStringLiteral("\r\n\r\n") + proberPlaces().join(QStringLiteral("\r\n"));
        return v;
    }
    const CheckLimits outer = checkLimits;
    checkLimits = {&cancelled, silenceMs};
    const auto restore = qScopeGuard([&] { checkLimits = outer; });
    // A prober that went silent, died or did not start has said nothing of the file: it is
    // tried once more, and a second such run leaves the file unjudged.
    const auto reading = [](const std::function<Spans()> &read) {
        const Spans first = read();
        if (first.fault == ProberFault::None || first.fault == ProberFault::Cancelled)
            return first;
        return read();
    };
    const auto unjudged = [&](const Spans &failed) {
        Verdict v;
        v.fault = failed.fault;
        v.message = proberFaultText(prober, failed, silenceMs);
        return v;
    };
    const Spans result = reading([&] { return probeSpans(prober, target, length); });
    if (result.fault != ProberFault::None)
        return unjudged(result);
    Verdict v = judge(result, e);
    if (v.ok || !result.readable || source.isEmpty())
        return v;
    // Measure the source over the job's stretch: what it holds itself (streams that do
    // not line up, more than its header says) is what the job is to give. A job of the
    // whole source reads it as the result was read, in windows that grow until they show
    // every stream's first and last moment (the whole file where its clock starts again:
    // files joined end to end); a job of a range reads the source there only.
    // A source reading that failed cannot clear the result, nor condemn it.
    if (wholeSource) {
        const Spans src = reading([&] { return probeSpans(prober, source, length); });
        if (src.fault != ProberFault::None)
            return unjudged(src);
        return judge(result, sourceExpectation(e, src, 0, -1));
    }
    SourceRange range;
    reading([&] {
        range = sourceRange(prober, source, sourceFrom, length);
        return range.spans;
    });
    if (range.spans.fault != ProberFault::None)
        return unjudged(range.spans);
    return judge(result, sourceExpectation(e, range.spans, sourceFrom, sourceFrom + length, range.origin));
}

} // namespace resultcheck
