/*
 * Builds the two texts the options dialog shows about the job it is about to run.
 * SetMainEncodeNote writes the multi-line summary: format, time range, picture size, rates and
 * adjustments. SetScopeNote writes the one-line marked range. Both read the page's controls
 * together with the shared jobstate settings and source info. The main note therefore shows
 * whatever the job's audio, scale, rotate and subtitle pieces last held. The rates it shows are
 * the ones the encoder will actually write, not the ones in the lists, and SetScopeNote also fills
 * the two scope boxes.
 */
#include "options/optionsummary.h"

#include "core/mdlmavrell.h"
#include "core/numbertext.h"
#include "core/timetext.h"
#include "coregui/jobstate.h"
#include "engine/soundrates.h"
#include "engine/targetkinds.h"

using mdlMavrell::lng;

namespace opt {

namespace {

const QString kBreak = QStringLiteral("\n");
const QString kDashes = QString(48, QLatin1Char('-'));

// Rewrites a tag's text through Val and numbertext::number, so every adjuster value in the note
// has the same numeric form.
QString num(const QString &tag) { return numbertext::number(numbertext::Val(tag)); }

// A bit rate or frame rate from a list text: the part before "(", trimmed.
QString beforeParen(const QString &text)
{
    // For example "128 (CD)" gives "128"; a text with no "(" is only trimmed.
    const int at = int(text.indexOf('('));
    return (at < 0 ? text : text.left(at)).trimmed();
}

// The sound bit rate the result is written at: the list's, or the one the job's encoder
// is given in its place at the chosen sample rate (MP2 has no 64 kbit/s).
QString writtenAudioRate(const OptionsForm &f)
{
    const QString text = beforeParen(f.cboAudioBitrate.text);
    const double wanted = numbertext::Val(text);
    // A rate that Val reads as zero or less is shown as typed, and writtenBitrate is only
    // consulted for positive rates.
    if (wanted <= 0)
        return text;
    const double written =
        soundrates::writtenBitrate(soundrates::encoderOf(jobstate::jobSettings), int(numbertext::Val(f.cboAudioSample.text)), wanted);
    // The list text is kept when the encoder writes the wanted rate; otherwise the substituted
    // number is shown, such as MP2's rate in place of 64.
    return written == wanted ? text : numbertext::number(written);
}

// The picture's bit rate the result is written at: the list's, or the least the target's
// encoder is given (MPEG-1 writes no less than 1200 kbit/s).
QString writtenVideoRate(const OptionsForm &f)
{
    const QString text = beforeParen(f.cboVideoBitrate.text);
    const double wanted = numbertext::Val(text);
    const engine::TargetKind *kind = engine::targetKindOf(jobstate::jobSettings);
    // No target kind, a non-positive rate, or a rate at or above the kind's minimum keeps the list
    // text. For example 800 with a minimum of 1200 shows "1200".
    if (wanted <= 0 || !kind || wanted >= kind->minVideoRate)
        return text;
    return numbertext::integer(kind->minVideoRate);
}

QString volumePart(const OptionsForm &f)
{
    // Zero and positive gains get a "+", so "3" reads as "+3" before the decibel word; a negative
    // value carries its own minus.
    const double v = numbertext::Val(f.lblVolume.tag);
    return (v >= 0 ? QStringLiteral("+") : QString()) + numbertext::number(v) + ' ' + lng[txt::Decibel];
}

// A text-table entry on one line: its line breaks become the full-width comma.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), lng[txt::ListComma]);
    text.replace(QLatin1String("\n"), lng[txt::ListComma]);
    return text;
}

} // namespace

EncodeNote SetMainEncodeNote(const OptionsForm &f, NoteSize &noteSize, int wdt, int hgt,
                             const QString &cmdOptCaption, const QString &cmdEncodeCaption)
{
    using namespace mdlMavrell;
    // -1 keeps the stored size. Any other value overwrites noteSize, which later calls then reuse.
    if (wdt != -1)
        noteSize.width = wdt;
    if (hgt != -1)
        noteSize.height = hgt;

    // " = " becomes the colon; a colon that brings its own blank takes the place of the
    // blanks after "=" as well.
    QString formatLine;
    // "MP4 = H.264" splits into two parts, and Joined puts them back together around the colon
    // entry.
    const QStringList formatParts = f.lblFormatStr.caption.split(QStringLiteral(" = "));
    for (qsizetype i = 0; i < formatParts.size(); ++i)
        formatLine = i == 0 ? formatParts[0] : Joined(formatLine + lng[txt::ColonSeparator], formatParts[i]);
    QString timeLine;
    // A range line appears only once the end mark's tag is set: start - end = length. Otherwise
    // the whole-length entry is used.
    if (!f.lblMark[1].tag.isEmpty()) {
        const float start = float(numbertext::Val(f.lblMark[0].tag));
        const float end = float(numbertext::Val(f.lblMark[1].tag));
        timeLine = lng[txt::TimeRange] + FormatTime(start, 3, 1) + QStringLiteral(" - ") + FormatTime(end, 3, 1)
                   + QStringLiteral(" = ") + FormatTime(end - start, 1, 1);
    } else {
        timeLine = lng[txt::TimeRangeWholeLength];
    }
    // Volume normalisation is detected only by the text "volnorm" inside the job's audio options.
    const bool volnorm = jobstate::jobSettings.audioOpts.contains(QLatin1String("volnorm"));
    const QString audioRate = writtenAudioRate(f);
    // A button's caption stands in the sentence as one name, without its blanks.
    auto withCaption = [](int entry, const QString &caption) {
        // Every "aaa" in the entry is replaced by the trimmed caption.
        return QString(lng[entry]).replace(QLatin1String("aaa"), caption.trimmed());
    };
    auto head = [&](int entry, const QString &caption) {
        return withCaption(entry, caption) + kBreak + kDashes + kBreak + formatLine + kBreak;
    };

    // The job's kind decides the layout, whatever language its words were written in.
    const engine::TargetKind *kind = engine::targetKindOf(jobstate::jobSettings);
    const engine::JobWords words = kind ? kind->words : engine::JobWords::Conversion;
    EncodeNote note;
    QString &t = note.text;
    // The sound-target test comes before the job's words, so a sound target always gets this
    // layout whatever its kind says.
    if (isAudioTarget(jobstate::jobSettings)) {
        t = head(txt::UseButtonForSoundOrMarks, cmdOptCaption) + timeLine + kBreak + jobstate::jobSettings.actionWord.trimmed() + lng[txt::ColonSeparator] + lng[txt::VolumeWord] + ' '
            + volumePart(f) + lng[txt::ListComma];
        if (volnorm)
            t += lng[txt::VolumeNormalisation] + lng[txt::ListComma];
        // Encoders that take no bit rate show the sample rate in its place.
        if (!soundrates::takesBitrate(soundrates::encoderOf(jobstate::jobSettings)))
            t += lng[txt::AudioSampleRateWord] + lng[txt::ColonSeparator] + f.cboAudioSample.text.trimmed();
        else
            t += lng[txt::AudioBitrateWord] + lng[txt::ColonSeparator] + audioRate;
    } else if (words == engine::JobWords::AdjustVolume) {
        t = head(txt::UseButtonForVolume, cmdOptCaption) + timeLine + kBreak + jobstate::jobSettings.actionWord + lng[txt::ColonSeparator] + lng[txt::VolumeWord] + ' ' + volumePart(f)
            + lng[txt::ListComma];
        if (volnorm)
            t += lng[txt::VolumeNormalisation] + lng[txt::ListComma];
        t += lng[txt::AudioBitrateWord] + lng[txt::ColonSeparator] + audioRate;
    } else if (words == engine::JobWords::Cut) {
        t = head(txt::UseButtonForMarks, cmdOptCaption) + timeLine;
    } else if (words == engine::JobWords::Repair) {
        // The repair note starts with a blank line and has no time line.
        t = kBreak + head(txt::PressButtonToRepair, cmdEncodeCaption);
    } else {
        note.conversionLayout = true;
        const bool quarterTurn = jobstate::jobSettings.rotateFilter.contains(QLatin1String("rotate"));
        // A quarter turn swaps the sides, so a 640 x 360 note reads 360 x 640.
        const int w = quarterTurn ? noteSize.height : noteSize.width;
        const int h = quarterTurn ? noteSize.width : noteSize.height;
        const QString fps = jobstate::jobSettings.fpsText.isEmpty() ? QStringLiteral("----") : beforeParen(jobstate::jobSettings.fpsText);
        QString audio;
        // The audio bit rate is listed only when sound is not switched off and the source has
        // sound.
        if (!jobstate::jobSettings.audioOpts.contains(QLatin1String("nosound")) && jobstate::sourceInfo.hasSound()) {
            audio = lng[txt::AudioBitrateWord] + lng[txt::ColonSeparator] + audioRate;
            if (volnorm)
                audio += lng[txt::ListComma] + lng[txt::VolumeNormalisation];
        } else {
            audio = lng[txt::NoAudioOutput];
        }
        t = formatLine + kBreak + timeLine + kBreak + lng[txt::FinalPictureSize] + numbertext::integer(w) + QStringLiteral(" x ")
            + numbertext::integer(h) + lng[txt::FramesPerSecondIs] + fps + kBreak + lng[txt::VideoBitrateWord] + lng[txt::ColonSeparator] + writtenVideoRate(f)
            + lng[txt::ListComma] + audio + kBreak;
        t += (jobstate::jobSettings.scaleFilter.contains(QLatin1String("crop=")) ? lng[txt::Cropped] : lng[txt::NotCropped]) + lng[txt::ListComma];
        t += (jobstate::jobSettings.scaleFilter.contains(QLatin1String("expand=")) ? lng[txt::BordersAdded] : lng[txt::NoBorders]) + lng[txt::ListComma];
        t += (jobstate::jobSettings.subtitleOpts.isEmpty() ? lng[txt::NoSubtitlesWord] : lng[txt::SubtitlesWord]) + lng[txt::ListComma];
        t += f.cboRotate.text + kBreak;
        t += lng[txt::OtherAdjustments] + lng[txt::BrightnessWord] + ' ' + num(f.lblBrightness.tag) + lng[txt::ListComma] + lng[txt::ContrastWord] + ' ' + num(f.lblContrast.tag)
             + lng[txt::ListComma] + lng[txt::HueWord] + ' ' + num(f.lblHue.tag) + lng[txt::ListComma] + lng[txt::SaturationWord] + ' ' + num(f.lblSaturation.tag)
             + lng[txt::ListComma] + lng[txt::VolumeWord] + ' ' + num(f.lblVolume.tag);
    }

    // These overrides run in order, each replacing the text built so far, so the
    // unanalysable-source message wins over all. conversionLayout stays set even when the text is
    // replaced.
    const bool noSound = !jobstate::sourceInfo.hasSound();
    if (!isAudioTarget(jobstate::jobSettings) && isAudioOnlySource(jobstate::sourceInfo))
        t = lng[txt::MusicCannotBeVideo];
    // A job on the sound of a source without one says so, whatever else applies.
    if (kind && kind->needsSound && noSound)
        t = lng[kind->noSoundEntry];
    // A length and frame rate that are both zero mean the source could not be analysed. The
    // entry's double line breaks are collapsed to single ones.
    if (jobstate::sourceInfo.srcLength == 0 && jobstate::sourceInfo.srcFps == 0) {
        t = lng[txt::SourceCannotBeAnalysed];
        t.replace(QLatin1String("\r\n\r\n"), QLatin1String("\r\n"));
        t.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    }
    // An empty entry is skipped, because Qt would insert the short form at every position when
    // replacing an empty string.
    if (!lng[txt::SameAsSource].isEmpty())
        t.replace(lng[txt::SameAsSource], lng[txt::SameAsSourceShort]);
    return note;
}

QString SetScopeNote(OptionsForm &f)
{
    using namespace mdlMavrell;
    // An impossible job comes first, then a disabled scope box, which means a repair of the whole
    // file. Both return their entry on one line.
    if (engine::isJobImpossible(jobstate::sourceInfo, jobstate::jobSettings))
        return oneLine(lng[txt::FormatRestrictedNoMarks]);
    if (!f.txtScope[0].enabled)
        return oneLine(lng[txt::RepairWholeNoMarks]);
    const float start = float(numbertext::Val(f.lblMark[0].tag));
    const float end = float(numbertext::Val(f.lblMark[1].tag));
    f.txtScope[0].text = FormatTime(start, 3, 1);
    const QString unknown = QStringLiteral("??");
    const QString endText = end > 0 ? FormatTime(end, 3, 1) : unknown;
    f.txtScope[1].text = endText == unknown ? FormatTime(jobstate::sourceInfo.srcLength, 3, 1) : endText;
    return lng[txt::MarkedTimeRange] + f.txtScope[0].text + QStringLiteral(" - ") + endText + QStringLiteral(" = ")
           + (endText == unknown ? unknown : FormatTime(end - start, 3, 1));
}

} // namespace opt
