// The two fall-back probes of a source: tool 3's description of the file
// (DurationProbe) and a small media-information device answering the MCI command
// strings (MciInfoProbe). Each writes its results into the caller's variables and
// leaves a variable untouched when it has no value for it.
#pragma once

#include <QString>

namespace mdlMavrell {

// Tool 3's description of a file ("tool3 -i" and the quoted path): the length, start and
// rate of some sources, the turn of a picture and a changing frame rate are all read
// from it, so it is asked for once, when the first of them is needed. "" when tool 3 is
// missing or the path holds a double quote or a line break.
class Tool3Description {
public:
    explicit Tool3Description(const QString &file) : file_(file) {}
    const QString &text();

private:
    QString file_, text_;
    bool asked_ = false;
};

// Runs tool 3 with " -i " and the quoted file; writes the duration ("Duration:"),
// the start time ("start:") and the frame rate (the number before "tbr" or "tb(r)")
// found in its output. Nothing runs when tool 3 is missing or the path holds a double
// quote or a line break (it cannot be quoted on a command line).
void ProbeByTool3(const QString &file, float &duration, float &start, float &fps);

// The tool-3 output read as ProbeByTool3 reads it (the text is what "tool3 -i" printed).
void ParseTool3Info(const QString &output, float &duration, float &start, float &fps);

// The turn players give the picture of the file's first video stream, read from the text
// "tool3 -i" printed: the display matrix tool 3 describes among that stream's side data
// ("displaymatrix: rotation of -90.00 degrees", counted anticlockwise) as degrees
// clockwise, 0, 90, 180 or 270. 0 when it names none, or an angle that is no quarter turn.
int ParseTool3Turn(const QString &output);
// A display matrix's angle (degrees anticlockwise) as that turn: 0 when it is no quarter turn.
int TurnOfAngle(double anticlockwise);
// Whether a file tool 1 reads with this demuxer (lower case, as its identify run names
// it) can hold a display matrix: every one but AVI, ASF, MPEG program, transport and
// elementary streams and GIF. Tool 3 is asked for the turn of such files only.
bool ContainerMayHoldTurn(const QString &demuxer);

// Sends the five MCI strings for file: length in seconds and frame rate written only
// when the file could be opened; a status the device cannot answer writes 0.
void GetMciInfo(const QString &file, float &length, float &fps);

} // namespace mdlMavrell

namespace mci {

// Error codes of SendString (0 is success).
enum Error {
    ok = 0,
    errUnrecognizedCommand = 261,
    errInvalidDeviceName = 263,
    errCannotOpen = 275,      // the file is not a media file the device can read
    errUnsupportedFunction = 274,
    errMissingParameter = 417,
    errDuplicateAlias = 289,
    errNoValue = 290,         // the device cannot report that value for this file
};

// Answers the command strings of the "mpegvideo" device from ffprobe:
//   open "<path>" type mpegvideo alias <a>   set <a> time format ms
//   status <a> length (milliseconds)         status <a> frame rate (frames per second x 1000)
//   close <a>
// Keywords are matched without regard to case. returnText receives the answer of a
// status string and "" otherwise.
int SendString(const QString &command, QString *returnText = nullptr);

// The ffprobe beside tool 3's target, else the one on PATH; "" when there is none.
QString ffprobePath();

} // namespace mci
