// The source probe: tool 1's identify run read into a SourceInfo record, with the repairs for
// MPEG program streams, GIF animations and ASF files, and the summary shown for it.
// The command lines and the readers are pure functions on text; analyseSource runs
// the tools and fills the record it is given.
#pragma once

#include "core/jobrecords.h"
#include "engine/resultcheck.h"
#include "engine/targetkinds.h"

#include <QString>
#include <functional>

namespace engine {

// What one probe found: the source's record and what the reader saw besides.
struct SourceFacts : jobrecords::SourceInfo {
    // Tool 1 printed ID_START_TIME= (it says where an ASF stream starts).
    bool hasStartKey = false;
    float idStartTime = 0;
};

// tool1 -identify -ao null -vo null -frames 0 "file"
QString identifyCommand(const QString &tool1, const QString &file, const QString &md5File = QString());
// tool1 -ao null -vo null -fps 10000 "file": plays a GIF through at once to count frames.
QString gifCountCommand(const QString &tool1, const QString &file);

// Codec names as the rest of the program tests them: this player calls its MPEG audio
// decoder "mpg123"; that sound is MP3 to us ("mp3").
QString normalisedAudioCodec(const QString &codec);

// Reads the ID_...= lines of an identify run. Keys count only at the start of a line,
// so a file name holding "ID_LENGTH=" cannot feed values in. The audio keys are read
// from their last occurrence (the tool first prints a group of zeros for them).
SourceFacts parseIdentify(const QString &output);

// The GIF part: size from the "VIDEO:  [RGB]  WxH" line when the identify run gave none,
// then length, frame count and frame rate from the last "V:" status line of the
// count run. Returns the frame count found (0 when none).
int applyGifCount(SourceFacts &facts, const QString &identifyOutput, const QString &countOutput);
// "Static Gif" for one frame, "Animated Gifs" for more, else "".
QString gifResult(int gifFrames);

// ASF start offset and frame rate. The length stays what tool 1 said (it already is
// the duration); the start comes from ID_START_TIME, else from tool 3, else 3 s.
// tool3Start/tool3Fps: what tool 3 gave (0 = nothing); mciFps: the MCI frame rate
// (0 = not asked or nothing).
void applyAsfFix(SourceFacts &facts, float tool3Start, float tool3Fps, float mciFps);
// The ASF fix applies: demuxer "asf" with a frame rate of 1000 or 0.
bool needsAsfFix(const SourceFacts &facts);
// Tool 1's own TS reader finds no picture in a transport stream whose picture starts a
// few seconds after its sound, and often no length: such a file is read again with the
// general reader (" -demuxer lavf" after the identify command). Its reading is taken when it
// found the picture the first did not; the source's demuxer is then "lavf", and the tools
// read it that way. Where only the length was missing, the own reading stays with the
// general reader's length: through the general reader the encoder repeats the first second
// of a transport stream's sound.
// The own reader also times an H.264 picture (any but MPEG-1 and MPEG-2) of a transport
// stream by the rate its header names, twice the real one for x264's streams, and drops
// its first picture: the picture ran 0.2 s ahead of the sound. The general reader hands on
// every picture at its own time, so such a stream is always read by it.
bool needsGeneralReader(const SourceFacts &facts);
bool takesGeneralReading(const SourceFacts &own, const SourceFacts &general);
// From a file's first bytes: an MPEG transport stream (packets of 188 bytes, or of 192 with
// a 4-byte stamp before each) whose program map lists a picture of another kind than MPEG-1
// or MPEG-2 video (H.264, HEVC, MPEG-4, VC-1) and none of those. Such a file is read by the
// general reader whatever the own one would find, so it is identified by it alone. False
// where the first program map is not found in those bytes.
bool transportWithOtherPicture(const QByteArray &head);
// The same for the first 256 KB of a file.
bool transportWithOtherPicture(const QString &file);
// A transport stream, as the probe names its reader ("mpegts" its own, "lavf" the general
// one, which reads only transport streams here).
bool transportStream(const jobrecords::SourceInfo &source);
// Where a transport stream's clock starts (a camcorder's or a recording's starts at 1.4 s
// or later): the tools speak of times on that clock, the preview and the marks count from
// the file's start. tool3Start: tool 3's "start:" (0 = none), else ID_START_TIME (two
// decimals). Other containers keep the start they have (ASF: applyAsfFix).
void applyClockStart(SourceFacts &facts, float tool3Start);
// How many seconds after the picture the sound starts, as players show them, from the
// first packets of each (0 when it does not start later, or a stream is missing). Times
// before 0 are the part an edit list hides: players start both streams at 0 at the earliest.
float soundLate(const resultcheck::Spans &spans);
// The seconds of stored picture an MP4's or MOV's edit list hides before what players show
// (a clip trimmed without re-encoding starts at the key frame before the cut): the prober
// gives those packets times before 0. 0 when nothing is hidden or there is no picture.
float hiddenStart(const resultcheck::Spans &spans);
// A hidden part shorter than this is the sound encoder's start padding or rounding.
constexpr float hiddenStartMinimum = 0.02f;
// The first seconds of a file whose packets are read for soundLate.
constexpr double soundLateWindow = 10;
// MPEG program streams take their length from their packets, read as the result check
// reads them (a file of several pieces joined end to end holds the sum of its pieces),
// else from tool 3.
bool needsTool3Length(const SourceFacts &facts);

// A phone's clip is stored as its sensor lies and shown turned, by the display matrix of
// an MP4 or MOV file; tool 1 reads no matrix. The source's description holds it (sourcedescription) where the
// container can hold one: every source with a picture but AVI, ASF, MPEG program and
// transport streams and GIF.
bool mayBeTurned(const SourceFacts &facts);
// The record describes the picture as players show it: the turn is kept (srcTurn), and a
// quarter turn swaps the size and turns the shape over.
void applyTurn(SourceFacts &facts, int clockwiseDegrees);

// The closing rules: length up to the next tenth (single precision), a frame rate of
// 0 or 1000 becomes 30, and no picture means no frame rate.
void finishFacts(SourceFacts &facts);

// The technical summary of the source-length label's tooltip:
// demuxer, video format, audio codec and the time shift, joined by txt::ListComma.
QString sourceSummary(const jobrecords::SourceInfo &source);


// A path the user chose names a usable file: a file (not a folder) whose length is not
// 0. Names are literal ("*" is no pattern). A path that cannot stand quoted on a tool
// command line (a double quote or a line break in it) is refused.
bool checkFileExists(const QString &path);
// Why a chosen path is no usable source: 0 when checkFileExists holds, the entry for an
// unreadable file (no permission), the one naming a character no command line takes
// (mdlMavrell::UnquotableEntry), the one for a named pipe or for another thing that is no
// file (a device, a socket), else txt::InvalidFileName (no such file, a folder, empty).
int sourceFileProblem(const QString &path);

// The tool file exists; when missing, txt::ToolFilesMissing and the tool's path are shown once
// and false returned.
bool checkPluginFile(const QString &toolPath);

struct AnalyseOptions {
    // Ask the MCI layer for an ASF frame rate as well (the developer check box).
    bool checkAsfMci = false;
    // Called with true once the tool is found and the probe starts, and with false
    // when it ends: the main window shows and hides its busy note.
    std::function<void(bool)> busy;
    // What the job does with the source decides what is worth asking. A job that copies
    // the picture never reads it from a MOV copy: skipped frames are not looked for. The
    // copy jobs and the sound targets never move a late sound: the first packets are not
    // read for it (a program stream's packets, read for its length, still tell it).
    bool encodesPicture = true;
    bool movesLateSound = true;
    // A job that keeps the picture refuses to cut an AVI whose sound starts late by its
    // header (encodecommand::lateSoundCutProblem): an AVI's first packets are read for it.
    bool keepsPicture = true;
};

// The options of a probe for a job of this kind (nullptr: every question is asked).
AnalyseOptions optionsForKind(AnalyseOptions options, const TargetKind *kind);

// Probes file into `into`. Returns gifResult(), or "" (also when tool 1 is missing:
// txt::ToolFilesMissing is shown and `into` stays as it was).
// decodes, when given, tells whether the same run decoded something of the source
// (sourcecheck::sourceDecodes).
QString analyseSource(const QString &file, jobrecords::SourceInfo &into,
                      const AnalyseOptions &options = AnalyseOptions(), bool *decodes = nullptr);

} // namespace engine
