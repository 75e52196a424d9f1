/*
 * Reads and writes the player window's settings file: a key/value text holding the window corner
 * in twips, two flags and the volume. parse turns the text into Values, each optional and set only
 * when its key held usable text, and compose writes the four keys back. merged combines what was
 * read at load, the window's current settings and the file as it is now, so values another copy of
 * the program wrote survive. valuesOf turns the settings just written into the next baseline.
 */
#include "player/playersettings.h"

#include "core/fileobject.h"
#include "core/keyvaluetext.h"
#include "core/mdlmavrell.h"
#include "core/numbertext.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace playersettings {

std::optional<bool> parseBool(const QString &text)
{
    // Any case of "true" or "false" is accepted; otherwise a nonzero number means true. Other text
    // gives no value, and the key stays unset.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    double n = 0;
    if (numbertext::readNumber(t, n))
        return n != 0;
    return std::nullopt;
}

Values parse(const QString &text)
{
    Values v;
    for (const keyvaluetext::Line &line : keyvaluetext::lines(text)) {
        const QString &key = line.key;
        const QString &value = line.value;
        if (key == QLatin1String("mainrect")) {
            // This is set whenever the key appears, even when its numbers do not read, so the
            // window then skips centring itself.
            v.rectFound = true;
            const QStringList parts = value.split(QLatin1Char(','));
            double l = 0, t = 0;
            // Both numbers must read and be finite, or left and top stay unset.
            if (parts.size() >= 2 && numbertext::readNumber(parts[0], l) && numbertext::readNumber(parts[1], t)
                && std::isfinite(l) && std::isfinite(t)) {
                // A number too big for a position is no position (the window then still
                // has to land on a screen, which the window sees to).
                v.left = int(numbertext::roundHalfEven(std::clamp(l, -double(maxTwips), double(maxTwips))));
                v.top = int(numbertext::roundHalfEven(std::clamp(t, -double(maxTwips), double(maxTwips))));
            }
        } else if (key == QLatin1String("keepwh")) {
            if (auto b = parseBool(value))
                v.keepWH = b;
        } else if (key == QLatin1String("topmost")) {
            if (auto b = parseBool(value))
                v.topMost = b;
        } else if (key == QLatin1String("mcivol")) {
            // A volume below 0 is none: the window's default (full volume) takes its place.
            const double n = numbertext::Val(value);
            // A non-finite value gives 0, a negative one gives maxVolume, and any other value is
            // cut to its integer part and capped at maxVolume.
            v.volume = !std::isfinite(n) ? 0 : n < 0 ? maxVolume : int(std::min(numbertext::Int(n), double(maxVolume)));
        }
    }
    return v;
}

QString compose(int leftTwips, int topTwips, bool keepWH, bool topMost, int volume)
{
    // The flags are written as "True"/"False", which parseBool reads back case-insensitively. Each
    // line ends in CR LF.
    auto b = [](bool x) { return x ? QStringLiteral("True") : QStringLiteral("False"); };
    return QStringLiteral("MainRect=") + QString::number(leftTwips) + QLatin1Char(',') + QString::number(topTwips)
        + QStringLiteral("\r\nKeepWH=") + b(keepWH) + QStringLiteral("\r\nTopMost=") + b(topMost)
        + QStringLiteral("\r\nMciVol=") + QString::number(volume) + QStringLiteral("\r\n");
}

Settings merged(const Values &read, const Settings &now, const Values &onDisk)
{
    // A setting this window did not change takes the file's value, when it has one.
    auto pick = [](const auto &readValue, const auto &nowValue, const auto &diskValue) {
        // The file's value wins only when this window read a value, still has that same value and
        // the file now holds one. Read 500, now 500, file 800 gives 800; now 600 gives 600.
        return readValue && *readValue == nowValue && diskValue ? *diskValue : nowValue;
    };
    Settings s = now;
    // The corner counts as moved when none was read or either coordinate differs. It is taken from
    // the file only as a pair.
    const bool moved = !read.left || !read.top || *read.left != now.left || *read.top != now.top;
    if (!moved && onDisk.left && onDisk.top) {
        s.left = *onDisk.left;
        s.top = *onDisk.top;
    }
    s.keepWH = pick(read.keepWH, now.keepWH, onDisk.keepWH);
    s.topMost = pick(read.topMost, now.topMost, onDisk.topMost);
    s.volume = pick(read.volume, now.volume, onDisk.volume);
    return s;
}

Values valuesOf(const Settings &s)
{
    Values v;
    // rectFound is set so the new baseline counts as holding a position.
    v.rectFound = true;
    v.left = s.left;
    v.top = s.top;
    v.keepWH = s.keepWH;
    v.topMost = s.topMost;
    v.volume = s.volume;
    return v;
}

QString compose(const Settings &s) { return compose(s.left, s.top, s.keepWH, s.topMost, s.volume); }

QString settingsFolder() { return mdlMavrell::SettingsFolder(); }

QString settingsPath()
{
    return settingsFolder() + QStringLiteral("Tessaly.ini");
}

QString readFile(const QString &path) { return keyvaluetext::readFile(path); }

bool writeFile(const QString &path, const QString &text) { return mdlMavrell::WriteProgramFile(path, text); }

} // namespace playersettings
