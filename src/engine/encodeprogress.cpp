/*
 * Reads the media position out of the encoders' console output and turns it into percentages and
 * note texts. readPosition walks backward from the end of a chunk for the last status line whose
 * value readValue accepts, and reports how much text is settled, so a line cut off at the chunk's
 * end can be read again with the next chunk. percentOf and percentText use the same threshold, so
 * a total that gets one decimal in the number also shows one decimal in the text. No state is kept
 * between calls apart from the compiled patterns.
 */
#include "engine/encodeprogress.h"

#include "core/mdlmavrell.h"
#include "core/numbertext.h"
#include "core/timetext.h"

#include <QRegularExpression>
#include <algorithm>

using namespace mdlMavrell;

namespace encodeprogress {

namespace {

// A status line longer than this without its end marker is not a status line.
constexpr int maxPendingLine = 512;

// Tool 3's value must look like a clock (optional hours and minutes, optional fraction), and a
// negative one counts as 0 s; tool 2's must be a plain decimal number with an optional exponent.
// On false, seconds is left untouched.
bool readValue(const QString &valueText, bool tool3, float &seconds)
{
    if (tool3) {
        static const QRegularExpression clock(QStringLiteral("^-?(\\d+:)?(\\d+:)?\\d+(\\.\\d+)?$"));
        if (!clock.match(valueText).hasMatch())
            return false;  // "N/A" and the like
        seconds = valueText.startsWith(QLatin1Char('-')) ? 0.0f : ParseTime(valueText);
        return true;
    }
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(valueText).hasMatch())
        return false;
    seconds = static_cast<float>(numbertext::Val(valueText));
    return true;
}

// Totals in seconds above this get one decimal in the percentage and its text.
float threshold(bool tool3) { return tool3 ? 3600.0f : 1800.0f; }

} // namespace

bool onlyWaitsForInput(const QString &text)
{
    static const QRegularExpression waiting(QStringLiteral("^(?:\\s*Cache fill:[^\\r\\n]*)+\\s*$"));
    return waiting.match(text).hasMatch();
}

Reading readPosition(const QString &text, bool tool3)
{
    const QString start = tool3 ? QStringLiteral("time=") : QStringLiteral("Pos:");
    const QString end = tool3 ? QStringLiteral("bitrate") : QStringLiteral("s ");
    Reading r;
    // Past the last status line only a start marker cut in two at the end may matter.
    int keep = start.size() - 1;
    while (keep > 0 && !text.endsWith(QStringView(start).left(keep)))
        --keep;
    r.consumed = text.size() - keep;
    bool pendingKept = false;
    int from = text.size();
    // Walking backward makes the first parsable complete line the last one in the text; a line
    // whose value fails to parse is skipped for an earlier one.
    while (from > 0) {
        const int pos = text.lastIndexOf(start, from - 1);
        if (pos < 0)
            break;
        from = pos;
        const int valueAt = pos + start.size();
        // The search starts one character past the value's start, so the end marker never lies
        // right at the marker.
        const int endAt = text.indexOf(end, valueAt + 1);
        if (endAt < 0) {
            // An unfinished status line at the end: keep it for the next read.
            if (!pendingKept) {
                pendingKept = true;
                // Only the last unfinished line sets consumed. One longer than 512 characters is
                // counted as settled and not carried over.
                r.consumed = text.size() - pos > maxPendingLine ? text.size() : pos;
            }
            continue;
        }
        float seconds = 0;
        if (readValue(text.mid(valueAt, endAt - valueAt).trimmed(), tool3, seconds)) {
            r.found = true;
            r.seconds = seconds;
            break;
        }
    }
    return r;
}

float percentOf(float seconds, float total, bool tool3)
{
    float pct;
    if (total == 0) {
        pct = 99.9f;
    } else {
        pct = seconds * 100.0f / total;
        // For example, 45 s of 4000 s with tool 2 gives 1.125, which is above the threshold and so
        // is rounded half-even to 1.1. At or below the threshold, numbertext::Int makes the result
        // a whole number.
        if (total <= threshold(tool3))
            pct = static_cast<float>(numbertext::Int(pct));
        else
            pct = static_cast<float>(numbertext::roundHalfEven(pct * 10.0) / 10.0);
    }
    // The clamp keeps the running value at 99.9 or below; only finalPercent returns 100.
    return std::clamp(pct, 0.0f, 99.9f);
}

QString percentText(float percent, float total, bool tool3)
{
    if (total > threshold(tool3))
        return numbertext::fixed(percent, 1);
    return numbertext::single(percent);
}

QString runningNote(float percent, float seconds, float total, bool tool3)
{
    QString note = lng[txt::ProgressPercent];
    note.replace(QStringLiteral("aaa"), percentText(percent, total, tool3));
    return note + QStringLiteral(" -->  ") + lng[txt::ReachedWord] + QStringLiteral(" ") + FormatTime(seconds, 1, 1) + lng[txt::Seconds];
}

float finalPercent(float current, bool endedByItself, int exitCode)
{
    Q_UNUSED(exitCode);
    if (endedByItself && current >= 99)
        return 100;
    return current;
}

QString lastMessageLine(const QString &output)
{
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    const QStringList lines = output.split(lineEnd);
    QString closing;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        // Progress lines are skipped whichever tool printed them.
        if (line.isEmpty() || line.contains(QLatin1String("Pos:")) || line.startsWith(QLatin1String("frame="))
            || line.startsWith(QLatin1String("size="))
            || (line.contains(QLatin1String("time=")) && line.contains(QLatin1String("bitrate="))))
            continue;
        if (line.startsWith(QLatin1String("Exiting...")) || line == QLatin1String("Conversion failed!")) {
            // Walking backward, the first closing word found is the last one printed. It is used
            // only when no other message line exists.
            if (closing.isEmpty())
                closing = line;
            continue;
        }
        return line.left(300);
    }
    return closing.left(300);
}

QString startEstimateText()
{
    QString capt = lng[txt::ElapsedAndLeft];
    capt.replace(QStringLiteral("aaa"), QStringLiteral("00:00:00"));
    capt.replace(QStringLiteral("bbb"), QStringLiteral("?"));
    return capt;
}

} // namespace encodeprogress
