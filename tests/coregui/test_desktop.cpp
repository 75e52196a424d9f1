#include "coregui/desktop.h"

#include <QBitmap>
#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

// A window's shape from a picture of it on white, shot at the screen's scale: the mask
// has the window's own pixels, every white pixel of the shot falls in a hole, and the
// shape keeps nearly all of its area. At scale 1 it is the plain mask of the key colour.
TEST(KeyColourMask, HolesCoverTheKeyColourAtEveryScale)
{
    const QSize size(60, 40);
    const QRgb white = QColor(Qt::white).rgb();
    for (const double scale : {1.0, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        QImage shot((QSizeF(size) * scale).toSize(), QImage::Format_RGB32);
        shot.setDevicePixelRatio(scale);
        shot.fill(Qt::white);
        {
            QPainter p(&shot);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x1d, 0x4e, 0x79));
            p.drawRoundedRect(QRectF(2, 2, 56, 36), 12, 12);
        }
        const QImage mask = mdlMavrell::keyColourMask(shot, white, size);
        ASSERT_EQ(mask.size(), size);
        const QRegion kept(QBitmap::fromImage(mask));
        EXPECT_FALSE(kept.contains(QPoint(0, 0)));
        EXPECT_FALSE(kept.contains(QPoint(59, 39)));
        EXPECT_FALSE(kept.contains(QPoint(3, 3))) << "a round corner, not a square one";
        EXPECT_TRUE(kept.contains(QPoint(30, 20)));
        EXPECT_TRUE(kept.contains(QPoint(3, 20)));
        int area = 0, whites = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const bool in = kept.contains(QPoint(int(x / scale), int(y / scale)));
                whites += in && shot.pixel(x, y) == white;
            }
        for (const QRect &r : kept)
            area += r.width() * r.height();
        EXPECT_EQ(whites, 0);
        const double shape = 56 * 36 - (4 - 3.14159) * 12 * 12;
        EXPECT_GT(area, shape - 2 * (56 + 36)) << "more than an edge's pixel cut off";
        if (scale == 1.0) {
            EXPECT_EQ(kept, QRegion(QBitmap::fromImage(shot.createMaskFromColor(white, Qt::MaskInColor))));
        }
    }
}
