// What ffprobe says of a file a test made, and what the screen shows of a widget.
#pragma once

#include <QString>
#include <QStringList>

class QFont;
class QImage;
class QRect;
class QWidget;

namespace testenv {

struct Probed {
    QString format;       // ffprobe's format_name
    double duration = 0;  // the container's
    QString video;        // codec of the first video stream, "" when none
    QString audio;        // codec of the first audio stream, "" when none
    int width = 0, height = 0;
    double shape = 0;     // width x sample_aspect_ratio / height of the first video stream
    int sampleRate = 0;
    int audioBitrate = 0; // bit/s of the first audio stream as ffprobe reads it, 0 when it names none
};
Probed ffprobe(const QString &path);

// First and last moment of each stream as a viewer meets it: the earliest packet time
// and the latest packet time plus its duration, of the first video and audio stream.
struct StreamTimes {
    bool present = false;
    double first = 0, last = 0;
};
struct PacketTimes {
    StreamTimes video, audio;
    // How far apart picture and sound lie in the file: walking the packets by their byte
    // positions, the largest difference between the latest picture time and the latest
    // sound time met so far (each held within the span both streams cover).
    double apartInFile = 0;
};
PacketTimes packetTimes(const QString &path);

// When a file flashes white and when it beeps, on the file's own clock (its timestamps as
// stored, so a late sound stays late): the times of the frames whose mean brightness rises
// past the middle, and the times each stretch of silence ends.
struct FlashesAndBeeps {
    QList<double> flashes, beeps;
};
FlashesAndBeeps flashesAndBeeps(const QString &path);
// How long after each flash its beep comes (the nearest beep to each flash), in seconds:
// positive when the sound is late. Empty when the file has no flash or no beep.
QList<double> beepLags(const QString &path);
// The lavfi inputs of a source that flashes white for a tenth of a second and beeps at
// 1000 Hz for a tenth of a second at 1, 3, 5, 7, ... s: the picture (width x height at rate
// frames per second, any ffmpeg rate text) and the sound, each seconds long.
QStringList flashBeepInputs(int width, int height, const QString &rate, double seconds);

// The corners of the picture at `seconds` that show a red marker (the turned fixtures'),
// as a viewer sees the file: its display matrix, if any, applied. "TL", "TR", "BL" or "BR",
// several joined by blanks; "" when none does or no picture could be taken.
QString redCorners(const QString &path, double seconds = 1);

// How closely the picture of a result matches its source's: for each instant, the
// result's frame at `at` seconds from its start against the source's frame at
// `sourceFrom + at` seconds from the source's start, both as ffmpeg shows them (edit list
// and display matrix applied), brought down to 160 x 90 in colour, compared by PSNR in dB.
// Measured on a moving testsrc2 clip: a new encode scores 25 (WMV2 at 100 kbit/s in
// 176 x 144) to 40, a frame off 24, 0.2 s or more off 15-18, a grey field 11, a smeared
// picture 6-8: 20 or more says the picture is the source's at that instant.
// 0 for an instant where either file gives no frame.
QList<double> pictureScores(const QString &result, const QString &source, const QList<double> &at,
                            double sourceFrom = 0);

// The levels of a file's picture as ffmpeg shows it, in video range: the darkest and the
// lightest tenth's bounds of luma (signalstats' YLOW and YHIGH), averaged over its time (25
// samples a second: a picture that stands counts for as long as it stands).
// A picture whose levels were stretched to full range (its darks darker, its lights
// lighter) lies 10-15 apart from its source's; one made again 1-2.
struct Levels {
    double low = 0, high = 0;
};
Levels pictureLevels(const QString &path);
// The lowest of those scores (0 when any instant gives no frame).
double worstPictureScore(const QString &result, const QString &source, const QList<double> &at,
                         double sourceFrom = 0);

// How long tool 1 plays the sound of a file for, as it writes it out (-ao pcm): the length of
// the WAVE file it leaves, in seconds; 0 when it leaves none. Read in order (without -ni),
// as most players read a file, it gives up on a sound that lies too far from its picture.
double playedSoundSeconds(const QString &path, bool readInOrder);

// The ones below are in the window tests' support library (screenprobe.cpp).
// What the screen shows where the widget is.
QImage onScreen(QWidget *w);
// Colours of the image other than black and the player's colour key, sampled on a grid.
int pictureColours(const QImage &img);
// The share of a rectangle's pixels that show a picture, not the dark of an empty video
// surface.
double litShare(const QImage &img, const QRect &r);
// The font faces the glyphs of text come from when it is set in font.
QStringList facesOf(const QString &text, const QFont &font);

} // namespace testenv
