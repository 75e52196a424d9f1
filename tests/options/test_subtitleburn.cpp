// The subtitle piece on a real encoder run: burnt into a generated clip, it changes
// the picture in the subtitle's time range only; a positive delay shows it later; a
// comma in the subtitle's path does not lose it; the text reads as written whatever
// encoding the file is in; styled subtitles keep their styles.
#include "core/numbertext.h"
#include "engine/encodejob.h"
#include "coregui/jobstate.h"
#include "options/optionlists.h"
#include "options/optionpieces.h"
#include "options/optionstestlang.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace opt;

namespace {

QString run(const QString &program, const QStringList &args, int *exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// A styled subtitle file of one bold line at the top of a 320x240 picture, "Red" in red
// and "green" in green, shown from start to end ("0:00:00.50").
QByteArray styledLine(const char *start, const char *end)
{
    return QByteArray("[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n[V4+ Styles]\n"
                      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
                      "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
                      "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                      "Style: Default,DejaVu Sans,32,&H000000FF,&H000000FF,&H00000000,&H00000000,-1,0,0,0,100,100,0,"
                      "0,1,1,0,8,10,10,20,1\n\n[Events]\n"
                      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                      "Dialogue: 0,")
           + start + ',' + end + ",Default,,0,0,0,,Red {\\c&H00FF00&}green\n";
}

// Whether the pixel at byte i of an rgb24 frame is of one strong colour (channel 0 red,
// 1 green).
bool strongAt(const QByteArray &frame, qsizetype i, int channel)
{
    const int c[3] = {uchar(frame[i]), uchar(frame[i + 1]), uchar(frame[i + 2])};
    return c[channel] > 170 && c[1 - channel] < 90 && c[2] < 90;
}

// Per frame: its time in seconds and the hash of its decoded picture.
QList<std::pair<double, QString>> frameHashes(const QString &file)
{
    int code = 0;
    const QString out = run("ffmpeg", {"-nostdin", "-loglevel", "error", "-i", file, "-an", "-f", "framemd5", "-"}, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    double tb = 1.0 / 25;
    QList<std::pair<double, QString>> frames;
    for (const QString &line : out.split('\n')) {
        if (line.startsWith("#tb 0:")) {
            const QStringList r = line.mid(6).trimmed().split('/');
            if (r.size() == 2 && numbertext::Val(r[1]) > 0)
                tb = numbertext::Val(r[0]) / numbertext::Val(r[1]);
            continue;
        }
        const QStringList cols = line.split(',');
        if (line.startsWith('#') || cols.size() < 6)
            continue;
        frames.append({numbertext::Val(cols[2]) * tb, cols[5].trimmed()});
    }
    return frames;
}

class SubtitleBurn : public ::testing::Test {
protected:
    void SetUp() override
    {
        optionstest::loadEnglish();
        optionstest::resetJob();
        jobstate::jobSettings.targetFormat = "XviD";
        jobstate::jobSettings.targetExt = "avi";
        clip = testenv::fixture("silent.avi");  // picture only: the test looks at the picture
        ASSERT_FALSE(clip.isEmpty());
        ASSERT_TRUE(dir.isValid());
        programs.activate();
        // A path with commas, which the player's "-sub" list would otherwise split.
        const QString folder = dir.path() + "/films, subtitles";
        ASSERT_TRUE(QDir().mkpath(folder));
        subFile = folder + "/clip,en.srt";
        QFile srt(subFile);
        ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:01,000 --> 00:00:02,000\nHello subtitle\n");
        srt.close();

        optionstest::chooseSubtitleFile(f, subFile);
    }

    // Encodes the clip losslessly with tool 2, the given piece appended, as the
    // encode step joins it; returns the frame hashes of the result.
    QList<std::pair<double, QString>> encode(const QString &name, const QString &piece)
    {
        const QString out = dir.path() + '/' + name;
        const QString cmd = programs.pluginPath(2) + " \"" + clip + "\" -really-quiet -nosound -noautosub -ovc lavc"
                            " -lavcopts vcodec=ffv1 -o \"" + out + "\"" + piece;
        QStringList args = QProcess::splitCommand(cmd);
        const QString program = args.takeFirst();
        int code = 0;
        const QString log = run(program, args, &code);
        EXPECT_EQ(code, 0) << log.toStdString();
        EXPECT_GT(QFileInfo(out).size(), 0) << log.toStdString();
        return frameHashes(out);
    }

    // Frames that differ lie inside (from, to) and every frame well inside differs.
    void expectChangedOnlyWithin(const QList<std::pair<double, QString>> &base,
                                 const QList<std::pair<double, QString>> &burnt, double from, double to)
    {
        ASSERT_EQ(base.size(), burnt.size());
        ASSERT_GE(base.size(), 70);
        int changed = 0;
        for (int i = 0; i < base.size(); ++i) {
            const double t = base[i].first;
            const bool differs = base[i].second != burnt[i].second;
            changed += differs;
            if (t > from + 0.1 && t < to - 0.1) {
                EXPECT_TRUE(differs) << "frame at " << t << " s shows no subtitle";
            }
            if (t < from - 0.1 || t > to + 0.15) {
                EXPECT_FALSE(differs) << "frame at " << t << " s changed outside the subtitle";
            }
        }
        EXPECT_GT(changed, 15);
    }

    // The picture at the given time, as raw pixels of the given format.
    QByteArray frameAt(const QString &file, double seconds, const QString &pixelFormat)
    {
        int code = 0;
        QProcess p;
        p.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-ss", numbertext::number(seconds), "-i", file,
                           "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", pixelFormat, "-"});
        p.waitForFinished(60000);
        code = p.exitCode();
        EXPECT_EQ(code, 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }

    // Encodes the clip up to 1.6 s with the pieces appended; the grey picture at 1.5 s.
    QByteArray greyFrame(const QString &name, const QString &pieces)
    {
        encode(name, pieces + " -endpos 1.6");
        const QByteArray frame = frameAt(dir.path() + '/' + name, 1.5, "gray");
        EXPECT_EQ(frame.size(), 320 * 240);
        return frame;
    }

    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QString clip, subFile;
    QTemporaryDir dir;
    testenv::ProgramDir programs;
    OptionsForm f;
};

TEST_F(SubtitleBurn, PieceBurnsTheSubtitleInItsTimeRangeOnly)
{
    bool failed = false;
    const QString piece = getSubPara(f, failed, false);
    ASSERT_FALSE(failed);
    ASSERT_TRUE(piece.startsWith(" -sub \"" + dir.path() + "/films\\, subtitles/clip\\,en.srt\"")) << piece.toStdString();
    if (!f.subFonts.isEmpty()) {
        EXPECT_TRUE(piece.contains(" -font \"DejaVu Sans\""));
    }

    const auto base = encode("base.avi", QString());
    const auto burnt = encode("burnt.avi", piece);
    expectChangedOnlyWithin(base, burnt, 1.0, 2.0);

    // A positive delay shows the subtitle later, as the delay box's help promises.
    f.txtSubDelay.text = "1";
    const QString delayed = getSubPara(f, failed, false);
    ASSERT_TRUE(delayed.contains(" -subdelay 1"));
    expectChangedOnlyWithin(base, encode("delayed.avi", delayed), 2.0, 3.0);
}

// Pixels of the lower half (where the subtitles stand) that differ clearly.
int changedBelow(const QByteArray &a, const QByteArray &b, int fromRow = 120)
{
    int n = 0;
    for (int i = 320 * fromRow; i < a.size() && i < b.size(); ++i)
        n += std::abs(int(uchar(a[i])) - int(uchar(b[i]))) > 40;
    return n;
}

// The first row of the last line of text: the rows where the text differs from the plain
// picture, the last band of them.
int lastLineRow(const QByteArray &plain, const QByteArray &text)
{
    int row = 239;
    auto marked = [&](int r) {
        for (int x = 0; x < 320; ++x)
            if (std::abs(int(uchar(plain[r * 320 + x])) - int(uchar(text[r * 320 + x]))) > 40)
                return true;
        return false;
    };
    while (row > 0 && !marked(row))
        --row;
    while (row > 0 && marked(row - 1))
        --row;
    return row;
}

// Each kind of file with the encoding the user would choose for it is burnt in as the
// same text in UTF-8 is by the encoder told so by hand.
TEST_F(SubtitleBurn, EveryEncodingBurnsItsTextAsWritten)
{
    f.subFonts.clear();
    for (const auto &font : mdlGetFontsFile::InstalledFonts())
        if (font.family == "Noto Sans CJK TC" && f.subFonts.isEmpty())
            f.subFonts.append(font);
    ASSERT_FALSE(f.subFonts.isEmpty()) << "the Chinese font is not installed";
    f.cboSubFont.clear();
    f.cboSubFont.add(f.subFonts[0].text);
    f.cboSubFont.select(0);
    f.txtSubSize.text = "6";

    const QString timing = "1\n00:00:00,500 --> 00:00:02,500\n";
    const QString mixed = timing + QString::fromUtf8("Café déjà vu, naïve señor\n繁體中文\n");
    const QString chinese = timing + QString::fromUtf8("繁體中文\n");
    auto encoded = [](QStringConverter::Encoding e, const QString &text, bool bom) {
        QStringEncoder encoder(e, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder.encode(text));
    };
    const QString simplified = timing + QString::fromUtf8("简体中文\n");
    struct Case {
        const char *name;
        QString text;
        QByteArray bytes;
        int codePage;  // list item: 0 the system's encoding, 1 cp950, 2 cp936, 4 unicode
    };
    const Case cases[] = {
        {"utf8", mixed, mixed.toUtf8(), 0},
        {"utf8-unicode", mixed, mixed.toUtf8(), 4},
        {"utf8-bom", mixed, encoded(QStringConverter::Utf8, mixed, true), 0},
        {"utf16-unicode", mixed, encoded(QStringConverter::Utf16LE, mixed, true), 4},
        {"big5-cp950", chinese, timing.toLatin1() + "\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5\n", 1},
        // The Chinese interfaces preset their code page: what a file says of itself wins.
        {"utf8-cp936", mixed, mixed.toUtf8(), 2},
        {"utf8-bom-cp950", mixed, encoded(QStringConverter::Utf8, mixed, true), 1},
        {"utf16-cp936", mixed, encoded(QStringConverter::Utf16BE, mixed, true), 2},
        {"gbk-cp936", simplified, timing.toLatin1() + "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4\n", 2},
        // One stray Latin-1 byte in a UTF-8 file spoils its own line at most: the last line
        // reads as written.
        {"stray", mixed, mixed.toUtf8().replace("vu,", "vu\xE9,"), 0},
    };
    // The page's look, written out by hand.
    auto byHand = [&](const QString &file) {
        return " -sub \"" + file + "\" -font \"" + f.subFonts[0].family
               + "\" -subfont-text-scale 6 -subfont-outline 2 -subfont-blur 2 -subpos 95";
    };
    const QByteArray plain = greyFrame("plain.avi", QString());
    QByteArray utf8Expected;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString reference = dir.path() + "/reference-" + name + ".srt";
        writeFile(reference, c.text.toUtf8());
        const QByteArray expected = greyFrame("reference-" + name + ".avi", byHand(reference) + " -subcp utf8");
        ASSERT_GT(changedBelow(plain, expected), 300) << "the reference shows no text";
        if (utf8Expected.isEmpty())
            utf8Expected = expected;

        f.txtSubFile.text = dir.path() + '/' + name + ".srt";
        writeFile(f.txtSubFile.text, c.bytes);
        f.cboSubcp.select(c.codePage);
        bool failed = false;
        const QString ours = getSubPara(f, failed, false);
        ASSERT_FALSE(failed);
        const QByteArray burnt = greyFrame(name + ".avi", ours);
        if (name != QLatin1String("stray")) {
            EXPECT_LT(changedBelow(expected, burnt), 30) << ours.toStdString();
            continue;
        }
        const int lastLine = lastLineRow(plain, expected);
        ASSERT_GT(lastLine, 150);
        EXPECT_LT(changedBelow(expected, burnt, lastLine), 30) << ours.toStdString();
        // Left to the encoder's own reading, a byte a character, that line came out wrong.
        const QByteArray bytewise = greyFrame("stray-bytewise.avi", byHand(f.txtSubFile.text));
        EXPECT_GT(changedBelow(expected, bytewise, lastLine), 300);
    }

    // The encoder left to read a UTF-8 file itself garbles it: the comparison sees that.
    EXPECT_GT(changedBelow(utf8Expected, greyFrame("garbled.avi", byHand(dir.path() + "/utf8.srt"))), 100);
}

// An SSA/ASS file keeps its styles (colour, weight, place, inline colour changes) and is
// drawn once, also on a picture with borders; a renderer of the same styles (tool 3's
// subtitle filter) puts the text in the same place.
TEST_F(SubtitleBurn, StyledSubtitlesKeepTheirStyles)
{
    int code = 0;
    const QString grey = dir.path() + "/grey.avi";
    run("ffmpeg", {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=gray:size=320x240:rate=25:duration=3",
                   "-c:v", "mjpeg", "-q:v", "2", grey},
        &code);
    ASSERT_EQ(code, 0);
    clip = grey;
    const QString ass = dir.path() + "/styled.ass";
    writeFile(ass, styledLine("0:00:00.50", "0:00:02.50"));
    f.txtSubFile.text = ass;
    f.txtExpand[2].text = "16";
    f.txtExpand[3].text = "16";
    bool failed = false;
    const QString piece = getSubPara(f, failed, false);
    ASSERT_FALSE(failed);
    const QString picture = pictureFilters(f, 320, 240).scaleFilter;
    encode("plain.avi", picture);
    encode("styled.avi", picture + piece);
    const QByteArray plain = frameAt(dir.path() + "/plain.avi", 1.5, "rgb24");
    const QByteArray styled = frameAt(dir.path() + "/styled.avi", 1.5, "rgb24");
    const QString known = dir.path() + "/known.rgb";
    run("ffmpeg", {"-nostdin", "-loglevel", "error", "-i", grey, "-vf",
                   "pad=352:240:16:0,subtitles=filename=" + ass, "-ss", "1.5", "-frames:v", "1", "-f", "rawvideo",
                   "-pix_fmt", "rgb24", known},
        &code);
    ASSERT_EQ(code, 0);
    QFile knownFile(known);
    ASSERT_TRUE(knownFile.open(QIODevice::ReadOnly));
    const QByteArray reference = knownFile.readAll();
    const int width = 352, size = width * 240 * 3;
    ASSERT_EQ(plain.size(), size);
    ASSERT_EQ(styled.size(), size);
    ASSERT_EQ(reference.size(), size);

    struct Mark {
        int count = 0;
        long long sumX = 0, sumY = 0;
        int below = 0;  // in the lower half
    };
    // Pixels of one strong colour where the plain picture has another.
    auto marks = [&](const QByteArray &frame, int channel) {
        Mark m;
        for (int i = 0; i < size; i += 3) {
            if (strongAt(frame, i, channel) && !strongAt(plain, i, channel)) {
                const int x = (i / 3) % width, y = (i / 3) / width;
                ++m.count;
                m.sumX += x;
                m.sumY += y;
                m.below += y >= 120;
            }
        }
        return m;
    };
    for (int channel : {0, 1}) {
        SCOPED_TRACE(channel == 0 ? "red" : "green");
        const Mark ours = marks(styled, channel), theirs = marks(reference, channel);
        ASSERT_GT(ours.count, 60);
        ASSERT_GT(theirs.count, 60);
        EXPECT_EQ(ours.below, 0);
        EXPECT_NEAR(double(ours.sumX) / ours.count, double(theirs.sumX) / theirs.count, 12);
        EXPECT_NEAR(double(ours.sumY) / ours.count, double(theirs.sumY) / theirs.count, 12);
    }
    // Nothing else is drawn: the lower half, borders included, is the plain picture's.
    int changed = 0;
    for (int i = size / 2; i < size; ++i)
        changed += std::abs(int(uchar(plain[i])) - int(uchar(styled[i]))) > 40;
    EXPECT_EQ(changed, 0) << piece.toStdString() << picture.toStdString();
}

// Styled subtitles burnt through the command the encode step builds, on the encoder's own
// AVI muxer (DivX) and on its general muxer (MPEG-2), of the whole source and of a
// stretch of it: the line shows in its colours at its time, and not before.
TEST_F(SubtitleBurn, StyledSubtitlesShowThroughTheBuiltCommand)
{
    const QString grey = dir.path() + "/grey6.avi";
    ASSERT_TRUE(testenv::ffmpeg({"-f", "lavfi", "-i", "color=c=gray:size=320x240:rate=25:duration=6", "-f", "lavfi",
                                 "-i", "sine=d=6", "-c:v", "mpeg4", "-q:v", "2", "-g", "25", "-c:a", "libmp3lame",
                                 grey}));  // a key frame each second: the stretch starts where it is marked
    const QString ass = dir.path() + "/late.ass";
    writeFile(ass, styledLine("0:00:02.50", "0:00:04.50"));
    f.txtSubFile.text = ass;

    // Pixels of one strong colour (0 red, 1 green).
    auto strong = [](const QByteArray &frame, int channel) {
        int n = 0;
        for (qsizetype i = 0; i + 2 < frame.size(); i += 3)
            n += strongAt(frame, i, channel);
        return n;
    };
    struct Case {
        const char *format, *ext;
        float markIn, markOut;
        double shown, notYet;  // seconds of the result
    };
    const Case cases[] = {
        {"DivX", "avi", 0, 0, 3.5, 1.5},
        {"DivX", "avi", 2, 5, 1.5, 0.2},
        {"MPEG2", "mpg", 0, 0, 3.5, 1.5},
        {"MPEG2", "mpg", 2, 5, 1.5, 0.2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.markOut > 0 ? " with a range" : " whole"));
        jobstate::jobSettings.targetFormat = QString::fromLatin1(c.format);
        jobstate::jobSettings.targetExt = QString::fromLatin1(c.ext);
        bool failed = false;
        const QString piece = getSubPara(f, failed, false);
        ASSERT_FALSE(failed);
        ASSERT_TRUE(piece.contains(" -ass"));

        encodetest::realJob(programs, grey, QString::fromLatin1(c.format), QString::fromLatin1(c.ext));
        testjob::job.fpsText = "25";
        testjob::job.videoBitrateText = "1200";
        testjob::job.audioBitrateText = "128";
        testjob::job.audioOpts = " -channels 2 -srate 44100 -af-add channels=2";
        testjob::job.subtitleOpts = piece;
        testjob::job.markIn = c.markIn;
        testjob::job.markOut = c.markOut;
        const QString dst = dir.path() + "/styled-" + QString::fromLatin1(c.format)
                            + (c.markOut > 0 ? "-range." : "-whole.") + QString::fromLatin1(c.ext);
        const encodetest::Unplayed u = encodetest::convertUnplayed(grey, dst);
        ASSERT_EQ(u.stage.outcome, encodeflow::Outcome::Succeeded) << u.stage.command.toStdString() << "\n"
                                                                  << u.lastBox.toStdString();
        const QByteArray shown = frameAt(dst, c.shown, "rgb24");
        EXPECT_GT(strong(shown, 0), 60) << u.stage.command.toStdString();
        EXPECT_GT(strong(shown, 1), 60) << u.stage.command.toStdString();
        const QByteArray before = frameAt(dst, c.notYet, "rgb24");
        EXPECT_EQ(strong(before, 0) + strong(before, 1), 0) << u.stage.command.toStdString();
    }
}

} // namespace
