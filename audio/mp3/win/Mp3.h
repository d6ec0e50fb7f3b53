// MPEG audio files: the MP3 reader and writer of the encoded-audio interface.
#pragma once

#include "audio/Effect.h"
#include "audio/mp3/FrameHeader.h"
#include "audio/mp3/IMp3.h"
#include "audio/mp3/Id3Tag.h"
#include "core/col/array/ArrayU08.h"
#include "core/thread/ClassTail.h"
#include "core/thread/ObjLocker.h"

#include <cstdint>
#include <deque>
#include <map>

struct mpstr;

namespace s::sound::win {
class Mp3Encoder;
}

namespace s::sound::mp3::win {

/// An MP3 file read as PCM (an input stream attached) or written from PCM (an output stream
/// attached). See s::sound::IEncodedAudio for the road of a conversion.
///
/// Reading: attaching the input measures the file. A leading ID3v2 tag is passed over by the
/// size its header gives, then the stream is scanned for the first frame that the next frame
/// confirms (FrameHeader::findFirstFrame); the audio data runs from there to the end of the file,
/// less 128 bytes when the file has only an ID3v1 tag. The file ends where the input does
/// (s::sound::findInputEnd): no scan or walk reads past the smaller of the stream's own end and
/// the file size given, so a source that never ends (a device, a file that keeps growing) is read
/// only as far as the size it had. Durations, PCM length, frame count and bitrate come from the
/// first frame's header and, when it carries Xing data, from that. A file without frames reads as
/// empty and measures -1; so does a free-format file (bitrate index 0), which this reader does
/// not decode (`isFreeFormat` tells it).
///
/// `read` decodes 16-bit PCM at the rate and channel count of the first frame, keeping decoded
/// bytes that do not fit the caller's block for the next call; frames of another format later
/// in the stream (files joined) are resampled and remixed to it, so the whole stream plays at
/// its speed. The decoder is started again before a frame it resamples once it has taken
/// kMostFramesBeforeRestart frames, so that its work stays linear in the frames however often
/// their rate changes. It is fed whole frames, up to 40,960 bytes at a time, walked from header
/// to header: a frame counts only when a header of its stream, a tag, or the first of two frames
/// of another stream stands where it ends (or the audio data ends there). Otherwise the sync is
/// lost, and the walk goes on only at a frame that the next frame confirms, as at the start of
/// the file, so damaged or foreign bytes in the middle never reach the decoder as false frames.
/// ID3v2, APE, Lyrics3 and ID3v1 tags between frames (files joined, a tag appended) are passed
/// over by their sizes, and the data, measurements included, ends before a trailing APE or
/// Lyrics3 tag: tags are neither audio nor damage. The bytes the walk passes over are counted;
/// those after the last of the frames that a Xing or Info frame announces count only once a
/// frame follows them, where counting starts again (what follows a whole file is not its damage,
/// but a stream that goes on after it is audio like any other); a file that loses more than real
/// files do is damaged (`hasLostAudio`), and `read` ends as soon as it is.
///
/// Writing: a reset writer makes MPEG-1 Layer III, 192 kbps, 44,100 Hz joint stereo; the format
/// setters change bitrate, rate and channels. The first block opens the encoder with the block's
/// format as its input (every later block must have the same format); `close` flushes the
/// encoder's last frames. When the encoder cannot start, the writer answers false and writes
/// nothing, and the caller may go on with another file.
///
/// Pooled (`take`, `release`); `reset` closes the streams, gives the encoder back and ends the
/// decoder. `read` and `seekPercent` hold the object's lock around the stream and the decoder;
/// filtering runs outside it. A writer is used by one thread.
class Mp3 final : public IMp3 {
  S_POOLED_CLASS(Mp3, u"s_sound_mp3_win_Mp3")

  /// Compressed bytes read from the input at a time, and decoded PCM bytes per decoder call.
  static constexpr uint32_t kInputChunk = 40960;
  static constexpr uint32_t kPcmChunk = 8192;
  /// Input bytes the frame walk reads at a time: many frames, and more than the longest frame
  /// (2,881 bytes) with the header after it.
  static constexpr uint32_t kPeekBlock = 65536;
  /// Frames the decoder may have taken since it started when a frame comes that it resamples;
  /// from there it starts again before such a frame (see isRestartDue).
  static constexpr int64_t kMostFramesBeforeRestart = 1024;
  /// Frames of a stream fed again, at most, to a decoder started again in its middle.
  static constexpr size_t kMostFramesFedAgain = 32;
  /// The least output buffer of a writer: one second of 16-bit stereo at 44,100 Hz.
  static constexpr uint32_t kLeastOutputBuffer = 176400;
  /// Bytes of audio data passed over as not audio beyond which a file has lost audio
  /// (`hasLostAudio`): any amount above the first, or above the second and a tenth of the data.
  static constexpr int64_t kMostPassedOver = 64 * 1024;
  static constexpr int64_t kLeastDamage = 8 * 1024;

  Mp3();
  ~Mp3() override;
  Mp3(const Mp3&) = delete;
  Mp3& operator=(const Mp3&) = delete;
  void reset() override;

  /// The MPEG-1 rates 32,000, 44,100 and 48,000 Hz only; any other gives 44,100.
  void setSampleRate(int32_t hz) override { m_header.setSampleRate(hz); }
  int32_t getSampleRate() override { return m_header.getSampleRate(); }
  void setStereo(bool stereo) override;
  bool isStereo() override { return !m_header.isMono(); }
  void setBitsPerSample(int32_t bits) override { m_bitsPerSample = bits; }
  int32_t getBitsPerSample() override { return m_bitsPerSample; }
  int64_t getFileSize() override { return m_fileSize; }
  void setFileSize(int64_t size) override { m_fileSize = size; }
  /// Frames x channels x samples per frame x 2, at most INT32_MAX; -1 when unknown.
  int32_t getPcmLength() override;
  /// Moves to the frame at `percent` (0 to 100) of the frames and reports its PCM byte position;
  /// decoding resumes at the first confirmed frame from there. 0 without frames.
  void seekPercent(float percent, int64_t* pcmPosition) override;
  int32_t getPcmSampleRate() override { return getSampleRate(); }
  /// The rate when the speed factor is 1, else rate x factor rounded.
  int32_t getOutputSampleRate() override;
  /// A factor that is not a positive finite number is refused; the last valid one stays.
  void setSpeedFactor(float factor) override;
  bool isPcmStereo() override { return isStereo(); }
  int32_t getPcmBitsPerSample() override { return 16; }
  /// Asks for the capacity when it is below 5, else for the capacity rounded down to a multiple
  /// of 4. False when nothing could be handed out (the end, or input that does not decode).
  bool read(void* buffer, uint32_t capacity, uint32_t* count) override;
  /// False without output, when the encoder cannot start (also for every later block), when the
  /// block's format differs from the first block's, or when encoding or writing fails.
  bool writeBlock(const void* data, uint32_t count, int32_t rate, bool stereo,
                  int32_t bits) override;
  void setOutputStream(io::IOutputStream* stream, bool owned) override;
  io::IOutputStream* getOutputStream() override { return m_output; }
  /// Measures the file from the stream's position and leaves the stream at the first frame.
  void setInputStream(io::IInputStream* stream, bool owned) override;
  io::IInputStream* getInputStream() override { return m_input; }
  /// Flushes the encoder's last frames. False when they could not be written, the output could
  /// not be closed, or the encoder never started: the file is then not a complete conversion.
  bool close() override;
  void releaseToPool() override { release(); }
  void readHeader() override;
  /// MP3 has no file header to write: this only marks the header written.
  void writeHeader() override;
  bool isHeaderDirty() override { return m_headerDirty; }
  bool hasFilters() override { return m_effect.hasFilters(); }
  void addFilter(IFilter* filter) override { m_effect.addFilter(filter); }
  /// An MP3 record (s::sound::mp3::win::Info) read from `path` when given (its tags), then
  /// filled with the sample rate, channels, bitrate and play time in milliseconds.
  sound::IInfo* createInfo(const WCHAR* path) override;
  /// The sample rate, channels, bitrate and play time in milliseconds.
  void fillInfo(sound::IInfo* info) override;
  int32_t getDurationSeconds() override;
  /// At most INT32_MAX; -1 when unknown.
  int32_t getDurationMillis() override;

  int32_t setBitrate(int32_t kbps) override { return m_header.setBitrate(kbps); }
  /// -1 for a reader that found no frame, or an average it cannot compute.
  int32_t getBitrate() override;
  int32_t getFrameLength() override;
  int32_t getFrameCount() override;
  bool hasLostAudio() override;

  /// Reader: the measured file has a first frame, so it has audio to decode.
  bool hasFrames() const { return m_frameFound; }
  /// Reader: the audio is free-format MPEG (bitrate index 0), which is not decoded.
  bool isFreeFormat() const { return m_freeFormat; }
  /// Reader: the bytes of audio data that `read` has passed over as not audio since the input
  /// was attached or moved (where the sync was lost, and the rest after the last frame); tags,
  /// and what follows the frames that a Xing or Info frame announces with no frame after it, are
  /// not counted.
  int64_t getBytesPassedOver() const { return m_bytesPassedOver; }
  /// Reader: the frames the decoder has taken since it last started, as it counts them (0 before
  /// the first read). Each change to a rate it resamples, and each frame it resamples that does
  /// not decode, costs it as many steps; when it is fed a frame it resamples, they are fewer than
  /// kMostFramesBeforeRestart.
  int64_t getDecoderFrames() const;
  /// Reader: the first frame; writer: the output format.
  const FrameHeader& getHeader() const { return m_header; }
  const Id3Tag& getTag() const { return m_tag; }
  /// Bytes of audio data; -1 when the file size is unknown.
  int32_t getDataLength() const { return m_dataLength; }
  Effect& getEffect() { return m_effect; }

 private:
  /// Makes the decoder at the first read; false when it cannot be made.
  bool ensureDecoder();
  /// Moves decoded bytes kept from earlier calls into `out` from `*done` up to `wanted`.
  void handOutKept(uint8_t* out, uint32_t wanted, uint32_t* done);
  /// One decoder call with `size` new input bytes (none: drain); PCM that fits goes into `out`,
  /// the rest is kept. True when the decoder gave PCM.
  bool decodeInto(const uint8_t* input, uint32_t size, uint8_t* out, uint32_t wanted,
                  uint32_t* done);
  /// Room for `bytes` in the PCM buffer; its start.
  uint8_t* pcmRoom(uint32_t bytes);
  /// Copies whole frames from the walk position into `buffer` (up to `capacity` bytes) and
  /// answers the bytes copied; 0 at the end of the audio data.
  uint32_t walkFrames(uint8_t* buffer, uint32_t capacity);
  /// Input bytes read ahead from input position `start`, and whether the input ended behind
  /// them.
  struct ReadAhead {
    col::_array::ArrayU08 bytes;
    int64_t start = 0;
    bool atEnd = false;
    /// Holds nothing; the memory stays for the next file.
    void forget();
  };
  /// The input's bytes from `position`, through `ahead`: `*got` receives how many of the `size`
  /// asked for are there (fewer only at the end of the input). Reads the input in blocks of
  /// kPeekBlock.
  const uint8_t* peek(ReadAhead* ahead, int64_t position, uint32_t size, uint32_t* got);
  /// The same through the walk's read-ahead.
  const uint8_t* peek(int64_t position, uint32_t size, uint32_t* got) {
    return peek(&m_walkAhead, position, size, got);
  }
  /// Whether a stream of frames starts at `position` (FrameHeader::startsStream, the audio
  /// data ending where it ends); `header` receives the first.
  bool startsStreamAt(int64_t position, FrameHeader* header);
  /// Whether the frame of `header` at the walk position, `length` bytes, is followed by a frame
  /// of its stream, a tag, or a stream of another format (files joined).
  bool isFollowed(const FrameHeader& header, uint32_t length);
  /// Bytes of the tag (ID3v2, APE with its header, Lyrics3, ID3v1) that starts at `position`,
  /// inside the audio data; 0 when none does.
  int64_t tagLengthAt(int64_t position);
  /// Bytes of the Lyrics3 tag (version 2 or 1) whose mark stands at `position`; 0 when its end
  /// is not found. Looks the end marks up in what scanLyricsMarks found.
  int64_t lyrics3LengthAt(int64_t position);
  /// Scans the next stretch of the input, no further than where a tag ending at `reach` would
  /// end, for Lyrics3 end marks; false when there is nothing more to scan.
  bool scanLyricsMarks(int64_t reach);
  /// Forgets the bytes read ahead and the Lyrics3 end marks found: the walk moves.
  void forgetReadAhead();
  /// Moves the walk position to the next frame after it that the next frame confirms, or to
  /// where the bytes scanned make the file damaged; false when neither comes before the end of
  /// the audio data. Reads only the bytes it scans.
  bool resync();
  /// Whether `passedOver` bytes passed over as not audio make the file damaged.
  bool isLostAfter(int64_t passedOver) const;
  /// The walk lost its sync: on at the next confirmed frame, or at the end of the audio data,
  /// with the bytes passed over counted.
  void loseSync();
  /// Passes over what is left of the audio data, counting it.
  void passOverRest();
  /// Bytes passed over count as not audio at once until the frames that a Xing or Info frame
  /// announced have all been walked.
  bool isCounting() const { return m_framesAnnounced < 0 || m_framesWalked < m_framesAnnounced; }
  /// Counts `bytes` passed over as not audio while that holds, and keeps them aside after it.
  void countPassedOver(int64_t bytes);
  /// A frame is walked: past the frames announced, the bytes kept aside count after all, and so
  /// does what follows, unless the frame is a Xing or Info frame that announces frames again.
  void countFrame(const uint8_t* bytes, uint32_t length);
  /// Moves the end of the audio data before the APE and Lyrics3 tags that end it; answers the
  /// bytes it left out.
  int64_t leaveOutTrailingTags();
  /// Holds the decoder's output at the first frame's rate and channels.
  void holdFormat();
  /// Whether the decoder starts again before the frame at the walk position.
  bool isRestartDue() const;
  /// Starts the decoder again before the frame at the walk position, and feeds it again the last
  /// frames fed of that frame's stream, dropping their PCM. Only once the decoder has handed out
  /// all it could of what it was fed.
  void restartDecoder();
  /// The frame at the walk position, whose first `length` bytes are `bytes`, is fed.
  void noteFed(const uint8_t* bytes, uint32_t length);
  /// The decoder starts afresh: no frame has been fed to it.
  void forgetFedFrames();

  thread::ObjLocker m_lock;
  Effect m_effect;
  col::_array::ArrayU08 m_filterCopy;
  sound::win::Mp3Encoder* m_encoder = nullptr;
  mpstr* m_decoder = nullptr;
  col::_array::ArrayU08 m_inputBuffer;
  col::_array::ArrayU08 m_pcmBuffer;
  int64_t m_fileSize = -1;
  int32_t m_dataLength = -1;
  Id3Tag m_tag;
  FrameHeader m_header;
  bool m_headerRead = false;
  bool m_headerWritten = false;
  bool m_headerDirty = false;
  int64_t m_startPosition = 0;
  float m_speedFactor = 1.0f;
  int32_t m_bitsPerSample = 16;
  io::IOutputStream* m_output = nullptr;
  io::IInputStream* m_input = nullptr;
  bool m_ownsOutput = false;
  bool m_ownsInput = false;
  /// Reader: the measured file has a first frame.
  bool m_frameFound = false;
  /// Reader: the audio data begins with a free-format frame.
  bool m_freeFormat = false;
  /// Reader: the input position of the next frame to feed the decoder, and the end of the audio
  /// data (the input's end when the file size is unknown).
  int64_t m_walkPosition = 0;
  int64_t m_dataEnd = 0;
  /// Reader: where the input ends (s::sound::findInputEnd); nothing at or after it is read.
  int64_t m_inputEnd = INT64_MAX;
  /// Reader: the bytes of audio data the walk has passed over as not audio since the input was
  /// attached or moved (see getBytesPassedOver), and those passed over since the frames that a
  /// Xing or Info frame announced, which count only once a frame follows them.
  int64_t m_bytesPassedOver = 0;
  int64_t m_bytesAfterCount = 0;
  /// Reader: the audio frames walked since the input was attached (after a seek, from the frame
  /// sought), and the count after which every frame that a Xing or Info frame announced has been
  /// walked, -1 while none announced any.
  int64_t m_framesWalked = 0;
  int64_t m_framesAnnounced = -1;
  /// Reader: the frames fed to the decoder since it started, and the last of them (at most
  /// kMostFramesFedAgain, all of the last one's stream, whose header m_lastFed holds): where each
  /// stands and the bytes of audio data it holds for the bit reservoir of the frames after it.
  struct FedFrame {
    int64_t position;
    uint32_t length;
    uint32_t reservoir;
  };
  int64_t m_framesFed = 0;
  std::deque<FedFrame> m_fedRun;
  FrameHeader m_lastFed;
  /// Reader: the header being walked over, and the one after it.
  FrameHeader m_walkFrame;
  FrameHeader m_nextFrame;
  /// Reader: input bytes read ahead for the walk.
  ReadAhead m_walkAhead;
  /// Reader: the Lyrics3 end marks that one scan, ahead of the walk and as far as a tag's mark
  /// asks, has found: the tags of version 2 by where their sizes say they begin, with their
  /// lengths, and the positions of the end marks of version 1, in order. Every position before
  /// m_lyricsScanned has been looked at, through its own read-ahead, so that the walk's stays.
  /// A file costs one scan, however many marks it holds.
  std::map<int64_t, int64_t> m_lyrics2Starts;
  std::deque<int64_t> m_lyrics1Ends;
  int64_t m_lyricsScanned = 0;
  ReadAhead m_lyricsAhead;
  /// Writer: the encoder refused to start; the file stays unwritten.
  bool m_encoderRefused = false;
  /// Writer: the format of the first block, which every block must share.
  int32_t m_blockRate = 0;
  bool m_blockStereo = true;
  int32_t m_blockBits = 16;
};

}  // namespace s::sound::mp3::win
