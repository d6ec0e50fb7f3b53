// mpglib's decoder calls over libmpg123's feed interface.
#include "mpglib/mpglib.h"

#include <mpg123.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Bytes of one sample over all channels at most (16-bit stereo): PCM is handed out in whole
// samples, so an odd block size is rounded down to this.
constexpr int kLargestSample = 4;
// The flags of a decoder started again in the middle of a stream (RestartMP3): an Info frame there
// is a frame like any other, and the whole frames fed need no confirming.
constexpr long kMidStream = MPG123_IGNORE_INFOFRAME | MPG123_NO_READAHEAD;
// Calls that may answer success with no PCM (a frame cut whole by gapless decoding, a new
// format) before the decoder has either PCM or a need for input; far more than ever happen.
constexpr int kEmptyTurns = 64;

bool libraryReady() {
  // Needed once per process by libmpg123 before 1.27; harmless after.
  static const bool ready = mpg123_init() == MPG123_OK;
  return ready;
}

bool configure(mpg123_handle* h) {
  // Quiet: a library in a program prints nothing. Gapless: see InitMP3. The ID3v2 tag is
  // skipped by its size rather than parsed, since the reader never needs it.
  if (mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2, 0) !=
      MPG123_OK)
    return false;
  // A damaged stretch of any length is skipped until the next frame, as mpglib does, instead
  // of giving up after a kilobyte.
  if (mpg123_param(h, MPG123_RESYNC_LIMIT, -1, 0) != MPG123_OK) return false;
  // Every rate, one or two channels, 16-bit only: the decoder then keeps the stream's own rate
  // and channels, as there is nothing to convert to.
  if (mpg123_format_none(h) != MPG123_OK) return false;
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) {
    if (mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
      return false;
  }
  return mpg123_open_feed(h) == MPG123_OK;
}

void noteFormat(mpstr* mp) {
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(mp->decoder, &rate, &channels, &encoding) == MPG123_OK) {
    mp->rate = rate;
    mp->channels = channels;
  }
  // A format is told once the decoder has taken the stream's first frame.
  mp->starting = false;
}

// The rate of the Layer III frame whose header is at `header`, when the name of its Info or Xing
// tag would stand `distance` bytes after it (behind the side information, whose size depends on
// the MPEG version and on mono); 0 when no such header is there.
long infoFrameRate(const unsigned char* header, size_t distance) {
  // By the version bits (MPEG-2.5, reserved, MPEG-2, MPEG-1) and the rate index.
  static constexpr long kRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  const int version = (header[1] >> 3) & 3;
  const int rateIndex = (header[2] >> 2) & 3;
  const bool layer3 = ((header[1] >> 1) & 3) == 1;
  if (header[0] != 0xFF || (header[1] & 0xE0) != 0xE0 || !layer3 || rateIndex == 3) return 0;
  const bool mono = (header[3] >> 6) == 3;
  const size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return 4 + sideInfo == distance ? kRates[version][rateIndex] : 0;
}

// Whether `bytes` hold the name of an Info or Xing tag behind a Layer III header of a rate other
// than `rate`, the header and the name both inside them.
bool holdsInfoFrameOfAnotherRate(const unsigned char* bytes, size_t size, long rate) {
  for (size_t at = 0; at + 4 <= size; ++at) {
    if (std::memcmp(bytes + at, "Info", 4) != 0 && std::memcmp(bytes + at, "Xing", 4) != 0) {
      continue;
    }
    for (size_t distance : {size_t{4 + 9}, size_t{4 + 17}, size_t{4 + 32}}) {
      const long own = at >= distance ? infoFrameRate(bytes + at - distance, distance) : 0;
      if (own != 0 && own != rate) return true;
    }
  }
  return false;
}

// Gapless decoding costs libmpg123 nothing at the stream's own rate, but for a stream it
// resamples it works out where the cuts fall frame by frame, over every frame the Info frame
// announces: a count of two billion in a file of a few kilobytes kept it busy for 17 s. It reads
// an Info frame only as the first frame it takes, which need not be the first fed (one it cannot
// confirm is passed over), so while it has taken none, the bytes fed are looked through; one
// Info frame of another rate than the one held, and the stream decodes without gapless cuts,
// whole, as streams without an Info frame do. False when that cannot be asked of the decoder.
bool keepInfoFramesAffordable(mpstr* mp, const unsigned char* in, size_t size) {
  if (!mp->starting || mp->heldRate == 0 || size == 0) return true;
  // A name and its header may begin in the bytes fed before: they are looked through joined to
  // the first of these.
  unsigned char seam[2 * (MP3_INFO_REACH - 1)];
  const size_t head = std::min(size, sizeof mp->tail);
  std::memcpy(seam, mp->tail, static_cast<size_t>(mp->tailSize));
  std::memcpy(seam + mp->tailSize, in, head);
  const bool foreign = holdsInfoFrameOfAnotherRate(seam, mp->tailSize + head, mp->heldRate) ||
                       holdsInfoFrameOfAnotherRate(in, size, mp->heldRate);
  const size_t kept = std::min(mp->tailSize + size, sizeof mp->tail);
  std::memmove(mp->tail, (size >= kept ? in + size : seam + mp->tailSize + head) - kept, kept);
  mp->tailSize = static_cast<int>(kept);
  if (!foreign) return true;
  mp->starting = false;
  return mpg123_param(mp->decoder, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0) == MPG123_OK;
}

// Opens the decoder's stream again, all input and PCM forgotten, with the flags `removed` off and
// `added` on.
bool reopen(mpstr* mp, long removed, long added) {
  mp->tailSize = 0;
  mpg123_close(mp->decoder);
  return mpg123_param(mp->decoder, MPG123_REMOVE_FLAGS, removed, 0) == MPG123_OK &&
         mpg123_param(mp->decoder, MPG123_ADD_FLAGS, added, 0) == MPG123_OK &&
         mpg123_open_feed(mp->decoder) == MPG123_OK;
}

}  // namespace

bool InitMP3(mpstr* mp) {
  if (mp == nullptr) return false;
  mp->decoder = nullptr;
  mp->rate = 0;
  mp->channels = 0;
  mp->formatLost = false;
  mp->heldRate = 0;
  mp->starting = true;
  mp->tailSize = 0;
  if (!libraryReady()) return false;
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  if (h == nullptr) return false;
  if (!configure(h)) {
    mpg123_delete(h);
    return false;
  }
  mp->decoder = h;
  return true;
}

int decodeMP3(mpstr* mp, const unsigned char* in, int inSize, unsigned char* out, int outSize,
              int* done) {
  if (done != nullptr) *done = 0;
  if (mp == nullptr || mp->decoder == nullptr || done == nullptr || out == nullptr || inSize < 0 ||
      (inSize > 0 && in == nullptr) || outSize < kLargestSample) {
    return MP3_ERR;
  }
  if (!keepInfoFramesAffordable(mp, in, static_cast<size_t>(inSize))) return MP3_ERR;
  size_t room = static_cast<size_t>(outSize - outSize % kLargestSample);
  size_t got = 0;
  int result = mpg123_decode(mp->decoder, inSize > 0 ? in : nullptr, static_cast<size_t>(inSize),
                             out, room, &got);
  for (int turn = 0; got == 0 && turn < kEmptyTurns; ++turn) {
    if (result == MPG123_NEW_FORMAT) {
      noteFormat(mp);
    } else if (result != MPG123_OK) {
      break;
    }
    result = mpg123_decode(mp->decoder, nullptr, 0, out, room, &got);
  }
  // A format change after PCM of the old format: the old PCM goes out now, the new format is
  // noted for what follows.
  if (result == MPG123_NEW_FORMAT) noteFormat(mp);
  if (result == MPG123_ERR && mpg123_errcode(mp->decoder) == MPG123_BAD_OUTFORMAT) {
    mp->formatLost = true;
  }

  // PCM always goes out with MP3_OK, even when the decoder ran dry or hit damage right after
  // it: a caller stops reading the output at any other result.
  if (got > 0) {
    *done = static_cast<int>(got);
    return MP3_OK;
  }
  if (result == MPG123_OK || result == MPG123_NEW_FORMAT || result == MPG123_NEED_MORE ||
      result == MPG123_DONE) {
    return MP3_NEED_MORE;
  }
  return MP3_ERR;
}

bool ResetMP3(mpstr* mp) {
  if (mp == nullptr || mp->decoder == nullptr) return false;
  mp->formatLost = false;
  mp->starting = true;
  return reopen(mp, kMidStream, MPG123_GAPLESS);
}

bool RestartMP3(mpstr* mp) {
  if (mp == nullptr || mp->decoder == nullptr) return false;
  // No Info frame is read, so there is none to look for.
  mp->starting = false;
  return reopen(mp, MPG123_GAPLESS, kMidStream);
}

long FramesTakenMP3(mpstr* mp) {
  if (mp == nullptr || mp->decoder == nullptr) return 0;
  return std::max<long>(static_cast<long>(mpg123_tellframe(mp->decoder)), 0);
}

bool HoldFormatMP3(mpstr* mp, long rate, int channels) {
  if (mp == nullptr || mp->decoder == nullptr || (channels != 1 && channels != 2)) return false;
  // The decoder's table of output formats is all it may give: with one entry, a frame of any
  // other rate or channel count is resampled and remixed to it.
  const int layout = channels == 2 ? MPG123_STEREO : MPG123_MONO;
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  if (std::find(rates, rates + count, rate) == rates + count) return false;
  if (mpg123_format_none(mp->decoder) != MPG123_OK ||
      mpg123_format(mp->decoder, rate, layout, MPG123_ENC_SIGNED_16) != MPG123_OK) {
    return false;
  }
  mp->heldRate = rate;
  return true;
}

void ExitMP3(mpstr* mp) {
  if (mp == nullptr || mp->decoder == nullptr) return;
  mpg123_delete(mp->decoder);
  mp->decoder = nullptr;
}
