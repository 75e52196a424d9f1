// The sample rates and bit rates the sound encoders of the targets take. The options
// dialog offers a target only the sample rates its encoder takes, and the command
// builder writes every rate and bit rate as the encoder takes it: an encoder that is
// handed a rate it does not know refuses to start.
#pragma once

#include "core/jobrecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace soundrates {

// The encoder that writes a job's sound; each row of the job kinds' table names its own.
enum class Encoder {
    Mp2,     // tool 2's MP2 encoder (twolame)
    Ac3,     // tool 3's AC-3 encoder
    Mp3,     // MP3 (lame), in either tool
    Wma,     // WMA, in either tool
    Aac,     // tool 3's AAC encoder
    Vorbis,  // tool 3's Vorbis encoder
    Pcm,     // uncompressed, in a WAV file
    Kept,    // none: the sound is copied, or keeps the source's own rate (cut, repair)
};

// The encoder of a job of kind targetFormat into targetExt (audioTarget: a sound target),
// as the kind's row names it for that target (engine/targetkinds.h); Kept, which takes
// any rate, for a kind or target the table has no options for (no command is built).
Encoder encoderOf(const QString &targetFormat, const QString &targetExt, bool audioTarget);
// The same for the job's target.
Encoder encoderOf(const jobrecords::JobSettings &job);

// Whether the encoder is given a bit rate: uncompressed sound has none.
bool takesBitrate(Encoder encoder);

// The sample rates of the dialog's list, in Hz, lowest first.
const QList<int> &listRates();
// The rates of that list the encoder takes, lowest first.
QList<int> offeredRates(Encoder encoder);
// The same as the texts of the dialog's list.
QStringList offeredItems(Encoder encoder);

// The rate itself when the encoder takes it, else the nearest rate it takes (the higher
// of two as near). An encoder that takes any rate keeps it.
int takenRate(Encoder encoder, int rate);

// The bit rate in kbit/s the encoder is given for `wanted` kbit/s at sampleRate Hz:
// MP2 takes 96 to 384 kbit/s, and at 16000, 22050 and 24000 Hz at most 160 (a rate it
// has no step for becomes the next step up); Vorbis takes a span that depends on the
// rate (a rate outside it becomes its nearer end). Any other encoder keeps `wanted`.
double takenBitrate(Encoder encoder, int sampleRate, double wanted);

// The bit rate the result's sound is written at for `wanted` kbit/s at sampleRate Hz
// as asked (0: not named), both as the encoder takes them, and as the MP3 encoder lowers
// what it is given at the lower rates; what the settings summary shows.
double writtenBitrate(Encoder encoder, int sampleRate, double wanted);

} // namespace soundrates
