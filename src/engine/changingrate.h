// Sources whose frame rate changes within the file: a phone films at 30 pictures a
// second and drops to 15 in low light, and its MP4 stamps each picture with its own time.
// The encoder's general reader times every picture by the file's base rate, so the slow
// stretch ran short and the picture fell up to a second ahead of the sound; its MP4
// reader times each picture by its stamp.
#pragma once

#include "core/jobrecords.h"

#include <QString>

namespace changingrate {

// What "tool3 -i" printed of the file: true when it is of the MP4 and QuickTime family
// ("Input #0, mov,mp4,...") and its first picture stream's average rate lies more than
// 0.5 % from the rate its stamps are counted in ("22.50 fps, 30 tbr").
bool readFromTool3Info(const QString &output);

// Asks tool 3 about a source the probe found read by the general reader with a picture
// ("lavfpref" or "lavf"); false for every other source and when tool 3 says nothing.
bool probe(const QString &file, const jobrecords::SourceInfo &source);

// The encoder's reader for a source whose picture is encoded again: its MP4 reader for
// a changing rate, "" for every other source.
QString readerPiece(const jobrecords::SourceInfo &source);

} // namespace changingrate
