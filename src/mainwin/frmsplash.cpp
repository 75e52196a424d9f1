/*
 * Shows a frameless, top-most splash whose text rises slowly while the main window fades in
 * beneath it. The first call to frmSplash creates the single instance and runs Form_Load.
 * Form_Load picks the marquee language, draws the background picture once, makes the main window
 * fully transparent and starts the 25 ms timer. Each tick takes the main window's alpha from
 * splash::fadeTick, moves the text up by one twip, and unloads the splash once splash::finished
 * reports that the last tick has passed. A mouse press unloads it at once, and Form_Unload sets
 * the main window fully opaque in both cases.
 */
#include "mainwin/frmsplash.h"

#include "core/fileobject.h"
#include "core/mainwindowlink.h"
#include "core/mdlmavrell.h"
#include "core/numbertext.h"
#include "core/systeminfo.h"
#include "coregui/defaultinstance.h"
#include "coregui/desktop.h"
#include "mainwin/frmmain.h"
#include "mainwin/settingsfile.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

using namespace mdlMavrell;

namespace splash {

// Nothing fades until the main window is shown. The first tick that sees it fixes the step so that
// alpha climbs from 0 on that tick to 250 at fadeEndTick. Example: first seen at tick 20, the step
// is 250/100 = 2.5, so tick 60 gives 100 and tick 120 gives 250; tick 123 gives 257.5, which
// rounds to 258 and is capped to 255.
int fadeTick(FadeState &s, bool mainShown)
{
    s.tick += 1;
    if (!mainShown)
        return -1;
    // Zero means the main window has not been seen yet. The tick is at least 1 here, so once
    // firstTick is set it never goes back to 0.
    if (s.firstTick == 0) {
        s.firstTick = s.tick;
        if (s.firstTick < fadeEndTick)
            s.step = 250.0f / float(fadeEndTick - s.tick);
    }
    // Seen only at the end of the fade: no fade, the splash's close makes it opaque.
    if (s.firstTick >= fadeEndTick)
        return -1;
    // Raw is 0 on the first tick that sees the main window, so the fade starts from the fully
    // transparent state that Form_Load set.
    const float raw = s.step * float(s.tick - s.firstTick);
    const double alpha = numbertext::roundHalfEven(raw);
    return alpha > 255 ? 255 : int(alpha);
}

bool chineseMarquee(bool settingsExist, const QString &settingsText, const QString &localeCode)
{
    // This is a case-sensitive substring test, so "Language=TW" or "Language = tw" gives English.
    // While the file exists the locale plays no part.
    if (settingsExist)
        return settingsText.contains(QLatin1String("Language=tw"), Qt::CaseSensitive);
    return localeCode == QLatin1String("tw");
}

QString englishText()
{
    return QStringLiteral("Welcome to Orvex\r\n"
                          "Made with care by Quennet\r\n"
                          "\r\n"
                          "Loading Language\r\n"
                          "Loading Module\r\n"
                          "Loading Decoder\r\n"
                          "Loading Encoder\r\n"
                          "Loading Plugins\r\n"
                          "Loading Config\r\n"
                          "Loading Options");
}

QString chineseText()
{
    return QStringLiteral("歡迎您使用 Orvex\r\n"
                          "Quennet 用心製作\r\n"
                          "\r\n"
                          "正在讀取：語庫\r\n"
                          "正在讀取：模組\r\n"
                          "正在讀取：解碼器\r\n"
                          "正在讀取：轉碼器\r\n"
                          "正在讀取：介面區\r\n"
                          "正在讀取：配置表\r\n"
                          "正在讀取：緩衝頁");
}

QPixmap background(const QSize &size, qreal pixelRatio)
{
    // Drawn in the screen's own pixels, sharp on a scaled screen.
    QPixmap pm((QSizeF(size) * pixelRatio).toSize());
    // With the ratio set, the painter below works in logical units. Example: a 445x194 window at
    // ratio 1.5 gives a 668x291 pixmap, because 667.5 rounds up.
    pm.setDevicePixelRatio(pixelRatio);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The 4-pixel inset and the rounded corners leave white around the body, and the white colour
    // key set in Form_Load turns that white see-through.
    const QRectF body = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(4, 4, -4, -4);

    QPainterPath shape;
    shape.addRoundedRect(body, 26, 26);
    QLinearGradient fill(body.topLeft(), body.bottomRight());
    fill.setColorAt(0, QColor(0x1d, 0x4e, 0x79));
    fill.setColorAt(1, QColor(0x0b, 0x22, 0x3a));
    p.fillPath(shape, fill);
    p.setPen(QPen(QColor(0x7f, 0xa9, 0xcf), 2));
    p.drawPath(shape);

    // A film strip across the right side.
    const QRectF strip(body.right() - 150, body.top() + 22, 118, body.height() - 44);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x05, 0x12, 0x20));
    p.drawRoundedRect(strip, 6, 6);
    p.setBrush(QColor(0xd7, 0xe4, 0xf0));
    // Holes repeat every 14 pixels down both edges of the strip, only while one still fits above
    // the strip's bottom.
    for (qreal y = strip.top() + 6; y + 6 < strip.bottom(); y += 14) {
        p.drawRoundedRect(QRectF(strip.left() + 6, y, 8, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(strip.right() - 14, y, 8, 7), 1.5, 1.5);
    }
    // The three frames share the strip's height minus 24, which makes room for four 6-pixel gaps:
    // above, between and below the frames. For the 194-pixel window the strip is 142 high, so each
    // frame is about 39.3 pixels.
    const qreal frameH = (strip.height() - 24) / 3;
    const QColor frames[] = {QColor(0x3f, 0x8c, 0xc9), QColor(0xe0, 0x9a, 0x3c), QColor(0x5b, 0xb0, 0x7a)};
    for (int i = 0; i < 3; ++i) {
        const QRectF f(strip.left() + 20, strip.top() + 6 + i * (frameH + 6), strip.width() - 40, frameH);
        QLinearGradient g(f.topLeft(), f.bottomLeft());
        g.setColorAt(0, frames[i].lighter(130));
        g.setColorAt(1, frames[i]);
        p.setBrush(g);
        p.drawRect(f);
    }
    // A play mark on the middle frame.
    const QPointF c(strip.center());
    QPainterPath play;
    play.moveTo(c + QPointF(-7, -9));
    play.lineTo(c + QPointF(10, 0));
    play.lineTo(c + QPointF(-7, 9));
    play.closeSubpath();
    p.fillPath(play, QColor(0xfa, 0xfa, 0xfa));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0xf4, 0xf8, 0xfc));
    p.drawText(QRectF(body.left() + 24, body.top() + 18, 240, 44), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Mavrell"));
    QFont sub = title;
    sub.setPixelSize(12);
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(0x9f, 0xc2, 0xe2));
    p.drawText(QRectF(body.left() + 26, body.top() + 62, 240, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Video and audio converter"));
    return pm;
}

} // namespace splash

// ---------------------------------------------------------------- the one instance

namespace {
DefaultInstance<FrmSplash> theSplash;

QWidget *mainWindowWidget()
{
    MainWindowLink *link = mainWindowLink();
    return link ? link->mainWidget() : nullptr;
}

// This is the marquee frame in window pixels. The text label is its child, so the text is clipped
// to this box and disappears as it rises past the top.
constexpr QRect marqueeBox{28, 92, 250, 78};
} // namespace

FrmSplash &frmSplash()
{
    return theSplash.get([] {
        auto *s = new FrmSplash;
        // Form_Load runs right after construction, so the splash is fully set up before it is
        // first handed back.
        s->Form_Load();
        return s;
    });
}

bool frmSplashLoaded() { return theSplash.loaded(); }

void unloadFrmSplash()
{
    theSplash.unload([](FrmSplash &s) { s.Form_Unload(); });  // it may be unloading itself from its own timer
}

// ---------------------------------------------------------------- the window

FrmSplash::FrmSplash(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Mavrell"));
    // WindowDoesNotAcceptFocus keeps the splash from taking the keyboard while the main window
    // opens.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    // Form_Load draws the background at exactly this size, so the picture fills the window.
    setFixedSize(445, 194);

    Marquee = new QLabel(this);
    Marquee->setObjectName(QStringLiteral("Marquee"));
    Marquee->setGeometry(marqueeBox);
    Marquee->setAutoFillBackground(false);
    lblMarquee = new QLabel(Marquee);
    lblMarquee->setObjectName(QStringLiteral("lblMarquee"));
    lblMarquee->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette pal = lblMarquee->palette();
    pal.setColor(QPalette::WindowText, QColor(0xdc, 0xe8, 0xf4));
    lblMarquee->setPalette(pal);

    timeMarquee.setInterval(splash::tickMs);
    connect(&timeMarquee, &QTimer::timeout, this, &FrmSplash::timeMarquee_Timer);
}

FrmSplash::~FrmSplash()
{
    theSplash.forget(this);
}

void FrmSplash::Form_Load()
{
    // The marquee's language.
    QString ini = settingsfile::settingsFolder() + QStringLiteral("Mavrell.ini");
    const bool exists = fileObject().FileExists(ini);
    const QString text = exists ? fileObject().GetFileText(ini) : QString();
    // The locale is looked up only when there is no settings file, because chineseMarquee ignores
    // it otherwise.
    chinese_ = splash::chineseMarquee(exists, text, exists ? QString() : mdlLocaleLng::GetLocaleLng());
    QFont f(FrmMain::fontFamilyFor(chinese_ ? QStringLiteral("tw") : QStringLiteral("en")));
    f.setPixelSize(13);
    lblMarquee->setFont(f);
    // The texts are stored with CR LF, and each pair becomes a single LF for the label.
    lblMarquee->setText((chinese_ ? splash::chineseText() : splash::englishText()).replace(QLatin1String("\r\n"),
                                                                                         QLatin1String("\n")));
    // adjustSize gives the height that all the lines need. The width is then pinned to the frame's
    // width, so the label never grows wider than the frame.
    lblMarquee->adjustSize();
    lblMarquee->resize(marqueeBox.width(), lblMarquee->height());
    marqueeTopTwips_ = 0;
    placeMarquee();

    picture_ = splash::background(size(), devicePixelRatioF());
    // Centres the splash on its screen's work area; without a screen it keeps its current
    // position.
    if (QScreen *scr = screen())
        move(scr->availableGeometry().center() - rect().center());

    // The main window stays invisible until the fade brings it in.
    SetTranslucent(mainWindowWidget(), -1, 0, 0);
    // White around the shaped picture is see-through.
    SetTranslucent(this, 0xFFFFFF, -1, 0);
    timeMarquee.start();
    SetTopMost(this, true);
}

void FrmSplash::timeMarquee_Timer()
{
    // Without a window manager "stay on top" holds nothing, and the main window, shown
    // after the splash, would cover it: the splash goes back above it once it shows.
    if (!raisedOverMain_) {
        QWidget *main = mainWindowWidget();
        if (main && main->isVisible()) {
            raise();
            raisedOverMain_ = true;
        }
    }
    // A result of -1 leaves the main window's alpha unchanged, so until the main window shows it
    // stays at the 0 that Form_Load set.
    const int alpha = splash::fadeTick(fade_, mainFormShown);
    if (alpha >= 0)
        SetTranslucent(mainWindowWidget(), -1, alpha, 0);
    // The text moves up one twip per tick. With 15 twips per pixel, the floor in placeMarquee
    // moves it up one pixel on the first tick, then again on ticks 16, 31 and so on.
    marqueeTopTwips_ -= 1;
    placeMarquee();
    // finished first holds at tick 126, so the splash lasts at least 126 ticks of 25 ms, about 3.2
    // s.
    if (splash::finished(fade_))
        unloadFrmSplash();
}

void FrmSplash::Form_Unload()
{
    timeMarquee.stop();
    // Full opacity is restored whether the fade ran to the end or a click cut it short, so the
    // main window is not left translucent.
    SetTranslucent(mainWindowWidget(), -1, 255, 0);
}

void FrmSplash::placeMarquee()
{
    // Twips become pixels at 15 per pixel when twipsPerPixelY is not positive. Because floor
    // rounds down, a position of -1 twip already gives -1 pixel.
    const int y = int(std::floor(double(marqueeTopTwips_) / double(twipsPerPixelY > 0 ? twipsPerPixelY : 15)));
    lblMarquee->move(0, y);
}

void FrmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The pixmap carries its device pixel ratio, so drawing it at 0,0 covers the whole logical
    // window.
    p.drawPixmap(0, 0, picture_);
}

void FrmSplash::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    unloadFrmSplash();
}
