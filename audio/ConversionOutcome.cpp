// What became of a file's conversion, and why one was refused.
#include "audio/ConversionOutcome.h"

#include "audio/IEncodedAudio.h"
#include "audio/mp3/win/Mp3.h"
#include "audio/wav/Wave.h"
#include "audio/win/Mp3Encoder.h"
#include "core/file/win/FileOutputStream.h"

#include <windows.h>

namespace s::sound {

namespace {

/// The bytes of the RIFF header ("RIFF", its size, "WAVE"), which every WAV file begins with.
constexpr int64_t kRiffHeaderBytes = 12;

ConversionOutcome waveRefusal(wav::Wave* wave) {
  using Fault = wav::Wave::Fault;
  switch (wave->getFault()) {
    case Fault::kNone:
      // Read whole, with an empty data chunk (or one the file cuts off at its start).
      return ConversionOutcome::kNoAudio;
    case Fault::kNotWave: return ConversionOutcome::kNotWave;
    case Fault::kTruncated:
      // A file too short to hold even the RIFF header (an empty one among them) is some other
      // file under the name; one that ends later is a WAV file cut short.
      return wave->getFileSize() >= 0 && wave->getFileSize() < kRiffHeaderBytes
                 ? ConversionOutcome::kNotWave
                 : ConversionOutcome::kDamaged;
    case Fault::kNotPcm:
    case Fault::kUnsupportedBits:
    case Fault::kUnsupportedChannels: return ConversionOutcome::kUnsupported;
    case Fault::kNoFormat:
    case Fault::kNoSampleRate:
    case Fault::kNoData:
    case Fault::kSizeLimit:
    case Fault::kWriteFailed: break;
  }
  return ConversionOutcome::kDamaged;
}

}  // namespace

ConversionOutcome refusalOf(IEncodedAudio* reader) {
  if (auto* wave = dynamic_cast<wav::Wave*>(reader)) {
    return waveRefusal(wave);
  }
  if (auto* mp3 = dynamic_cast<mp3::win::Mp3*>(reader)) {
    if (mp3->isFreeFormat()) {
      return ConversionOutcome::kUnsupported;
    }
    // Without one frame that the next confirms, nothing in the file is MPEG audio; a file with
    // frames whose length still measures nothing has its data broken.
    return mp3->hasFrames() ? ConversionOutcome::kDamaged : ConversionOutcome::kNotMp3;
  }
  return ConversionOutcome::kDamaged;
}

ConversionOutcome emptyReadOf(IEncodedAudio* reader) {
  return dynamic_cast<wav::Wave*>(reader) != nullptr ? ConversionOutcome::kUnreadable
                                                     : ConversionOutcome::kDamaged;
}

ConversionOutcome checkWriter(IEncodedAudio* writer, IEncodedAudio* reader) {
  if (auto* wave = dynamic_cast<wav::Wave*>(writer)) {
    const auto* source = dynamic_cast<wav::Wave*>(reader);
    const int64_t bytes = source != nullptr ? source->getDataLength() : reader->getPcmLength();
    return wave->canHold(bytes > 0 ? static_cast<uint64_t>(bytes) : 0)
               ? ConversionOutcome::kConverted
               : ConversionOutcome::kTooLargeForWave;
  }
  switch (win::getEncoderLibraryFault()) {
    case win::EncoderLibraryFault::kMissing: return ConversionOutcome::kEncoderMissing;
    case win::EncoderLibraryFault::kNotLoadable: return ConversionOutcome::kEncoderNotLoadable;
    case win::EncoderLibraryFault::kNone: break;
  }
  return ConversionOutcome::kConverted;
}

ConversionOutcome outputFaultOf(IEncodedAudio* writer, const file::win::FileOutputStream* stream,
                                DWORD error) {
  const auto* wave = dynamic_cast<wav::Wave*>(writer);
  if (wave != nullptr && wave->getFault() == wav::Wave::Fault::kSizeLimit) {
    return ConversionOutcome::kTooLargeForWave;
  }
  // The first failure is the reason: a stream that failed fails every later call, and what
  // those leave in the last error says nothing.
  if (stream != nullptr && stream->getSystemError() != ERROR_SUCCESS) {
    error = stream->getSystemError();
  } else if (wave != nullptr && wave->getSystemError() != ERROR_SUCCESS) {
    error = wave->getSystemError();
  }
  return error == ERROR_DISK_FULL ? ConversionOutcome::kDiskFull : ConversionOutcome::kUnwritable;
}

}  // namespace s::sound
