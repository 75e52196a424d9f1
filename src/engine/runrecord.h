// What a conversion's tools are writing, noted in the settings folder while they run.
// A run the program cannot end itself (SIGKILL, a power cut) leaves its unfinished files
// under names of their own beside the target; the next start reads the notes of runs
// whose program is gone and removes what they name. Nothing else is ever removed by a
// start: a file must be named by its absolute path in such a note of our own user, carry
// one of the run's own endings, be named in no note of a copy that still runs and be held
// by no living run's Claim. A run itself takes over only its own part's name (Claim).
#pragma once

#include <QString>
#include <QStringList>

namespace runrecord {

// The endings of the files only a run writes: the unchecked result, the DVD route's
// intermediate, the copy a capture with skipped frames or a changing rate is read from,
// and the copy of what players show of an MP4 whose edit list hides its start.
bool isRunFileName(const QString &path);

// The name of a file a run writes for target: in the target's folder, the target's name
// followed by ending. Where that would be longer than a file name may be (255 bytes),
// the target's name is cut (at a character's start) and a mark of the whole name put
// after it, so that the name fits wherever the target's own name fits and two long
// targets sharing their beginning still get names of their own.
QString runFilePath(const QString &target, const QString &ending);

// A run's claim on the file its tools write: the file is made (or an old one of that
// name emptied) and held with an exclusive lock (flock) for as long as the claim lives,
// so that another copy of the program, whoever's, sees that a living run writes it;
// the lock goes with the process, however it ends. Another user's file of that name is
// taken as held when it cannot be read (it cannot be told from a living run's), and is
// replaced when its lock is free (a run that is gone left it).
class Claim {
public:
    enum State { Claimed, HeldByAnother, Failed };
    explicit Claim(const QString &path);
    ~Claim();
    Claim(const Claim &) = delete;
    Claim &operator=(const Claim &) = delete;
    State state() const { return state_; }
    // Empties the file again (a further try of the same run); false when it could not.
    bool empty();

private:
    int fd_ = -1;
    State state_ = Failed;
};

// Another living process holds the file with a Claim.
bool heldByLivingRun(const QString &path);

// The folder a source probe keeps its temporary files in, made from this pattern (in the
// system's temporary folder, "XXXXXX" made unique), and whether a path is named like one.
QString probeFolderPattern();
bool isProbeFolderName(const QString &path);

// The note of one run of this program: written when made (the files that are not run
// files by name are left out, and so are folders not named like a probe's), removed when
// destroyed. One note per process and kind at a time (kind: "" for a conversion, or a
// word of letters for another step, such as "probe"). A note that cannot be written is
// told to the user (once per run of the program), and the run goes on without it.
class Record {
public:
    Record(const QStringList &files, const QString &folder, const QString &kind = QString(),
           const QStringList &folders = {});
    ~Record();
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    // Where the note lies; "" when it could not be written.
    QString path() const { return path_; }

private:
    QString path_;
};

// The notes in folder of runs whose program no longer runs (another boot, a process that
// is gone, ended and not yet reaped, or is another one now): the run files they name are
// removed, and the notes; of a probe's folder they name, the files of a probe (".md5")
// and then the folder, when nothing else is left in it.
// Only our own user's notes are acted on, only files they name by an absolute path, and
// never a file that the note of a copy still running names (the same path, or the same
// file by another path) or that a living run holds with its Claim. The notes of a copy that still runs (of another user sharing
// the folder) stay, and so do other users' notes. Returns the files removed.
QStringList clearLeftovers(const QString &folder);

} // namespace runrecord
