// The helpers of the core that need a window system: top-most and translucent
// windows, the keyboard handed to a window, the interface's fonts, and handing links, documents and folders to the
// desktop.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace mdlMavrell {

void SetTopMost(QWidget *window, bool onTop);
// Without a window manager nobody hands the keyboard on when a window closes, nor gives
// it to the first window shown: the X server kept it on the root window, and Escape and
// Enter did nothing until a click. window takes it, when it shows and is not minimized.
void giveKeyboardTo(QWidget *window);
// A window the user must answer (a box, a file dialog, a dialog that holds its owner)
// stands above every window of the program: while another of our windows is kept on top
// of the others (the player's "Always on top"), window is kept on top too, or the window
// manager would stack it beneath that one, where it can be neither seen nor reached.
// It then belongs to (is transient for) that window, so that a click on that window
// leaves it above until it closes. Called before window is shown.
void stackAboveOwnWindows(QWidget *window);
// The colour the X server itself fills a newly shown or uncovered part of the native
// window of widget with, before and whether or not anybody paints there (a surface a
// child process draws into shows this rather than the stale pixels of what was there
// before). Nothing without a native window or off X11.
void setWindowSystemBackground(QWidget *widget, const QColor &colour);
// restoreStyle != 0 puts the window back to its plain state; otherwise colorKey
// (0x00BBGGRR, -1 = none) becomes the window's transparent colour and alpha
// (0..255, -1 = none) its opacity.
void SetTranslucent(QWidget *window, int colorKey, int alpha, int restoreStyle);
// The mask of a window of size (its own pixels) from a picture of it shot, which may
// have more pixels (a scaled screen): 1 (kept) where no pixel of shot under a window
// pixel is of the colour key, 0 (a hole) elsewhere.
QImage keyColourMask(const QImage &shot, QRgb key, const QSize &size);
// Makes opacity and shape changes reach the X server now (nothing elsewhere).
void flushWindowSystem();

// Chinese text takes the glyph forms of its own script: Noto Sans CJK SC for "gb",
// Noto Sans CJK TC for "tw" and for the Chinese words that English keeps.
QString cjkFamilyFor(const QString &code);
// A window's faces in language code: in Chinese the script's face, then the window's
// own Latin face; English keeps the Latin face alone (a CJK face in the list would make
// every line as tall as the CJK face's lines).
QStringList windowFamilies(const QString &latin, const QString &code);
// The faces of every window and box that sets none of its own (message boxes, file
// dialogs): the script's face in Chinese, DejaVu Sans with it in English.
void applyInterfaceFont(const QString &code);

// Opens a web page or mailto: link, a document, or the file manager with the file selected.
void OpenURL(const QString &url);
void ShellOpen(const QString &file);
void ShowInExplorer(const QString &file);

} // namespace mdlMavrell
