// What every test may need: a sane process environment, small media clips made once
// with the real ffmpeg, and a temporary program folder with its own plugins/.
#pragma once

#include "core/jobrecords.h"

#include <QString>
#include <QTemporaryDir>
#include <initializer_list>

namespace testenv {

// XDG_RUNTIME_DIR and the like, set before the QApplication exists.
void prepareProcessEnvironment();

// Path of a generated media clip, made on first use with ffmpeg (lavfi testsrc + sine)
// into the build tree and reused by later tests; safe when tests run in parallel.
// Names: "mpeg1.mpg" (MPEG-1 + MP2), "mpeg2.vob" (MPEG-2 + AC-3), "mpeg4.avi" (MPEG-4 + MP3),
// "wmv2.wmv" (WMV2 + WMA, 25 fps), "wmv2997.wmv" (the same at 29.97 fps), "h264.mp4" (H.264 + AAC), "flv1.flv", "vorbis.ogg",
// "tone.mp3", "tone.wav", "anim.gif", "still.gif", "silent.avi" (no sound track),
// "long.avi" (20 s, MPEG-4 + MP3, key frame every 25 frames), "long.wmv" (the same as WMV2 +
// WMA), "seek.wmv" (20 s of WMV2 + WMA with the encoder's own key frames; seeks in it land early),
// "wide20.mkv" (20 s, 640x360 H.264 + Vorbis), "anamorphic.mpg" (720x480 MPEG-2 + MP2 flagged 16:9),
// "sar1615.mp4" (640x480 H.264 + AAC, pixels of 16:15),
// "mono.avi" (MPEG-4 + one channel of MP3), "soundtail.avi" and "soundtail.mp4" (4 s of 160x120
// picture, 6 s of sound), "marked.mp4" (320x180, a red marker in the top left corner) and
// "phone90.mp4", "phone180.mp4", "phone270.mp4" (the same, shown turned by a display matrix);
// sources that flash and beep at 1, 3, 5 and 7 s (8 s,
// testenv::flashBeepInputs): "skipped.avi" (a capture AVI of 15 fps that keeps 4 frames of
// each 15, the others empty chunks; Cinepak + PCM), "latesound.ts" (MPEG-2 + MP2, the sound
// 0.4 s after the picture), "latesound.mp4" (H.264 + AAC, the sound 1.3 s late),
// "capture.avi" (10 s of a moving picture that flashes, 15 fps Cinepak + 44.1 kHz PCM, runs
// of skipped frames at irregular places and its last 9 frames skipped; flashes at 1, 3, 5,
// 7, 9 s), "flashbeep.avi" (MPEG-4 + MP3) and "lateheader.avi" (the same, its sound 1 s
// late by its header, written by mencoder),
// "changingrate.mp4" (640x360 H.264 with B-frames + AAC, one encode whose rate drops from
// 30 to 15 fps after 4 s, a moving testsrc2 picture that flashes);
// "sparsekeys.avi", ".wmv", ".mkv", ".mp4", ".mpg", ".ts" (12 s of testsrc2 flashing and
// beeping together at 1, 3, 5, ... 11 s, key frames only every 2.08 s);
// "latestart.mp4" (8 s of testsrc2 flashing at 0.5, 2.5, 4.5, 6.5 s, H.264 + AAC, the sound
// starting 2.3 s late and beeping 0.3 s after each flash it meets); "trimsource.mp4" (8.6 s
// of testsrc2 flashing and beeping together at 1, 3, 5, 7 s, H.264 with one key frame + AAC)
// and "trimmed.mp4" (it copied from 1.5 s on with ffmpeg -ss 1.5 -c copy: the stored
// picture starts at 0, an edit list hides its first 1.5 s, players show 7.1 s);
// "phonetrimmed.mp4" (phone90.mp4 copied so from 1 s on: 2 s shown, turned);
// "flashbeep.m2ts" (H.264 + AC-3 in a transport stream whose clock starts at 1.47 s);
// "cam.m2ts" (6 s of a moving 320x180 testsrc2 the same way, key frames 0.48 s apart),
// "camlate.m2ts" (the same whose clock starts at 11.39 s),
// "broadcast1080i.ts" (4 s of 1920x1080 interlaced MPEG-2 at 25 fps + MP2);
// the shapes of file people bring, a dimmed moving picture flashing and beeping at 1, 3, 5
// and 7 s: "dvb.ts" and "dvblatm.ts" (720x576 H.264 + MP2, + AAC in LATM), "screen.webm"
// and "screen.mkv" (VP8 whose rate changes, + Opus, + Vorbis), "standing.ogv" (Theora that
// stands still up to 0.9 s + Vorbis), "oldphone.3gp" (176x144 H.263 at 15 fps + mono AAC
// at 22.05 kHz), "dvdrip.vob" (-target pal-dvd), "real.rm" (RV20 + AC-3), "flash.flv"
// (FLV1 + MP3), "dvb1080i.ts" (4 s of 1080i MPEG-2 at 12.5 frames + MP2); and "sparse.avi"
// (20 s of Cinepak, 15 fps by its header, 2 pictures of each 16 frames, no sound).
// Fails the calling test (ADD_FAILURE) and returns "" when ffmpeg cannot make it.
QString fixture(const QString &name);

// Runs a program of the system (ffmpeg, mencoder) with args and no input, and waits for
// it: true when it ended with status 0. For files a test makes itself.
bool runs(const QString &program, const QStringList &args);
// ffmpeg, quiet and overwriting: runs("ffmpeg", {"-nostdin", "-v", "error", "-y"} + args).
bool ffmpeg(const QStringList &args);

// A source as the probe describes it: a picture of width x height (0 x 0: none) at fps
// frames per second, length seconds, in the container demuxer, with the sound codec
// audioCodec ("" none).
inline jobrecords::SourceInfo sampleSource(int width, int height, float length, const QString &demuxer = QString(),
                                           const QString &audioCodec = QString(), float fps = 25)
{
    jobrecords::SourceInfo s;
    s.srcWidth = width;
    s.srcHeight = height;
    s.srcLength = length;
    s.srcFps = fps;
    s.srcDemuxer = demuxer;
    s.srcAudioCodec = audioCodec;
    return s;
}

// Lines of a tool's output: each text followed by a line feed.
inline QString lines(std::initializer_list<const char *> l)
{
    QString s;
    for (const char *x : l)
        s += QString::fromUtf8(x) + QLatin1Char('\n');
    return s;
}

// Waits at most ms for process pid to end: it is gone, or a zombie nobody has waited for.
bool processEnds(qint64 pid, int ms);

// The build's own program folder (with plugins/ linking to the real tools), ending in "/".
QString buildAppDir();

// Every entry of the text table as "L<n>", so a test sees which entry a window shows.
void placeholderTexts();

// A temporary program folder: plugins/OrvexRes1..3 link to the real tools unless
// replaced with a script of the test's own. appDir() ends in "/".
class ProgramDir {
public:
    ProgramDir();
    QString appDir() const;
    QString pluginPath(int tool) const;
    // Replaces tool n by a shell script with the given body (after "#!/bin/sh").
    void fakeTool(int tool, const QByteArray &scriptBody);
    // Tool 1 as the real player without sound, given the extra options too.
    void silentPlayer(const QByteArray &extraOptions = {});
    // The prober beside tool 3 as a shell script with the given body (after "#!/bin/sh");
    // it is looked for there once tool 3 is a script of the test's own (fakeTool).
    void fakeProber(const QByteArray &scriptBody);
    // Tool 3 as a script that runs the real one, and beside it the real prober behind a
    // script that first notes each run's arguments, a line a run, in the file log.
    void loggingProber(const QString &log);
    // Points mdlMavrell::appDir here for the lifetime of this object.
    void activate();
    ~ProgramDir();

private:
    QTemporaryDir dir_;
    QString previousAppDir_;
    bool active_ = false;
};

} // namespace testenv
