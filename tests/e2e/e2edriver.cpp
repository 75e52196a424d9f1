/*
 * Drives the program from outside as a user would and reports each event on stdout as a "prefix:
 * text" line. runConversion checks the input files, builds a program folder whose plugins folder
 * links the external tools found on PATH, and installs an AnsweringPrompts that answers message
 * boxes from the --answer words and gives the source to the first open dialog. It then calls
 * drive: open the main window, pick a target-menu item, optionally fill the options dialog, click
 * Encode and wait. The exit code comes from reportResult, driverError or endedBySignal, after
 * tearDown has closed the forms.
 */
#include "e2edriver.h"

#include "controls/stylebutton.h"
#include "core/console.h"
#include "core/fileobject.h"
#include "core/mdlmavrell.h"
#include "core/numbertext.h"
#include "core/quitsignals.h"
#include "core/timetext.h"
#include "coregui/drawing.h"
#include "mainwin/frmmain.h"
#include "options/frmoptions.h"
#include "player/frmplayer.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace e2e {

// Flushes after every line so that lines reach a pipe in order and at once, not only when the
// process ends.
void out(const char *prefix, const QString &text)
{
    const QByteArray line = QByteArray(prefix) + ": " + oneLine(text).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- prompts

AnsweringPrompts::AnsweringPrompts(const QStringList &answers, const QString &source)
    : answers_(answers), source_(source)
{
    // The destructor installs nullptr, so this object must stay alive for as long as the program
    // can raise a prompt.
    prompts::install(this);
}

AnsweringPrompts::~AnsweringPrompts() { prompts::install(nullptr); }

// Each shown box is appended to boxes, which drive compares before and after entering settings.
// Only a question takes the next --answer word, so a one-button box never uses up a word meant for
// a later question. For example, with answers ["no"], an OK box and then a Yes/No box: the OK box
// gets OK with no word taken, and the Yes/No box gets "no". With no words left, word stays empty
// and answerFor gives the first affirmative button.
prompts::Answer AnsweringPrompts::message(const prompts::MessageRequest &request)
{
    // Ending on a signal, the program shows nothing and takes every box as closed.
    if (quitsignals::requested()) {
        // While ending, the box is neither added to boxes nor given a word.
        out("unshown", request.text);
        return prompts::closedAnswer(request.buttons);
    }
    boxes << request.text;
    out("box", request.text);
    QString word;
    if (isQuestion(request.buttons) && !answers_.isEmpty())
        word = answers_.takeFirst();
    const prompts::Answer a = answerFor(word, request.buttons);
    out("answer", answerName(a));
    return a;
}

// sourceDialogs counts the accepted open dialogs. Only the first Open request is accepted, with
// the source path and the filter index it asked for. Save requests and later opens come back as a
// default-constructed answer with no path. drive reads sourceDialogs to tell whether the chosen
// item asked for a file at all.
prompts::FileAnswer AnsweringPrompts::file(const prompts::FileRequest &request)
{
    prompts::FileAnswer a;
    // The target item's open dialog gets the source; any later dialog is cancelled.
    if (quitsignals::requested()) {
        out("dialog", request.title + QStringLiteral(" -> not shown while ending"));
    } else if (request.kind == prompts::FileRequest::Open && sourceDialogs == 0) {
        ++sourceDialogs;
        a.accepted = true;
        a.paths = {source_};
        a.filterIndex = request.filterIndex;
        out("dialog", request.title + QStringLiteral(" -> ") + source_);
    } else {
        out("dialog", request.title + QStringLiteral(" -> cancelled"));
    }
    return a;
}

// ---------------------------------------------------------------- program folder

ProgramFolder::ProgramFolder(const QString &given)
{
    // With no folder given, a QTemporaryDir owned by temporary_ is used, and it is removed with
    // this object. If it cannot be made, path_ stays empty and nothing else is set up.
    if (given.isEmpty()) {
        temporary_ = std::make_unique<QTemporaryDir>();
        if (!temporary_->isValid())
            return;
        path_ = temporary_->path();
    } else {
        path_ = QDir(given).absolutePath();
    }
    // If the plugins folder cannot be made, no links are created and missing_ stays empty.
    if (!QDir().mkpath(appDir() + QStringLiteral("plugins")))
        return;
    // Each tool found on PATH gets a symbolic link whose name ends in its 1-based place in this
    // array: mplayer 1, mencoder 2, ffmpeg 3. Tools that are not found are collected for
    // runConversion to report.
    const char *tools[] = {"mplayer", "mencoder", "ffmpeg"};
    for (int n = 1; n <= 3; ++n) {
        const QString name = QString::fromLatin1(tools[n - 1]);
        const QString found = QStandardPaths::findExecutable(name);
        if (found.isEmpty()) {
            missing_ << name;
            continue;
        }
        const QString link = appDir() + QStringLiteral("plugins/OrvexRes") + QString::number(n);
        // An existing link is kept, so a reused program folder keeps whatever it already links to.
        if (!QFileInfo::exists(link))
            QFile::link(found, link);
    }
}

// ---------------------------------------------------------------- menu items

QAction *findTargetItem(FrmMain &w, const QString &controlName, int index)
{
    // The control name is matched without regard to case against these seven action lists, and
    // index is the place in that list. For example, "mnuSrcIsFileToAvi" with index 2 gives the
    // third action of w.mnuSrcIsFileToAvi. An unknown name, an index out of range, or a null or
    // separator entry all give nullptr.
    const std::pair<const char *, QList<QAction *> *> arrays[] = {
        {"mnuSrcIsFileToMpg", &w.mnuSrcIsFileToMpg},
        {"mnuSrcIsFileToWmv", &w.mnuSrcIsFileToWmv},
        {"mnuSrcIsFileToAvi", &w.mnuSrcIsFileToAvi},
        {"mnuSrcIsFileToSound", &w.mnuSrcIsFileToSound},
        {"mnuSrcIsFileToChangeVol", &w.mnuSrcIsFileToChangeVol},
        {"mnuSrcIsFileToCut", &w.mnuSrcIsFileToCut},
        {"mnuSrcIsFileToFix", &w.mnuSrcIsFileToFix},
    };
    for (const auto &[name, list] : arrays) {
        if (controlName.compare(QLatin1String(name), Qt::CaseInsensitive) != 0)
            continue;
        if (index < 0 || index >= list->size())
            return nullptr;
        QAction *a = list->at(index);
        return a && !a->isSeparator() ? a : nullptr;
    }
    return nullptr;
}

namespace {

// Removes every '&' (the menu's mnemonic markers) before trimming, so captions compare as they are
// displayed.
QString plainCaption(const QAction *a)
{
    QString t = a->text();
    t.remove('&');
    return t.trimmed();
}

// Recurses into submenus and collects only leaf actions, in menu order. Submenu entries themselves
// are never collected.
void collectItems(QMenu *menu, QList<QAction *> &items)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (QMenu *sub = a->menu())
            collectItems(sub, items);
        else
            items << a;
    }
}

} // namespace

// An exact match of the trimmed caption (with case) wins over partial matches (without case). For
// example, "AVI" against items "AVI" and "AVI (DivX)" gives only the first. "avi" matches neither
// exactly, so both are returned, and drive reports the caption as fitting several items.
QList<QAction *> findTargetItemsByCaption(QMenu *menu, const QString &caption)
{
    QList<QAction *> all, exact, containing;
    collectItems(menu, all);
    const QString wanted = caption.trimmed();
    for (QAction *a : all) {
        const QString c = plainCaption(a);
        if (c == wanted)
            exact << a;
        else if (c.contains(wanted, Qt::CaseInsensitive))
            containing << a;
    }
    return exact.isEmpty() ? containing : exact;
}

// ---------------------------------------------------------------- the run

namespace {

// Ten minutes, used both for the source set-up and for the conversion.
constexpr int idleLimitMs = 10 * 60 * 1000;

// Lets the program work until done() holds, looking every 50 ms; false after limitMs.
bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        if (quitsignals::requested()) {
            // Every event loop is being left now: none of them can wait.
            QCoreApplication::processEvents();
            QThread::msleep(10);
            continue;
        }
        // The nested loop lets timers, signals and the program's own work run for up to 50 ms
        // before done() is checked again.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs events for ms milliseconds so that a window or popup just asked for has appeared before the
// next check.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Types text into a box as the user does: the old text selected and typed over.
// Key events carry only what a keyboard types directly; a text with other letters (a
// subtitle path in Chinese) goes in as a paste puts it, over the selection.
void typeInto(QLineEdit *box, const QString &text, bool pressEnter)
{
    box->setFocus();
    box->selectAll();
    // Typable means every character is ASCII, below 128.
    const bool typable = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; });
    // With empty text, Backspace deletes the selected old text and leaves the box empty.
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else if (typable)
        QTest::keyClicks(box, text);
    else
        box->insert(text);
    // Return commits a value in boxes that act on Enter. The size and time-range boxes are typed
    // this way.
    if (pressEnter)
        QTest::keyClick(box, Qt::Key_Return);
}

// Chooses a list item by its text, else by the number it starts with; an editable
// list that has no such item gets the value typed in. Returns a problem or "".
QString chooseInList(QComboBox *list, const QString &value, const QString &name)
{
    // MatchFixedString is an exact match without regard to case. Failing that, the items are
    // compared by numbertext::Val, but only when the value's number is above 0. Emitting activated
    // stands in for a user's pick, since setCurrentIndex alone does not emit it.
    if (!list->isEnabled())
        return name + QStringLiteral(" is disabled for this target");
    int index = list->findText(value, Qt::MatchFixedString);
    const double number = numbertext::Val(value);
    for (int i = 0; index < 0 && i < list->count(); ++i)
        if (number > 0 && numbertext::Val(list->itemText(i)) == number)
            index = i;
    if (index >= 0) {
        list->setCurrentIndex(index);
        emit list->activated(index);
        return QString();
    }
    // An editable list takes the value typed into its edit box, with no Enter.
    if (list->isEditable() && list->lineEdit()) {
        typeInto(list->lineEdit(), value, false);
        return QString();
    }
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return name + QStringLiteral(" has no item \"") + value + QStringLiteral("\" (items: ") + items.join(QStringLiteral("; "))
           + ')';
}

QString chooseSize(QComboBox *list, const QString &value)
{
    // For example, with 5 items: "2" picks the third item, and "9" is an error with no text
    // search. "640" picks the item whose text is "640" (without case), else the single item that
    // contains it; two or more containing items give an error listing each as "index=text".
    if (!list->isEnabled())
        return QStringLiteral("cboSize is disabled for this target");
    // A whole number is the item's place in the list; any other value its text, or
    // the one item that contains it.
    bool isIndex = false;
    int index = value.toInt(&isIndex);
    if (!isIndex || index < 0 || index >= list->count()) {
        index = isIndex ? -1 : list->findText(value, Qt::MatchFixedString);
        QList<int> hits;
        for (int i = 0; index < 0 && !isIndex && i < list->count(); ++i)
            if (list->itemText(i).contains(value, Qt::CaseInsensitive))
                hits << i;
        if (hits.size() == 1)
            index = hits[0];
    }
    if (index < 0) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << QString::number(i) + '=' + list->itemText(i);
        return QStringLiteral("cboSize has no single item \"") + value + QStringLiteral("\" (items: ")
               + items.join(QStringLiteral("; ")) + ')';
    }
    list->setCurrentIndex(index);
    emit list->activated(index);
    return QString();
}

// Chooses a list item by its place, as a click on it does.
QString chooseIndex(QComboBox *list, int index, const QString &name)
{
    if (!list->isEnabled())
        return name + QStringLiteral(" is disabled for this target");
    if (index < 0 || index >= list->count())
        return name + QStringLiteral(" has no item ") + QString::number(index);
    // As in chooseInList, activated is emitted so that handlers tied to a user's pick run.
    list->setCurrentIndex(index);
    emit list->activated(index);
    return QString();
}

QString click(QRadioButton *option, const QString &name)
{
    if (!option->isEnabled())
        return name + QStringLiteral(" is disabled for this target");
    // QAbstractButton::click sends the same signals a real click does, including toggling the
    // radio button.
    option->click();
    return QString();
}

QString typeBox(QLineEdit *box, const QString &text, const QString &name, bool pressEnter)
{
    if (!box->isEnabled())
        return name + QStringLiteral(" is disabled for this target");
    typeInto(box, text, pressEnter);
    return QString();
}

// Sets what the flags ask for, page by page as a user would; returns the first problem.
QString applySettings(FrmOptions &o, const Args &a)
{
    // failed stores the problem in p and is true when it is not empty, so each step returns the
    // first problem. Options that were not given are skipped.
    QString p;
    auto failed = [&p](QString problem) {
        p = std::move(problem);
        return !p.isEmpty();
    };
    if (!a.size.isEmpty() && failed(chooseSize(o.cboSize, a.size)))
        return p;
    if (!a.width.isEmpty() && failed(typeBox(o.txtSize[0], a.width, QStringLiteral("txtSize(0)"), true)))
        return p;
    if (!a.height.isEmpty() && failed(typeBox(o.txtSize[1], a.height, QStringLiteral("txtSize(1)"), true)))
        return p;
    if (!a.fps.isEmpty() && failed(chooseInList(o.cboFps, a.fps, QStringLiteral("cboFps"))))
        return p;
    if (!a.videoBitrate.isEmpty()
        && failed(chooseInList(o.cboVideoBitrate, a.videoBitrate, QStringLiteral("cboVideoBitrate"))))
        return p;
    if (a.noSound && failed(click(o.optAudio[1], QStringLiteral("optAudio(1)"))))
        return p;
    if (!a.audioBitrate.isEmpty()
        && failed(chooseInList(o.cboAudioBitrate, a.audioBitrate, QStringLiteral("cboAudioBitrate"))))
        return p;
    if (!a.sampleRate.isEmpty()
        && failed(chooseInList(o.cboAudioSample, a.sampleRate, QStringLiteral("cboAudioSample"))))
        return p;
    if (!a.audioDelay.isEmpty() && failed(typeBox(o.txtAudioDelay, a.audioDelay, QStringLiteral("txtAudioDelay"), false)))
        return p;
    // Only the first four border values are used; fewer values set only the first boxes.
    for (int i = 0; i < a.borders.size() && i < 4; ++i)
        if (failed(typeBox(o.txtExpand[i], a.borders[i], QStringLiteral("txtExpand(%1)").arg(i), false)))
            return p;
    if (a.volume) {
        // The adjuster moves 2 dB a click.
        const int clicks = (std::abs(*a.volume) + 1) / 2;
        StyleButton *button = o.imgVolume[*a.volume > 0 ? 1 : 0];
        if (clicks > 0 && !button->isEnabled())
            return QStringLiteral("imgVolume is disabled for this target");
        for (int i = 0; i < clicks; ++i)
            emit button->Click();
        if (*a.volume % 2 != 0)
            out("note", QStringLiteral("the volume moves in 2 dB steps: ") + o.lblVolume->text());
    }
    // The second optSub option is chosen first, then the subtitle's absolute path is typed into
    // txtSubFile.
    if (!a.subtitle.isEmpty()) {
        if (failed(click(o.optSub[1], QStringLiteral("optSub(1)"))))
            return p;
        if (failed(typeBox(o.txtSubFile, QFileInfo(a.subtitle).absoluteFilePath(), QStringLiteral("txtSubFile"), false)))
            return p;
    }
    if (a.subcp && failed(chooseIndex(o.cboSubcp, *a.subcp, QStringLiteral("cboSubcp"))))
        return p;
    if (a.rotate && failed(chooseIndex(o.cboRotate, *a.rotate, QStringLiteral("cboRotate"))))
        return p;
    if (!a.start.isEmpty() && failed(typeBox(o.txtScope[0], a.start, QStringLiteral("txtScope(0)"), true)))
        return p;
    if (!a.end.isEmpty() && failed(typeBox(o.txtScope[1], a.end, QStringLiteral("txtScope(1)"), true)))
        return p;
    // Typed times become the marks once the box is left.
    const bool startTaken = a.start.isEmpty() || mdlMavrell::ParseTime(a.start) == 0 || !o.lblMark[0]->Tag().isEmpty();
    const bool endTaken = a.end.isEmpty() || !o.lblMark[1]->Tag().isEmpty();
    if (!startTaken || !endTaken)
        return QStringLiteral("the options dialog did not take the typed time range (marks \"") + o.lblMark[0]->Tag()
               + QStringLiteral("\", \"") + o.lblMark[1]->Tag() + QStringLiteral("\")");
    return QString();
}

// Prints an error line and returns the DriverError exit code.
int driverError(const QString &message)
{
    out("error", message);
    return int(Exit::DriverError);
}

// A quit signal ends the driver as it ends the program: with 128 + the signal.
int endedBySignal()
{
    out("signal", QString::number(quitsignals::signalNumber()));
    // For example, signal 15 (SIGTERM) gives exit code 143.
    return 128 + quitsignals::signalNumber();
}

int reportResult(const QString &result)
{
    out("result", result);
    // Only "success" gives Success. "refused", "failure", "stopped" and "unchecked" all give
    // NotSuccess.
    return result == QLatin1String("success") ? int(Exit::Success) : int(Exit::NotSuccess);
}

void tearDown()
{
    // The player and options forms are closed and the console stopped before the main form is
    // destroyed. Each step runs only if that part exists.
    if (frmPlayerLoaded())
        unloadFrmPlayer();
    if (frmOptionsLoaded())
        unloadFrmOptions();
    mdlConsole::StopConsole();
    if (frmMainExists())
        destroyFrmMain();
}

int drive(const Args &args, AnsweringPrompts &answering)
{
    FrmMain &w = frmMain();
    // Form_Load runs before the window is shown, and settle lets it appear before the source
    // button is clicked.
    w.Form_Load();
    w.show();
    settle(50);

    // The source button pops up the target menu; the item is picked from it.
    emit w.cmdInput->Click();
    settle(20);
    if (!w.mnuSrcType->isVisible())
        return driverError(QStringLiteral("the source button showed no target menu"));
    QAction *item = nullptr;
    if (!args.caption.isEmpty()) {
        const QList<QAction *> hits = findTargetItemsByCaption(w.mnuSrcType, args.caption);
        // A caption that fits several items is an error. hits.value(0) gives nullptr when nothing
        // fits, which the check below reports.
        if (hits.size() > 1) {
            QStringList names;
            for (QAction *a : hits)
                names << plainCaption(a);
            w.mnuSrcType->hide();
            return driverError(QStringLiteral("the caption fits several items: ") + names.join(QStringLiteral("; ")));
        }
        item = hits.value(0);
    } else {
        item = findTargetItem(w, args.itemName, args.itemIndex);
    }
    if (!item) {
        w.mnuSrcType->hide();
        return driverError(QStringLiteral("no target-menu item ")
                           + (args.caption.isEmpty() ? args.itemName + ' ' + QString::number(args.itemIndex)
                                                     : '"' + args.caption + '"'));
    }
    if (!item->isEnabled() || !item->isVisible()) {
        w.mnuSrcType->hide();
        return driverError(QStringLiteral("the item \"") + plainCaption(item) + QStringLiteral("\" cannot be chosen"));
    }
    out("item", plainCaption(item));
    // A click on an item closes the menu before its handler runs.
    w.mnuSrcType->hide();
    // The item's handler asks for a file, which AnsweringPrompts::file answers with the source.
    // The wait lasts until the program is no longer busy.
    item->trigger();
    if (!waitUntil([&w] { return !w.isBusy(); }, idleLimitMs))
        return driverError(QStringLiteral("the source set-up did not end"));
    if (quitsignals::requested())
        return endedBySignal();
    if (answering.sourceDialogs == 0)
        return driverError(QStringLiteral("the item opened no file dialog"));
    const QString target = w.lblOutput->text();
    // An empty output label means the program turned the source down, which is reported as a
    // result rather than a driver error.
    if (target.isEmpty())
        return reportResult(QStringLiteral("refused"));
    out("target", target);

    if (args.openOptions) {
        emit w.cmdOpt->Click();
        settle(50);
        if (!frmOptionsLoaded() || !frmOptions().isVisible())
            return driverError(QStringLiteral("the settings button showed no options dialog"));
        FrmOptions &o = frmOptions();
        const qsizetype boxesBefore = answering.boxes.size();
        const QString problem = applySettings(o, args);
        // A message while the values are entered is the dialog refusing one of them (it
        // then keeps a value of its own): the program's answer, and not the job asked for.
        if (answering.boxes.size() > boxesBefore) {
            // The dialog is cancelled, and a problem is only noted, because the program's own
            // message is the result.
            emit o.cmdOkCancel[1]->Click();
            if (!problem.isEmpty())
                out("note", problem);
            return reportResult(QStringLiteral("refused"));
        }
        if (!problem.isEmpty()) {
            emit o.cmdOkCancel[1]->Click();
            return driverError(problem);
        }
        // If OK leaves the dialog open, a value was refused.
        emit o.cmdOkCancel[0]->Click();
        settle(20);
        if (quitsignals::requested())
            return endedBySignal();
        if (o.isVisible()) {
            // A setting was refused; the dialog stays open on it.
            emit o.cmdOkCancel[1]->Click();
            return reportResult(QStringLiteral("refused"));
        }
    }

    // Progress while the Stop button shows: each new value, at most a line a second.
    QString lastProgress;
    QElapsedTimer sincePrinted;
    QTimer progress;
    progress.setInterval(100);
    // Every 100 ms the progress text in picProgress->Tag is printed, but only while Stop shows,
    // only when it is non-empty and changed, and only a second or more after the last print.
    // sincePrinted is invalid until the first print, so the first value is printed at once.
    QObject::connect(&progress, &QTimer::timeout, [&] {
        if (w.cmdEncode[1]->isHidden() || (sincePrinted.isValid() && sincePrinted.elapsed() < 1000))
            return;
        const QString value = w.picProgress->Tag;
        if (!value.isEmpty() && value != lastProgress) {
            lastProgress = value;
            sincePrinted.start();
            out("progress", value);
        }
    });
    progress.start();

    // Stop, pressed once the Stop button shows after the given time.
    QTimer stop;
    stop.setInterval(100);
    QElapsedTimer sinceClick;
    // Fires once, when stopAfter seconds have passed since just before the Encode click and the
    // Stop button shows. For example, 2.5 gives 2500 ms. With -1 the timer is never started.
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (sinceClick.elapsed() < qint64(args.stopAfter * 1000) || w.cmdEncode[1]->isHidden())
            return;
        stop.stop();
        out("stop", QStringLiteral("pressed"));
        emit w.cmdEncode[1]->Click();
    });
    sinceClick.start();
    if (args.stopAfter >= 0)
        stop.start();

    // Both timers fire inside waitUntil's nested event loops. They are stopped before the lambdas'
    // local captures go out of scope.
    emit w.cmdEncode[0]->Click();
    const bool ended = waitUntil([&w] { return !w.isBusy(); }, idleLimitMs);
    progress.stop();
    stop.stop();
    if (!ended)
        return driverError(QStringLiteral("the conversion did not end"));

    const encodeflow::StageResult &r = w.lastEncode;
    // A job refused before the run gave its command to no tool.
    if (!r.command.isEmpty() && !r.problem.entry)
        out("cmd", r.command);
    // The Outcome NotRun keeps the result "refused".
    QString result = QStringLiteral("refused");
    switch (r.outcome) {
    case encodeflow::Outcome::Succeeded: result = QStringLiteral("success"); break;
    case encodeflow::Outcome::Failed: result = QStringLiteral("failure"); break;
    case encodeflow::Outcome::Stopped: result = QStringLiteral("stopped"); break;
    case encodeflow::Outcome::Unchecked: result = QStringLiteral("unchecked"); break;
    case encodeflow::Outcome::NotRun: break;
    }
    // The result line is still printed, but the exit code follows the signal.
    if (quitsignals::requested()) {
        out("result", result);
        return endedBySignal();
    }
    return reportResult(result);
}

} // namespace

int runConversion(const Args &args)
{
    const QFileInfo src(args.source);
    // Both input files are checked before any folder or window is made.
    if (!src.isFile())
        return driverError(QStringLiteral("no source file ") + args.source);
    if (!args.subtitle.isEmpty() && !QFileInfo(args.subtitle).isFile())
        return driverError(QStringLiteral("no subtitle file ") + args.subtitle);

    ProgramFolder folder(args.programFolder);
    if (!folder.isValid())
        return driverError(QStringLiteral("cannot make a temporary program folder"));
    out("program", folder.appDir());
    for (const QString &tool : folder.missingTools())
        out("note", QStringLiteral("tool not found on PATH: ") + tool);
    // These globals are set before drive first calls frmMain(). tempDir gets a trailing slash from
    // AddSlash.
    mdlMavrell::appDir = folder.appDir();
    mdlMavrell::tempDir = mdlMavrell::AddSlash(QDir::tempPath());

    // answering is declared after folder and destroyed before it, and tearDown runs while
    // answering is still installed, so boxes raised while closing are still answered.
    AnsweringPrompts answering(args.answers, src.absoluteFilePath());
    const int rc = drive(args, answering);
    tearDown();
    return rc;
}

} // namespace e2e
