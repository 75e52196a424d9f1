/*
 * Paints a push button's face into a QImage in one of the numbered looks 1 to 14, and supplies the
 * colour, layout, region and picture helpers that the painting uses. paintLook checks the image
 * size and runs a LookPainter. The painter fills the background, draws the look's edge and caption
 * for the up, pressed or disabled state, then the picture and any dotted focus mark, all through
 * Canvas's pixel rules. Colours travel as packed Colour values, which buildPalette derives from
 * the control's own colours, its container's or the system's. LookInput carries a Layout, the kind
 * calcLayout computes from the caption size that measureCaption gives. On a scaled screen the look
 * is painted at unit size and enlarged, and the captions are drawn afterwards at the screen's
 * resolution.
 */
#include "controls/stylebutton_paint.h"

#include "core/numbertext.h"
#include "coregui/syscolors.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace stylepaint {

namespace {

// Colour keeps red in the lowest byte, green in the next and blue in the third, so 0x00FF8040
// gives red 0x40, green 0x80 and blue 0xFF.
int red(Colour c) { return static_cast<int>(c & 0xFF); }
int green(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

// These convert between packed Colour values and Qt's QRgb so the canvas can write to the image;
// any fourth byte of a Colour is dropped.
QRgb toRgb(Colour c) { return qRgb(red(c), green(c), blue(c)); }
Colour fromRgb(QRgb p) { return syscolors::rgb(qRed(p), qGreen(p), qBlue(p)); }

// Turns a fractional shade step or grey level into a whole channel amount.
int rounded(double x) { return static_cast<int>(numbertext::roundHalfEven(x)); }

// Drawing on the button's image with the pixel rules of the old desktop API:
// rectangles exclude their right and bottom edge, lines their last point.
class Canvas {
public:
    // The canvas holds a reference, so the image must outlive it; the current point for lineTo
    // starts at (0, 0).
    explicit Canvas(QImage &image) : img_(image) {}

    void pixel(int x, int y, Colour c)
    {
        // Points outside the image are dropped, so the looks can draw lines that run past an edge,
        // such as a row at y = height.
        if (x >= 0 && y >= 0 && x < img_.width() && y < img_.height())
            img_.setPixel(x, y, toRgb(c));
    }

    // The rectangle (x, y)-(x + w, y + h): filled, or framed with a one-pixel line.
    void box(int x, int y, int w, int h, Colour c, bool frameOnly = false)
    {
        // r and b are exclusive ends: box(0, 0, 4, 2) fills columns 0 to 3 of rows 0 and 1.
        const int r = x + w, b = y + h;
        // An empty or negative size draws nothing, for example frame(2, 2, W - 4, H - 4) on a
        // button 4 pixels wide.
        if (w <= 0 || h <= 0)
            return;
        if (!frameOnly) {
            for (int yy = y; yy < b; ++yy)
                for (int xx = x; xx < r; ++xx)
                    pixel(xx, yy, c);
            return;
        }
        // The frame lies on the outermost pixels inside the exclusive ends; a box one pixel high
        // sets the same row twice.
        for (int xx = x; xx < r; ++xx) {
            pixel(xx, y, c);
            pixel(xx, b - 1, c);
        }
        for (int yy = y; yy < b; ++yy) {
            pixel(x, yy, c);
            pixel(r - 1, yy, c);
        }
    }
    void frame(int x, int y, int w, int h, Colour c) { box(x, y, w, h, c, true); }

    void moveTo(int x, int y)
    {
        x_ = x;
        y_ = y;
    }
    // From the current point to (x, y), which is not drawn and becomes the current point.
    void lineTo(int x, int y, Colour c)
    {
        // This is an integer Bresenham walk in which err tracks the distance from the ideal line
        // and each step moves x, y or both. Going from (0, 0) to (3, 1) sets (0, 0), (1, 0) and
        // (2, 1). The loop stops on reaching the end point, so (3, 1) is not set and a zero-length
        // line draws nothing.
        int cx = x_, cy = y_;
        const int dx = std::abs(x - cx), sx = cx < x ? 1 : -1;
        const int dy = -std::abs(y - cy), sy = cy < y ? 1 : -1;
        int err = dx + dy;
        while (cx != x || cy != y) {
            pixel(cx, cy, c);
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                cx += sx;
            }
            if (e2 <= dx) {
                err += dx;
                cy += sy;
            }
        }
        // Chained lineTo calls therefore share their corner points, and each corner is drawn once,
        // by the segment that starts there.
        moveTo(x, y);
    }
    void line(int x1, int y1, int x2, int y2, Colour c)
    {
        moveTo(x1, y1);
        lineTo(x2, y2, c);
    }

    // The two-line 3D edge; offset -1 leaves the outermost ring free.
    void frame3D(Colour topLeft, Colour bottomRight, Colour innerTopLeft, Colour innerBottomRight,
                 int offset, bool outerOnly)
    {
        // With offset 0 the outer ring runs along the image's edge (a = 0, right W - 1, bottom H -
        // 1). With -1 it moves in one pixel (a = 1, right W - 2, bottom H - 2), leaving room for a
        // separate frame around it.
        const int a = std::abs(offset);
        const int r = img_.width() - 1 + offset, b = img_.height() - 1 + offset;
        // The path goes up the left edge, across the top and down the right edge, then along the
        // bottom to a - 1. Because that end is exclusive, (a, b) is still coloured, and that
        // corner takes the bottom-right colour.
        moveTo(a, b);
        lineTo(a, a, topLeft);
        lineTo(r, a, topLeft);
        lineTo(r, b, bottomRight);
        lineTo(a - 1, b, bottomRight);
        if (outerOnly)
            return;
        // The inner ring repeats the path one pixel further in; its last segment stops at x = a,
        // so (a + 1, b - 1) takes the inner bottom-right colour.
        moveTo(a + 1, b - 1);
        lineTo(a + 1, a + 1, innerTopLeft);
        lineTo(r - 1, a + 1, innerTopLeft);
        lineTo(r - 1, b - 1, innerBottomRight);
        lineTo(a, b - 1, innerBottomRight);
    }

    // A dotted rectangle that inverts every other pixel of its edge.
    void focusRect(const Box &r)
    {
        // Empty or inverted rectangles draw nothing; right and bottom are exclusive, as in box.
        if (r.right <= r.left || r.bottom <= r.top)
            return;
        auto invert = [this](int x, int y) {
            // Only pixels whose x + y is even are flipped, which gives the dotted edge. The XOR
            // flips all three colour channels, so drawing the same rectangle twice restores it.
            if ((x + y) % 2 != 0 || x < 0 || y < 0 || x >= img_.width() || y >= img_.height())
                return;
            img_.setPixel(x, y, img_.pixel(x, y) ^ 0x00FFFFFF);
        };
        for (int x = r.left; x < r.right; ++x) {
            invert(x, r.top);
            // In a one-row rectangle the top and bottom are the same row, which would otherwise be
            // flipped twice and undo itself.
            if (r.bottom - 1 != r.top)
                invert(x, r.bottom - 1);
        }
        // The side loops skip the corner rows, which the top and bottom loops have already
        // flipped.
        for (int y = r.top + 1; y < r.bottom - 1; ++y) {
            invert(r.left, y);
            if (r.right - 1 != r.left)
                invert(r.right - 1, y);
        }
    }

private:
    QImage &img_;
    int x_ = 0, y_ = 0;
};

// Strips only the space character from both ends, so tabs and other blanks remain and a caption
// made of tabs still counts as text in calcLayout.
QString trimBlanks(const QString &s)
{
    int b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

const QImage &measuringDevice()
{
    // This 1x1 image is the paint device for QFontMetrics, so measured sizes follow the image's
    // resolution rather than the current screen's; it is created once, on first use.
    static const QImage device(1, 1, QImage::Format_RGB32);
    return device;
}

// Direct and deferred caption drawing share these flags, so both wrap and centre the text the same
// way.
constexpr int captionFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;

// One paint of the button: the state of the drawing steps.
// A caption drawn after the look was enlarged to the screen's pixels.
struct CaptionDraw {
    // The rectangle is in units; on the enlarged image the painter maps it to the screen's pixels
    // through the device pixel ratio.
    QRect rect;
    QFont font;
    QColor colour;
};

// Paints one button face: the constructor fixes the palette and size, and run() does all the
// drawing, steered by type() and the up, pressed or disabled state.
class LookPainter {
public:
    // captions: when given, the caption is not drawn but kept there for drawing later.
    LookPainter(QImage &image, const LookInput &in, std::vector<CaptionDraw> *captions = nullptr)
        : img_(image), in_(in), captions_(captions), cv_(image)
    {
        // The input is copied so that the hover replacement below leaves the caller's colours
        // alone.
        PaletteInput colours = in.colours;
        // In the own colours a hovered button is drawn entirely from its hover colour.
        if (in.hover && in.colours.scheme == OwnColours)
            colours.back = in.backOver;
        pal_ = buildPalette(colours);
        W_ = in.width;
        H_ = in.height;
    }

    int run()
    {
        // This full fill sets every pixel, which paintLook relies on for its uninitialised unit
        // image. A state other than 0, 1 or 2 gets only this fill.
        cv_.box(0, 0, W_, H_, pal_.base);
        if (!in_.enabled) {
            disabled();
            picture(2);
        } else if (in_.state == 0 || in_.state == 1) {
            up();
            picture(0);
        } else if (in_.state == 2) {
            down();
            picture(1);
        }
        // A button the keyboard is on says so in every look, over its picture, whether or
        // not the look draws a focus rectangle of its own.
        if (in_.enabled && in_.focused && in_.keyboardFocus)
            cv_.focusRect(innerRect(in_.buttonType, W_, H_));
        // Returns the last caption style chosen, or -1 if the look chose none, as in looks 5, 10
        // and 13.
        return lastStyle_;
    }

private:
    // Any type outside 1 to 14 paints as look 5, which draws only the background and the picture.
    int type() const { return in_.buttonType >= 1 && in_.buttonType <= 14 ? in_.buttonType : 5; }
    bool defaultRing() const { return in_.showFocusRect && in_.displayAsDefault; }

    void focus()
    {
        // The keyboard's own mark is drawn last, over the picture.
        if (in_.showFocusRect && in_.focused && !in_.keyboardFocus)
            cv_.focusRect(innerRect(in_.buttonType, W_, H_));
    }

    void text(const Box &r, Colour c, bool bold = false)
    {
        // An empty caption draws nothing, but caption() still records the chosen style.
        if (in_.caption.isEmpty())
            return;
        QFont f = in_.font;
        if (bold)
            f.setBold(true);
        const QRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        const QColor colour(red(c), green(c), blue(c));
        // In deferred mode the text is queued with its resolved font and colour, and paintLook
        // draws it later over the enlarged image.
        if (captions_) {
            captions_->push_back({rect, f, colour});
            return;
        }
        QPainter p(&img_);
        p.setFont(f);
        p.setPen(colour);
        // TextDontClip lets text larger than the measured rectangle spill over instead of being
        // cut; the rectangle only positions it.
        p.drawText(rect, captionFlags | Qt::TextDontClip, in_.caption);
    }

    // Styles 0 and 1 are normal and hover text, and 2 is pressed text in the shifted rectangle.
    // Styles 3, 6 and 7 draw an engraved pair in which the shifted copy goes first and the
    // unshifted copy lies over it. Styles 4 and 5 are flat disabled shades.
    void caption(int style, bool bold = false)
    {
        const Box &c = in_.layout.captionRect;
        const Box &d = in_.layout.downCaptionRect;
        switch (style) {
        case 0: text(c, pal_.text, bold); break;
        case 1: text(c, pal_.textOver, bold); break;
        // Look 4 shows pressed text in the palette's light colour; the other looks use the hover
        // text colour.
        case 2: text(d, type() == 4 ? pal_.light : pal_.textOver, bold); break;
        case 3:
            text(d, pal_.lighter, bold);
            text(c, pal_.shadow, bold);
            break;
        case 4: text(c, pal_.shadow, bold); break;
        case 5: text(c, shiftColor(pal_.brightBase, -104, true), bold); break;
        case 6:
            text(d, pal_.lighter, bold);
            text(c, pal_.base, bold);
            break;
        case 7:
            text(d, shiftColor(pal_.shadow, -50), bold);
            text(c, pal_.lighter, bold);
            break;
        // An unknown style leaves lastStyle_ and lastBold_ unchanged.
        default: return;
        }
        // These are remembered so that picture() can repeat the same caption over a picture placed
        // behind it.
        lastStyle_ = style;
        lastBold_ = bold;
    }

    void raised()
    {
        // An inset bevel at offset -1 with a dark one-pixel frame around it; sunken swaps the
        // bevel colours.
        cv_.frame3D(pal_.lighter, pal_.shadow, pal_.lighter, pal_.shadow, -1, false);
        cv_.frame(0, 0, W_, H_, pal_.dark);
    }
    void sunken()
    {
        cv_.frame3D(pal_.shadow, pal_.lighter, pal_.shadow, pal_.lighter, -1, false);
        cv_.frame(0, 0, W_, H_, pal_.dark);
    }
    // The two-ring bevels at the image edge: the outer ring is lighter over dark and the inner
    // ring light over shadow, and classicDown swaps the pairs.
    void classicUp() { cv_.frame3D(pal_.lighter, pal_.dark, pal_.light, pal_.shadow, 0, false); }
    void classicDown() { cv_.frame3D(pal_.dark, pal_.lighter, pal_.shadow, pal_.light, 0, false); }
    // These draw one ring only; the inner colours are never read, because outerOnly returns first.
    void singleUp() { cv_.frame3D(pal_.lighter, pal_.shadow, 0, 0, 0, true); }
    void singleDown() { cv_.frame3D(pal_.shadow, pal_.lighter, 0, 0, 0, true); }
    void seeThrough()
    {
        if (in_.background.isNull())
            return;
        QPainter p(&img_);
        // Source mode copies the background's pixels as they are instead of blending them over the
        // base fill.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, in_.background);
    }

    void up()
    {
        const bool over = in_.hover;
        // Style 1 selects the hover text colour for every look that draws a caption here.
        const int style = over ? 1 : 0;
        switch (type()) {
        case 1: raised(); focus(); caption(style); break;
        case 2:
            // A default button gets its bevel one pixel in and a dark outer frame; the focus mark
            // is drawn before that frame.
            if (defaultRing()) {
                cv_.frame3D(pal_.lighter, pal_.dark, pal_.light, pal_.shadow, -1, false);
                focus();
                cv_.frame(0, 0, W_, H_, pal_.dark);
            } else {
                classicUp();
            }
            caption(style);
            break;
        case 3: gradientUp(style); break;
        case 4: softUp(style); break;
        case 6: {
            const Colour l = shiftColor(pal_.light, 8);
            cv_.frame3D(l, pal_.shadow, l, pal_.shadow, 0, false);
            focus();
            caption(style);
            break;
        }
        case 7: singleUp(); focus(); caption(style); break;
        // Look 8 stays flat until hovered, when the single-ring edge appears.
        case 8:
            if (over)
                singleUp();
            focus();
            caption(style);
            break;
        case 9:
            // When hovered, look 9 fills with the light selection colour and draws its frame after
            // the caption, so the frame stays on top.
            if (over) {
                cv_.box(1, 1, W_, H_, pal_.selectionLight);
                caption(style);
                cv_.frame(0, 0, W_, H_, pal_.selection);
            } else {
                caption(style);
            }
            focus();
            break;
        case 11: seeThrough(); focus(); caption(style); break;
        // Look 12 stays flat until hovered, then shows the classic bevel.
        case 12:
            if (over)
                classicUp();
            focus();
            caption(style);
            break;
        case 14: glassUp(style); break;
        default: break;  // 5, 10, 13: background and picture only
        }
    }

    void down()
    {
        switch (type()) {
        case 1: sunken(); focus(); caption(2); break;
        case 2:
            // A pressed default button gets two flat frames, dark outside and shadow inside, in
            // place of a bevel.
            if (defaultRing()) {
                cv_.frame(0, 0, W_, H_, pal_.dark);
                cv_.frame(1, 1, W_ - 2, H_ - 2, pal_.shadow);
                focus();
            } else {
                classicDown();
            }
            caption(2);
            break;
        case 3: gradientDown(); break;
        case 4: softDown(); break;
        case 6: {
            const Colour l = shiftColor(pal_.light, 8);
            cv_.frame3D(pal_.shadow, l, pal_.shadow, l, 0, false);
            focus();
            caption(2);
            break;
        }
        case 7:
        case 8: singleDown(); focus(); caption(2); break;
        case 9:
            // The pressed fill appears only while the pointer is over the button. System colours
            // darken the light selection by 32; the other schemes mix the selection about halfway
            // to white.
            if (in_.pointerOver)
                cv_.box(0, 0, W_, H_,
                        in_.colours.scheme == SystemColours ? shiftColor(pal_.selectionLight, -32)
                                                            : blendColor(pal_.selection, 128));
            caption(2);
            cv_.frame(0, 0, W_, H_, pal_.selection);
            focus();
            break;
        case 11: seeThrough(); focus(); caption(2); break;
        case 12: classicDown(); focus(); caption(2); break;
        case 14: glassDown(); break;
        default: break;
        }
    }

    void disabled()
    {
        // Disabled looks keep their edge but never draw a focus mark, and most use the engraved
        // caption style 3.
        switch (type()) {
        case 1: raised(); caption(3); break;
        case 2: classicUp(); caption(3); break;
        case 3: gradientDisabled(); break;
        case 4: softUp(3); break;
        case 6: {
            const Colour l = shiftColor(pal_.light, 8);
            cv_.frame3D(l, pal_.shadow, l, pal_.shadow, 0, false);
            caption(4);
            break;
        }
        case 7: singleUp(); caption(3); break;
        case 8:
        case 12: caption(3); break;
        case 9: caption(4); break;
        case 11: seeThrough(); caption(3); break;
        case 14: glassDisabled(); break;
        default: break;
        }
    }

    // ---- Look 3: gradient with a ring ----
    void gradientRing(Colour frame, Colour corners)
    {
        // A dark outer frame with the four pixels just inside its corners recoloured; for looks 3
        // and 4, buildRegion cuts away the pixels outside them.
        cv_.frame(0, 0, W_, H_, frame);
        cv_.pixel(1, 1, corners);
        cv_.pixel(1, H_ - 2, corners);
        cv_.pixel(W_ - 2, 1, corners);
        cv_.pixel(W_ - 2, H_ - 2, corners);
    }
    void ringLines(Colour outer, Colour bottom, Colour top, Colour top2, Colour sides)
    {
        // The coloured ring for hover or focus lies inside the outer frame: a frame from row 2 to
        // row H - 3, lines along the top and bottom, a second top line and both inner sides.
        cv_.frame(1, 2, W_ - 2, H_ - 4, outer);
        cv_.line(2, H_ - 2, W_ - 2, H_ - 2, bottom);
        cv_.line(2, 1, W_ - 2, 1, top);
        cv_.line(1, 2, W_ - 1, 2, top2);
        cv_.line(2, 3, 2, H_ - 3, sides);
        cv_.line(W_ - 3, 3, W_ - 3, H_ - 3, sides);
    }
    void gradientUp(int style)
    {
        const Colour bright = pal_.brightBase;
        // Each row darkens by another 25 / H. For H = 25, row i is shifted by -i and the bottom
        // row by -25; the shift is relative, so blue changes in proportion to its own value.
        const float step = 25.0f / static_cast<float>(H_);
        // Rows run from 1 to H. Row 0 keeps the base fill, which the ring covers, and row H falls
        // outside the image.
        for (int i = 1; i <= H_; ++i)
            cv_.line(0, i, W_, i, shiftColor(bright, -rounded(step * static_cast<float>(i)), true));
        // The caption goes before the ring, so the edge lines are drawn over any text that reaches
        // them.
        caption(style);
        gradientRing(syscolors::rgb(0, 60, 115), syscolors::rgb(16, 77, 123));
        using syscolors::rgb;
        if (in_.hover) {
            ringLines(rgb(255, 178, 49), rgb(231, 150, 0), rgb(255, 243, 206), rgb(255, 219, 140),
                      rgb(255, 203, 107));
        } else if (in_.showFocusRect && (in_.focused || in_.displayAsDefault)) {
            ringLines(rgb(140, 174, 231), rgb(107, 130, 239), rgb(206, 231, 255), rgb(189, 215, 247),
                      rgb(181, 209, 240));
        } else {
            // The plain bevel is lighter at the top and left and darker at the bottom and right,
            // each line a fixed relative shift of the bright base.
            auto s = [bright](int amount) { return shiftColor(bright, amount, true); };
            cv_.line(2, H_ - 2, W_ - 2, H_ - 2, s(-48));
            cv_.line(1, H_ - 3, W_ - 2, H_ - 3, s(-32));
            cv_.line(W_ - 2, 2, W_ - 2, H_ - 2, s(-36));
            cv_.line(W_ - 3, 3, W_ - 3, H_ - 3, s(-24));
            cv_.line(2, 1, W_ - 2, 1, s(16));
            cv_.line(1, 2, W_ - 2, 2, s(10));
            cv_.line(1, 2, 1, H_ - 2, s(-5));
            cv_.line(2, 3, 2, H_ - 3, s(-10));
        }
    }
    void gradientDown()
    {
        const Colour bright = pal_.brightBase;
        const Colour c = shiftColor(bright, -32, true);
        const float step = 25.0f / static_cast<float>(H_);
        // The gradient is reversed and starts from a base 32 darker: row H - 1 gets the smallest
        // shift and row 0 the largest, so the face darkens toward the top.
        for (int i = 1; i <= H_; ++i)
            cv_.line(0, H_ - i, W_, H_ - i, shiftColor(c, -rounded(step * static_cast<float>(i)), true));
        caption(2);
        gradientRing(syscolors::rgb(0, 60, 115), syscolors::rgb(16, 77, 123));
        auto s = [c](int amount) { return shiftColor(c, amount, true); };
        cv_.line(2, H_ - 2, W_ - 2, H_ - 2, s(16));
        cv_.line(1, H_ - 3, W_ - 2, H_ - 3, s(10));
        cv_.line(W_ - 2, 2, W_ - 2, H_ - 2, s(5));
        cv_.line(2, 1, W_ - 2, 1, s(-32));
        cv_.line(1, 2, W_ - 2, 2, s(-24));
        cv_.line(1, 2, 1, H_ - 2, s(-32));
        cv_.line(2, 2, 2, H_ - 2, s(-22));
        cv_.line(W_ - 3, 3, W_ - 3, H_ - 3, bright);
    }
    void gradientDisabled()
    {
        const Colour bright = pal_.brightBase;
        // A flat face; the ring uses darker shades of the same base instead of the fixed blue ring
        // colours.
        cv_.box(0, 0, W_, H_, shiftColor(bright, -24, true));
        caption(5);
        gradientRing(shiftColor(bright, -84, true), shiftColor(bright, -72, true));
    }

    // ---- Look 4: soft edge ----
    void fourCorners(Colour c)
    {
        cv_.pixel(1, 1, c);
        cv_.pixel(1, H_ - 2, c);
        cv_.pixel(W_ - 2, 1, c);
        cv_.pixel(W_ - 2, H_ - 2, c);
    }
    // A light face, then a dark frame with darkened inner corners, then base and shadow lines that
    // round the edge; disabled drawing passes style 3.
    void softUp(int style)
    {
        cv_.box(1, 1, W_ - 2, H_ - 2, pal_.light);
        caption(style);
        cv_.frame(0, 0, W_, H_, pal_.dark);
        fourCorners(pal_.dark);
        // Sets (1, 2) and (2, 1) in the base colour, softening the top-left corner; the end point
        // (2, 0) is excluded.
        cv_.line(1, 2, 2, 0, pal_.base);
        cv_.line(3, 2, W_ - 3, 2, pal_.lighter);
        cv_.line(2, 2, 2, H_ - 3, pal_.lighter);
        cv_.pixel(3, 3, pal_.lighter);
        cv_.line(W_ - 3, 1, W_ - 3, H_ - 3, pal_.base);
        cv_.line(1, H_ - 3, W_ - 3, H_ - 3, pal_.base);
        cv_.pixel(W_ - 4, H_ - 4, pal_.base);
        cv_.line(W_ - 2, 2, W_ - 2, H_ - 2, pal_.shadow);
        cv_.line(2, H_ - 2, W_ - 2, H_ - 2, pal_.shadow);
        cv_.pixel(W_ - 3, H_ - 3, pal_.shadow);
    }
    void softDown()
    {
        // Three steadily darker shadows, used for the face and the two inner frames.
        const Colour s16 = shiftColor(pal_.shadow, -16), s32 = shiftColor(pal_.shadow, -32),
                     s64 = shiftColor(pal_.shadow, -64);
        cv_.box(1, 1, W_ - 2, H_ - 2, s16);
        caption(2);
        cv_.frame(0, 0, W_, H_, pal_.dark);
        cv_.frame(1, 1, W_ - 2, H_ - 2, s64);
        cv_.frame(2, 2, W_ - 4, H_ - 4, s32);
        cv_.pixel(2, 2, s64);
        cv_.pixel(3, 3, s32);
        fourCorners(pal_.dark);
        cv_.line(W_ - 3, 1, W_ - 3, H_ - 3, pal_.shadow);
        cv_.line(1, H_ - 3, W_ - 2, H_ - 3, pal_.shadow);
        cv_.pixel(W_ - 4, H_ - 4, pal_.shadow);
        cv_.line(W_ - 2, 3, W_ - 2, H_ - 2, s16);
        cv_.line(3, H_ - 2, W_ - 2, H_ - 2, s16);
        // Sets the two pixels (W - 2, H - 3) and (W - 3, H - 2), rounding the bottom-right corner.
        cv_.line(W_ - 2, H_ - 3, W_ - 4, H_ - 1, s32);
        cv_.pixel(2, H_ - 2, s32);
        cv_.pixel(W_ - 2, 2, s32);
    }

    // ---- Look 14: glass ----
    void glassShade()
    {
        // Each row darkens by another 58 / H, starting from the lighter colour; the shift is not
        // relative, so all three channels move alike.
        const float step = 58.0f / static_cast<float>(H_);
        for (int i = 1; i <= H_; ++i)
            cv_.line(0, i, W_, i, shiftColor(pal_.lighter, -rounded(step * static_cast<float>(i))));
    }
    void glassEdge()
    {
        // A darkened outer frame, a slightly darker inner frame, and inside them a two-pixel
        // highlight in the lighter colour along the top and left.
        cv_.frame(0, 0, W_, H_, shiftColor(pal_.shadow, -50));
        cv_.frame(1, 1, W_ - 2, H_ - 2, shiftColor(pal_.base, -9));
        cv_.box(2, 2, W_ - 4, 2, pal_.lighter);
        cv_.box(2, 4, 2, H_ - 6, pal_.lighter);
    }
    void glassUp(int style)
    {
        if (in_.hover)
            cv_.box(0, 0, W_, H_, pal_.light);
        else
            glassShade();
        // In this look a default button's caption is bold.
        caption(style, in_.displayAsDefault);
        glassEdge();
        focus();
    }
    void glassDown()
    {
        // The fill runs from (1, 1) to the exclusive ends W + 1 and H + 1, and pixel() drops the
        // part past the image; the frame drawn next covers row and column 0.
        cv_.box(1, 1, W_, H_, shiftColor(pal_.base, -9));
        cv_.frame(0, 0, W_, H_, shiftColor(pal_.shadow, -48));
        cv_.line(2, H_ - 2, W_ - 2, H_ - 2, pal_.lighter);
        cv_.line(W_ - 2, 2, W_ - 2, H_ - 1, pal_.lighter);
        caption(7);
        focus();
    }
    void glassDisabled()
    {
        glassShade();
        glassEdge();
        caption(6);
    }

    // ---- Pictures ----
    void put(const QImage &pic, int x, int y, PictureRender how)
    {
        // Every picture follows the input's mask flag and the palette's mask colour, so callers
        // set only the drawing mode.
        how.useMask = in_.maskColorUse;
        how.maskColour = pal_.mask;
        paintPicture(img_, x, y, in_.pictureWidth, in_.pictureHeight, pic, how);
    }
    void silhouette(const QImage &pic, int x, int y, Colour c)
    {
        PictureRender how;
        how.hasSolid = true;
        how.solid = c;
        put(pic, x, y, how);
    }
    void greyIf(const QImage &pic, int x, int y, bool grey)
    {
        PictureRender how;
        how.grey = grey;
        put(pic, x, y, how);
    }

    // Mode 0 is up, 1 pressed and 2 disabled, matching the calls in run().
    void picture(int mode)
    {
        // A zero width or height means there is no picture.
        if (in_.pictureWidth * in_.pictureHeight == 0)
            return;
        const int x = in_.layout.pictureX, y = in_.layout.pictureY;
        const int t = type();
        if (mode == 0) {
            if (!in_.hover) {
                PictureRender how;
                how.grey = in_.pictureGreyUse;
                how.blend = t == 9;
                put(in_.picture, x, y, how);
            } else if (t == 9) {
                // When hovered, look 9 draws a shadow silhouette one pixel down and right, then
                // the picture one pixel up and left, so it looks lifted.
                silhouette(in_.picture, x + 1, y + 1, pal_.shadow);
                put(in_.picture, x - 1, y - 1, {});
            } else {
                put(in_.pictureOver.isNull() ? in_.picture : in_.pictureOver, x, y, {});
            }
        } else if (mode == 1) {
            if (t == 9) {
                put(in_.picture, x, y, {});
            } else {
                // The pressed picture falls back to the hover picture and then to the normal one,
                // and is moved by downPictureShift.
                const QImage &pic = !in_.pictureDown.isNull()   ? in_.pictureDown
                                    : !in_.pictureOver.isNull() ? in_.pictureOver
                                                                : in_.picture;
                put(pic, x + in_.downPictureShift, y + in_.downPictureShift, {});
            }
        } else {
            const bool g = in_.pictureDisableGreyUse;
            // Look 3 draws disabled pictures one pixel down and right; with no disabled picture,
            // the normal one is forced to grey.
            if (t == 3) {
                if (in_.pictureDisabledSame)
                    greyIf(in_.picture, x + 1, y + 1, g);
                else if (!in_.pictureDisabled.isNull())
                    greyIf(in_.pictureDisabled, x + 1, y + 1, g);
                else
                    greyIf(in_.picture, x + 1, y + 1, true);
            } else if (in_.pictureDisabledSame) {
                greyIf(in_.picture, x, y, g);
            } else if (!in_.pictureDisabled.isNull()) {
                greyIf(in_.pictureDisabled, x, y, g);
            } else if (t == 6 || t == 9) {
                silhouette(in_.picture, x, y, t == 9 ? shiftColor(pal_.shadow, 13) : pal_.shadow);
            } else {
                silhouette(in_.picture, x + 1, y + 1, pal_.lighter);
                silhouette(in_.picture, x, y, pal_.shadow);
            }
        }
        // A picture behind the caption must not hide it.
        if (in_.picturePosition == 4 && lastStyle_ >= 0)
            caption(lastStyle_, lastBold_);
    }

    QImage &img_;
    const LookInput &in_;
    // Null means captions are drawn at once; otherwise they are queued for paintLook.
    std::vector<CaptionDraw> *captions_ = nullptr;
    Canvas cv_;
    Palette pal_;
    int W_ = 0, H_ = 0;
    // Stays -1 until caption() picks a style, and is also the value run() returns.
    int lastStyle_ = -1;
    bool lastBold_ = false;
};

} // namespace

int paintLook(QImage &image, const LookInput &in)
{
    // Returns -1 for an empty size or for an image whose size does not match the request.
    if (in.width <= 0 || in.height <= 0)
        return -1;
    const qreal ratio = image.devicePixelRatio();
    // At ratio 1, the image must be exactly width by height.
    if (ratio == 1.0)
        return image.size() == QSize(in.width, in.height) ? LookPainter(image, in).run() : -1;
    // On a screen with more pixels than units: the look keeps its one-unit lines and
    // pictures, enlarged; the caption is drawn with the screen's own pixels.
    if (image.size() != (QSizeF(in.width, in.height) * ratio).toSize())
        return -1;
    // The image is not cleared here, because run() first fills every pixel with the base colour.
    QImage units(in.width, in.height, image.format());
    std::vector<CaptionDraw> captions;
    const int style = LookPainter(units, in, &captions).run();
    // Nearest-neighbour enlargement turns each one-unit line into a sharp block of whole pixels.
    QImage fine = units.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    fine.setDevicePixelRatio(ratio);
    {
        // The ratio set above lets the painter work in units, so the queued unit rectangles land
        // in place while the text is rasterised at full resolution.
        QPainter p(&fine);
        for (const CaptionDraw &c : captions) {
            p.setFont(c.font);
            p.setPen(c.colour);
            p.drawText(c.rect, captionFlags | Qt::TextDontClip, in.caption);
        }
    }
    // The enlarged image replaces the caller's image and carries the ratio.
    image = fine;
    return style;
}

// Adds amount to each channel and clamps in the direction of the shift, so red 250 plus 31 gives
// 255. In relative mode blue moves by blue * amount / 192 instead: shifting by 48 turns blue 96
// into 120, while red and green gain the full 48.
Colour shiftColor(Colour colour, int amount, bool relative)
{
    int r = red(colour) + amount;
    int g = green(colour) + amount;
    int b = relative ? blue(colour) + (blue(colour) * amount) / 192 : blue(colour) + amount;
    auto limit = [amount](int c) {
        if (amount >= 1)
            return std::min(c, 255);
        if (amount < 0)
            return std::max(c, 0);
        // An amount of 0 leaves each channel unchanged, already within 0 to 255.
        return c;
    };
    return syscolors::rgb(limit(r), limit(g), limit(b));
}

// Moves each channel toward white by c * (255 - alpha) / 255 + alpha. With alpha 176, 0 becomes
// 176; with alpha 128, 100 becomes 177; and 255 always stays 255.
Colour blendColor(Colour colour, int alpha)
{
    auto mix = [alpha](int c) { return std::min(c * (255 - alpha) / 255 + alpha, 255); };
    return syscolors::rgb(mix(red(colour)), mix(green(colour)), mix(blue(colour)));
}

Palette buildPalette(const PaletteInput &in)
{
    using syscolors::sysColor;
    using syscolors::translate;
    Palette p;
    // The own and container schemes derive every shade from one base; for grey 128 these give
    // light 159, lighter 175, shadow 64 and dark 0 after clamping.
    if (in.scheme == OwnColours || in.scheme == ContainerColours) {
        p.base = translate(in.scheme == OwnColours ? in.back : in.containerBack);
        p.light = shiftColor(p.base, 31);
        p.lighter = shiftColor(p.base, 47);
        p.shadow = shiftColor(p.base, -64);
        p.dark = shiftColor(p.base, -192);
        if (in.scheme == OwnColours) {
            p.text = translate(in.fore);
            p.textOver = translate(in.foreOver);
            // Own colours make the selection by darkening the base by 128, with the plain base as
            // its light form. Container colours use the system highlight mixed toward white.
            p.selection = shiftColor(p.base, -128);
            p.selectionLight = p.base;
        } else {
            p.text = p.textOver = translate(in.containerFore);
            p.selection = sysColor(syscolors::Highlight);
            p.selectionLight = blendColor(p.selection, 176);
        }
    } else {
        p.base = sysColor(syscolors::ButtonFace);
        p.light = sysColor(syscolors::Light3D);
        p.lighter = sysColor(syscolors::ButtonHighlight);
        p.shadow = sysColor(syscolors::ButtonShadow);
        p.dark = sysColor(syscolors::DarkShadow3D);
        p.text = p.textOver = sysColor(syscolors::ButtonText);
        p.selection = sysColor(syscolors::Highlight);
        p.selectionLight = blendColor(p.selection, 176);
    }
    p.mask = translate(in.mask);
    // The bright base feeds looks 3 and 14's caption and gradient; only look 3 shifts its blue
    // relatively.
    p.brightBase = shiftColor(p.base, 48, in.buttonType == 3);
    return p;
}

// The focus rectangle's inset for each look, with exclusive right and bottom: a 75 x 23 button in
// look 1 gives (4, 4) to (71, 19).
Box innerRect(int buttonType, int width, int height)
{
    if (buttonType >= 7 && buttonType <= 12)
        return {3, 3, width - 3, height - 3};
    if (buttonType == 14)
        return {6, 6, width - 4, height - 4};
    return {4, 4, width - 4, height - 4};
}

// The clip shape for the button is the full rectangle, with corner pixels removed for the rounded
// looks.
QRegion buildRegion(int buttonType, int width, int height)
{
    QRegion region(0, 0, width, height);
    // A non-positive size returns before any cutting.
    if (width <= 0 || height <= 0)
        return region;
    const int r = width - 1, b = height - 1;
    auto cut = [&region](int x, int y) { region -= QRegion(x, y, 1, 1); };
    // Looks 1 and 14 lose one pixel at each corner, looks 3 and 4 lose an L of three, and every
    // other look stays rectangular.
    if (buttonType == 1 || buttonType == 14) {
        cut(0, 0);
        cut(r, 0);
        cut(0, b);
        cut(r, b);
    } else if (buttonType == 3 || buttonType == 4) {
        cut(0, 0), cut(1, 0), cut(0, 1);
        cut(r - 1, 0), cut(r, 0), cut(r, 1);
        cut(0, b - 1), cut(0, b), cut(1, b);
        cut(r - 1, b), cut(r, b), cut(r, b - 1);
    }
    return region;
}

QSize measureCaption(const QString &caption, const QFont &font, int maxWidth)
{
    // An empty caption measures as zero, so the layout centres an empty box.
    if (caption.isEmpty())
        return {0, 0};
    const QFontMetrics fm(font, &measuringDevice());
    // The width is at least 1, so wrapping never gets a zero width, and the height of 1 << 20 lets
    // the text grow downward as far as it needs.
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(maxWidth, 1), 1 << 20),
                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption);
    return r.size();
}

Layout calcLayout(const LayoutInput &in)
{
    const int W = in.width, H = in.height, pw = in.pictureWidth, ph = in.pictureHeight;
    // The text area lies inside a one-pixel margin, minus the picture's side: 0 left, 1 right, 2
    // top, 3 bottom. Any other position, including 4 behind the caption, keeps the whole area.
    Box area;
    switch (in.picturePosition) {
    case 0: area = {pw + 1, 1, W - 2, H - 2}; break;
    case 1: area = {1, 1, W - 2 - pw, H - 2}; break;
    case 2: area = {1, ph + 1, W - 2, H - 2}; break;
    case 3: area = {1, 1, W - 2, H - 2 - ph}; break;
    default: area = {1, 1, W - 2, H - 2}; break;
    }
    area = area.moved(in.captionShiftX, in.captionShiftY);

    // The wrap width is the area's width, so a picture at the side makes the lines wrap sooner.
    const QSize text = measureCaption(in.caption, in.font, area.right - area.left);
    Box measured{area.left, area.top, area.left + text.width(), area.top + text.height()};

    Layout out;
    switch (in.picturePosition) {
    // Centring moves the measured box by half the free space, and positions 1 and 3 also leave
    // room for the picture plus a 4-pixel gap. For W 100, pw 16 and a caption 40 wide at position
    // 1, the caption spans 20 to 60 and the picture starts at 64, so the pair is centred.
    case 1: out.captionRect = measured.moved((W - measured.right - pw - 4) / 2, (H - measured.bottom) / 2); break;
    case 3: out.captionRect = measured.moved((W - measured.right) / 2, (H - measured.bottom - ph - 4) / 2); break;
    default: out.captionRect = measured.moved((W - measured.right) / 2, (H - measured.bottom) / 2); break;
    }
    out.downCaptionRect = out.captionRect.moved(in.downCaptionShift, in.downCaptionShift);

    // Without a picture, the previous position is carried over unchanged.
    out.pictureX = in.previousPictureX;
    out.pictureY = in.previousPictureY;
    if (in.hasPictureOrOver) {
        const Box &c = out.captionRect;
        // A caption made only of spaces counts as empty, so the picture is centred on its own.
        if (!trimBlanks(in.caption).isEmpty() && in.picturePosition != 4) {
            switch (in.picturePosition) {
            // At position 0 with the same numbers, the caption spans 38 to 78 and the picture
            // starts at 18, 4 pixels before the caption.
            case 0: out.pictureX = c.left - pw - 4; out.pictureY = (H - ph) / 2; break;
            case 1: out.pictureX = c.right + 4; out.pictureY = (H - ph) / 2; break;
            case 2: out.pictureX = (W - pw) / 2; out.pictureY = c.top - ph - 2; break;
            case 3: out.pictureX = (W - pw) / 2; out.pictureY = c.bottom + 2; break;
            default: break;
            }
        } else {
            out.pictureX = (W - pw) / 2;
            out.pictureY = (H - ph) / 2;
        }
    }
    return out;
}

void paintPicture(QImage &target, int x, int y, int width, int height, const QImage &picture,
                  const PictureRender &how)
{
    if (picture.isNull())
        return;
    // Two negative sizes mean the picture's own size; a single negative or zero size draws
    // nothing.
    if (width < 0 && height < 0) {
        width = picture.width();
        height = picture.height();
    }
    if (width <= 0 || height <= 0)
        return;

    // A picture with its own transparency is first laid onto a field of the mask colour.
    QImage source;
    // Transparent areas thus take the mask colour, which the mask test below skips when useMask is
    // set.
    if (picture.hasAlphaChannel()) {
        source = QImage(width, height, QImage::Format_RGB32);
        source.fill(toRgb(how.maskColour));
        QPainter p(&source);
        p.drawImage(0, 0, picture);
    } else {
        source = picture.convertToFormat(QImage::Format_RGB32);
    }
    // Only the overlap of the requested size and the picture is drawn.
    const int w = std::min(width, source.width()), h = std::min(height, source.height());

    // With no effect to apply, the picture is copied in one step and replaces the target's pixels.
    if (!how.useMask && !how.hasSolid && !how.grey && !how.blend) {
        QPainter p(&target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(x, y, source, 0, 0, w, h);
        return;
    }
    // Only the low three bytes, the colour channels, take part in the mask comparison.
    const Colour transparent = how.maskColour & 0xFFFFFF;
    for (int row = 0; row < h; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= target.height())
            continue;
        for (int col = 0; col < w; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= target.width())
                continue;
            const Colour px = fromRgb(source.pixel(col, row));
            if (how.useMask && px == transparent)
                continue;
            Colour out = px;
            // The effects take precedence in order: solid, then grey, then blend.
            if (how.hasSolid) {
                out = how.solid;
            } else if (how.grey) {
                // The grey level is the weighted sum of the channels, so (200, 100, 0) becomes
                // grey 119.
                const int l = rounded(0.3 * red(px) + 0.59 * green(px) + 0.11 * blue(px));
                out = syscolors::rgb(l, l, l);
            } else if (how.blend) {
                // Two parts picture to one part of what is already there, so picture 255 over 0
                // gives 170.
                const Colour bg = fromRgb(target.pixel(tx, ty));
                out = syscolors::rgb((2 * red(px) + red(bg)) / 3, (2 * green(px) + green(bg)) / 3,
                                     (2 * blue(px) + blue(bg)) / 3);
            }
            target.setPixel(tx, ty, toRgb(out));
        }
    }
}

} // namespace stylepaint
