/*
 * Builds one static table of the target menu's items and answers lookups on it. The table holds
 * the MPG, WMV and AVI video items, one separator, one sound item for each sound format of the
 * last row of targetKinds(), and three copy items each for volume change, cut and repair. Items
 * are found by (menu, index) or by a job's settings. Captions are built from the text table on
 * each call. targetChoice turns a chosen item into the job's extension, kind name and format
 * caption.
 */
#include "engine/targetmenu.h"

#include "core/mdlmavrell.h"
#include "engine/targetkinds.h"

namespace engine {

namespace {

// Within each menu, index is the item's position. findTargetMenuItem returns the first match for a
// (menu, index) pair, so each pair must stay unique.
QList<TargetMenuItem> buildItems()
{
    using M = TargetMenu;
    QList<TargetMenuItem> items;
    // back is how many characters before '[' the format caption starts. It is 5 for " DAT [" and 6
    // for " AVI  [", so the cut starts at the space before the extension.
    auto video = [&](M menu, int index, const char *ext, const QString &format, int back, const QString &caption,
                     bool recommended = false) {
        TargetMenuItem it;
        it.menu = menu;
        it.controlName = targetMenuControlName(menu);
        it.index = index;
        it.ext = QString::fromLatin1(ext);
        it.format = format;
        it.back = back;
        it.captionText = caption;
        it.recommended = recommended;
        items.append(it);
    };
    video(M::ToMpg, 0, "dat", kind::Vcd, 5, QStringLiteral(" DAT [VCD]"));
    video(M::ToMpg, 1, "vob", kind::Dvd, 5, QStringLiteral(" VOB [DVD]"));
    {
        // The separator has an index of its own but no ext or format. targetChoice refuses it, and
        // targetMenuItemOf skips it.
        TargetMenuItem sep;
        sep.menu = M::ToMpg;
        sep.controlName = targetMenuControlName(M::ToMpg);
        sep.index = 2;
        sep.separator = true;
        items.append(sep);
    }
    video(M::ToMpg, 3, "mpg", kind::Mpeg1, 5, QStringLiteral(" MPG [MPEG1]"));
    video(M::ToMpg, 4, "mpg", kind::Mpeg2, 5, QStringLiteral(" MPG [MPEG2]"), true);
    video(M::ToWmv, 0, "wmv", kind::Wmv7, 5, QStringLiteral(" WMV [WMV7]"));
    video(M::ToWmv, 1, "wmv", kind::Wmv8, 5, QStringLiteral(" WMV [WMV8]"));
    video(M::ToWmv, 2, "wmv", kind::Mp42, 5, QStringLiteral(" WMV [MP42]"), true);
    // MP42 also appears in the WMV menu. targetMenuItemOf tells the two items apart only by the
    // job's extension.
    video(M::ToAvi, 0, "avi", kind::Mp42, 6, QStringLiteral(" AVI  [MP42 + MP3]"));
    video(M::ToAvi, 1, "avi", kind::Xvid, 6, QStringLiteral(" AVI  [XviD + MP3]"));
    video(M::ToAvi, 2, "avi", kind::Divx, 6, QStringLiteral(" AVI  [DivX + MP3]"), true);
    video(M::ToAvi, 3, "avi", kind::H264, 6, QStringLiteral(" AVI  [H.264 + MP3]"));
    // Item 4's caption holds txt::VideoUnchanged (video unchanged); built in targetMenuCaption.
    video(M::ToAvi, 4, "avi", kind::KeepVideoMp3, 6, QString());

    // One sound item a sound format of the sound targets' row, in its order.
    const QList<ToolOptions> &sounds = targetKinds().last().options;
    // Each item's ext is the sound format's variant and its format is the upper-case form. For
    // example, "mp3" gives format "MP3" and caption " MP3".
    for (int i = 0; i < int(sounds.size()); ++i) {
        TargetMenuItem it;
        it.menu = M::ToSound;
        it.controlName = targetMenuControlName(M::ToSound);
        it.index = i;
        it.ext = sounds[i].variant;
        it.format = it.ext.toUpper();
        it.captionText = QLatin1Char(' ') + it.format;
        items.append(it);
    }

    const struct {
        M menu;
        QString format;
    } copies[] = {{M::ToChangeVol, kind::ChangeVolume}, {M::ToCut, kind::Cut}, {M::ToFix, kind::Repair}};
    // Each of these captions replaces "aaa" in the copy menus' texts. The exts are '|'-joined
    // lists: a job whose extension is "dat" matches item 0 of its copy menu.
    const QString types[] = {QStringLiteral("MPG、DAT、VOB"), QStringLiteral("WMV"), QStringLiteral("AVI ")};
    const char *exts[] = {"mpg|dat|vob", "wmv", "avi"};
    for (const auto &c : copies) {
        for (int i = 0; i < 3; ++i) {
            TargetMenuItem it;
            it.menu = c.menu;
            it.controlName = targetMenuControlName(c.menu);
            it.index = i;
            it.ext = QString::fromLatin1(exts[i]);
            it.format = c.format;
            it.captionText = types[i];
            items.append(it);
        }
    }
    return items;
}

} // namespace

QString targetMenuControlName(TargetMenu menu)
{
    switch (menu) {
    case TargetMenu::ToMpg: return QStringLiteral("mnuSrcIsFileToMpg");
    case TargetMenu::ToWmv: return QStringLiteral("mnuSrcIsFileToWmv");
    case TargetMenu::ToAvi: return QStringLiteral("mnuSrcIsFileToAvi");
    case TargetMenu::ToSound: return QStringLiteral("mnuSrcIsFileToSound");
    case TargetMenu::ToChangeVol: return QStringLiteral("mnuSrcIsFileToChangeVol");
    case TargetMenu::ToCut: return QStringLiteral("mnuSrcIsFileToCut");
    case TargetMenu::ToFix: return QStringLiteral("mnuSrcIsFileToFix");
    }
    // Returns an empty name for a value outside the listed menus.
    return {};
}

const QList<TargetMenuItem> &targetMenuItems()
{
    // Built once on first use. The pointers the lookups return point into this list and stay valid
    // for the program's run.
    static const QList<TargetMenuItem> items = buildItems();
    return items;
}

const TargetMenuItem *findTargetMenuItem(TargetMenu menu, int index)
{
    for (const TargetMenuItem &it : targetMenuItems())
        if (it.menu == menu && it.index == index)
            return &it;
    return nullptr;
}

const TargetMenuItem *targetMenuItemOf(const jobrecords::JobSettings &job)
{
    for (const TargetMenuItem &it : targetMenuItems()) {
        if (it.separator)
            continue;
        // A sound target is matched by its extension alone, since its format holds the sound word.
        if (job.targetIsAudio) {
            if (it.menu == TargetMenu::ToSound && it.ext == job.targetExt)
                return &it;
        } else if (it.menu != TargetMenu::ToSound && it.format == job.targetFormat
                   && it.ext.split(QLatin1Char('|')).contains(job.targetExt)) {
            return &it;
        }
    }
    return nullptr;
}

QString targetMenuCaption(const TargetMenuItem &item)
{
    using mdlMavrell::lng;
    if (item.separator)
        return {};
    switch (item.menu) {
    case TargetMenu::ToMpg:
    case TargetMenu::ToWmv:
    case TargetMenu::ToAvi: {
        QString text = item.captionText;
        // Built on each call, so the caption follows the text table's current entries.
        if (item.menu == TargetMenu::ToAvi && item.index == 4)
            text = QStringLiteral(" AVI  [") + lng[txt::VideoUnchanged] + QStringLiteral(" + MP3]");
        QString caption = lng[txt::ChooseVideoToConvert] + text;
        if (item.recommended)
            caption += QStringLiteral("  ") + lng[txt::Recommended];
        return caption;
    }
    case TargetMenu::ToSound: return lng[txt::ChooseFileToAudio] + item.captionText;
    // lng's entry is copied first because replace changes the string it is called on.
    case TargetMenu::ToChangeVol: return QString(lng[txt::ChooseFileForVolume]).replace(QStringLiteral("aaa"), item.captionText);
    case TargetMenu::ToCut: return QString(lng[txt::ChooseFileToCut]).replace(QStringLiteral("aaa"), item.captionText);
    case TargetMenu::ToFix: return QString(lng[txt::ChooseFileToRepair]).replace(QStringLiteral("aaa"), item.captionText);
    }
    return {};
}

QString cutFormatCaption(const QString &caption, int back)
{
    // Positions count from 1 here, as the captions' rules are written.
    const int open = int(caption.indexOf(QLatin1Char('['))) + 1;
    // For " AVI  [XviD + MP3]" alone, open is 7 and close is 18. With back 6, s is 1, and mid(0,
    // 18) returns the whole caption. A text before it shifts all three positions alike, and the
    // "Recommended" text after ']' is left out.
    const int close = int(caption.indexOf(QLatin1Char(']'))) + 1;
    // Without '[', s is negative and the result is empty.
    const int s = open == 0 ? -back : open - back;
    if (close > 0 && s >= 1 && close > s)
        return caption.mid(s - 1, close - s + 1);
    return {};
}

std::optional<TargetChoice> targetChoice(TargetMenu menu, int index, const QString &caption)
{
    const TargetMenuItem *item = findTargetMenuItem(menu, index);
    if (!item || item->separator)
        return std::nullopt;
    TargetChoice c;
    c.ext = item->ext;
    switch (menu) {
    case TargetMenu::ToMpg:
    case TargetMenu::ToWmv:
    case TargetMenu::ToAvi:
        c.format = item->format;
        // An empty caption falls back to the item's built caption, so the cut follows the same
        // rule.
        c.formatCaption = cutFormatCaption(caption.isEmpty() ? targetMenuCaption(*item) : caption, item->back);
        break;
    case TargetMenu::ToSound:
        // The sound word, a space and the format: the same string serves as both the kind name and
        // the caption.
        c.format = mdlMavrell::lng[txt::AudioWord] + QLatin1Char(' ') + item->format;
        c.formatCaption = c.format;
        c.audioTarget = true;
        break;
    default:
        // Copy menus keep the kind name and leave formatCaption empty.
        c.format = item->format;
        break;
    }
    return c;
}

} // namespace engine
