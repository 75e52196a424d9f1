// The option pieces of the job that the options dialog writes into JobSettings: audio,
// subtitles, picture (scale, crop, borders), volume, rotation and colour. Every
// non-empty piece begins with a blank; numbers always use "." as decimal point.
#pragma once

#include "engine/subtitlefile.h"
#include "options/optionsform.h"

#include <array>

class QWidget;

namespace opt {

// ---- Audio ----
// The audio piece for the page as it stands.
QString audioPiece(const OptionsForm &f);
// The job's audioOpts := audioPiece(f).
void setAduioPara(const OptionsForm &f);

// ---- Subtitles ----
// Whether burnt-in subtitles belong to the job: not for the stream-copy jobs, the MP3
// re-encode or sound targets, nor while the subtitle page is masked.
bool subtitlesApply(const OptionsForm &f);
// A path as one element of the player's "-sub" list: every "," written as "\,".
QString escapeSubListPath(const QString &path);
// The code page a code-page list item names: "cp950", "cp936", "cp1250", "unicode", or
// "" for the system's encoding.
QString chosenCodePage(const QString &listText);
// The text entry that refuses the subtitle file at path, 0 when it can be burnt in:
// no path, a missing file, or a file that holds no subtitle as the encoder would read
// it in the encoding the list item names (reading is filled for a file that exists).
int subtitleRefusal(const QString &path, const QString &codePageText, subtitlefile::Reading &reading);
// Shows that refusal: its text, and the path below it where there is one.
void showSubtitleRefusal(int entry, const QString &path, QWidget *parent = nullptr);
// The subtitle piece, or "" when no subtitles apply. Puts the path the box names
// (mdlMavrell::PathAsTyped) into txtSubFile. A refused file (subtitleRefusal) gives "":
// unless quiet (and only when subtitles apply) the subtitle page is shown, the path box
// is asked for the focus, the refusal is shown and failed is set. The code page is the
// one the file was read in, and styled files are drawn with their styles. reading, when
// given, gets what was read of the file (empty when no subtitles apply).
QString getSubPara(OptionsForm &f, bool &failed, bool quiet, subtitlefile::Reading *reading = nullptr);

// ---- Picture ----
struct PicturePieces {
    std::array<int, 6> cropRect{};
    QString scaleFilter;
    int summaryWidth = 0, summaryHeight = 0;
};
// Scale, crop and border pieces for the accepted output size.
PicturePieces pictureFilters(const OptionsForm &f, int outW, int outH);

// ---- Volume, rotation, colour ----
// "" while the volume adjuster is at its neutral value. For a sound target the gain
// in dB becomes tool 3's linear "-vol" (256 = unchanged), else the encoder's dB filter.
QString volumePiece(const OptionsForm &f);
QString getRotateFilter(int listIndex);
QString colorPiece(const OptionsForm &f);

// Whether an adjuster differs from its neutral (reset) value.
bool adjusterChanged(const OptionsForm &f, Adjuster a);

} // namespace opt
