// The options dialog's preview: starting and stopping the player tool, its transport
// buttons and big screen, the poll of its output, the time slider, the cut marks, the
// crop rectangle on the picture and the hover help. The rules are in
// frmoptions_preview.h; these handlers read the controls, apply them and write back.
#include "controls/stylebutton.h"
#include "core/devconsole.h"
#include "core/fileobject.h"
#include "core/mainwindowlink.h"
#include "core/mdlmavrell.h"
#include "core/numbertext.h"
#include "core/timetext.h"
#include "core/toolpaths.h"
#include "core/userprompts.h"
#include "coregui/drawing.h"
#include "coregui/jobstate.h"
#include "coregui/mousecodes.h"
#include "engine/keyframeprobe.h"
#include "engine/targetkinds.h"
#include "options/frmoptions.h"
#include "options/frmoptions_preview.h"
#include "options/numberedit.h"
#include "options/optionpieces.h"
#include "player/frmplayer.h"
#include "player/slaveprotocol.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <functional>

using mdlMavrell::lng;

namespace {

// Hands the events of the preview's controls to the dialog's handlers.
class PreviewEvents : public QObject {
public:
    // The filter holds no logic of its own: every event it sees goes to the handler, and the
    // handler's result decides whether Qt drops the event (true) or delivers it on (false).
    PreviewEvents(QObject *parent, std::function<bool(QObject *, QEvent *)> handler)
        : QObject(parent), handler_(std::move(handler))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override { return handler_(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> handler_;
};

// Formats seconds the way the range boxes show them, with one decimal; txtScope_LostFocus parses
// this same text back, so its whole-length test shares the boxes' rounding.
QString timeTenths(float seconds) { return mdlMavrell::FormatTime(seconds, 3, 1); }

// picPlayerTag holds either playTag or pauseTag; the transport handlers read it to choose between
// cmdPause and cmdFrameStep, and pass "is paused" to SendSlave.
const QString playTag = QStringLiteral("Play");
const QString pauseTag = QStringLiteral("Pause");
// Set on lblCut2Pic when continuous pictures are switched off; the next poll clears it, whether or
// not the tool reports a picture.
const QString nearStopTag = QStringLiteral("In Near Stop Screenshot");

} // namespace

// ---------------------------------------------------------------- wiring

void FrmOptions::connectPreview()
{
    connect(lblPlay, &StyleButton::Click, this, [this] { lblPlay_Click(); });
    connect(lblPause, &StyleButton::Click, this, [this] { lblPause_Click(); });
    connect(lblBackward, &StyleButton::Click, this, [this] { lblBackward_Click(); });
    connect(lblForward, &StyleButton::Click, this, [this] { lblForward_Click(); });
    connect(lbl2BigScreen, &StyleButton::Click, this, [this] { lbl2BigScreen_Click(); });
    // Only button code 1 takes a picture, and only on release.
    connect(lblSrceenshot, &StyleButton::MouseUp, this, [this](int button, int, float, float) {
        if (button == 1)
            lblSrceenshot_MouseUp();
    });
    // Cut-to-picture acts on the press, and only for button code 1.
    connect(lblCut2Pic, &StyleButton::MouseDown, this, [this](int button, int, float, float) {
        if (button == 1)
            lblCut2Pic_MouseDown();
    });
    // Both mark buttons share one handler; index 0 is the start mark and index 1 the end mark, as
    // setMarkTime reads them.
    for (int i = 0; i < 2; ++i)
        connect(lblMark[i], &StyleButton::Click, this, [this, i] { lblMark_Click(i); });
    connect(lblMarkDel, &StyleButton::Click, this, [this] { lblMarkDel_Click(); });
    // tmrCheck running is what every handler takes as "a preview is live"; its tick is the poll of
    // the tool's output.
    connect(&tmrCheck, &QTimer::timeout, this, [this] { tmrCheck_Timer(); });
    connect(&tmrSpecCheck, &QTimer::timeout, this, [this] { tmrSpecCheck_Timer(); });
    connect(&tmrWindowFrom, &QTimer::timeout, this, [this] { tmrWindowFrom_Timer(); });

    // The rectangle and the note lie on the picture but never take its mouse.
    shpCrop->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblPlayerNote->setAttribute(Qt::WA_TransparentForMouseEvents);

    // A single filter serves the picture, the knob, the track and both range boxes. It is created
    // without a parent and kept in previewEvents_.
    auto *events = new PreviewEvents(nullptr, [this](QObject *watched, QEvent *event) {
        const QEvent::Type t = event->type();
        // Mouse events are routed by watched object. The picture takes press, move and release;
        // the knob takes move and release; the track takes release only.
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease) {
            auto *m = static_cast<QMouseEvent *>(event);
            const QPointF at = m->position();
            if (watched == picPlayer) {
                if (t == QEvent::MouseButtonPress)
                    picPlayer_MouseDown(at.x(), at.y());
                else if (t == QEvent::MouseMove)
                    picPlayer_MouseMove(mousecodes::buttons(m->buttons()), at.x(), at.y());
                else
                    picPlayer_MouseUp();
                // Consumed, so Qt does no further handling of the picture's mouse.
                return true;
            }
            if (watched == imgSlider && t == QEvent::MouseMove) {
                imgSlider_MouseMove(mousecodes::buttons(m->buttons()), at.x());
                return true;
            }
            if (watched == imgSlider && t == QEvent::MouseButtonRelease) {
                imgSlider_MouseUp(mousecodes::button(m->button()), at.x());
                return true;
            }
            if (watched == imgSliderBG && t == QEvent::MouseButtonRelease) {
                imgSliderBG_MouseUp(mousecodes::button(m->button()), at.x());
                return true;
            }
            // Any other mouse event, such as a press on the knob or a move over the track, goes on
            // to Qt.
            return false;
        }
        // Focus and key events are handled only for the two range boxes; events of every other
        // watched object pass through.
        for (int i = 0; i < 2; ++i) {
            if (watched != txtScope[i])
                continue;
            if (t == QEvent::FocusOut) {
                // Another window taking the focus is no leaving of the box.
                const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
                // Only a focus loss of the box's own, such as a Tab or a click elsewhere in the
                // dialog, runs the range check.
                if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                    txtScope_LostFocus(i);
            } else if (t == QEvent::KeyPress) {
                // Enter checks the range; it does not confirm the dialog.
                auto *key = static_cast<QKeyEvent *>(event);
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    txtScope_LostFocus(i);
                    return true;
                }
                // Any other key is checked per character with rangeKeyAllowed; numberKeyRefused's
                // result decides whether the key is swallowed.
                return numberKeyRefused(*key, [](QChar c) { return preview::rangeKeyAllowed(c.unicode()); });
            }
        }
        return false;
    });
    // Installing the filter after the handler is built means no event reaches it half set up.
    for (QObject *o : {static_cast<QObject *>(picPlayer), static_cast<QObject *>(imgSlider),
                       static_cast<QObject *>(imgSliderBG), static_cast<QObject *>(txtScope[0]),
                       static_cast<QObject *>(txtScope[1])})
        o->installEventFilter(events);
    previewEvents_ = events;
}

// The tool draws in the big screen's picture while playerMode is above 0 and that window is
// loaded, and in the dialog's own picture otherwise. newPlay sets playerMode before it asks for
// the window id.
VideoSurface *FrmOptions::videoWindow()
{
    if (jobstate::previewState.playerMode > 0 && frmPlayerLoaded())
        return frmPlayer().picPlayer;
    return picPlayer;
}

// The mark buttons and the hover help treat an empty label on either side as "no running
// position".
bool FrmOptions::timeShown() const { return !lblCurTime->text().isEmpty() && !lblTotalTime->text().isEmpty(); }

void FrmOptions::placePlayerNote(const QString &note, bool atTop)
{
    // The whole note shows: it is broken into lines of the picture's width.
    const QFontMetrics metrics(lblPlayerNote->font());
    // frame is the label's own border, so the wrap width leaves that border plus 2 pixels. For
    // example, a 320-pixel picture and a label 324 wide with 320 of content give frame 4 and a
    // wrap width of 314.
    const int frame = lblPlayerNote->width() - lblPlayerNote->contentsRect().width();
    QString text = note;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lblPlayerNote->setText(preview::wrapNote(text, picPlayer->width() - frame - 2,
                                             [&](const QString &t) { return metrics.horizontalAdvance(t); }));
    // adjustSize fits the label to the wrapped text; the width is then capped at the picture's, so
    // an unbreakable word cannot push it wider.
    lblPlayerNote->adjustSize();
    const int w = std::min(lblPlayerNote->width(), picPlayer->width());
    lblPlayerNote->resize(w, lblPlayerNote->height());
    // The note is centred across the picture, and it sits either at the top (screenshot notes) or
    // centred down the picture. For example, a 320x240 picture with a 200x40 note gives x 60 and y
    // 100.
    const int x = (picPlayer->width() - w) / 2;
    const int y = atTop ? 0 : (picPlayer->height() - lblPlayerNote->height()) / 2;
    lblPlayerNote->move(x, y);
}

void FrmOptions::showPlayFailed()
{
    prompts::MsgBox(lng[txt::PlayingFailed], prompts::Buttons::Ok, prompts::Icon::None, QString(), this);
}

// ---------------------------------------------------------------- start and transport

void FrmOptions::newPlay(const QString &fnIn, float StartTime)
{
    // A preview that is already polling is not restarted here. A caller that wants a restart stops
    // tmrCheck first, as lbl2BigScreen_Click does.
    if (tmrCheck.isActive())
        return;
    // An empty name replays the source kept from the last start.
    if (!fnIn.isEmpty())
        previewSource = fnIn;
    const QString fn = previewSource;
    setStopDosIo(false, false);
    if (fn.isEmpty())
        return;
    // The name goes into the player's start line: one that cannot stand there plays nothing.
    if (!mdlMavrell::Quotable(fn)) {
        prompts::FileMsgBox(lng[mdlMavrell::UnquotableEntry(fn)], fn, this);
        return;
    }
    // While this is set, the transport, slider, mark, crop and range handlers ignore input.
    previewBusy = true;

    placePlayerNote(lng[txt::PlayingDots], false);
    lblPlayerNote->raise();
    lblPlayerNote->show();

    // The tool writes its screenshots into its current folder: the source's.
    const QString savedDir = QDir::currentPath();
    mdlMavrell::SetCurrentDir(fn, QDir::homePath());

    const QString tool = mdlMavrell::ToolPath(1);
    jobstate::previewState.previewAddOpts.clear();
    jobstate::previewState.previewVolumeOpt.clear();
    // The volume option is added only when the play volume's tag holds a value.
    if (!lblVolPlay->Tag().isEmpty())
        jobstate::previewState.previewVolumeOpt = QStringLiteral(" -volume ") + numbertext::number(numbertext::Val(lblVolPlay->Tag()));

    const QColor key(0x01, 0x02, 0x03);  // the colour the tool keys its picture to on X11
    // playerMode is 1 while the big screen is being set up and 2 once it is shown and placed.
    // Either value makes videoWindow return the big screen's picture, so the window id sent later
    // is the big screen's.
    if (lbl2BigScreen->ButtonState() == StyleButton::StateDown) {
        jobstate::previewState.playerMode = 1;
        FrmPlayer &big = frmPlayer();
        QPalette pal = big.picPlayer->palette();
        pal.setColor(QPalette::Window, key);
        big.picPlayer->setPalette(pal);
        big.lblFnName->setToolTip(fn);
        mdlIconVarne::DrawFileIcon(big.picAssIcon, fn, 4, 0, 16, 16);
        const QString caption = mdlMavrell::mainWindowLink() ? mdlMavrell::mainWindowLink()->settingsButtonCaption()
                                                             : QString();
        // The main window's settings-button caption fills the aaa placeholder; without a main
        // window link it is empty.
        big.lblFnName->setText(QString(lng[txt::PlayingTakenOver]).replace(QLatin1String("aaa"), caption.trimmed()));
        big.lblFnName->adjustSize();
        big.picHsb2->hide();
        big.picVolPos->hide();
        // The big screen reads and writes the dialog's play/pause tag through these callbacks, so
        // both windows keep one state.
        big.previewTag = [this] { return picPlayerTag; };
        big.setPreviewTag = [this](const QString &tag) { picPlayerTag = tag; };
        big.show();
        // Pending events run, so the window is on screen before its menus are set and it is
        // placed.
        QCoreApplication::processEvents();
        big.mnuOpen->setEnabled(false);
        big.mnuExplorer->setEnabled(false);
        big.mnuShowHideMain->setEnabled(false);
        const bool hasPicture = jobstate::sourceInfo.hasPicture();
        big.mnuKeepDef->setEnabled(hasPicture);
        big.mnuKeepWH->setEnabled(hasPicture);
        jobstate::previewState.playerMode = 2;
        placeBigScreen(big);
    } else {
        QPalette pal = picPlayer->palette();
        pal.setColor(QPalette::Window, key);
        picPlayer->setPalette(pal);
    }

    tmrCheckTag.clear();
    QString name = fn;
    // ani_gif makes readPoll read the output as an animated GIF's, using the source's frame count.
    // A name with a wildcard never gets it, even with a gif extension.
    if (!fn.contains(QLatin1Char('*'))
        && mdlMavrell::fileObject().GetExtensionName(name).toLower() == QLatin1String("gif"))
        tmrCheckTag = QStringLiteral("ani_gif");

    // getSubPara works on form_, so the controls are copied into it first and written back
    // afterwards.
    readForm();
    bool subFailed = false;
    const QString subtitles = opt::getSubPara(form_, subFailed, true);
    writeForm();

    // A start inside a source whose times begin at an offset (ASF): the tool's "-ss"
    // on such files lands early, so the seek is calibrated as a cut's start is.
    float seek = StartTime < 0 ? 0 : StartTime;
    if (seek > 0 && keyframeprobe::seeksScaled(jobstate::sourceInfo) && mdlMavrell::ToolExists(1))
        seek /= keyframeprobe::seekScale(jobstate::sourceInfo, seek,
                                         [&fn](float t) { return keyframeprobe::getKeyFrameTime(fn, t); });

    slaveprotocol::PreviewStart start;
    start.toolPath = tool;
    start.fileName = fn;
    start.srcFps = jobstate::sourceInfo.srcFps;
    start.srcLength = jobstate::sourceInfo.srcLength;
    start.subtitlePiece = subtitles;
    start.addOpts = jobstate::previewState.previewAddOpts;
    start.volumeOpt = jobstate::previewState.previewVolumeOpt;
    // The window id comes from videoWindow after playerMode is set, so the big screen gets the
    // picture when it is chosen.
    start.winId = static_cast<unsigned long long>(videoWindow()->winId());
    start.startSeconds = seek;
    start.demuxer = jobstate::sourceInfo.srcDemuxer;
    start.turn = jobstate::sourceInfo.srcTurn;
    bool show = false;
    const int started = mdlConsole::StartConsole(slaveprotocol::previewStartLine(start), this, show);
    QDir::setCurrent(savedDir);

    // On a failed start, the poll timer never starts and the failure note names the tool path.
    if (started != mdlConsole::startOk) {
        // Nothing runs to poll: the preview area says so at once, naming the tool.
        setStopDosIo(true, false);
        placePlayerNote(lng[txt::PlayingFailed] + QStringLiteral("\n") + tool, false);
        lblPlayerNote->raise();
        lblPlayerNote->show();
        return;
    }

    // The picture box is the tool's while it draws there: Qt paints nothing over it.
    // A source without a picture leaves it to Qt, so that no note stays behind.
    videoWindow()->setToolDraws(jobstate::sourceInfo.hasPicture());
    // The timer starts before the tag is set to playTag; from here on, the transport handlers see
    // a live preview.
    tmrCheck.start();
    picPlayerTag = playTag;
    adjustVideoLoc();
    // The length is rounded half-even to whole seconds, so 125.5 shows as 126 and 124.5 as 124. A
    // length of 0 or below shows the calculating text instead.
    lblTotalTime->setText(jobstate::sourceInfo.srcLength > 0
                              ? mdlMavrell::FormatTime(float(numbertext::roundHalfEven(jobstate::sourceInfo.srcLength)), 3, 0)
                              : lng[txt::Calculating]);
    picTime->show();
    // previewBusy is cleared only at the end of this path.
    tmrSpecCheck.start();
    previewBusy = false;
}

// One shot: it stops itself on its first tick and then sets the console's title.
void FrmOptions::tmrSpecCheck_Timer()
{
    tmrSpecCheck.stop();
    mdlConsole::SetConsoleTitle(QStringLiteral("Mavrell - Player"));
}

// When nothing is running, playback starts from 0. When running and paused, cmdPause resumes play.
// When already playing, nothing is sent.
void FrmOptions::lblPlay_Click()
{
    if (previewBusy)
        return;
    if (!tmrCheck.isActive()) {
        newPlay(previewSource, 0);
        return;
    }
    if (picPlayerTag == pauseTag) {
        mdlConsole::SendSlave(slaveprotocol::cmdPause, true);
        picPlayerTag = playTag;
    }
}

// When nothing is running, playback starts and pauses on the first frame. When playing, it pauses.
// When paused, it steps one frame.
void FrmOptions::lblPause_Click()
{
    if (previewBusy)
        return;
    if (!tmrCheck.isActive()) {
        // Starts and stays on the first frame.
        newPlay(previewSource, 0);
        if (tmrCheck.isActive()) {
            // Right after a start the tag is playTag, so the step is sent as not paused, and only
            // then is the tag set to paused.
            mdlConsole::SendSlave(slaveprotocol::cmdFrameStep, picPlayerTag == pauseTag);
            picPlayerTag = pauseTag;
        }
    } else if (picPlayerTag == playTag) {
        mdlConsole::SendSlave(slaveprotocol::cmdPause, false);
        picPlayerTag = pauseTag;
    } else {
        // Pause while paused steps one frame.
        mdlConsole::SendSlave(slaveprotocol::cmdFrameStep, true);
    }
}

// Ten seconds back, as a relative seek in seconds (type 0).
void FrmOptions::lblBackward_Click()
{
    if (!previewBusy)
        seekPlay(-10, 0, true, true);
}

// Ten seconds forward, as a relative seek in seconds (type 0).
void FrmOptions::lblForward_Click()
{
    if (!previewBusy)
        seekPlay(10, 0, true, true);
}

void FrmOptions::lbl2BigScreen_Click()
{
    if (previewBusy)
        return;
    // The restart begins two seconds before the current position, floored at 0. At 40 s it
    // restarts at 38; at 1.5 s it restarts at 0.
    float restart = jobstate::previewState.previewPos - 2;
    if (restart < 0)
        restart = 0;
    // The knob stays where it is while the preview starts again.
    imgSlider->setProperty("Tag", QStringLiteral("3"));
    // The timer must be stopped first; otherwise newPlay sees a live preview and returns without
    // restarting.
    tmrCheck.stop();
    newPlay(previewSource, restart);
}

void FrmOptions::lblSrceenshot_MouseUp()
{
    if (previewBusy || isAudioOnlySource(jobstate::sourceInfo))
        return;
    // A single picture is requested only once a time is shown and continuous pictures are off.
    // With no preview running, the user is asked to play first. A preview that is running but
    // shows no time yet gets nothing.
    if (!lblCurTime->text().isEmpty()) {
        if (lblCut2Pic->ButtonState() != StyleButton::StateDown)
            mdlConsole::SendSlave(slaveprotocol::screenshot(false), picPlayerTag == pauseTag);
    } else if (!tmrCheck.isActive()) {
        prompts::MsgBox(lng[txt::PlayMediaFirst], prompts::Buttons::Ok, prompts::Icon::None, QString(), this);
    }
}

void FrmOptions::lblCut2Pic_MouseDown()
{
    if (previewBusy || isAudioOnlySource(jobstate::sourceInfo))
        return;
    // The button's state after the press tells whether continuous pictures are being switched on
    // (down) or off.
    if (lblCut2Pic->ButtonState() == StyleButton::StateDown) {
        if (!tmrCheck.isActive()) {
            // Without a running preview, the button is pushed back up and repainted before the
            // message box appears.
            lblCut2Pic->setButtonState(StyleButton::StateUp);
            QCoreApplication::processEvents();
            prompts::MsgBox(lng[txt::PlayMediaFirst], prompts::Buttons::Ok, prompts::Icon::None, QString(), this);
            return;
        }
        // Continuous pictures need moving playback, so a paused preview is resumed first.
        if (picPlayerTag == pauseTag) {
            mdlConsole::SendSlave(slaveprotocol::cmdPause, true);
            picPlayerTag = playTag;
        }
        if (!lblCurTime->text().isEmpty())
            mdlConsole::SendSlave(slaveprotocol::screenshot(true), picPlayerTag == pauseTag);
        return;
    }
    // Switched off: without a running preview there is nothing to switch off.
    if (!tmrCheck.isActive())
        return;
    // The tag makes the poll announce the next reported picture as continuous, and it is cleared
    // by that poll.
    lblCut2Pic->setTag(nearStopTag);
    mdlConsole::SendSlave(slaveprotocol::screenshot(true), picPlayerTag == pauseTag);
    // Switching off leaves the preview paused at the last picture.
    if (picPlayerTag == playTag) {
        mdlConsole::SendSlave(slaveprotocol::cmdPause, false);
        picPlayerTag = pauseTag;
    }
}

// ---------------------------------------------------------------- the poll

void FrmOptions::setStopDosIo()
{
    // An open range (start mark without an end) is closed at the current position before the
    // preview stops.
    if (tmrCheck.isActive() && !lblMark[0]->Tag().isEmpty() && lblMark[1]->Tag().isEmpty())
        lblMark_Click(1);
    setStopDosIo(false, false);
}

void FrmOptions::tmrCheck_Timer()
{
    using namespace mdlMavrell;
    QString s;
    // The output gathered since the last poll is parsed once; readPoll needs the GIF flag, the
    // source's start time, length and GIF frame count.
    mdlConsole::ReadConsole(s);
    const preview::PollRead r = preview::readPoll(s, tmrCheckTag == QLatin1String("ani_gif"), jobstate::sourceInfo.srcStartTime,
                                                  jobstate::sourceInfo.srcLength, jobstate::sourceInfo.gifFrames);
    if (r.hasPosition) {
        jobstate::previewState.previewPos = r.position;
        lblCurTime->setText(FormatTime(jobstate::previewState.previewPos, 3, 0));
    }

    // noteHeld_ is consumed here, so a held single-picture note survives exactly one extra poll.
    const bool held = noteHeld_;
    noteHeld_ = false;
    // While the index is being rebuilt, the time label is emptied and the note shows the progress
    // text followed by, for example, 42 %.
    if (r.indexPercent > 0) {
        lblCurTime->clear();
        placePlayerNote(lng[txt::RebuildingIndex] + numbertext::integer(r.indexPercent) + QStringLiteral(" %"), false);
        lblPlayerNote->raise();
        lblPlayerNote->show();
    } else if (lblCut2Pic->ButtonState() != StyleButton::StateDown && !lblCurTime->text().isEmpty() && !held) {
        lblPlayerNote->hide();
    }

    if (!r.screenshot.isEmpty()) {
        // Continuous means the pictures are still on, or have just been switched off (tag set).
        const bool continuous = lblCut2Pic->ButtonState() == StyleButton::StateDown || !lblCut2Pic->Tag().isEmpty();
        placePlayerNote((continuous ? lng[txt::SavingEveryPicture] : lng[txt::SavingSingleScreenshot]) + r.screenshot, true);
        lblPlayerNote->show();
        if (continuous) {
            lblCut2Pic->setTag(QString());
        } else {
            // A single picture's note stays for the next poll too, so it can be read.
            noteHeld_ = true;
        }
    } else if (!lblCut2Pic->Tag().isEmpty()) {
        // The tool reports no picture after continuous pictures were switched off: a
        // poll without a report ends the wait, or a later single picture would be
        // announced as a continuous one.
        lblCut2Pic->setTag(QString());
    }

    // endAction weighs the poll against the length, the last position and the source name; a
    // failure stops the preview and reports it.
    switch (preview::endAction(r, jobstate::sourceInfo.srcLength, jobstate::previewState.previewPos, previewSource)) {
    case preview::EndAction::Failed:
        setStopDosIo(true, false);
        showPlayFailed();
        break;
    case preview::EndAction::Stop:
        // A range left open ends where the play ended.
        if (!lblMark[0]->Tag().isEmpty() && lblMark[1]->Tag().isEmpty())
            lblMark_Click(1);
        setStopDosIo(true, false);
        break;
    case preview::EndAction::None: break;
    }

    // Only with console output shown: lines with _ or * become the command view. Empty reads are
    // counted and shown with their count, and the count resets on the next non-empty read.
    if (showDosOutput) {
        devconsole::Sink &sink = devconsole::current();
        if (s.contains(QLatin1Char('_')) || s.contains(QLatin1Char('*'))) {
            QString spec;
            for (const QString &part : s.split(QLatin1Char('\r')))
                if (part.contains(QLatin1Char('_')) || part.contains(QLatin1Char('*')))
                    spec += part + QStringLiteral("\r\n");
            sink.setCommand(spec);
        }
        if (s.isEmpty()) {
            ++emptyReads_;
            sink.setOutput(QStringLiteral("無內容 (") + numbertext::integer(emptyReads_) + QLatin1Char(')'));
        } else {
            emptyReads_ = 0;
            sink.setOutput(s);
        }
    }

    // The knob follows the position only when the slider has a scale and the left button is not
    // held over the knob.
    if (jobstate::previewState.secPerSliderUnit > 0) {
        const bool holding = (QApplication::mouseButtons() & Qt::LeftButton)
                             && QApplication::widgetAt(QCursor::pos()) == imgSlider;
        if (!holding) {
            // A non-zero Tag freezes the knob for that many polls: 3 becomes 2, then 1, then
            // empty. Once the tag is empty (0), the knob moves again if the position is above 0.
            const int frozen = int(numbertext::Val(imgSlider->property("Tag").toString()));
            if (frozen == 0 && jobstate::previewState.previewPos > 0) {
                imgSlider->move(preview::knobLeftFor(jobstate::previewState.previewPos, jobstate::previewState.secPerSliderUnit, imgSliderBG->x(), imgSlider->width()),
                                imgSlider->y());
            } else {
                const int left = frozen - 1;
                imgSlider->setProperty("Tag", left <= 0 ? QString() : numbertext::integer(left));
            }
        }
    }

    // An open range runs from the start mark to the position. A position behind the
    // mark (a restart from 0, a seek back) is no range drawn backwards: the mark stays
    // and the bar shows just the mark until the play passes it.
    if (!lblMark[0]->Tag().isEmpty() && lblMark[1]->Tag().isEmpty()) {
        // The start mark's seconds come from its tag, and the bar is redrawn on every poll while
        // the range is open.
        const float start = preview::markSeconds(lblMark[0]->Tag());
        setMarkLoc(start, std::max(start, jobstate::previewState.previewPos));
    }
}

// ---------------------------------------------------------------- slider and seeking

void FrmOptions::seekPlay(float seekValue, int seekType, bool inSeconds, bool allowSeek)
{
    using namespace mdlMavrell;
    // The preview is started if needed. If it still is not running, or the length is 0, the knob
    // goes back to its rest place and no seek is sent.
    if (!tmrCheck.isActive())
        lblPlay_Click();
    if (!tmrCheck.isActive() || jobstate::sourceInfo.srcLength == 0) {
        imgSlider->move(preview::knobRestLeft(imgSliderBG->x(), imgSlider->width()), imgSlider->y());
        return;
    }
    // A negative length, or allowSeek false, leaves the preview where it is.
    if (jobstate::sourceInfo.srcLength < 0 || !allowSeek)
        return;
    // seekCommand turns the value into the tool's seek, using seekType and, when inSeconds is
    // false, the seconds per slider unit.
    const QString command = preview::seekCommand(seekValue, seekType, inSeconds, jobstate::previewState.secPerSliderUnit, jobstate::sourceInfo.srcLength);
    const bool paused = picPlayerTag == pauseTag;
    mdlConsole::SendSlave(command, paused);
    if (paused) {
        // The paused picture shows the new place.
        mdlConsole::SendSlave(slaveprotocol::cmdFrameStep, true);
        QCoreApplication::processEvents();
        mdlConsole::SendSlave(slaveprotocol::cmdFrameStep, true);
    }
    // An immediate poll updates the time, the knob and any open range without waiting for the
    // timer.
    tmrCheck_Timer();
}

void FrmOptions::imgSlider_MouseMove(int button, double x)
{
    if (button != 1 || previewBusy)
        return;
    // x is relative to the knob, so this centres the knob under the pointer. For example, a knob
    // at 100 and 20 wide, with the pointer at 15, gives 100 + 15 - 10 = 105.
    const int left = int(numbertext::roundHalfEven(imgSlider->x() + x - imgSlider->width() / 2.0));
    if (preview::knobMoveAllowed(left, imgSliderBG->x(), imgSliderBG->width(), imgSlider->width()))
        imgSlider->move(left, imgSlider->y());
}

void FrmOptions::imgSlider_MouseUp(int button, double x)
{
    if (button != 1 || previewBusy)
        return;
    // The knob moves as on a drag; a spot the track does not allow ends the release with no seek.
    const int left = int(numbertext::roundHalfEven(imgSlider->x() + x - imgSlider->width() / 2.0));
    if (!preview::knobMoveAllowed(left, imgSliderBG->x(), imgSliderBG->width(), imgSlider->width()))
        return;
    imgSlider->setProperty("Tag", QStringLiteral("3"));
    // The knob is frozen for three polls, and the seek is the knob centre's offset along the track
    // in slider units. For example, left 105, width 20 and a track at 40 give 75.
    seekPlay(float(left + imgSlider->width() / 2.0 - imgSliderBG->x()), 2, false, true);
}

void FrmOptions::imgSliderBG_MouseUp(int button, double x)
{
    if (button != 1 || previewBusy)
        return;
    // Tag 0 lets the next poll move the knob to the new position at once.
    imgSlider->setProperty("Tag", QStringLiteral("0"));
    // x is already relative to the track, so it is sent as the slider-unit target.
    seekPlay(float(x), 2, false, true);
}

// ---------------------------------------------------------------- cut marks

void FrmOptions::lblMark_Click(int Index)
{
    // A mark needs a possible job, enabled range controls, a shown time and an enabled start box;
    // it takes the current preview position.
    if (previewBusy || engine::isJobImpossible(jobstate::sourceInfo, jobstate::jobSettings) || !lblScopeStr->isEnabled())
        return;
    if (!timeShown() || !txtScope[0]->isEnabled())
        return;
    setMarkTime(Index, jobstate::previewState.previewPos, false);
}

void FrmOptions::setMarkTime(int markIndex, float markSeconds, bool clearWhenWhole)
{
    // The marks are changed on a copy of both tags. When preview::setMarkTime refuses, both marks
    // are deleted instead.
    preview::Marks m{lblMark[0]->Tag(), lblMark[1]->Tag()};
    if (!preview::setMarkTime(m, markIndex, markSeconds, clearWhenWhole, jobstate::sourceInfo.srcLength)) {
        lblMarkDel_Click();
        return;
    }
    lblMark[0]->setTag(m.start);
    lblMark[1]->setTag(m.end);
    SetScopeNote();
    // The bar is drawn only when the end mark is set; a lone start mark is drawn by the poll.
    if (markIndex == 1)
        setMarkLoc(preview::markSeconds(m.start), preview::markSeconds(m.end));
}

void FrmOptions::setMarkLoc(float rangeStart, float rangeEnd)
{
    // scopeBar decides: Clear deletes the marks, and Show places the bar. Any other kind leaves
    // the bar as it was.
    const preview::ScopeBar bar =
        preview::scopeBar(rangeStart, rangeEnd, jobstate::previewState.secPerSliderUnit, imgSliderBG->x());
    if (bar.kind == preview::ScopeBar::Clear) {
        lblMarkDel_Click();
    } else if (bar.kind == preview::ScopeBar::Show) {
        shpScope->setGeometry(bar.left, shpScope->y(), bar.width, shpScope->height());
        shpScope->show();
    }
}

void FrmOptions::lblMarkDel_Click()
{
    if (previewBusy)
        return;
    lblMark[0]->setTag(QString());
    lblMark[1]->setTag(QString());
    shpScope->hide();
    SetScopeNote();
    // With no marks, the end box shows the whole length in the tenths the boxes use.
    txtScope[1]->setText(timeTenths(jobstate::sourceInfo.srcLength));
}

void FrmOptions::txtScope_LostFocus(int Index)
{
    // Before a message: a playing preview is paused so the user sees where it is.
    auto pauseForMessage = [this] {
        if (!lblCurTime->text().isEmpty() && picPlayerTag == playTag) {
            lblPause_Click();
            QCoreApplication::processEvents();
        }
    };
    if (!preview::isRangeTime(txtScope[Index]->text())) {
        pauseForMessage();
        prompts::MsgBox(preview::rangeTimeFormMessage(lng[txt::TimeFormWrong]), prompts::Buttons::Ok, prompts::Icon::None,
                        QString(), this);
        // The boxes show the stored marks again; the marks themselves stay.
        SetScopeNote();
        return;
    }
    // Nothing is stored until both boxes hold valid times.
    if (!preview::isRangeTime(txtScope[1 - Index]->text()))
        return;
    const float start = mdlMavrell::ParseTime(txtScope[0]->text());
    const float end = mdlMavrell::ParseTime(txtScope[1]->text());
    // The whole length as the box shows it (tenths) is no range either.
    const float whole = mdlMavrell::ParseTime(timeTenths(jobstate::sourceInfo.srcLength));
    if (start == 0 && (end == jobstate::sourceInfo.srcLength || end == whole) && shpScope->isHidden())
        return;
    // A valid range stores the start tag directly and sets the end through setMarkTime, with
    // clearWhenWhole true; that also draws the bar.
    if (end > start) {
        lblMark[0]->setTag(preview::markTag(start));
        setMarkTime(1, end, true);
        return;
    }
    // An end at or before the start pauses a playing preview, tells the user and shows the stored
    // marks again.
    pauseForMessage();
    prompts::MsgBox(lng[txt::MarkEndBeforeStart], prompts::Buttons::Ok, prompts::Icon::None, QString(), this);
    SetScopeNote();
}

// ---------------------------------------------------------------- crop rectangle

void FrmOptions::picPlayer_MouseDown(double x, double y)
{
    // Cropping needs the crop controls enabled. The press starts a drag in crop_, which holds the
    // rectangle, the drag and the visibility.
    if (previewBusy || !lblCropStr->isEnabled())
        return;
    preview::cropPress(crop_, x, y);
    shpCrop->setGeometry(crop_.rect);
    shpCrop->raise();
    shpCrop->show();
}

void FrmOptions::picPlayer_MouseMove(int button, double x, double y)
{
    if (previewBusy || !lblCropStr->isEnabled() || !crop_.dragging)
        return;
    // The picture's size goes to cropMove with the held button, so the rectangle is kept to the
    // picture.
    preview::cropMove(crop_, button == 1, x, y, picPlayer->width(), picPlayer->height());
    shpCrop->setGeometry(crop_.rect);
}

void FrmOptions::picPlayer_MouseUp()
{
    if (previewBusy || !lblCropStr->isEnabled() || !crop_.dragging)
        return;
    // cropRelease settles the rectangle against the picture and decides whether it stays visible.
    preview::cropRelease(crop_, picPlayer->width(), picPlayer->height());
    shpCrop->setVisible(crop_.visible);
}

// ---------------------------------------------------------------- hover help

void FrmOptions::tmrWindowFrom_Timer()
{
    // The hover timer stops itself once the dialog is hidden.
    if (!isVisible()) {
        tmrWindowFrom.stop();
        return;
    }
    hoverOver(QApplication::widgetAt(QCursor::pos()));
}

void FrmOptions::hoverOver(QWidget *under)
{
    // Nothing is done while the pointer stays over the same widget.
    if (under == lastHoverWindow_.data())
        return;
    // The control that owns the widget under the pointer: the nearest one with a row.
    QString control;
    // The walk goes up from the widget, stopping at the dialog, and takes the first object name
    // that has a help row.
    for (QWidget *w = under; w && w != this; w = w->parentWidget())
        if (preview::hasHoverRow(w->objectName())) {
            control = w->objectName();
            break;
        }
    // A widget whose ancestors do not include the dialog gives an empty control, so the help can
    // be cleared.
    bool inside = false;
    for (QWidget *w = under; w; w = w->parentWidget())
        inside = inside || w == this;
    if (!inside)
        control.clear();

    preview::HoverState st;
    st.audioOnlySource = isAudioOnlySource(jobstate::sourceInfo);
    st.jobImpossible = engine::isJobImpossible(jobstate::sourceInfo, jobstate::jobSettings);
    st.scopeEnabled = txtScope[0]->isEnabled();
    st.timesShown = timeShown();
    st.volumeButtonsShown = !lblVol[0]->isHidden();
    // The adjusters' enabled states go into HoverState in this order: volume, brightness,
    // contrast, hue, saturation.
    const QLabel *values[5] = {lblVolume, lblBrightness, lblContrast, lblHue, lblSaturation};
    for (int i = 0; i < 5; ++i)
        st.adjusterEnabled[i] = values[i]->isEnabled();
    const engine::TargetKind *kind = engine::targetKindOf(jobstate::jobSettings);
    // The subtitle hint applies only when the target kind is known, takes no subtitles and the
    // fifth tab mask is hidden.
    st.subtitleOnlyHint = kind && !kind->subtitles && picTabMask[4]->isHidden();

    // hoverHelp compares the control with the last one and says whether the note changes and to
    // what.
    const preview::HoverHelp help = preview::hoverHelp(control, lastHoverControl_, st);
    if (help.change)
        showNote(help.text);
    lastHoverWindow_ = under;
    lastHoverControl_ = control;
}
