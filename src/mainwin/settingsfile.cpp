/*
 * Turns the settings file's text into recognised entries and back, and keeps a stored window edge
 * on the screen. parse keeps file order and duplicate keys, and the main window decides what to
 * apply. format writes the five lines in a fixed order, each ending in CR LF. File reading,
 * writing and the folder choice are left to keyvaluetext and mdlMavrell.
 */
#include "mainwin/settingsfile.h"

#include "core/fileobject.h"
#include "core/keyvaluetext.h"
#include "core/mdlmavrell.h"
#include "core/numbertext.h"

#include <QStringList>
#include <cmath>

namespace settingsfile {

QList<Entry> parse(const QString &text)
{
    static const struct { const char *name; Entry::Key key; } keys[] = {
        {"mainleft", Entry::MainLeft},
        {"maintop", Entry::MainTop},
        {"language", Entry::Language},
        {"targetdefdirmode", Entry::TargetDefDirMode},
        {"targetdefdir", Entry::TargetDefDir},
    };
    QList<Entry> out;
    for (const keyvaluetext::Line &line : keyvaluetext::lines(text)) {
        for (const auto &k : keys) {
            // The test is exact equality with the lower-case names, so "targetdefdir" and
            // "targetdefdirmode" never match each other. The break keeps each line to at most one
            // entry.
            if (line.key == QLatin1String(k.name)) {
                out.append({k.key, line.value});
                break;
            }
        }
    }
    return out;
}

QString readText(const QString &path) { return keyvaluetext::readFile(path); }

int placeEdge(const QString &value, int windowSize, int screenSize)
{
    // The text is read as a number and rounded half to even, so "1000.5" gives 1000. Example:
    // 12000 with a 6000-wide window on a 15000-wide screen is pulled back to 9000.
    long long v = std::llround(numbertext::roundHalfEven(numbertext::Val(value)));
    if (windowSize + v > screenSize)
        v = screenSize - windowSize;
    // A window wider than the screen makes the first clamp negative, and this step lifts it to 0.
    if (v < 0)
        v = 0;
    return int(v);
}

QString acceptedLanguage(const QString &value)
{
    // The tables are found by their code in any letter case ("TW" is "tw").
    const QString code = value.toLower();
    if (code == QLatin1String("tw") || code == QLatin1String("gb") || code == QLatin1String("en"))
        return code;
    return {};
}

QString format(const Values &v)
{
    QString s;
    // The float positions go through numbertext::single. The five keys are written in the same
    // spelling and order every time.
    s += QStringLiteral("MainLeft=") + numbertext::single(v.left) + QStringLiteral("\r\n");
    s += QStringLiteral("MainTop=") + numbertext::single(v.top) + QStringLiteral("\r\n");
    s += QStringLiteral("Language=") + v.language + QStringLiteral("\r\n");
    s += QStringLiteral("TargetDefDirMode=") + QString::number(v.targetDirMode) + QStringLiteral("\r\n");
    s += QStringLiteral("TargetDefDir=") + v.targetDir + QStringLiteral("\r\n");
    return s;
}

QString settingsFolder() { return mdlMavrell::SettingsFolder(); }

bool writeWhole(const QString &path, const QString &text) { return mdlMavrell::WriteProgramFile(path, text); }

} // namespace settingsfile
