/*
 * Implements the file-system helper and the free path and file functions beside it. Every part
 * getter goes through SplitPath, which finds the last name's last dot and the last '/' once, then
 * cuts by part number. Writes go through QSaveFile, so a failure keeps the old file.
 * WriteProgramFile adds one notice per run, with the cause found by folderRefusal, until
 * ForgetProgramFileNotice resets it.
 */
#include "core/fileobject.h"

#include "core/mdlmavrell.h"
#include "core/systeminfo.h"
#include "core/textentries.h"
#include "core/userprompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString FileObject::SplitPath(QString &path, int part)
{
    if (path.isEmpty())
        return {};
    const int len = int(path.size());
    // 1-based positions, as the splitter has always counted.
    int dot = len + 1;
    // The scan stops at the first '/' from the end, so a dot in a folder name is never taken for
    // the extension's.
    for (int i = len; i >= 1; --i) {
        const QChar c = path[i - 1];
        if (c == '.') {
            dot = i;
            break;
        }
        if (c == '/')
            break;
    }
    int sep = 0;
    for (int i = len; i >= 1; --i)
        if (path[i - 1] == '/') {
            sep = i;
            break;
        }
    // A name that is only an extension has no parts. A file directly under "/"
    // keeps "/" as its folder.
    if (dot == 1)
        return {};
    // Example: for "/video/clip.old.avi", len 19, dot 16 and sep 7. Base is mid(7, 8) "clip.old",
    // extension mid(16) "avi", parent left(7) "/video/".
    switch (part) {
    case 0: return path.mid(sep, dot - sep - 1);
    case 1: return (dot > len) ? QString() : path.mid(dot);
    case 2: return path.mid(sep);
    case 3: return path.left(sep);
    case 4: return path.left(1);
    default: return {};
    }
}

bool FileObject::FileExists(QString &path) const
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

bool FileObject::FolderExists(QString &path) const
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString FileObject::GetBaseName(QString &path) const { return SplitPath(path, 0); }
QString FileObject::GetExtensionName(QString &path) const { return SplitPath(path, 1); }
QString FileObject::GetFileName(QString &path) const { return SplitPath(path, 2); }
QString FileObject::GetParentFolderName(QString &path) const { return SplitPath(path, 3); }
QString FileObject::GetDriveName(QString &path) const { return SplitPath(path, 4); }

QString FileObject::GetSpecialFolder(int which) const
{
    // QDir::tempPath gives no trailing separator, so the '/' is appended.
    if (which == 2)
        return QDir::tempPath() + '/';
    return {};
}

QString FileObject::ShortPath(QString &path) const
{
    // Paths have no short form here; the path stands for itself when it exists.
    return QFileInfo::exists(path) ? path : QString();
}

QByteArray FileObject::GetFileBytes(QString &path) const
{
    QFile f(path);
    // An empty path is refused before open; an unreadable file gives an empty array, the same as
    // an empty file.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString FileObject::GetFileText(QString &path) const { return QString::fromUtf8(GetFileBytes(path)); }

void FileObject::DeleteFile(QString &path, bool) const
{
    if (!path.isEmpty() && !QFileInfo(path).isDir())
        QFile::remove(path);
}

void FileObject::CreateTextFile(QString &path, bool, const QString &text) const
{
    if (path.isEmpty())
        return;
    // A failed write leaves the old file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    // The CR LF follows the text, so a file made here ends in a line end even for empty text.
    f.write(text.toUtf8());
    f.write("\r\n");
    f.commit();
}

namespace mdlMavrell {

FileObject &fileObject()
{
    static FileObject instance;
    return instance;
}

QString AddSlash(const QString &path)
{
    if (path.isEmpty())
        return {};
    return path.endsWith('/') ? path : path + '/';
}

void SetCurrentDir(const QString &pathIn, const QString &fallback)
{
    if (pathIn.isEmpty())
        return;
    QString path = pathIn;
    // A path not ending in '/' is taken as a file and its parent becomes current:
    // "/video/clip.avi" gives "/video/".
    if (!path.endsWith('/'))
        path = AddSlash(fileObject().GetParentFolderName(path));
    if (!fallback.isEmpty() && !IsLocalDrive(path))
        path = fallback;
    if (!path.isEmpty())
        QDir::setCurrent(path);
    QCoreApplication::processEvents();
}

QString PathAsTyped(const QString &text)
{
    if (!text.isEmpty() && QFileInfo::exists(text))
        return text;
    // Text selected with its line's end, or pasted so.
    qsizetype from = 0, to = text.size();
    // Only line breaks are stripped here, so blanks at a name's ends survive: "\r\n/video/a.avi\n"
    // is tried as "/video/a.avi".
    while (from < to && (text[from] == QLatin1Char('\n') || text[from] == QLatin1Char('\r')))
        ++from;
    while (to > from && (text[to - 1] == QLatin1Char('\n') || text[to - 1] == QLatin1Char('\r')))
        --to;
    const QString line = text.mid(from, to - from);
    if (!line.isEmpty() && QFileInfo::exists(line))
        return line;
    return text.trimmed();
}

bool SameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa{}, sb{};
    // When both exist, the same device and inode mean the same file, even under different
    // spellings or through links.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Neither exists yet: compare the absolute, cleaned paths.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

QString SettingsFolder()
{
    if (!appDir.isEmpty()) {
        const QFileInfo fi(appDir);
        if (fi.isDir() && fi.isWritable())
            return AddSlash(appDir);
    }
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config/Mavrell");
    QDir().mkpath(dir);
    return AddSlash(dir);
}

namespace {

// Why nothing can be made in the folder of path, as the system says it: the folder or one
// above it is no folder, or the deepest one there may not be written. "" when the folder
// would take a file.
QString folderRefusal(const QString &path)
{
    QString folder = QFileInfo(path).absolutePath();
    int error = 0;
    // Walks up from the file's folder to the first one that exists. If that is no folder, the
    // cause is ENOTDIR; if it cannot be written or entered, access's errno; if a folder below it
    // was missing (missing is set after the first round), ENOENT.
    for (bool missing = false;; missing = true) {
        struct stat st{};
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                error = ENOTDIR;
            else if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
                error = errno;
            else if (missing)
                error = ENOENT;
            break;
        }
        // stat reports ENOTDIR when some part of the path is a file, which climbing higher would
        // not change.
        if (errno == ENOTDIR) {
            error = ENOTDIR;
            break;
        }
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    return error ? QString::fromLocal8Bit(::strerror(error)) : QString();
}

bool programFileNoticeGiven = false;

} // namespace

bool WriteWholeFile(const QString &path, const QString &text, QString *why)
{
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly);
    // After cancelWriting, ok is false, so commit is skipped and the old file stays.
    if (ok && f.write(text.toUtf8()) < 0) {
        f.cancelWriting();
        ok = false;
    }
    ok = ok && f.commit();
    // folderRefusal comes first for the system's words on a folder problem; QSaveFile's error
    // string is used when the folder would take a file.
    if (!ok && why) {
        *why = folderRefusal(path);
        if (why->isEmpty())
            *why = f.errorString();
    }
    return ok;
}

bool WriteProgramFile(const QString &path, const QString &text)
{
    QString why;
    if (WriteWholeFile(path, text, &why))
        return true;
    // Only the first failure is shown until ForgetProgramFileNotice; later failures just return
    // false.
    if (!programFileNoticeGiven) {
        programFileNoticeGiven = true;
        QString message = lng[txt::ProgramFileNotWritten];
        // The text's "aaa" marks where the cause goes.
        message.replace(QStringLiteral("aaa"), why);
        prompts::FileMsgBox(message, path);
    }
    return false;
}

void ForgetProgramFileNotice() { programFileNoticeGiven = false; }

} // namespace mdlMavrell
