// The driver's command line and answering rules.
#include "e2eargs.h"

#include <gtest/gtest.h>

using namespace e2e;
using prompts::Answer;
using prompts::Buttons;

namespace {

// Splits on spaces and drops empty pieces, so "" gives an empty list and no argument can itself
// hold a space.
ParseResult parse(const QString &line) { return parseArgs(line.split(' ', Qt::SkipEmptyParts)); }

} // namespace

TEST(E2eArgs, ItemSourceAndSettings)
{
    // Both --answer values are collected in order; "ok,Cancel" splits at the comma and is
    // lower-cased, so the list is ok, cancel, no. The three positionals are the item name, its
    // index and the source, and with no setting given the options dialog stays closed.
    ParseResult r = parse("--answer ok,Cancel --answer no mnuSrcIsFileToAvi 1 /tmp/a.avi");
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.args.itemName, "mnuSrcIsFileToAvi");
    EXPECT_EQ(r.args.itemIndex, 1);
    EXPECT_EQ(r.args.source, "/tmp/a.avi");
    EXPECT_EQ(r.args.answers, QStringList({"ok", "cancel", "no"}));
    EXPECT_FALSE(r.args.openOptions);

    // Any setting opens the options dialog.
    r = parse("--caption WAV --volume -6 --start 00:00:01.0 --stop-after 1.5 --program-folder /tmp/p /tmp/a.avi");
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // With --caption naming the item, the one positional left is the source.
    EXPECT_EQ(r.args.caption, "WAV");
    EXPECT_EQ(r.args.source, "/tmp/a.avi");
    // A value that starts with '-' is still taken as the option's value, so -6 becomes the volume.
    EXPECT_EQ(r.args.volume, -6);
    EXPECT_TRUE(r.args.openOptions);
    EXPECT_DOUBLE_EQ(r.args.stopAfter, 1.5);
    EXPECT_EQ(r.args.programFolder, "/tmp/p");
    // --subcp is optional and stays unset when it is not given.
    EXPECT_FALSE(r.args.subcp.has_value());

    // A setting on its own, here the subtitle code page, is enough to open the options dialog.
    r = parse("--subcp 4 mnuSrcIsFileToAvi 1 /tmp/a.avi");
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.args.subcp, 4);
    EXPECT_TRUE(r.args.openOptions);

    // 5 is accepted as a rotation and 8 is refused.
    r = parse("--rotate 5 mnuSrcIsFileToAvi 1 /tmp/a.avi");
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.args.rotate, 5);
    EXPECT_TRUE(r.args.openOptions);
    EXPECT_FALSE(parse("--rotate 8 mnuSrcIsFileToAvi 1 /tmp/a.avi").error.isEmpty());

    // The audio delay is kept as its text, "-0.5", while the borders are split at the commas into
    // four strings.
    r = parse("--audio-delay -0.5 --borders 0,0,16,16 mnuSrcIsFileToMpeg 2 /tmp/a.avi");
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.args.audioDelay, "-0.5");
    EXPECT_EQ(r.args.borders, QStringList({"0", "0", "16", "16"}));
    EXPECT_TRUE(r.args.openOptions);

    // Only the help flag is checked here.
    EXPECT_TRUE(parse("--help").args.help);
}

TEST(E2eArgs, BadCommandLinesAreRefused)
{
    // Every line must give a non-empty error; the empty line parses to an empty list.
    const char *lines[] = {
        "",                                          // nothing to do
        "mnuSrcIsFileToAvi /tmp/a.avi",              // index missing
        "mnuSrcIsFileToAvi x /tmp/a.avi",            // index not a number
        "--caption WAV mnuSrcIsFileToAvi 1 a.avi",   // both ways of naming the item
        "--answer maybe mnuSrcIsFileToAvi 1 a.avi",  // unknown answer word
        "--start 1.5 mnuSrcIsFileToCut 2 a.avi",     // time not hh:mm:ss.s
        "--end 00:61:00.0 mnuSrcIsFileToCut 2 a.avi",
        "--volume 3dB mnuSrcIsFileToAvi 1 a.avi",
        "--volume 101 mnuSrcIsFileToAvi 1 a.avi",
        "--width -320 mnuSrcIsFileToAvi 1 a.avi",
        "--fps 2,5 mnuSrcIsFileToAvi 1 a.avi",       // decimal comma
        "--stop-after mnuSrcIsFileToAvi 1 a.avi",    // value swallowed, positionals short
        "--frobnicate 1 mnuSrcIsFileToAvi 1 a.avi",
        "mnuSrcIsFileToAvi 1 a.avi --subtitle",      // value missing at the end
        "--audio-delay 0,5 mnuSrcIsFileToAvi 1 a.avi",
        "--audio-delay --0.5 mnuSrcIsFileToAvi 1 a.avi",
        "--borders 16,16 mnuSrcIsFileToAvi 1 a.avi",   // four sides
        "--borders 0,0,-16,16 mnuSrcIsFileToAvi 1 a.avi",
        "--subcp 5 mnuSrcIsFileToAvi 1 a.avi",       // the list has five items
        "--subcp cp950 mnuSrcIsFileToAvi 1 a.avi",
    };
    for (const char *line : lines)
        EXPECT_FALSE(parse(QString::fromLatin1(line)).error.isEmpty()) << line;
}

TEST(E2eArgs, HelpNamesEveryOption)
{
    // Each option is checked by substring, so it only has to appear somewhere in the help text.
    const QString help = helpText();
    for (const char *option : {"--caption", "--answer", "--options", "--size", "--width", "--height", "--fps",
                               "--vbitrate", "--abitrate", "--samplerate", "--start", "--end", "--volume",
                               "--no-sound", "--audio-delay", "--borders", "--subtitle", "--subcp", "--stop-after",
                               "--display", "--program-folder", "--help"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

TEST(E2eArgs, WordsAnswerEveryKindOfBox)
{
    // One word from --answer, the buttons of the box it answers, and the button it should press.
    struct Case {
        const char *word;
        Buttons buttons;
        Answer expected;
    };
    // An empty word takes the box's first button. A word the box lacks maps onto its nearest
    // button: "yes" presses Ok, "ok" presses Yes, and "cancel" presses No on a Yes/No box.
    const Case cases[] = {
        {"", Buttons::Ok, Answer::Ok},
        {"cancel", Buttons::Ok, Answer::Ok},  // an OK-only box has nothing else
        {"", Buttons::OkCancel, Answer::Ok},
        {"yes", Buttons::OkCancel, Answer::Ok},
        {"no", Buttons::OkCancel, Answer::Cancel},
        {"cancel", Buttons::OkCancel, Answer::Cancel},
        {"", Buttons::YesNo, Answer::Yes},
        {"ok", Buttons::YesNo, Answer::Yes},
        {"cancel", Buttons::YesNo, Answer::No},
        {"no", Buttons::YesNoCancel, Answer::No},
        {"cancel", Buttons::YesNoCancel, Answer::Cancel},
        {"", Buttons::RetryCancel, Answer::Retry},
        {"cancel", Buttons::RetryCancel, Answer::Cancel},
    };
    // The buttons are printed as an int so a failing case can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(answerFor(QString::fromLatin1(c.word), c.buttons), c.expected) << c.word << ' ' << int(c.buttons);
    // Only the OK-only box is no question among the two checked.
    EXPECT_FALSE(isQuestion(Buttons::Ok));
    EXPECT_TRUE(isQuestion(Buttons::OkCancel));
}

TEST(E2eArgs, BoxTextsStayOnOneLine)
{
    // "\r\n", a lone "\n" and a lone "\r" each become a literal backslash-n, so "\r\n\r\n" gives
    // two; spaces stay as they are.
    EXPECT_EQ(oneLine("/tmp/a b.mpg\r\n\r\nDone\nnow\rend"), "/tmp/a b.mpg\\n\\nDone\\nnow\\nend");
}
