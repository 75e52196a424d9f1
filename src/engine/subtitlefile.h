// A subtitle file as the encoder reads it: the character encoding to tell it, whether
// it is drawn with its own styles, and whether it holds a subtitle at all. The encoder
// burns nothing in from a file it cannot read and still ends well, so a file that holds
// no subtitle is refused before any tool starts.
#pragma once

#include <QByteArray>
#include <QString>

namespace subtitlefile {

// Why a file cannot be burnt in.
enum class Problem {
    None,
    Unreadable,  // it cannot be opened (no permission, a folder)
    Empty,       // no bytes, or blanks only
    NotText,     // binary, or not text in the chosen encoding
    NoTimedLine, // text, but no line with a time the encoder reads
};

struct Reading {
    Problem problem = Problem::None;
    // The encoder's "-subcp" value; "" lets it read the bytes itself, one a character.
    QString codePage;
    // Drawn with the styles the file gives (".ass", ".ssa").
    bool styled = false;
    // Bytes of a file read as UTF-8 that start no character (a stray byte of another
    // encoding). The encoder takes such a byte for the start of a longer character and
    // loses the characters after it with it: it reads a repaired copy instead.
    qsizetype strayBytes = 0;
};

// chosen: the code page the user chose ("cp950", "cp936", "cp1250"), "unicode", or ""
// for the system's encoding, which is UTF-8 here as everywhere in the program.
// What the file says of itself comes before the choice: a byte-order mark, else UTF-16
// when its zero bytes lie on one side of the pairs, else UTF-8 when it holds characters
// beyond ASCII and reads as UTF-8 (a few stray bytes of another encoding allowed). The
// chosen code page reads the rest; without one, ASCII is read as UTF-8 and any other file
// is left to the encoder's own reading, a byte a character, and refused with "unicode".
Reading read(const QByteArray &bytes, const QString &chosen);

// UTF-8 text with every byte that starts no character replaced by one replacement
// character (U+FFFD); the rest as it was.
QByteArray repairedUtf8(const QByteArray &bytes);
// Writes the repaired text of the file at from (its first 32 MiB) to the file at to;
// false when either cannot be opened or the copy is not written whole.
bool writeRepairedCopy(const QString &from, const QString &to);

// Whether a file of this name is drawn with its own styles: its extension is .ass or .ssa.
bool styledByName(const QString &path);

// The file at path (its first 32 MiB), styled by its name.
Reading readFile(const QString &path, const QString &chosen);

} // namespace subtitlefile
