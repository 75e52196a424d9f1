// How a subtitle file is read: the encoding the encoder is told for each kind of file
// and choice, and which files hold no subtitle.
#include "engine/subtitlefile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

using subtitlefile::Problem;

namespace {

const QString kSrt = QString::fromUtf8("1\n00:00:01,000 --> 00:00:02,000\nCafé déjà vu, 繁體中文\n");

// Builds the bytes of a text in the given encoding. WriteBom puts the byte-order mark before the
// text and Default leaves it out, so one text gives both the marked and the unmarked UTF-16 and
// UTF-8 cases.
QByteArray encoded(QStringConverter::Encoding encoding, const QString &text, bool bom)
{
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    // encode hands back an intermediate result; building the QByteArray here turns it into bytes
    // before the encoder goes out of scope.
    return QByteArray(encoder.encode(text));
}

// Gives a failed EXPECT_EQ on a Problem a readable name for the value that read actually returned.
const char *problemName(Problem p)
{
    switch (p) {
    case Problem::None: return "none";
    case Problem::Unreadable: return "unreadable";
    case Problem::Empty: return "empty";
    case Problem::NotText: return "not text";
    case Problem::NoTimedLine: return "no timed line";
    }
    // Reached only for a value outside the five enumerators.
    return "?";
}

} // namespace

// Each case runs read on bytes in memory, with no file involved, and checks two things: the
// problem reported and the code page handed to the encoder. An empty expected code page marks the
// cases where read names none.
TEST(SubtitleFile, EncodingAndContentOfEachKindOfFile)
{
    const QByteArray utf8 = kSrt.toUtf8();
    const QByteArray latin1 = QByteArray("1\n00:00:01,000 --> 00:00:02,000\nCaf\xE9 d\xE9j\xE0 vu\n");
    // "繁體中文" in Big5.
    const QByteArray big5 = QByteArray("1\n00:00:01,000 --> 00:00:02,000\n\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5\n");
    // "中华民国的首都是北京，我们今天去看电影" in GBK: a few of its byte pairs are UTF-8
    // characters as well.
    const QByteArray gbk = QByteArray("1\n00:00:01,000 --> 00:00:02,000\n"
                                      "\xD6\xD0\xBB\xAA\xC3\xF1\xB9\xFA\xB5\xC4\xCA\xD7\xB6\xBC\xCA\xC7\xB1\xB1\xBE\xA9"
                                      "\xA3\xAC\xCE\xD2\xC3\xC7\xBD\xF1\xCC\xEC\xC8\xA5\xBF\xB4\xB5\xE7\xD3\xB0\n");
    // Valid UTF-8 lines followed by a line holding one byte that starts no UTF-8 character.
    const QByteArray stray = QByteArray("1\n00:00:01,000 --> 00:00:02,000\nCaf\xC3\xA9 d\xC3\xA9j\xC3\xA0 vu\nok\xE9 x\n");
    QByteArray binary;
    // 7919 is odd and so shares no factor with 256, which means every run of 256 indices yields
    // each byte value exactly once. The 4096 bytes therefore hold each value 16 times, zero and
    // control bytes included. For example, i = 0 gives 13 and i = 1 gives 7932 % 256 = 252.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919 + 13) % 256));
    // chosen is the encoding choice passed to read: empty for none, "unicode", or a code page
    // name. codePage is the code page the reading is expected to report.
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *chosen;
        Problem problem;
        const char *codePage;
    };
    const Case cases[] = {
        {"UTF-8, system encoding", utf8, "", Problem::None, "utf8"},
        {"UTF-8, unicode", utf8, "unicode", Problem::None, "utf8"},
        {"UTF-8 with a mark", encoded(QStringConverter::Utf8, kSrt, true), "", Problem::None, "utf8"},
        {"UTF-16 LE with a mark", encoded(QStringConverter::Utf16LE, kSrt, true), "unicode", Problem::None, "UTF-16"},
        {"UTF-16 BE with a mark", encoded(QStringConverter::Utf16BE, kSrt, true), "", Problem::None, "UTF-16"},
        {"UTF-16 LE without a mark", encoded(QStringConverter::Utf16LE, kSrt, false), "unicode", Problem::None, "UTF-16LE"},
        {"UTF-16 BE without a mark", encoded(QStringConverter::Utf16BE, kSrt, false), "", Problem::None, "UTF-16BE"},
        {"UTF-16 without a mark, ASCII and CJK only (valid UTF-8 too)",
         encoded(QStringConverter::Utf16LE, QString::fromUtf8("1\n00:00:01,000 --> 00:00:02,000\n中\n"), false), "",
         Problem::None, "UTF-16LE"},
        {"Latin-1, system encoding: the encoder's own reading", latin1, "", Problem::None, ""},
        {"Latin-1 is no unicode", latin1, "unicode", Problem::NotText, ""},
        {"Big5 as chosen", big5, "cp950", Problem::None, "cp950"},
        {"GBK as chosen", gbk, "cp936", Problem::None, "cp936"},
        {"Big5 without a choice: the encoder's own reading", big5, "", Problem::None, ""},
        // What the file says of itself beats the code page of the interface's preset.
        {"UTF-8 under cp936", utf8, "cp936", Problem::None, "utf8"},
        {"UTF-8 with a mark under cp950", encoded(QStringConverter::Utf8, kSrt, true), "cp950", Problem::None, "utf8"},
        {"UTF-16 with a mark under cp950", encoded(QStringConverter::Utf16LE, kSrt, true), "cp950", Problem::None,
         "UTF-16"},
        {"UTF-16 with a mark under cp936", encoded(QStringConverter::Utf16BE, kSrt, true), "cp936", Problem::None,
         "UTF-16"},
        {"UTF-16 without a mark under cp936", encoded(QStringConverter::Utf16LE, kSrt, false), "cp936", Problem::None,
         "UTF-16LE"},
        {"ASCII under cp950 keeps the choice", QByteArray("1\n00:00:01,000 --> 00:00:02,000\nHi\n"), "cp950",
         Problem::None, "cp950"},
        // One stray Latin-1 byte in UTF-8 text: read as UTF-8, so that only that spot is wrong.
        {"UTF-8 with a stray byte", stray, "", Problem::None, "utf8"},
        {"UTF-8 with a stray byte under cp936", stray, "cp936", Problem::None, "utf8"},
        {"UTF-8 with a stray byte, unicode", stray, "unicode", Problem::None, "utf8"},
        {"Latin-1 under cp1250", latin1, "cp1250", Problem::None, "cp1250"},
        {"no bytes", QByteArray(), "", Problem::Empty, ""},
        {"blanks", QByteArray(" \r\n\t\r\n"), "unicode", Problem::Empty, "utf8"},
        {"a mark alone", QByteArray("\xEF\xBB\xBF\r\n"), "", Problem::Empty, "utf8"},
        {"binary", binary, "", Problem::NotText, ""},
        {"binary, a code page chosen", binary, "cp950", Problem::NotText, "cp950"},
        {"text without times", QByteArray("Hello\nworld\n"), "", Problem::NoTimedLine, "utf8"},
        {"styles without events",
         QByteArray("[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname\nStyle: Default,Arial\n"), "",
         Problem::NoTimedLine, "utf8"},
        {"SSA/ASS event", QByteArray("[Events]\nDialogue: 0,0:00:00.50,0:00:02.50,Default,,0,0,0,,Hi\n"), "", Problem::None, "utf8"},
        {"MicroDVD", QByteArray("{12}{62}Micro line\n"), "", Problem::None, "utf8"},
        {"MPL2", QByteArray("[10][25]Line\n"), "", Problem::None, "utf8"},
        {"SAMI", QByteArray("<SAMI><BODY>\n<sync start=500><P>Line\n</BODY></SAMI>\n"), "", Problem::None, "utf8"},
    };
    // SCOPED_TRACE adds the case name to every failure in the body, so the case that failed can be
    // told apart from the others.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const subtitlefile::Reading r = subtitlefile::read(c.bytes, QString::fromLatin1(c.chosen));
        EXPECT_EQ(r.problem, c.problem) << problemName(r.problem);
        EXPECT_EQ(r.codePage, QString::fromLatin1(c.codePage));
    }
}

// Reads real files through readFile. Every file holds the same Dialogue line, so only the name
// decides styled. The upper-case SSA counts as styled, while d.ass.srt shows that only the last
// suffix matters.
TEST(SubtitleFile, StylesByExtensionAndAFolderIsUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each std::pair is deduced as a const char * name and a bool, which is what allows the
    // structured binding.
    for (const auto &[name, styled] : {std::pair{"a.ass", true}, {"b.SSA", true}, {"c.srt", false}, {"d.ass.srt", false}}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Dialogue: 0,0:00:00.50,0:00:02.50,Default,,0,0,0,,Hi\n");
        // Closing flushes the line to disk before readFile opens the same path.
        f.close();
        const subtitlefile::Reading r = subtitlefile::readFile(path, QString());
        EXPECT_EQ(r.problem, Problem::None) << name;
        EXPECT_EQ(r.styled, styled) << name;
    }
    // A directory with a subtitle suffix: the name alone passes, but the read itself fails and
    // gives Unreadable.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.srt")));
    EXPECT_EQ(subtitlefile::readFile(dir.filePath(QStringLiteral("folder.srt")), QString()).problem, Problem::Unreadable);
}

// Each byte that starts no UTF-8 character becomes one replacement character, whatever
// kind of character it would start; every valid character, of any length, stays.
TEST(SubtitleFile, StrayBytesAreReplacedOneByOne)
{
    // The UTF-8 bytes of U+FFFD, the Unicode replacement character.
    const QByteArray mark("\xEF\xBF\xBD");
    struct Case {
        const char *name;
        QByteArray bytes, repaired;
        qsizetype stray;  // as read with the system's encoding
    };
    // Enough characters beyond ASCII that a few stray bytes leave the file UTF-8.
    const QByteArray valid = QByteArray("1\n00:00:01,000 --> 00:00:02,000\nCaf\xC3\xA9 \xE4\xB8\xAD\xF0\x9F\x98\x80\n")
                             + QByteArray("d\xC3\xA9j\xC3\xA0 vu, \xC3\xBC\xC3\xB1\xC3\xAF\xC3\xA7\xC3\xB6" "d\xC3\xA9\n");
    // A lead byte that is not followed by enough continuation bytes is replaced on its own, and
    // the letters after it stay. In the first stray case the three-byte lead before "ve" gives one
    // mark. In the last case the lone 0x80 gives one mark, and the two-byte remainder of a cut
    // three-byte character gives two marks, one for each byte, for 3 stray bytes in all.
    const Case cases[] = {
        {"valid UTF-8 unchanged", valid, valid, 0},
        {"a three-byte lead before two letters", valid + "na\xEFve x\n", valid + "na" + mark + "ve x\n", 1},
        {"a two-byte lead before a letter", valid + "\xC9t\xE9\n", valid + mark + "t" + mark + "\n", 2},
        {"a lone follow byte and a cut character at the end", valid + "a\x80 b\xE4\xB8", valid + "a" + mark + " b" + mark + mark, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The repair must equal the expected bytes exactly, not merely be valid UTF-8.
        EXPECT_EQ(subtitlefile::repairedUtf8(c.bytes), c.repaired);
        const subtitlefile::Reading r = subtitlefile::read(c.bytes, QString());
        EXPECT_EQ(r.codePage, QStringLiteral("utf8"));
        EXPECT_EQ(r.strayBytes, c.stray);
        // The replacement marks are valid UTF-8 themselves, so reading the repaired bytes again
        // finds no stray byte.
        EXPECT_EQ(subtitlefile::read(c.repaired, QString()).strayBytes, 0);
    }
}
