#include "engine/keyframeprobe.h"

#include "core/cmdoutput.h"
#include "core/mdlmavrell.h"
#include "core/numbertext.h"
#include "core/timetext.h"
#include "core/toolpaths.h"
#include "engine/aviindex.h"
#include "engine/encodecommand.h"
#include "engine/identifyprobe.h"
#include "engine/resultcheck.h"

#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <optional>

using namespace mdlMavrell;
using namespace jobrecords;

namespace keyframeprobe {

namespace {

QString FT(float x) { return FormatTime(x, 3, 1); }

bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

} // namespace

QString probeCommand(const QString &tool1, const QString &src, float seekSeconds, const QString &demuxer)
{
    // A source the encoder reads with the general reader is probed through it too: each
    // reader seeks on its own terms.
    const QString reader = demuxer == QLatin1String("lavf") ? QStringLiteral(" -demuxer lavf") : QString();
    return tool1 + QStringLiteral(" -ao null -vo null -noframedrop -frames 1 ") + Quoted(src) + reader
           + QStringLiteral(" -ss ") + SeekSeconds(seekSeconds) + QStringLiteral(" -endpos 0");
}

float parseReply(const QString &reply)
{
    int v;
    const int a = reply.lastIndexOf(QLatin1String("A:"));
    if (a >= 0)
        v = reply.indexOf(QLatin1String("V:"), a);
    else
        v = reply.lastIndexOf(QLatin1String("V:"));
    if (v < 0)
        return -1;
    const int p = v + 2;
    const int dot = reply.indexOf(QLatin1Char('.'), p);
    const int slash = reply.indexOf(QLatin1Char('/'), p);
    if (dot < 0)
        return -1;
    const QString value = reply.mid(p, dot + 2 - p).trimmed();
    if (!isNumber(value) || slash <= dot)
        return -1;
    return static_cast<float>(numbertext::Val(value));
}

float getKeyFrameTime(const QString &src, float seekSeconds, const QString &demuxer)
{
    const QString tool1 = ToolPath(1);
    if (!engine::checkPluginFile(tool1))
        return 0;
    if (!Quotable(src))
        return -1;
    return parseReply(cmdoutput::GetCmdOutput(probeCommand(tool1, src, seekSeconds, demuxer), false));
}

QList<KeyFrame> readKeyFrames(const QString &packetLines)
{
    struct Packet {
        bool sound;
        int stream;
        double pts, dts;
        bool key;
    };
    QList<Packet> packets;
    int picture = -1, sound = -1;  // the first stream of each kind
    for (const QString &line : packetLines.split(QLatin1Char('\n'))) {
        QStringList f = line.trimmed().split(QLatin1Char(','));
        bool isSound = false;
        int stream = 0;
        if (!f.isEmpty() && (f[0] == QLatin1String("video") || f[0] == QLatin1String("audio"))) {
            if (f.size() < 5)
                continue;
            isSound = f[0] == QLatin1String("audio");
            stream = f[1].toInt();
            f = f.mid(2);
        }
        if (f.size() < 3)
            continue;
        bool okPts = false, okDts = false;
        const double pts = f[0].toDouble(&okPts), dts = f[1].toDouble(&okDts);
        if (!okPts)
            continue;
        int &first = isSound ? sound : picture;
        if (first < 0 || stream < first)
            first = stream;
        packets.append({isSound, stream, pts, okDts ? dts : pts, f[2].startsWith(QLatin1Char('K'))});
    }
    QList<KeyFrame> keys;
    qsizetype waiting = 0;  // the key frames from here on have no sound after them yet
    for (const Packet &p : packets) {
        if (p.sound && p.stream == sound) {
            for (; waiting < keys.size(); ++waiting)
                keys[waiting].soundAfter = p.pts;
        } else if (!p.sound && p.stream == picture && p.key) {
            keys.append({p.pts, p.dts});
        }
    }
    return keys;
}

// See docs/decisions.md, "Cuts of transport streams start at a key frame's packet".
bool useTransportKeyFrames(const jobrecords::SourceInfo &s, const QString &src, AlignmentHooks &hooks)
{
    if (!engine::transportStream(s) || !s.hasPicture() || !Quotable(src))
        return false;
    const QString prober = resultcheck::proberPath();
    if (prober.isEmpty())
        return false;
    const float start = s.srcStartTime;
    auto keys = std::make_shared<std::optional<QList<KeyFrame>>>();
    auto read = [=](float t) -> const QList<KeyFrame> & {
        if (!*keys) {
            const double at = start + t;
            const QString command = prober + QStringLiteral(" -v error -read_intervals ")
                                    + numbertext::fixed(std::max(0.0, at - 17), 3) + QLatin1Char('%')
                                    + numbertext::fixed(at + 17, 3)
                                    + QStringLiteral(" -show_entries packet=codec_type,stream_index,pts_time,dts_time,flags"
                                                     " -of csv=p=0 ")
                                    + Quoted(src);
            cmdoutput::RunLimits limits;
            limits.mirror = false;
            *keys = readKeyFrames(cmdoutput::RunTool(command, limits).output);
        }
        return **keys;
    };
    // The first key frame at or after the seek time, on the clock; beyond the window it
    // reads as farther than any search goes.
    hooks.probe = [=](float t) {
        const double at = start + t;
        double best = -1;
        for (const KeyFrame &k : read(t))
            if (k.pts >= at - 0.0005 && (best < 0 || k.pts < best))
                best = k.pts;
        return best < 0 ? float(at + 17) : float(best);
    };
    hooks.seekFor = [=](float key) {
        for (const KeyFrame &k : **keys)
            if (std::fabs(k.pts - key) < 0.005)
                return float(k.dts - start - 0.0005);
        return key - start;
    };
    // The sound the encoder reads first after the key frame's packet starts the result
    // when it lies before the key frame; the picture follows it (see docs/decisions.md,
    // "A cut of a transport stream starts with its sound").
    hooks.startFor = [=](float key) {
        for (const KeyFrame &k : **keys)
            if (std::fabs(k.pts - key) < 0.005)
                return float((k.soundAfter >= 0 && k.soundAfter < k.pts ? k.soundAfter : k.pts) - start);
        return key - start;
    };
    return true;
}

bool useAviIndex(const jobrecords::SourceInfo &s, const QString &src, AlignmentHooks &hooks)
{
    if (s.srcDemuxer != QLatin1String("avi") || !s.hasPicture() || !hooks.probe)
        return false;
    auto index = std::make_shared<const aviindex::PictureChunks>(aviindex::read(src));
    if (!index->indexed)
        return false;
    enum class Trust { Unknown, Index, Probe };
    auto trust = std::make_shared<Trust>(Trust::Unknown);
    hooks.probe = [=, probe = hooks.probe](float t) {
        const float landing = aviindex::playerSeekLanding(*index, t);
        if (*trust == Trust::Index && landing >= 0)
            return landing;
        const float told = probe(t);
        if (*trust == Trust::Unknown && landing >= 0 && told > 0)
            *trust = told == landing ? Trust::Index : Trust::Probe;
        return told;
    };
    return true;
}

void useWhatTheSourceTells(const jobrecords::SourceInfo &s, const QString &src, AlignmentHooks &hooks)
{
    if (!useTransportKeyFrames(s, src, hooks) && !useProgramStreamClock(s, src, hooks))
        useAviIndex(s, src, hooks);
}

float clockStart(const QString &proberOutput)
{
    for (const QString &line : proberOutput.split(QLatin1Char('\n'))) {
        bool ok = false;
        const double v = line.trimmed().remove(QLatin1Char(',')).toDouble(&ok);
        if (ok && std::isfinite(v))
            return float(v);
    }
    return 0;
}

// See docs/decisions.md, "The key frames of an MPEG program stream on its clock".
bool useProgramStreamClock(const jobrecords::SourceInfo &s, const QString &src, AlignmentHooks &hooks)
{
    if (s.srcDemuxer != QLatin1String("mpegps") || !s.hasPicture() || !hooks.probe || !Quotable(src))
        return false;
    const QString prober = resultcheck::proberPath();
    if (prober.isEmpty())
        return false;
    auto start = std::make_shared<std::optional<float>>();
    hooks.probe = [=, probe = hooks.probe](float t) {
        const float told = probe(t);
        if (told <= 0)
            return told;  // nothing found, or tool 1 missing
        if (!*start) {
            cmdoutput::RunLimits limits;
            limits.mirror = false;
            const QString command =
                prober + QStringLiteral(" -v error -show_entries format=start_time -of csv=p=0 ") + Quoted(src);
            *start = clockStart(cmdoutput::RunTool(command, limits).output);
        }
        return told - **start;
    };
    return true;
}

QString oneDecimal(float x)
{
    const double hundredths = numbertext::roundHalfEven(double(x) * 100.0) / 100.0;
    return numbertext::fixed(hundredths, 1);
}

bool seeksScaled(const jobrecords::SourceInfo &s) { return s.srcDemuxer == QLatin1String("asf") && s.srcStartTime != 0; }

float seekScale(const jobrecords::SourceInfo &s, float near, const std::function<float(float)> &toolProbe)
{
    if (!seeksScaled(s))
        return 1;
    auto probe = [&](float t) { return toolProbe(t) - s.srcStartTime; };
    // A series of five probes going back two seconds at a time from t, whose reported
    // times over their seek times give the tool's time scale.
    auto series = [&](float t, float k) {
        float K[5], T[5];
        K[0] = k;
        T[0] = t;
        for (int i = 1; i <= 4; ++i) {
            const float ti = T[0] - 2.0f * i;
            const float ki = probe(ti);
            if (ki > 0 && ti > 0) {
                K[i] = ki;
                T[i] = ti;
            } else {
                K[i] = K[0];
                T[i] = T[0];
            }
        }
        return (K[0] + K[1] + K[2] + K[3] + K[4]) / (T[0] + T[1] + T[2] + T[3] + T[4]);
    };

    // First over the whole file, from near its end; then near the time itself.
    float scale = 1;
    const float L = s.srcLength;
    if (L > 0) {
        const float step = L / 10.0f;
        for (int i = 0; i < 9; ++i) {
            const float t = L - 1.0f - i * step;
            if (t < step)
                break;
            const float k = probe(t);
            if (k > 0 && t > 0) {
                scale = series(t, k);
                break;
            }
        }
    }
    const float t = near / scale;
    const float k = probe(t);
    if (k > 0 && t > 0)
        scale = series(t, k);
    return scale;
}

Alignment alignCutStart(const jobrecords::SourceInfo &s, const jobrecords::JobSettings &j, const QString &range,
                         float encodeSecs, const AlignmentHooks &hooks)
{
    Alignment out{range, encodeSecs};
    out.start = j.markOut > 0 ? j.markIn : 0;
    if (!(j.markIn > 0) || isAudioTarget(j) || encodecommand::readsShownCopy(s, j))
        return out;
    out.ran = true;

    auto probe = [&](float t) { return hooks.probe(t) - s.srcStartTime; };
    // The range the encoder is given: the seek, then the length written from there. The
    // seek is the very time the probe was given, so the encoder lands where the probe did.
    auto rangeAt = [&](float seek) {
        return QStringLiteral(" -ss ") + SeekTime(seek) + QStringLiteral(" -endpos ") + FT(out.encodeSeconds);
    };
    // Where the result starts for a range that seeks to the key frame at `key` (source
    // seconds). Without sound the encoder starts it with the key frame.
    const bool withSound = !j.audioOpts.contains(QLatin1String("-nosound"));
    auto startAt = [&](float key) {
        return hooks.startFor && withSound ? hooks.startFor(key + s.srcStartTime) : key;
    };
    auto note = [&](bool show) {
        if (hooks.showNote)
            hooks.showNote(show);
    };
    note(true);
    float scale = seekScale(s, j.markIn, hooks.probe);

    const float first0 = probe(j.markIn / scale);
    if (first0 != -1) {
        const float first = first0 < 0 ? 0 : first0;
        const QString delayText = oneDecimal(first - j.markIn);
        const float delay = static_cast<float>(numbertext::Val(delayText));
        // A key frame up to a quarter of a second after the mark is taken without asking.
        // Not in an ASF file: after the key frame the probe tells (in tenths) the encoder's
        // cut goes on with the pictures from 0.14 s after it, and such a start lost up to a
        // third of a second of the marked range unasked (docs/decisions.md, "A cut of an ASF
        // file asks about any key frame after the mark").
        const float unasked = s.srcDemuxer == QLatin1String("asf") ? 0.0f : 0.25f;
        if (delay <= unasked) {
            if (std::fabs(delay) > 7) {
                out.previousKeyFrame = -1;
            } else if (hooks.seekFor && first0 >= 0 && !out.range.isEmpty()) {
                // The seek to the mark would land between key frames: the cut starts at
                // the key frame the probe found, and runs on to the marked end.
                out.start = startAt(first);
                out.encodeSeconds -= out.start - j.markIn;
                out.range = rangeAt(hooks.seekFor(first + s.srcStartTime));
            } else if (delay < 0 && first0 >= 0 && !out.range.isEmpty()) {
                // The seek at the mark lands on the key frame before it, and the encoder's
                // length counts from there: the length runs on to the marked end.
                out.encodeSeconds -= delay;
                out.start = first;
                out.range = rangeAt(j.markIn / scale);
            }
        } else {
            float prev = -1;
            float prevSeek = 0;  // the seek time that lands on prev (0: the source's start)
            if (delay <= 16) {
                for (int d = -1; d >= -15; --d) {
                    const float seek = j.markIn / scale + d;
                    const float k = probe(seek);
                    if (k <= 0) {
                        prev = 0;
                        prevSeek = 0;
                    } else if (k != first && k < j.markIn) {
                        prev = k;
                        prevSeek = seek;
                        break;
                    }
                }
            }
            out.previousKeyFrame = prev;
            if (prev != -1) {
                const QString advanceText = oneDecimal(j.markIn - prev);
                const float advance = static_cast<float>(numbertext::Val(advanceText));
                const bool withEnd = first < j.markOut;
                QString text = lng[withEnd ? txt::KeyFrameLaterStartAndEnd : txt::KeyFrameLaterStart];
                text.replace(QStringLiteral("aaa"), FT(j.markIn));
                text.replace(QStringLiteral("ccc"), delayText);
                text.replace(QStringLiteral("ddd"), FT(j.markIn));
                text.replace(QStringLiteral("eee"), FT(j.markIn + delay));
                text.replace(QStringLiteral("fff"), FT(j.markIn - advance));
                text.replace(QStringLiteral("ggg"), advanceText);
                if (withEnd) {
                    text.replace(QStringLiteral("hhh"), FT(j.markIn));
                    text.replace(QStringLiteral("iii"), delayText);
                }
                text.replace(QStringLiteral("bbb"), j.actionWord.trimmed());
                const prompts::Buttons buttons = withEnd ? prompts::Buttons::YesNoCancel : prompts::Buttons::OkCancel;
                const prompts::Answer answer =
                    hooks.ask ? hooks.ask(text, buttons) : prompts::MsgBox(text, buttons);
                // The encoder's seek lands where the player's probe landed for the same
                // seek time: on a key frame near it, at or after the time for AVI files,
                // up to about half a second before it for MPEG programs and ASF files.
                // A seek to a key frame's own time less a margin may therefore land on
                // the key frame before it, so each range seeks with the time whose probe
                // found its key frame. The encoder's -endpos is the length written from
                // where the output really starts, the key frame, so the length runs from
                // that key frame to the marked end.
                if (answer == prompts::Answer::Yes || answer == prompts::Answer::Ok) {
                    out.start = hooks.seekFor && prev > 0 ? startAt(prev) : prev;
                    out.encodeSeconds = out.encodeSeconds + (j.markIn - out.start);
                    out.range = rangeAt(hooks.seekFor && prev > 0 ? hooks.seekFor(prev + s.srcStartTime) : prevSeek);
                } else if (answer == prompts::Answer::No) {
                    out.start = hooks.seekFor ? startAt(first) : first;
                    out.encodeSeconds = out.encodeSeconds - (out.start - j.markIn);
                    out.range = rangeAt(hooks.seekFor ? hooks.seekFor(first + s.srcStartTime) : j.markIn / scale);
                } else {
                    note(false);
                    out.cancelled = true;
                    return out;
                }
                scale = 1;
            }
        }
    }

    if (scale != 1)
        out.range = rangeAt(j.markIn / scale);
    note(false);
    return out;
}

} // namespace keyframeprobe
