// The MP3 decoder's calls in mpglib's form (initialise a state, decode a chunk, exit) over
// libmpg123. Input is fed in chunks of any size; PCM comes out as 16-bit samples, interleaved, at
// the rate and channel count of each frame, or at one format held for the whole stream.
#pragma once

struct mpg123_handle_struct;

/// Results of decodeMP3.
inline constexpr int MP3_ERR = -1;       // the stream is broken here; feeding more may recover
inline constexpr int MP3_OK = 0;         // PCM was written (done > 0); call again for more
inline constexpr int MP3_NEED_MORE = 1;  // nothing more to decode without new input

/// Bytes from a Layer III frame's header to the end of the name of its Info or Xing tag, at most
/// (the header, the side information of MPEG-1 stereo, the name).
inline constexpr int MP3_INFO_REACH = 4 + 32 + 4;

/// One decoder. The caller owns the memory and may take it from the C allocator uninitialised:
/// InitMP3 sets every field. One thread at a time.
struct mpstr {
  mpg123_handle_struct* decoder;  // null before InitMP3 and after ExitMP3
  long rate;                      // Hz of the PCM handed out; 0 until the first frame
  int channels;                   // 1 or 2; 0 until the first frame
  // A frame could not be converted to the held format (HoldFormatMP3): its audio is lost. Set
  // until InitMP3 or ResetMP3.
  bool formatLost;
  // The adapter's own: the rate held (0 while none is), whether the decoder has yet to take the
  // stream's first frame, and the last bytes fed meanwhile, where a tag's name may begin.
  long heldRate;
  bool starting;
  int tailSize;
  unsigned char tail[MP3_INFO_REACH - 1];
};

/// Makes `mp` a decoder at the start of a stream. False (and `mp` without a decoder) when the
/// decoder cannot be created. Gapless decoding is on: when the stream's first frame records the
/// encoder's delay and padding (a LAME/Info tag), they are cut and that frame is not output;
/// streams without one decode whole, frame by frame. A stream resampled to a held format
/// (HoldFormatMP3) decodes whole as well, whatever its Info frame records: see there.
bool InitMP3(mpstr* mp);

/// Feeds `inSize` bytes (none with a null `in`) and writes up to `outSize` bytes of PCM, a
/// whole number of samples over all channels, into `out`; `done` gets the count. The input is
/// always taken whole. MP3_OK comes only with PCM, so a loop that calls again while it gets
/// MP3_OK ends; MP3_NEED_MORE and MP3_ERR come with done = 0. Bad arguments give MP3_ERR.
int decodeMP3(mpstr* mp, const unsigned char* in, int inSize, unsigned char* out, int outSize,
              int* done);

/// Forgets all input and PCM not yet handed out, so the next bytes fed may start anywhere in
/// the stream. After a seek the caller moves its input, calls this, and feeds from the new
/// position; the decoder finds the next frame by itself. (Draining alone would leave part of a
/// frame from the old position to be glued to the new bytes.) A held format stays held. False
/// without a decoder.
bool ResetMP3(mpstr* mp);

/// Starts the decoder again where the stream goes on, for a caller that feeds it whole frames
/// (the first is decoded without waiting for the next to confirm it). Like ResetMP3 it forgets
/// all input and PCM not yet handed out, so the caller drains it first; unlike it, what follows
/// is taken as the middle of the stream, whose start is behind: gapless decoding stays off, and
/// an Info or Xing frame decodes as the frame of silence it is, its count unread. A held format
/// stays held, and audio lost to it stays lost (`formatLost`). Frames fed again from before the
/// point (their PCM dropped) give the decoder back its bit reservoir and filters. False without
/// a decoder.
bool RestartMP3(mpstr* mp);

/// Frames the decoder has taken since InitMP3, ResetMP3 or RestartMP3, as it counts them.
/// libmpg123 works out its resampler's phase again over that many frames at each change to a
/// rate it resamples, and after each frame it resamples that does not decode. 0 without a
/// decoder.
long FramesTakenMP3(mpstr* mp);

/// Holds the PCM at `rate` Hz and `channels` (1 or 2) from now on, across seeks and resets:
/// frames of another rate or channel count (streams joined) are resampled or remixed to it
/// rather than handed out in their own format, which a caller that took the first frame's
/// format for the whole stream would play at the wrong speed. False (nothing held) without a
/// decoder or for a format the decoder cannot give. Hold before the stream's first bytes (or
/// after a reset): the decoder's time then follows the bytes fed, whatever their Info frames
/// announce, as gapless decoding is left off for a stream that may start, for the decoder, at an
/// Info frame of another rate (see decodeMP3's implementation); its frames decode whole.
bool HoldFormatMP3(mpstr* mp, long rate, int channels);

/// Ends the decoder; `mp` may then be freed or given to InitMP3 again. Null and ended states
/// are fine.
void ExitMP3(mpstr* mp);
