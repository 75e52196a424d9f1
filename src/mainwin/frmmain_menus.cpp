// The main window's popup menus: the source button's target menu, the target button's
// menu, the language and help popups of the title bar.
#include "mainwin/frmmain.h"

#include "controls/stylebutton.h"
#include "core/commdialog.h"
#include "core/fileobject.h"
#include "core/mdlmavrell.h"
#include "core/toolpaths.h"
#include "core/userprompts.h"
#include "coregui/desktop.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDir>
#include <QMenu>

using namespace mdlMavrell;

// Builds every popup menu and keeps each action in its member. It must run before connectCommands,
// which connects mnuToPlay, mnuToPlay2 and mnuTargetFile, so that call comes last, once those
// actions exist.
void FrmMain::buildMenus()
{
    // Each menu and action made by these two helpers carries its member's name as its object name,
    // and the helper-made actions also use that name as their first text.
    auto menu = [this](const char *name) {
        auto *m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto action = [](QMenu *m, const char *name) {
        QAction *a = m->addAction(QString::fromLatin1(name));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };

    // ---- Source button: play entry points and every target ----
    mnuSrcType = menu("mnuSrcType");
    mnuToPlay[0] = action(mnuSrcType, "mnuToPlay0");
    mnuToPlay[1] = action(mnuSrcType, "mnuToPlay1");
    mnuSrcType->addSeparator();
    mnuToEncode = menu("mnuToEncode");
    mnuToEncodeMusic = menu("mnuToEncodeMusic");
    mnuToChangeVol = menu("mnuToChangeVol");
    mnuToCut = menu("mnuToCut");
    mnuToFix = menu("mnuToFix");
    mnuSrcType->addMenu(mnuToEncode);
    mnuSrcType->addMenu(mnuToEncodeMusic);
    mnuSrcType->addSeparator();
    mnuSrcType->addMenu(mnuToChangeVol);
    mnuSrcType->addMenu(mnuToCut);
    mnuSrcType->addMenu(mnuToFix);
    mnuSrcType->addSeparator();
    mnuToScreenshot = action(mnuSrcType, "mnuToScreenshot");

    using engine::TargetMenu;
    // Maps each target kind to the list that stores its actions and the submenu that shows them.
    // Mpg, Wmv and Avi all land in mnuToEncode. An unmapped kind gives two nulls, and the loop
    // skips that item.
    auto arrayOf = [this](TargetMenu m) -> std::pair<QList<QAction *> *, QMenu *> {
        switch (m) {
        case TargetMenu::ToMpg: return {&mnuSrcIsFileToMpg, mnuToEncode};
        case TargetMenu::ToWmv: return {&mnuSrcIsFileToWmv, mnuToEncode};
        case TargetMenu::ToAvi: return {&mnuSrcIsFileToAvi, mnuToEncode};
        case TargetMenu::ToSound: return {&mnuSrcIsFileToSound, mnuToEncodeMusic};
        case TargetMenu::ToChangeVol: return {&mnuSrcIsFileToChangeVol, mnuToChangeVol};
        case TargetMenu::ToCut: return {&mnuSrcIsFileToCut, mnuToCut};
        case TargetMenu::ToFix: return {&mnuSrcIsFileToFix, mnuToFix};
        }
        return {nullptr, nullptr};
    };
    // first and last remember the previous item's kind. A dividing line then goes between two
    // video kinds only where the kind changes, and never before the very first item.
    bool first = true;
    TargetMenu last = TargetMenu::ToMpg;
    for (const engine::TargetMenuItem &item : engine::targetMenuItems()) {
        auto [list, host] = arrayOf(item.menu);
        if (!list)
            continue;
        // The three video arrays share one submenu, divided by lines.
        if (!first && item.menu != last && host == mnuToEncode)
            host->addSeparator();
        first = false;
        last = item.menu;
        // Separator items are stored in the list too, so every position in the list lines up with
        // an item index.
        QAction *a = item.separator ? host->addSeparator() : host->addAction(item.controlName);
        a->setObjectName(item.controlName + QString::number(item.index));
        // Pads with nullptr so that an action's position equals its item.index. For example, items
        // with index 0 and 2 give [a0, nullptr, a2]. An index below the list's current size is
        // simply appended at the end, so the items are expected in rising index order.
        while (list->size() < item.index)
            list->append(nullptr);
        list->append(a);
        // Only real entries get a handler. Each handler captures its kind and index by value, so
        // targetMenu_Click learns which entry was chosen without looking the action up.
        if (!item.separator) {
            const TargetMenu m = item.menu;
            const int index = item.index;
            connect(a, &QAction::triggered, this, [this, m, index] { targetMenu_Click(m, index); });
        }
    }
    connect(mnuToScreenshot, &QAction::triggered, this,
            [this] { prompts::MsgBox(lng[txt::ScreenshotButtonsHint], prompts::Buttons::Ok, prompts::Icon::None, QStringLiteral("Mavrell"), this); });

    // ---- Target button ----
    mnuTarget = menu("mnuTarget");
    mnuToPlay2 = action(mnuTarget, "mnuToPlay2");
    mnuTarget->addSeparator();
    mnuTargetFile = action(mnuTarget, "mnuTargetFile");
    mnuTarget->addSeparator();
    mnuTargetDir = menu("mnuTargetDir");
    mnuTarget->addMenu(mnuTargetDir);
    // The two default-folder entries are made checkable but not grouped. mnuTargetDefDir_Click
    // keeps exactly one of them checked by hand, and entry 0 starts checked.
    for (int i = 0; i < 2; ++i) {
        mnuTargetDefDir[size_t(i)] = action(mnuTargetDir, i == 0 ? "mnuTargetDefDir0" : "mnuTargetDefDir1");
        mnuTargetDefDir[size_t(i)]->setCheckable(true);
        connect(mnuTargetDefDir[size_t(i)], &QAction::triggered, this, [this, i] { mnuTargetDefDir_Click(i); });
    }
    mnuTargetDefDir[0]->setChecked(true);

    // ---- Language popup (its captions are the languages' own names) ----
    mnuLanguage = menu("mnuLanguage");
    mnuLanguage->setTitle(QStringLiteral("Language"));
    mnuLngEN = mnuLanguage->addAction(QStringLiteral("English"));
    mnuLngTW = mnuLanguage->addAction(QStringLiteral("Chinese (Traditional)"));
    mnuLngGB = mnuLanguage->addAction(QStringLiteral("Chinese (Simplified)"));
    mnuLngEN->setObjectName(QStringLiteral("mnuLngEN"));
    mnuLngTW->setObjectName(QStringLiteral("mnuLngTW"));
    mnuLngGB->setObjectName(QStringLiteral("mnuLngGB"));
    for (QAction *a : {mnuLngEN, mnuLngTW, mnuLngGB})
        a->setCheckable(true);
    connect(mnuLngEN, &QAction::triggered, this, [this] { mnuLngEN_Click(); });
    connect(mnuLngTW, &QAction::triggered, this, [this] { mnuLngTW_Click(); });
    connect(mnuLngGB, &QAction::triggered, this, [this] { mnuLngGB_Click(); });

    // ---- Help popup ----
    mnuMainHelp = menu("mnuMainHelp");
    mnuMoney = action(mnuMainHelp, "mnuMoney");
    mnuNotice = action(mnuMainHelp, "mnuNotice");
    mnuBlog = action(mnuMainHelp, "mnuBlog");
    mnuHelp = action(mnuMainHelp, "mnuHelp");
    mnuMainHelp->addSeparator();
    mnuVerNote = action(mnuMainHelp, "mnuVerNote");
    mnuLearn = action(mnuMainHelp, "mnuLearn");
    mnuUpdate = action(mnuMainHelp, "mnuUpdate");
    mnuMainHelp->addSeparator();
    mnuDownloadFamily = menu("mnuDownloadFamily");
    mnuMainHelp->addMenu(mnuDownloadFamily);
    // Both download lists get as many actions as their arrays hold, each with empty text and a
    // numbered object name.
    for (size_t i = 0; i < mnuDlFamilyNew.size(); ++i) {
        mnuDlFamilyNew[i] = mnuDownloadFamily->addAction(QString());
        mnuDlFamilyNew[i]->setObjectName(QStringLiteral("mnuDlFamilyNew%1").arg(i));
    }
    mnuDownloadFamily->addSeparator();
    for (size_t i = 0; i < mnuDlFamily.size(); ++i) {
        mnuDlFamily[i] = mnuDownloadFamily->addAction(QString());
        mnuDlFamily[i]->setObjectName(QStringLiteral("mnuDlFamily%1").arg(i));
    }
    mnuMainHelp->addSeparator();
    mnuAbout = action(mnuMainHelp, "mnuAbout");
    mnuCoopAds = action(mnuMainHelp, "mnuCoopAds");
    connect(mnuHelp, &QAction::triggered, this, &FrmMain::mnuHelp_Click);
    connectLinksAndHover();
    connectCommands();
}

namespace {

// Where a button's menu opens: at the pointer, when a click on the button opened it; under
// the button, when the keyboard pressed it with the pointer elsewhere.
QPoint menuPlace(const QWidget *button)
{
    // A mouse click leaves the pointer inside the button, so the menu opens at the pointer. When a
    // key press opens it with the pointer outside, the menu opens at the button's lower-left
    // corner, mapped to screen coordinates.
    const QPoint pointer = QCursor::pos();
    return button->rect().contains(button->mapFromGlobal(pointer)) ? pointer
                                                                    : button->mapToGlobal(QPoint(0, button->height()));
}

} // namespace

void FrmMain::cmdInput_Click()
{
    // No menu opens while busyGuard holds or while the Stop button (cmdEncode[1]) is shown.
    if (busyGuard() || !cmdEncode[1]->isHidden())
        return;
    QString src = lblInput->text();
    // Whether the source exists is checked each time the menu opens, so "play source" is enabled
    // only for a file that is there now.
    mnuToPlay[1]->setEnabled(fileObject().FileExists(src));
    mnuSrcType->popup(menuPlace(cmdInput));
}

void FrmMain::cmdOutput_Click()
{
    if (busyGuard() || !cmdEncode[1]->isHidden())
        return;
    closePlayerWindow();
    QString dst = lblOutput->text();
    mnuToPlay2->setEnabled(fileObject().FileExists(dst));
    mnuTarget->popup(menuPlace(cmdOutput));
}

void FrmMain::mnuTargetDefDir_Click(int index)
{
    // Going back to entry 0 leaves mnuTargetDefDir1Tag alone, so the folder chosen earlier is
    // still offered under entry 1.
    if (index == 0) {
        mnuTargetDefDir[0]->setChecked(true);
        mnuTargetDefDir[1]->setChecked(false);
        return;
    }
    // Entry 1 is checked before the dialog opens. If the user cancels, chosen is empty, neither
    // branch below runs, and entry 1 stays checked with its previous folder.
    mnuTargetDefDir[0]->setChecked(false);
    mnuTargetDefDir[1]->setChecked(true);
    CommDialog &dlg = commDialog();
    dlg.hwndOwner = this;
    dlg.DialogTitle = lng[txt::ChooseDefaultFolder];
    dlg.InitDir = mnuTargetDefDir1Tag;
    // Whatever the dialog leaves as the current directory, the one from before is put back
    // afterwards, with a trailing slash.
    const QString remembered = QDir::currentPath();
    const QString chosen = dlg.ShowDir(false);
    // Every target is named in this folder and goes into a command line: a folder that
    // cannot stand there is refused like such a file name, and the old folder stays.
    if (!chosen.isEmpty() && !Quotable(chosen)) {
        prompts::FileMsgBox(lng[UnquotableEntry(chosen)], chosen, this);
    } else if (!chosen.isEmpty()) {
        // The folder is stored with a trailing slash, and the entry's caption shows it after the
        // AlwaysSaveIn text.
        mnuTargetDefDir1Tag = AddSlash(chosen);
        mnuTargetDefDir[1]->setText(lng[txt::AlwaysSaveIn] + mnuTargetDefDir1Tag);
    }
    SetCurrentDir(AddSlash(remembered));
    // The dialog object is shared with other commands, so the title set here is cleared before
    // another command opens it.
    dlg.DialogTitle.clear();
}

void FrmMain::mnuHelp_Click()
{
    // The help file is handed to the shell only if it exists; otherwise the user gets the
    // missing-help message.
    QString path = helpPath;
    if (fileObject().FileExists(path))
        ShellOpen(path);
    else
        prompts::MsgBox(lng[txt::HelpFileMissing], prompts::Buttons::Ok, prompts::Icon::None, QStringLiteral("Mavrell"), this);
}
