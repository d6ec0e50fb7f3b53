// One running copy of the program, whatever becomes of the folder where its copies meet: real
// starts of a private copy of the program under the test's Xvfb, with a runtime folder that is
// missing, read-only, full or unset, a private folder another user planted or replaced with a
// link while a copy runs, a folder removed while a copy runs, a folder the display names through
// another user's link, no folder at all while another user takes and jams the names the copies
// would meet at, and a start frozen while it holds its claim to be the running copy; and starts one
// after another on a server that resets between them.
#include "platform/reg/win/RegDir.h"

#include <windows.h>

// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "testlib/OtherUser.h"
#include "testlib/Process.h"
#include "testlib/TempDir.h"
#include "testlib/Wait.h"
#include "testlib/WindowManager.h"
#include "testlib/X11Windows.h"
#include "testlib/Xvfb.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lumetra::testlib::asOtherUser;
using lumetra::testlib::ChildProcess;
using lumetra::testlib::Environment;
using lumetra::testlib::TempDir;
using lumetra::testlib::waitUntil;
using lumetra::testlib::Xvfb;
using namespace std::chrono_literals;

constexpr const char* kTitle = "Lumetra v1.00";

// The viewer asks about windows that may be gone meanwhile.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

/// How often `part` occurs in `text`.
size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

/// Whether a name of the abstract socket namespace that begins with `prefix` and holds `part`
/// is bound now, as the system lists them.
bool boundNameHolds(const std::string& prefix, const std::string& part) {
  std::ifstream list("/proc/net/unix");
  std::string line;
  while (std::getline(list, line)) {
    const size_t at = line.find(" @" + prefix);
    if (at != std::string::npos && line.find(part, at + 2 + prefix.size()) != std::string::npos)
      return true;
  }
  return false;
}

/// A small tmpfs mounted on a folder for as long as it lives; `mounted` false where the test
/// may not mount one.
class SmallFileSystem {
 public:
  SmallFileSystem(const fs::path& at, const char* options) : m_at(at) {
    fs::create_directories(at);
    m_mounted = mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
  }
  ~SmallFileSystem() {
    if (m_mounted) umount2(m_at.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return m_mounted; }

 private:
  fs::path m_at;
  bool m_mounted = false;
};

/// A private copy of the program, its registry and a folder for temporary files that every user
/// may write in, as /tmp; and a second X client that counts the program's windows.
class Copies : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Xvfb::running()) GTEST_SKIP() << Xvfb::skipReason();
    m_display = XOpenDisplay(nullptr);
    ASSERT_NE(m_display, nullptr);
    XSetErrorHandler(&ignoreXError);
    const fs::path bin = m_dir.file("bin");
    fs::create_directories(bin);
    for (const char* file : {"lumetra", "liblame_enc.so"}) {
      fs::copy_file(lumetra::testlib::besideSelf(file), bin / file);
      fs::permissions(bin / file, fs::perms::all);
    }
    m_program = (bin / "lumetra").string();
    m_tmp = m_dir.file("tmp");
    fs::create_directories(m_tmp);
    fs::permissions(m_tmp, fs::perms::all | fs::perms::sticky_bit);
    // The registry the program reads its language from.
    setenv("LUMETRA_REGISTRY", m_dir.file("registry.sqlite3").c_str(), 1);
    s::reg::win::RegDir* key = s::reg::win::RegDir::take();
    key->open(HKEY_CURRENT_USER, u"Software\\Tovi\\Tovi Lumetra\\SaveData\\Language");
    key->setString(u"", u"English");
    key->release();
  }
  void TearDown() override {
    if (m_display != nullptr) XCloseDisplay(m_display);
  }

  /// The program's environment with `runtime` as XDG_RUNTIME_DIR (empty: none).
  Environment environment(const std::string& runtime) const {
    return {{"LUMETRA_REGISTRY", m_dir.file("registry.sqlite3").string()},
            {"XDG_RUNTIME_DIR", runtime},
            {"TMPDIR", m_tmp.string()},
            {"LANG", "en_US.UTF-8"}};
  }

  /// The private folder the program falls back on.
  fs::path fallback() const { return m_tmp / ("lumetra-" + std::to_string(getuid())); }

  ChildProcess start(const Environment& environment) {
    return ChildProcess({m_program}, environment, true);
  }

  /// The program's main windows on the screen.
  std::vector<::Window> windows() const { return windowsOn(m_display); }

  /// The program's main windows on the screen of `display`.
  static std::vector<::Window> windowsOn(Display* display) {
    std::vector<::Window> found;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (::Window w : lumetra::testlib::clientWindows(display)) {
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      std::string title;
      if (XGetWindowProperty(display, w, name, 0, 256, False, utf8, &type, &format, &count, &after,
                             &data) == Success &&
          data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
      }
      if (data != nullptr) XFree(data);
      XWindowAttributes attributes;
      if (title == kTitle && XGetWindowAttributes(display, w, &attributes) &&
          attributes.map_state == IsViewable) {
        found.push_back(w);
      }
    }
    return found;
  }

  /// Closes the window as a window manager does and waits for the program's end.
  void closeAndWait(ChildProcess& program, ::Window window) {
    lumetra::testlib::askToClose(m_display, window);
    EXPECT_TRUE(program.wait(10000)) << "the program did not end after its window closed";
    EXPECT_EQ(program.exitCode(), 0);
  }

  /// A first start shows its window; a second start hands over to it and ends without one; two
  /// started at once leave one window. What the first start says on standard error (`said`: once,
  /// or nothing about a folder when it is empty) comes back.
  std::string expectOneCopy(const Environment& environment, const std::string& said) {
    ChildProcess first = start(environment);
    EXPECT_TRUE(waitUntil([&] { return !windows().empty(); }, 30s))
        << "the first start shows no window";
    const std::string secondSaid = expectHandOverTo(first, environment);
    // What still runs after a failure would keep its output open.
    if (first.running()) first.kill();
    const std::string output = first.readOutputToEnd() + secondSaid;

    ChildProcess a = start(environment);
    ChildProcess b = start(environment);
    size_t most = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
          most = std::max(most, windows().size());
          return !a.running() || !b.running();
        },
        30s))
        << "two copies started at once both run";
    ChildProcess& running = a.running() ? a : b;
    // The start that hands over may end before the other's window shows.
    EXPECT_TRUE(waitUntil(
        [&] {
          most = std::max(most, windows().size());
          return most != 0;
        },
        30s));
    EXPECT_EQ(most, 1u) << "two copies started at once showed two windows";
    const std::vector<::Window> last = windows();
    if (!last.empty()) closeAndWait(running, last.front());
    for (ChildProcess* left : {&a, &b}) {
      if (left->running()) left->kill();
    }

    if (said.empty()) {
      EXPECT_EQ(occurrences(output, "cannot be used"), 0u) << output;
    } else {
      // Each start says it once.
      EXPECT_EQ(occurrences(output, said), 2u) << output;
    }
    return output;
  }

  /// Starts a second copy while `first` shows its window, checks that it hands over to it and
  /// ends without a window of its own, and closes the first; what the second said comes back.
  std::string expectHandOverTo(ChildProcess& first, const Environment& environment) {
    ChildProcess second = start(environment);
    size_t most = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
          most = std::max(most, windows().size());
          return !second.running();
        },
        30s))
        << "the second start runs on";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(most, 1u) << "the second start showed a window of its own";
    const std::vector<::Window> shown = windows();
    EXPECT_EQ(shown.size(), 1u);
    if (!shown.empty()) closeAndWait(first, shown.front());
    if (second.running()) second.kill();
    return second.readOutputToEnd();
  }

  /// Starts `count` copies at once and checks that one of them shows its window and the others
  /// hand over to it and end, and that no two windows showed; then closes it. How long the starts
  /// took until the window showed and until the last other start ended go to the test's record.
  void expectOneOfManyAtOnce(const Environment& environment, int count) {
    SCOPED_TRACE(std::to_string(count) + " copies started at once");
    const auto began = std::chrono::steady_clock::now();
    std::vector<ChildProcess> copies;
    for (int i = 0; i < count; ++i) copies.push_back(start(environment));
    size_t most = 0;
    auto running = [&] {
      size_t left = 0;
      for (ChildProcess& copy : copies) left += copy.running() ? 1 : 0;
      return left;
    };
    std::chrono::steady_clock::duration shownAfter{}, endedAfter{};
    EXPECT_TRUE(waitUntil(
        [&] {
          const size_t shown = windows().size();
          most = std::max(most, shown);
          if (shown != 0 && shownAfter.count() == 0)
            shownAfter = std::chrono::steady_clock::now() - began;
          return running() <= 1 && shown == 1;
        },
        60s))
        << running() << " copies run, with " << windows().size() << " windows";
    endedAfter = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(most, 1u) << "copies started at once showed more than one window";
    ChildProcess* left = nullptr;
    for (ChildProcess& copy : copies) {
      if (copy.running()) {
        left = &copy;
      } else {
        EXPECT_EQ(copy.exitCode(), 0);
      }
    }
    const std::vector<::Window> shown = windows();
    if (left != nullptr && !shown.empty()) closeAndWait(*left, shown.front());
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    RecordProperty("ms_to_window_of_" + std::to_string(count),
                   static_cast<int>(duration_cast<milliseconds>(shownAfter).count()));
    RecordProperty("ms_to_one_copy_of_" + std::to_string(count),
                   static_cast<int>(duration_cast<milliseconds>(endedAfter).count()));
  }

  /// The private folders the display named in the folder for temporary files.
  std::vector<fs::path> displayFolders() const {
    std::vector<fs::path> found;
    const std::string prefix = "lumetra-" + std::to_string(getuid()) + "-";
    for (const auto& entry : fs::directory_iterator(m_tmp)) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
  }

  /// Whether the folder holds nothing.
  static bool isEmpty(const fs::path& folder) {
    std::error_code error;
    return fs::is_empty(folder, error) && !error;
  }

  /// The folder the root window of `display` names as the user's, from an earlier run; empty
  /// when it names none.
  static std::string namedOnRoot(Display* display) {
    const std::string property = "_LUMETRA_MEETING_FOLDER_U" + std::to_string(getuid());
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string named;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, property.c_str(), False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
      named.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    return named;
  }

  TempDir m_dir;
  Display* m_display = nullptr;
  std::string m_program;
  fs::path m_tmp;
};

TEST_F(Copies, ARuntimeFolderThatCannotBeUsedGivesWayToAPrivateOne) {
  const std::string fallbackText = fallback().string() + " is used instead";
  {
    SCOPED_TRACE("a runtime folder whose parent is missing");
    const std::string runtime = m_dir.file("gone/run").string();
    expectOneCopy(environment(runtime), "the runtime folder " + runtime +
                                            " cannot be used (No such file or directory); " +
                                            fallbackText);
    EXPECT_TRUE(fs::is_directory(fallback() / "lumetra-windows"));
    EXPECT_EQ(fs::status(fallback()).permissions() & fs::perms::all, fs::perms::owner_all)
        << "the private folder is the user's alone";
  }
  {
    SCOPED_TRACE("no runtime folder at all");
    expectOneCopy(environment(""), "");
  }
  if (getuid() != 0) GTEST_SKIP() << "read-only and full file systems are mounted as root";
  {
    SCOPED_TRACE("a read-only runtime folder");
    SmallFileSystem readOnly(m_dir.file("read-only"), "size=64k,mode=0700");
    ASSERT_TRUE(readOnly.mounted());
    ASSERT_EQ(
        mount(nullptr, m_dir.file("read-only").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
        0);
    const std::string runtime = m_dir.file("read-only").string();
    expectOneCopy(environment(runtime), "the runtime folder " + runtime +
                                            " cannot be used (Read-only file system); " +
                                            fallbackText);
  }
  {
    SCOPED_TRACE("a full runtime folder");
    SmallFileSystem full(m_dir.file("full"), "size=64k,mode=0700");
    ASSERT_TRUE(full.mounted());
    // The folders the program makes in it, and a file that takes the rest.
    const fs::path display = m_dir.file("full/lumetra-windows");
    fs::create_directories(display);
    fs::permissions(display, fs::perms::owner_all);
    {
      std::ofstream filler(m_dir.file("full/filler"), std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
    }
    const std::string runtime = m_dir.file("full").string();
    expectOneCopy(environment(runtime), "the runtime folder " + runtime +
                                            " cannot be used (No space left on device); " +
                                            fallbackText);
  }
}

TEST_F(Copies, APrivateFolderAnotherUserPlantedGivesWayToOneTheDisplayNames) {
  const std::string unavailable = lumetra::testlib::otherUserUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  const fs::path theirs = m_tmp / "theirs";
  ASSERT_EQ(lumetra::testlib::run(asOtherUser({"mkdir", "-m", "0777", theirs.string()})).exitCode,
            0);
  {
    SCOPED_TRACE("a link to another user's folder");
    ASSERT_EQ(lumetra::testlib::run(asOtherUser({"ln", "-s", theirs.string(), fallback().string()}))
                  .exitCode,
              0);
    const std::string output = expectOneCopy(
        environment(""), "the folder " + fallback().string() + " cannot be used (it is a link)");
    EXPECT_TRUE(isEmpty(theirs)) << "the program put something into the other user's folder";
    // The copies met in one private folder that the display names.
    const std::vector<fs::path> named = displayFolders();
    ASSERT_EQ(named.size(), 1u) << output;
    EXPECT_EQ(occurrences(output, named.front().string() + ", which the display names"), 2u)
        << output;
    EXPECT_TRUE(fs::is_directory(named.front() / "lumetra-windows"));
    EXPECT_EQ(fs::symlink_status(named.front()).permissions() & fs::perms::all,
              fs::perms::owner_all)
        << "the display's folder is the user's alone";
    for (int count : {4, 8}) expectOneOfManyAtOnce(environment(""), count);
    EXPECT_EQ(displayFolders().size(), 1u) << "the copies made a second folder to meet in";
    fs::remove(fallback());
  }
  {
    SCOPED_TRACE("a folder another user made");
    ASSERT_EQ(
        lumetra::testlib::run(asOtherUser({"mkdir", "-m", "0777", fallback().string()})).exitCode,
        0);
    // A runtime folder that cannot be used leads to the same folder.
    const std::string runtime = m_dir.file("gone/run").string();
    const std::string output =
        expectOneCopy(environment(runtime), "the folder " + fallback().string() +
                                                " cannot be used (it belongs to another user)");
    EXPECT_NE(output.find("the runtime folder " + runtime + " cannot be used"), std::string::npos)
        << output;
    EXPECT_TRUE(isEmpty(fallback())) << "the program put something into the other user's folder";
  }
}

TEST_F(Copies, WithoutAnyFolderNoOtherUserDelaysAStartOrLetsTwoCopiesRun) {
  const std::string unavailable = lumetra::testlib::otherUserUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  // No runtime folder, and a read-only folder for temporary files: the copies find no folder and
  // meet at names of the abstract socket namespace, which every user may take first.
  SmallFileSystem readOnly(m_dir.file("read-only"), "size=64k,mode=1777");
  ASSERT_TRUE(readOnly.mounted());
  ASSERT_EQ(
      mount(nullptr, m_dir.file("read-only").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  Environment environment = this->environment("");
  for (auto& [name, value] : environment) {
    if (name == "TMPDIR") value = m_dir.file("read-only").string();
  }
  // The other user jams a name where a copy would listen, and takes every name of the claim to
  // be the running copy it can derive from what it sees a start open on this display. Only this
  // display's: the names of the others are those of tests that run at once, whose other users
  // would take them first.
  const std::string display = std::string("x11-") + std::getenv("DISPLAY");
  const std::string names = "lumetra-" + std::to_string(getuid()) + "/" + display + "/";
  ChildProcess squatter(
      lumetra::testlib::squatterAsOtherUser({"--jam", names + "1.sock", "--follow", names}), {},
      true);
  std::string said;
  ASSERT_TRUE(lumetra::testlib::squatterSaid(squatter, "ready", &said)) << said;
  // A start holds its claim open, a name of it in the system's list, from before its look for a
  // running copy until its window shows. It is stopped then until the other user has taken the
  // names it derives; one whose window showed before it was stopped is started again.
  auto claimOpen = [&] { return boundNameHolds(names, ".open."); };
  bool taken = false;
  for (int attempt = 0; attempt < 10 && !taken; ++attempt) {
    ChildProcess first = start(environment);
    int looks = 0;
    ASSERT_TRUE(waitUntil([&] { return claimOpen() || (++looks % 64 == 0 && !windows().empty()); },
                          30s, 100us))
        << "the start neither opened its claim nor showed its window";
    ASSERT_TRUE(first.freeze());
    if (claimOpen()) taken = lumetra::testlib::squatterSaid(squatter, ".owner\n", &said);
    ASSERT_TRUE(first.thaw());
    ASSERT_TRUE(waitUntil([&] { return !windows().empty(); }, 30s)) << "the start shows no window";
    closeAndWait(first, windows().front());
  }
  ASSERT_TRUE(taken) << "the other user took no name of the claim: " << said;
  expectOneCopy(environment, "find each other without a folder");
  for (int count : {4, 8}) expectOneOfManyAtOnce(environment, count);
}

TEST_F(Copies, ACopyWhoseFolderIsReplacedByAnotherUsersLinkMovesAndTheNextStartHandsOverToIt) {
  const std::string unavailable = lumetra::testlib::otherUserUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  const Environment environment = this->environment("");
  ChildProcess first = start(environment);
  ASSERT_TRUE(waitUntil([&] { return !windows().empty(); }, 30s))
      << "the first start shows no window";
  ASSERT_TRUE(fs::is_directory(fallback() / "lumetra-windows"));

  // The other user's link takes the private folder's place, as when a cleaner of /tmp removed it
  // and they planted the link: in one step, so that nothing makes the folder again in between.
  const fs::path theirs = m_tmp / "theirs";
  const fs::path link = m_tmp / "planted";
  ASSERT_EQ(lumetra::testlib::run(asOtherUser({"mkdir", "-m", "0777", theirs.string()})).exitCode,
            0);
  ASSERT_EQ(
      lumetra::testlib::run(asOtherUser({"ln", "-s", theirs.string(), link.string()})).exitCode, 0);
  ASSERT_EQ(renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, fallback().c_str(), RENAME_EXCHANGE), 0)
      << std::strerror(errno);
  std::string output;
  EXPECT_TRUE(waitUntil(
      [&] {
        output += first.readOutput();
        return output.find("can no longer be used (it is a link)") != std::string::npos;
      },
      30s))
      << "the running copy did not leave its folder: " << output;

  expectHandOverTo(first, environment);
  EXPECT_TRUE(isEmpty(theirs)) << "the program put something into the other user's folder";
  output += first.readOutputToEnd();
  EXPECT_EQ(occurrences(output, "can no longer be used"), 1u) << output;
}

TEST_F(Copies, ACopyWhoseFolderIsRemovedMakesItAgainAndTheNextStartHandsOverToIt) {
  const Environment environment = this->environment("");
  const std::string display = std::string("x11-") + std::getenv("DISPLAY");
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "the folder the display names" : "the private folder in $TMPDIR");
    // A file where the private folder would be: the copies meet where the display names.
    if (named) {
      fs::remove_all(fallback());
      std::ofstream(fallback()).put('\n');
    }
    ChildProcess first = start(environment);
    ASSERT_TRUE(waitUntil([&] { return !windows().empty(); }, 30s))
        << "the first start shows no window";
    const std::vector<fs::path> folders = displayFolders();
    ASSERT_EQ(folders.size(), named ? 1u : 0u);
    const fs::path folder = named ? folders.front() : fallback();
    const fs::path socket =
        folder / "lumetra-windows" / display / (std::to_string(first.pid()) + ".sock");
    const fs::path list =
        folder / "lumetra-windows" / display / (std::to_string(first.pid()) + ".windows");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(socket) && fs::exists(list); }, 30s))
        << "the copy does not publish its window in " << folder;

    // As a person or a cleaner of /tmp removes it: the files in it first, then the folders. The
    // copy may put its files back before rm is done, which then leaves the folder.
    lumetra::testlib::run({"rm", "-rf", folder.string()});
    std::string output;
    EXPECT_TRUE(waitUntil(
        [&] {
          output += first.readOutput();
          return output.find("was removed and is made again") != std::string::npos &&
                 fs::exists(socket) && fs::exists(list);
        },
        30s))
        << "the running copy did not publish its window again: " << output;

    const std::string secondSaid = expectHandOverTo(first, environment);
    output += first.readOutputToEnd();
    EXPECT_EQ(occurrences(output, "cannot be used"), named ? 1u : 0u) << output;
    EXPECT_EQ(occurrences(secondSaid, "cannot be used"), named ? 1u : 0u) << secondSaid;
    EXPECT_EQ(displayFolders().size(), named ? 1u : 0u) << "a second folder was made to meet in";
  }
}

TEST_F(Copies, AStartFrozenUnderItsClaimHandsOverWhenItsWindowShows) {
  const fs::path runtime = m_dir.file("run");
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const Environment environment = this->environment(runtime.string());
  // A start holds its claim from before its look for a running copy until its window shows: the
  // claim's file reads '1' meanwhile. It has looked once its main window is made (published with
  // its title, the UTF-16 units in hex) and not yet shown.
  const std::string titled = "004c0075006d0065007400720061002000760031002e00300030";
  auto lookedUnderTheClaim = [&](pid_t pid) {
    bool held = false;
    bool made = false;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(runtime, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      std::ifstream in(it->path(), std::ios::binary);
      if (it->path().extension() == ".mutex") {
        held = held || in.get() == '1';
      } else if (it->path().filename() == std::to_string(pid) + ".windows") {
        const std::string list((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        made = list.find(titled) != std::string::npos;
      }
    }
    return held && made;
  };
  // The window may show before the start is stopped: it is started again until it is caught.
  std::optional<ChildProcess> first;
  bool caught = false;
  for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
    first.emplace(start(environment));
    ASSERT_TRUE(waitUntil([&] { return lookedUnderTheClaim(first->pid()); }, 30s, 100us))
        << "the first start never made its window under its claim";
    ASSERT_TRUE(first->freeze());
    caught = windows().empty();
    if (!caught) first->kill();
  }
  ASSERT_TRUE(caught) << "the first start always showed its window before it was stopped";

  // The next start waits for the claim, then for the frozen copy's answer, and runs.
  ChildProcess second = start(environment);
  ASSERT_TRUE(waitUntil([&] { return !windows().empty(); }, 40s))
      << "the second start shows no window";
  const ::Window kept = windows().front();
  ASSERT_TRUE(first->thaw());
  EXPECT_TRUE(waitUntil([&] { return !first->running(); }, 30s))
      << "the first start runs on beside the second, with " << windows().size() << " windows";
  EXPECT_EQ(first->exitCode(), 0);
  EXPECT_TRUE(second.running());
  const std::vector<::Window> shown = windows();
  EXPECT_EQ(shown, std::vector<::Window>{kept}) << "the window that showed first stays, alone";
  if (!shown.empty()) closeAndWait(second, shown.front());
}

TEST_F(Copies, ALinkAnotherUserPutsOnTheWayToTheFolderTheDisplayNamesLeadsNoCopyIntoTheirs) {
  const std::string unavailable = lumetra::testlib::otherUserUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  auto asThem = [](const std::vector<std::string>& argv) {
    return lumetra::testlib::run(asOtherUser(argv)).exitCode;
  };
  // The private folder of $TMPDIR is the other user's link, so the copies meet where the display
  // names. The user's folder of an earlier run stands in $TMPDIR; the other user's client names
  // it on the root window through a link of theirs to $TMPDIR, which they point at an empty
  // folder of theirs once the first start has taken its place in the row.
  const fs::path theirs = m_tmp / "theirs";
  const fs::path empty = theirs / "empty";
  const fs::path link = theirs / "link";
  ASSERT_EQ(asThem({"mkdir", "-m", "0777", theirs.string()}), 0);
  ASSERT_EQ(asThem({"mkdir", "-m", "0777", empty.string()}), 0);
  ASSERT_EQ(asThem({"ln", "-s", theirs.string(), fallback().string()}), 0);
  ASSERT_EQ(asThem({"ln", "-s", m_tmp.string(), link.string()}), 0);
  const std::string uid = std::to_string(getuid());
  const std::string name = "lumetra-" + uid + "-Real01";
  ASSERT_TRUE(fs::create_directory(m_tmp / name));
  fs::permissions(m_tmp / name, fs::perms::owner_all);
  const std::string property = "_LUMETRA_MEETING_FOLDER_U" + uid;
  ASSERT_EQ(
      asThem({"xprop", "-root", "-f", property, "8s", "-set", property, (link / name).string()}),
      0);
  ASSERT_EQ(namedOnRoot(m_display), (link / name).string());

  const Environment environment = this->environment("");
  ChildProcess first = start(environment);
  const Atom slot = XInternAtom(m_display, ("_LUMETRA_MEETING_U" + uid + "_S0").c_str(), False);
  ASSERT_TRUE(waitUntil([&] { return XGetSelectionOwner(m_display, slot) != None; }, 30s))
      << "the first start took no place in the row";
  ASSERT_EQ(asThem({"ln", "-s", empty.string(), (theirs / "new").string()}), 0);
  ASSERT_EQ(asThem({"mv", "-T", (theirs / "new").string(), link.string()}), 0);
  ASSERT_TRUE(waitUntil([&] { return !windows().empty(); }, 30s))
      << "the first start shows no window";
  std::string output = expectHandOverTo(first, environment);
  output += first.readOutputToEnd();
  for (int count : {4, 8}) expectOneOfManyAtOnce(environment, count);

  EXPECT_TRUE(isEmpty(empty)) << "the program put something into the other user's folder";
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(theirs, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    struct stat info {};
    ASSERT_EQ(lstat(it->path().c_str(), &info), 0);
    EXPECT_NE(info.st_uid, getuid()) << it->path() << " is the user's, in the other user's folder";
  }
  // The copies met in the user's own folder, and the display names it without the link.
  EXPECT_TRUE(fs::is_directory(m_tmp / name / "lumetra-windows")) << output;
  EXPECT_EQ(namedOnRoot(m_display), (m_tmp / name).string());
}

TEST_F(Copies, StartsOneAfterAnotherOnAServerThatResetsLeaveOneFolder) {
  // The test's own client and a window manager hold the server of the other cases, which never
  // resets: these starts go to a server of their own, which no client holds between them.
  if (!lumetra::testlib::WindowManager::name().empty()) {
    GTEST_SKIP() << "the starts go to a server without a manager, as on the bare server's lane";
  }
  lumetra::testlib::ResettingXvfb server;
  if (!server.running()) GTEST_SKIP() << "Xvfb did not start";
  // A file where the private folder would be: the copies meet where the display names.
  std::ofstream(fallback()).put('\n');
  Environment environment = this->environment("");
  environment.emplace_back("DISPLAY", server.display());
  for (int cycle = 0; cycle < 5; ++cycle) {
    SCOPED_TRACE("start " + std::to_string(cycle + 1));
    // The server has reset once its root window names no folder of the user's; the viewer holds
    // it from then on, so that it does not reset while the start connects.
    Display* viewer = nullptr;
    EXPECT_TRUE(waitUntil(
        [&] {
          if (viewer != nullptr) XCloseDisplay(viewer);
          viewer = XOpenDisplay(server.display().c_str());
          return viewer != nullptr && namedOnRoot(viewer).empty();
        },
        30s))
        << "the server did not reset";
    ASSERT_NE(viewer, nullptr);
    ChildProcess copy = start(environment);
    std::vector<::Window> shown;
    EXPECT_TRUE(waitUntil(
        [&] {
          shown = windowsOn(viewer);
          return !shown.empty();
        },
        30s))
        << "the start shows no window";
    if (!shown.empty()) lumetra::testlib::askToClose(viewer, shown.front());
    XCloseDisplay(viewer);
    EXPECT_TRUE(copy.wait(10000)) << "the program did not end after its window closed";
  }
  const std::vector<fs::path> folders = displayFolders();
  EXPECT_EQ(folders.size(), 1u) << "each start made a folder of its own";
}

}  // namespace
