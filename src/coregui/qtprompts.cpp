/*
 * Shows the program's prompts with Qt widgets: message boxes, modal dialogs of the caller's own,
 * and file dialogs. Each prompt takes the same steps: it notes the window to hand the keyboard
 * back to, stacks the box above the program's windows kept on top, then runs it modally with
 * exec(). Message boxes and modal windows are never shown once a quit signal was requested; they
 * return the closed or rejected answer instead. useQtDialogs installs one shared instance as the
 * prompts' fallback.
 */
#include "coregui/qtprompts.h"

#include "core/quitsignals.h"
#include "core/userprompts.h"
#include "coregui/desktop.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace prompts {
namespace {

// The window that opened a box or dialog (its parent's window, else the window active
// at the time) takes the keyboard again once it has closed.
class KeyboardReturn {
public:
    // The opener is taken here, before the box shows, because the box itself would be the active
    // window afterwards. QPointer turns null if the opener is destroyed while the box is open, and
    // giveKeyboardTo then does nothing.
    explicit KeyboardReturn(QWidget *parent) : opener_(parent ? parent->window() : QApplication::activeWindow()) {}
    ~KeyboardReturn() { mdlMavrell::giveKeyboardTo(opener_); }
    KeyboardReturn(const KeyboardReturn &) = delete;
    KeyboardReturn &operator=(const KeyboardReturn &) = delete;

private:
    QPointer<QWidget> opener_;
};

class QtPrompts final : public UserPrompts {
public:
    Answer message(const MessageRequest &r) override
    {
        // The program is ending on a signal: nobody is there to answer.
        if (quitsignals::requested())
            return closedAnswer(r.buttons);
        QMessageBox box(r.parent);
        box.setWindowTitle(r.title);
        box.setText(r.text);
        switch (r.icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        }
        QList<QMessageBox::StandardButton> order;
        switch (r.buttons) {
        case Buttons::Ok: order = {QMessageBox::Ok}; break;
        case Buttons::OkCancel: order = {QMessageBox::Ok, QMessageBox::Cancel}; break;
        case Buttons::YesNo: order = {QMessageBox::Yes, QMessageBox::No}; break;
        case Buttons::YesNoCancel: order = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
        case Buttons::RetryCancel: order = {QMessageBox::Retry, QMessageBox::Cancel}; break;
        case Buttons::AbortRetryIgnore: order = {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}; break;
        }
        for (auto b : order)
            box.addButton(b);
        // defaultButton indexes order. For example, YesNoCancel with defaultButton 2 picks Cancel.
        // An index outside order leaves Qt's own default.
        if (r.defaultButton >= 0 && r.defaultButton < order.size())
            box.setDefaultButton(order[r.defaultButton]);
        // Declared before exec so that its destructor hands the keyboard back after the box
        // closes, on every return path below.
        const KeyboardReturn keyboard(r.parent);
        // Must run before exec, because stackAboveOwnWindows expects a window that is not shown
        // yet.
        mdlMavrell::stackAboveOwnWindows(&box);
        switch (box.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Retry: return Answer::Retry;
        case QMessageBox::Abort: return Answer::Abort;
        case QMessageBox::Ignore: return Answer::Ignore;
        default: break;
        }
        // Closed with Escape or the window's close button.
        return closedAnswer(r.buttons);
    }

    int modalWindow(QDialog &window) override
    {
        if (quitsignals::requested())
            return QDialog::Rejected;
        const KeyboardReturn keyboard(window.parentWidget());
        mdlMavrell::stackAboveOwnWindows(&window);
        return window.exec();
    }

    FileAnswer file(const FileRequest &r) override
    {
        QFileDialog dlg(r.parent, r.title, r.initDir);
        setUpFileDialog(dlg, r);
        FileAnswer a;
        const KeyboardReturn keyboard(r.parent);
        mdlMavrell::stackAboveOwnWindows(&dlg);
        if (dlg.exec() != QDialog::Accepted)
            return a;
        a.accepted = true;
        a.paths = dlg.selectedFiles();
        // indexOf gives -1 when the chosen filter's text is not among the requested ones, for
        // instance when none were given; qMax turns that into 0.
        a.filterIndex = qMax(0, r.nameFilters.indexOf(dlg.selectedNameFilter()));
        return a;
    }
};

} // namespace

void setUpFileDialog(QFileDialog &dlg, const FileRequest &r)
{
    // With name filters, Qt's own dialog: the desktop's dialog may match "*.avi" by case
    // only and hide "CLIP.AVI"; Qt's matches either case once case-sensitivity is off.
    dlg.setOption(QFileDialog::DontUseNativeDialog, !r.nameFilters.isEmpty());
    // Only the case flag is cleared, so the dialog's other filter bits are kept.
    dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
    if (r.kind == FileRequest::Folder) {
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
    } else if (r.kind == FileRequest::Save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting by default, so the option is the inverse of overwritePrompt.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
        dlg.setDefaultSuffix(r.defaultSuffix);
    } else {
        dlg.setFileMode(r.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!r.nameFilters.isEmpty()) {
        dlg.setNameFilters(r.nameFilters);
        if (r.filterIndex >= 0 && r.filterIndex < r.nameFilters.size())
            dlg.selectNameFilter(r.nameFilters[r.filterIndex]);
    }
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
}

void useQtDialogs()
{
    // Static, so the object outlives every prompt that setFallback routes to it. It is built on
    // the first call, and later calls install the same object again.
    static QtPrompts qtPrompts;
    setFallback(&qtPrompts);
}

} // namespace prompts
