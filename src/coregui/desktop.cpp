#include "coregui/desktop.h"

#include <QApplication>
#include <QBitmap>
#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFontInfo>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>

namespace mdlMavrell {

void flushWindowSystem()
{
    // Opacity and shape changes reach the X server only once the connection is flushed.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (xcb_connection_t *c = x11->connection())
            xcb_flush(c);
}

QString cjkFamilyFor(const QString &code)
{
    return code == QLatin1String("gb") ? QStringLiteral("Noto Sans CJK SC") : QStringLiteral("Noto Sans CJK TC");
}

QStringList windowFamilies(const QString &latin, const QString &code)
{
    if (code != QLatin1String("tw") && code != QLatin1String("gb"))
        return {latin};
    // The script's face first: Qt keeps one set of fallback faces per first face, so
    // two lists that begin alike would share the glyph forms of whichever came first.
    // A Latin face the system knows only by a stand-in (Arial by Liberation Sans) is
    // named by that stand-in, as an unknown name in a list is passed over.
    return {cjkFamilyFor(code), QFontInfo(QFont(latin)).family()};
}

void applyInterfaceFont(const QString &code)
{
    const bool chinese = code == QLatin1String("tw") || code == QLatin1String("gb");
    QFont f = QApplication::font();
    f.setFamilies(chinese ? QStringList{cjkFamilyFor(code)}
                          : QStringList{QStringLiteral("DejaVu Sans"), cjkFamilyFor(code)});
    QApplication::setFont(f);
}

namespace {

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Puts the window manager's "above" state of the X window w on or off: a shown window
// asks the window manager, one not shown yet carries it in its state list, which the
// window manager reads when the window shows (Qt adds its own states to that list then
// and leaves the others).
void setAboveState(xcb_connection_t *c, xcb_window_t w, bool shown, bool onTop)
{
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
    const xcb_atom_t above = internAtom(c, "_NET_WM_STATE_ABOVE");
    const xcb_atom_t staysOnTop = internAtom(c, "_NET_WM_STATE_STAYS_ON_TOP");
    if (shown) {
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        if (!g)
            return;
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = state;
        ev.data.data32[0] = onTop ? 1 : 0;
        ev.data.data32[1] = above;
        ev.data.data32[2] = staysOnTop;
        ev.data.data32[3] = 1;  // asked by an application
        xcb_send_event(c, 0, g->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&ev));
        free(g);
        xcb_flush(c);
        return;
    }
    QList<xcb_atom_t> atoms;
    if (xcb_get_property_reply_t *r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 1024), nullptr)) {
        if (r->format == 32 && r->type == XCB_ATOM_ATOM) {
            const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
            atoms = QList<xcb_atom_t>(data, data + xcb_get_property_value_length(r) / int(sizeof(xcb_atom_t)));
        }
        free(r);
    }
    atoms.removeAll(above);
    atoms.removeAll(staysOnTop);
    if (onTop)
        atoms << above << staysOnTop;
    if (atoms.isEmpty())
        xcb_delete_property(c, w, state);
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.constData());
    xcb_flush(c);
}

} // namespace

void SetTopMost(QWidget *window, bool onTop)
{
    if (!window)
        return;
    if (!window->testAttribute(Qt::WA_WState_Created) || !window->windowHandle()) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        return;
    }
    // The window exists: setWindowFlag would make Qt destroy and build again its native
    // windows, and with them the ids a child process draws into. Qt's X11 side does the
    // same at the window's next show once the hint changed in its flags, shown or not. So
    // on X11 the window manager is told directly and Qt's window keeps its flags; the
    // widget reports the hint.
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    window->overrideWindowFlags(flags);
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t *c = x11 ? x11->connection() : nullptr)
        setAboveState(c, xcb_window_t(window->winId()), window->isVisible(), onTop);
    else
        window->windowHandle()->setFlags(flags);
    if (onTop && window->isVisible())
        window->raise();
}

void stackAboveOwnWindows(QWidget *window)
{
    if (!window)
        return;
    bool onTop = false;
    QWidget *kept = nullptr;  // the one the box belongs to: not the splash, the active one first
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == window || !w->isVisible() || !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            continue;
        onTop = true;
        if (!w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) && (!kept || w->isActiveWindow()))
            kept = w;
    }
    if (onTop != window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        SetTopMost(window, onTop);
    // In one layer the window manager raises whichever window is clicked: the window
    // kept on top would go over the box at a click. A window belonging to it (transient
    // for it) is kept above it while it shows. Otherwise the window keeps its owner.
    if (!kept)
        return;
    window->winId();
    QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    // An owner kept on top itself (a dialog opened above the player) keeps the box: it
    // stays above its owner, and its owner above the player.
    if (const QWindow *owner = handle->transientParent(); owner && owner->isVisible())
        for (const QWidget *w : QApplication::topLevelWidgets())
            if (w->windowHandle() == owner && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
                return;
    handle->setTransientParent(kept->windowHandle());
}

void setWindowSystemBackground(QWidget *widget, const QColor &colour)
{
    if (!widget || !widget->internalWinId())
        return;
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    // A true-colour visual of 24 bits, as every window of ours has.
    const uint32_t pixel = uint32_t(colour.red()) << 16 | uint32_t(colour.green()) << 8 | uint32_t(colour.blue());
    xcb_change_window_attributes(c, xcb_window_t(widget->internalWinId()), XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(c);
}

void giveKeyboardTo(QWidget *window)
{
    if (window && window->isVisible() && !window->isMinimized())
        window->activateWindow();
}

QImage keyColourMask(const QImage &shot, QRgb key, const QSize &size)
{
    // A mask is laid in the window's own pixels, while a grab on a scaled screen has the
    // screen's: a pixel of the window is a hole where any screen pixel under it has the
    // key colour, so that none of that colour stays at the edge of the shape.
    QImage mask(size, QImage::Format_MonoLSB);
    mask.setColor(0, QColor(Qt::white).rgb());
    mask.setColor(1, QColor(Qt::black).rgb());
    mask.fill(0);
    if (shot.isNull() || size.isEmpty())
        return mask;
    const double sx = double(shot.width()) / size.width(), sy = double(shot.height()) / size.height();
    for (int y = 0; y < size.height(); ++y) {
        const int y0 = int(std::floor(y * sy)), y1 = std::min(shot.height(), std::max(y0 + 1, int(std::ceil((y + 1) * sy))));
        for (int x = 0; x < size.width(); ++x) {
            const int x0 = int(std::floor(x * sx)), x1 = std::min(shot.width(), std::max(x0 + 1, int(std::ceil((x + 1) * sx))));
            bool hole = false;
            for (int v = y0; v < y1 && !hole; ++v)
                for (int u = x0; u < x1 && !hole; ++u)
                    hole = (shot.pixel(u, v) & 0xFFFFFF) == (key & 0xFFFFFF);
            mask.setPixel(x, y, hole ? 0 : 1);
        }
    }
    return mask;
}

void SetTranslucent(QWidget *window, int colorKey, int alpha, int restoreStyle)
{
    if (!window)
        return;
    if (restoreStyle != 0) {
        window->setWindowOpacity(1.0);
        window->clearMask();
        flushWindowSystem();
        return;
    }
    if (colorKey > -1) {
        // Pixels of the key colour (0x00BBGGRR) become holes in the window.
        const QColor key(colorKey & 0xFF, (colorKey >> 8) & 0xFF, (colorKey >> 16) & 0xFF);
        const QImage shot = window->grab().toImage();
        if (!shot.isNull())
            window->setMask(QBitmap::fromImage(keyColourMask(shot, key.rgb(), window->size())));
    }
    if (alpha > -1 && alpha <= 255)
        window->setWindowOpacity(alpha / 255.0);
    flushWindowSystem();
}

void OpenURL(const QString &url) { QDesktopServices::openUrl(QUrl(url)); }

void ShellOpen(const QString &file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }

void ShowInExplorer(const QString &file)
{
    // The desktop's file manager with the file selected; the folder alone where there is none.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

} // namespace mdlMavrell
