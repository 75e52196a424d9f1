// The splash on a screen at scale 2, on a real X server: its four corners are round,
// the window behind it showing there, with none of the white its picture stands on.
#include "core/mdlmavrell.h"
#include "mainwin/frmsplash.h"
#include "support/scriptedprompts.h"
#include "support/testenv.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Before the application exists.
const bool scaled = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

bool white(QRgb c) { return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255; }

} // namespace

TEST(SplashAtScale2, AllFourCornersAreRound)
{
    ASSERT_TRUE(scaled);
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), 2);
    testenv::ProgramDir prog;
    prog.activate();
    ScriptedPrompts prompts;

    // A backdrop of one colour the corners are to show.
    const QColor green(0, 200, 0);
    QWidget backdrop;
    backdrop.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QPalette pal = backdrop.palette();
    pal.setColor(QPalette::Window, green);
    backdrop.setPalette(pal);
    backdrop.setAutoFillBackground(true);
    backdrop.setGeometry(screen->geometry());
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));

    FrmSplash &sp = frmSplash();
    sp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sp));
    sp.raise();
    QImage shot;
    const QRect at = sp.geometry();
    // The screen once the splash's picture is on it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = screen->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
            return shot.pixelColor(shot.width() / 4, shot.height() / 2) != green;
        },
        3000));
    const QByteArray keep = qgetenv("MAVRELL_SPLASH_SHOT");
    if (!keep.isEmpty())
        shot.save(QString::fromLocal8Bit(keep));
    ASSERT_EQ(shot.size(), at.size() * 2);

    // Each corner: the backdrop at the very corner, no white in the corner's square, the
    // splash's own colour a little way in along the diagonal.
    const int side = 30;  // device pixels
    const QPoint corners[] = {{0, 0}, {shot.width() - 1, 0}, {0, shot.height() - 1},
                              {shot.width() - 1, shot.height() - 1}};
    for (const QPoint c : corners) {
        SCOPED_TRACE(testing::Message() << "corner " << c.x() << "," << c.y());
        const QPoint inward(c.x() == 0 ? 1 : -1, c.y() == 0 ? 1 : -1);
        EXPECT_EQ(shot.pixelColor(c), green);
        int whites = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                whites += white(shot.pixel(c + QPoint(inward.x() * x, inward.y() * y)));
        EXPECT_EQ(whites, 0);
        const QColor inside = shot.pixelColor(c + inward * 40);
        EXPECT_NE(inside, green);
        EXPECT_LT(inside.lightness(), 128) << "the splash's dark body, not the white it stands on";
    }
    unloadFrmSplash();
}
