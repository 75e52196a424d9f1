// The encoder command line of a conversion, built as text from the job's records (the
// source as probed and the job's settings) and the two tool paths: first what is decided
// for the job (plan: the reader and why, the sync correction, a copy of the source, where
// the sound's move goes, the rates, the picture's times, tool 3's second run), then the
// text written from it (build), which decides nothing of its own. Nothing here runs a tool
// or opens a window except confirmRealFormat, which asks the user through the prompts seam.
#pragma once

#include "core/jobrecords.h"
#include "engine/pictureshape.h"
#include "engine/soundrates.h"

#include <QString>
#include <QStringList>

namespace engine {
struct TargetKind;
struct ToolOptions;
} // namespace engine

namespace encodecommand {

// Values taken from the job once per press of the encode button and kept for a rebuild.
struct Prepared {
    QString fps;    // the text written after "-ofps"
    int keyint = 2; // key-frame interval, at least 2
    QString vrate;  // video kbit/s as typed ("1200" at least for MPEG-1, see build)
    QString arate;  // audio kbit/s as typed
    int peak = 0;   // MPEG-2 peak rate: 3 x vrate, at most 9000
};
Prepared prepare(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job);

struct Inputs {
    QString tool2;
    QString tool3;
    QString src;           // source path, written between double quotes
    QString dst;           // target path, written between double quotes
    QString output;        // the file the tools write, "" for dst itself (see encodeflow::partPath)
    QString aviSoundNote;  // not empty: an AVI stream-copy job re-encodes its sound to MP3
    bool retry = false;    // the accepted retry: re-encoding targets lose their A/V sync correction
    // The encoder read the source itself and the result check found its streams' lengths
    // or step wrong: this run reads tool 3's copy of what players show instead.
    bool readShownAfterCheck = false;
    // Where in the source the range's result starts when the key-frame alignment found it
    // (the key frame the seek lands on, in source seconds); -1: at the range's seek time.
    float rangeStart = -1;
    // The threads tool 2's decoder and encoder are given; 0: the machine's cores
    // (engine/toolthreads.h).
    int threads = 0;
    // The target's folder takes no named pipe (a FAT drive): a copy of the source is a file.
    bool copyToFile = false;
};

// Where a job's move of the sound against the picture is written (Plan::shift).
enum class ShiftPlace {
    None,           // the sound is not moved
    Header,         // tool 2's own AVI muxer writes it into the file's header (-audio-delay)
    SecondRun,      // tool 3 moves the sound's times when it writes the target (-itsoffset)
    DelayFilter,    // the sound itself is delayed by tool 2's delay filter (tool 3's AVI)
    SilenceBefore,  // tool 3 makes the sound again with silence before it (a late source
                    // sound that is to stay whole, in tool 3's AVI; a later sound in a DVD)
    CutSoundStart,  // tool 3 reads the sound from the move on and pads its end (an earlier
                    // sound in tool 3's AVI and in a DVD)
};

// Where the picture's time stamps are set again before harddup fills the gaps (Plan::pictureTimes).
enum class PictureTimes {
    Kept,         // as the reader hands them on (after a seek into tool 2's own muxers)
    Counted,      // counted from the first frame (fixpts): the picture starts with the sound
    FromZero,     // started at 0 after a seek (fixpts=start=0), as the sound starts again
};

// How tool 3 writes the target from tool 2's intermediate (Plan::secondRun).
enum class SecondRun {
    None,                  // tool 2 writes the target itself
    Rewrite,               // the row's rewrite options as they stand, the sound where it is
    RewriteMovedSound,     // the row's rewrite, the sound read from a second input moved by the shift
    CopyMovedSound,        // both streams copied into the general muxer's container, the sound
                           // moved by the shift (a row without a rewrite of its own)
    RewriteSilenceBefore,  // the row's rewrite with the shift as silence before the sound (a DVD's AC-3)
    Mp3SilenceBefore,      // the MP3 sound made again with the shift as silence before it (tool 3's AVI)
    CutSoundStart,         // the sound read from the move on, its end padded (an earlier sound in tool 3's AVI)
    RewriteCutSoundStart,  // the row's rewrite with the sound started the move into it, its end
                           // padded (an earlier sound in a DVD)
};

// The copy of the source that tool 3 writes for the encoder to read instead of it.
enum class SourceCopy {
    None,
    ConstantRate,  // the picture at the encoder's rate: a frame rate that changes
    Shown,         // what players show (ShownBecause tells why)
};

// Why the encoder reads tool 3's copy of what players show.
enum class ShownBecause {
    None,
    HiddenStart,    // an MP4 whose edit list hides its start
    UnevenPicture,  // a picture whose packets come at changing intervals (a screen recording)
    SkippedFrames,  // a capture AVI whose recorder skipped frames (empty picture chunks)
    MisreadCodecs,  // codecs the encoder's readers get wrong (H.264 with MP2 or LATM in a TS)
    FailedCheck,    // read directly, the result's lengths or step were wrong
    // A range whose start the encoder's seek gets wrong: an H.264 TS with B-frames (the key
    // frame held too short, the sound late) and an MPEG program stream (its first picture twice)
    SeekMisread,
    FullRange,  // a picture at full-range levels, which the encoder takes for video levels
    // Cores to spare: tool 3 decodes (and sizes) a whole job's picture on the machine's
    // cores beside the encoder, whose own decoder and scaler run on one (see plan())
    SpareCores,
};

// What is decided for one job before its command is written: the kind's row, the sync
// correction, the reader, the copy of the source, how far the sound moves and where that
// is written, whether and how tool 3 writes the target in a second run, and the values the
// text is written with. build() writes the text from it and decides nothing; the result
// check takes the sound's move from it.
struct Plan {
    const engine::TargetKind *kind = nullptr;
    const engine::ToolOptions *options = nullptr;  // the row's options; nullptr: no command
    bool seeks = false;          // the range starts with a seek
    double jobStart = 0;         // where the result starts in the source, seconds
    QString mc;                  // " -mc 1" or " -mc 0"
    QString reader;              // tool 2's reader options after the source
    SourceCopy sourceCopy = SourceCopy::None;
    ShownBecause shownBecause = ShownBecause::None;
    // The rate, as the encoder's -ofps writes it, at which that copy repeats each picture for
    // as long as the source shows it; "": each picture at its own time (the hidden start's).
    QString shownRate;
    // Where in the source that copy starts, seconds: a little before a range's start, so
    // that nothing before the range is decoded; the encoder's seek counts from there.
    double shownFrom = 0;
    QString muxerFormat;         // the container of tool 2's general muxer; "" its own muxer
    double lateGap = 0;          // a late source sound kept where it was (jobs from the start)
    double rangeGap = 0;         // a late sound within a range that starts before it: delayed in itself
    double userDelay = 0;        // the audio delay asked for
    double mp3Padding = 0;       // the MP3 encoder's start padding taken back in the header
    // The sound's move after a picture the source's decoder holds back for its B-frames,
    // less the WMA encoder's first frame of its own (the ASF targets; see plan()).
    double reorderMove = 0;
    double shift = 0;            // lateGap + userDelay + reorderMove - mp3Padding, seconds (positive: later)
    ShiftPlace shiftPlace = ShiftPlace::None;
    // The part of the shift that keeps the source's own timing rather than moving the
    // sound: the late gap, less the MP3 padding (less all of it where tool 3 puts silence
    // into the sound).
    double keptShift = 0;
    bool twoRuns = false;        // tool 2 writes an intermediate and tool 3 the target
    // What that second run does; it is said here also where it moves nothing (Rewrite).
    SecondRun secondRun = SecondRun::None;
    // The video kbit/s written: the job's, raised to the row's least (MPEG-1: 1200).
    QString videoRate;
    // The rate the encoder writes the picture at (its row's -ofps, the job's own where the
    // row takes it); the constant-rate copy is made at it.
    QString pictureRate;
    // How much of the source tool 3's copy holds, seconds from its start (shownFrom for the
    // copy of what players show); 0: all of it.
    double copyLength = 0;
    // The picture is of odd width or height: the constant-rate copy keeps that size.
    bool copyOddSize = false;
    // The copy of a whole source runs through a pipe beside the encoder (the copy of what
    // players show then holds raw pictures, which the encoder's general reader takes
    // without decoding them again); a cut's, and one beside a target in a folder that takes
    // no pipe (Inputs::copyToFile), is a file.
    bool copyStreamed = false;
    // "W:H": the copy of what players show is made at the size the encoder writes (smaller
    // than the source's or its own), which then leaves out its own sizing (the job's pieces
    // do nothing else before it); "": as the source's, sized by the encoder.
    QString copySize;
    // The source's picture is at full-range levels: the copy brings it to video levels.
    bool copyToVideoLevels = false;
    // The job's audio piece as written: without the delay it asks for (written where shiftPlace
    // puts it), once as the job has it (a row's {audio}) and once at rates the encoder takes
    // (tool 2's -srate; a sound target's -ar).
    QString askedSound;
    QString sound;
    int soundRate = 0;           // the sample rate the sound piece names, Hz; 0: none
    int soundChannels = 2;       // the channels the sound piece names (2 where it names none)
    // Where in `sound` a delay in the sound itself goes: after its mix to the job's
    // channels, so that every channel is delayed; -1: the piece has no mix, or the line
    // does not write it, and the delay ends the line.
    qsizetype soundMixEnd = -1;
    // The shape the picture is to show (engine/pictureshape.h), told after every filter that
    // sizes or turns it.
    pictureshape::Shape shape;
    PictureTimes pictureTimes = PictureTimes::Kept;
    // The styled subtitle renderer is named before the picture's times are set again: it
    // times each line by the picture's time stamp (the job's subtitle piece asks for -ass).
    bool styledRenderer = false;
    // A sound target's run of tool 3: its encoder, the bit rate it takes (kbit/s), a mix to
    // two channels at the source's level, the ASF packet that holds one WMA frame (bytes; 0:
    // tool 3's own).
    soundrates::Encoder soundEncoder = soundrates::Encoder::Kept;
    double soundBitrate = 0;
    bool mixesToTwoChannels = false;
    long long packetSize = 0;
    // The container a stream-copy job's source must have (the container check); "" for others.
    QString expectedDemuxer;
    // The frames after which tool 2 ends a range that has an end (its -endpos, at 1000
    // frames a second and one second more); 0: no limit.
    long long frameLimit = 0;
    // The job's range piece as the encoder reads it: its seek counted within a copy that
    // starts later than the source (shownFrom).
    QString readRange;
    // The threads of tool 2's picture encoder and, where decoderThreads, its decoder (one
    // that keeps each picture's time with them; engine/toolthreads.h).
    int threads = 0;
    bool decoderThreads = false;
    // The repaired copy of a UTF-8 subtitle file with stray bytes that the encoder reads
    // instead of it (JobSettings::subtitleRepairedFrom); "" when none.
    QString subtitleCopy;
    // Seconds by which the result's sound times lie after its picture's, against the
    // source's own timing (resultcheck::Expectation::soundOffset).
    double resultSoundOffset() const;
    // Of that move, the seconds tool 3 made silence at the sound's start: the result's sound
    // starts that much before its moved time, and is that much longer
    // (resultcheck::Expectation::soundFilled).
    double resultSoundFilled() const;
};
// The plan of a job. A sound target's is one run of tool 3: it has no row options, and
// only its sound fields (the sound piece, its rate, the encoder and its bit rate, the mix,
// the packet size) are set.
// `prep` gives the job's rates; without it they are prepared from the job.
Plan plan(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job, const Prepared &prep,
          const QString &range, const Inputs &in);
Plan plan(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job, const QString &range,
          const Inputs &in);

struct Built {
    // The command text. A job made by two tools in turn holds one line per tool,
    // separated by "\n"; each line is one tool run.
    QString command;
    QString mc;               // " -mc 1" or " -mc 0" as chosen for this build; "" for tool 3
    QString expectedDemuxer;  // stream-copy jobs: the container the source must have
    QString intermediate;     // a file the encoder writes for tool 3's last run; "" when none
    QString sourceCopy;       // a copy of the source tool 3 writes for the encoder to read; "" when none
    // sourceCopy is a named pipe, made before the run and removed after it: tool 3 writes
    // it while the encoder reads it.
    bool sourceCopyIsPipe = false;
    // The repaired copy of the subtitle file that is written before the run for the
    // encoder to read (subtitlefile::writeRepairedCopy of JobSettings::subtitleRepairedFrom);
    // "" when none.
    QString subtitleCopy;
    // The plan's resultSoundOffset(): what the result check allows between the streams.
    double soundOffset = 0;
    // The plan's resultSoundFilled(): the silence before the sound that the move made.
    double soundFilled = 0;
    // The plan's keptShift: for a command the developer changed in review, the check reads
    // the move back from the text (resultcheck::soundOffset) less this.
    double keptShift = 0;
};

// The copy of what players show of a source whose edit list hides the start of its
// stored picture, which tool 3 writes beside the target for the encoder to read.
QString shownCopyPath(const QString &dst);
// The job converts the picture of a source whose picture the encoder's own readers get
// wrong (ShownBecause): the encoder reads that copy, in which every picture is a key
// frame, so a marked start needs no key-frame alignment.
bool readsShownCopy(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job);
// Why such a job reads it (ShownBecause::None: it reads the source, or another copy). A
// copy of another kind (a capture's, a constant rate's) is chosen before the last two reasons.
ShownBecause shownReason(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job);

// Builds the command for the job from its plan (the kind's row, engine/targetkinds.h, and
// its target extension). `prep` takes the plan's video rate (MPEG-1 raises it to 1200),
// kept for a rebuild; `range` is the time-range piece, and audio targets rewrite its
// "-endpos" to "-t" in place, so a rebuild sees the rewritten piece. The container check
// is not asked here: see expectedDemuxer and confirmRealFormat.
Built build(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job, Prepared &prep,
            QString &range, const Inputs &in);

// The container check of a stream-copy job: true when the source's demuxer is the
// expected one or the user forces the job with OK; false when the user cancels.
bool containerMatches(const jobrecords::SourceInfo &source, const QString &expectedDemuxer);
QString containerQuestion(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job);
bool confirmRealFormat(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job,
                       const QString &expectedDemuxer);

// A stream-copy job into an MPEG program stream (mpg, dat, vob) keeps the source's
// picture, and such a file carries only an MPEG-1 or MPEG-2 picture: any other (the
// H.264 of an MP4) makes a file that no player decodes. The message that refuses such a
// job (txt::PictureCannotBeKept with the picture's and the target's names); "" when the job can run.
QString keptPictureProblem(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job);

// A job that keeps the picture of an AVI whose sound starts late in its header, from a
// later moment than its start (a cut, or a range): the encoder's own AVI reader seeks the
// sound by its own clock, which ignores that start, and its writer puts the start back in
// front of it: the sound stays in step but loses its first moments, as long as the gap.
// The text that refuses it (txt::LateSoundCannotBeCut with the gap); "" when the job can run.
QString lateSoundCutProblem(const jobrecords::SourceInfo &s, const jobrecords::JobSettings &j, const QString &range);

// A job that keeps the source's picture as it is (the picture unchanged, a volume change, a
// cut, a repair) writes it into an AVI, ASF or MPEG file, none of which can say that players
// are to turn it: a source shown turned (a phone's upright clip) would come out on its side
// or upside down. The message that refuses such a job (txt::TurnCannotBeKept with the turn
// in degrees and the target's name); "" when the job can run.
QString turnedPictureProblem(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job);

// A job that keeps the source's picture as it is writes it into an AVI, ASF or MPEG file,
// whose pictures all show for the same time: the picture of a source whose frame rate
// changes (a phone's clip that drops to 15 pictures a second in low light) would run short
// of its sound. The message that refuses such a job (txt::RateChangeCannotBeKept with the
// target's name); "" when the job can run.
QString changingRatePictureProblem(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job);

// A job that keeps the source's picture as it is cannot leave out the pictures an MP4's
// edit list hides at its start (a clip cut without re-encoding): an AVI, ASF or MPEG file
// cannot hide them, and the picture would start with them, the sound out of step. The
// message that refuses such a job (txt::HiddenStartCannotBeDropped with the hidden seconds
// and the target's name); "" when the job can run.
QString hiddenStartProblem(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job);

// Display names of the source's real container and of its sound codec.
QString getRealFormatName(const jobrecords::SourceInfo &source);
QString getRealAudioCodecName(const jobrecords::SourceInfo &source);

// The developer presets (0 none, 1 "29.97 , -mc 1", 2 "29.97 , -mc 0", 3 "29.97 , no mc!").
QString applyDeveloperPreset(const QString &command, int index);
QStringList developerPresetItems();

// The tool runs of a command text, in order (its non-empty lines).
QStringList stages(const QString &command);
// At the end of a line: that tool runs beside the next line's, writing the pipe it reads.
inline const QString besideMark = QStringLiteral(" &");
// The line runs beside the next (ends with besideMark).
bool runsBeside(const QString &stage);
// The line without its besideMark.
QString withoutBesideMark(const QString &stage);

// The repaired copy of a subtitle file written beside target dst.
QString subtitleCopyPath(const QString &dst);

// Where a job of two runs (the MPEG program streams) keeps what tool 2 wrote for tool 3
// to write target dst from.
QString intermediatePath(const QString &dst);

} // namespace encodecommand
