/*
 * Implements a button widget that paints itself from plain property fields. Each setter stores its
 * value, rebuilds whatever depends on it (picture size, layout, background copy), repaints, and
 * then announces its key through propertyChanged. Painting always goes through drawButton: it
 * settles the requested state against hover and SkipOverAndEnter, fills a LookInput, and has
 * stylepaint render into image_, which paintEvent only copies to the screen. W_ and H_ cache the
 * size; syncSize and handleResize keep layout, shape mask and see-through background in step, with
 * resizing_ and capturing_ blocking re-entry. The mouse and key handlers share pressPending_,
 * lastButton_ and spacePending_ so that a press and its release make one Click, while OverTimer
 * polls the pointer as long as the hover look shows.
 */
#include "controls/stylebutton.h"

#include "controls/propertybag.h"
#include "coregui/drawing.h"
#include "coregui/mousecodes.h"
#include "coregui/syscolors.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <iterator>

namespace {

// Key codes of the events: letters and digits are their upper-case character code,
// the named keys the classic virtual-key numbers.
int keyCode(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    // Function keys count up from 0x70: F1 gives 0x70 and F5 gives 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Any other key keeps only its low 16 bits, so a Qt special key such as 0x01000060 comes out
    // as 0x0060.
    default: return key & 0xFFFF;
    }
}

// Maps a Qt drop action to one bit value (copy 1, move 2, link 4); an unknown or combined action
// gives 0.
int dropEffect(Qt::DropAction a)
{
    switch (a) {
    case Qt::CopyAction: return 1;
    case Qt::MoveAction: return 2;
    case Qt::LinkAction: return 4;
    default: return 0;
    }
}

} // namespace

StyleButton::StyleButton(QWidget *parent, const QString &name) : QWidget(parent)
{
    setObjectName(name);
    // Qt does not erase the area before paintEvent; what shows comes only from image_.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, and the hover look and
    // MouseEnter could never start.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The hover poll: OverTimer_Timer checks every 100 ms whether the pointer has left.
    OverTimer.setInterval(100);
    connect(&OverTimer, &QTimer::timeout, this, &StyleButton::OverTimer_Timer);
    initProperties(name);
}

StyleButton::~StyleButton()
{
    // Any drawButton reached during teardown now only stores the state and paints nothing.
    visible_ = false;
}

// ---------------------------------------------------------------- persistence

void StyleButton::initProperties(const QString &name)
{
    setEnabled(true);
    skipOverAndEnter_ = true;
    showFocusRect_ = false;
    maskColorUse_ = false;
    pictureDisabledSame_ = false;
    downPictureShift_ = 1;
    downCaptionShift_ = 1;
    picturePosition_ = 4;
    caption_ = name;
    buttonType_ = 2;
    colorScheme_ = stylepaint::SystemColours;
    // The initial back, over and mask colours come from the palette that the current scheme and
    // type resolve to, so a fresh button matches its surroundings.
    const stylepaint::Palette pal = stylepaint::buildPalette(paletteInput());
    backColor_ = backColorOver_ = maskColor_ = pal.base;
    foreColor_ = foreColorOver_ = pal.text;
    // At construction W_ and H_ are still 0; the layout is built again once handleResize sees a
    // real size.
    calcLayout();
}

void StyleButton::readProperties(const PropertyBag &bag)
{
    setOLEDropMode(static_cast<int>(bag.readInt("OLEDropMode", 0)));
    buttonType_ = static_cast<int>(bag.readInt("BTYPE", 2));
    // The state is stored without painting; the handleResize at the end, or the next Show, paints
    // it.
    state_ = static_cast<int>(bag.readInt("BSTATE", 0));
    skipOverAndEnter_ = bag.readBool("SkipOverAndEnter", true);
    switchMode_ = bag.readBool("ButtonSwitchMode", false);
    caption_ = bag.readString("TX", QString());
    const bool enabled = bag.readBool("ENAB", true);
    // setFont sends a FontChange, which recomputes the layout, repaints and emits
    // propertyChanged("FONT").
    setFont(bag.readFont("FONT", font()));
    colorScheme_ = static_cast<int>(bag.readInt("COLTYPE", stylepaint::OwnColours));
    showFocusRect_ = bag.readBool("FOCUSR", false);
    backColor_ = bag.readColor("BCOL", syscolors::sysColor(syscolors::ButtonFace));
    // Each over colour falls back to the plain colour just read, so a bag with only BCOL gives
    // both the same value.
    backColorOver_ = bag.readColor("BCOLO", backColor_);
    foreColor_ = bag.readColor("FCOL", syscolors::sysColor(syscolors::ButtonText));
    foreColorOver_ = bag.readColor("FCOLO", foreColor_);
    maskColor_ = bag.readColor("MCOL", backColor_);
    mousePointer_ = static_cast<int>(bag.readInt("MPTR", 99));
    mouseIcon_ = bag.readPicture("MICON");
    picture_ = bag.readPicture("PICN");
    pictureOver_ = bag.readPicture("PICO");
    pictureDown_ = bag.readPicture("PICDn");
    pictureDisabled_ = bag.readPicture("PICD");
    pictureDisabledSame_ = bag.readBool("PicdSame", false);
    maskColorUse_ = bag.readBool("UMCOL", false);
    picturePosition_ = static_cast<int>(bag.readInt("PICPOS", 4));
    pictureGreyUse_ = bag.readBool("NGREY", false);
    pictureDisableGreyUse_ = bag.readBool("PictureDisableGreyUse", false);
    captionShiftX_ = static_cast<int>(bag.readInt("Caption_ShiftX", 0));
    captionShiftY_ = static_cast<int>(bag.readInt("Caption_ShiftY", 0));
    downPictureShift_ = static_cast<int>(bag.readInt("DownPictureShift", 1));
    downCaptionShift_ = static_cast<int>(bag.readInt("DownCaptionShift", 1));

    // A custom pointer without an icon of its own gets the built-in hand.
    if (mousePointer_ == 99 && mouseIcon_.isNull())
        mouseIcon_ = handPicture();
    // The cursor is applied only after the pointer and icon are both read, because the choice in
    // applyCursor depends on both.
    applyCursor();
    // lastEnabled_ is set before setEnabled, so the EnabledChange that follows finds no difference
    // and emits no "ENAB" while loading.
    lastEnabled_ = enabled;
    setEnabled(enabled);
    // The picture size must be known before calcLayout, which places caption and picture around
    // it.
    pickSizingPicture();
    calcLayout();
    // The look, the region and the inset follow the type read.
    if (W_ * H_ != 0)
        handleResize();
}

void StyleButton::writeProperties(PropertyBag &bag) const
{
    // Widens each colour to a 64-bit value, so a system-colour reference with its top bit set is
    // stored as a positive number.
    auto colour = [](std::uint32_t c) { return QVariant::fromValue<qint64>(c); };
    // Where a third argument is given, it is the same default that readProperties uses for that
    // key.
    bag.write("OLEDropMode", oleDropMode_, 0);
    bag.write("BTYPE", buttonType_);
    bag.write("BSTATE", state_);
    bag.write("SkipOverAndEnter", skipOverAndEnter_, true);
    bag.write("ButtonSwitchMode", switchMode_);
    bag.write("TX", caption_);
    bag.write("ENAB", Enabled());
    bag.write("FONT", font());
    bag.write("COLTYPE", colorScheme_);
    bag.write("FOCUSR", showFocusRect_);
    bag.write("BCOL", colour(backColor_));
    bag.write("BCOLO", colour(backColorOver_));
    bag.write("FCOL", colour(foreColor_));
    bag.write("FCOLO", colour(foreColorOver_));
    bag.write("MCOL", colour(maskColor_));
    bag.write("MPTR", mousePointer_);
    bag.write("MICON", mouseIcon_);
    bag.write("PICN", picture_);
    bag.write("PICO", pictureOver_);
    bag.write("PICDn", pictureDown_);
    bag.write("PICD", pictureDisabled_);
    bag.write("PicdSame", pictureDisabledSame_);
    bag.write("UMCOL", maskColorUse_);
    bag.write("PICPOS", picturePosition_);
    bag.write("NGREY", pictureGreyUse_);
    bag.write("PictureDisableGreyUse", pictureDisableGreyUse_);
    bag.write("Caption_ShiftX", captionShiftX_, 0);
    bag.write("Caption_ShiftY", captionShiftY_, 0);
    bag.write("DownPictureShift", downPictureShift_, 1);
    bag.write("DownCaptionShift", downCaptionShift_, 1);
}

// ---------------------------------------------------------------- properties

void StyleButton::setOLEDropMode(int mode)
{
    oleDropMode_ = mode;
    // Only mode 1 accepts drops; the drag handlers check the same value.
    setAcceptDrops(mode == 1);
    emit propertyChanged("OLEDropMode");
}

void StyleButton::setBackColor(std::uint32_t colour)
{
    backColor_ = colour;
    redraw();
    emit propertyChanged("BCOL");
}

void StyleButton::setBackColorOver(std::uint32_t colour)
{
    backColorOver_ = colour;
    redraw();
    emit propertyChanged("BCOLO");
}

void StyleButton::setForeColor(std::uint32_t colour)
{
    foreColor_ = colour;
    redraw();
    emit propertyChanged("FCOL");
}

void StyleButton::setForeColorOver(std::uint32_t colour)
{
    foreColorOver_ = colour;
    redraw();
    emit propertyChanged("FCOLO");
}

void StyleButton::setMaskColor(std::uint32_t colour)
{
    maskColor_ = colour;
    redraw();
    emit propertyChanged("MCOL");
}

void StyleButton::setColorScheme(int scheme)
{
    colorScheme_ = scheme;
    redraw();
    emit propertyChanged("COLTYPE");
}

void StyleButton::setSkipOverAndEnter(bool skip)
{
    skipOverAndEnter_ = skip;
    emit propertyChanged("SkipOverAndEnter");
}

void StyleButton::setButtonSwitchMode(bool on)
{
    switchMode_ = on;
    emit propertyChanged("ButtonSwitchMode");
}

void StyleButton::setButtonState(int state)
{
    // hover_ is set first because drawButton turns Up into Over while hover_ is set; a request for
    // Up would otherwise show Over.
    hover_ = state == StateOver;
    drawButton(state, true);
    emit propertyChanged("BSTATE");
}

void StyleButton::setButtonType(int type)
{
    buttonType_ = type;
    // A new type can change the shape mask and the need for a background copy, so the full resize
    // path runs instead of a plain redraw.
    handleResize();  // inset, layout, region, background copy and paint of the new look
    emit propertyChanged("BTYPE");
}

void StyleButton::setCaption(const QString &caption)
{
    caption_ = caption;
    calcLayout();
    redraw();
    emit propertyChanged("TX");
}

void StyleButton::setCaption_ShiftX(int pixels)
{
    captionShiftX_ = pixels;
    calcLayout();
    redraw();
    emit propertyChanged("Caption_ShiftX");
}

void StyleButton::setCaption_ShiftY(int pixels)
{
    captionShiftY_ = pixels;
    calcLayout();
    redraw();
    emit propertyChanged("Caption_ShiftY");
}

void StyleButton::setPicturePosition(int position)
{
    picturePosition_ = position;
    emit propertyChanged("PICPOS");
    calcLayout();
    redraw();
}

void StyleButton::setDownPictureShift(int pixels)
{
    downPictureShift_ = pixels;
    // The shift affects only the down look, so other states need no repaint.
    if (state_ == StateDown)
        drawButton(StateDown, true);
    emit propertyChanged("DownPictureShift");
}

void StyleButton::setDownCaptionShift(int pixels)
{
    downCaptionShift_ = pixels;
    // The layout holds the down caption rectangle, so it must be rebuilt before the repaint that
    // uses it.
    calcLayout();  // the down caption rectangle follows at once
    if (state_ == StateDown)
        drawButton(StateDown, true);
    emit propertyChanged("DownCaptionShift");
}

void StyleButton::setPictureDisableGreyUse(bool grey)
{
    pictureDisableGreyUse_ = grey;
    if (state_ == StateDown)
        drawButton(StateDown, true);
    emit propertyChanged("PictureDisableGreyUse");
}

void StyleButton::setPictureGreyUse(bool grey)
{
    pictureGreyUse_ = grey;
    // Repaints only when the button is not showing the down look.
    if (state_ != StateDown)
        redraw();
    emit propertyChanged("NGREY");
}

void StyleButton::setMaskColorUse(bool use)
{
    maskColorUse_ = use;
    // The mask colour only affects the main picture, so without one nothing visible changes.
    if (!picture_.isNull())
        redraw();
    emit propertyChanged("UMCOL");
}

void StyleButton::setPictureDisabledSame(bool same)
{
    pictureDisabledSame_ = same;
    // This setting matters only while the button is disabled, and a disabled button is drawn in
    // its up state.
    if (!Enabled())
        drawButton(StateUp, true);
    emit propertyChanged("PicdSame");
}

void StyleButton::setShowFocusRect(bool show)
{
    showFocusRect_ = show;
    redraw();
    emit propertyChanged("FOCUSR");
}

void StyleButton::setMousePointer(int pointer)
{
    mousePointer_ = pointer;
    applyCursor();
    emit propertyChanged("MPTR");
}

void StyleButton::setMouseIcon(const QImage &icon)
{
    mouseIcon_ = icon;
    applyCursor();
    emit propertyChanged("MICON");
}

void StyleButton::setPicture(const QImage &picture)
{
    picture_ = picture;
    pictureChanged("PICN");
}

void StyleButton::setPictureOver(const QImage &picture)
{
    pictureOver_ = picture;
    pictureChanged("PICO");
}

void StyleButton::setPictureDown(const QImage &picture)
{
    pictureDown_ = picture;
    pictureChanged("PICDn");
}

void StyleButton::setPictureDisabled(const QImage &picture)
{
    pictureDisabled_ = picture;
    pictureChanged("PICD");
}

void StyleButton::setDisplayAsDefault(bool isDefault)
{
    displayAsDefault_ = isDefault;
    redraw();
}

void StyleButton::pictureChanged(const char *key)
{
    // Order matters: the sizing picture feeds calcLayout, and the see-through copy is taken before
    // the repaint that uses it.
    pickSizingPicture();
    calcLayout();
    captureBackground();
    redraw();
    emit propertyChanged(QString::fromLatin1(key));
}

const QImage &StyleButton::handPicture()
{
    // Built once, on first use, and shared by all buttons; the static lets applyCursor compare
    // against the same image every time.
    static const QImage hand = [] {
        QImage img(32, 32, QImage::Format_Mono);
        img.setColor(0, qRgb(255, 255, 255));
        img.setColor(1, qRgb(0, 0, 0));
        // Index 0 is white in the colour table set just above, so the mask starts all white.
        img.fill(0);
        // The shapes are drawn in colour and then reduced, because a painter on a one-bit image
        // would not antialias the way the threshold below expects.
        QImage draw(32, 32, QImage::Format_RGB32);
        draw.fill(Qt::white);
        QPainter p(&draw);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // The raised forefinger, the folded fingers and the thumb.
        p.drawRoundedRect(QRect(6, 1, 5, 16), 2, 2);
        p.drawRoundedRect(QRect(10, 10, 5, 9), 2, 2);
        p.drawRoundedRect(QRect(14, 11, 5, 8), 2, 2);
        p.drawRoundedRect(QRect(18, 12, 5, 8), 2, 2);
        p.drawPolygon(QPolygon({{6, 15}, {1, 12}, {0, 14}, {5, 22}, {8, 28}, {21, 28}, {23, 20}, {6, 18}}));
        p.end();
        // Each pixel darker than mid grey (gray value below 128) becomes index 1, black; every
        // other pixel stays white.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                img.setPixel(x, y, qGray(draw.pixel(x, y)) < 128 ? 1 : 0);
        return img;
    }();
    return hand;
}

void StyleButton::applyCursor()
{
    // Indexed by MousePointer: 7 gives SizeVerCursor and 12 gives ForbiddenCursor. Index 0 is
    // never read because of the check below.
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,      Qt::ArrowCursor,     Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,      Qt::SizeAllCursor,   Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor,  Qt::SizeHorCursor,   Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor,  Qt::BusyCursor,      Qt::WhatsThisCursor, Qt::SizeAllCursor,
    };
    if (mousePointer_ == 99) {
        // Without an icon, or with the built-in hand, the system's own pointing hand is used
        // instead of a one-bit bitmap.
        if (mouseIcon_.isNull() || mouseIcon_ == handPicture())
            setCursor(Qt::PointingHandCursor);
        else
            setCursor(QCursor(QPixmap::fromImage(mouseIcon_)));
    } else if (mousePointer_ > 0 && mousePointer_ < static_cast<int>(std::size(shapes))) {
        setCursor(shapes[mousePointer_]);
    } else {
        // 0, negative values and anything past the table drop the widget's own cursor, so the
        // parent's cursor shows.
        unsetCursor();
    }
}

// ---------------------------------------------------------------- methods

void StyleButton::Refresh()
{
    // The size is synced before the layout so both use the current geometry; visible_ is forced on
    // so the redraw is not skipped.
    syncSize();
    calcLayout();
    visible_ = true;
    captureBackground();
    redraw();
}

void StyleButton::SetStretchPicture()
{
    syncSize();
    // Width times height is 0 or less when either side is zero or negative; nothing is stretched
    // then.
    if (W_ * H_ <= 0)
        return;
    auto stretch = [this](QImage &pic) {
        if (pic.isNull())
            return;
        // Each non-null picture is replaced by the result of StretchPicture at the button's
        // current width and height.
        pic = mdlStretchPicture::StretchPicture(QPixmap::fromImage(pic), W_, H_, 0, 0xFFFFFF, 0).toImage();
    };
    stretch(picture_);
    stretch(pictureOver_);
    stretch(pictureDown_);
    stretch(pictureDisabled_);
    // Stretching changes picture sizes, so the sizing picture, layout and background are rebuilt
    // before the repaint.
    pickSizingPicture();
    calcLayout();
    captureBackground();
    redraw();
}

// ---------------------------------------------------------------- painting

stylepaint::PaletteInput StyleButton::paletteInput() const
{
    stylepaint::PaletteInput in;
    in.scheme = colorScheme_;
    in.buttonType = buttonType_;
    in.back = backColor_;
    in.fore = foreColor_;
    in.foreOver = foreColorOver_;
    in.mask = maskColor_;
    // Container colours come from the parent's palette, or from the button's own palette when it
    // has no parent.
    const QPalette pal = parentWidget() ? parentWidget()->palette() : palette();
    in.containerBack = syscolors::fromQColor(pal.color(QPalette::Window));
    in.containerFore = syscolors::fromQColor(pal.color(QPalette::WindowText));
    return in;
}

void StyleButton::drawButton(int state, bool force)
{
    // Catches a size change that came without a resize event, so W_ and H_ are current before they
    // go into the LookInput.
    syncSize();
    // A plain Up while the pointer still hovers shows Over. With SkipOverAndEnter set, any Over
    // becomes Up, so hover_ ends false.
    if (state == StateUp && hover_)
        state = StateOver;
    if (state == StateOver && skipOverAndEnter_)
        state = StateUp;
    hover_ = state == StateOver;
    // Skips the repaint when neither the state nor the caption has changed; a caption change alone
    // still repaints without force.
    if (caption_ == lastCaption_ && !force && state == state_)
        return;
    // With zero height or while hidden, only the state is kept; showEvent or the next resize
    // paints it.
    if (H_ == 0 || !visible_) {
        // Kept so that the next paint (at the latest on Show) shows it.
        state_ = state;
        return;
    }
    state_ = state;
    lastCaption_ = caption_;

    stylepaint::LookInput in;
    in.width = W_;
    in.height = H_;
    in.buttonType = buttonType_;
    in.state = state;
    in.hover = hover_;
    // Only the down look asks whether the pointer is over the button, so a held press can look
    // different once dragged off.
    in.pointerOver = state == StateDown && isMouseOver(QCursor::pos());
    in.enabled = Enabled();
    in.focused = focused_;
    in.showFocusRect = showFocusRect_;
    in.keyboardFocus = keyboardFocus_;
    in.displayAsDefault = displayAsDefault_;
    in.colours = paletteInput();
    in.backOver = backColorOver_;
    in.caption = caption_;
    in.font = font();
    in.layout = layout_;
    in.pictureWidth = pw_;
    in.pictureHeight = ph_;
    in.picturePosition = picturePosition_;
    in.downPictureShift = downPictureShift_;
    in.picture = picture_;
    in.pictureOver = pictureOver_;
    in.pictureDown = pictureDown_;
    in.pictureDisabled = pictureDisabled_;
    in.pictureDisabledSame = pictureDisabledSame_;
    in.maskColorUse = maskColorUse_;
    in.pictureGreyUse = pictureGreyUse_;
    in.pictureDisableGreyUse = pictureDisableGreyUse_;
    // Only the see-through look receives the container copy that captureBackground took.
    if (buttonType_ == 11)
        in.background = background_;
    // Painted with the screen's pixels, so that the caption stays sharp at any scale.
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels: an 80 x 24 button at ratio 1.5 gets a 120 x 36 image,
    // which Qt draws back at 80 x 24.
    const QSize pixels = (QSizeF(W_, H_) * ratio).toSize();
    // The image is reallocated only when the size or the ratio changes; otherwise paintLook paints
    // over the previous pixels.
    if (image_.size() != pixels || image_.devicePixelRatio() != ratio) {
        image_ = QImage(pixels, QImage::Format_RGB32);
        image_.setDevicePixelRatio(ratio);
    }
    stylepaint::paintLook(image_, in);
    // update() only schedules paintEvent, which copies image_ to the screen.
    update();
}

void StyleButton::calcLayout()
{
    stylepaint::LayoutInput in;
    in.width = W_;
    in.height = H_;
    in.picturePosition = picturePosition_;
    in.pictureWidth = pw_;
    in.pictureHeight = ph_;
    in.hasPictureOrOver = !picture_.isNull() || !pictureOver_.isNull();
    in.captionShiftX = captionShiftX_;
    in.captionShiftY = captionShiftY_;
    in.downCaptionShift = downCaptionShift_;
    in.caption = caption_;
    in.font = font();
    // The previous picture position goes back into the layout calculation, so this call must not
    // be skipped or reordered against the last layout_.
    in.previousPictureX = layout_.pictureX;
    in.previousPictureY = layout_.pictureY;
    layout_ = stylepaint::calcLayout(in);
}

void StyleButton::pickSizingPicture()
{
    // The first non-null picture in this order sets the size: if only pictureDown_ is set, at 16 x
    // 16, then pw_ = ph_ = 16.
    for (const QImage *pic : {&picture_, &pictureOver_, &pictureDown_, &pictureDisabled_}) {
        if (!pic->isNull()) {
            pw_ = pic->width();
            ph_ = pic->height();
            return;
        }
    }
    // With no picture at all, the layout gets a 0 x 0 picture.
    pw_ = ph_ = 0;
}

void StyleButton::captureBackground()
{
    syncSize();
    // A copy is taken only for the see-through type 11, only at a real size, and only under a
    // parent. A nested call during capture is dropped.
    if (W_ * H_ == 0 || buttonType_ != 11 || !parentWidget() || capturing_)
        return;
    capturing_ = true;
    // The container's own drawing under the button, without its child controls.
    QImage copy(W_, H_, QImage::Format_RGB32);
    // Black remains wherever the parent's background paints nothing.
    copy.fill(Qt::black);
    // geometry() is in the parent's coordinates, and the offset (0,0) puts that area at the copy's
    // origin. Without DrawChildren, neither this button nor its siblings are drawn.
    parentWidget()->render(&copy, QPoint(0, 0), QRegion(geometry()), QWidget::DrawWindowBackground);
    background_ = copy;
    capturing_ = false;
}

void StyleButton::syncSize()
{
    // resizing_ keeps the resize path from being entered again through its own calls to
    // captureBackground and redraw.
    if (!resizing_ && (width() != W_ || height() != H_))
        handleResize();
}

void StyleButton::handleResize()
{
    // Guards against re-entry, since calcLayout, setMask and render can lead back here.
    if (resizing_)
        return;
    resizing_ = true;
    W_ = width();
    H_ = height();
    calcLayout();
    // The region has the shape of the chosen type. A region equal to the full rectangle, or a zero
    // size, clears the mask, so hitTest falls back to the rectangle.
    const QRegion region = stylepaint::buildRegion(buttonType_, W_, H_);
    if (W_ > 0 && H_ > 0 && region != QRegion(rect()))
        setMask(region);
    else
        clearMask();
    // A see-through button shows what lies under it now, at its new size.
    captureBackground();
    // The flag is cleared before redraw; drawButton's syncSize then finds W_ and H_ current and
    // does not recurse.
    resizing_ = false;
    if (W_ * H_ != 0)
        redraw();
}

void StyleButton::paintEvent(QPaintEvent *)
{
    // Moved to a screen of another scale: painted again for its pixels.
    if (!image_.isNull() && image_.devicePixelRatio() != devicePixelRatioF())
        drawButton(state_, true);
    // The painter is opened even when there is no image, and nothing is drawn then.
    QPainter p(this);
    if (image_.isNull())
        return;
    p.drawImage(0, 0, image_);
}

void StyleButton::resizeEvent(QResizeEvent *)
{
    handleResize();
}

void StyleButton::moveEvent(QMoveEvent *)
{
    // Only the see-through look depends on its position in the container, so other types ignore
    // moves.
    if (buttonType_ == 11) {
        captureBackground();
        redraw();
    }
}

void StyleButton::showEvent(QShowEvent *)
{
    visible_ = true;
    captureBackground();
    redraw();
}

void StyleButton::hideEvent(QHideEvent *)
{
    visible_ = false;
}

void StyleButton::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        // Only the button's own flag changes its look, not a disabled window around it.
        if (Enabled() != lastEnabled_) {
            // The stored flag is updated before the repaint, so the next EnabledChange from a
            // parent is compared against the current value.
            lastEnabled_ = Enabled();
            // Drawn as Up, which becomes Over if the pointer still hovers and SkipOverAndEnter is
            // off.
            drawButton(StateUp, true);
            emit propertyChanged("ENAB");
        }
        break;
    case QEvent::FontChange:
        calcLayout();
        redraw();
        emit propertyChanged("FONT");
        break;
    case QEvent::PaletteChange:
        // Only the container scheme reads the parent's palette, so other schemes need no repaint.
        if (colorScheme_ == stylepaint::ContainerColours)
            redraw();
        break;
    default: break;
    }
    QWidget::changeEvent(event);
}

void StyleButton::focusInEvent(QFocusEvent *event)
{
    focused_ = true;
    // The mark follows the keyboard: it shows after Tab or Shift+Tab, stays as it was when
    // the window or a menu gives the focus back, and goes when the mouse or the program
    // puts the focus here.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason: keyboardFocus_ = true; break;
    // Focus coming back from another window or a popup keeps the previous keyboardFocus_ value.
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: break;
    default: keyboardFocus_ = false; break;
    }
    redraw();
    QWidget::focusInEvent(event);
}

void StyleButton::focusOutEvent(QFocusEvent *event)
{
    focused_ = false;
    // While Space is held, focus loss cancels the pending click, because the Space release will no
    // longer arrive here.
    if (spacePending_) {
        // Space held while the focus left: no click, as a press dragged off the button.
        spacePending_ = false;
        pressPending_ = false;
        // canShowOver is always true without switch mode, so only a normal button goes back up. A
        // latched switch keeps its state. The redraw below paints either case.
        if (canShowOver() && !switchMode_)
            state_ = StateUp;
    }
    redraw();
    QWidget::focusOutEvent(event);
}

// ---------------------------------------------------------------- mouse and keys

bool StyleButton::isMouseOver(const QPoint &globalPos) const
{
    // True only when the topmost widget under the point is this button: a child widget or a window
    // on top counts as not over.
    return QApplication::widgetAt(globalPos) == this;
}

bool StyleButton::hitTest(const QPoint &pos) const
{
    // The cut corners of a shaped button are not part of it, even for events that
    // did not come through the window system.
    const QRegion m = mask();
    return m.isEmpty() ? rect().contains(pos) : m.contains(pos);
}

void StyleButton::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int button = mousecodes::button(event->button());
    // A press outside the shape, or from a button that mousecodes does not map, is ignored and
    // goes on to the parent.
    if (!hitTest(pos) || button == 0) {
        event->ignore();
        return;
    }
    lastButton_ = button;
    // Right presses also set pressPending_, but the release turns it into a Click only for a left
    // press.
    pressPending_ = true;
    if (button != 2) {
        if (!switchMode_) {
            drawButton(StateDown, false);
        } else {
            // In switch mode the first press latches the button down. The next press releases it
            // to Over or Up, depending on where the pointer is (1 and 0 are StateOver and
            // StateUp).
            if (state_ != StateDown)
                drawButton(StateDown, false);  // latch
            else
                drawButton(isMouseOver(event->globalPosition().toPoint()) ? 1 : 0, false);
            // The hover poll runs only while Over actually shows; otherwise no MouseLeave would
            // ever be needed.
            if (state_ == StateOver && !skipOverAndEnter_)
                OverTimer.start();
            else
                OverTimer.stop();
        }
    }
    emit MouseDown(button, mousecodes::shift(event->modifiers()), event->position().x(), event->position().y());
}

void StyleButton::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int button = mousecodes::button(event->button());
    if (button == 0) {
        event->ignore();
        return;
    }
    // The release is handled wherever the pointer is, even outside, so the look always returns. A
    // latched switch keeps its down look.
    if (button != 2 && canShowOver()) {
        drawButton(isMouseOver(event->globalPosition().toPoint()) ? 1 : 0, false);
        if (state_ == StateOver && !skipOverAndEnter_)
            OverTimer.start();
        else
            OverTimer.stop();
    }
    emit MouseUp(button, mousecodes::shift(event->modifiers()), event->position().x(), event->position().y());
    // A press and a release on the button make a click; only a left one counts.
    const bool clicked = pressPending_ && hitTest(pos);
    pressPending_ = false;
    if (clicked && lastButton_ == 1 && Enabled())
        emit Click();
}

void StyleButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!hitTest(event->position().toPoint()) || mousecodes::button(event->button()) == 0) {
        event->ignore();
        return;
    }
    // The second press of a double click is reported as the double click alone,
    // and its release makes no further click.
    pressPending_ = false;
    // The first press and release have already raised Click, so a left double click gives Click
    // followed by DblClick.
    if (lastButton_ == 1 && Enabled())
        emit DblClick();
}

void StyleButton::mouseMoveEvent(QMouseEvent *event)
{
    const int buttons = mousecodes::buttons(event->buttons());
    // Looks change only with no button or the left button held; other buttons only report
    // MouseMove.
    if (buttons == 0 || buttons == 1) {
        if (isMouseOver(event->globalPosition().toPoint())) {
            // An active timer marks the pointer as already inside, so MouseEnter fires once per
            // entry and not on every move.
            if (buttons == 0 && !OverTimer.isActive()) {
                if (canShowOver())
                    drawButton(StateOver, false);
                // With SkipOverAndEnter set, there is neither a timer nor MouseEnter, and so no
                // MouseLeave later.
                if (!skipOverAndEnter_) {
                    OverTimer.start();
                    emit MouseEnter();
                }
            }
        } else {
            // Dragged out with the button held: the button keeps the mouse.
            hover_ = false;
            // With the left button held and the pointer outside, the down look gives way to Up.
            // Moving back inside does not restore it, since the held-button branch above does
            // nothing.
            if (canShowOver())
                drawButton(StateUp, false);
        }
    }
    emit MouseMove(buttons, mousecodes::shift(event->modifiers()), event->position().x(), event->position().y());
}

void StyleButton::OverTimer_Timer()
{
    // Polls the pointer every 100 ms and does nothing while it is still over the button.
    if (isMouseOver(QCursor::pos()))
        return;
    OverTimer.stop();
    hover_ = false;
    if (canShowOver())
        drawButton(StateUp, false);
    // Pairs with the MouseEnter raised in mouseMoveEvent.
    emit MouseLeave();
}

void StyleButton::keyboardPress(int shift)
{
    // A key press is treated as a left press, so keyboardRelease and a later double click see
    // button 1.
    lastButton_ = 1;
    pressPending_ = true;
    if (!switchMode_)
        drawButton(StateDown, false);
    else if (state_ != StateDown)
        drawButton(StateDown, false);  // latch
    else
        drawButton(isMouseOver(QCursor::pos()) ? StateOver : StateUp, false);
    // The position reported is the centre: a 75 x 23 button gives (37.5, 11.5).
    emit MouseDown(1, shift, float(W_) / 2, float(H_) / 2);
}

void StyleButton::keyboardRelease(int shift)
{
    if (canShowOver())
        drawButton(isMouseOver(QCursor::pos()) ? StateOver : StateUp, false);
    emit MouseUp(1, shift, float(W_) / 2, float(H_) / 2);
    // Unlike a mouse release, there is no hit test here; only a pending press is needed, and
    // focusOutEvent clears it.
    const bool clicked = pressPending_;
    pressPending_ = false;
    if (clicked && Enabled())
        emit Click();
}

void StyleButton::keyPressEvent(QKeyEvent *event)
{
    const int shift = mousecodes::shift(event->modifiers());
    // KeyDown is raised for every key, before the button decides whether the key is its own.
    emit KeyDown(keyCode(event->key()), shift);
    const QString text = event->text();
    // KeyPress gets the first UTF-16 unit of the key's text; keys without text, such as arrows,
    // raise none.
    if (!text.isEmpty())
        emit KeyPress(text.at(0).unicode());
    // Space and Enter press the button, as a left click in its middle. Every other key
    // goes on to the window, so that Escape and Enter in the boxes work there.
    const bool bare = !(event->modifiers() & ~Qt::KeypadModifier);
    // Only Shift, Control and the other modifiers block a press; the keypad flag alone is allowed,
    // so the keypad Enter also works.
    const int key = event->key();
    if (bare && Enabled() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // A key pressed on a button focused by the mouse turns on the keyboard focus mark from now
        // on.
        if (!keyboardFocus_ && focused_) {
            keyboardFocus_ = true;
            redraw();
        }
        // Auto-repeat and a Space already held do not press again, so holding either key gives
        // only one click.
        if (!event->isAutoRepeat() && !spacePending_) {
            keyboardPress(shift);
            // Space clicks when it is released, in keyReleaseEvent; Enter presses and releases at
            // once.
            if (key == Qt::Key_Space)
                spacePending_ = true;
            else
                keyboardRelease(shift);
        }
        // Accepted so that the window does not also act on Space or Enter.
        event->accept();
        return;
    }
    event->ignore();
}

void StyleButton::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat sends release events while the key is held; skipping them keeps a held Space
    // from clicking early.
    if (event->isAutoRepeat())
        return;
    const int shift = mousecodes::shift(event->modifiers());
    emit KeyUp(keyCode(event->key()), shift);
    // Only a Space whose press this button took clicks here, so a Space pressed elsewhere and
    // released on this button does nothing.
    if (event->key() == Qt::Key_Space && spacePending_) {
        spacePending_ = false;
        keyboardRelease(shift);
    }
}

void StyleButton::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers the drop only if both the enter and the move events were accepted, so both check
    // the same mode.
    if (oleDropMode_ == 1)
        event->acceptProposedAction();
    else
        event->ignore();
}

void StyleButton::dragMoveEvent(QDragMoveEvent *event)
{
    if (oleDropMode_ == 1)
        event->acceptProposedAction();
    else
        event->ignore();
}

void StyleButton::dropEvent(QDropEvent *event)
{
    if (oleDropMode_ != 1) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Reports the drop with the effect bit from dropEffect, the held buttons, the modifiers and
    // the position in widget coordinates.
    emit OLEDragDrop(event->mimeData(), dropEffect(event->dropAction()),
                     mousecodes::buttons(event->buttons()), mousecodes::shift(event->modifiers()),
                     static_cast<float>(event->position().x()), static_cast<float>(event->position().y()));
}
