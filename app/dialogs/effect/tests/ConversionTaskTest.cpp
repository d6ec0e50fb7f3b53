// The conversion task on real files: outputs named, kept and removed by what became of each
// path, the road of its status events and lock, and the report of the files not converted.
#include "app/dialogs/effect/ConversionTask.h"

#include "app/dialogs/effect/EffectTable.h"
#include "app/dialogs/effect/Setting.h"
#include "app/dialogs/effect/tests/AudioFiles.h"
#include "app/dialogs/effect/tests/LongPath.h"
#include "app/dialogs/effect/tests/PackedTexts.h"
#include "audio/mp3/tests/Mp3Builder.h"
#include "audio/mp3/win/Mp3.h"
#include "audio/wav/Wave.h"
#include "core/file/win/PathWin.h"
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "platform/archive/dll/win/Archive.h"
#include "platform/lang/Localizer.h"
#include "platform/lang/ResourceReader.h"
#include "platform/xml/Node.h"
#include "testlib/Process.h"
#include "testlib/Signal.h"
#include "testlib/TempDir.h"
#include "testlib/Wait.h"
#include "testlib/WavBuilder.h"

#include <windows.h>
#include <winseam.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace s::sound::gui::dialogs::effect;
using lumetra::apptest::Texts;
using lumetra::testlib::TempDir;
using s::file::win::PathWin;
namespace fs = std::filesystem;

namespace {

using lumetra::apptest::writeBytes;
using lumetra::apptest::writeTone;

/// An MP3 of a tone of 440 Hz, encoded by lame at `kbps`.
void writeMp3Tone(const TempDir& dir, const fs::path& path, int kbps, double seconds = 1.0) {
  // The source WAV always has the same name in `dir`, so a second call overwrites the first one's
  // source, which is removed once lame has encoded it; an ASSERT failing here returns from this
  // helper only, not from the calling test.
  const fs::path wav = dir.file("lame-source.wav");
  writeTone(wav, 440.0, seconds);
  ASSERT_TRUE(lumetra::apptest::encodeMp3(wav, path, kbps));
  fs::remove(wav);
}

/// The program's form of an ASCII POSIX path.
std::u16string windowsOf(const fs::path& path) {
  // Each byte of the narrow path is widened as it stands, so only ASCII paths come through intact:
  // "/tmp/a b" becomes "Z:\tmp\a b".
  std::u16string out = u"Z:";
  for (char c : path.string()) out.push_back(c == '/' ? u'\\' : static_cast<char16_t>(c));
  return out;
}

std::vector<uint8_t> readAll(const fs::path& path) {
  // A file that cannot be opened yields an empty vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

/// Thirty MPEG frames of bitrate index 0 (free format), each confirmed by the next.
std::vector<uint8_t> freeFormatFrames() {
  // Thirty frames of 400 bytes each make 12,000 bytes; only the four header bytes of each frame
  // are set, and the rest of the frame is filled with 0x55.
  std::vector<uint8_t> frames;
  for (int i = 0; i < 30; ++i) {
    std::vector<uint8_t> frame(400, 0x55);
    frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x00, frame[3] = 0x40;
    frames.insert(frames.end(), frame.begin(), frame.end());
  }
  return frames;
}

lumetra::apptest::Decoded readBack(const TempDir& dir, const std::string& name, bool mp3) {
  // `name` is relative to `dir` and may hold a subfolder such as "out/…"; `mp3` picks the decoder.
  return lumetra::apptest::decode(dir.windowsPath(name), mp3);
}

/// The conversion task's window, without a window: the list, the lock and the flags as the
/// converter window keeps them, and a record of what the task told it.
class TaskWindow final : public ITaskWindow {
 public:
  // Takes one pooled list, path and setting, and the destructor releases each of them once; the
  // mutex member makes the class non-copyable, so no copy can release them a second time.
  explicit TaskWindow(const std::u16string& outputFolder)
      : m_paths(s::str::strarray::StrArray::take()),
        m_folder(PathWin::newFromText(outputFolder.c_str())),
        m_setting(Setting::take()) {}
  ~TaskWindow() override {
    m_paths->release();
    m_folder->release();
    m_setting->release();
  }

  void add(const std::u16string& path) { m_paths->addText(path.c_str()); }
  void use(int32_t index, int32_t level, int32_t quality) {
    m_setting->setIndex(index);
    m_setting->setLevel(level);
    m_setting->setQuality(quality);
  }
  const ConversionResults& results() const { return m_results; }

  // `m_depth` counts how deeply the calling thread holds the lock, and the checks below read it.
  // The mutex is recursive, so a progress callback that takes the lock again on the task thread
  // does not deadlock.
  void lockTask() override {
    m_mutex.lock();
    ++m_depth;
  }
  void unlockTask() override {
    --m_depth;
    m_mutex.unlock();
  }
  bool isCancelRequested() override {
    // Fails the test if the task reads the flag outside lockTask/unlockTask, which the interface
    // requires.
    EXPECT_GT(m_depth, 0) << "the flag is read under the lock";
    return m_cancel;
  }
  s::str::strarray::StrArray* getPathList() override {
    EXPECT_GT(m_depth, 0) << "the list is read under the lock";
    return m_paths;
  }
  PathWin* getOutputFolder() override { return m_folder; }
  const Setting& getSetting() override { return *m_setting; }
  ConversionResults* getResults() override { return &m_results; }
  void beginTaskbarProgress() override { events.push_back(u"begin"); }
  void endTaskbarProgress() override { events.push_back(u"end"); }
  // The totals and text are dropped; only the event name is recorded. "ProcessStatusStart" resets
  // the progress record so that a second run on the same window is checked on its own; `events` is
  // not reset and keeps growing across runs.
  void sendStatusEvent(const WCHAR* name, int64_t, int64_t, const WCHAR*) override {
    EXPECT_EQ(m_depth, 0) << "no send with the lock held";
    events.push_back(name);
    if (events.back() == kProcessStatusStart) {
      progressNames.clear();
      lastDone = 0;
    }
  }
  // Checks that each report stays within its total and never goes backwards. `lastDone` is zeroed
  // only when the file name differs from the previous report's, so a.wav at 32,768 followed by
  // b.wav at 4,096 passes.
  void reportProgress(int64_t total, int64_t done, const WCHAR* fileName) override {
    EXPECT_EQ(m_depth, 0) << "no progress with the lock held";
    EXPECT_LE(done, total);
    if (!progressNames.empty() && progressNames.back() != fileName) lastDone = 0;
    EXPECT_GE(done, lastDone) << "progress only moves on within a file";
    lastDone = done;
    lastTotal = total;
    ++reports;
    progressNames.push_back(fileName);
    // The hook runs on the task's thread, after the record is updated, so it sees this report's
    // `lastDone` and `lastTotal`.
    if (onProgress) onProgress(*this);
  }

  // Takes the mutex without raising `m_depth`; it is meant for hooks, which run while the task
  // holds no lock.
  void setCancel() {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_cancel = true;
  }

  // Public so that tests and `onProgress` hooks can read what the task reported.
  std::vector<std::u16string> events;
  std::vector<std::u16string> progressNames;
  int64_t lastDone = 0;
  int64_t lastTotal = 0;
  int reports = 0;
  std::function<void(TaskWindow&)> onProgress;

 private:
  std::recursive_mutex m_mutex;
  int m_depth = 0;
  bool m_cancel = false;
  s::str::strarray::StrArray* m_paths;
  PathWin* m_folder;
  Setting* m_setting;
  ConversionResults m_results;
};

class ConversionTask : public ::testing::Test {
 protected:
  // Every test converts into "out" under its own temporary folder; `outputCount` counts every
  // entry in it, and the tests rely on that count.
  void SetUp() override { fs::create_directory(m_dir.file("out")); }

  std::u16string in(const std::string& name) const { return m_dir.windowsPath(name); }
  std::u16string outFolder() const { return m_dir.windowsPath("out"); }
  bool outputExists(const std::string& name) const { return fs::exists(m_dir.file("out") / name); }
  size_t outputCount() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(m_dir.file("out")), fs::directory_iterator()));
  }

  TempDir m_dir;
};

}  // namespace

// Speed +100 % doubles the stated rate (44,100 to 88,200) and −50 % halves it (to 22,050), while
// the sample data keeps its length. Both runs share one window, so the results hold only the
// second run's entry.
TEST_F(ConversionTask, SpeedEffectsRelabelTheWaveRateAndKeepItsLength) {
  writeTone(m_dir.file("Tone A.wav"), 440.0, 0.5);
  TaskWindow window(outFolder());
  window.add(in("Tone A.wav"));
  window.use(kSpeedUp, 100, 4);
  runConversionTask(&window);
  window.use(kSpeedDown, -50, 4);
  runConversionTask(&window);

  ASSERT_TRUE(outputExists("Tone A (Spd,+100%).wav"));
  ASSERT_TRUE(outputExists("Tone A (Spd,-50%).wav"));
  const lumetra::apptest::Decoded source = readBack(m_dir, "Tone A.wav", false);
  const lumetra::apptest::Decoded faster = readBack(m_dir, "out/Tone A (Spd,+100%).wav", false);
  const lumetra::apptest::Decoded slower = readBack(m_dir, "out/Tone A (Spd,-50%).wav", false);
  EXPECT_EQ(faster.rate, 88200);
  EXPECT_EQ(slower.rate, 22050);
  EXPECT_EQ(faster.pcmLength, source.pcmLength) << "the same samples, relabelled";
  EXPECT_EQ(slower.pcmLength, source.pcmLength);
  EXPECT_EQ(window.results().getEntries().size(), 1u) << "results are those of the last run";
  EXPECT_EQ(window.results().getEntries()[0].result, EntryResult::kConverted);
}

// Pitch +1 semitone should play 440 × 2^(1/12) ≈ 466.16 Hz at an unchanged 44,100 Hz. Speed +20 %
// states 44,100 × 1.2 = 52,920 Hz but still plays close to 440 Hz.
TEST_F(ConversionTask, PitchAndSpeedEffectsPlayTheToneWhereTheyShould) {
  writeTone(m_dir.file("tone.wav"), 440.0, 1.0);
  TaskWindow window(outFolder());
  window.add(in("tone.wav"));
  window.use(kPitchUp, 1, 4);
  runConversionTask(&window);
  window.use(kSpeedUp, 20, 4);
  runConversionTask(&window);
  auto played = [&](const std::string& name, int32_t* rate) {
    const lumetra::apptest::Decoded out = readBack(m_dir, name, false);
    *rate = out.rate;
    return lumetra::apptest::playedFrequency(out);
  };
  int32_t rate = 0;
  EXPECT_NEAR(played("out/tone (Pit,+1).wav", &rate), 440.0 * std::pow(2.0, 1.0 / 12), 2.3);
  EXPECT_EQ(rate, 44100);
  EXPECT_NEAR(played("out/tone (Spd,+20%).wav", &rate), 440.0, 2.2)
      << "played at the new rate, the tone keeps its key";
  EXPECT_EQ(rate, 52920);
}

// Compares the left channel only: interleaved stereo has `samples.size() / 2` frames, and channel
// 0 is taken from each. An RMS ratio of 1.3 ± 1 % matches +30 %.
TEST_F(ConversionTask, TheVolumeEffectScalesTheSamplesOfAWave) {
  writeTone(m_dir.file("tone.wav"), 440.0, 0.5);
  TaskWindow window(outFolder());
  window.add(in("tone.wav"));
  window.use(kVolumeUp, 30, 0);
  runConversionTask(&window);
  const lumetra::apptest::Decoded source = readBack(m_dir, "tone.wav", false);
  const lumetra::apptest::Decoded louder = readBack(m_dir, "out/tone (Vol,+30%).wav", false);
  ASSERT_EQ(louder.samples.size(), source.samples.size());
  const size_t frames = source.samples.size() / 2;
  const auto before = lumetra::testlib::channelOf(source.samples.data(), frames, 2, 0);
  const auto after = lumetra::testlib::channelOf(louder.samples.data(), frames, 2, 0);
  EXPECT_NEAR(lumetra::testlib::rms(after, 0, frames) / lumetra::testlib::rms(before, 0, frames),
              1.3, 0.013);
}

// A 320 kbps source keeps 320 kbps, while a 128 kbps source comes out at 192 kbps. "High.MP3"
// keeps its upper-case extension in the output name.
TEST_F(ConversionTask, MpegOutputsCarryTheSourcesHigherBitrate) {
  writeMp3Tone(m_dir, m_dir.file("High.MP3"), 320);
  writeMp3Tone(m_dir, m_dir.file("low.mp3"), 128);
  TaskWindow window(outFolder());
  window.add(in("High.MP3"));
  window.add(in("low.mp3"));
  window.use(kBassBoost, 5, 3);
  runConversionTask(&window);
  ASSERT_TRUE(outputExists("High (BB,5,NM).MP3")) << "the extension test ignores case";
  ASSERT_TRUE(outputExists("low (BB,5,NM).mp3"));
  const lumetra::apptest::Decoded high = readBack(m_dir, "out/High (BB,5,NM).MP3", true);
  const lumetra::apptest::Decoded low = readBack(m_dir, "out/low (BB,5,NM).mp3", true);
  EXPECT_EQ(high.bitrate, 320);
  EXPECT_EQ(low.bitrate, 192);
  EXPECT_EQ(high.rate, 44100);
  EXPECT_GT(low.samples.size(), 40000u * 2) << "about a second of stereo audio";
}

// The 3-byte file already holds the plain output name, so the two conversions of the same path
// take " (1)" and " (2)" in turn and never overwrite it.
TEST_F(ConversionTask, ATakenOutputNameGetsTheNextFreeNumber) {
  writeTone(m_dir.file("song.wav"), 100.0, 0.1);
  writeBytes(m_dir.file("out") / "song (BB,5,NM).wav", {1, 2, 3});
  TaskWindow window(outFolder());
  window.add(in("song.wav"));
  window.add(in("song.wav"));
  window.use(kBassBoost, 5, 3);
  runConversionTask(&window);
  EXPECT_TRUE(outputExists("song (BB,5,NM) (1).wav"));
  EXPECT_TRUE(outputExists("song (BB,5,NM) (2).wav"));
  EXPECT_EQ(fs::file_size(m_dir.file("out") / "song (BB,5,NM).wav"), 3u) << "left alone";
}

// One list of fifteen paths covers every rejection a source can get: content that does not match
// its extension, a folder named like an MP3, a missing file, a file without permissions, a
// truncated header, a header with no samples, and free-format frames.
TEST_F(ConversionTask, EveryBadEntryGetsItsReasonAndNoOutput) {
  writeTone(m_dir.file("good.wav"), 440.0, 0.1);
  writeBytes(m_dir.file("empty.wav"), {});
  writeBytes(m_dir.file("text.mp3"), std::vector<uint8_t>(5000, 'a'));
  writeBytes(m_dir.file("float.wav"), lumetra::testlib::WavBuilder()
                                          .fmt(3, 2, lumetra::apptest::kToneRate, 32)
                                          .data(std::vector<uint8_t>(800))
                                          .bytes());
  writeBytes(m_dir.file("notes.txt"), {'h', 'i'});
  writeBytes(m_dir.file("x.mp3.txt"), {'h', 'i'});
  fs::create_directory(m_dir.file("folder.mp3"));
  writeTone(m_dir.file("locked.wav"), 440.0, 0.1);
  fs::permissions(m_dir.file("locked.wav"), fs::perms::none);
  // Files of one kind under the other's name, zeros, and WAV files cut or without samples.
  writeTone(m_dir.file("wave.mp3"), 440.0, 0.5);
  writeMp3Tone(m_dir, m_dir.file("mpeg.wav"), 128);
  writeBytes(m_dir.file("zeros.mp3"), std::vector<uint8_t>(300000, 0));
  const std::vector<uint8_t> tone = readAll(m_dir.file("good.wav"));
  writeBytes(m_dir.file("cut.wav"), std::vector<uint8_t>(tone.begin(), tone.begin() + 30));
  writeBytes(
      m_dir.file("silent.wav"),
      lumetra::testlib::WavBuilder().fmt(1, 2, lumetra::apptest::kToneRate, 16).data({}).bytes());
  writeBytes(m_dir.file("free.mp3"), freeFormatFrames());
  // A root user reads files whatever their permissions, so under root "locked.wav" converts. The
  // expected result, the output count (2 rather than 1) and the failure count (13 rather than 14)
  // all follow from this.
  const bool root = geteuid() == 0;

  const std::vector<std::pair<std::string, EntryResult>> expected = {
      {"good.wav", EntryResult::kConverted},
      {"empty.wav", EntryResult::kNotWave},
      {"text.mp3", EntryResult::kNotMp3},
      {"float.wav", EntryResult::kUnsupported},
      {"notes.txt", EntryResult::kNotAudioFile},
      {"x.mp3.txt", EntryResult::kNotAudioFile},
      {"folder.mp3", EntryResult::kNotFound},
      {"missing.wav", EntryResult::kNotFound},
      {"locked.wav", root ? EntryResult::kConverted : EntryResult::kUnreadable},
      {"wave.mp3", EntryResult::kNotMp3},
      {"mpeg.wav", EntryResult::kNotWave},
      {"zeros.mp3", EntryResult::kNotMp3},
      {"cut.wav", EntryResult::kDamaged},
      {"silent.wav", EntryResult::kNoAudio},
      {"free.mp3", EntryResult::kUnsupported},
  };
  TaskWindow window(outFolder());
  for (const auto& entry : expected) window.add(in(entry.first));
  window.use(kPitchUp, 1, 4);
  runConversionTask(&window);
  const auto& entries = window.results().getEntries();
  // The entries match the list one for one and in order, each holding the bare file name and not
  // the full path.
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string& name = expected[i].first;
    EXPECT_EQ(entries[i].fileName, std::u16string(name.begin(), name.end()));
    EXPECT_EQ(entries[i].result, expected[i].second) << name;
  }
  EXPECT_TRUE(outputExists("good (Pit,+1).wav"));
  EXPECT_EQ(outputCount(), root ? 2u : 1u) << "nothing for the bad entries";
  EXPECT_EQ(window.results().countNotConverted(), root ? 13u : 14u);
  // Gives the owner its rights back; this line is reached only if no ASSERT above has ended the
  // test.
  fs::permissions(m_dir.file("locked.wav"), fs::perms::owner_all);
}

// First case: "file/sub" cannot be created because "file" is a regular file, so the only entry is
// kUnwritable.
TEST_F(ConversionTask, AnOutputThatCannotBeWrittenIsRemoved) {
  writeTone(m_dir.file("tone.wav"), 440.0, 2.0);
  writeBytes(m_dir.file("file"), {1});
  {
    // An output folder below a regular file cannot be made.
    TaskWindow window(m_dir.windowsPath("file/sub"));
    window.add(in("tone.wav"));
    window.use(kVolumeUp, 30, 0);
    runConversionTask(&window);
    ASSERT_EQ(window.results().getEntries().size(), 1u);
    EXPECT_EQ(window.results().getEntries()[0].result, EntryResult::kUnwritable);
  }
  // A disk that fills up after the first blocks (the stream writes out 64 KiB at a time), for
  // either kind of output: the writers fail on a stream that has failed for good, and the
  // stream's first failure says why.
  writeMp3Tone(m_dir, m_dir.file("tone.mp3"), 128, 8.0);
  // A lambda that captures nothing converts to the function pointer the seam takes, so its counter
  // and the saved original WriteFile must be statics. The first write passes through and every
  // later write fails with ERROR_DISK_FULL, whether the output is a WAV or an 8-second MP3 larger
  // than one block.
  static std::atomic<int> s_writes{0};
  static winapi::seam::WriteFileFunction s_original = nullptr;
  s_writes = 0;
  s_original = winapi::seam::replaceWriteFile(
      [](HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) -> BOOL {
        if (++s_writes > 1) {
          SetLastError(ERROR_DISK_FULL);
          if (written != nullptr) *written = 0;
          return FALSE;
        }
        return s_original(file, data, size, written, overlapped);
      });
  for (const char* name : {"tone.wav", "tone.mp3"}) {
    SCOPED_TRACE(name);
    // The counter restarts for each source, so each conversion gets one real write before the disk
    // "fills".
    s_writes = 0;
    TaskWindow window(outFolder());
    window.add(in(name));
    window.use(kVolumeUp, 30, 0);
    runConversionTask(&window);
    ASSERT_EQ(window.results().getEntries().size(), 1u);
    EXPECT_EQ(window.results().getEntries()[0].result, EntryResult::kDiskFull);
    EXPECT_EQ(outputCount(), 0u) << "nothing half-written is left";
  }
  // Puts the real WriteFile back so later tests write normally.
  winapi::seam::replaceWriteFile(s_original);
}

TEST_F(ConversionTask, APathTooLongForTheProgramIsNamedWholeWithItsReason) {
  writeTone(m_dir.file("tone.wav"), 440.0, 0.1);
  std::ifstream tone(m_dir.file("tone.wav"), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(tone)),
                                   std::istreambuf_iterator<char>());
  // 4,227 bytes: more than the system's path calls take, and more than a path of the program
  // holds; the file is there all the same.
  const lumetra::apptest::LongPath deep(m_dir.path(), 4227, "Deep Song.wav", bytes);
  TaskWindow window(outFolder());
  window.add(deep.windowsPath());
  window.add(in("tone.wav"));
  window.use(kVolumeUp, 30, 0);
  runConversionTask(&window);
  const auto& entries = window.results().getEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].fileName, u"Deep Song.wav");
  EXPECT_EQ(entries[0].result, EntryResult::kPathTooLong);
  EXPECT_EQ(entries[1].result, EntryResult::kConverted) << "the next path converts";
  EXPECT_EQ(outputCount(), 1u);
}

TEST_F(ConversionTask, AWaveOutputThatWouldPassFourGibibytesIsRefusedBeforeAnyOfItIsWritten) {
  // A recording that went on past 4 GiB with the placeholder sizes a streaming recorder writes:
  // its data fills all that the sizes count, and a converted file would need a byte more. The
  // file is sparse: its zeros take no room on the disk.
  writeBytes(m_dir.file("long recording.wav"),
             lumetra::testlib::WavBuilder::streamingHeader(lumetra::apptest::kToneRate));
  // The header is followed by 9 << 29 = 4,831,838,208 zero bytes (4.5 GiB), so the file is 44
  // bytes plus that. Extending the file by resizing it writes nothing, so the file stays sparse.
  fs::resize_file(m_dir.file("long recording.wav"), 44 + (9ull << 29));
  TaskWindow window(outFolder());
  window.add(in("long recording.wav"));
  window.use(kVolumeUp, 30, 0);
  runConversionTask(&window);
  ASSERT_EQ(window.results().getEntries().size(), 1u);
  EXPECT_EQ(window.results().getEntries()[0].result, EntryResult::kTooLargeForWave);
  // No progress report at all shows that the size was refused before the first block was read or
  // written.
  EXPECT_EQ(window.reports, 0) << "no block was converted";
  EXPECT_EQ(outputCount(), 0u);
}

// One MP3 converted by a copy of this test program in a folder of its own, whose encoder library
// beside the program is what the test left there: prints the result of the entry and whether an
// output was made.
TEST(ConversionTaskHelper, DISABLED_ConvertOneMp3) {
  const char* folder = std::getenv("LUMETRA_TEST_FOLDER");
  if (folder == nullptr) {
    GTEST_SKIP() << "runs only in a copy of the test program started by the tests";
  }
  const fs::path root(folder);
  TaskWindow window(windowsOf(root / "out"));
  window.add(windowsOf(root / "song.mp3"));
  window.use(kVolumeUp, 30, 0);
  runConversionTask(&window);
  ASSERT_EQ(window.results().getEntries().size(), 1u);
  // The parent test searches the output for "result <n> outputs <count>", where n is the integer
  // value of the EntryResult, so this format must not change.
  std::printf("result %d outputs %d\n", static_cast<int>(window.results().getEntries()[0].result),
              static_cast<int>(
                  std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator())));
  std::fflush(stdout);
}

TEST_F(ConversionTask, WithoutAUsableEncoderLibraryAnMp3IsNamedWithWhy) {
  writeMp3Tone(m_dir, m_dir.file("song.mp3"), 128);
  struct Case {
    const char* what;
    bool file;
    EntryResult expected;
  };
  // The program finds the library beside itself: a copy of it in another folder finds none
  // there, or a file of the library's name that is no library.
  for (const Case& c : {Case{"missing", false, EntryResult::kEncoderMissing},
                        Case{"not a library", true, EntryResult::kEncoderNotLoadable}}) {
    SCOPED_TRACE(c.what);
    const fs::path bin = m_dir.file(c.file ? "bin-broken" : "bin-missing");
    fs::create_directories(bin);
    fs::copy_file(lumetra::testlib::selfPath(), bin / "tests");
    if (c.file) {
      writeBytes(bin / "liblame_enc.so", std::vector<uint8_t>(4096, 'x'));
    }
    const auto run = lumetra::testlib::run(
        {(bin / "tests").string(), "--gtest_filter=ConversionTaskHelper.DISABLED_ConvertOneMp3",
         "--gtest_also_run_disabled_tests"},
        {{"LUMETRA_TEST_FOLDER", m_dir.path().string()}});
    // Exit code 0 means the helper itself passed; the output is printed with the failure so the
    // child's log can be read.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string expected =
        "result " + std::to_string(static_cast<int>(c.expected)) + " outputs 0";
    EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
  }
}

TEST_F(ConversionTask, ASourceThatChangesWhileItIsReadIsNotConverted) {
  const fs::path wav = m_dir.file("tone.wav");
  const fs::path mp3 = m_dir.file("tone.mp3");
  auto appendBytes = [](const fs::path& path) {
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(100000, 'x');
  };
  auto overwrite = [](const fs::path& path) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(300000);
    file << std::string(1000, 'x');
  };
  auto replace = [this](const fs::path& path) {
    fs::copy_file(path, m_dir.file("other"));
    fs::rename(m_dir.file("other"), path);
  };
  struct Change {
    const char* what;
    bool mp3;
    std::function<void(const fs::path&)> apply;
  };
  // Each change is applied once, while the file converts. The 4 s WAV is 705,600 bytes of samples,
  // so it is cut to 200,000 bytes, which is below the 30 % already read, or written to at 300,000,
  // which is ahead of the read, or grown, removed, or replaced with a new file by copying and
  // renaming.
  const Change changes[] = {
      {"cut", false, [](const fs::path& path) { fs::resize_file(path, 200000); }},
      {"cut MP3", true, [](const fs::path& path) { fs::resize_file(path, 20000); }},
      {"grown", false, appendBytes},
      {"written to", false, overwrite},
      {"removed", false, [](const fs::path& path) { fs::remove(path); }},
      {"replaced", false, replace},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const fs::path source = change.mp3 ? mp3 : wav;
    // The WAV is written again on every pass, because the previous change cut, removed or replaced
    // it; it is also the source the MP3 is encoded from.
    writeTone(wav, 440.0, 4.0);
    if (change.mp3) writeMp3Tone(m_dir, mp3, 128);
    TaskWindow window(outFolder());
    window.add(in(source.filename()));
    window.use(kVolumeUp, 30, 0);
    bool changed = false;
    window.onProgress = [&](TaskWindow& w) {
      // Triggers once more than 30 % of the source has been read: `lastDone * 10 > lastTotal * 3`,
      // which is about 211,700 bytes of a 705,644-byte WAV.
      if (!changed && w.lastDone * 10 > w.lastTotal * 3) {
        changed = true;
        change.apply(source);
      }
    };
    runConversionTask(&window);
    ASSERT_TRUE(changed);
    ASSERT_EQ(window.results().getEntries().size(), 1u);
    EXPECT_EQ(window.results().getEntries()[0].result, EntryResult::kChanged);
    EXPECT_EQ(outputCount(), 0u);
  }

  // A file cut before it is read converts what it holds.
  writeTone(wav, 440.0, 4.0);
  // The file is cut before the run starts rather than during it, so the task sees a consistent
  // file and converts what it holds.
  fs::resize_file(wav, 200001);
  TaskWindow window(outFolder());
  window.add(in("tone.wav"));
  window.use(kVolumeUp, 30, 0);
  runConversionTask(&window);
  ASSERT_EQ(window.results().getEntries().size(), 1u);
  EXPECT_EQ(window.results().getEntries()[0].result, EntryResult::kConverted);
  EXPECT_EQ(outputCount(), 1u);
}

namespace {

/// Runs the task for `window` on a thread of its own and waits for its end. A thread cannot be
/// stopped: should the task never end, the test fails and ends its process before the window
/// the thread works with is gone.
void runConversionTaskWithin(TaskWindow& window, std::chrono::seconds limit) {
  // The lambda captures `window` and `done` by reference; this is why the process must end, and
  // not return, while the thread may still be running.
  std::atomic<bool> done{false};
  std::thread task([&] {
    runConversionTask(&window);
    done = true;
  });
  if (!lumetra::testlib::waitUntil([&] { return done.load(); }, limit)) {
    ADD_FAILURE() << "the conversion task has not ended within " << limit.count() << " s";
    std::fflush(stdout);
    // `_Exit` ends the process without unwinding, so the window the thread uses is never destroyed
    // under it; stdout is flushed first because `_Exit` does not flush it.
    std::_Exit(1);
  }
  task.join();
}

/// `bytes` with `count` random bytes written over them from `at` on (up to their end).
std::vector<uint8_t> overwritten(std::vector<uint8_t> bytes, size_t at, size_t count,
                                 uint32_t seed) {
  // A fixed seed gives the same bytes on every run. The end is clamped to the size of the vector,
  // so `count` may overrun: at size/12 with a count of size, the whole tail is overwritten.
  std::mt19937 random(seed);
  for (size_t i = at; i < std::min(bytes.size(), at + count); ++i) {
    bytes[i] = static_cast<uint8_t>(random());
  }
  return bytes;
}

/// Converts the files of `dir` that `expected` names, in its order, with Volume Up +30 % into
/// `outFolder`, and checks what became of each.
void convertExpecting(const TempDir& dir, const std::u16string& outFolder,
                      const std::vector<std::pair<std::string, EntryResult>>& expected) {
  TaskWindow window(outFolder);
  for (const auto& entry : expected) window.add(dir.windowsPath(entry.first));
  window.use(kVolumeUp, 30, 0);
  // The 60 s limit turns a task that reads for ever into a failed test instead of a hung one.
  runConversionTaskWithin(window, std::chrono::seconds(60));
  const auto& entries = window.results().getEntries();
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string& name = expected[i].first;
    EXPECT_EQ(entries[i].fileName, std::u16string(name.begin(), name.end()));
    EXPECT_EQ(entries[i].result, expected[i].second) << name;
  }
}

}  // namespace

// The symlinks to /dev/zero never end, and the fed pipe ends only when its writer stops. Each must
// be rejected, and "good.mp3", which comes last, must still convert.
TEST_F(ConversionTask, SourcesWithoutEndAreRefusedAndTheBatchGoesOn) {
  // A device gives bytes for ever; a pipe as long as its writer writes.
  fs::create_symlink("/dev/zero", m_dir.file("zeros.mp3"));
  fs::create_symlink("/dev/zero", m_dir.file("zeros.wav"));
  lumetra::testlib::ChildProcess writer = lumetra::testlib::feedPipe(m_dir.file("fed.mp3"));
  ASSERT_TRUE(writer.started());
  writeMp3Tone(m_dir, m_dir.file("good.mp3"), 128);
  convertExpecting(m_dir, outFolder(),
                   {{"zeros.mp3", EntryResult::kNotMp3},
                    {"fed.mp3", EntryResult::kUnreadable},
                    {"zeros.wav", EntryResult::kNotWave},
                    {"good.mp3", EntryResult::kConverted}});
  EXPECT_TRUE(outputExists("good (Vol,+30%).mp3"));
  EXPECT_EQ(outputCount(), 1u);
}

TEST_F(ConversionTask, AnMp3WhoseAudioStopsDecodingEarlyIsReportedDamagedAndLeavesNoOutput) {
  // Two minutes whose data is random bytes after the first ten seconds: what decodes is a
  // twelfth of the file.
  writeMp3Tone(m_dir, m_dir.file("long.mp3"), 128, 120.0);
  const std::vector<uint8_t> whole = readAll(m_dir.file("long.mp3"));
  // The random bytes start at a twelfth of a 120 s file, so roughly the first 10 s decode and the
  // rest is noise.
  writeBytes(m_dir.file("damaged.mp3"), overwritten(whole, whole.size() / 12, whole.size(), 1));
  // What real files carry besides their frames still converts: junk after the last frame, a
  // damaged last frame, a short stretch of damage that the frames after it resume from.
  writeMp3Tone(m_dir, m_dir.file("short.mp3"), 128, 3.0);
  const std::vector<uint8_t> three = readAll(m_dir.file("short.mp3"));
  std::vector<uint8_t> junk = three;
  // The 300 bytes appended as 0x5A are all overwritten with random bytes by the next call, because
  // it starts at the old end and counts 300.
  junk.resize(three.size() + 300, 0x5A);
  writeBytes(m_dir.file("junk.mp3"), overwritten(junk, three.size(), 300, 2));
  writeBytes(m_dir.file("last frame.mp3"), overwritten(three, three.size() - 200, 200, 3));
  writeBytes(m_dir.file("gap.mp3"), overwritten(three, three.size() / 2, 2000, 4));
  convertExpecting(m_dir, outFolder(),
                   {{"damaged.mp3", EntryResult::kDamaged},
                    {"junk.mp3", EntryResult::kConverted},
                    {"last frame.mp3", EntryResult::kConverted},
                    {"gap.mp3", EntryResult::kConverted}});
  EXPECT_FALSE(outputExists("damaged (Vol,+30%).mp3"));
  EXPECT_EQ(outputCount(), 3u);

  // The damaged file's conversion ends where the damage becomes plain, not at its end.
  TaskWindow window(outFolder());
  window.add(in("damaged.mp3"));
  window.use(kVolumeUp, 30, 0);
  runConversionTaskWithin(window, std::chrono::seconds(60));
  // Progress counts source bytes, so a `lastDone` below a quarter of `lastTotal` shows the
  // conversion stopped near the point of damage (about 1/12), not at the end of the file. No new
  // output is left behind.
  EXPECT_LT(window.lastDone, window.lastTotal / 4) << window.lastTotal;
  EXPECT_EQ(outputCount(), 3u);
}

namespace {

/// An MP3 that lame encodes from `seconds` of a tone of `hz` at `rate` Hz in `channels`.
void writeMp3Of(const TempDir& dir, const fs::path& path, double hz, int32_t rate, int channels,
                double seconds) {
  const fs::path wav = dir.file("lame-source.wav");
  // Three seconds at 22,050 Hz is 66,150 frames; the tone's amplitude is 0.5. Stereo is encoded at
  // 128 kbps and mono at 64 kbps.
  const auto frames = static_cast<size_t>(seconds * rate);
  writeBytes(
      wav,
      lumetra::testlib::WavBuilder::pcmFile(
          lumetra::testlib::toBytes(lumetra::testlib::makeTone(hz, 0.5, rate, frames, channels)),
          channels, rate, 16));
  ASSERT_TRUE(lumetra::apptest::encodeMp3(wav, path, channels == 2 ? 128 : 64));
  fs::remove(wav);
}

/// What the mpg123 program decodes of an MP3 file, read back as a WAV file.
lumetra::apptest::Decoded playedByMpg123(const TempDir& dir, const fs::path& mp3) {
  const fs::path wav = dir.file("mpg123.wav");
  // "-q" keeps the player quiet and "-w" writes what it decodes to a WAV, which is read back
  // through its program-style path and then removed.
  const auto result =
      lumetra::testlib::run({APP_MPG123_PROGRAM, "-q", "-w", wav.string(), mp3.string()});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  lumetra::apptest::Decoded played = lumetra::apptest::decode(windowsOf(wav), false);
  fs::remove(wav);
  return played;
}

double secondsOf(const lumetra::apptest::Decoded& played) {
  // A result with no rate counts as 0 seconds rather than dividing by zero.
  return played.rate > 0 ? static_cast<double>(played.frames()) / played.rate : 0.0;
}

}  // namespace

TEST_F(ConversionTask, AnMp3WhoseFormatChangesConvertsWholeAtItsFirstFormat) {
  // Two files of 3 s joined, the second mono or at 22.05 kHz: the output plays 6 s, the
  // second part at its own pitch, where it played at twice its speed.
  writeMp3Of(m_dir, m_dir.file("first.mp3"), 440.0, 44100, 2, 3.0);
  writeMp3Of(m_dir, m_dir.file("mono.mp3"), 660.0, 44100, 1, 3.0);
  writeMp3Of(m_dir, m_dir.file("half.mp3"), 660.0, 22050, 2, 3.0);
  const std::vector<uint8_t> first = readAll(m_dir.file("first.mp3"));
  using mp3_testing::join;
  writeBytes(m_dir.file("then mono.mp3"), join({first, readAll(m_dir.file("mono.mp3"))}));
  writeBytes(m_dir.file("then half rate.mp3"), join({first, readAll(m_dir.file("half.mp3"))}));
  convertExpecting(m_dir, outFolder(),
                   {{"then mono.mp3", EntryResult::kConverted},
                    {"then half rate.mp3", EntryResult::kConverted}});
  for (const char* name : {"then mono (Vol,+30%).mp3", "then half rate (Vol,+30%).mp3"}) {
    SCOPED_TRACE(name);
    const lumetra::apptest::Decoded played = playedByMpg123(m_dir, m_dir.file("out") / name);
    EXPECT_EQ(played.rate, 44100);
    EXPECT_EQ(played.channels, 2);
    // The second part and the output carry their encoders' delay and padding, a frame or two
    // each: some hundredths of a second.
    EXPECT_NEAR(secondsOf(played), 6.0, 0.15);
    // The window starts 88,200 frames (2 s at 44,100 Hz) before the end and covers 22,050 frames
    // (0.5 s), which lies inside the second part. 660 Hz there means the 22.05 kHz part was not
    // played at twice its speed (1,320 Hz).
    EXPECT_NEAR(lumetra::testlib::measureFrequency(played.left(played.frames() - 88200, 22050),
                                                   played.rate),
                660.0, 3.0);
  }
}

TEST_F(ConversionTask, WholeMp3sConvertWhateverTagsOrBytesFollowTheirFrames) {
  // Two files joined at an APE tag with a 300 KB cover; a file followed by 70 KiB of zeros,
  // whose frames reach the count that lame's Info frame gives.
  writeMp3Tone(m_dir, m_dir.file("a.mp3"), 128, 3.0);
  writeMp3Tone(m_dir, m_dir.file("zeros after.mp3"), 128, 10.0);
  const std::vector<uint8_t> three = readAll(m_dir.file("a.mp3"));
  writeBytes(m_dir.file("joined.mp3"),
             mp3_testing::join({three, mp3_testing::apeTag(300000), three}));
  std::vector<uint8_t> ten = readAll(m_dir.file("zeros after.mp3"));
  // 70 × 1024 = 71,680 zero bytes follow the last frame; the output must still play 10 s within
  // 0.1 s.
  ten.resize(ten.size() + 70 * 1024, 0);
  writeBytes(m_dir.file("zeros after.mp3"), ten);
  convertExpecting(
      m_dir, outFolder(),
      {{"joined.mp3", EntryResult::kConverted}, {"zeros after.mp3", EntryResult::kConverted}});
  EXPECT_NEAR(secondsOf(playedByMpg123(m_dir, m_dir.file("out") / "joined (Vol,+30%).mp3")), 6.0,
              0.1);
  EXPECT_NEAR(secondsOf(playedByMpg123(m_dir, m_dir.file("out") / "zeros after (Vol,+30%).mp3")),
              10.0, 0.1);
}

TEST_F(ConversionTask, SendsItsEventsWithoutTheLockAndReadsTheListAgainAfterEachFile) {
  writeTone(m_dir.file("a.wav"), 440.0, 0.2);
  writeTone(m_dir.file("b.wav"), 440.0, 0.2);
  TaskWindow window(outFolder());
  window.add(in("a.wav"));
  window.use(kVolumeDown, -30, 0);
  bool added = false;
  // The hook adds "b.wav" under the lock during the first report, while "a.wav" converts; the task
  // must find it when it reads the count again after that file.
  window.onProgress = [&](TaskWindow& w) {
    if (!added) {
      added = true;
      w.lockTask();
      w.add(in("b.wav"));
      w.unlockTask();
    }
  };
  runConversionTask(&window);
  EXPECT_TRUE(outputExists("a (Vol,-30%).wav"));
  EXPECT_TRUE(outputExists("b (Vol,-30%).wav")) << "a path added during the run is converted";
  // The expected order is taskbar begin, then "ProcessStatusStart", then taskbar end before
  // "ProcessStatusEnd".
  ASSERT_EQ(window.events.size(), 4u);
  EXPECT_EQ(window.events[0], u"begin");
  EXPECT_EQ(window.events[1], kProcessStatusStart);
  EXPECT_EQ(window.events[2], u"end");
  EXPECT_EQ(window.events[3], kProcessStatusEnd);
  // One report a block of 4096 bytes: 0.2 s of 16-bit stereo is 35,280 bytes, 9 blocks.
  EXPECT_EQ(window.reports, 2 * 9);
  ASSERT_EQ(window.progressNames.size(), 18u);
  EXPECT_EQ(window.progressNames.front(), u"a.wav");
  EXPECT_EQ(window.progressNames.back(), u"b.wav");
  // The total is the size of the whole source file, header included, and the last report reaches
  // it.
  EXPECT_EQ(window.lastTotal, static_cast<int64_t>(fs::file_size(m_dir.file("b.wav"))));
  EXPECT_EQ(window.lastDone, window.lastTotal) << "the source read to its end";

  // A fresh window with no paths still records the same four events and no entries.
  TaskWindow empty(outFolder());
  runConversionTask(&empty);
  EXPECT_EQ(empty.events.size(), 4u) << "an empty list still starts and ends";
  EXPECT_TRUE(empty.results().getEntries().empty());
}

TEST_F(ConversionTask, ACancelLetsTheCurrentFileFinishAndStartsNoOther) {
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) writeTone(m_dir.file(name), 440.0, 0.2);
  TaskWindow window(outFolder());
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) window.add(in(name));
  window.use(kVolumeUp, 10, 0);
  // The cancel is set at the first report of "a.wav". "a.wav" still runs to all 9 of its reports,
  // the flag is read before "b.wav", and only one entry is recorded.
  window.onProgress = [](TaskWindow& w) { w.setCancel(); };
  runConversionTask(&window);
  EXPECT_TRUE(outputExists("a (Vol,+10%).wav"));
  EXPECT_EQ(outputCount(), 1u);
  EXPECT_EQ(window.reports, 9) << "the file that had begun is finished";
  EXPECT_TRUE(window.results().wasCancelled());
  EXPECT_EQ(window.results().getEntries().size(), 1u);
  EXPECT_EQ(window.events.back(), kProcessStatusEnd);
}

namespace {

// Turns a null report into "(none)" so that tests can compare texts, and releases the pooled
// buffer after copying it.
std::u16string report(const ConversionResults& results, s::lang::Localizer* localizer) {
  s::str::strbuffer::StrBuffer* text = newNotConvertedReport(results, localizer);
  if (text == nullptr) return u"(none)";
  std::u16string out(text->getCStr());
  text->release();
  return out;
}

}  // namespace

TEST(NotConvertedReport, NamesEachFileWithItsReasonAndCountsTheRest) {
  Texts texts;
  texts.get()->selectLanguage(u"English");
  ConversionResults results;
  results.add(u"good.wav", EntryResult::kConverted);
  // A run that converted everything yields a null report.
  EXPECT_EQ(report(results, texts.get()), u"(none)") << "a run that converted everything";

  results.add(u"gone.wav", EntryResult::kNotFound);
  results.add(u"notes.txt", EntryResult::kNotAudioFile);
  results.add(u"locked.wav", EntryResult::kUnreadable);
  results.add(u"text.mp3", EntryResult::kNotMp3);
  results.add(u"song.wav", EntryResult::kNotWave);
  results.add(u"cut.mp3", EntryResult::kDamaged);
  results.add(u"float.wav", EntryResult::kUnsupported);
  results.add(u"silent.wav", EntryResult::kNoAudio);
  results.add(u"moved.wav", EntryResult::kChanged);
  results.add(u"big.wav", EntryResult::kDiskFull);
  results.add(u"full.wav", EntryResult::kUnwritable);
  results.add(u"deep.wav", EntryResult::kPathTooLong);
  results.add(u"huge.wav", EntryResult::kTooLargeForWave);
  results.add(u"a.mp3", EntryResult::kEncoderMissing);
  results.add(u"b.mp3", EntryResult::kEncoderNotLoadable);
  // Converted entries are left out, and each failure becomes a "name: reason" line in the order of
  // the results, under the heading.
  EXPECT_EQ(report(results, texts.get()),
            u"These files were not converted:\n"
            u"gone.wav: not found, or a folder\n"
            u"notes.txt: not an MP3 or WAV file\n"
            u"locked.wav: cannot be read\n"
            u"text.mp3: not an MP3 file\n"
            u"song.wav: not a WAV file\n"
            u"cut.mp3: damaged\n"
            u"float.wav: audio of a kind it cannot convert\n"
            u"silent.wav: holds no audio\n"
            u"moved.wav: changed while it was read\n"
            u"big.wav: the disk is full\n"
            u"full.wav: the converted file could not be written\n"
            u"deep.wav: the path is too long\n"
            u"huge.wav: a WAV file cannot hold more than 4 GiB\n"
            u"a.mp3: the MP3 encoder library is missing\n"
            u"b.mp3: the MP3 encoder library cannot be loaded");

  ConversionResults many;
  // 23 failures alternate with 23 converted entries. Names run from "fa.txt" up to 'a' + 22,
  // "fw.txt".
  for (int i = 0; i < 23; ++i) {
    std::u16string name = u"f";
    name += static_cast<char16_t>(u'a' + i);
    name += u".txt";
    many.add(name.c_str(), EntryResult::kNotAudioFile);
    many.add(u"ok.wav", EntryResult::kConverted);
  }
  const std::u16string text = report(many, texts.get());
  // One newline ends the heading and each of the 20 named lines, so the count line ends without
  // one: 21 in all. 'a' + 19 is "ft.txt", the 20th; "fu.txt", the 21st, is only counted, with the
  // 23 − 20 = 3.
  EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 21) << "20 files, then the count";
  EXPECT_NE(text.find(u"ft.txt"), std::u16string::npos) << "the 20th file";
  EXPECT_EQ(text.find(u"fu.txt"), std::u16string::npos) << "the 21st is counted";
  EXPECT_TRUE(text.ends_with(u"\nFurther files not converted: 3")) << "the rest are counted";

  // The same results, with the localizer switched to German, give the German heading.
  texts.get()->selectLanguage(u"German");
  EXPECT_TRUE(report(results, texts.get()).starts_with(u"Diese Dateien wurden nicht konvertiert:"));
}
