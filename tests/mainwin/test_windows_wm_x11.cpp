// The main window and the windows it owns under a real window manager (openbox): the
// options dialog stays above the main window, which waits for it and cannot be closed
// meanwhile; the boxes the main window and the dialog own are transient for their
// owner; the main window and the dialog come back where they were; a plain click on the
// main window leaves it in place when the pointer moves on; a box or file dialog stacks
// above a player window kept on top, and stays above it when the player is clicked.
#include "core/mdlmavrell.h"
#include "mainwin/frmabout.h"
#include "mainwin/frmdevcmd.h"
#include "mainwin/frmdonation.h"
#include "mainwin/frmmain.h"
#include "mainwin/frmsplash.h"
#include "coregui/qtprompts.h"
#include "core/userprompts.h"
#include "options/frmoptions.h"
#include "player/frmplayer.h"
#include "player/playersettings.h"
#include "support/mediaprobe.h"
#include "support/scriptedprompts.h"
#include "support/testenv.h"
#include "support/windowmanager.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QtGui/qguiapplication_platform.h>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

using testenv::runX11Tool;

// The window w says it belongs to (WM_TRANSIENT_FOR), 0 for none.
WId transientFor(WId w)
{
    QString out;
    runX11Tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w), QStringLiteral("WM_TRANSIENT_FOR")},
               &out);
    const qsizetype at = out.indexOf(QLatin1String("# 0x"));
    return at < 0 ? 0 : out.mid(at + 2).trimmed().toULongLong(nullptr, 16);
}

// The window manager's stacking order, bottom first.
QList<WId> stacking()
{
    QString out;
    runX11Tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}, &out);
    QList<WId> ids;
    const qsizetype at = out.indexOf(QLatin1Char('#'));
    for (const QString &id : out.mid(at + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << id.trimmed().toULongLong(nullptr, 16);
    return ids;
}

bool above(const QWidget &upper, const QWidget &lower)
{
    const QList<WId> order = stacking();
    return order.indexOf(upper.winId()) > order.indexOf(lower.winId()) && order.contains(lower.winId());
}

// What a window manager sends for its close button or Alt+F4.
void askToClose(const QWidget &w)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11 && x11->connection());
    xcb_connection_t *c = x11->connection();
    auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(w.winId());
    ev.type = atom("WM_PROTOCOLS");
    ev.data.data32[0] = atom("WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, ev.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
}

bool clickAt(QPoint at)
{
    return runX11Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                  QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

class WindowsUnderAWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(wm.ready()) << "openbox is not installed or did not start";
        prog.activate();
    }
    void TearDown() override
    {
        if (frmOptionsLoaded() && frmOptions().isVisible())
            frmOptions().cmdOkCancel_Click(1);
        destroyFrmMain();
    }
    // The main window as the program starts it, on the screen and opaque.
    FrmMain &startMain()
    {
        FrmMain &main = frmMain();
        main.Form_Load();
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        unloadFrmSplash();
        return main;
    }
    testenv::WindowManager wm;
    testenv::ProgramDir prog;
    ScriptedPrompts prompts;
};

} // namespace

TEST_F(WindowsUnderAWindowManager, TheOptionsDialogStaysAboveTheMainWindowThatWaitsForIt)
{
    FrmMain &main = startMain();
    FrmOptions &dlg = frmOptions();
    dlg.showForSettings(QString());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(transientFor(dlg.winId()), main.winId());
    EXPECT_FALSE(main.isEnabled());

    // A click on the main window, where the dialog leaves it bare: the dialog stays
    // above it and gets the keyboard back.
    QPoint bare;
    for (const QPoint p : {main.geometry().topLeft() + QPoint(6, 6), main.geometry().bottomRight() - QPoint(6, 6),
                           main.geometry().bottomLeft() + QPoint(6, -6), main.geometry().topRight() + QPoint(-6, 6)})
        if (!dlg.frameGeometry().contains(p))
            bare = p;
    ASSERT_FALSE(bare.isNull());
    ASSERT_TRUE(clickAt(bare));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dlg; }, 3000));
    EXPECT_TRUE(above(dlg, main));

    // The window manager's close on the main window asks nothing while it waits.
    askToClose(main);
    QTest::qWait(300);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(dlg.isVisible());

    // The same close of the dialog is its Cancel.
    askToClose(dlg);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.isVisible(); }, 3000));
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
}

TEST_F(WindowsUnderAWindowManager, WhatTheMainWindowAndTheDialogOwnIsTransientForIt)
{
    FrmMain &main = startMain();
    FrmOptions &dlg = frmOptions();
    // A box shown, its owner read while it shows.
    auto ownerOf = [](QDialog &box) {
        box.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
        const WId owner = transientFor(box.winId());
        box.hide();
        return owner;
    };
    EXPECT_EQ(ownerOf(frmAbout(&main)), main.winId());
    unloadFrmAbout();
    EXPECT_EQ(ownerOf(frmMoney(&main)), main.winId());
    unloadFrmMoney();

    // The developer's review of a command line, shown modal by the encode step.
    WId reviewOwner = 0;
    prompts.windowActions.push_back([&](QDialog &w) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        reviewOwner = transientFor(w.winId());
    });
    FrmOutput::reviewCommand(&main, QStringLiteral("echo"));
    EXPECT_EQ(reviewOwner, main.winId());
    unloadFrmOutput();

    dlg.showForSettings(QString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(ownerOf(frmMoney(&dlg)), dlg.winId());
    unloadFrmMoney();
}

TEST_F(WindowsUnderAWindowManager, TheMainWindowAndTheDialogComeBackWhereTheyWere)
{
    const QPoint mainAt(200, 150), dialogAt(640, 120);
    FrmMain *main = &startMain();
    main->move(mainAt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->frameGeometry().topLeft() == mainAt; }, 3000));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        FrmOptions &dlg = frmOptions();
        dlg.showForSettings(QString());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        if (round == 0)
            dlg.move(dialogAt);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.frameGeometry().topLeft() == dialogAt; }, 3000))
            << dlg.frameGeometry().x() << "," << dlg.frameGeometry().y();
        dlg.cmdOkCancel_Click(1);
        ASSERT_TRUE(main->saveSettings());
        destroyFrmMain();
        main = &startMain();
        EXPECT_TRUE(QTest::qWaitFor([&] { return main->frameGeometry().topLeft() == mainAt; }, 3000))
            << main->frameGeometry().x() << "," << main->frameGeometry().y();
    }
}

TEST_F(WindowsUnderAWindowManager, AClickOnTheMainWindowLeavesItWhereItIsWhenThePointerMovesOn)
{
    const QPoint mainAt(200, 150);
    FrmMain &main = startMain();
    main.move(mainAt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.frameGeometry().topLeft() == mainAt; }, 3000));
    // A bare spot of the window: its left margin, beside the line of the processor's load.
    const QPoint spot =
        main.mapToGlobal(QPoint(main.lblEncodeEsti->x() / 2, main.lblEncodeEsti->geometry().center().y()));
    ASSERT_EQ(main.childAt(main.mapFromGlobal(spot)), nullptr);
    ASSERT_TRUE(clickAt(spot));
    QTest::qWait(300);
    for (const QPoint step : {QPoint(30, 20), QPoint(80, 60)}) {
        const QPoint to = spot + step;
        ASSERT_TRUE(runX11Tool(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())}));
        QTest::qWait(300);
    }
    const std::optional<QPoint> frame = testenv::frameCorner(main.winId());
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, mainAt) << frame->x() << "," << frame->y();
}

// With "Always on top" saved, the player window stays above the others; the file dialog
// of the main window's "Play a new file", a box it shows and the about and donation
// boxes open above the player all the same, modal, where they can be seen and answered.
// The real Qt dialogs, as the program shows them.
TEST_F(WindowsUnderAWindowManager, WhatTheMainWindowAsksStacksAboveAPlayerKeptOnTop)
{
    {
        QFile ini(playersettings::settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("TopMost=True\r\n");
    }
    FrmMain &main = startMain();
    FrmPlayer &player = frmPlayer();
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    ASSERT_TRUE(QTest::qWaitFor([&] { return above(player, main); }, 3000));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }, 3000));
    EXPECT_TRUE(above(player, main)) << "the player is not kept on top";

    prompts::install(nullptr);
    prompts::useQtDialogs();
    // What the user does; a box of the program's own is closed with a key, the others
    // are rejected once looked at.
    struct Ask {
        const char *what;
        std::function<void()> ask;
        const char *key;
    };
    const Ask asks[] = {
        {"play a new file", [&main] { main.mnuToPlay_Click(0); }, nullptr},
        {"message box",
         [&main] {
             prompts::MsgBox(QStringLiteral("A question"), prompts::Buttons::YesNo, prompts::Icon::Question, QString(), &main);
         },
         nullptr},
        {"about box", [&main] { main.mnuAbout_Click(); }, "Escape"},
        {"donation box", [&main] { main.mnuMoney_Click(); }, "Return"},
    };
    for (const Ask &a : asks) {
        SCOPED_TRACE(a.what);
        // The box is looked for on every round of the event loop until it shows: the
        // main window may run the loop for its own work before the box is made.
        QPointer<QWidget> box;
        bool modal = false, onTop = false, keySent = false, forced = false;
        QElapsedTimer seen, keyAt;
        QTimer look;
        look.setInterval(50);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget *shown = QApplication::activeModalWidget();
            if (!box) {
                if (!shown || !shown->isVisible())
                    return;
                box = shown;
                modal = box->isModal();
                seen.start();
            }
            if (!box->isVisible())
                return;
            if (!keySent) {
                // Placed by the window manager, and given the keyboard the key goes to.
                onTop = above(*box, player) && above(*box, main);
                if (!(onTop && box->isActiveWindow()) && seen.elapsed() < 5000)
                    return;
                if (a.key) {
                    keySent = runX11Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(a.key)});
                    keyAt.start();
                    return;
                }
            } else if (keyAt.elapsed() < 3000) {
                return;
            }
            // Not closed by the key: closed here, so that the test goes on.
            forced = a.key != nullptr;
            static_cast<QDialog *>(box.data())->reject();
        });
        look.start();
        a.ask();
        look.stop();
        EXPECT_TRUE(seen.isValid()) << "no box showed";
        EXPECT_TRUE(modal);
        EXPECT_TRUE(onTop) << "the box opened beneath the player or the main window";
        if (a.key) {
            EXPECT_TRUE(keySent && !forced) << a.key << " did not close the box";
        }
    }
    prompts::install(&prompts);
    unloadFrmPlayer();
}

// The about and donation boxes opened over a player kept on top: a click on the player,
// playing where the box leaves it bare, leaves the box above it, its Close button where
// it can be seen and clicked; a click there closes the box.
TEST_F(WindowsUnderAWindowManager, ABoxStaysAboveAPlayerKeptOnTopWhenThePlayerIsClicked)
{
    prog.silentPlayer();
    {
        QFile ini(playersettings::settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("TopMost=True\r\n");
    }
    FrmMain &main = startMain();
    main.move(100, 100);
    FrmPlayer &player = frmPlayer();
    showPlayerAndPlay(testenv::fixture(QStringLiteral("mpeg4.avi")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    ASSERT_TRUE(QTest::qWaitFor([&] { return above(player, main); }, 3000));

    struct Open {
        const char *what;
        std::function<void()> open;
    };
    const Open opens[] = {
        {"about box", [&main] { main.mnuAbout_Click(); }},
        {"donation box", [&main] { main.mnuMoney_Click(); }},
    };
    for (const Open &o : opens) {
        SCOPED_TRACE(o.what);
        enum class Step { Waiting, Moved, Clicked, Closing } step = Step::Waiting;
        QPointer<QDialog> box;
        QPushButton *close = nullptr;
        QPoint bare, placed;
        bool playing = false, stayedAbove = false, closeShown = false, forced = false;
        double closeMatch = 0;
        QElapsedTimer since;
        since.start();
        QTimer look;
        look.setInterval(50);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!box) {
                box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                close = box->findChild<QPushButton *>(QStringLiteral("cmdOK"));
                since.start();
            }
            if (!box->isVisible())
                return;
            if (since.elapsed() > 8000) {
                forced = true;
                box->reject();
                return;
            }
            switch (step) {
            case Step::Waiting:
                if (!(above(*box, player) && box->isActiveWindow()))
                    return;
                // The main window stopped the player as it opened the box: it plays again,
                // moved over the box's Close button, a part of it bare beside the box.
                player.mbPlay_Click();
                placed = box->frameGeometry().center();
                player.move(placed);
                step = Step::Moved;
                return;
            case Step::Moved: {
                if (player.frameGeometry().topLeft() != placed || !testenv::innerCorner(player.winId())
                    || player.myStatus != MPlayer::Playing)
                    return;
                playing = true;
                // A spot of the player no other window of ours covers.
                const QRect shown = player.geometry();
                bare = QPoint();
                for (int y = shown.bottom() - 10; y > shown.top() && bare.isNull(); y -= 20)
                    for (int x = shown.right() - 10; x > shown.left() && bare.isNull(); x -= 20) {
                        bool covered = false;
                        for (const QWidget *w : QApplication::topLevelWidgets())
                            covered |= w != &player && w != &main && w->isVisible() && w->frameGeometry().contains(QPoint(x, y));
                        if (!covered)
                            bare = QPoint(x, y);
                    }
                if (bare.isNull())
                    return;
                clickAt(bare);
                since.start();
                step = Step::Clicked;
                return;
            }
            case Step::Clicked: {
                if (since.elapsed() < 600)
                    return;
                stayedAbove = above(*box, player);
                // What the screen shows where the button is, against the button's own picture.
                const QImage screen = testenv::onScreen(close).convertToFormat(QImage::Format_RGB32);
                const QImage own = close->grab().toImage().convertToFormat(QImage::Format_RGB32);
                int same = 0;
                for (int y = 0; y < own.height() && y < screen.height(); ++y)
                    for (int x = 0; x < own.width() && x < screen.width(); ++x)
                        same += screen.pixel(x, y) == own.pixel(x, y);
                closeMatch = double(same) / double(own.width() * own.height());
                closeShown = closeMatch > 0.9;
                clickAt(close->mapToGlobal(close->rect().center()));
                step = Step::Closing;
                return;
            }
            case Step::Closing:
                return;  // closed by the click, or by the time limit above
            }
        });
        look.start();
        o.open();
        look.stop();
        EXPECT_TRUE(box.isNull() || !box->isVisible());
        EXPECT_TRUE(playing) << "the player did not play";
        EXPECT_TRUE(stayedAbove) << "the player went above the box";
        EXPECT_TRUE(closeShown) << "the Close button is covered: " << closeMatch;
        EXPECT_FALSE(forced) << "a click on the Close button did not close the box";
    }
    unloadFrmPlayer();
}
