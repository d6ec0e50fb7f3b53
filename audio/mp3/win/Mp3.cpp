// MP3 files: measuring, decoding through the mpglib calls, seeking, and encoding through the
// encoder driver.
#include "audio/mp3/win/Mp3.h"

#include "audio/InputEnd.h"
#include "audio/SpeedFactor.h"
#include "audio/mp3/win/Info.h"

#include "audio/win/Mp3Encoder.h"
#include "core/io/IInputStream.h"
#include "core/io/IOutputStream.h"
#include "core/io/Io.h"
#include "mpglib/mpglib.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace s::sound::mp3::win {

namespace {

int32_t clampToInt32(int64_t value) {
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

uint32_t littleEndian32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

/// The bytes of an ID3v2 tag's header, which tell the tag's length.
constexpr uint32_t kId3v2HeaderBytes = 10;
/// The bytes at the end of the audio data that tell a trailing tag: an APE tag's footer, or the
/// size and end mark of a Lyrics3 tag in its last 15. An APE tag's header has the same size.
constexpr int kTrailerBytes = 32;
/// Bit 29 of an APE tag's flags: these 32 bytes are its header (else its footer).
constexpr uint32_t kApeIsHeader = 0x20000000u;
/// A Lyrics3 tag begins with its mark; version 2 ends with its size in six digits and its end
/// mark ("LYRICS200"), version 1 (at most 5,100 bytes of lyrics) with another ("LYRICSEND").
constexpr char kLyricsBegin[] = "LYRICSBEGIN";
constexpr int64_t kLyricsBeginBytes = 11;
constexpr int64_t kLyricsMarkBytes = 9;
constexpr int64_t kLyricsSizeDigits = 6;
constexpr int64_t kLyrics2EndBytes = kLyricsSizeDigits + kLyricsMarkBytes;
constexpr int64_t kLyrics2LongestBytes = 999999 + kLyrics2EndBytes;
constexpr int64_t kLyrics1MostBytes = kLyricsBeginBytes + 5100 + kLyricsMarkBytes;

/// The number that `count` decimal digits give; -1 when one of them is not a digit.
int64_t decimal(const uint8_t* digits, int count) {
  int64_t value = 0;
  for (int i = 0; i < count; ++i) {
    if (digits[i] < '0' || digits[i] > '9') {
      return -1;
    }
    value = value * 10 + (digits[i] - '0');
  }
  return value;
}

}  // namespace

Mp3::Mp3() { reset(); }

Mp3::~Mp3() { reset(); }

void Mp3::reset() {
  close();
  // The buffers keep their memory while the object is pooled: the next file needs the same.
  m_filterCopy.clear();
  m_inputBuffer.clear();
  m_pcmBuffer.clear();
  m_fileSize = -1;
  m_dataLength = -1;
  m_tag.reset();
  // A fresh writer's format: MPEG-1 Layer III, 192 kbps, 44,100 Hz, stereo.
  m_header.reset();
  m_headerRead = false;
  m_headerWritten = false;
  m_headerDirty = false;
  m_startPosition = 0;
  m_speedFactor = 1.0f;
  m_bitsPerSample = 16;
  m_output = nullptr;
  m_input = nullptr;
  m_ownsOutput = false;
  m_ownsInput = false;
  if (m_encoder != nullptr) {
    m_encoder->release();
    m_encoder = nullptr;
  }
  if (m_decoder != nullptr) {
    ExitMP3(m_decoder);
    std::free(m_decoder);
    m_decoder = nullptr;
  }
  m_frameFound = false;
  m_freeFormat = false;
  m_walkPosition = 0;
  m_dataEnd = 0;
  m_inputEnd = std::numeric_limits<int64_t>::max();
  m_bytesPassedOver = 0;
  m_bytesAfterCount = 0;
  m_framesWalked = 0;
  m_framesAnnounced = -1;
  m_walkFrame.reset();
  m_nextFrame.reset();
  forgetReadAhead();
  forgetFedFrames();
  m_encoderRefused = false;
  m_blockRate = 0;
  m_blockStereo = true;
  m_blockBits = 16;
  m_effect.reset();
}

void Mp3::setStereo(bool stereo) {
  m_header.setChannelMode(stereo ? FrameHeader::kModeStereo : FrameHeader::kModeMono);
}

void Mp3::setSpeedFactor(float factor) {
  if (isUsableSpeedFactor(factor)) {
    m_speedFactor = factor;
  }
}

int32_t Mp3::getOutputSampleRate() { return scaleSampleRate(getSampleRate(), m_speedFactor); }

int32_t Mp3::getFrameCount() {
  const int64_t frames = m_header.getFrameCount(m_dataLength);
  return frames < 0 ? -1 : clampToInt32(frames);
}

int32_t Mp3::getFrameLength() {
  if (!m_header.isVbr()) {
    return m_header.getFrameLength();
  }
  if (m_dataLength <= 0 || m_header.getXingFrames() <= 0) {
    return -1;
  }
  return static_cast<int32_t>(static_cast<float>(m_dataLength) /
                              static_cast<float>(m_header.getXingFrames()));
}

int32_t Mp3::getBitrate() {
  if (m_input != nullptr && m_headerRead && !m_frameFound) {
    return -1;
  }
  if (!m_header.isVbr()) {
    return m_header.getBitrate();
  }
  // The average over the file from its play time in milliseconds (bits per millisecond are
  // kbps). Whole seconds would divide by zero for a file shorter than one second and overstate
  // the bitrate of other short files by up to a half.
  const int64_t millis = m_header.getDurationMillis(m_dataLength);
  if (m_dataLength <= 0 || millis <= 0) {
    return -1;
  }
  return clampToInt32(static_cast<int64_t>(m_dataLength) * 8 / millis);
}

int32_t Mp3::getPcmLength() {
  const int64_t frames = m_header.getFrameCount(m_dataLength);
  if (frames < 0) {
    return -1;
  }
  return clampToInt32(frames * (isStereo() ? 2 : 1) * m_header.getSamplesPerFrame() * 2);
}

int32_t Mp3::getDurationSeconds() { return m_header.getDurationSeconds(m_dataLength); }

int32_t Mp3::getDurationMillis() {
  const int64_t millis = m_header.getDurationMillis(m_dataLength);
  return millis < 0 ? -1 : clampToInt32(millis);
}

void Mp3::setOutputStream(io::IOutputStream* stream, bool owned) {
  m_output = stream;
  m_ownsOutput = owned;
  m_startPosition = stream != nullptr ? stream->getPosition() : 0;
}

void Mp3::setInputStream(io::IInputStream* stream, bool owned) {
  std::lock_guard<thread::ObjLocker> hold(m_lock);
  if (m_input != nullptr && m_input != stream && m_ownsInput) {
    m_input->dispose();
  }
  m_input = stream;
  m_ownsInput = owned;
  m_startPosition = stream != nullptr ? stream->getPosition() : 0;
  m_headerRead = false;
  // Nothing of an earlier input may reach this one's PCM.
  m_pcmBuffer.clear();
  forgetReadAhead();
  if (m_decoder != nullptr) {
    ResetMP3(m_decoder);
  }
  forgetFedFrames();
  readHeader();
  if (m_input != nullptr && m_frameFound) {
    m_input->seek(m_header.getPosition());
    m_walkPosition = m_header.getPosition();
    holdFormat();
  }
  m_bytesPassedOver = 0;
  m_bytesAfterCount = 0;
  m_framesWalked = 0;
  m_framesAnnounced = -1;
}

void Mp3::holdFormat() {
  if (m_decoder != nullptr) {
    HoldFormatMP3(m_decoder, m_header.getSampleRate(), isStereo() ? 2 : 1);
  }
}

void Mp3::readHeader() {
  if (m_input == nullptr || m_headerRead) {
    return;
  }
  std::lock_guard<thread::ObjLocker> hold(m_lock);
  const int64_t position = m_input->getPosition();
  m_inputEnd = findInputEnd(m_input, m_startPosition, m_fileSize);
  detectTag(m_input, m_fileSize, &m_tag);

  // A leading ID3v2 tag is passed over whole: its pictures may hold anything, frame syncs too,
  // and scanning megabytes of them is slow. A tag whose size points past every frame is scanned
  // after all.
  int64_t scanFrom = position;
  if (m_tag.getKind() == Id3Tag::kId3v2) {
    const int64_t tagEnd = m_tag.readId3v2End(m_input);
    if (tagEnd > position) {
      scanFrom = tagEnd;
    }
  }
  // Free-format frames carry no length in their header, so neither the frame walk nor the
  // measurements can follow them; any "frame" a scan found in their data would be a false sync.
  uint8_t first[4];
  m_freeFormat = m_input->seek(scanFrom) && io::readFully(m_input, first, sizeof first) &&
                 m_walkFrame.decodeBytes(first) && m_walkFrame.isFreeFormat();
  m_frameFound = !m_freeFormat && m_input->seek(scanFrom) &&
                 FrameHeader::findFirstFrame(m_input, &m_header, m_inputEnd);
  if (!m_frameFound && !m_freeFormat && scanFrom != position) {
    m_frameFound =
        m_input->seek(position) && FrameHeader::findFirstFrame(m_input, &m_header, m_inputEnd);
  }

  // The bytes of a trailing ID3v1 tag are text, never audio: a "frame" found there (or one whose
  // header runs into it) is a false sync, and the file has no frames.
  if (m_frameFound && m_tag.getKind() == Id3Tag::kId3v1 &&
      m_header.getPosition() + 4 > m_fileSize - 128) {
    m_frameFound = false;
  }
  if (!m_frameFound) {
    // No audio: the reader reports nothing to decode and no measurements.
    m_header.reset();
    m_dataLength = m_fileSize >= 0 ? 0 : -1;
  } else if (m_fileSize >= 0) {
    int64_t length = m_fileSize;
    if (m_tag.getKind() == Id3Tag::kId3v1) {
      length = m_fileSize - m_header.getPosition() - 128;
    } else if (m_tag.getKind() == Id3Tag::kId3v2) {
      length = m_fileSize - m_header.getPosition();
    }
    m_dataLength =
        static_cast<int32_t>(std::clamp<int64_t>(length, -1, std::numeric_limits<int32_t>::max()));
  } else {
    m_dataLength = -1;
  }
  m_dataEnd = m_frameFound && m_dataLength >= 0
                  ? std::min({m_header.getPosition() + m_dataLength, m_fileSize, m_inputEnd})
                  : m_inputEnd;
  // The measurements of a file with both tags count its ID3v1 tag as data; the frame walk stops
  // before it, so that the tag is not taken for damage after the last frame.
  Id3Tag trailing;
  if (m_frameFound && m_tag.getKind() == Id3Tag::kId3v2 && m_fileSize > 128 &&
      m_dataEnd - 128 > m_header.getPosition() && m_input->seek(m_fileSize - 128) &&
      readTagSignature(&trailing, m_input) && trailing.getKind() == Id3Tag::kId3v1) {
    m_dataEnd -= 128;
  }
  // The measurements leave the trailing tags out as well: their bytes are no frames.
  const int64_t tags = leaveOutTrailingTags();
  if (m_dataLength >= 0) {
    m_dataLength = static_cast<int32_t>(std::max<int64_t>(m_dataLength - tags, 0));
  }
  m_input->seek(position);
  m_headerRead = true;
}

int64_t Mp3::tagLengthAt(int64_t position) {
  uint32_t got = 0;
  const uint8_t* head = peek(position, kTrailerBytes, &got);
  int64_t length = 0;
  if (got >= kId3v2HeaderBytes && Id3Tag::id3v2Length(head) > 0) {
    length = Id3Tag::id3v2Length(head);
  } else if (got == kTrailerBytes && std::memcmp(head, "APETAGEX", 8) == 0 &&
             (littleEndian32(head + 20) & kApeIsHeader) != 0 &&
             littleEndian32(head + 12) >= kTrailerBytes) {
    // An APE tag's header: the size it gives counts the items and the footer, not itself.
    length = kTrailerBytes + static_cast<int64_t>(littleEndian32(head + 12));
  } else if (got >= 3 && std::memcmp(head, "TAG", 3) == 0) {
    length = 128;  // an ID3v1 tag: a file joined after one that ends with it
  } else if (got >= kLyricsBeginBytes && std::memcmp(head, kLyricsBegin, kLyricsBeginBytes) == 0) {
    length = lyrics3LengthAt(position);
  }
  return length > 0 && length <= m_dataEnd - position ? length : 0;
}

int64_t Mp3::lyrics3LengthAt(int64_t position) {
  // What can only belong to tags that begin before the walk is dropped. A walk that lost its
  // sync steps back by less than a frame, so a read-ahead block's worth stays.
  const int64_t behind = position - kPeekBlock;
  m_lyrics2Starts.erase(m_lyrics2Starts.begin(), m_lyrics2Starts.lower_bound(behind));
  while (!m_lyrics1Ends.empty() && m_lyrics1Ends.front() < behind) {
    m_lyrics1Ends.pop_front();
  }
  m_lyricsScanned = std::max({m_lyricsScanned, behind, int64_t{0}});
  // Version 2: the tag whose end mark's size points back here, found as soon as the scan
  // reaches it, else in as far as the longest tag reaches.
  const int64_t reach = std::min(m_dataEnd, position + kLyrics2LongestBytes);
  auto tag = m_lyrics2Starts.find(position);
  while (tag == m_lyrics2Starts.end() && scanLyricsMarks(reach)) {
    tag = m_lyrics2Starts.find(position);
  }
  if (tag != m_lyrics2Starts.end()) {
    return tag->second;
  }
  // Version 1: the lyrics up to the first end mark after them, which the scan has passed.
  const auto end =
      std::lower_bound(m_lyrics1Ends.begin(), m_lyrics1Ends.end(), position + kLyricsBeginBytes);
  const int64_t length = end != m_lyrics1Ends.end() ? *end + kLyricsMarkBytes - position : 0;
  return length <= kLyrics1MostBytes ? length : 0;
}

bool Mp3::scanLyricsMarks(int64_t reach) {
  // The positions a mark may begin at, a read-ahead block of them at a time, read with the six
  // digits before them and the mark's nine bytes after them.
  const int64_t last = reach - kLyricsMarkBytes;
  if (m_lyricsScanned > last) {
    return false;
  }
  const int64_t from = std::max<int64_t>(m_lyricsScanned - kLyricsSizeDigits, 0);
  const int64_t size = std::min<int64_t>(kPeekBlock, reach - from);
  uint32_t got = 0;
  const uint8_t* bytes = peek(&m_lyricsAhead, from, static_cast<uint32_t>(size), &got);
  // The first position whose mark would not fit in what was read.
  const int64_t next = from + got - kLyricsMarkBytes + 1;
  if (next <= m_lyricsScanned) {
    // The input ends before the audio data does.
    m_lyricsScanned = last + 1;
    return false;
  }
  constexpr char kLyrics[] = "LYRICS";
  const uint8_t* stop = bytes + (next - from) + 5;
  for (const uint8_t* at = bytes + (m_lyricsScanned - from);
       (at = std::search(at, stop, kLyrics, kLyrics + 6)) != stop; ++at) {
    const int64_t mark = from + (at - bytes);
    if (std::memcmp(at + 6, "200", 3) == 0 && mark - kLyricsSizeDigits >= from) {
      // Version 2 ends with its size in six digits, which counts from its "LYRICSBEGIN" up to
      // them; the first mark found for a start is the shortest tag.
      const int64_t digits = decimal(at - kLyricsSizeDigits, kLyricsSizeDigits);
      if (digits >= kLyricsBeginBytes) {
        m_lyrics2Starts.emplace(mark - kLyricsSizeDigits - digits, digits + kLyrics2EndBytes);
      }
    } else if (std::memcmp(at + 6, "END", 3) == 0) {
      m_lyrics1Ends.push_back(mark);
    }
  }
  m_lyricsScanned = next;
  return true;
}

void Mp3::forgetReadAhead() {
  m_walkAhead.forget();
  m_lyricsAhead.forget();
  m_lyrics2Starts.clear();
  m_lyrics1Ends.clear();
  m_lyricsScanned = 0;
}

int64_t Mp3::leaveOutTrailingTags() {
  int64_t leftOut = 0;
  // Each turn takes one tag of at least 15 bytes off the end, so the loop ends.
  while (m_frameFound && m_dataEnd != std::numeric_limits<int64_t>::max() &&
         m_dataEnd - m_header.getPosition() > kTrailerBytes) {
    uint8_t tail[kTrailerBytes];
    if (!m_input->seek(m_dataEnd - kTrailerBytes) || !io::readFully(m_input, tail, kTrailerBytes)) {
      break;
    }
    int64_t length = -1;
    const char* start = nullptr;
    if (std::memcmp(tail, "APETAGEX", 8) == 0) {
      // An APE tag's footer: its size counts the items and the footer, not the header that
      // bit 31 of its flags announces.
      const uint32_t size = littleEndian32(tail + 12);
      const bool header = (littleEndian32(tail + 20) & 0x80000000u) != 0;
      length = size >= kTrailerBytes ? static_cast<int64_t>(size) + (header ? 32 : 0) : -1;
      start = header ? "APETAGEX" : nullptr;
    } else if (std::memcmp(tail + kTrailerBytes - 9, "LYRICS200", 9) == 0) {
      // A Lyrics3 tag (version 2) ends with its size in six digits, which counts from its
      // "LYRICSBEGIN" up to them.
      length = decimal(tail + kTrailerBytes - kLyrics2EndBytes, 6);
      length = length >= kLyricsBeginBytes ? length + kLyrics2EndBytes : -1;
      start = kLyricsBegin;
    }
    // The tag must leave the first frame whole, and begin with its own mark where it has one.
    if (length <= 0 || length > m_dataEnd - m_header.getPosition() - 4) {
      break;
    }
    if (start != nullptr) {
      char mark[11];
      const size_t n = std::strlen(start);
      if (!m_input->seek(m_dataEnd - length) || !io::readFully(m_input, mark, n) ||
          std::memcmp(mark, start, n) != 0) {
        break;
      }
    }
    m_dataEnd -= length;
    leftOut += length;
  }
  return leftOut;
}

void Mp3::writeHeader() {
  m_headerWritten = true;
  m_headerDirty = false;
}

bool Mp3::ensureDecoder() {
  if (m_decoder != nullptr) {
    return true;
  }
  auto* decoder = static_cast<mpstr*>(std::malloc(sizeof(mpstr)));
  if (decoder == nullptr) {
    return false;
  }
  if (!InitMP3(decoder)) {
    std::free(decoder);
    return false;
  }
  m_decoder = decoder;
  holdFormat();
  forgetFedFrames();
  return true;
}

uint8_t* Mp3::pcmRoom(uint32_t bytes) {
  m_pcmBuffer.setCapacity(bytes);
  return m_pcmBuffer.getItems();
}

void Mp3::handOutKept(uint8_t* out, uint32_t wanted, uint32_t* done) {
  const uint32_t n = std::min(m_pcmBuffer.getCount(), wanted - *done);
  if (n != 0) {
    std::memcpy(out + *done, m_pcmBuffer.getItems(), n);
    m_pcmBuffer.removeFirst(n);
    *done += n;
  }
}

bool Mp3::decodeInto(const uint8_t* input, uint32_t size, uint8_t* out, uint32_t wanted,
                     uint32_t* done) {
  // Called only once the kept bytes are handed out, so the decoder writes at the buffer's start.
  uint8_t* pcm = pcmRoom(kPcmChunk);
  int decoded = 0;
  if (decodeMP3(m_decoder, input, static_cast<int>(size), pcm, static_cast<int>(kPcmChunk),
                &decoded) != MP3_OK ||
      decoded <= 0) {
    return false;
  }
  m_pcmBuffer.setCount(static_cast<uint32_t>(decoded));
  handOutKept(out, wanted, done);
  return true;
}

void Mp3::ReadAhead::forget() {
  bytes.setCount(0);
  start = 0;
  atEnd = false;
}

const uint8_t* Mp3::peek(ReadAhead* ahead, int64_t position, uint32_t size, uint32_t* got) {
  const int64_t held = ahead->start + ahead->bytes.getCount();
  const bool inside = position >= ahead->start && position <= held;
  if (!inside || (position + size > held && !ahead->atEnd)) {
    ahead->bytes.setCapacity(kPeekBlock);
    ahead->bytes.setCount(0);
    ahead->start = position;
    ahead->atEnd = false;
    uint32_t count = 0;
    if (m_input->getPosition() == position || m_input->seek(position)) {
      while (count < kPeekBlock) {
        uint32_t n = 0;
        if (!m_input->read(ahead->bytes.getItems() + count, kPeekBlock - count, &n) || n == 0) {
          ahead->atEnd = true;
          break;
        }
        count += n;
      }
    } else {
      ahead->atEnd = true;
    }
    ahead->bytes.setCount(count);
  }
  const int64_t there = ahead->start + ahead->bytes.getCount() - position;
  *got = static_cast<uint32_t>(std::clamp<int64_t>(there, 0, size));
  return ahead->bytes.getItems() + (position - ahead->start);
}

uint32_t Mp3::walkFrames(uint8_t* buffer, uint32_t capacity) {
  uint32_t filled = 0;
  while (m_walkPosition < m_dataEnd && !hasLostAudio()) {
    uint32_t got = 0;
    const uint8_t* head = peek(m_walkPosition, 4, &got);
    if (got < 4) {
      passOverRest();
      break;
    }
    if (!m_walkFrame.decodeBytes(head) || !m_walkFrame.isValid()) {
      // A tag between frames (files joined, or a tag appended after the audio) is passed over
      // whole: its pictures may hold false syncs, and it is no damage.
      const int64_t tag = tagLengthAt(m_walkPosition);
      if (tag > 0) {
        m_walkPosition += tag;
      } else {
        loseSync();
      }
      continue;
    }
    const uint32_t length = static_cast<uint32_t>(
        std::min<int64_t>(m_walkFrame.getFrameLength(), m_dataEnd - m_walkPosition));
    if (filled + length > capacity) {
      break;  // the frame goes first into the next call
    }
    // The last frame of the data needs no header after it, nor does the last of the frames
    // that a Xing or Info frame announced: junk after a whole file does not cost its end.
    const bool last = m_walkPosition + length >= m_dataEnd ||
                      (m_framesAnnounced >= 0 && m_framesWalked + 1 == m_framesAnnounced);
    // The frame and the header after it are read together.
    peek(m_walkPosition, length + 4, &got);
    if (!last && !isFollowed(m_walkFrame, length)) {
      // The sync is lost inside this frame: damaged or foreign bytes follow its header, so the
      // frame is not audio either.
      loseSync();
      continue;
    }
    if (isRestartDue()) {
      if (filled > 0) {
        break;  // the decoder first gives out what it was fed before the frame
      }
      restartDecoder();
    }
    const uint8_t* bytes = peek(m_walkPosition, length, &got);
    countFrame(bytes, got);
    noteFed(bytes, got);
    std::memcpy(buffer + filled, bytes, got);
    filled += got;
    m_walkPosition += got;
    if (got < length) {
      // A last frame cut short by the end of the file is fed as far as it goes.
      passOverRest();
      break;
    }
  }
  return filled;
}

bool Mp3::isRestartDue() const {
  // libmpg123 resamples at a phase it works out again, one step for every frame it has taken
  // since it started, at each change to a rate it resamples and after each frame it resamples
  // that does not decode: 8 MB of the smallest frames took it 25 s where their rate changed
  // every second frame, 98 s where their side information did not decode, and the time grew
  // with the square of the length. Started again before a frame it resamples once it has taken
  // kMostFramesBeforeRestart frames, it has never taken that many when such a step comes, and
  // the steps come at most once a frame: its work is at most that many steps a frame, linear in
  // the bytes fed, whatever the frames announce. Frames at the held rate cost nothing and never
  // start it again; a part at another rate starts it again every 1,024 frames (some 25 s at
  // 48 kHz), its resampling shifted there by less than a sample (see restartDecoder).
  return m_framesFed >= kMostFramesBeforeRestart &&
         m_walkFrame.getSampleRate() != m_header.getSampleRate();
}

void Mp3::restartDecoder() {
  // The last frames of the stream that the frame goes on with are fed again, so that the decoder
  // holds what it held before the frame: the two just before it, whose overlapping windows its
  // first samples sum with, and as many before those as hold the largest bit reservoir a frame
  // of the stream may draw on. A frame of another stream, or a stream's first, needs none.
  size_t again = 0;
  if (!m_fedRun.empty() && m_walkFrame.sameStreamAs(m_lastFed)) {
    const uint32_t largestReservoir = m_walkFrame.getLayer() != 3            ? 0
                                      : m_walkFrame.isLowSamplingFrequency() ? 255
                                                                             : 511;
    again = std::min<size_t>(2, m_fedRun.size());
    uint32_t reservoir = 0;
    while (again < m_fedRun.size() && reservoir < largestReservoir) {
      ++again;
      reservoir += m_fedRun[m_fedRun.size() - again].reservoir;
    }
  }
  RestartMP3(m_decoder);
  uint8_t* dropped = pcmRoom(kPcmChunk);
  for (size_t i = m_fedRun.size() - again; i < m_fedRun.size(); ++i) {
    uint32_t got = 0;
    const uint8_t* bytes = peek(m_fedRun[i].position, m_fedRun[i].length, &got);
    int decoded = 0;
    int result = decodeMP3(m_decoder, bytes, static_cast<int>(got), dropped,
                           static_cast<int>(kPcmChunk), &decoded);
    while (result == MP3_OK) {
      result = decodeMP3(m_decoder, nullptr, 0, dropped, static_cast<int>(kPcmChunk), &decoded);
    }
  }
  m_framesFed = static_cast<int64_t>(again);
}

void Mp3::noteFed(const uint8_t* bytes, uint32_t length) {
  if (!m_fedRun.empty() && !m_walkFrame.sameStreamAs(m_lastFed)) {
    m_fedRun.clear();
  }
  // The audio data of a Layer III frame is what the frames after it may draw on.
  const auto overhead = static_cast<uint32_t>(m_walkFrame.getAudioDataOffset());
  const uint32_t reservoir =
      m_walkFrame.getLayer() == 3 && length > overhead ? length - overhead : 0;
  m_fedRun.push_back({m_walkPosition, length, reservoir});
  if (m_fedRun.size() > kMostFramesFedAgain) {
    m_fedRun.pop_front();
  }
  m_lastFed.decodeBytes(bytes);
  ++m_framesFed;
}

void Mp3::forgetFedFrames() {
  m_framesFed = 0;
  m_fedRun.clear();
}

int64_t Mp3::getDecoderFrames() const {
  return m_decoder != nullptr ? FramesTakenMP3(m_decoder) : 0;
}

void Mp3::countFrame(const uint8_t* bytes, uint32_t length) {
  // A frame after those announced: the stream goes on (another joined to a whole file, or one
  // whose Info frame counts fewer frames than it holds), and what was passed over before the
  // frame was a gap in it, not something after its end.
  if (!isCounting()) {
    m_bytesPassedOver += m_bytesAfterCount;
    m_bytesAfterCount = 0;
    m_framesAnnounced = -1;
  }
  // A Xing or Info frame holds no audio; the frames it announces follow it.
  const int64_t announced = m_walkFrame.getTaggedFrameCount(bytes, length);
  if (announced < 0) {
    ++m_framesWalked;
  } else if (announced > 0) {
    m_framesAnnounced = m_framesWalked + announced;
  }
}

bool Mp3::isFollowed(const FrameHeader& header, uint32_t length) {
  const int64_t next = m_walkPosition + length;
  uint32_t got = 0;
  const uint8_t* bytes = peek(next, 4, &got);
  if (got < 4) {
    // The input ends inside the next header: the frame is the last one there is.
    return true;
  }
  if (m_nextFrame.decodeBytes(bytes) && m_nextFrame.isValid()) {
    // A frame of another format confirms this one only where it starts a stream of its own.
    return m_nextFrame.sameStreamAs(header) || startsStreamAt(next, &m_nextFrame);
  }
  return tagLengthAt(next) > 0;
}

bool Mp3::startsStreamAt(int64_t position, FrameHeader* header) {
  const uint32_t lookahead = FrameHeader::kLookahead;
  uint32_t got = 0;
  const uint8_t* bytes = peek(
      position, static_cast<uint32_t>(std::min<int64_t>(m_dataEnd - position, lookahead)), &got);
  // Fewer bytes than the look-ahead: the audio data or the input ends behind them.
  return header->startsStream(bytes, got, got < lookahead);
}

void Mp3::loseSync() {
  const int64_t from = m_walkPosition;
  if (resync()) {
    countPassedOver(m_walkPosition - from);
  } else {
    passOverRest();
  }
}

bool Mp3::hasLostAudio() {
  // What real files leave, measured on files lame writes (CBR 32 to 320 kbps, VBR, ABR, mono
  // MPEG-2, with ID3v2, ID3v1 and APE tags): nothing at all, as every byte of their data is a
  // frame or a tag. A last frame cut short is fed as it is; junk after the last frame costs
  // itself and the frame before it (a few hundred bytes of junk about a thousand bytes, 5,000
  // bytes of junk or a sector's 4,096 bytes of zero padding at most 6,045); a short stretch of
  // damage costs itself and the frames it cuts into (2,000 random bytes 2,090 to 3,135). 8 KiB
  // stays clear of all of them and is a second of audio at 64 kbps. Beyond 64 KiB (4 s at
  // 128 kbps) a file of any length has lost audio that a listener misses; below it, a tenth of
  // the data is lost audio for a short file. A file whose data stops being audio after 10 s of
  // 120 s passes over 92 % of its data. The count only grows, so the verdict may be asked, and
  // acted on, at any time.
  return isLostAfter(m_bytesPassedOver) || (m_decoder != nullptr && m_decoder->formatLost);
}

bool Mp3::isLostAfter(int64_t passedOver) const {
  const int64_t data = m_frameFound ? m_dataEnd - m_header.getPosition() : 0;
  return passedOver > kMostPassedOver || (passedOver > kLeastDamage && passedOver * 10 > data);
}

void Mp3::countPassedOver(int64_t bytes) {
  (isCounting() ? m_bytesPassedOver : m_bytesAfterCount) += bytes;
}

void Mp3::passOverRest() {
  countPassedOver(std::max<int64_t>(m_dataEnd - m_walkPosition, 0));
  m_walkPosition = m_dataEnd;
}

bool Mp3::resync() {
  // The same two-frame test as for the first frame of the file: a lone header in damaged bytes
  // is as likely as any other four bytes to look like one. The bytes scanned are those the walk
  // holds, read once: a file that loses its sync every few dozen bytes is read no more often.
  const uint32_t lookahead = FrameHeader::kLookahead;
  const bool counted = isCounting();
  int64_t at = m_walkPosition + 1;
  while (at < m_dataEnd) {
    // Once the bytes scanned make the file damaged, the scan ends: what follows them no longer
    // matters.
    if (counted && isLostAfter(m_bytesPassedOver + (at - m_walkPosition))) {
      m_walkPosition = at;
      return true;
    }
    uint32_t got = 0;
    const uint8_t* bytes =
        peek(at, static_cast<uint32_t>(std::min<int64_t>(m_dataEnd - at, lookahead)), &got);
    if (got == 0) {
      return false;
    }
    const void* sync = std::memchr(bytes, 0xFF, got);
    if (sync == nullptr) {
      at += got;
      continue;
    }
    at += static_cast<const uint8_t*>(sync) - bytes;
    if (startsStreamAt(at, &m_walkFrame)) {
      m_walkPosition = at;
      return true;
    }
    ++at;
  }
  return false;
}

bool Mp3::read(void* buffer, uint32_t capacity, uint32_t* count) {
  if (count != nullptr) {
    *count = 0;
  }
  if (m_input == nullptr || buffer == nullptr) {
    return false;
  }
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  {
    std::lock_guard<thread::ObjLocker> hold(m_lock);
    if (!m_headerRead) {
      readHeader();
    }
    // A damaged file ends here: what decodes of it is not its audio.
    if (!m_frameFound || !ensureDecoder() || hasLostAudio()) {
      return false;
    }
    m_inputBuffer.setCapacity(kInputChunk);
    // Whole sample frames of 16-bit stereo, unless the caller asks for less than one.
    const uint32_t wanted = capacity < 5 ? capacity : capacity & ~3u;
    handOutKept(out, wanted, &done);
    while (done < wanted) {
      if (decodeInto(nullptr, 0, out, wanted, &done)) {
        continue;
      }
      const uint32_t got = walkFrames(m_inputBuffer.getItems(), kInputChunk);
      if (got == 0) {
        break;
      }
      // A frame that does not decode answers like a request for more input: the decoder skips it.
      decodeInto(m_inputBuffer.getItems(), got, out, wanted, &done);
    }
    if (hasLostAudio()) {
      done = 0;
    }
  }
  if (done == 0) {
    return false;
  }
  if (count != nullptr) {
    *count = done;
  }
  if (hasFilters()) {
    m_effect.process(out, static_cast<int32_t>(done), isPcmStereo(), getPcmSampleRate(),
                     getPcmBitsPerSample());
  }
  return true;
}

void Mp3::seekPercent(float percent, int64_t* pcmPosition) {
  int64_t position = 0;
  const int64_t frames = m_header.getFrameCount(m_dataLength);
  const int32_t frameLength = getFrameLength();
  if (m_input != nullptr && m_frameFound && frames >= 1 && frameLength >= 1) {
    const float share = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    const int64_t frame =
        std::min<int64_t>(static_cast<int64_t>(share * static_cast<float>(frames)), frames);
    position =
        static_cast<int64_t>(m_header.getSamplesPerFrame()) * 2 * (isStereo() ? 2 : 1) * frame;

    std::lock_guard<thread::ObjLocker> hold(m_lock);
    // The decoder forgets the old position whole; a drained decoder would still hold part of a
    // frame from there and glue it to the new bytes.
    if (m_decoder != nullptr) {
      ResetMP3(m_decoder);
    }
    forgetFedFrames();
    const int64_t target = m_header.getPosition() + static_cast<int64_t>(frameLength) * frame;
    FrameHeader* next = FrameHeader::take();
    const bool found = next != nullptr && m_input->seek(target) &&
                       FrameHeader::findFirstFrame(m_input, next, m_inputEnd);
    m_walkPosition = found ? next->getPosition() : target;
    m_bytesPassedOver = 0;
    m_bytesAfterCount = 0;
    m_framesWalked = frame;
    m_input->seek(m_walkPosition);
    forgetReadAhead();
    if (next != nullptr) {
      next->release();
    }
    m_pcmBuffer.clear();
  }
  if (pcmPosition != nullptr) {
    *pcmPosition = position;
  }
}

bool Mp3::writeBlock(const void* data, uint32_t count, int32_t rate, bool stereo, int32_t bits) {
  if (m_output == nullptr || (data == nullptr && count != 0) ||
      count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
    return false;
  }
  if (!m_headerWritten) {
    writeHeader();
  }
  if (m_encoder == nullptr) {
    if (m_encoderRefused) {
      return false;
    }
    m_encoder = sound::win::Mp3Encoder::take();
    if (m_encoder == nullptr || !m_encoder->open(static_cast<uint32_t>(std::max(getBitrate(), 0)),
                                                 rate, stereo, bits, getSampleRate(), isStereo())) {
      // The file cannot be written; the caller learns it from this answer and goes on.
      if (m_encoder != nullptr) {
        m_encoder->release();
        m_encoder = nullptr;
      }
      m_encoderRefused = true;
      return false;
    }
    m_blockRate = rate;
    m_blockStereo = stereo;
    m_blockBits = bits;
  } else if (rate != m_blockRate || stereo != m_blockStereo || bits != m_blockBits) {
    // Refused rather than re-opened: the encoder was started for the first block's rate,
    // channels and width, and frames of another format cannot follow them in one stream; fed
    // as they are, the samples would be encoded as noise.
    return false;
  }
  if (count == 0) {
    return true;
  }

  const uint8_t* block = static_cast<const uint8_t*>(data);
  if (hasFilters()) {
    m_filterCopy.setCount(count);
    std::memcpy(m_filterCopy.getItems(), data, count);
    m_effect.process(m_filterCopy.getItems(), static_cast<int32_t>(count), stereo, rate, bits);
    block = m_filterCopy.getItems();
  }
  // Sized for this block, so no block can overflow it.
  const uint32_t capacity = std::max(m_encoder->getOutputBound(count), kLeastOutputBuffer);
  uint8_t* encoded = pcmRoom(capacity);
  uint32_t produced = 0;
  const BE_ERR result = m_encoder->encode(block, count, encoded, capacity, &produced);
  const bool written = io::writeFully(m_output, encoded, produced);
  return written && result == BE_ERR_SUCCESSFUL;
}

bool Mp3::close() {
  bool ok = true;
  if (m_output != nullptr) {
    ok = !m_encoderRefused;
    if (m_encoder != nullptr) {
      const uint32_t capacity = std::max(m_encoder->getOutputBufferSize(), kLeastOutputBuffer);
      uint8_t* encoded = pcmRoom(capacity);
      uint32_t produced = 0;
      // The last frames belong to the file: without them it is cut short.
      ok = m_encoder->flush(encoded, capacity, &produced) == BE_ERR_SUCCESSFUL && ok;
      ok = io::writeFully(m_output, encoded, produced) && ok;
      m_encoder->release();
      m_encoder = nullptr;
    }
    // MP3 has no header to rewrite: the encoded frames are the whole file.
    if (m_ownsOutput) {
      ok = m_output->close() && ok;
      m_output->dispose();
    }
    m_output = nullptr;
  }
  if (m_input != nullptr) {
    if (m_ownsInput) {
      m_input->dispose();
    }
    m_input = nullptr;
  }
  return ok;
}

sound::IInfo* Mp3::createInfo(const WCHAR* path) {
  Info* info = Info::take();
  if (info == nullptr) return nullptr;
  // A file whose tags cannot be read still gives a record of its format.
  if (path != nullptr) info->readFromFile(path);
  fillInfo(info);
  return info;
}

void Mp3::fillInfo(sound::IInfo* info) {
  if (info == nullptr) return;
  info->setSampleRate(getSampleRate());
  info->setStereo(isStereo());
  info->setBitrate(getBitrate());
  info->setPlayTimeMillis(getDurationMillis());
}

}  // namespace s::sound::mp3::win
