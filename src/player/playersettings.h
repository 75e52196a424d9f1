// The player window's settings file "Tessaly.ini": four key=value lines (window
// position in twips, the aspect and top-most menu options, the volume), CR LF ends,
// keys matched without regard to case, rewritten whole through a safe save. Two copies
// of the program may share the file: each writes what it changed and keeps the rest as
// the file holds it when it writes.
#pragma once

#include <QString>
#include <optional>

namespace playersettings {

// The volume runs 0..1000; a position beyond this many twips either way is cut to it.
inline constexpr int maxVolume = 1000;
inline constexpr int maxTwips = 1 << 28;

struct Values {
    bool rectFound = false;         // a MainRect line was there (even a bad one)
    std::optional<int> left, top;   // twips, only when both parts were numbers
    std::optional<bool> keepWH;     // only for a readable Boolean
    std::optional<bool> topMost;
    std::optional<int> volume;      // leading number of MciVol (0 when none), at most 1000; 1000 for a negative one
};

// Reads the lines of a settings file; a later line for a key overrides an earlier one.
Values parse(const QString &text);
// "True"/"False" in any case, or a number (0 False); nothing for other text.
std::optional<bool> parseBool(const QString &text);
// The four lines as the window writes them.
QString compose(int leftTwips, int topTwips, bool keepWH, bool topMost, int volume);

// The settings a window holds.
struct Settings {
    int left = 0, top = 0;  // twips
    bool keepWH = false;
    bool topMost = false;
    int volume = 0;
};
// What a window writes: each setting it changed since it read the file (read, in the
// window's own units), and for each other one what the file holds now (onDisk), as
// another copy of the program may have changed it there meanwhile; the window's own
// value where the file holds none. The position counts as one setting.
Settings merged(const Values &read, const Settings &now, const Values &onDisk);
// The settings as read values, each one there.
Values valuesOf(const Settings &s);
QString compose(const Settings &s);

// The program folder when it is writable, else the user's configuration folder;
// ends in "/".
QString settingsFolder();
// settingsFolder() + "Tessaly.ini".
QString settingsPath();
// The file's text, "" when it is missing or unreadable (CR LF or LF lines).
QString readFile(const QString &path);
// Writes text as the whole file; an old file survives a failed write, and the user is
// told once per run when a file of the settings cannot be written. False on failure.
bool writeFile(const QString &path, const QString &text);

} // namespace playersettings
