/*
 * Keeps a native child window whose pixels a player tool owns while it draws. While the tool
 * draws, Qt's painting is switched off. Otherwise the surface fills itself with the palette's
 * window colour, and the window system's background is kept at that same colour.
 */
#include "controls/videosurface.h"

#include "coregui/desktop.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

VideoSurface::VideoSurface(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void VideoSurface::setToolDraws(bool on)
{
    if (on == toolDraws_)
        return;
    toolDraws_ = on;
    // Together with the null paint engine, this keeps Qt from painting or flushing into the window
    // while the tool draws.
    setAttribute(Qt::WA_PaintOnScreen, on);
    if (!on)
        update();
}

bool VideoSurface::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WinIdChange:
    case QEvent::PaletteChange:
    case QEvent::Show: mdlMavrell::setWindowSystemBackground(this, palette().color(QPalette::Window)); break;
    default: break;
    }
    return QWidget::event(event);
}

void VideoSurface::paintEvent(QPaintEvent *event)
{
    if (toolDraws_)
        return;
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
}

void VideoSurface::makeOverlay(QWidget *w)
{
    w->setAttribute(Qt::WA_NativeWindow);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Calling winId() makes the native window exist now, so windowHandle() below has a window to
    // return.
    w->winId();
    if (QWindow *window = w->windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, true);
}
