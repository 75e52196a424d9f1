#include "engine/runrecord.h"

#include "core/fileobject.h"
#include "engine/changingrate.h"
#include "engine/encodecommand.h"
#include "engine/encodeflow.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runrecord {

namespace {

const QString notePrefix = QStringLiteral("Mavrell.");
const QString noteSuffix = QStringLiteral(".run");
const QString probeFolderPrefix = QStringLiteral("Mavrell-probe-");

QString firstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}

// This boot of the machine; "" when it cannot be told.
QString bootId() { return firstLine(QStringLiteral("/proc/sys/kernel/random/boot_id")); }

// The fields of /proc/<pid>/stat after the process's name, from its state (3rd) on;
// empty when they cannot be read.
QStringList statFields(qint64 pid)
{
    const QString stat = firstLine(QStringLiteral("/proc/%1/stat").arg(pid));
    // The name in brackets may hold blanks.
    const int close = int(stat.lastIndexOf(QLatin1Char(')')));
    if (close < 0)
        return {};
    return stat.mid(close + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// When process pid started, in clock ticks since the boot; "" when it cannot be read.
QString startTime(qint64 pid)
{
    const QStringList fields = statFields(pid);
    return fields.size() > 19 ? fields[19] : QString();
}

// The process has ended and only waits for its parent to take its status (a zombie).
bool hasEnded(qint64 pid)
{
    const QStringList fields = statFields(pid);
    return !fields.isEmpty() && (fields[0] == QLatin1String("Z") || fields[0] == QLatin1String("X"));
}

struct Note {
    QString boot, start;
    qint64 pid = 0;
    QStringList files, folders;
};

Note readNote(const QString &path)
{
    Note n;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return n;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("boot"))
            n.boot = value;
        else if (key == QLatin1String("pid"))
            n.pid = value.toLongLong();
        else if (key == QLatin1String("start"))
            n.start = value;
        else if (key == QLatin1String("file") && !value.isEmpty())
            n.files << value;
        else if (key == QLatin1String("folder") && !value.isEmpty())
            n.folders << value;
    }
    return n;
}

// The program that wrote the note still runs: the same boot, the process is there (as
// another user's it cannot be signalled, but it is there), and it is the same process.
bool stillRuns(const Note &n)
{
    if (n.pid <= 0)
        return false;
    const QString boot = bootId();
    if (!n.boot.isEmpty() && !boot.isEmpty() && n.boot != boot)
        return false;
    if (::kill(pid_t(n.pid), 0) != 0 && errno == ESRCH)
        return false;
    if (hasEnded(n.pid))
        return false;
    const QString start = startTime(n.pid);
    return n.start.isEmpty() || start.isEmpty() || n.start == start;
}

// The open file fd is the one that lies at name (no other took its name meanwhile).
bool isFileAt(int fd, const QByteArray &name)
{
    struct stat open{}, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(name.constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

int openToRead(const QByteArray &name)
{
    return ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// A shared lock on fd is refused: another process holds the file with its Claim. (A
// shared lock, since another user's file can only be opened to read.)
bool lockedByAnother(int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK; }

} // namespace

// See docs/decisions.md, "Temporary names that fit wherever the target's fits".
QString runFilePath(const QString &target, const QString &ending)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    const QString name = target.mid(slash + 1);
    const QByteArray bytes = QFile::encodeName(name);
    const qsizetype endingSize = QFile::encodeName(ending).size();
    if (bytes.size() + endingSize <= NAME_MAX)
        return target + ending;
    const QByteArray mark = '~' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16);
    qsizetype keep = NAME_MAX - endingSize - mark.size();
    // Not inside a character of several bytes.
    while (keep > 0 && keep < bytes.size() && (quint8(bytes[keep]) & 0xC0) == 0x80)
        --keep;
    return target.left(slash + 1) + QFile::decodeName(bytes.left(qMax<qsizetype>(keep, 0)) + mark) + ending;
}

// See docs/decisions.md, "A run holds the file it writes with a lock".
Claim::Claim(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // A few turns at most: each one follows another process that removed or replaced the
    // file between our opening and our lock.
    for (int turn = 0; turn < 8; ++turn) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int error = errno;
            // A link of that name is no run's file: no run makes one.
            if (error == ELOOP) {
                if (::unlink(name.constData()) == 0)
                    continue;
                return;
            }
            if (error != EACCES && error != EPERM)
                return;
            // Another user's file. One we cannot even read may be a living run's: it is
            // left alone, as held. One whose lock is free was left by a run that is gone
            // and is removed (our shared lock on it held meanwhile).
            const int look = openToRead(name);
            if (look < 0 || lockedByAnother(look)) {
                if (look >= 0)
                    ::close(look);
                state_ = HeldByAnother;
                return;
            }
            const bool removed = ::unlink(name.constData()) == 0;
            ::close(look);
            if (removed)
                continue;
            return;
        }
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            const bool held = isFileAt(fd, name);
            ::close(fd);
            if (held) {
                state_ = HeldByAnother;
                return;
            }
            continue;
        }
        // A file system without locks (flock fails otherwise) leaves the run unguarded.
        if (!isFileAt(fd, name)) {
            ::close(fd);
            continue;
        }
        // What an earlier run left under this name is no result of this one.
        if (::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return;
        }
        fd_ = fd;
        state_ = Claimed;
        return;
    }
}

Claim::~Claim()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool Claim::empty() { return fd_ < 0 || ::ftruncate(fd_, 0) == 0; }

bool heldByLivingRun(const QString &path)
{
    const int fd = openToRead(QFile::encodeName(path));
    if (fd < 0)
        return false;
    const bool held = lockedByAnother(fd);
    ::close(fd);
    return held;
}

bool isRunFileName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    for (const QString &ending : {encodeflow::partPath(QString()), encodecommand::intermediatePath(QString()),
                                  changingrate::sourceCopyPath(QString()), changingrate::sourcePipePath(QString()),
                                  encodecommand::subtitleCopyPath(QString()),
                                  encodecommand::shownCopyPath(QString())})
        if (name.size() > ending.size() && name.endsWith(ending))
            return true;
    return false;
}

QString probeFolderPattern() { return QDir::tempPath() + QLatin1Char('/') + probeFolderPrefix + QStringLiteral("XXXXXX"); }

bool isProbeFolderName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.size() == probeFolderPrefix.size() + 6 && name.startsWith(probeFolderPrefix);
}

Record::Record(const QStringList &files, const QString &folder, const QString &kind, const QStringList &folders)
{
    const qint64 pid = QCoreApplication::applicationPid();
    QString text = QStringLiteral("boot=") + bootId() + QStringLiteral("\npid=") + QString::number(pid)
                   + QStringLiteral("\nstart=") + startTime(pid) + QLatin1Char('\n');
    for (const QString &file : files)
        if (isRunFileName(file))
            text += QStringLiteral("file=") + QFileInfo(file).absoluteFilePath() + QLatin1Char('\n');
    for (const QString &dir : folders)
        if (isProbeFolderName(dir))
            text += QStringLiteral("folder=") + QFileInfo(dir).absoluteFilePath() + QLatin1Char('\n');
    const QString path = mdlMavrell::AddSlash(folder) + notePrefix + QString::number(pid)
                         + (kind.isEmpty() ? QString() : QLatin1Char('.') + kind) + noteSuffix;
    if (mdlMavrell::WriteProgramFile(path, text))
        path_ = path;
}

Record::~Record()
{
    if (!path_.isEmpty())
        QFile::remove(path_);
}

QStringList clearLeftovers(const QString &folder)
{
    QStringList removed;
    const QDir dir(folder);
    const uid_t me = ::geteuid();
    struct Found {
        QString path;
        Note note;
    };
    QList<Found> gone;
    // The files a living copy is writing, whoever's copy it is: never cleared, also when
    // a note of a run that is gone names them too.
    QSet<QString> living;
    QSet<QPair<quint64, quint64>> livingFiles;
    const QStringList notes =
        dir.entryList({notePrefix + QLatin1Char('*') + noteSuffix}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : notes) {
        // Only notes named like ours: "Mavrell.<pid>.run", "Mavrell.<pid>.<kind>.run".
        bool number = false;
        const QString middle = name.mid(notePrefix.size(), name.size() - notePrefix.size() - noteSuffix.size());
        middle.section(QLatin1Char('.'), 0, 0).toLongLong(&number);
        const QString kind = middle.section(QLatin1Char('.'), 1);
        if (!number || !std::all_of(kind.cbegin(), kind.cend(), [](QChar c) { return c.isLetter(); }))
            continue;
        const QString path = dir.filePath(name);
        struct stat st{};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const Note note = readNote(path);
        if (stillRuns(note)) {
            for (const QString &dir : note.folders)
                living.insert(QDir::cleanPath(dir));
            for (const QString &file : note.files) {
                living.insert(QDir::cleanPath(file));
                struct stat f{};
                if (::stat(QFile::encodeName(file).constData(), &f) == 0)
                    livingFiles.insert({quint64(f.st_dev), quint64(f.st_ino)});
            }
        } else if (st.st_uid == me) {
            // Another user's note is not ours to act on.
            gone.append({path, note});
        }
    }
    for (const Found &found : gone) {
        for (const QString &file : found.note.files) {
            // Only what the note names by an absolute path: a relative one would be taken
            // against whatever folder this start happens to run in.
            if (!QDir::isAbsolutePath(file) || !isRunFileName(file) || living.contains(QDir::cleanPath(file)))
                continue;
            struct stat f{};
            const QByteArray name = QFile::encodeName(file);
            if (::lstat(name.constData(), &f) != 0)
                continue;
            // A file, or a named pipe a killed run fed its encoder through.
            if (!(S_ISREG(f.st_mode) || S_ISFIFO(f.st_mode)) || livingFiles.contains({quint64(f.st_dev), quint64(f.st_ino)}))
                continue;
            // A living run holds it (another user's copy, whose notes lie elsewhere, now
            // writing to the same target): its lock says so. Ours is held while the file goes.
            const int fd = openToRead(name);
            if (fd >= 0 && lockedByAnother(fd)) {
                ::close(fd);
                continue;
            }
            if (::unlink(name.constData()) == 0)
                removed << file;
            if (fd >= 0)
                ::close(fd);
        }
        for (const QString &dir : found.note.folders) {
            // Only our own folder named like a probe's, and in it only a probe's files.
            const QByteArray name = QFile::encodeName(dir);
            struct stat d{};
            if (!QDir::isAbsolutePath(dir) || !isProbeFolderName(dir) || living.contains(QDir::cleanPath(dir))
                || ::lstat(name.constData(), &d) != 0 || !S_ISDIR(d.st_mode) || d.st_uid != me)
                continue;
            const QDir probe(dir);
            for (const QString &file : probe.entryList({QStringLiteral("*.md5")}, QDir::Files | QDir::Hidden | QDir::System)) {
                struct stat f{};
                const QString path = probe.filePath(file);
                if (::lstat(QFile::encodeName(path).constData(), &f) == 0 && S_ISREG(f.st_mode)
                    && ::unlink(QFile::encodeName(path).constData()) == 0)
                    removed << path;
            }
            if (::rmdir(name.constData()) == 0)
                removed << dir;
        }
        QFile::remove(found.path);
    }
    return removed;
}

} // namespace runrecord
