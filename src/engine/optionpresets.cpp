/*
 * Turns a job's target into the settings an options page starts from: the target's family picks
 * which lists are offered, which entry each shows, which rows are enabled, and the fixed sizes of
 * disc targets. optionPreset builds an OptionPreset from a PresetInput made by PresetInput::of.
 * jobDefaults reduces that preset to the texts and size a job keeps, and storeJobDefaults writes
 * them into the job; presetJob runs these steps in that order. jobTexts gives the job's action and
 * button words, and retranslateJob computes them again from the current lng texts for a stored
 * job. The presets choose list entries by index, so reordering a list builder changes what every
 * preset shows.
 */
#include "engine/optionpresets.h"

#include "core/mdlmavrell.h"
#include "core/numbertext.h"
#include "engine/soundrates.h"
#include "engine/targetkinds.h"
#include "engine/targetmenu.h"

namespace engine {

using mdlMavrell::lng;

TargetFamily targetFamily(const QString &targetFormat, const QString &targetExt, bool audioTarget)
{
    if (audioTarget)
        return TargetFamily::Sound;
    // A format found in the kind table always gives that kind's family. The extension decides only
    // for a format the table lacks, so a known format with a .dat extension keeps its table
    // family.
    if (const TargetKind *kind = findTargetKind(targetFormat))
        return kind->family;
    // A kind the table does not know is judged by its extension.
    if (targetExt == QLatin1String("dat"))
        return TargetFamily::Vcd;
    if (targetExt == QLatin1String("vob"))
        return TargetFamily::Dvd;
    return TargetFamily::OtherVideo;
}

// In the non-MPEG list, row 0 is the same-as-source word, row 8 is "20" and row 12 is "29.97". The
// MPEG list holds only the rates from 23.976 up, so its row 0 is 23.976.
QStringList fpsItems(bool isMpg)
{
    QStringList l;
    if (!isMpg)
        l << lng[txt::SameAsSource] << "5" << "8" << "10" << "12" << "12.5" << "14.985" << "15" << "20" + lng[txt::QualityNormal];
    for (const char *r : {"23.976", "24", "25", "29.97", "30"})
        l << QString::fromLatin1(r) + lng[txt::QualityNormal];
    return l;
}

// Without MPEG-1 the list runs from 48 to 4800, with 1152 at index 8 and 4800 at index 12. The
// MPEG-1 list drops the rates below 1152, so its index 0 is that same 1152.
QStringList videoBitrateItems(bool isMpeg1)
{
    QStringList l;
    if (!isMpeg1)
        l << "48" << "96" << "160" << "200" << "250" << "360" << "600" + lng[txt::QualityLow] << "800";
    l << "1152" + lng[txt::QualityMedium] << "1475" << "1775" + lng[txt::QualityHigh] << "2400" << "4800";
    return l;
}

// Index 3 is 64, index 9 is 224 and index 11 is 320: the bitrates the general, VCD and DVD presets
// pick.
QStringList audioBitrateItems()
{
    return {"32", "48", "56", "64" + lng[txt::QualityLow], "80", "112", "128" + lng[txt::QualityMedium], "160", "192", "224" + lng[txt::QualityHigh], "256", "320"};
}

QStringList audioSampleItems() { return soundrates::offeredItems(soundrates::Encoder::Pcm); }

// The four flip rows come first in both lists, so index 0 means no flip or rotation whether or not
// quarter turns are offered.
QStringList rotateItems(bool isVcdDvd)
{
    QStringList l{lng[txt::NoFlipNoRotation], lng[txt::FlipHorizontally], lng[txt::FlipVertically], lng[txt::Rotate180]};
    if (!isVcdDvd)
        l << lng[txt::TurnRight90] << lng[txt::TurnRightAndFlip] << lng[txt::TurnLeft90] << lng[txt::TurnLeftAndFlip];
    return l;
}

WmvFpsList wmvFpsItems(float srcFps)
{
    WmvFpsList w;
    w.items << lng[txt::SameAsSource];
    w.selected = 0;
    // Compared in single precision, as the source rate is kept: a 29.97 source
    // reaches "29.97". Only the rates up to 20 are chosen; the higher ones are offered.
    auto reaches = [&](const char *rate) { return srcFps >= float(numbertext::Val(QLatin1String(rate))); };
    for (const char *r : {"5", "8", "10", "12", "15"}) {
        if (reaches(r)) {
            w.items << QString::fromLatin1(r);
            w.selected = int(w.items.size()) - 1;
        }
    }
    if (reaches("20")) {
        w.items << QStringLiteral("20") + lng[txt::QualityNormal];
        w.selected = int(w.items.size()) - 1;
    }
    for (const char *r : {"24", "25", "29.97"})
        if (reaches(r))
            w.items << QString::fromLatin1(r) + lng[txt::QualityNormal];
    if (float(numbertext::Val(w.items.last())) < srcFps) {
        w.items << numbertext::single(srcFps);
        if (srcFps < 20)
            w.selected = int(w.items.size()) - 1;
    }
    return w;
}

PresetInput PresetInput::of(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job,
                            const QString &formatCaption)
{
    PresetInput in;
    in.targetFormat = job.targetFormat;
    in.targetExt = job.targetExt;
    in.audioTarget = jobrecords::isAudioTarget(job);
    in.formatCaption = formatCaption;
    in.srcWidth = source.srcWidth;
    in.srcHeight = source.srcHeight;
    in.outWidth = job.outWidth;
    in.outHeight = job.outHeight;
    in.srcFps = source.srcFps;
    return in;
}

namespace {

// An index outside the list, such as the -1 that indexOf returns for a missing rate, leaves the
// text empty while the index is kept as given.
ComboPreset pick(const QStringList &items, bool enabled, int index)
{
    ComboPreset c;
    c.items = items;
    c.enabled = enabled;
    c.index = index;
    c.text = index >= 0 && index < items.size() ? items[index] : QString();
    return c;
}

// Shows the same-as-source word with no row selected and the list locked. For the frame-rate list
// that word is also row 0, but it is not selected here.
ComboPreset sameAsSource(const QStringList &items)
{
    ComboPreset c;
    c.items = items;
    c.enabled = false;
    c.index = -1;
    c.text = lng[txt::SameAsSource];
    return c;
}

// The sample-rate list of the job's sound encoder, showing `wanted` Hz, or the nearest
// rate the encoder takes when it does not take that one.
ComboPreset sampleRates(const PresetInput &in, bool enabled, int wanted)
{
    const soundrates::Encoder e = soundrates::encoderOf(in.targetFormat, in.targetExt, in.audioTarget);
    const QStringList items = soundrates::offeredItems(e);
    // When the rate the encoder takes is not written among the offered items, indexOf yields -1
    // and the shown text stays empty.
    return pick(items, enabled, int(items.indexOf(numbertext::integer(soundrates::takenRate(e, wanted)))));
}

// The rows every copy-like block (sound, cut, repair) shares: no picture settings.
void noPicture(OptionPreset &p, const PresetInput &in)
{
    p.fps = sameAsSource(fpsItems(false));
    p.videoBitrate = sameAsSource(videoBitrateItems(false));
    p.rotate = pick(rotateItems(false), false, 0);
    p.sizeEnabled = false;
    // The size rows show the source's own size with the source item, so jobDefaults stores a scale
    // to the source's size.
    p.sizeWidth = in.srcWidth;
    p.sizeHeight = in.srcHeight;
    p.sizeIndex = sizeItemSource;
    p.sizeListEnabled = false;
    p.cropFirst = false;
    p.scaleCropEnabled = false;
    p.bordersEnabled = false;
    p.pictureEnabled = false;
}

// The rows every video block shares before its own values.
void video(OptionPreset &p, const PresetInput &in)
{
    p.scopeEnabled = true;
    p.audioOnEnabled = true;
    p.audioOffEnabled = true;
    p.delayNormEnabled = true;
    p.rotate = pick(rotateItems(false), true, 0);
    p.sizeEnabled = true;
    p.sizeWidth = in.outWidth;
    p.sizeHeight = in.outHeight;
    p.sizeIndex = sizeItemCustom;
    p.sizeListEnabled = true;
    p.cropFirst = false;
    p.scaleCropEnabled = true;
    p.bordersEnabled = true;
    p.pictureEnabled = true;
    p.volumeEnabled = true;
    p.firstPage = 0;
    // disc() overrides these sound rows for VCD and DVD.
    p.audioBitrate = pick(audioBitrateItems(), true, 3);
    p.audioSample = sampleRates(in, true, 22050);
}

// VCD and DVD: fixed size, crop first, no quarter turns, locked sound.
void disc(OptionPreset &p, const PresetInput &in, int bitrateIndex, int audioIndex, int sampleRate, int w, int h,
          int sizeIndex)
{
    // disc runs after video and overrides its rows: row 12 (29.97) is locked. The callers' indexes
    // give 1152 video and 224 sound for VCD, and 4800 and 320 for DVD.
    p.fps = pick(fpsItems(false), false, 12);
    p.videoBitrate = pick(videoBitrateItems(false), false, bitrateIndex);
    p.audioBitrate = pick(audioBitrateItems(), false, audioIndex);
    p.audioSample = sampleRates(in, false, sampleRate);
    p.audioOffEnabled = false;
    p.rotate = pick(rotateItems(true), true, 0);
    p.sizeEnabled = false;
    p.sizeWidth = w;
    p.sizeHeight = h;
    p.sizeIndex = sizeIndex;
    p.sizeListEnabled = false;
    p.cropFirst = true;
    p.scaleCropEnabled = false;
}

} // namespace

JobTexts jobTexts(const PresetInput &in)
{
    // A sound target takes the words of the table's last kind whatever its format. A format the
    // table lacks falls back to the conversion words.
    const TargetKind *kind = in.audioTarget ? &targetKinds().last() : findTargetKind(in.targetFormat);
    JobTexts t;
    t.formatText = lng[txt::SameAsSource];
    QString verb;
    switch (kind ? kind->words : JobWords::Conversion) {
    case JobWords::AdjustVolume:
        t.actionWord = lng[txt::AdjustWord] + lng[txt::VolumeWord];
        t.optCaption = lng[txt::VolumeWord] + lng[txt::SettingsWord];
        verb = lng[txt::AdjustWord];
        break;
    case JobWords::Cut:
        t.actionWord = lng[txt::CutWord] + lng[txt::VideoWord];
        t.optCaption = lng[txt::CutWord] + lng[txt::SettingsWord];
        verb = lng[txt::CutWord];
        break;
    case JobWords::Repair:
        t.actionWord = lng[txt::RepairWord] + lng[txt::VideoWord];
        t.optCaption = lng[txt::VideoPlayback];
        verb = lng[txt::RepairWord];
        break;
    case JobWords::Conversion:
        t.formatText = in.formatCaption;
        // Only a conversion shows the format caption. A sound conversion also names its format in
        // the action word, followed by a space.
        t.actionWord = in.audioTarget ? lng[txt::ConversionTo] + in.targetFormat + QLatin1Char(' ') : lng[txt::ConversionWord];
        t.optCaption = lng[txt::ConversionWord] + lng[txt::SettingsWord];
        verb = lng[txt::ConversionWord];
        break;
    }
    t.encodeCaption = lng[txt::StartWord] + verb;
    t.stopCaption = lng[txt::StopWord] + verb;
    return t;
}

JobTexts retranslateJob(jobrecords::JobSettings &job)
{
    PresetInput in;
    in.targetExt = job.targetExt;
    in.audioTarget = jobrecords::isAudioTarget(job);
    // The menu item the job was chosen from gives its words again: a sound target's
    // name holds the sound word, a video target's format is cut from its caption.
    if (const TargetMenuItem *item = targetMenuItemOf(job)) {
        if (const std::optional<TargetChoice> choice = targetChoice(item->menu, item->index)) {
            // Only a sound target's format is replaced by the menu's. This happens before
            // in.targetFormat is read below, so jobTexts sees the menu's format.
            if (in.audioTarget)
                job.targetFormat = choice->format;
            in.formatCaption = choice->formatCaption;
        }
    }
    in.targetFormat = job.targetFormat;
    const JobTexts t = jobTexts(in);
    job.actionWord = t.actionWord;
    // A rate taken from the source is written in words, not as a number.
    for (QString *rate : {&job.fpsText, &job.videoBitrateText, &job.audioBitrateText}) {
        const QString r = rate->trimmed();
        // Only the test uses the trimmed text: a kept number keeps its blanks, and an empty text
        // stays empty.
        if (!r.isEmpty() && !r.front().isDigit() && r.front() != QLatin1Char('.'))
            *rate = lng[txt::SameAsSource];
    }
    return t;
}

OptionPreset optionPreset(const PresetInput &in)
{
    OptionPreset p;
    // Family and words come from the same input. A kind missing from the table therefore gets
    // OtherVideo rows (or VCD or DVD rows by extension) with conversion words.
    p.family = targetFamily(in.targetFormat, in.targetExt, in.audioTarget);
    const JobTexts texts = jobTexts(in);
    p.formatText = texts.formatText;
    p.actionWord = texts.actionWord;
    p.optCaption = texts.optCaption;
    p.encodeCaption = texts.encodeCaption;
    p.stopCaption = texts.stopCaption;

    switch (p.family) {
    case TargetFamily::Sound: {
        p.scopeEnabled = true;
        noPicture(p, in);
        // A sound-only job into a .dat or .vob target locks the disc's sound: 224 kbit/s at 44100
        // Hz, or 320 at 48000.
        if (in.targetExt == QLatin1String("dat")) {
            p.audioBitrate = pick(audioBitrateItems(), false, 9);
            p.audioSample = sampleRates(in, false, 44100);
        } else if (in.targetExt == QLatin1String("vob")) {
            p.audioBitrate = pick(audioBitrateItems(), false, 11);
            p.audioSample = sampleRates(in, false, 48000);
        } else {
            // Anywhere else, 64 kbit/s, editable only when the job's encoder takes a bitrate at
            // all.
            p.audioBitrate = pick(audioBitrateItems(),
                                  soundrates::takesBitrate(soundrates::encoderOf(in.targetFormat, in.targetExt, in.audioTarget)), 3);
            p.audioSample = sampleRates(in, true, 22050);
        }
        p.audioOnEnabled = true;
        p.audioOffEnabled = false;
        p.delayNormEnabled = !in.audioTarget;
        p.volumeEnabled = true;
        p.firstPage = 2;
        break;
    }
    case TargetFamily::Cut:
    case TargetFamily::Repair: {
        // Only a cut offers its scope, and every sound row is locked for both cut and repair.
        p.scopeEnabled = p.family == TargetFamily::Cut;
        noPicture(p, in);
        p.audioBitrate = sameAsSource(audioBitrateItems());
        p.audioSample = sampleRates(in, false, 22050);
        p.audioOnEnabled = false;
        p.audioOffEnabled = false;
        p.delayNormEnabled = false;
        p.volumeEnabled = false;
        p.firstPage = 0;
        break;
    }
    case TargetFamily::Mpeg1:
    case TargetFamily::Mpeg2:
        video(p, in);
        // Both MPEG families start at 23.976 fps and 1152 kbit/s. The bitrate is reached through
        // index 0 of the MPEG-1 list or index 8 of the other.
        p.fps = pick(fpsItems(true), true, 0);
        p.videoBitrate = p.family == TargetFamily::Mpeg1 ? pick(videoBitrateItems(true), true, 0)
                                                         : pick(videoBitrateItems(false), true, 8);
        break;
    case TargetFamily::Vcd:
        video(p, in);
        disc(p, in, 8, 9, 44100, 352, 240, sizeItemVcd);
        break;
    case TargetFamily::Dvd:
        video(p, in);
        disc(p, in, 12, 11, 48000, 720, 480, sizeItemDvd);
        break;
    case TargetFamily::OtherVideo:
        video(p, in);
        // Only a WMV target fits its frame rates to the source; every other video starts at row 8,
        // "20".
        if (in.targetExt == QLatin1String("wmv")) {
            const WmvFpsList w = wmvFpsItems(in.srcFps);
            p.fps = pick(w.items, true, w.selected);
        } else {
            p.fps = pick(fpsItems(false), true, 8);
        }
        p.videoBitrate = pick(videoBitrateItems(false), true, 8);
        break;
    }
    return p;
}

JobDefaults jobDefaults(const OptionPreset &p)
{
    JobDefaults d;
    d.actionWord = p.actionWord;
    d.outWidth = p.sizeWidth;
    d.outHeight = p.sizeHeight;
    // Example: a VCD preset stores " -vf-add scale=352:240".
    d.scaleFilter = QStringLiteral(" -vf-add scale=") + numbertext::integer(d.outWidth) + QLatin1Char(':')
                    + numbertext::integer(d.outHeight);
    // These are the texts the lists show: the same-as-source word for rows built by sameAsSource,
    // and empty where an index fell outside its list.
    d.fpsText = p.fps.text;
    d.videoBitrateText = p.videoBitrate.text;
    d.audioBitrateText = p.audioBitrate.text;
    return d;
}

void storeJobDefaults(const JobDefaults &d, jobrecords::JobSettings &job)
{
    job.actionWord = d.actionWord;
    job.outWidth = d.outWidth;
    job.outHeight = d.outHeight;
    job.scaleFilter = d.scaleFilter;
    job.fpsText = d.fpsText;
    job.videoBitrateText = d.videoBitrateText;
    job.audioBitrateText = d.audioBitrateText;
}

float secondsPerSliderUnit(const jobrecords::SourceInfo &source, int sliderWidth)
{
    // The source's length per slider unit, and 0 for a width of 0 or less. Example: 600 s over 300
    // units gives 2 s.
    return sliderWidth > 0 ? source.srcLength / float(sliderWidth) : 0;
}

OptionPreset presetJob(const jobrecords::SourceInfo &source, jobrecords::JobSettings &job, const QString &formatCaption)
{
    // The job's words, size and rate texts are overwritten from the preset, which is then returned
    // for the caller to show its rows.
    const OptionPreset p = optionPreset(PresetInput::of(source, job, formatCaption));
    storeJobDefaults(jobDefaults(p), job);
    return p;
}

} // namespace engine
