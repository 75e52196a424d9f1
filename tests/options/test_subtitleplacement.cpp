// A plain subtitle burnt in with black borders, a crop, a flip, a mirror or a turn: the
// command the encode step builds from the option pieces converts with the real tools, and
// the text is drawn once, at the bottom of the picture as it comes out, reading left to
// right: the same glyphs as the same line burnt into an unturned picture of that size. A
// stray byte of another encoding in a UTF-8 file shows as one replacement mark.
#include "engine/encodejob.h"
#include "coregui/jobstate.h"
#include "options/optionlists.h"
#include "options/optionpieces.h"
#include "options/optionstestlang.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace opt;

namespace {

// The bright pixels of a grey picture (the subtitle's fill) and their bounding box.
struct TextMask {
    int width = 0, height = 0;
    QByteArray on;  // 1 per bright pixel
    int left = 0, top = 0, right = -1, bottom = -1, count = 0;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[y * width + x]; }
};

TextMask maskOf(const QByteArray &gray, int width, int height)
{
    TextMask m;
    if (gray.size() != qsizetype(width) * height) {
        ADD_FAILURE() << "no picture of " << width << "x" << height << " decoded";
        return m;
    }
    m.width = width;
    m.height = height;
    m.on = QByteArray(width * height, 0);
    m.left = width;
    m.top = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (uchar(gray[y * width + x]) > 180) {
                m.on[y * width + x] = 1;
                ++m.count;
                m.left = std::min(m.left, x);
                m.right = std::max(m.right, x);
                m.top = std::min(m.top, y);
                m.bottom = std::max(m.bottom, y);
            }
    return m;
}

// How well the glyphs of a match those of b, their boxes laid on each other (b read
// mirrored when asked): shared bright pixels over all bright pixels of either.
double overlap(const TextMask &a, const TextMask &b, bool mirrored)
{
    int both = 0, either = 0;
    const int w = std::max(a.right - a.left, b.right - b.left) + 1;
    const int h = std::max(a.bottom - a.top, b.bottom - b.top) + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool pa = a.at(a.left + x, a.top + y);
            const bool pb = mirrored ? b.at(b.right - x, b.top + y) : b.at(b.left + x, b.top + y);
            both += pa && pb;
            either += pa || pb;
        }
    return either ? double(both) / either : 0;
}

QByteArray grayFrameAt(const QString &file, double seconds)
{
    QProcess p;
    p.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-ss", QString::number(seconds), "-i", file, "-frames:v", "1",
                       "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

struct Placement {
    const char *name;
    const char *format, *ext, *rate;
    const char *borders[4];  // top, bottom, left, right
    int rotate;              // the rotation list's index
    bool crop;               // a crop rectangle on the preview, cropped first
};

class SubtitlePlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        optionstest::loadEnglish();
        optionstest::resetJob();
        ASSERT_TRUE(dir.isValid());
        programs.activate();
        grey = dir.filePath("grey.avi");
        ASSERT_TRUE(testenv::ffmpeg({"-f", "lavfi", "-i", "color=c=0x404040:size=320x240:rate=25:duration=3", "-f",
                                     "lavfi", "-i", "sine=d=3", "-c:v", "mpeg4", "-q:v", "2", "-c:a", "libmp3lame",
                                     grey}));
        srt = dir.filePath("line.srt");
        QFile file(srt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:00,500 --> 00:00:02,500\nHello World ABC\n");
        file.close();

        optionstest::chooseSubtitleFile(f, srt);
        f.txtSubSize.text = "6";
    }

    // The line burnt into an unturned grey picture of the given size, losslessly.
    TextMask reference(int width, int height, const QString &subtitlePiece)
    {
        const auto key = std::pair{width, height};
        if (const auto it = references.find(key); it != references.end())
            return it->second;
        const QString out = dir.filePath(QStringLiteral("ref%1x%2.avi").arg(width).arg(height));
        QStringList args = QProcess::splitCommand(
            "\"" + grey + "\" -really-quiet -nosound -ofps 25 -ovc lavc -lavcopts vcodec=ffv1 -vf-add scale="
            + QString::number(width) + ":" + QString::number(height) + " -vf-add harddup" + subtitlePiece + " -o \"" + out + "\"");
        EXPECT_TRUE(testenv::runs(programs.pluginPath(2), args));
        return references[key] = maskOf(grayFrameAt(out, 1.5), width, height);
    }

    // Converts the grey clip with the pieces the options make for c, and judges the text.
    void expectUprightOnce(const Placement &c)
    {
        SCOPED_TRACE(c.name);
        jobstate::jobSettings.targetFormat = c.format;
        jobstate::jobSettings.targetExt = c.ext;
        jobstate::sourceInfo = testenv::sampleSource(320, 240, 3, "avi", "mp3");
        const engine::TargetKind *kind = engine::targetKindOf(jobstate::jobSettings);
        ASSERT_NE(kind, nullptr);
        const int outW = kind->fixedFrame ? 352 : 320, outH = 240;
        for (int i = 0; i < 4; ++i)
            f.txtExpand[i].text = c.borders[i];
        f.txtSize[0].text = QString::number(outW);
        f.txtSize[1].text = QString::number(outH);
        f.shpCrop = {};
        if (c.crop) {
            f.picPlayerScaleWidth = 320;
            f.picPlayerScaleHeight = 240;
            f.shpCrop.visible = true;
            f.shpCrop.left = 20;
            f.shpCrop.top = 10;
            f.shpCrop.width = 240;
            f.shpCrop.height = 200;
            f.optScaleCrop[0].value = false;
            f.optScaleCrop[1].value = true;
        }
        bool failed = false;
        const QString subtitles = getSubPara(f, failed, false);
        ASSERT_FALSE(failed);
        const PicturePieces picture = pictureFilters(f, outW, outH);

        encodetest::realJob(programs, grey, c.format, c.ext);
        testjob::job.fpsText = "25";
        testjob::job.videoBitrateText = "1500";
        testjob::job.audioBitrateText = "128";
        testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate ") + c.rate + " -af-add channels=2";
        testjob::job.outWidth = outW;
        testjob::job.outHeight = outH;
        testjob::job.scaleFilter = picture.scaleFilter;
        testjob::job.rotateFilter = getRotateFilter(c.rotate);
        testjob::job.subtitleOpts = subtitles;
        const QString dst = dir.filePath(QString(c.name) + "." + c.ext);
        const encodetest::Unplayed u = encodetest::convertUnplayed(grey, dst);
        const std::string command = u.stage.command.toStdString();
        ASSERT_EQ(u.stage.outcome, encodeflow::Outcome::Succeeded) << command << "\n" << u.lastBox.toStdString();

        const testenv::Probed p = testenv::ffprobe(dst);
        const bool quarter = c.rotate >= 4;
        EXPECT_EQ(quarter ? p.height : p.width, picture.summaryWidth) << command;
        const TextMask text = maskOf(grayFrameAt(dst, 1.5), p.width, p.height);
        const TextMask ref = reference(p.width, p.height, subtitles);
        ASSERT_GT(ref.count, 100) << "the reference shows no text";
        // One line of the reference's size, where the reference has it: at the bottom.
        EXPECT_NEAR(text.right - text.left, ref.right - ref.left, 6) << command;
        EXPECT_NEAR(text.bottom - text.top, ref.bottom - ref.top, 4) << command;
        EXPECT_NEAR(text.left, ref.left, 6) << command;
        EXPECT_NEAR(text.top, ref.top, 6) << command;
        EXPECT_GT(text.top, p.height * 3 / 4) << command;
        // The same glyphs, not their mirror image.
        const double upright = overlap(text, ref, false), mirrored = overlap(text, ref, true);
        EXPECT_GT(upright, 0.5) << command;
        EXPECT_GT(upright, mirrored + 0.2) << command;
        // Nothing else is drawn: no second line anywhere.
        EXPECT_LT(std::abs(text.count - ref.count), ref.count / 4) << command;
    }

    // The line of the subtitle file at path burnt into the grey picture by tool 2, losslessly.
    TextMask burnt(const QString &path, const QString &name)
    {
        const QString out = dir.filePath(name + ".avi");
        EXPECT_TRUE(testenv::runs(programs.pluginPath(2),
                                  {grey, "-really-quiet", "-nosound", "-ofps", "25", "-ovc", "lavc", "-lavcopts",
                                   "vcodec=ffv1", "-vf-add", "scale=320:240", "-vf-add", "harddup", "-sub", path,
                                   "-subcp", "utf8", "-font", "DejaVu Sans", "-subfont-text-scale", "6", "-o", out}));
        return maskOf(grayFrameAt(out, 1.5), 320, 240);
    }

    QTemporaryDir dir;
    testenv::ProgramDir programs;
    OptionsForm f;
    QString grey, srt;
    std::map<std::pair<int, int>, TextMask> references;
};

// Every way of turning or flipping the picture, with borders and a crop, on one target.
TEST_F(SubtitlePlacement, DrawnOnceUprightWithEveryTurnAndFlip)
{
    const Placement cases[] = {
        {"plain", "DivX", "avi", "44100", {"0", "0", "0", "0"}, 0, false},
        {"bordersMirror", "DivX", "avi", "44100", {"16", "16", "16", "16"}, 1, false},
        {"bordersFlip", "DivX", "avi", "44100", {"0", "0", "16", "16"}, 2, false},
        {"borders180", "DivX", "avi", "44100", {"0", "0", "16", "16"}, 3, false},
        {"bordersRight", "DivX", "avi", "44100", {"16", "16", "16", "16"}, 4, false},
        {"bordersRightFlip", "DivX", "avi", "44100", {"16", "16", "0", "0"}, 5, false},
        {"bordersLeft", "DivX", "avi", "44100", {"8", "8", "8", "8"}, 6, false},
        {"leftFlip", "DivX", "avi", "44100", {"0", "0", "0", "0"}, 7, false},
        {"cropBordersRight", "DivX", "avi", "44100", {"16", "16", "16", "16"}, 4, true},
        {"cropMirror", "DivX", "avi", "44100", {"0", "0", "0", "0"}, 1, true},
    };
    for (const Placement &c : cases)
        expectUprightOnce(c);
}

// Borders with a quarter turn on every target that offers turns (the encoders crashed on
// it), and borders with half a turn on the two fixed frames.
TEST_F(SubtitlePlacement, DrawnOnceUprightOnEveryVideoTarget)
{
    const Placement cases[] = {
        {"mpeg1", "MPEG1", "mpg", "44100", {"16", "16", "16", "16"}, 4, false},
        {"mpeg2", "MPEG2", "mpg", "48000", {"16", "16", "16", "16"}, 4, false},
        {"wmv7", "WMV7", "wmv", "44100", {"16", "16", "16", "16"}, 4, false},
        {"wmv8", "WMV8", "wmv", "44100", {"16", "16", "16", "16"}, 4, false},
        {"mp42wmv", "MP42", "wmv", "44100", {"16", "16", "16", "16"}, 4, false},
        {"mp42avi", "MP42", "avi", "44100", {"16", "16", "16", "16"}, 4, false},
        {"xvid", "XviD", "avi", "44100", {"16", "16", "16", "16"}, 4, false},
        {"h264", "H.264", "avi", "44100", {"16", "16", "16", "16"}, 4, false},
        {"vcd", "VCD", "dat", "44100", {"0", "0", "16", "16"}, 3, false},
        {"dvd", "DVD", "vob", "48000", {"0", "0", "16", "16"}, 3, false},
    };
    for (const Placement &c : cases)
        expectUprightOnce(c);
}

// A stray Latin-1 byte in a UTF-8 file: the conversion draws the line as the same line
// with one replacement mark in its place, not as the encoder reads the byte itself (it
// takes the two letters after it for the rest of one character).
TEST_F(SubtitlePlacement, StrayByteShowsAsOneMark)
{
    const QByteArray line("1\n00:00:00,500 --> 00:00:02,500\nCaf\xC3\xA9 d\xC3\xA9j\xC3\xA0 na");
    const QString stray = dir.filePath("stray.srt"), marked = dir.filePath("marked.srt");
    for (const auto &[path, bytes] : {std::pair{stray, line + "\xEFve ABC\n"}, {marked, line + "\xEF\xBF\xBDve ABC\n"}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const TextMask expected = burnt(marked, "marked"), asRead = burnt(stray, "asread");
    ASSERT_GT(expected.count, 100);
    // The fixture shows the fault: read by the encoder itself the line comes out shorter.
    ASSERT_GT((expected.right - expected.left) - (asRead.right - asRead.left), 8);

    jobstate::jobSettings.targetFormat = "DivX";
    jobstate::jobSettings.targetExt = "avi";
    f.txtSubFile.text = stray;
    bool failed = false;
    subtitlefile::Reading reading;
    const QString piece = getSubPara(f, failed, false, &reading);
    ASSERT_FALSE(failed);
    EXPECT_EQ(reading.strayBytes, 1);
    encodetest::realJob(programs, grey, "DivX", "avi");
    testjob::job.fpsText = "25";
    testjob::job.videoBitrateText = "1500";
    testjob::job.audioBitrateText = "128";
    testjob::job.audioOpts = " -channels 2 -srate 44100 -af-add channels=2";
    testjob::job.scaleFilter = " -vf-add scale=320:240";
    testjob::job.subtitleOpts = piece;
    testjob::job.subtitleRepairedFrom = stray;
    const QString dst = dir.filePath("stray.avi");
    const encodetest::Unplayed u = encodetest::convertUnplayed(grey, dst);
    const std::string command = u.stage.command.toStdString();
    ASSERT_EQ(u.stage.outcome, encodeflow::Outcome::Succeeded) << command << "\n" << u.lastBox.toStdString();
    EXPECT_FALSE(QFileInfo::exists(encodecommand::subtitleCopyPath(dst))) << "the repaired copy was left behind";
    const TextMask text = maskOf(grayFrameAt(dst, 1.5), 320, 240);
    EXPECT_NEAR(text.right - text.left, expected.right - expected.left, 4) << command;
    EXPECT_NEAR(text.left, expected.left, 4) << command;
    EXPECT_GT(overlap(text, expected, false), 0.5) << command;

    // The file gone before the next conversion: it is named, and nothing runs.
    ASSERT_TRUE(QFile::remove(stray));
    const QString again = dir.filePath("again.avi");
    const encodetest::Unplayed gone = encodetest::convertUnplayed(grey, again);
    EXPECT_EQ(gone.stage.outcome, encodeflow::Outcome::Failed);
    EXPECT_TRUE(gone.lastBox.contains(stray)) << gone.lastBox.toStdString();
    EXPECT_FALSE(QFileInfo::exists(again));
    EXPECT_FALSE(QFileInfo::exists(encodecommand::subtitleCopyPath(again)));
}

} // namespace

