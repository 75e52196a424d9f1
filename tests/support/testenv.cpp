#include "support/testenv.h"

#include "core/mdlmavrell.h"
#include "support/mediaprobe.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace testenv {

void prepareProcessEnvironment()
{
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QString dir = QDir::tempPath() + QStringLiteral("/mavrell-runtime-") + QString::number(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
}

namespace {

// ffmpeg arguments that make each clip (output path appended).
QStringList recipe(const QString &name)
{
    // A phone's clip filmed upright: "marked.mp4" (320x180 H.264 + AAC, blue with a red
    // marker in the stored picture's top left corner) copied with a display matrix that
    // players turn it by, from the rotate tag its name gives: phone90.mp4, phone180.mp4,
    // phone270.mp4. Which way this ffmpeg writes each tag does not matter to the tests:
    // they find the marker where ffmpeg, which turns the picture as players do, shows it.
    static const QRegularExpression phone(QStringLiteral("^phone(\\d+)\\.mp4$"));
    if (const auto m = phone.match(name); m.hasMatch()) {
        const QString marked = fixture(QStringLiteral("marked.mp4"));
        if (marked.isEmpty())
            return {};
        return {"-i", marked, "-map", "0", "-c", "copy", "-metadata:s:v:0", "rotate=" + m.captured(1)};
    }
    // A clip trimmed without re-encoding: the stored picture starts at the key frame before
    // the cut, and an edit list hides what lies before it.
    if (name == QLatin1String("trimmed.mp4")) {
        const QString whole = fixture(QStringLiteral("trimsource.mp4"));
        if (whole.isEmpty())
            return {};
        return {"-ss", "1.5", "-i", whole, "-c", "copy"};
    }
    // A phone's clip shown turned (phone90.mp4, its one key frame the first) trimmed so.
    if (name == QLatin1String("phonetrimmed.mp4")) {
        const QString phone = fixture(QStringLiteral("phone90.mp4"));
        if (phone.isEmpty())
            return {};
        return {"-ss", "1", "-i", phone, "-c", "copy"};
    }
    // A camcorder's recording joined from twelve pieces of 2 s without re-encoding: each
    // piece's AC-3 runs 16 ms past its picture, so the sound overlaps the next piece by
    // that much at each join.
    if (name == QLatin1String("joined.m2ts")) {
        const QString piece = fixture(QStringLiteral("joinedpiece.m2ts"));
        if (piece.isEmpty())
            return {};
        return {"-stream_loop", "11", "-i", piece, "-c", "copy", "-f", "mpegts", "-mpegts_m2ts_mode", "1"};
    }
    const QStringList video3 = {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=3"};
    const QStringList audio3 = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3"};
    QMap<QString, QStringList> r;
    r["mpeg1.mpg"] = video3 + audio3 + QStringList{"-c:v", "mpeg1video", "-b:v", "800k", "-c:a", "mp2", "-ac", "2", "-f", "mpeg"};
    r["mpeg2.vob"] = QStringList{"-f", "lavfi", "-i", "testsrc=size=352x288:rate=25:duration=3", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=48000:duration=3"}
                     + QStringList{"-c:v", "mpeg2video", "-b:v", "1500k", "-c:a", "ac3", "-ac", "2", "-f", "vob"};
    r["mpeg4.avi"] = video3 + audio3 + QStringList{"-c:v", "mpeg4", "-vtag", "XVID", "-c:a", "libmp3lame", "-ac", "2"};
    r["wmv2.wmv"] = video3 + audio3 + QStringList{"-c:v", "wmv2", "-c:a", "wmav2", "-ac", "2"};
    r["h264.mp4"] = video3 + audio3 + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2"};
    r["wmv2997.wmv"] = QStringList{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30000/1001:duration=3"} + audio3
                       + QStringList{"-c:v", "wmv2", "-c:a", "wmav2", "-ac", "2"};
    r["flv1.flv"] = video3 + audio3 + QStringList{"-c:v", "flv", "-c:a", "libmp3lame", "-ar", "44100"};
    r["vorbis.ogg"] = audio3 + QStringList{"-c:a", "libvorbis"};
    r["tone.mp3"] = audio3 + QStringList{"-c:a", "libmp3lame", "-b:a", "128k"};
    r["tone.wav"] = audio3 + QStringList{"-c:a", "pcm_s16le"};
    r["anim.gif"] = QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1"};
    r["still.gif"] = QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=1:duration=1", "-frames:v", "1"};
    r["silent.avi"] = video3 + QStringList{"-c:v", "mpeg4", "-an"};
    r["long.avi"] = QStringList{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=20", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=44100:duration=20"}
                    + QStringList{"-c:v", "mpeg4", "-g", "25", "-c:a", "libmp3lame", "-ac", "2"};
    // 4 s of a moving 640x360 picture (large frames for its size) with a mono MP3 sound at
    // 44.1 kHz, as a camera's AVI: a DVD made of it starts with a long run of picture.
    r["moving.avi"] = QStringList{"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=4", "-f", "lavfi", "-i",
                                  "sine=frequency=440:sample_rate=44100:duration=4"}
                      + QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame", "-ac", "1", "-b:a", "64k"};
    r["long.wmv"] = QStringList{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=20", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=44100:duration=20"}
                    + QStringList{"-c:v", "wmv2", "-g", "25", "-c:a", "wmav2", "-ac", "2"};
    // The same with the encoder's own key-frame spacing: the player's seeks in it land
    // seconds early (-ss 6.8 on 4.8 s) unless they are calibrated.
    r["seek.wmv"] = QStringList{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=20", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=44100:duration=20"}
                    + QStringList{"-c:v", "wmv2", "-c:a", "wmav2", "-ac", "2"};
    // 20 s of a 640x360 picture with sound, as a Matroska file.
    r["wide20.mkv"] = QStringList{"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=20", "-f", "lavfi", "-i",
                                  "sine=frequency=440:sample_rate=44100:duration=20"}
                      + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "libvorbis", "-ac", "2"};
    // Pictures that show at another shape than their size: a 720x480 MPEG-2 flagged 16:9
    // (pixels of 32:27), and a 640x480 H.264 of pixels 16:15 wide (64:45).
    r["anamorphic.mpg"] = QStringList{"-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001:duration=3", "-f", "lavfi",
                                      "-i", "sine=frequency=440:sample_rate=48000:duration=3"}
                          + QStringList{"-c:v", "mpeg2video", "-b:v", "3000k", "-aspect", "16:9", "-c:a", "mp2", "-ac", "2",
                                        "-f", "mpeg"};
    r["sar1615.mp4"] = video3 + audio3
                       + QStringList{"-vf", "scale=640:480,setsar=16/15", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                     "yuv420p", "-c:a", "aac", "-ac", "2"};
    // One channel of sound: tool 1 reads MP3 as two channels whatever the file holds.
    r["mono.avi"] = video3 + audio3 + QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame", "-ac", "1"};
    // Sound that runs 2 s past the end of the picture.
    const QStringList tail = {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=4", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=44100:duration=6"};
    r["soundtail.avi"] = tail + QStringList{"-c:v", "mpeg4", "-g", "25", "-c:a", "libmp3lame", "-ac", "2"};
    r["soundtail.mp4"] = tail + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p",
                                            "-c:a", "aac", "-ac", "2"};
    r["marked.mp4"] = QStringList{"-f", "lavfi", "-i", "color=c=blue:size=320x180:rate=25:duration=3", "-f", "lavfi", "-i",
                                  "sine=frequency=440:sample_rate=44100:duration=3", "-vf",
                                  "drawbox=x=0:y=0:w=64:h=48:color=red:t=fill", "-c:v", "libx264", "-preset", "ultrafast",
                                  "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2"};
    // Sources that flash and beep together at 1, 3, 5 and 7 s, as cameras, capture cards
    // and television leave them. A capture AVI whose recorder kept 4 frames of each 15: the
    // missing ones are empty chunks.
    r["skipped.avi"] = flashBeepInputs(320, 240, QStringLiteral("15"), 8)
                       + QStringList{"-vf", "select='lt(mod(n\\,15)\\,4)'", "-fps_mode", "passthrough", "-r", "15",
                                     "-c:v", "cinepak", "-c:a", "pcm_s16le"};
    // A capture card's AVI as its recorder leaves it: 15 fps Cinepak and 44.1 kHz PCM over
    // 10 s, a moving picture that flashes with each beep, runs of 1 to 8 skipped frames at
    // irregular places, and its last 9 frames skipped (the header counts 150 frames, 122
    // hold a picture). The muxer writes an empty chunk for each frame a gap in the times
    // leaves out, and for those up to the end of the last frame's duration.
    r["capture.avi"] =
        QStringList{"-f", "lavfi", "-i",
                    "testsrc2=size=320x240:rate=15:duration=10,"
                    "drawbox=color=white:t=fill:enable='between(mod(t\\,2)\\,0.9999\\,1.0999)'",
                    "-f", "lavfi", "-i",
                    "aevalsrc=exprs='if(between(mod(t\\,2)\\,1\\,1.1)\\,0.5*sin(2*PI*1000*t)\\,0)':s=44100:d=10"}
        + QStringList{"-vf",
                      "select='not(between(n\\,7\\,9))*not(between(n\\,31\\,35))*not(eq(n\\,50))"
                      "*not(between(n\\,77\\,84))*not(between(n\\,100\\,101))*lt(n\\,141)'",
                      "-fps_mode", "passthrough", "-r", "15", "-c:v", "cinepak", "-bsf:v",
                      "setts=duration='if(gte(PTS\\,140)\\,10\\,DURATION)'", "-c:a", "pcm_s16le"};
    // An AVI whose sound starts 1 s late in its header (the sound stream's start), as the
    // encoder's own AVI writer leaves it: the flashes and beeps of an MPEG-4 + MP3 AVI, the
    // streams copied with the sound delayed.
    r["flashbeep.avi"] = flashBeepInputs(320, 240, QStringLiteral("25"), 8)
                         + QStringList{"-c:v", "mpeg4", "-g", "25", "-c:a", "libmp3lame", "-ac", "2"};
    if (name == QLatin1String("lateheader.avi")) {
        const QString plain = fixture(QStringLiteral("flashbeep.avi"));
        if (plain.isEmpty())
            return {};
        return {"mencoder", plain, "-ovc", "copy", "-oac", "copy", "-audio-delay", "1", "-o"};
    }
    // The sound starts after the picture: 0.4 s in a television transport stream, 1.3 s in
    // an MP4 (a gap that is no whole period of the flashes, so a shift shows in the lags).
    auto lateSound = [](const QString &rate, const char *offset) {
        QStringList in = flashBeepInputs(320, 240, rate, 8);
        in.insert(4, QStringLiteral("-itsoffset"));
        in.insert(5, QString::fromLatin1(offset));
        return in;
    };
    r["latesound.ts"] = lateSound(QStringLiteral("25"), "0.4")
                        + QStringList{"-c:v", "mpeg2video", "-b:v", "1000k", "-c:a", "mp2", "-ac", "2", "-f", "mpegts"};
    r["latesound.mp4"] = lateSound(QStringLiteral("25"), "1.3")
                         + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"};
    // A phone's clip whose frame rate drops from 30 to 15 a second after 4 s, made in one
    // encode with B-frames as phones write them: a moving picture, dimmed so that the white
    // flashes at 1, 3, 5 and 7 s stand out, and a beep with each flash.
    r["changingrate.mp4"] =
        QStringList{"-f", "lavfi", "-i",
                    "testsrc2=size=640x360:rate=30,lutyuv=y=val*0.6,"
                    "drawbox=color=white:t=fill:enable='between(mod(t\\,2)\\,0.9999\\,1.0999)'"}
        + flashBeepInputs(320, 240, QStringLiteral("30"), 8).mid(4)
        + QStringList{"-t", "8", "-vf", "select='lt(t\\,4)+not(mod(n\\,2))'", "-fps_mode", "vfr", "-c:v", "libx264",
                      "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2"};
    // The same at an odd size, 321x241, in MPEG-4 with B-frames as older phones and
    // cameras write it (no H.264 picture of 4:2:0 colour has an odd size).
    r["changingrate321.mp4"] =
        QStringList{"-f", "lavfi", "-i",
                    "testsrc2=size=640x360:rate=30,scale=321:241,lutyuv=y=val*0.6,"
                    "drawbox=color=white:t=fill:enable='between(mod(t\\,2)\\,0.9999\\,1.0999)'"}
        + flashBeepInputs(320, 240, QStringLiteral("30"), 8).mid(4)
        + QStringList{"-t", "8", "-vf", "select='lt(t\\,4)+not(mod(n\\,2))'", "-fps_mode", "vfr", "-c:v", "mpeg4",
                      "-q:v", "2", "-bf", "2", "-c:a", "aac", "-ac", "2"};
    // 12 s of a moving picture (testsrc2) that flashes and beeps together at 1, 3, 5, ...
    // 11 s, key frames only every 2.08 s (52 frames, none at a scene change), in each
    // container a range is cut from.
    {
        const QStringList moving{
            "-f", "lavfi", "-i",
            "testsrc2=size=320x240:rate=25:duration=12,"
            "drawbox=color=white:t=fill:enable='between(mod(t\\,2)\\,0.9999\\,1.0999)'"};
        const QStringList input = moving + flashBeepInputs(320, 240, QStringLiteral("25"), 12).mid(4)
                                  + QStringList{"-g", "52", "-ac", "2"};
        const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast", "-x264-params", "scenecut=0", "-pix_fmt", "yuv420p"};
        const QStringList noCut{"-sc_threshold", "1000000000"};
        r["sparsekeys.avi"] = input + noCut + QStringList{"-c:v", "mpeg4", "-q:v", "3", "-c:a", "libmp3lame"};
        r["sparsekeys.wmv"] = input + noCut + QStringList{"-c:v", "wmv2", "-b:v", "1500k", "-c:a", "wmav2"};
        r["sparsekeys.mkv"] = input + h264 + QStringList{"-c:a", "libvorbis"};
        r["sparsekeys.mp4"] = input + h264 + QStringList{"-c:a", "aac"};
        r["sparsekeys.mpg"] = input + noCut + QStringList{"-c:v", "mpeg2video", "-b:v", "2000k", "-c:a", "mp2", "-f", "mpeg"};
        r["sparsekeys.ts"] = input + h264 + QStringList{"-c:a", "mp2", "-f", "mpegts"};
        // A camcorder's or a recording's TS: H.264 with three B-frames and AAC sound.
        // The program stream twice as long: a range late in it.
        QStringList longer = moving;
        longer[3].replace(QStringLiteral("duration=12"), QStringLiteral("duration=24"));
        longer += flashBeepInputs(320, 240, QStringLiteral("25"), 24).mid(4) + QStringList{"-g", "52", "-ac", "2"};
        r["sparsekeys24.mpg"] = longer + noCut + QStringList{"-c:v", "mpeg2video", "-b:v", "2000k", "-c:a", "mp2", "-f", "mpeg"};
        r["sparsekeysaac.ts"] = input
                                + QStringList{"-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-x264-params",
                                              "scenecut=0", "-pix_fmt", "yuv420p", "-c:a", "aac", "-f", "mpegts"};
    }
    // A moving picture (testsrc2) that flashes white at 0.5, 2.5, 4.5 and 6.5 s, key frames
    // each second, and a sound that starts 2.3 s after it and beeps 0.3 s after each flash
    // from the second on (H.264 + AAC): a range from 1 s starts before the sound.
    r["latestart.mp4"] =
        QStringList{"-f", "lavfi", "-i",
                    "testsrc2=size=320x240:rate=25:duration=8,"
                    "drawbox=color=white:t=fill:enable='between(mod(t\\,2)\\,0.4999\\,0.5999)'",
                    "-itsoffset", "2.3", "-f", "lavfi", "-i",
                    "aevalsrc=exprs='if(between(mod(t\\,2)\\,0.5\\,0.6)\\,0.5*sin(2*PI*1000*t)\\,0)':s=44100:d=5.7",
                    "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac"};
    // 8.6 s of the moving picture flashing at 1, 3, 5 and 7 s with a beep at each, its one
    // key frame the first (H.264 + AAC): what "trimmed.mp4" is cut from.
    r["trimsource.mp4"] =
        QStringList{"-f", "lavfi", "-i",
                    "testsrc2=size=320x240:rate=25:duration=8.6,"
                    "drawbox=color=white:t=fill:enable='between(mod(t\\,2)\\,0.9999\\,1.0999)'",
                    "-f", "lavfi", "-i",
                    "aevalsrc=exprs='if(between(mod(t\\,2)\\,1\\,1.1)\\,0.5*sin(2*PI*1000*t)\\,0)':s=44100:d=8.6",
                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"};
    // A camcorder's transport stream: H.264 with B-frames and AC-3 whose clock starts at
    // 1.4 s or later (this muxer starts it at 1.47 s), key frames 0.48 s apart; a moving
    // picture, and the same flashing and beeping.
    const QStringList camcorder = {"-c:v", "libx264", "-g", "12", "-pix_fmt", "yuv420p", "-c:a", "ac3",
                                   "-mpegts_m2ts_mode", "1", "-f", "mpegts"};
    r["cam.m2ts"] = QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=6", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=48000:duration=6"}
                    + camcorder;
    r["flashbeep.m2ts"] = flashBeepInputs(320, 240, QStringLiteral("25"), 8) + camcorder;
    // The same whose clock starts ten seconds later, at 11.39 s.
    const QStringList cam = r["cam.m2ts"];
    r["camlate.m2ts"] = cam.mid(0, cam.size() - 2) + QStringList{"-output_ts_offset", "10"} + cam.mid(cam.size() - 2);
    // A 1080i MPEG-2 broadcast: 25 interlaced frames a second (top field first), MP2 sound.
    r["broadcast1080i.ts"] = QStringList{"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=50:duration=4", "-f", "lavfi",
                                         "-i", "sine=frequency=440:sample_rate=48000:duration=4", "-vf",
                                         "interlace=scan=tff", "-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1",
                                         "-b:v", "8M", "-c:a", "mp2", "-ac", "2", "-f", "mpegts"};
    // The shapes of file people bring, each a moving picture, dimmed so that its white
    // flashes at 1, 3, 5 and 7 s stand out, with a beep at each flash (8 s).
    const auto moving = [](const char *size, const char *rate, double seconds, int sampleRate) {
        const QString length = QString::number(seconds);
        return QStringList{"-f", "lavfi", "-i",
                           QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3,lutyuv=y=val*0.6,"
                                          "drawbox=color=white:t=fill:enable='between(mod(t\\,2)\\,0.9999\\,1.0999)'")
                               .arg(QLatin1String(size), QLatin1String(rate), length),
                           "-f", "lavfi", "-i",
                           QStringLiteral("aevalsrc=exprs='if(between(mod(t\\,2)\\,1\\,1.1)\\,0.5*sin(2*PI*1000*t)\\,0)':"
                                          "s=%1:d=%2")
                               .arg(sampleRate)
                               .arg(length)};
    };
    // DVB broadcasts: H.264 with MP2, and with AAC in LATM packets (DVB-T2).
    const QStringList dvbPicture = {"-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p"};
    r["dvb.ts"] = moving("720x576", "25", 8, 48000) + dvbPicture + QStringList{"-c:a", "mp2", "-b:a", "192k", "-f", "mpegts"};
    r["dvblatm.ts"] = moving("720x576", "25", 8, 48000) + dvbPicture
                      + QStringList{"-c:a", "aac", "-mpegts_flags", "latm", "-f", "mpegts"};
    // Screen recordings: a picture written only where the screen changed (its rate
    // changes), VP8 with Opus in WebM and with Vorbis in MKV; a Theora picture that stands
    // still between its changes, for up to 0.9 s.
    const QString screen = QStringLiteral("select='lt(t\\,2)+between(t\\,4\\,6)+not(mod(n\\,3))'");
    r["screen.webm"] = moving("640x360", "30", 8, 48000)
                       + QStringList{"-vf", screen, "-fps_mode", "vfr", "-c:v", "libvpx", "-c:a", "libopus"};
    r["screen.mkv"] = moving("640x360", "30", 8, 44100)
                      + QStringList{"-vf", screen, "-fps_mode", "vfr", "-c:v", "libvpx", "-c:a", "libvorbis", "-f", "matroska"};
    r["standing.ogv"] = moving("640x360", "30", 8, 44100)
                        + QStringList{"-vf", "select='between(mod(t\\,2)\\,0.9\\,1.2)+lt(mod(t\\,2)\\,0.04)'",
                                      "-fps_mode", "vfr", "-c:v", "libtheora", "-q:v", "7", "-c:a", "libvorbis"};
    // An old phone's 3GP: H.263 at 15 fps, mono AAC at 22.05 kHz.
    r["oldphone.3gp"] = moving("176x144", "15", 8, 22050) + QStringList{"-c:v", "h263", "-c:a", "aac", "-ac", "1"};
    // Pictures at full-range levels: an old digital camera's movie (MJPEG in 4:2:2, 8-bit
    // mono PCM), a phone's clip flagged so (VP9 in the pixel format of video levels, its range
    // "pc"), and a phone's H.264 whose rate drops from 30 to 15 after 4 s.
    r["camera.avi"] = moving("320x240", "15", 8, 22050)
                      + QStringList{"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj422p", "-c:a", "pcm_u8", "-ac", "1"};
    r["fullrange.webm"] = moving("640x360", "30", 8, 48000)
                          + QStringList{"-vf", "scale=out_range=pc,format=yuv420p", "-c:v", "libvpx-vp9", "-color_range",
                                        "pc", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus"};
    r["fullrangephone.mp4"] = moving("640x360", "30", 8, 48000)
                              + QStringList{"-vf", "select='lt(t\\,4)+not(mod(n\\,2))'", "-fps_mode", "vfr", "-c:v",
                                            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuvj420p", "-c:a", "aac"};
    r["joinedpiece.m2ts"] = moving("640x360", "25", 2, 48000)
                            + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "ac3",
                                          "-f", "mpegts", "-mpegts_m2ts_mode", "1"};
    // A phone's 720p clip: H.264 with B-frames, AAC.
    r["hd.mp4"] = moving("1280x720", "30", 8, 48000)
                  + QStringList{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"};
    // A DVD rip: an MPEG-2 program stream with AC-3, as a DVD holds it.
    r["dvdrip.vob"] = moving("720x576", "25", 8, 48000) + QStringList{"-target", "pal-dvd"};
    // RealMedia (RV20 + AC-3) and Flash video (FLV1 + MP3).
    r["real.rm"] = moving("320x240", "25", 8, 44100) + QStringList{"-c:v", "rv20", "-c:a", "ac3"};
    r["flash.flv"] = moving("320x240", "25", 8, 44100) + QStringList{"-c:v", "flv", "-c:a", "libmp3lame"};
    // A 1080i broadcast as a DVB receiver records it: two fields of 25 fps in each
    // interlaced frame (12.5 frames a second), MPEG-2 + MP2; 4 s, flashing at 1 and 3 s.
    r["dvb1080i.ts"] = moving("1920x1080", "25", 4, 48000)
                       + QStringList{"-vf", "tinterlace=interleave_top,fieldorder=tff", "-c:v", "mpeg2video", "-flags",
                                     "+ilme+ildct", "-b:v", "8M", "-c:a", "mp2", "-b:a", "192k", "-f", "mpegts"};
    // A camera's AVI of a moving picture (large frames for its size) that flashes and beeps:
    // a DVD whose sound is moved later starts with a long run of picture.
    r["movingbeep.avi"] = moving("640x360", "25", 8, 44100)
                          + QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame", "-ac", "1", "-b:a", "64k"};
    // An old capture's AVI without sound: 15 fps by its header, a picture kept at frames 0
    // and 7 of every 16 (0.47 and 0.6 s apart), an empty index entry for each frame between.
    r["sparse.avi"] = QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15:duration=20", "-vf",
                                  "select='eq(mod(n\\,16)\\,0)+eq(mod(n\\,16)\\,7)'", "-fps_mode", "passthrough",
                                  "-r", "15", "-c:v", "cinepak", "-an"};
    return r.value(name);
}

} // namespace

QString fixture(const QString &name)
{
    const QString dir = QStringLiteral(MAVRELL_FIXTURE_DIR);
    QDir().mkpath(dir);
    const QString path = dir + '/' + name;
    if (QFileInfo(path).size() > 0)
        return path;
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(120000);
    lock.lock();
    if (QFileInfo(path).size() > 0)
        return path;
    const QStringList args = recipe(name);
    if (args.isEmpty()) {
        ADD_FAILURE() << "no recipe for fixture " << name.toStdString();
        return {};
    }
    const QString ext = QFileInfo(name).suffix();
    const QString part = dir + QStringLiteral("/.making.") + QString::number(QCoreApplication::applicationPid()) + '.' + ext;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    // A recipe for the encoder names it first and ends in its "-o".
    const bool encoder = args.first() == QLatin1String("mencoder");
    QStringList all = encoder ? QStringList{"-really-quiet"} : QStringList{"-nostdin", "-y", "-loglevel", "error"};
    all << (encoder ? args.mid(1) : args) << part;
    p.start(encoder ? QStringLiteral("mencoder") : QStringLiteral("ffmpeg"), all);
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || QFileInfo(part).size() == 0) {
        ADD_FAILURE() << (encoder ? "mencoder" : "ffmpeg") << " could not make " << name.toStdString() << ": " << p.readAll().toStdString();
        QFile::remove(part);
        return {};
    }
    QFile::remove(path);
    QFile::rename(part, path);
    return path;
}

bool runs(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool ffmpeg(const QStringList &args)
{
    return runs(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + args);
}

QString buildAppDir() { return QStringLiteral(MAVRELL_BUILD_APP_DIR "/"); }

ProgramDir::ProgramDir()
{
    QDir(dir_.path()).mkpath(QStringLiteral("plugins"));
    const char *tools[] = {"/usr/bin/mplayer", "/usr/bin/mencoder", "/usr/bin/ffmpeg"};
    for (int n = 1; n <= 3; ++n)
        QFile::link(QString::fromLatin1(tools[n - 1]), pluginPath(n));
}

QString ProgramDir::appDir() const { return dir_.path() + '/'; }

QString ProgramDir::pluginPath(int tool) const
{
    return appDir() + QStringLiteral("plugins/OrvexRes") + QString::number(tool);
}

void ProgramDir::silentPlayer(const QByteArray &extraOptions)
{
    fakeTool(1, "exec /usr/bin/mplayer \"$@\" -ao null" + extraOptions + "\n");
}

void placeholderTexts()
{
    for (int n = 1; n < mdlMavrell::lngSize; ++n)
        mdlMavrell::lng[n] = QStringLiteral("L%1").arg(n);
}

namespace {

// A shell script in place of what path holds (a link to a real tool is replaced, not
// written through).
void writeScript(const QString &path, const QByteArray &scriptBody)
{
    QFile::remove(path);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write("#!/bin/sh\n");
        f.write(scriptBody);
        f.close();
    }
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

void ProgramDir::fakeTool(int tool, const QByteArray &scriptBody) { writeScript(pluginPath(tool), scriptBody); }

void ProgramDir::fakeProber(const QByteArray &scriptBody)
{
    writeScript(QFileInfo(pluginPath(3)).absolutePath() + QStringLiteral("/ffprobe"), scriptBody);
}

void ProgramDir::loggingProber(const QString &log)
{
    fakeTool(3, "exec /usr/bin/ffmpeg \"$@\"\n");
    fakeProber("echo \"$*\" >> '" + log.toUtf8() + "'\nexec /usr/bin/ffprobe \"$@\"\n");
}

void ProgramDir::activate()
{
    if (!active_)
        previousAppDir_ = mdlMavrell::appDir;
    mdlMavrell::appDir = appDir();
    active_ = true;
}

ProgramDir::~ProgramDir()
{
    if (active_)
        mdlMavrell::appDir = previousAppDir_;
}

} // namespace testenv

namespace testenv {

bool processEnds(qint64 pid, int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray s = stat.readAll();
        const int close = int(s.lastIndexOf(')'));
        if (s.isEmpty() || (close > 0 && close + 2 < s.size() && (s.at(close + 2) == 'Z' || s.at(close + 2) == 'X')))
            return true;
        if (t.elapsed() >= ms)
            return false;
        QThread::msleep(20);
    }
}

} // namespace testenv
