// The threads a conversion's tool runs are given: the cores of the machine, written into
// tool 2's decoder and encoder options. Tool 3 threads its decoders and encoders by itself
// (its -threads is "auto" unless told otherwise), so its runs need nothing written.
// See docs/decisions.md, "Conversions use the machine's cores".
#pragma once

#include <QString>

namespace toolthreads {

// The cores this process may run on (its CPU affinity, as taskset sets it), read once;
// at least 1.
int machineThreads();

// Whether tool 2's picture decoder may run threads of its own and keep every picture at
// its time. The decoders that share a picture's slices out among threads (MPEG-1 and
// MPEG-2) do. The others thread by whole pictures, holding one fewer than their threads
// back, which tool 2 neither places by their times in its own AVI muxer (the picture
// comes that many frames late) nor takes from the decoder at the end (the last ones are
// lost): they get none. videoFormat is the source's picture; readsSource: the encoder
// reads the source itself, not a copy tool 3 wrote of it.
bool decoderKeepsTimes(const QString &videoFormat, bool readsSource);

// Whether tool 2's decoder of this picture format (H.264, HEVC, VP9, AV1) costs enough on
// its one core that tool 3 decoding the picture beside it pays also where the job keeps
// the picture's size (see docs/decisions.md, "The encoder reads a pipe through its
// cache"). An MPEG-4 Part 2 picture costs the encoder as much to take raw from the pipe as
// to decode; MPEG-1 and MPEG-2 decoders take threads of their own.
bool costlyDecoder(const QString &videoFormat);

// Tool 2's command line (up to the source) with `threads` threads written into the
// picture encoder's own options (lavc's MPEG-1, MPEG-2 and MPEG-4 encoders share each
// picture's slices out) and, where `decoder` is true and the picture is decoded, into the
// decoder's (-lavdopts). One thread leaves the line as it is. x264 picks its threads from
// the machine by itself; lavc's WMV and MS-MPEG-4 encoders have none; XviD's threads wait
// for each other busily and made its runs slower (see docs/decisions.md).
QString tool2Line(const QString &line, int threads, bool decoder);

} // namespace toolthreads
