#include "engine/identifyprobe.h"

#include "core/cmdoutput.h"
#include "core/fileobject.h"
#include "core/identify.h"
#include "core/mainwindowlink.h"
#include "core/mdlmavrell.h"
#include "core/numbertext.h"
#include "core/probes.h"
#include "core/timetext.h"
#include "core/toolpaths.h"
#include "core/userprompts.h"
#include "engine/changingrate.h"
#include "engine/resultcheck.h"
#include "engine/runrecord.h"
#include "engine/sourcedescription.h"
#include "engine/sourcecheck.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>
#include <algorithm>

namespace engine {

namespace {

// The packets of the file's first seconds.
resultcheck::Spans firstPackets(const QString &file)
{
    const QString prober = resultcheck::proberPath();
    if (prober.isEmpty())
        return {};
    cmdoutput::RunLimits limits;
    limits.mirror = false;
    return resultcheck::readSpans(
        cmdoutput::RunTool(resultcheck::probeCommand(prober, file, soundLateWindow), limits).output);
}

// The seconds the longer stream holds.
float heldLength(const resultcheck::Spans &spans)
{
    return float(std::max(spans.video.length(), spans.audio.length()));
}

} // namespace

QString identifyCommand(const QString &tool1, const QString &file, const QString &md5File)
{
    // The same run decodes the first pictures (or plays the start of the sound) for the
    // source check: the sound goes to a raw file output and -benchmark drops the waits,
    // so both come out as fast as they decode. One line per decoded picture goes into
    // md5File (its length-prefixed form keeps any path whole).
    const QString vo = md5File.isEmpty() ? QStringLiteral("null")
                                         : QStringLiteral("md5sum:outfile=%") + QString::number(md5File.toUtf8().size())
                                               + QLatin1Char('%') + md5File;
    return tool1 + QStringLiteral(" -identify -ao pcm:nowaveheader:file=/dev/null -vo ") + vo
           + QStringLiteral(" -frames 5 -endpos 3 -benchmark ") + mdlMavrell::Quoted(file);
}

QString gifCountCommand(const QString &tool1, const QString &file)
{
    return tool1 + QStringLiteral(" -ao null -vo null -fps 10000 ") + mdlMavrell::Quoted(file);
}

QString normalisedAudioCodec(const QString &codec)
{
    if (codec == QLatin1String("mpg123"))
        return QStringLiteral("mp3");
    return codec;
}

SourceFacts parseIdentify(const QString &output)
{
    const identify::Keys k = identify::read(output);
    SourceFacts f;
    f.srcWidth = k.width;
    f.srcHeight = k.height;
    f.srcFps = k.fps;
    f.srcAspect = k.aspect;
    f.srcLength = k.length;
    f.srcDemuxer = k.demuxer;
    f.srcVideoFormat = k.videoFormat;
    f.srcAudioCodec = normalisedAudioCodec(k.audioCodec);
    f.srcAudioBitrate = k.audioBitrate;
    f.srcAudioRate = k.audioRate;
    f.srcAudioChannels = k.audioChannels;
    f.hasStartKey = k.hasStartTime;
    f.idStartTime = k.startTime;
    return f;
}

int applyGifCount(SourceFacts &facts, const QString &identifyOutput, const QString &countOutput)
{
    if (facts.srcWidth * facts.srcHeight == 0)
        identify::readGifSize(identifyOutput, facts.srcWidth, facts.srcHeight);

    // The last status line of the count run: the time, then the frame count.
    const identify::VideoStatus st = identify::lastVideoStatus(countOutput);
    if (!st.found || !st.counted)
        return 0;
    facts.srcLength = float(st.seconds);
    if (st.frame < 0)
        return 0;
    facts.gifFrames = st.frame;
    if (facts.srcLength > 0)
        facts.srcFps = float(numbertext::roundHalfEven(double(facts.gifFrames) / double(facts.srcLength) * 100.0) / 100.0);
    return facts.gifFrames;
}

QString gifResult(int gifFrames)
{
    if (gifFrames == 1)
        return QStringLiteral("Static Gif");
    if (gifFrames > 1)
        return QStringLiteral("Animated Gifs");
    return {};
}

bool needsAsfFix(const SourceFacts &facts)
{
    return facts.srcDemuxer == QLatin1String("asf") && (facts.srcFps == 1000 || facts.srcFps == 0);
}

namespace {

// An MPEG-1 or MPEG-2 picture, as the own readers name it.
bool mpegPicture(const SourceFacts &facts)
{
    return facts.srcVideoFormat == QLatin1String("0x10000001") || facts.srcVideoFormat == QLatin1String("0x10000002");
}

} // namespace

bool needsGeneralReader(const SourceFacts &facts)
{
    return facts.srcDemuxer == QLatin1String("mpegts")
           && (facts.srcWidth * facts.srcHeight == 0 || facts.srcLength <= 0 || !mpegPicture(facts));
}

bool takesGeneralReading(const SourceFacts &own, const SourceFacts &general)
{
    if (general.srcWidth * general.srcHeight <= 0)
        return false;
    return own.srcWidth * own.srcHeight == 0 || !mpegPicture(own);
}

namespace {

// The section that starts in a transport packet's payload (its start flag set): the bytes
// after the pointer field, up to the packet's end; empty for any other packet.
QByteArrayView sectionIn(QByteArrayView packet, int &pid)
{
    const auto b = [&](qsizetype i) { return quint8(packet[i]); };
    pid = ((b(1) & 0x1f) << 8) | b(2);
    if (!(b(1) & 0x40) || !(b(3) & 0x10))
        return {};
    qsizetype at = 4;
    if (b(3) & 0x20)
        at += 1 + b(4);
    if (at >= packet.size())
        return {};
    at += 1 + b(at);  // the pointer field
    return at < packet.size() ? packet.sliced(at) : QByteArrayView();
}

// A section's length as its header says it, when it lies whole in the bytes given.
qsizetype sectionLength(QByteArrayView s)
{
    if (s.size() < 3)
        return -1;
    const qsizetype length = 3 + (((quint8(s[1]) & 0x0f) << 8) | quint8(s[2]));
    return length <= s.size() ? length : -1;
}

} // namespace

bool transportWithOtherPicture(const QByteArray &head)
{
    // The packet size the sync bytes keep to, over the first five packets.
    int size = 0, skip = 0;
    for (const int candidate : {188, 192}) {
        const int lead = candidate == 192 ? 4 : 0;
        bool synced = head.size() >= 5 * candidate;
        for (int k = 0; synced && k < 5; ++k)
            synced = head[lead + k * candidate] == 0x47;
        if (synced) {
            size = candidate;
            skip = lead;
            break;
        }
    }
    if (size == 0)
        return false;
    int mapPid = -1;
    for (qsizetype at = skip; at + 188 <= head.size(); at += size) {
        const QByteArrayView packet = QByteArrayView(head).sliced(at, 188);
        if (packet[0] != 0x47)
            return false;
        int pid = 0;
        const QByteArrayView section = sectionIn(packet, pid);
        const qsizetype length = sectionLength(section);
        if (length < 0)
            continue;
        if (pid == 0 && mapPid < 0 && quint8(section[0]) == 0x00) {
            // The program association: the first program's map (program 0 names the network's).
            for (qsizetype e = 8; e + 4 <= length - 4; e += 4) {
                const int program = (quint8(section[e]) << 8) | quint8(section[e + 1]);
                if (program != 0) {
                    mapPid = ((quint8(section[e + 2]) & 0x1f) << 8) | quint8(section[e + 3]);
                    break;
                }
            }
        } else if (pid == mapPid && quint8(section[0]) == 0x02 && length >= 16) {
            bool mpeg = false, other = false;
            qsizetype e = 12 + (((quint8(section[10]) & 0x0f) << 8) | quint8(section[11]));
            for (; e + 5 <= length - 4; e += 5 + (((quint8(section[e + 3]) & 0x0f) << 8) | quint8(section[e + 4]))) {
                switch (quint8(section[e])) {
                case 0x01: case 0x02:
                    mpeg = true;
                    break;
                case 0x10: case 0x1b: case 0x24: case 0xea:
                    other = true;
                    break;
                default:
                    break;
                }
            }
            return other && !mpeg;
        }
    }
    return false;
}

bool transportWithOtherPicture(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && transportWithOtherPicture(f.read(256 * 1024));
}

bool transportStream(const jobrecords::SourceInfo &source)
{
    return source.srcDemuxer == QLatin1String("mpegts") || source.srcDemuxer == QLatin1String("lavf");
}

void applyClockStart(SourceFacts &facts, float tool3Start)
{
    if (!transportStream(facts))
        return;
    if (tool3Start > 0)
        facts.srcStartTime = tool3Start;
    else if (facts.hasStartKey && facts.idStartTime > 0)
        facts.srcStartTime = facts.idStartTime;
}

float soundLate(const resultcheck::Spans &spans)
{
    if (!spans.video.present || !spans.audio.present)
        return 0;
    return float(std::max(0.0, std::max(spans.audio.start, 0.0) - std::max(spans.video.start, 0.0)));
}

float hiddenStart(const resultcheck::Spans &spans)
{
    return spans.video.present ? float(std::max(0.0, -spans.video.start)) : 0;
}

bool needsTool3Length(const SourceFacts &facts)
{
    return facts.srcDemuxer == QLatin1String("mpegps") || facts.srcVideoFormat == QLatin1String("0x10000001")
           || facts.srcVideoFormat == QLatin1String("0x10000002");
}

void applyAsfFix(SourceFacts &facts, float tool3Start, float tool3Fps, float mciFps)
{
    if (facts.hasStartKey) {
        facts.srcStartTime = facts.idStartTime;
    } else {
        facts.srcStartTime = tool3Start;
        if (facts.srcStartTime == 0)
            facts.srcStartTime = 3.0f;
    }
    // The length is left alone: it already is the duration, and taking the start
    // offset off it would shorten every ASF source (and make short ones negative).
    if (tool3Fps > 0)
        facts.srcFps = tool3Fps;
    if (!(facts.srcFps > 0 && facts.srcFps <= 30))
        facts.srcFps = 30;
    if (facts.srcFps >= 29 && facts.srcFps < 30)
        facts.srcFps = 29.97f;
    if (mciFps > 0)
        facts.srcFps = mciFps;
}

bool mayBeTurned(const SourceFacts &facts)
{
    return facts.srcWidth * facts.srcHeight > 0 && mdlMavrell::ContainerMayHoldTurn(facts.srcDemuxer);
}

void applyTurn(SourceFacts &facts, int clockwiseDegrees)
{
    facts.srcTurn = clockwiseDegrees;
    if (clockwiseDegrees != 90 && clockwiseDegrees != 270)
        return;
    std::swap(facts.srcWidth, facts.srcHeight);
    if (facts.srcAspect > 0)
        facts.srcAspect = 1 / facts.srcAspect;
}

void finishFacts(SourceFacts &facts)
{
    const float tenths = facts.srcLength * 10.0f;
    facts.srcLength = float(mdlMavrell::RoundUp(tenths)) / 10.0f;
    if (facts.srcFps <= 0 || facts.srcFps == 1000)
        facts.srcFps = 30;
    if (facts.srcWidth * facts.srcHeight == 0)
        facts.srcFps = 0;
}

QString sourceSummary(const jobrecords::SourceInfo &source)
{
    const QString &comma = mdlMavrell::lng[txt::ListComma];
    QString s = source.srcDemuxer + comma + source.srcVideoFormat + comma + source.srcAudioCodec;
    if (source.srcStartTime != 0)
        s += comma + QStringLiteral("TimeShift= ") + numbertext::single(source.srcStartTime);
    return s;
}

bool checkFileExists(const QString &path)
{
    // The name is taken as it stands: blanks at its ends are part of it.
    if (path.trimmed().isEmpty() || !mdlMavrell::Quotable(path))
        return false;
    const QFileInfo fi(path);
    return fi.isFile() && fi.isReadable() && fi.size() != 0;
}

int sourceFileProblem(const QString &path)
{
    if (checkFileExists(path))
        return 0;
    const QFileInfo fi(path);
    if (!path.trimmed().isEmpty() && mdlMavrell::Quotable(path) && fi.isFile() && !fi.isReadable())
        return txt::SourceUnreadable;
    if (const int entry = mdlMavrell::UnquotableEntry(path))
        return entry;
    // Something that is there but is no file: a named pipe, a device, a socket (a folder
    // stays an invalid name). Nothing is opened to find that out: a pipe would block.
    struct stat st{};
    if (!path.trimmed().isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)
        && !S_ISDIR(st.st_mode))
        return S_ISFIFO(st.st_mode) ? txt::SourceIsPipe : txt::SourceNotRegularFile;
    return txt::InvalidFileName;
}

bool checkPluginFile(const QString &toolPath)
{
    QString p = toolPath;
    if (mdlMavrell::fileObject().FileExists(p))
        return true;
    prompts::FileMsgBox(mdlMavrell::lng[txt::ToolFilesMissing], toolPath);
    return false;
}

AnalyseOptions optionsForKind(AnalyseOptions options, const TargetKind *kind)
{
    if (kind) {
        options.encodesPicture = !kind->copiesPicture && kind->resultPicture;
        options.movesLateSound = !kind->copyJob && !kind->soundTarget;
        options.keepsPicture = kind->copiesPicture;
    }
    return options;
}

QString analyseSource(const QString &file, jobrecords::SourceInfo &into, const AnalyseOptions &options,
                      bool *decodes)
{
    if (decodes)
        *decodes = false;
    mdlMavrell::stopFunEffect();
    const QString tool1 = mdlMavrell::ToolPath(1);
    if (!checkPluginFile(tool1))
        return {};
    if (options.busy)
        options.busy(true);

    QString result;
    SourceFacts facts;
    QString out;
    // The folder of the decoded pictures' sums is noted while it is there, so that the next
    // start clears it should the program be killed meanwhile (the note outlives the folder).
    std::optional<runrecord::Record> md5Note;
    QTemporaryDir md5Dir(runrecord::probeFolderPattern());
    if (md5Dir.isValid())
        md5Note.emplace(QStringList(), mdlMavrell::SettingsFolder(), QStringLiteral("probe"), QStringList{md5Dir.path()});
    QString md5 = md5Dir.isValid() ? md5Dir.filePath(QStringLiteral("frames.md5")) : QString();
    sourcedescription::Description described;
    if (mdlMavrell::Quotable(file)) {
        // A transport stream whose program map names an H.264 (or other non-MPEG) picture is
        // read by the general reader: it is identified by it alone, not first by the own
        // reader too (whose reading would be thrown away).
        bool generalTaken = false;
        if (transportWithOtherPicture(file)) {
            const QString md5General = md5.isEmpty() ? QString() : md5Dir.filePath(QStringLiteral("general.md5"));
            const QString generalOut = cmdoutput::GetCmdOutput(
                identifyCommand(tool1 + QStringLiteral(" -demuxer lavf"), file, md5General));
            const SourceFacts general = parseIdentify(generalOut);
            if (general.srcWidth * general.srcHeight > 0) {
                facts = general;
                out = generalOut;
                md5 = md5General;
                generalTaken = true;
            }
        }
        if (!generalTaken) {
            out = cmdoutput::GetCmdOutput(identifyCommand(tool1, file, md5));
            facts = parseIdentify(out);
        }
        if (!generalTaken && needsGeneralReader(facts)) {
            // Read again through the general reader; when its reading is taken, its
            // decoded pictures are the ones the source check counts.
            const QString md5General = md5.isEmpty() ? QString() : md5Dir.filePath(QStringLiteral("general.md5"));
            const QString generalOut = cmdoutput::GetCmdOutput(
                identifyCommand(tool1 + QStringLiteral(" -demuxer lavf"), file, md5General));
            const SourceFacts general = parseIdentify(generalOut);
            if (takesGeneralReading(facts, general)) {
                facts = general;
                out = generalOut;
                md5 = md5General;
            } else if (facts.srcLength <= 0) {
                facts.srcLength = general.srcLength;
            }
        }

        // The general reader's start (ID_START_TIME) lies before 0 where an edit list hides
        // part of the stored start: the packets tell how much of the picture. The first
        // packets are read only where the job may move a late sound or the start may be hidden,
        // in the run that describes the source unless the whole file's packets are read.
        const bool mayHide = facts.hasPicture() && facts.hasStartKey && facts.idStartTime <= -hiddenStartMinimum;
        // Whether the sound's late start is asked for: a job that moves it, or one that keeps
        // an AVI's picture and so cannot cut from after it.
        const bool asksSoundLate =
            options.movesLateSound || (options.keepsPicture && facts.srcDemuxer == QLatin1String("avi"));
        const bool readsHead = facts.hasPicture() && (facts.hasSound() || mayHide) && (asksSoundLate || mayHide)
                               && !needsTool3Length(facts);
        // The description is asked for only where one of its facts is used: a length, an
        // ASF start, a turn, a changing rate, a transport stream's clock.
        // A picture to encode outside an AVI (whose index tells its empty chunks) is judged by
        // its packets' times, read in the same run.
        const bool timesPicture = options.encodesPicture && facts.hasPicture() && facts.srcDemuxer != QLatin1String("avi");
        const bool describes = readsHead || needsTool3Length(facts) || needsAsfFix(facts) || mayBeTurned(facts)
                               || changingrate::asks(facts) || transportStream(facts) || timesPicture;
        resultcheck::Spans head;
        // Where the packets are read for the length, the run that describes the source reads
        // their first window: the whole file where tool 1 finds it no longer than what is read
        // whole (tool 1 gives a short program stream no length at all), else the first of the
        // windows a long file is read in.
        double packetsHead = 0;
        resultcheck::Spans headPackets;
        if (readsHead) {
            // A picture to encode is judged over as long a stretch as where no sound is read:
            // a screen recording may stand still only after its first seconds.
            const double window = timesPicture ? std::max(soundLateWindow, changingrate::unevenWindow) : soundLateWindow;
            described = sourcedescription::describeWithFirstPackets(file, window, head);
        } else if (needsTool3Length(facts)) {
            packetsHead = facts.srcLength <= resultcheck::wholeReadUpTo ? resultcheck::wholeReadUpTo + 1
                                                                        : resultcheck::firstWindow;
            described = sourcedescription::describeWithPackets(file, packetsHead, headPackets);
        } else if (timesPicture) {
            described = sourcedescription::describeWithPacketTimes(file);
        } else if (describes) {
            described = sourcedescription::describe(file);
        }

        resultcheck::Spans packets;  // the whole file's, where its length is read from them
        if (needsTool3Length(facts)) {
            if (described.duration > 0)
                facts.srcLength = described.duration;
            // Program streams joined end to end (with cat) start their clock again: both
            // headers' lengths speak of one piece only. The packets hold them all.
            const QString prober = resultcheck::proberPath();
            if (!prober.isEmpty())
                packets = resultcheck::probeSpansFrom(prober, file, facts.srcLength, headPackets, packetsHead);
            const float held = heldLength(packets);
            if (held > 0)
                facts.srcLength = held;
        }
        if (facts.hasPicture() && (facts.hasSound() || mayHide)
            && (packets.readable || asksSoundLate || mayHide)) {
            const resultcheck::Spans first = packets.readable ? packets : readsHead ? head : firstPackets(file);
            facts.srcSoundLate = soundLate(first);
            facts.srcHiddenStart = hiddenStart(first);
        }
        if (facts.srcDemuxer == QLatin1String("gif")) {
            const QString counted = cmdoutput::GetCmdOutput(gifCountCommand(tool1, file));
            result = gifResult(applyGifCount(facts, out, counted));
        }
        if (needsAsfFix(facts)) {
            float mciFps = 0;
            if (options.checkAsfMci && !facts.srcVideoFormat.isEmpty()) {
                float l = 0;
                mdlMavrell::GetMciInfo(file, l, mciFps);
            }
            applyAsfFix(facts, described.start, described.fps, mciFps);
        }
        if (mayBeTurned(facts))
            applyTurn(facts, described.turn);
        applyClockStart(facts, described.start);
    } else {
        // A path that cannot be quoted is never handed to a tool: nothing is found.
        facts = parseIdentify(QString());
    }
    finishFacts(facts);
    into = facts;  // the record, without what the reader saw besides
    into.srcVariableRate = changingrate::asks(into) && described.changingRate;
    into.srcReorderDepth = into.hasPicture() ? described.reorderDepth : 0;
    into.srcSkippedFrames = options.encodesPicture && changingrate::probeSkipped(file, into);
    // An AVI's empty chunks are read from its index above; an MP4's changing rate from its rates.
    into.srcUnevenPicture = options.encodesPicture && into.hasPicture() && into.srcDemuxer != QLatin1String("avi")
                            && described.container != QLatin1String("mov") && described.unevenPicture;
    into.srcMisreadCodecs = into.hasPicture() && sourcedescription::misreadCodecs(described);
    into.srcFullRange = into.hasPicture() && described.fullRange;
    if (decodes)
        *decodes = md5.isEmpty() || sourcecheck::sourceDecodes(into, out, QFileInfo(md5).size() > 0);

    if (options.busy)
        options.busy(false);
    return result;
}

} // namespace engine
