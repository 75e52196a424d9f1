// The keyboard on a real X server without a window manager, where nobody hands it on:
// the main window takes it when the program starts, and again when the options dialog
// closes with Escape or Enter or the player window closes, so keys work without a click; the
// player window opened from it takes it; Enter and Space press the dialog's button that
// has the keyboard, which shows it; Escape that closes a list
// of the dialog leaves it in the list's box. Keys and clicks go through the X server.
#include "mainwin/conversionwindow.h"

#include "controls/orvextab.h"
#include "mainwin/frmsplash.h"
#include "player/frmplayer.h"
#include "support/windowmanager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

using namespace conversiontest;

namespace {

// The window the X server sends the keys to.
WId keyboardWindow()
{
    QString out;
    if (!testenv::runX11Tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}, &out))
        return 0;
    return out.trimmed().toULongLong();
}

bool hasTheKeyboard(const QWidget &w)
{
    return QTest::qWaitFor([&] { return keyboardWindow() == w.winId() && QGuiApplication::focusWindow() == w.windowHandle(); },
                           3000);
}

void pressKey(const char *key)
{
    ASSERT_TRUE(testenv::runX11Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(key)}));
}

bool clickAt(QPoint at)
{
    return testenv::runX11Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                           QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

class MainWindowKeyboard : public Conversion {
protected:
    // The main window as the program starts it, with a source for the options dialog.
    void start()
    {
        w->Form_Load();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        unloadFrmSplash();
        pick(TargetMenu::ToAvi, 1, source("mpeg4.avi"));
    }
};

} // namespace

TEST_F(MainWindowKeyboard, AtTheStartAndAfterTheOptionsDialog)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // As the program starts: the splash first, the main window shown after it.
    start();
    EXPECT_TRUE(hasTheKeyboard(*w)) << keyboardWindow();

    FrmOptions &dlg = frmOptions();
    for (const char *key : {"Escape", "Return"}) {
        SCOPED_TRACE(key);
        w->cmdOpt_Click();
        ASSERT_TRUE(dlg.isVisible());
        ASSERT_TRUE(hasTheKeyboard(dlg));
        pressKey(key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.isVisible(); }, 3000)) << "the key did not reach the dialog";
        EXPECT_TRUE(hasTheKeyboard(*w)) << keyboardWindow();
    }
    EXPECT_TRUE(prompts.messages.isEmpty()) << s(prompts.lastText());
}

TEST_F(MainWindowKeyboard, EscapeThatClosesTheFrameRateListLeavesTheKeyboardInTheBox)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    start();
    w->cmdOpt_Click();
    FrmOptions &dlg = frmOptions();
    ASSERT_TRUE(hasTheKeyboard(dlg));
    dlg.tabMn->setTabNow(0);
    QComboBox *fps = dlg.cboFps;
    ASSERT_TRUE(fps->isEditable() && fps->isVisible());

    // The list opens from its arrow or from the keyboard and closes with Escape; the
    // keys typed next go on into the box, and the dialog stays with them.
    for (const char *opener : {"arrow", "F4"}) {
        SCOPED_TRACE(opener);
        ASSERT_TRUE(clickAt(dlg.lblFpsStr->mapToGlobal(QPoint(4, 4))));  // the keyboard elsewhere first
        if (QLatin1String(opener) == QLatin1String("arrow")) {
            ASSERT_TRUE(clickAt(fps->mapToGlobal(QPoint(fps->width() - 6, fps->height() / 2))));
        } else {
            ASSERT_TRUE(clickAt(fps->lineEdit()->mapToGlobal(QPoint(5, 5))));
            pressKey(opener);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return fps->view()->isVisible(); }, 3000)) << "the list did not open";
        pressKey("Escape");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fps->view()->isVisible(); }, 3000));
        pressKey("ctrl+a");
        pressKey("2");
        pressKey("4");
        EXPECT_TRUE(QTest::qWaitFor([&] { return fps->currentText() == QStringLiteral("24"); }, 3000))
            << s(fps->currentText());
        EXPECT_TRUE(dlg.isVisible());
        fps->setCurrentIndex(0);
    }
    dlg.cmdOkCancel_Click(1);
}

TEST_F(MainWindowKeyboard, AfterThePlayerWindowCloses)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    start();
    FrmPlayer &player = frmPlayer();
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    player.activateWindow();
    ASSERT_TRUE(hasTheKeyboard(player));
    player.close();
    EXPECT_TRUE(hasTheKeyboard(*w)) << keyboardWindow();
}

// "Play a new file" from the main window: the player window that opens takes the
// keyboard, and Space pauses it without a click.
TEST_F(MainWindowKeyboard, ThePlayerWindowTakesTheKeyboardWhenItOpens)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    prog.silentPlayer();
    start();
    ASSERT_TRUE(hasTheKeyboard(*w));
    w->mnuToPlay0Tag = testenv::fixture(QStringLiteral("mpeg4.avi"));
    w->mnuToPlay_Click(0);
    ASSERT_TRUE(frmPlayerLoaded());
    FrmPlayer &player = frmPlayer();
    ASSERT_EQ(player.myStatus, MPlayer::Playing) << player.lblFnName->text().toStdString();
    EXPECT_TRUE(hasTheKeyboard(player)) << keyboardWindow();
    pressKey("space");
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.myStatus == MPlayer::Paused; }, 3000)) << "Space did not reach the player";
    unloadFrmPlayer();
}

// The keys a user types on the options dialog's buttons: a border typed, a click into
// the bit-rate box, Shift+Tab on to Cancel, which shows on the screen that it has the
// keyboard, then Enter: the main window's note stays as it was. Tab on to OK and Space:
// the border is taken.
TEST_F(MainWindowKeyboard, EnterOnCancelCancelsAndSpaceOnOkAccepts)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    start();
    const QString note = w->encodeNote();
    FrmOptions &dlg = frmOptions();
    struct Case {
        const char *move, *press;
        bool toOk;
    } cases[] = {{"shift+Tab", "Return", false}, {"Tab", "space", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.press);
        w->cmdOpt_Click();
        ASSERT_TRUE(hasTheKeyboard(dlg));
        dlg.tabMn->setTabNow(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.txtExpand[0]->isVisible(); }, 3000)) << "the Video page did not open";
        const QString border = dlg.txtExpand[0]->text();
        ASSERT_TRUE(clickAt(dlg.txtExpand[0]->mapToGlobal(QPoint(5, 5))));
        pressKey("ctrl+a");
        pressKey("4");
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.txtExpand[0]->text() == QStringLiteral("4"); }, 3000));
        QLineEdit *bitrate = dlg.cboVideoBitrate->lineEdit();
        ASSERT_TRUE(clickAt(bitrate->mapToGlobal(QPoint(5, 5))));
        StyleButton *target = dlg.cmdOkCancel[c.toOk ? 0 : 1];
        const QRect onScreen(target->mapToGlobal(QPoint(0, 0)), target->size());
        QTest::qWait(100);
        const QImage before = QGuiApplication::primaryScreen()->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(),
                                                                            onScreen.height()).toImage();
        for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i) {
            QWidget *was = QApplication::focusWidget();
            pressKey(c.move);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != was; }, 1000)) << "the key did not move on";
        }
        ASSERT_EQ(QApplication::focusWidget(), target);
        QTest::qWait(100);
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, -1, -1).toImage();
        if (qEnvironmentVariableIsSet("MAVRELL_KEYS_SHOT"))
            shown.save(qEnvironmentVariable("MAVRELL_KEYS_SHOT") + QLatin1String(c.press) + QStringLiteral(".png"));
        // The dotted rectangle: pixels of the inner edge inverted, the rest as before.
        const QImage after = shown.copy(onScreen);
        int inverted = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                inverted += ((after.pixel(x, y) ^ before.pixel(x, y)) & 0xFFFFFF) == 0xFFFFFF;
        EXPECT_GT(inverted, (target->width() + target->height()) / 2) << "no focus rectangle on the screen";
        pressKey(c.press);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.isVisible(); }, 3000)) << "the key did not press the button";
        EXPECT_EQ(w->encodeNote() == note, !c.toOk) << s(w->encodeNote());
        EXPECT_EQ(dlg.txtExpand[0]->text(), c.toOk ? QStringLiteral("4") : border);
    }
}

// The Source button pressed with Enter while the pointer lies elsewhere opens its menu under
// the button, not at the pointer far away; a click opens it at the pointer as before.
TEST_F(MainWindowKeyboard, TheSourceMenuOpensAtTheButtonTheKeyboardPressed)
{
    start();
    ASSERT_TRUE(hasTheKeyboard(*w));
    w->cmdInput->setFocus(Qt::TabFocusReason);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(testenv::runX11Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(screen.right() - 5),
                                                                 QString::number(screen.bottom() - 5)}));
    pressKey("Return");
    QWidget *menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = QApplication::activePopupWidget()) && menu->isVisible(); }, 3000));
    const QPoint under = w->cmdInput->mapToGlobal(QPoint(0, w->cmdInput->height()));
    EXPECT_LT((menu->geometry().topLeft() - under).manhattanLength(), 40)
        << menu->geometry().x() << "," << menu->geometry().y() << " against " << under.x() << "," << under.y();
    pressKey("Escape");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, 3000));
}
