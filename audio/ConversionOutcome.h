// What became of a file's conversion, and why one was refused: the one reading of what the
// readers, the writers and the system tell, which the conversion task's report and
// convert_bench's messages both give.
#pragma once

#include <winnt.h>

#include <cstdint>

namespace s::file::win {
class FileOutputStream;
}

namespace s::sound {

class IEncodedAudio;

/// What became of one file. The values keep their numbers: new ones go at the end.
enum class ConversionOutcome : int32_t {
  kConverted,
  /// The path names nothing, or a folder.
  kNotFound,
  /// Not a ".mp3" or ".wav" file.
  kNotAudioFile,
  /// The file cannot be opened for reading, or its audio data cannot be read.
  kUnreadable,
  /// A file of its kind whose structure is broken, or whose audio decodes only in part.
  kDamaged,
  /// The output could not be created, written or finished for another reason than those below;
  /// nothing of it is left.
  kUnwritable,
  /// The path is longer than the program's paths hold: it can be neither read nor named.
  kPathTooLong,
  /// The converted WAV file would pass the 4 GiB that a WAV file's sizes count; nothing of it
  /// is written.
  kTooLargeForWave,
  /// No MP3 can be written: the encoder library is missing.
  kEncoderMissing,
  /// No MP3 can be written: the encoder library is there but cannot be loaded (no library, or
  /// not the whole interface).
  kEncoderNotLoadable,
  /// Named ".mp3", but not a single MPEG audio frame in it: a file of another kind.
  kNotMp3,
  /// Named ".wav", but not a RIFF WAVE file.
  kNotWave,
  /// Audio of its kind in a form that is not converted: free-format MPEG; WAV that is not PCM,
  /// not of 8 or 16 bits, or not in one or two channels.
  kUnsupported,
  /// A whole WAV file whose data holds no sample.
  kNoAudio,
  /// The source changed while it was read (cut, grown, rewritten, removed): what was read is
  /// part of some file, not the conversion of one.
  kChanged,
  /// The output's disk (or the user's share of it) is full.
  kDiskFull,
};

/// Why `reader` (a WAV or MP3 reader whose input is attached) measured no audio
/// (`getPcmLength` of 0 or less): not a file of its kind, damaged, unsupported, or empty.
ConversionOutcome refusalOf(IEncodedAudio* reader);

/// Why `reader`, which measured audio, gave not a single block: an MP3 whose frames do not
/// decode is damaged; a WAV whose data cannot be read, unreadable.
ConversionOutcome emptyReadOf(IEncodedAudio* reader);

/// What stands in the way of `writer` writing the conversion of `reader`, asked before any of
/// it is written: the encoder library of an MP3 writer (loaded here when no caller has yet, as
/// `s::sound::win::getEncoderLibraryFault` does), or the 4 GiB of a WAV writer, the effects
/// keeping the length. kConverted when nothing does.
ConversionOutcome checkWriter(IEncodedAudio* writer, IEncodedAudio* reader);

/// Why the output of `writer` through `stream` failed: the WAV writer's size limit, a full disk
/// (told by the stream's first failure, the writer's, or `error`, the system's error code of
/// the call that failed, in that order), else kUnwritable. `stream` may be null.
ConversionOutcome outputFaultOf(IEncodedAudio* writer, const file::win::FileOutputStream* stream,
                                DWORD error);

}  // namespace s::sound
