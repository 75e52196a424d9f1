// On a real X server without a window manager nobody hands the keyboard on: the main
// window takes it when the program starts, and again when the options dialog closes
// with Escape or Enter, so keys work without a click.
#include "mainwin/conversionwindow.h"
#include "mainwin/frmsplash.h"
#include "support/windowmanager.h"

#include <QGuiApplication>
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

class MainWindowKeyboard : public Conversion {};

} // namespace

TEST_F(MainWindowKeyboard, AtTheStartAndAfterTheOptionsDialog)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // As the program starts: the splash first, the main window shown after it.
    w->Form_Load();
    w->show();
    EXPECT_TRUE(hasTheKeyboard(*w)) << keyboardWindow();
    unloadFrmSplash();

    pick(TargetMenu::ToAvi, 1, source("mpeg4.avi"));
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
