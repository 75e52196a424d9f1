#include "engine/encodecommand.h"

#include "engine/changingrate.h"
#include "engine/identifyprobe.h"
#include "engine/pictureshape.h"
#include "engine/runrecord.h"
#include "engine/soundrates.h"
#include "engine/targetkinds.h"
#include "engine/toolthreads.h"

#include "core/identify.h"
#include "core/jobrecords.h"
#include "core/mdlmavrell.h"
#include "core/numbertext.h"
#include "core/toolpaths.h"
#include "core/timetext.h"
#include "core/userprompts.h"

#include <QRegularExpression>
#include <QSize>
#include <algorithm>
#include <cmath>

using namespace mdlMavrell;
using namespace jobrecords;

namespace encodecommand {

namespace {

// The text of a combo box item up to its bracketed note, trimmed.
QString leadingValueText(const QString &text)
{
    const int cut = text.indexOf(QLatin1Char('('));
    return (cut >= 0 ? text.left(cut) : text).trimmed();
}

QString wholeNumber(double x) { return numbertext::integer(static_cast<long long>(numbertext::roundHalfEven(x))); }

// MP2 sound through twolame: the lavc mp2 path of this encoder writes empty files. The
// bit rate is one MP2 takes at the job's sample rate (engine/soundrates.h).
QString twolame(double kbits, int sampleRate)
{
    const double rate = soundrates::takenBitrate(soundrates::Encoder::Mp2, sampleRate, kbits);
    return QStringLiteral(" -oac twolame -twolameopts br=") + wholeNumber(rate);
}

// The second run: tool 3 writes the target from tool 2's intermediate with the kind's
// options (engine::ToolOptions::rewrite, the MPEG program streams) or, for a sound delay in
// a kind without one, copying both streams into the container tool 2 wrote. A sound delay
// (seconds, positive: the sound later) reads the intermediate twice, the picture from the
// first input and the sound from the second, the later one's times moved on by the delay.
QString rewriteStage(const QString &tool3, const QString &intermediate, const QString &options, const QString &dst,
                     double soundDelay)
{
    if (soundDelay == 0)
        return tool3 + QStringLiteral(" -y -i ") + Quoted(intermediate) + options + QStringLiteral(" ") + Quoted(dst);
    auto input = [&](double offset) {
        return (offset > 0 ? QStringLiteral(" -itsoffset ") + numbertext::number(offset) : QString())
               + QStringLiteral(" -i ") + Quoted(intermediate);
    };
    QString moved = options;
    moved.replace(QStringLiteral(" -map 0:a"), QStringLiteral(" -map 1:a"));
    // Tool 3 takes a jump of more than 10 s in the times of an MPEG program stream for a
    // break in the stream and moves the later stream back to the other's start: a delay
    // that long was lost. No delay the options allow (shorter than the job) is such a break.
    return tool3 + QStringLiteral(" -y -dts_delta_threshold 86400") + input(-soundDelay) + input(soundDelay) + moved
           + QStringLiteral(" ") + Quoted(dst);
}

// The muxer's sound delay that an audio piece asks for (" -audio-delay <seconds>"): the
// match, empty when it asks for none.
QRegularExpressionMatch soundDelayIn(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(" -audio-delay (-?[0-9.]+)"));
    return re.match(text);
}

// The second run of an AVI of the general muxer whose sound is to come `seconds` earlier:
// tool 3's AVI writer starts every stream at 0 whatever its time (a picture moved later
// gets empty frames before it and runs long), so the sound itself loses its first
// `seconds`, read from there and made again by tool 3, and as much silence ends it: it
// keeps its length. Its times start at 0 as the picture's (the encoder's own first
// samples kept before 0 would move the picture on): none are moved to keep them apart.
// The MP3 encoder starts the sound again with its 1105 samples of padding (at every
// rate), which the AVI does not note: the sound loses as many more samples, so that only
// `seconds` move. The cut is made by a filter on the decoded sound: a seek on the input
// moves the sound by whole MP3 frames (the AVI counts its times in frames), up to half
// a frame off.
QString earlierSoundStage(const QString &tool3, const QString &intermediate, double seconds, const QString &arate,
                          const QString &dst)
{
    const QString s = numbertext::number(seconds);
    return tool3 + QStringLiteral(" -y -i ") + Quoted(intermediate)
           + QStringLiteral(" -map 0:v -map 0:a? -c:v copy -af atrim=start=") + s
           + QStringLiteral(",atrim=start_sample=1105,asetpts=PTS-STARTPTS,apad=pad_dur=") + s
           + QStringLiteral(" -c:a libmp3lame -b:a ") + arate + QStringLiteral("k -avoid_negative_ts disabled -f avi ")
           + Quoted(dst);
}

// The sound delayed in the sound itself: the encoder's delay filter takes at most a second,
// so a longer delay is a row of them, each delaying every one of the sound's channels. The
// last `seconds` of the sound are lost.
QString soundDelayFilters(double seconds, int channels)
{
    QString out;
    for (long long left = std::llround(seconds * 1000); left > 0; left -= 1000) {
        const QString ms = numbertext::integer(std::min(left, 1000LL));
        QStringList each;
        for (int c = 0; c < channels; ++c)
            each << ms;
        out += QStringLiteral(" -af-add delay=") + each.join(QLatin1Char(':'));
    }
    return out;
}

// The sample rate an audio piece asks for with `option` (" -srate" for tool 2, " -ar"
// for tool 3); 0 when it names none.
int sampleRateIn(const QString &piece, const QString &option)
{
    const QRegularExpression re(QRegularExpression::escape(option) + QStringLiteral(" (\\d+)"));
    const auto m = re.match(piece);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The audio piece with every rate that `option` gives written as one the encoder takes:
// a rate it does not take becomes the nearest it does.
QString withTakenRates(const QString &piece, const QString &option, soundrates::Encoder encoder)
{
    const QRegularExpression re(QRegularExpression::escape(option) + QStringLiteral(" (\\d+)"));
    QString out;
    qsizetype at = 0;
    for (auto it = re.globalMatch(piece); it.hasNext();) {
        const auto m = it.next();
        const int rate = soundrates::takenRate(encoder, m.captured(1).toInt());
        out += piece.mid(at, m.capturedStart(1) - at) + numbertext::integer(rate);
        at = m.capturedEnd(1);
    }
    return out + piece.mid(at);
}

// Tool 3's container and codec options of a sound format, from its row.
QString audioCodecPiece(const QString &ext)
{
    const engine::ToolOptions *format = engine::targetKinds().last().optionsFor(ext);
    return format ? format->options : QString();
}

} // namespace

QString intermediatePath(const QString &dst) { return runrecord::runFilePath(dst, QStringLiteral(".mavrell-video.vob")); }

QString shownCopyPath(const QString &dst) { return runrecord::runFilePath(dst, QStringLiteral(".mavrell-shown.mkv")); }

Prepared prepare(const jobrecords::SourceInfo &s, const jobrecords::JobSettings &j)
{
    Prepared p;
    QString fps = leadingValueText(j.fpsText);
    double value = numbertext::Val(fps);
    if (value == 0) {
        fps = numbertext::single(s.srcFps);
        value = numbertext::Val(fps);
    }
    p.keyint = std::max(2, static_cast<int>(numbertext::Int(value)) - 2);
    if (value == 14.985)
        p.fps = QStringLiteral("15000/1001");
    else if (value == 23.976)
        p.fps = QStringLiteral("24000/1001");
    else if (value == 29.97)
        p.fps = QStringLiteral("30000/1001");
    else
        p.fps = fps;

    p.vrate = leadingValueText(j.videoBitrateText);
    if (numbertext::Val(p.vrate) == 0)
        p.vrate = QStringLiteral("800");
    p.arate = leadingValueText(j.audioBitrateText);
    if (numbertext::Val(p.arate) == 0)
        p.arate = QStringLiteral("64");
    const int triple = static_cast<int>(numbertext::roundHalfEven(3 * numbertext::Val(p.vrate)));
    p.peak = Clamp(triple, triple, 9000);
    return p;
}

namespace {

// The target's variant a kind's options are chosen by (see engine::ToolOptions).
QString optionVariant(const engine::TargetKind &kind, const SourceInfo &s, const JobSettings &j, const Inputs &in)
{
    const QString &ext = j.targetExt;
    if (!kind.copyJob)
        return ext;
    if (ext == QLatin1String("mpg") || ext == QLatin1String("mpeg"))
        return s.srcVideoFormat == QLatin1String("0x10000002") ? QStringLiteral("mpg-mpeg2") : QStringLiteral("mpg");
    if (ext == QLatin1String("dat") || ext == QLatin1String("vob") || ext == QLatin1String("wmv"))
        return ext;
    return in.aviSoundNote.isEmpty() ? QStringLiteral("avi") : QStringLiteral("avi-mp3");
}

// Sound that starts after the picture (a television capture, a file whose sound was put
// late): the encoder's sync correction drops the picture up to the sound's start, and
// without it the encoder starts the sound with the picture. Such a source is encoded
// without the correction and the sound is moved back by the gap, as a delay the user
// asks for is (see build). A gap below a tenth of a second is left to the correction.
bool soundStartsLate(const SourceInfo &s) { return s.hasPicture() && s.hasSound() && s.srcSoundLate >= 0.1f; }

// Where the range's seek starts the job, in seconds of the source; 0 without a seek.
double seekSeconds(const QString &range)
{
    static const QRegularExpression ss(QStringLiteral(" -ss (\\S+)"));
    const auto m = ss.match(range);
    return m.hasMatch() ? std::max(0.0, double(ParseTime(m.captured(1)))) : 0;
}

// The seconds of the range's -endpos; 0 without one.
double endposSeconds(const QString &range)
{
    static const QRegularExpression endpos(QStringLiteral(" -endpos (\\S+)"));
    const auto m = endpos.match(range);
    return m.hasMatch() ? double(ParseTime(m.captured(1))) : 0;
}

// An MP4 or MOV whose edit list hides the start of its stored picture (a clip trimmed
// without re-encoding starts at the key frame before the cut; a phone's editor leaves
// such files): tools 1 and 2 ignore the edit list and show the hidden pictures, with the
// sound out of step by that much. Tool 3 shows what players show.
bool hidesStart(const SourceInfo &s) { return s.hasPicture() && s.srcHiddenStart >= engine::hiddenStartMinimum; }

// How far before a range's copy tool 3's input seek goes (see shownCopyStage).
constexpr double shownSeekMargin = 10;

// Tool 3's copy of what players show of such a source, for the encoder to read: every
// picture a key frame (a JPEG each in a file: the encoder's seek lands on the very frame,
// and its decoder hands the first picture on at once, where an H.264 copy starts the
// result with an empty frame), the sound as PCM; up to a second past a range's end. The
// picture keeps its turn: the encoder turns it as it would turn the source's (tool 3 would
// turn it too). With a size (Plan::copySize), tool 3 sizes it in the encoder's place.
// The JPEGs keep video levels (4:2:0, marked as such, which JPEG allows only unofficially):
// the encoder's decoder takes a JPEG's samples as video levels, and from the full-range
// JPEGs tool 3 makes by default the result came with darks darker and lights lighter.
// Into a pipe (Plan::copyStreamed), which is read once from its start, the pictures go raw
// (in NUT, which the encoder's general reader reads as it comes): the encoder then has
// nothing to decode, and raw pictures cost less to pass on than JPEGs cost to make and
// read. That pipe prints only errors (the encoder's lines give the progress).
// With a rate (Plan::shownRate), every picture is repeated for as long as the source shows
// it: the encoder times the pictures of such a copy by its base rate and ran a changing or
// standing picture short (5.4 s of 7.9 s) where each kept its own time.
// A range's copy starts at Plan::shownFrom, and its times count from there; it is
// Plan::copyLength seconds long (0: to the source's end). Tool 3 seeks its input to 10 s
// before that start (its seek in a transport or program stream lands on the key frame
// after the instant, so the margin holds a key frame before the start unless they lie more
// than 10 s apart), decodes the rest up to the start and writes nothing of it. That rest
// is trimmed in the filters, before the rate's: trimmed after them (an output seek), every
// picture came one frame late. Plan::copyToVideoLevels: the source's picture is at
// full-range levels, brought to video levels (a "yuvj" picture would be by the pixel format
// alone, one flagged "pc" in another format not).
QString shownCopyStage(const QString &tool3, const QString &src, const QString &copy, const Plan &d)
{
    const double inputSeek = d.shownFrom > shownSeekMargin ? std::floor(d.shownFrom - shownSeekMargin) : 0;
    const QString dropped = numbertext::number(std::round((d.shownFrom - inputSeek) * 1000) / 1000);
    QStringList picture, sound;
    if (d.shownFrom > 0) {
        picture << QStringLiteral("trim=start=") + dropped << QStringLiteral("setpts=PTS-") + dropped + QStringLiteral("/TB");
        sound << QStringLiteral("atrim=start=") + dropped << QStringLiteral("asetpts=PTS-") + dropped + QStringLiteral("/TB");
    }
    if (!d.shownRate.isEmpty())
        picture << QStringLiteral("fps=") + d.shownRate;
    if (!d.copySize.isEmpty())
        picture << QStringLiteral("scale=") + d.copySize;
    if (d.copyToVideoLevels)
        picture << changingrate::toVideoLevels;
    // The sound by its times as well: a gap of more than 10 ms is filled with silence and an
    // overlap cut away. Written end to end, the sound of a recording joined from pieces
    // (whose sound overlaps the next piece by part of a frame at each join) fell behind its
    // picture by that much a join.
    sound << QStringLiteral("aresample=async=1:min_hard_comp=0.01");
    return tool3 + QStringLiteral(" -y -noautorotate") + (d.copyStreamed ? QStringLiteral(" -nostats -v error") : QString())
           + (inputSeek > 0 ? QStringLiteral(" -ss ") + numbertext::number(inputSeek) : QString()) + QStringLiteral(" -i ")
           + Quoted(src)
           + (d.copyLength > 0 ? QStringLiteral(" -t ") + numbertext::number(d.copyLength) : QString())
           + QStringLiteral(" -map 0:v:0 -map 0:a:0?")
           + (picture.isEmpty() ? QString() : QStringLiteral(" -vf ") + picture.join(QLatin1Char(',')))
           + QStringLiteral(" -af ") + sound.join(QLatin1Char(','))
           + (d.copyStreamed ? QStringLiteral(" -c:v rawvideo -pix_fmt yuv420p -c:a pcm_s16le -f nut ")
                       : QStringLiteral(" -c:v mjpeg -q:v 2 -strict -1 -pix_fmt yuv420p -c:a pcm_s16le -f matroska "))
           + Quoted(copy);
}

// The size the job's picture pieces give the picture where they only size it: no turn of
// the source's, no change of colour, no subtitles (all of which come before the sizing in
// the encoder's line), a plain scale or no sizing at all, to an even width and height.
// An empty size otherwise.
QSize plainSizing(const SourceInfo &s, const JobSettings &j)
{
    if (s.srcTurn != 0 || !j.colorFilter.isEmpty() || !j.subtitleOpts.trimmed().isEmpty())
        return {};
    QSize size(s.srcWidth, s.srcHeight);
    if (!j.scaleFilter.isEmpty()) {
        static const QRegularExpression plainScale(QStringLiteral("^ -vf-add scale=(\\d+):(\\d+)$"));
        const auto m = plainScale.match(j.scaleFilter);
        if (!m.hasMatch())
            return {};
        size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    if (size.width() < 2 || size.height() < 2 || size.width() % 2 != 0 || size.height() % 2 != 0)
        return {};
    return size;
}

qint64 pixels(const QSize &size) { return qint64(size.width()) * size.height(); }

// The rate the encoder writes a job's picture at: its options' -ofps, the job's own rate
// (fps) where they take it.
QString writtenRate(const engine::ToolOptions &options, const QString &fps)
{
    static const QRegularExpression ofps(QStringLiteral(" -ofps (\\S+)"));
    const auto m = ofps.match(options.options);
    return !m.hasMatch() || m.captured(1) == QLatin1String("{fps}") ? fps : m.captured(1);
}

// How far into the job the source's sound starts: its gap from the picture, less the
// start of a range (jobStart, source seconds) that starts before it. 0 when the sound
// starts with the job (or less than a tenth of a second into it, which the sync
// correction mends).
double lateSoundGap(const SourceInfo &s, double jobStart)
{
    if (!soundStartsLate(s))
        return 0;
    const double gap = double(s.srcSoundLate) - jobStart;
    return gap >= 0.1 ? gap : 0;
}

// The second run of an AVI of the general muxer whose late source sound is to stay whole:
// tool 3's AVI writer starts every stream at 0 whatever its time, so the MP3 sound is made
// again with `seconds` of silence before it.
// Tool 3's filter that puts `seconds` of silence before every channel of the sound.
QString silenceBefore(double seconds)
{
    return QStringLiteral(" -af adelay=delays=") + numbertext::integer(std::llround(seconds * 1000.0))
           + QStringLiteral(":all=1");
}

// Tool 3's filters that start the sound `seconds` into it, at the time its start had, and
// end it with as much silence: it keeps its length. Tool 3 counts an input's times from its
// first packet, so the cut is taken from the sound's own start.
QString soundFrom(double seconds)
{
    const QString s = numbertext::number(seconds);
    return QStringLiteral(" -af atrim=start=") + s + QStringLiteral(",asetpts=PTS-STARTPTS,apad=pad_dur=") + s;
}

QString lateSoundRewrite(double seconds, const Prepared &p)
{
    return QStringLiteral(" -map 0:v -map 0:a? -c:v copy") + silenceBefore(seconds) + QStringLiteral(" -c:a libmp3lame -b:a ")
           + p.arate + QStringLiteral("k -f avi");
}

// soundLateInJob: the source's sound starts after the job's start (lateSoundGap).
QString syncPiece(engine::SyncRule rule, const SourceInfo &s, bool retry, bool soundLateInJob)
{
    const bool late = soundLateInJob && rule != engine::SyncRule::Off;
    switch (rule) {
    case engine::SyncRule::Correct:
        return (s.srcVideoFormat.contains(QLatin1String("svq")) && s.srcAudioCodec == QLatin1String("pcm")) || retry
                       || late
                   ? QStringLiteral(" -mc 0")
                   : QStringLiteral(" -mc 1");
    case engine::SyncRule::FlvOnly:
        return s.srcVideoFormat == QLatin1String("flv1") && !late ? QStringLiteral(" -mc 1") : QStringLiteral(" -mc 0");
    case engine::SyncRule::Off:
        break;
    }
    return QStringLiteral(" -mc 0");
}

// The sync correction moves the picture against the sound where their times disagree (a
// stream that starts late, pictures the reader loses). Where the reader hands on every
// picture at its own time and both streams start together it has nothing to mend, and
// in two cases it harms: it counts the sound the MP3 encoder still holds as not yet
// written and drops a picture to catch up, so from an AVI source, and from an ASF source
// read whole by the general reader, the picture of every MP3 target came a frame early
// (with PCM sound it drops none); and where the frame rate changes it drops pictures in
// the slow stretch (at 20 fps the flash came 0.10 s early, with PCM sound too). In the MOV
// copy of a capture with skipped frames it ran the picture up to a gap's length ahead
// before each gap (0.53 s before one of 8 frames at 15 fps). After the seek of a range it
// counts the sound read from the seek on against the key frame's picture and drops the
// first pictures to catch up: two or three at 25 fps from MKV, MP4, MPEG program stream,
// TS and WMV sources, the picture then 0.08-0.12 s ahead of its sound for the rest of the
// range; without it each stays in step with the source's (a WMA sound once the decoder's
// lead is taken back, wmaDecoderLead; see docs/decisions.md, "A range runs without the
// sync correction").
bool correctionHarms(const engine::TargetKind &kind, const engine::ToolOptions &options, const SourceInfo &s,
                     bool seeks)
{
    if (kind.copiesPicture)
        return false;
    if (seeks)
        return true;
    const bool readWhole = s.srcDemuxer == QLatin1String("avi") || (s.srcDemuxer == QLatin1String("asf") && !seeks);
    return s.srcVariableRate || s.srcSkippedFrames || (readWhole && options.options.contains(QLatin1String(" -oac mp3lame")));
}

// The WMA decoder hands on its first sound two frames late (2 x 2048 samples at 44.1 kHz:
// the first decoded frame carries the third packet's time), and the encoder takes that
// sound as the seek's: after the seek of a range without the sync correction every beep of
// a WMV source came 0.09-0.12 s before its flash. The sound is delayed by those two frames.
// 0 for any other sound.
double wmaDecoderLead(const SourceInfo &s)
{
    if (!s.srcAudioCodec.contains(QLatin1String("wmav")) || s.srcAudioRate <= 0)
        return 0;
    const int frame = s.srcAudioRate <= 16000 ? 512 : s.srcAudioRate <= 22050 ? 1024 : 2048;
    return 2.0 * frame / s.srcAudioRate;
}

// The MP3 encoder starts its sound with 1105 samples of its own (576 of the encoder's,
// 529 the decoder takes), and an AVI holds no note of them: every beep came 0.045 s
// after its flash at 22050 Hz (0.023 s at 44100 Hz). The encoder's own AVI writer can
// start the picture that much later in its header (-audio-delay, negative: the picture
// waits), in whole frames; the general muxer (-of lavf) has no such field.
double mp3StartSeconds(const QString &options, const QString &audio, const SourceInfo &s)
{
    if (!options.contains(QLatin1String(" -oac mp3lame")) || options.contains(QLatin1String(" -of "))
        || audio.contains(QLatin1String("-nosound")) || !s.hasSound())
        return 0;
    const int asked = sampleRateIn(audio, QStringLiteral(" -srate"));
    const int rate = asked > 0 ? asked : s.srcAudioRate;
    return rate > 0 ? 1105.0 / rate : 0;
}

// A kind's options with the job's values filled in; audio is the job's audio piece and
// sampleRate the sound rate it names in Hz (0: none).
QString fillOptions(QString text, const SourceInfo &s, const Prepared &p, const QString &audio, int sampleRate)
{
    static const QRegularExpression mp2At(QStringLiteral("\\{mp2:(\\d+)\\}"));
    for (auto m = mp2At.match(text); m.hasMatch(); m = mp2At.match(text))
        text.replace(m.capturedStart(), m.capturedLength(), twolame(numbertext::Val(m.captured(1)), sampleRate));
    const QString channels = numbertext::integer(s.srcAudioChannels);
    const QString aviMp3 = QStringLiteral(" -oac mp3lame -lameopts cbr:br=") + numbertext::integer(s.srcAudioBitrate)
                           + QStringLiteral(" -channels ") + channels + QStringLiteral(" -srate ")
                           + numbertext::integer(s.srcAudioRate) + QStringLiteral(" -af-add channels=") + channels;
    const std::pair<const char *, QString> values[] = {
        {"{key}", numbertext::integer(p.keyint)},
        {"{vrate}", p.vrate},
        {"{arate}", p.arate},
        {"{peak}", numbertext::integer(p.peak)},
        {"{fps}", p.fps},
        {"{mp2}", twolame(numbertext::Val(p.arate), sampleRate)},
        {"{wma}", s.srcAudioCodec.contains(QLatin1String("wmav1")) ? QStringLiteral("wmav1") : QStringLiteral("wmav2")},
        {"{srcrate}", numbertext::integer(s.srcAudioBitrate)},
        {"{avimp3}", aviMp3},
        {"{audio}", audio},
    };
    for (const auto &[name, value] : values)
        text.replace(QLatin1String(name), value);
    return text;
}

// Tool 3's mix to two channels lowers the one channel of a mono source by 3 dB on
// each side. Sources of one or two channels are mixed here instead: a mono channel goes
// to both sides as it is, two channels stay as they are; any other layout becomes stereo
// as tool 3 would make it.
const QString twoChannelsAtLevel =
    QStringLiteral(" -af aformat=channel_layouts=mono|stereo|downmix,pan=stereo|FL<FL+FC+DL|FR<FR+FC+DR");

// Tool 2 never ends when its "-endpos" lies after the end of the picture while the sound
// runs on to it: the sound stops at the end position, the picture has ended, and neither
// stream reaches its end. A limit of frames ends the run there (the encoder counts one
// frame a round, also after the picture's end). It allows 1000 frames a second, so it
// never cuts a picture short. 0: no limit (no end position).
long long frameLimit(const QString &range)
{
    if (!range.contains(QLatin1String(" -endpos ")))
        return 0;
    return static_cast<long long>(std::ceil((endposSeconds(range) + 1) * 1000));
}

} // namespace

namespace {

// What a sound target's one run of tool 3 is given: its encoder, the sound at rates it
// takes, the bit rate, the mix to two channels and the packet size.
void planSoundTarget(Plan &d, const JobSettings &j, const Prepared &prep)
{
    d.soundEncoder = soundrates::encoderOf(j.targetFormat, j.targetExt, true);
    d.sound = withTakenRates(j.audioOpts, QStringLiteral(" -ar"), d.soundEncoder);
    d.soundRate = sampleRateIn(d.sound, QStringLiteral(" -ar"));
    d.soundBitrate = soundrates::takenBitrate(d.soundEncoder, d.soundRate, numbertext::Val(prep.arate));
    d.mixesToTwoChannels = d.sound.contains(QLatin1String(" -ac 2"));
    // Tool 3's ASF writer puts WMA frames into packets of 3200 bytes and never splits
    // one: a frame of more than half a packet (320 kbit/s at 48 kHz: 1706 bytes) filled
    // one alone, and the file took 600 kbit/s. A packet of one frame wastes nothing.
    const int rate = d.soundRate;
    if (d.soundEncoder == soundrates::Encoder::Wma && rate > 0) {
        const int frame = rate <= 16000 ? 512 : rate <= 22050 ? 1024 : 2048;
        const long long block = static_cast<long long>(d.soundBitrate * 1000) * frame / (8LL * rate);
        if (block > 0)
            d.packetSize = std::clamp(block + 30, 100LL, 65536LL);
    }
}

// Tool 3's sound-only command: the sound targets are one run of it.
QString soundTargetCommand(const Plan &d, const JobSettings &j, QString &range, const Inputs &in)
{
    const QString written = in.output.isEmpty() ? in.dst : in.output;
    range.replace(QStringLiteral("-endpos"), QStringLiteral("-t"));
    const QString container = audioCodecPiece(j.targetExt)
                              + (d.packetSize > 0 ? QStringLiteral(" -packet_size ") + numbertext::integer(d.packetSize)
                                                  : QString());
    return in.tool3 + QStringLiteral(" -y -i ") + Quoted(in.src) + container + QStringLiteral(" -vn -ab ")
           + wholeNumber(d.soundBitrate * 1000) + range + d.sound + (d.mixesToTwoChannels ? twoChannelsAtLevel : QString())
           + j.encodeVolumeOpt + QStringLiteral(" ") + Quoted(written);
}

// The container of tool 2's general muxer in a row's options ("-of lavf -lavfopts
// format=..."); "" where its own muxer writes the file.
QString generalMuxerFormat(const engine::ToolOptions &options)
{
    if (!options.options.contains(QLatin1String(" -of lavf")))
        return {};
    static const QRegularExpression formatRe(QStringLiteral(" -lavfopts format=(\\w+)"));
    return formatRe.match(options.options).captured(1);
}

// The job's sound options reach tool 2's line: through the tail of a kind that converts
// or copies the sound, or through the row's own {audio}.
bool takesAudioPiece(const engine::TargetKind &kind, const engine::ToolOptions &options)
{
    return kind.tail == engine::OptionTail::Picture || kind.tail == engine::OptionTail::Sound
           || options.options.contains(QLatin1String("{audio}"));
}

// A pipe of tool 3's copy is read by the encoder's general reader, through its cache: a
// process of the encoder's own reads the pipe ahead in large pieces, where the encoder
// itself read it a little at a time between its pictures and tool 3 waited on it (see
// docs/decisions.md, "The encoder reads a pipe through its cache"). The encoder takes
// the sound no further ahead of the picture than the picture's own time: by default it
// runs half a second ahead, and the raw pictures read past on the way wait in memory,
// out of the processor's cache by their turn ("Sound taken beside the picture from a
// pipe").
const QString pipeReader = QStringLiteral(" -demuxer lavf -cache 16384 -audio-preload 0");

// The encoder's reader options after the source (see plan()).
QString readerOf(const Plan &plan, const SourceInfo &s)
{
    // A Matroska file of JPEG pictures and PCM sound: the encoder's own reader; a pipe of
    // raw pictures in NUT: its general reader.
    if (plan.sourceCopy == SourceCopy::Shown)
        return plan.copyStreamed ? pipeReader : QString();
    const bool reencodesVideo = !plan.kind->copiesPicture;
    // This encoder's own AVI reader hands an empty picture chunk (a skipped frame; tool 3
    // writes one into every AVI with MP3 sound) to the decoder as the stream's end: the
    // picture freezes there. Its general reader leaves such chunks out. Copying the video
    // is not affected.
    // Encoding the picture of an ASF source again, the encoder's own ASF reader hands
    // on the source's times with its 3.1 s preroll on the picture only: the picture
    // starts 3.1 s after the sound (every target written by the general muxer), and an
    // ASF or AVI file claims up to twice its length. The general reader starts both at
    // 0. With a cut it is not used: it keeps the seek time on the picture likewise and
    // lands on other key frames than the player's probe, which the cut start was
    // aligned with.
    const bool asfSource = reencodesVideo && s.srcDemuxer == QLatin1String("asf") && !plan.seeks;
    // A source that only the general reader reads whole (a TS whose picture starts late)
    // is read by it in every job. A cut of any transport stream is read by it too: the own
    // reader's seek in a TS without a length lands anywhere (an MPEG-2 TS cut at 2.0 s
    // started at 0.48 s), the general reader's on the packet asked for, which the cut's
    // alignment makes a key frame's (keyframeprobe::useTransportKeyFrames).
    const bool generalTransport =
        s.srcDemuxer == QLatin1String("lavf") || (plan.seeks && s.srcDemuxer == QLatin1String("mpegts"));
    QString reader = (reencodesVideo && s.srcDemuxer == QLatin1String("avi")) || asfSource || generalTransport
                         ? QStringLiteral(" -demuxer lavf")
                         : QString();
    // A frame rate that changes within the file is read from tool 3's constant-rate copy
    // (engine/changingrate.h), by the encoder's own choice of reader.
    // Through a pipe, where a reader's look at the start cannot be taken back, the
    // general reader is named.
    if (plan.sourceCopy == SourceCopy::ConstantRate)
        reader = plan.copyStreamed ? pipeReader : QString();
    // The encoder's WMA sound drops most of an AAC track decoded by its default AAC
    // decoder ("frame_size not respected"): the file ends after a fraction of a second.
    // Its other AAC decoder hands the sound over whole.
    if (plan.options->options.contains(QLatin1String(" -oac lavc")) && s.srcAudioCodec.contains(QLatin1String("aac")))
        reader += QStringLiteral(" -ac faad");
    // Through the general reader the MP2 decoder this encoder picks first repeats bits of a
    // transport stream's sound (a beep heard twice); the sound decoders of tool 3's library
    // hand every kind of its sound on whole.
    else if (generalTransport && s.hasSound())
        reader += QStringLiteral(" -afm ffmpeg,");
    return reader + identify::readerPiece(s.srcDemuxer);
}

// The encoder shows the picture of a source whose decoder holds pictures back to put its
// B-frames in order (an H.264 camcorder stream: two) that many frames of the target late,
// in every target; only the sync correction of the AVI targets with MP3 sound catches it
// up. The WMA encoder starts its sound with one frame of its own (512 samples up to 16000 Hz,
// 1024 up to 22050, 2048 above), which an ASF file does not note: every beep came that
// much late. In an ASF target the sound is moved on by the picture's delay less that
// frame, so that both come equally late; the picture is left at its time (moved, it lay
// behind the file's clock). Where the frame is the longer (a source without B-frames) the
// sound is not moved: the picture would move. After a seek (a range) the picture comes on
// time, and the sound is not moved either. See docs/decisions.md, "A WMV result's sound
// waits for a picture held back".
double reorderMove(const SourceInfo &s, const JobSettings &j, const engine::ToolOptions &options,
                   const QString &muxerFormat, SourceCopy copy, bool reencodesVideo, bool keepsSound)
{
    // The copies of what players show and at a constant rate are written without B-frames.
    const bool readsOwnPicture = copy == SourceCopy::None;
    if (!reencodesVideo || !readsOwnPicture || !keepsSound || !s.hasSound() || s.srcReorderDepth <= 0
        || options.sound != soundrates::Encoder::Wma || muxerFormat != QLatin1String("asf"))
        return 0;
    const double fps = numbertext::rate(prepare(s, j).fps);
    const QString audio = withTakenRates(j.audioOpts, QStringLiteral(" -srate"), options.sound);
    const int asked = sampleRateIn(audio, QStringLiteral(" -srate"));
    const int rate = asked > 0 ? asked : s.srcAudioRate;
    if (fps <= 0 || rate <= 0)
        return 0;
    // The first version takes the shorter frame up to 32000 Hz.
    const int shortUpTo = options.options.contains(QLatin1String("acodec=wmav1")) ? 32000 : 22050;
    const int frame = rate <= 16000 ? 512 : rate <= shortUpTo ? 1024 : 2048;
    const double move = s.srcReorderDepth / fps - double(frame) / rate;
    return move > 0 ? std::round(move * 10000) / 10000 : 0;
}

// The rest of what the command's text needs decided, once the reader, the copy, the
// sound's move and the runs are: the rates written, the sound piece and where a delay in it
// goes, the picture's times and the subtitle renderer, the copy's length, tool 3's second
// run, the threads.
void planWriting(Plan &d, const SourceInfo &s, const JobSettings &j, const Prepared &prep, const QString &range,
                 const Inputs &in)
{
    const engine::TargetKind &kind = *d.kind;
    if (kind.copyJob)
        d.expectedDemuxer = engine::copyContainer(j.targetExt);
    d.videoRate = kind.minVideoRate > 0 && numbertext::Val(prep.vrate) < kind.minVideoRate
                      ? numbertext::integer(kind.minVideoRate)
                      : prep.vrate;
    d.pictureRate = writtenRate(*d.options, prep.fps);
    d.frameLimit = frameLimit(range);
    // The encoder reading a copy that starts later than the source seeks within the copy.
    d.readRange = range;
    if (d.shownFrom > 0) {
        static const QRegularExpression ss(QStringLiteral(" -ss (\\S+)"));
        const auto m = ss.match(d.readRange);
        if (m.hasMatch())
            d.readRange.replace(m.capturedStart(1), m.capturedLength(1),
                                numbertext::number(std::round((seekSeconds(range) - d.shownFrom) * 1000000) / 1000000));
    }
    d.decoderThreads = toolthreads::decoderKeepsTimes(s.srcVideoFormat, d.sourceCopy == SourceCopy::None);

    // The delay asked for is written where the plan puts it (shiftPlace), not as the audio
    // piece has it.
    d.askedSound = j.audioOpts;
    if (const auto m = soundDelayIn(d.askedSound); m.hasMatch())
        d.askedSound.remove(m.capturedStart(), m.capturedLength());
    // The sound at a rate its encoder takes.
    d.sound = withTakenRates(d.askedSound, QStringLiteral(" -srate"), d.options->sound);
    d.soundRate = sampleRateIn(d.sound, QStringLiteral(" -srate"));
    static const QRegularExpression channelsRe(QStringLiteral(" -channels (\\d+)"));
    if (const auto m = channelsRe.match(d.sound); m.hasMatch())
        d.soundChannels = std::max(1, m.captured(1).toInt());
    // The line writes the sound piece after the picture's filters, or after the range.
    static const QRegularExpression mixRe(QStringLiteral(" -af-add channels=\\d+"));
    const bool writesSound = kind.tail == engine::OptionTail::Picture || kind.tail == engine::OptionTail::Sound;
    if (const auto m = mixRe.match(d.sound); writesSound && m.hasMatch())
        d.soundMixEnd = m.capturedEnd();

    if (kind.tail == engine::OptionTail::Picture) {
        // A picture that starts after the sound (an MKV or TS whose first frame comes a
        // second late) keeps its late times in the general muxer while the sync correction
        // fills the gap with its first picture as well: the picture ran late by the gap.
        // Counted from the first frame, the filled picture starts with the sound, as in an
        // AVI. After a seek the general muxer gets the picture with the source's time
        // stamps while the sound starts again at 0: the picture's times are made to start
        // at 0 as well before harddup fills the gaps.
        d.shape = pictureshape::shapeFor(s, j);
        d.pictureTimes = !d.seeks ? PictureTimes::Counted : kind.generalMuxer ? PictureTimes::FromZero : PictureTimes::Kept;
        // The styled renderer times each line by the picture's time stamp, and fixpts
        // drops the stamps (or starts them at 0 after a seek): by itself the encoder puts
        // the renderer last, where it drew nothing. Named before fixpts, it draws on the
        // source's times, as the subtitles are timed.
        static const QRegularExpression styledRe(QStringLiteral(" -ass(?=\\s|$)"));
        d.styledRenderer = styledRe.match(j.subtitleOpts).hasMatch();
    }

    const double end = endposSeconds(range);
    if (d.sourceCopy == SourceCopy::Shown)
        d.copyLength = end > 0 ? seekSeconds(range) - d.shownFrom + end + 1 : 0;  // up to a second past the range's end
    else if (d.sourceCopy == SourceCopy::ConstantRate) {
        // The encoder's length counts from the key frame its seek lands on, which may lie
        // after the seek time: the copy reaches the range's end counted from there.
        d.copyLength = d.seeks && end > 0 ? std::max(seekSeconds(range), d.jobStart) + end : 0;
        d.copyOddSize = s.srcWidth % 2 != 0 || s.srcHeight % 2 != 0;
    }

    // Tool 3's second run, by where the sound's move goes; a row that has a rewrite of its
    // own (the MPEG program streams) runs it also where nothing moves.
    const bool ownRewrite = !d.options->rewrite.isEmpty();
    switch (d.shiftPlace) {
    case ShiftPlace::SecondRun:
        d.secondRun = ownRewrite ? SecondRun::RewriteMovedSound : SecondRun::CopyMovedSound;
        break;
    case ShiftPlace::SilenceBefore:
        d.secondRun = ownRewrite ? SecondRun::RewriteSilenceBefore : SecondRun::Mp3SilenceBefore;
        break;
    case ShiftPlace::CutSoundStart:
        d.secondRun = ownRewrite ? SecondRun::RewriteCutSoundStart : SecondRun::CutSoundStart;
        break;
    case ShiftPlace::None:
    case ShiftPlace::Header:
    case ShiftPlace::DelayFilter:
        d.secondRun = d.twoRuns ? SecondRun::Rewrite : SecondRun::None;
        break;
    }
}

} // namespace

double Plan::resultSoundFilled() const
{
    // Tool 3 puts the whole later move as silence before the sound: the part of it that
    // moves the sound (not the kept gap) is what resultSoundOffset counts.
    return shiftPlace == ShiftPlace::SilenceBefore ? std::max(0.0, resultSoundOffset()) : 0;
}

double Plan::resultSoundOffset() const
{
    // The part of the move the result's times show (a header's start, tool 3's moved
    // input), less the part that keeps the source's own timing.
    const bool inTimes = shiftPlace == ShiftPlace::Header || shiftPlace == ShiftPlace::SecondRun;
    return (inTimes ? shift : 0) - keptShift;
}

Plan plan(const SourceInfo &s, const JobSettings &j, const QString &range, const Inputs &in)
{
    return plan(s, j, prepare(s, j), range, in);
}

// See docs/decisions.md, "A job's command is planned, then written" and "Everything is
// decided in the plan".
Plan plan(const SourceInfo &s, const JobSettings &j, const Prepared &prep, const QString &range, const Inputs &in)
{
    Plan d;
    d.kind = engine::targetKindOf(j);
    if (d.kind && d.kind->soundTarget)
        planSoundTarget(d, j, prep);
    if (!d.kind || d.kind->soundTarget)
        return d;
    const engine::TargetKind &kind = *d.kind;
    d.seeks = range.contains(QLatin1String("-ss "));
    // Where the result starts in the source: the picture starts at the key frame the seek
    // lands on.
    d.jobStart = !d.seeks ? 0 : in.rangeStart >= 0 ? double(in.rangeStart) : seekSeconds(range);
    d.options = kind.optionsFor(optionVariant(kind, s, j, in));
    const bool reencodesVideo = !kind.copiesPicture;
    // The copy of the source the encoder reads instead of it. A source whose edit list
    // hides its start is read from the copy of what players show (see hidesStart), also
    // where its rate changes: that copy keeps each picture's time.
    // A picture whose packets come unevenly outside the MP4 family, or codecs the encoder
    // reads wrong, are read from that copy too; so is a source whose direct reading
    // failed the result check (Inputs::readShownAfterCheck).
    d.threads = in.threads > 0 ? in.threads : toolthreads::machineThreads();
    d.shownBecause = shownReason(s, j);
    if (reencodesVideo && s.hasPicture() && in.readShownAfterCheck && d.shownBecause == ShownBecause::None)
        d.shownBecause = ShownBecause::FailedCheck;
    // The encoder decodes and sizes the picture on one core (its decoders that thread by
    // whole pictures lose pictures or time with threads: engine/toolthreads.h). Where the
    // machine has more and the job makes the picture smaller, or keeps the size of a
    // picture that is costly to decode, tool 3 decodes (and sizes) a whole job's picture
    // beside it into the pipe of the copy of what players show, for the encoder only to
    // encode. Kept at its size, a picture pays its way through the pipe only where tool 2's
    // decode of it costs more than passing the raw pictures on (toolthreads::costlyDecoder),
    // and not below 640x480's pixels, where tool 3's start outweighs the gain. Not where
    // the direct reading moves the sound (a late sound), nor a GIF's or a rate's that
    // changes (their own copies and readers).
    // A copy is made at the job's size where the pieces keep or lessen the picture's pixels;
    // a larger picture would only make the copy larger.
    const QSize sized = reencodesVideo && s.hasPicture() ? plainSizing(s, j) : QSize();
    const QSize source(s.srcWidth, s.srcHeight);
    const bool copySized = !sized.isEmpty() && (sized == source || pixels(sized) < pixels(source));
    const bool decodeBeside =
        copySized
        && (sized != source || (pixels(source) >= 640 * 480 && toolthreads::costlyDecoder(s.srcVideoFormat)));
    if (d.shownBecause == ShownBecause::None && decodeBeside && d.threads > 1 && !d.seeks && !in.copyToFile
        && s.srcFps > 0 && s.gifFrames == 0 && !s.srcVariableRate && !soundStartsLate(s))
        d.shownBecause = ShownBecause::SpareCores;
    if (d.shownBecause != ShownBecause::None)
        d.sourceCopy = SourceCopy::Shown;
    else if (reencodesVideo && s.srcVariableRate)
        d.sourceCopy = SourceCopy::ConstantRate;
    // A whole source's copy reaches the encoder through a pipe (Plan::copyStreamed).
    d.copyStreamed = d.sourceCopy != SourceCopy::None && !d.seeks && !in.copyToFile;
    d.copyToVideoLevels = d.sourceCopy != SourceCopy::None && s.srcFullRange;
    if (d.sourceCopy == SourceCopy::Shown && copySized)
        d.copySize = QString::number(sized.width()) + QLatin1Char(':') + QString::number(sized.height());
    // The copy of what players show keeps each stream's times; the sync correction drops a
    // picture in it.
    d.mc = d.options && (d.sourceCopy == SourceCopy::Shown || correctionHarms(kind, *d.options, s, d.seeks))
               ? QStringLiteral(" -mc 0")
               : syncPiece(kind.sync, s, in.retry, lateSoundGap(s, d.jobStart) > 0);
    if (!d.options)
        return d;
    d.muxerFormat = generalMuxerFormat(*d.options);
    if (d.sourceCopy == SourceCopy::Shown && d.shownBecause != ShownBecause::HiddenStart)
        d.shownRate = writtenRate(*d.options, prep.fps);
    // The copy of a range starts a second before it (on the millisecond): from the source's
    // start, a range late in a long source made a copy of all of it before the range (see
    // docs/decisions.md, "The copy of what players show is kept to the range").
    if (d.sourceCopy == SourceCopy::Shown && d.seeks)
        d.shownFrom = std::max(0.0, std::floor((seekSeconds(range) - 1) * 1000) / 1000);
    // A subtitle file with stray bytes is read from its repaired copy: the encoder would
    // take each such byte for the start of a longer character and lose what follows it.
    // The piece's list of files holds the one path, between double quotes.
    if (kind.tail == engine::OptionTail::Picture && !j.subtitleRepairedFrom.isEmpty()
        && j.subtitleOpts.startsWith(QLatin1String(" -sub \"")) && j.subtitleOpts.indexOf(QLatin1Char('"'), 7) > 0)
        d.subtitleCopy = subtitleCopyPath(in.dst);

    // Sound that starts late stays where it was against the picture, also in a range that
    // starts before it (one that starts after the gap has none). The copy jobs keep what
    // they did. An AVI's sound starts late by its header's start, which the encoder's own
    // AVI reader and writer carry over by themselves where the picture is copied: moved once
    // more, the sound came twice as late.
    const bool keptByReader = kind.copiesPicture && s.srcDemuxer == QLatin1String("avi");
    const bool keepsSound = !kind.copyJob && !keptByReader && !j.audioOpts.contains(QLatin1String("-nosound"));
    const bool late = !d.seeks && keepsSound && soundStartsLate(s);
    // A range that starts before the sound does: the sound comes that far into the result,
    // silence before it, so that it still ends with the range.
    d.rangeGap = d.seeks && keepsSound ? lateSoundGap(s, d.jobStart) : 0;
    // A WMA sound read after a seek without the sync correction comes early by the decoder's
    // lead: taken back in the sound itself.
    if (d.seeks && keepsSound && !kind.copiesPicture && d.mc == QLatin1String(" -mc 0"))
        d.rangeGap += wmaDecoderLead(s);

    // How far the sound is to move against the picture (seconds, positive: later): the
    // delay the user asked for and the gap of a sound that starts late in the source.
    d.lateGap = late ? std::round(double(s.srcSoundLate) * 1000) / 1000 : 0;
    if (takesAudioPiece(kind, *d.options))
        if (const auto m = soundDelayIn(j.audioOpts); m.hasMatch())
            d.userDelay = numbertext::Val(m.captured(1));
    d.reorderMove = reorderMove(s, j, *d.options, d.muxerFormat, d.sourceCopy, reencodesVideo && !d.seeks, keepsSound);
    d.shift = d.lateGap + d.userDelay + d.reorderMove;
    d.keptShift = d.lateGap;
    if (d.muxerFormat.isEmpty()) {
        // Tool 2's own AVI muxer writes the shift into the file's header (the stream's
        // start), together with the MP3 encoder's start padding: it reads one -audio-delay.
        if (kind.tail == engine::OptionTail::Picture || kind.tail == engine::OptionTail::Sound) {
            const QString audio = withTakenRates(j.audioOpts, QStringLiteral(" -srate"), d.options->sound);
            d.mp3Padding = mp3StartSeconds(d.options->options, audio, s);
            d.shift -= d.mp3Padding;
            d.keptShift -= d.mp3Padding;
        }
        d.shiftPlace = std::fabs(d.shift) >= 0.0001 ? ShiftPlace::Header : ShiftPlace::None;
    } else if (d.shift != 0) {
        // Its general muxer ignores that field: tool 3 moves the later stream's times when it
        // writes the target from tool 2's file, a second run where the kind has none. Tool 3's
        // AVI muxer starts every stream at 0: a later sound there is delayed in the sound
        // itself, by the encoder's delay filter (the last moments of the sound are lost, the
        // file keeps the picture's length) or, for a late source sound that is to stay whole,
        // by tool 3 making the MP3 sound again with silence before it; an earlier sound loses
        // its first moments (see earlierSoundStage).
        const bool avi = d.muxerFormat == QLatin1String("avi");
        // A DVD's second run makes the sound again (AC-3), so the move goes into the sound
        // itself there: a later sound (a late source sound that is to stay whole, the delay
        // asked for) gets silence before it, its packets starting with the picture's; an
        // earlier one loses its first moments and gets as much silence at its end. Moved in
        // its times, a later sound's first packet came after a second of picture sectors in
        // a row, and a player that reads the file in order gave up on the sound (see
        // docs/decisions.md, "A DVD's picture may not run ahead of its sound at the start");
        // a picture moved later left the file's first unit without one, which a DVD
        // authoring tool refuses ("A DVD's sound delay is made in its sound").
        const bool remadeAc3 = d.options->rewrite.contains(QLatin1String(" -acodec ac3"));
        if (d.shift > 0 && remadeAc3) {
            d.shiftPlace = ShiftPlace::SilenceBefore;
            d.keptShift -= d.shift;
        }
        else if (d.shift < 0 && remadeAc3)
            d.shiftPlace = ShiftPlace::CutSoundStart;
        else if (!d.options->rewrite.isEmpty() || !avi)
            d.shiftPlace = ShiftPlace::SecondRun;
        else if (d.shift > 0 && late) {
            // The silence is part of the sound: its packets start with the picture's, as
            // the source's would without the gap. Only the user's delay shows in them.
            d.shiftPlace = ShiftPlace::SilenceBefore;
            d.keptShift -= d.shift;
        }
        else if (d.shift > 0)
            d.shiftPlace = ShiftPlace::DelayFilter;
        else
            d.shiftPlace = ShiftPlace::CutSoundStart;
    }
    d.twoRuns = !d.options->rewrite.isEmpty() || d.shiftPlace == ShiftPlace::SecondRun
                || d.shiftPlace == ShiftPlace::SilenceBefore || d.shiftPlace == ShiftPlace::CutSoundStart;
    d.reader = readerOf(d, s);
    planWriting(d, s, j, prep, range, in);
    return d;
}

Built build(const SourceInfo &s, const JobSettings &j, Prepared &p, QString &range, const Inputs &in)
{
    Built b;
    const engine::TargetKind *kind = engine::targetKindOf(j);
    const Plan d = plan(s, j, p, range, in);
    if (kind && kind->soundTarget) {
        b.command = soundTargetCommand(d, j, range, in);
        return b;
    }
    b.mc = d.mc;
    if (!d.options)
        return b;
    b.soundOffset = d.resultSoundOffset();
    b.soundFilled = d.resultSoundFilled();
    b.keptShift = d.keptShift;
    b.expectedDemuxer = d.expectedDemuxer;
    b.subtitleCopy = d.subtitleCopy;
    p.vrate = d.videoRate;  // kept for a rebuild
    const QString src = Quoted(in.src);
    const QString written = in.output.isEmpty() ? in.dst : in.output;

    const QString harddup = QStringLiteral(" -vf-add harddup") + d.mc;
    const QString rangeOpts =
        d.readRange + (d.frameLimit > 0 ? QStringLiteral(" -frames ") + numbertext::integer(d.frameLimit) : QString());
    // A delay in the sound itself, after the mix of the sound piece where the line writes
    // one, else at the line's end.
    QString sound = d.sound;
    QString delaysAtEnd;
    auto delaySound = [&](double seconds) {
        const QString filters = soundDelayFilters(seconds, d.soundChannels);
        if (d.soundMixEnd >= 0)
            sound.insert(d.soundMixEnd, filters);
        else
            delaysAtEnd += filters;
    };
    if (d.rangeGap > 0)
        delaySound(d.rangeGap);
    if (d.shiftPlace == ShiftPlace::DelayFilter)
        delaySound(d.shift);

    QString tail;
    switch (kind->tail) {
    case engine::OptionTail::Picture: {
        const QString fixpts = d.pictureTimes == PictureTimes::Counted    ? QStringLiteral(" -vf-add fixpts")
                               : d.pictureTimes == PictureTimes::FromZero ? QStringLiteral(" -vf-add fixpts=start=0")
                                                                          : QString();
        const QString shape = pictureshape::piece(d.shape);
        const QString styled = d.styledRenderer ? QStringLiteral(" -vf-add ass") : QString();
        // The source's own turn comes first: the other filters were chosen on the picture
        // as it is shown (its size, the crop, the user's own turn).
        QString subtitles = j.subtitleOpts;
        if (!d.subtitleCopy.isEmpty()) {
            // The piece's list of files holds the one path; a comma in the copy's name is
            // written "\," as there.
            QString copy = d.subtitleCopy;
            copy.replace(QLatin1String(","), QLatin1String("\\,"));
            subtitles.replace(0, subtitles.indexOf(QLatin1Char('"'), 7) + 1, QStringLiteral(" -sub ") + Quoted(copy));
        }
        // A copy made at the written size is not sized again.
        const QString scale = d.copySize.isEmpty() ? j.scaleFilter : QString();
        tail = rangeOpts + identify::turnPiece(s.srcTurn) + j.colorFilter + scale + j.rotateFilter + subtitles + sound
               + j.encodeVolumeOpt + shape + styled + fixpts + harddup;
        break;
    }
    case engine::OptionTail::Sound:
        tail = rangeOpts + sound + j.encodeVolumeOpt + harddup;
        break;
    case engine::OptionTail::Range:
        tail = rangeOpts + harddup;
        break;
    case engine::OptionTail::Plain:
        tail = harddup;
        break;
    }
    QString body = in.tool2 + fillOptions(d.options->options, s, p, d.askedSound, d.soundRate) + tail;
    // The machine's cores for the picture's decoder, where it keeps each picture's time
    // with them, and for its encoder.
    body = toolthreads::tool2Line(body, d.threads, d.decoderThreads) + delaysAtEnd;
    if (d.shiftPlace == ShiftPlace::Header)
        body += QStringLiteral(" -audio-delay ") + QString::number(d.shift, 'f', 4);

    QString second;  // tool 3's run that writes the target from tool 2's intermediate
    const QString intermediate = d.twoRuns ? intermediatePath(in.dst) : QString();
    switch (d.secondRun) {
    case SecondRun::None:
        break;
    case SecondRun::Rewrite:
        second = rewriteStage(in.tool3, intermediate, d.options->rewrite, written, 0);
        break;
    case SecondRun::RewriteMovedSound:
        second = rewriteStage(in.tool3, intermediate, d.options->rewrite, written, d.shift);
        break;
    case SecondRun::CopyMovedSound:
        second = rewriteStage(in.tool3, intermediate, QStringLiteral(" -map 0:v -map 0:a? -c copy -f ") + d.muxerFormat,
                              written, d.shift);
        break;
    case SecondRun::RewriteSilenceBefore:
        second = rewriteStage(in.tool3, intermediate, d.options->rewrite + silenceBefore(d.shift), written, 0);
        break;
    case SecondRun::Mp3SilenceBefore:
        second = rewriteStage(in.tool3, intermediate, lateSoundRewrite(d.shift, p), written, 0);
        break;
    case SecondRun::CutSoundStart:
        second = earlierSoundStage(in.tool3, intermediate, -d.shift, p.arate, written);
        break;
    case SecondRun::RewriteCutSoundStart:
        second = rewriteStage(in.tool3, intermediate, d.options->rewrite + soundFrom(-d.shift), written, 0);
        break;
    }

    QString read = src;
    QString first;  // tool 3's run that copies the source for the encoder to read
    switch (d.sourceCopy) {
    case SourceCopy::None:
        break;
    case SourceCopy::Shown:
        b.sourceCopy = d.copyStreamed ? changingrate::sourcePipePath(in.dst) : shownCopyPath(in.dst);
        b.sourceCopyIsPipe = d.copyStreamed;
        first = shownCopyStage(in.tool3, in.src, b.sourceCopy, d) + (d.copyStreamed ? besideMark : QString());
        break;
    case SourceCopy::ConstantRate:
        if (d.copyStreamed) {
            b.sourceCopy = changingrate::sourcePipePath(in.dst);
            b.sourceCopyIsPipe = true;
            first = changingrate::constantRateStream(in.tool3, in.src, b.sourceCopy, d.pictureRate, d.copyOddSize,
                                                     d.copyToVideoLevels)
                    + besideMark;
            break;
        }
        b.sourceCopy = changingrate::sourceCopyPath(in.dst);
        first = changingrate::constantRateStage(in.tool3, in.src, b.sourceCopy, d.pictureRate, d.copyLength,
                                                d.copyOddSize, d.copyToVideoLevels);
        break;
    }
    if (!first.isEmpty()) {
        first += QStringLiteral("\n");
        read = Quoted(b.sourceCopy);
    }
    b.intermediate = intermediate;
    b.command = first + body + QStringLiteral(" ") + read + d.reader + QStringLiteral(" -o ")
                + Quoted(d.twoRuns ? intermediate : written) + (second.isEmpty() ? QString() : QStringLiteral("\n") + second);
    return b;
}

QString subtitleCopyPath(const QString &dst) { return runrecord::runFilePath(dst, QStringLiteral(".mavrell-subtitle")); }

QString keptPictureProblem(const jobrecords::SourceInfo &s, const jobrecords::JobSettings &j)
{
    const engine::TargetKind *kind = engine::targetKindOf(j);
    const bool copy = kind && kind->copyJob;
    const bool programStream = engine::copyContainer(j.targetExt) == QLatin1String("mpegps");
    if (!copy || !programStream || s.srcWidth * s.srcHeight == 0)
        return {};
    static const QStringList mpegPictures = {QStringLiteral("0x10000001"), QStringLiteral("0x10000002"),
                                             QStringLiteral("mpg1"), QStringLiteral("mpg2")};
    if (mpegPictures.contains(s.srcVideoFormat.toLower()))
        return {};
    QString text = lng[txt::PictureCannotBeKept];
    text.replace(QStringLiteral("aaa"), s.srcVideoFormat.isEmpty() ? lng[txt::Unknown] : s.srcVideoFormat.toUpper());
    text.replace(QStringLiteral("bbb"), j.targetExt.toUpper());
    return text;
}

QString lateSoundCutProblem(const jobrecords::SourceInfo &s, const jobrecords::JobSettings &j, const QString &range)
{
    const engine::TargetKind *kind = engine::targetKindOf(j);
    if (!kind || !kind->copiesPicture || s.srcDemuxer != QLatin1String("avi") || !soundStartsLate(s)
        || seekSeconds(range) < 0.05 || j.audioOpts.contains(QLatin1String("-nosound")))
        return {};
    QString text = lng[txt::LateSoundCannotBeCut];
    text.replace(QStringLiteral("aaa"), numbertext::fixed(s.srcSoundLate, 1));
    return text;
}

QString turnedPictureProblem(const jobrecords::SourceInfo &s, const jobrecords::JobSettings &j)
{
    const engine::TargetKind *kind = engine::targetKindOf(j);
    if (!kind || !kind->copiesPicture || s.srcTurn == 0 || !s.hasPicture())
        return {};
    QString text = lng[txt::TurnCannotBeKept];
    text.replace(QStringLiteral("aaa"), numbertext::integer(s.srcTurn));
    text.replace(QStringLiteral("bbb"), j.targetExt.toUpper());
    return text;
}

QString changingRatePictureProblem(const jobrecords::SourceInfo &s, const jobrecords::JobSettings &j)
{
    const engine::TargetKind *kind = engine::targetKindOf(j);
    if (!kind || !kind->copiesPicture || !s.srcVariableRate || !s.hasPicture())
        return {};
    QString text = lng[txt::RateChangeCannotBeKept];
    text.replace(QStringLiteral("aaa"), j.targetExt.toUpper());
    return text;
}

ShownBecause shownReason(const jobrecords::SourceInfo &s, const jobrecords::JobSettings &j)
{
    const engine::TargetKind *kind = engine::targetKindOf(j);
    if (!kind || kind->soundTarget || kind->copiesPicture || !s.hasPicture())
        return ShownBecause::None;
    if (hidesStart(s))
        return ShownBecause::HiddenStart;
    if (s.srcSkippedFrames)
        return ShownBecause::SkippedFrames;
    if (s.srcVariableRate)
        return ShownBecause::None;
    if (s.srcUnevenPicture)
        return ShownBecause::UnevenPicture;
    if (s.srcMisreadCodecs)
        return ShownBecause::MisreadCodecs;
    if (s.srcFullRange)
        return ShownBecause::FullRange;
    // A range from such a source: measured with flashes against beeps, see docs/decisions.md,
    // "A range whose start the encoder's seek gets wrong".
    const bool h264Transport = s.srcDemuxer == QLatin1String("lavf") && s.srcReorderDepth > 0
                               && s.srcVideoFormat.toLower().contains(QLatin1String("264"));
    if (j.markIn > 0 && (h264Transport || s.srcDemuxer == QLatin1String("mpegps")))
        return ShownBecause::SeekMisread;
    return ShownBecause::None;
}

bool readsShownCopy(const jobrecords::SourceInfo &s, const jobrecords::JobSettings &j)
{
    return shownReason(s, j) != ShownBecause::None;
}

QString hiddenStartProblem(const jobrecords::SourceInfo &s, const jobrecords::JobSettings &j)
{
    const engine::TargetKind *kind = engine::targetKindOf(j);
    if (!kind || !kind->copiesPicture || !hidesStart(s))
        return {};
    QString text = lng[txt::HiddenStartCannotBeDropped];
    text.replace(QStringLiteral("aaa"), numbertext::fixed(s.srcHiddenStart, 1));
    text.replace(QStringLiteral("bbb"), j.targetExt.toUpper());
    return text;
}

QString getRealFormatName(const jobrecords::SourceInfo &s)
{
    QString name = s.srcDemuxer.toUpper();
    if (name == QLatin1String("LAVFPREF"))
        name = s.srcVideoFormat.toUpper();
    if (name == QLatin1String("OGG"))
        return QStringLiteral("OGM");
    if (name == QLatin1String("MP4V"))
        return QStringLiteral("MP4");
    if (name == QLatin1String("MPEGPS"))
        return QStringLiteral("MPG");
    if (name.contains(QLatin1String("FLV")))
        return QStringLiteral("FLV");
    if (name.isEmpty())
        return lng[txt::Unknown];
    return name;
}

QString getRealAudioCodecName(const jobrecords::SourceInfo &s)
{
    QString name = s.srcAudioCodec.toUpper();
    // This system's player names some codecs after its decoder library.
    if (name == QLatin1String("A52") || name == QLatin1String("FFAC3"))
        return QStringLiteral("AC3");
    if (name == QLatin1String("FAAD") || name == QLatin1String("FFAAC"))
        return QStringLiteral("AAC");
    if (name == QLatin1String("FFVORBIS"))
        return QStringLiteral("OGG");
    if (name == QLatin1String("FFCOOK"))
        return QStringLiteral("RA");
    if (name == QLatin1String("FFWMAV2"))
        return QStringLiteral("WMAV2");
    if (name.isEmpty())
        return lng[txt::Unknown];
    return name;
}

bool containerMatches(const jobrecords::SourceInfo &s, const QString &expectedDemuxer) { return s.srcDemuxer == expectedDemuxer; }

QString containerQuestion(const jobrecords::SourceInfo &s, const jobrecords::JobSettings &j)
{
    QString text = lng[txt::FormatMismatch];
    text.replace(QStringLiteral("aaa"), j.actionWord.trimmed());
    text.replace(QStringLiteral("bbb"), j.targetExt.toUpper());
    text.replace(QStringLiteral("ccc"), getRealFormatName(s));
    return text;
}

bool confirmRealFormat(const jobrecords::SourceInfo &s, const jobrecords::JobSettings &j, const QString &expectedDemuxer)
{
    if (containerMatches(s, expectedDemuxer))
        return true;
    prompts::MessageRequest r;
    r.text = containerQuestion(s, j);
    r.buttons = prompts::Buttons::OkCancel;
    r.defaultButton = 1;
    return prompts::current().message(r) == prompts::Answer::Ok;
}

QStringList developerPresetItems()
{
    return {QStringLiteral("不用特製剪輯"), QStringLiteral("29.97 , -mc 1"), QStringLiteral("29.97 , -mc 0"),
            QStringLiteral("29.97 , no mc!")};
}

QString applyDeveloperPreset(const QString &command, int index)
{
    if (index < 1 || index > 3)
        return command;
    QString c = command;
    c.replace(QStringLiteral("-ofps 20 "), QStringLiteral("-ofps 30000/1001 "));
    c.replace(QStringLiteral("keyint=18"), QStringLiteral("keyint=27"));
    c.replace(QStringLiteral("key_interval=18"), QStringLiteral("key_interval=27"));
    if (index == 1) {
        c.replace(QStringLiteral("-mc 0"), QStringLiteral("-mc 1"));
    } else if (index == 2) {
        c.replace(QStringLiteral("-mc 1"), QStringLiteral("-mc 0"));
    } else {
        c.remove(QStringLiteral("-mc 0"));
        c.remove(QStringLiteral("-mc 1"));
    }
    return c;
}

QStringList stages(const QString &command)
{
    QStringList out;
    for (const QString &line : command.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

bool runsBeside(const QString &stage) { return stage.trimmed().endsWith(besideMark); }

QString withoutBesideMark(const QString &stage)
{
    const QString line = stage.trimmed();
    return runsBeside(line) ? line.chopped(besideMark.size()).trimmed() : line;
}

} // namespace encodecommand
