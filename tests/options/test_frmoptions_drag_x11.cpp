// Dragging the options dialog on a real X server under a real window manager (openbox,
// which handles the system's move requests), the pointer driven with xdotool: a drag
// that starts on the preview's frame (around the player's native picture) or on a label moves
// the dialog with the pointer and keeps it on the screen.
#include "options/frmoptions.h"
#include "support/scriptedprompts.h"
#include "support/windowmanager.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testenv::runX11Tool;

bool pointerTo(const QPoint &at)
{
    if (!runX11Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}))
        return false;
    const bool there = QTest::qWaitFor([&] { return QCursor::pos() == at; }, 3000);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return there;
}

} // namespace

TEST(OptionsDragUnderAWindowManager, DragsFromThePreviewFrameAndALabelFollowThePointer)
{
    testenv::WindowManager wm;
    ASSERT_TRUE(wm.ready()) << "openbox is not installed or did not start";
    ScriptedPrompts prompts;
    FrmOptions &dlg = frmOptions();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QRect screen = dlg.screen()->availableGeometry();

    struct Grip {
        QWidget *widget;
        QPoint at;
    } grips[] = {{dlg.picPlayerFrame, QPoint(15, 120)}, {dlg.lblScopeNote, QPoint(10, 6)}};
    for (const Grip &g : grips) {
        SCOPED_TRACE(g.widget->objectName().toStdString());
        dlg.move(300, 80);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.pos() == QPoint(300, 80); }, 3000))
            << dlg.pos().x() << "," << dlg.pos().y();
        // Qt takes the new place at once; the press must wait until the X server has the
        // window there too, or it lands on whatever was under the pointer before.
        ASSERT_TRUE(QTest::qWaitFor([&] { return testenv::innerCorner(dlg.winId()) == dlg.geometry().topLeft(); }, 3000));
        const QPoint start = dlg.pos();
        const QPoint startInner = dlg.geometry().topLeft();
        const QPoint grip = g.widget->mapToGlobal(g.at);
        ASSERT_TRUE(pointerTo(grip));
        ASSERT_TRUE(runX11Tool(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")}));
        ASSERT_TRUE(pointerTo(grip + QPoint(8, 4)));
        ASSERT_TRUE(pointerTo(grip + QPoint(20, 10)));
        ASSERT_TRUE(pointerTo(grip + QPoint(40, 25)));
        // The dialog went with the pointer: from the press (followed by the dialog itself),
        // or from the first move (the window manager's move starts there). The button stays
        // down until the window is there on the X server, as a hand keeps it down until the
        // window is where it wanted: the window manager takes the move a moment after it is
        // asked, moves the window only on a motion it sees itself, and tells the dialog its
        // new place only once the button is up. On a busy machine the last moves can come
        // before it has taken the pointer, so the hand goes on moving, a pixel to and fro.
        auto followed = [](const QPoint &moved) {
            return moved.x() >= 32 - 2 && moved.x() <= 40 + 2 && moved.y() >= 21 - 2 && moved.y() <= 25 + 2;
        };
        auto followedOnX = [&] {
            return followed(testenv::innerCorner(dlg.winId()).value_or(startInner) - startInner);
        };
        for (int nudge = 0; nudge < 10 && !QTest::qWaitFor(followedOnX, 300); ++nudge) {
            ASSERT_TRUE(pointerTo(grip + QPoint(39, 25)));
            ASSERT_TRUE(pointerTo(grip + QPoint(40, 25)));
        }
        EXPECT_TRUE(followedOnX());
        ASSERT_TRUE(runX11Tool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return followed(dlg.pos() - start); }, 3000)) << dlg.pos().x() << "," << dlg.pos().y();
        EXPECT_TRUE(screen.contains(dlg.frameGeometry()));
        // The button is up: the pointer alone moves nothing.
        const QPoint after = dlg.pos();
        ASSERT_TRUE(pointerTo(grip + QPoint(90, 70)));
        QTest::qWait(100);
        EXPECT_EQ(dlg.pos(), after);
    }
    unloadFrmOptions();
}
