// The X display as the meeting place of a user's processes where neither the runtime folder nor
// the private folder of $TMPDIR can be used: processes started at once meet in one folder the
// display names, while any of them runs, a folder another client names is used only when it is
// one the processes made, of the user's own, and no other client waits while a start checks a
// folder. Whether processes meet shows in a named mutex: only the first of those that meet makes
// it. Runs under the Xvfb that x11.cpp starts.
#include <windows.h>

// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "testlib/Process.h"
#include "testlib/TempDir.h"
#include "testlib/Wait.h"
#include "testlib/Xvfb.h"
#include "winapi/testsupport/MutexHelper.h"
#include "winapi/testsupport/NoFolder.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lumetra::testlib::ChildProcess;
using lumetra::testlib::TempDir;

/// A process that opens a named mutex (MeetingHelper below) and says whether it made it ("new")
/// or found it ("existed"); it ends once told.
class Opener {
 public:
  Opener(const TempDir& talk, const std::string& name, const std::string& id)
      : m_report(talk.file(id)),
        m_child(ChildProcess::helperTest(
            "MeetingHelper.DISABLED_OpensAMutexUntilTold",
            {{"LUMETRA_MUTEX_NAME", name}, {"LUMETRA_MUTEX_REPORT", m_report.string()}, {"LUMETRA_X11_HELPER", "1"}})) {
  }
  ~Opener() { end(); }
  Opener(const Opener&) = delete;
  Opener& operator=(const Opener&) = delete;

  /// What it said, waited for; empty when it ended without a word.
  std::string report() {
    std::string said;
    lumetra::testlib::waitUntil([&] {
      said = winapi::testsupport::contentOf(m_report);
      return !said.empty() || !m_child.running();
    });
    return said;
  }
  void end() {
    winapi::testsupport::writeWhole(m_report.string() + ".end", "exit");
    m_child.wait(20000);
  }

 private:
  fs::path m_report;
  ChildProcess m_child;
};

/// The display's private folders of this user in `temporary`.
std::vector<fs::path> meetingFolders(const fs::path& temporary) {
  std::vector<fs::path> found;
  const std::string prefix = "lumetra-" + std::to_string(getuid()) + "-";
  for (const auto& entry : fs::directory_iterator(temporary)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

std::string uniqueName(const char* what) {
  return std::string("lumetra-meeting-") + what + "-" + std::to_string(getpid());
}

/// A folder of the user's own in `temporary`, "lumetra-UID-" and `ending`, as the processes make
/// theirs: mode 0700.
fs::path ownFolder(const fs::path& temporary, const std::string& ending) {
  const fs::path folder = temporary / ("lumetra-" + std::to_string(getuid()) + "-" + ending);
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_all);
  return folder;
}

/// Names `text` on the root window as the folder of this user's earlier run, as another client.
void nameOnRoot(const std::string& text) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Atom property = XInternAtom(display, ("_LUMETRA_MEETING_FOLDER_U" + std::to_string(getuid())).c_str(), False);
  XChangeProperty(display, DefaultRootWindow(display), property, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  XCloseDisplay(display);
}

/// Holds every opening of a file in a folder, as a file system that does not answer holds it,
/// until `release`: through fanotify's permission events, which only root may ask for.
class HeldOpens {
 public:
  explicit HeldOpens(const fs::path& folder) {
    m_fd = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0 &&
        fanotify_mark(m_fd, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD, folder.c_str()) != 0) {
      close(m_fd);
      m_fd = -1;
    }
    m_error = m_fd < 0 ? errno : 0;
    if (m_fd >= 0) m_thread = std::thread([this] { answer(); });
  }
  ~HeldOpens() {
    if (m_fd < 0) return;
    m_ending = true;
    release();
    m_thread.join();
    close(m_fd);
    close(m_wake);
  }
  HeldOpens(const HeldOpens&) = delete;
  HeldOpens& operator=(const HeldOpens&) = delete;

  /// Why the folder's openings cannot be held here (a kernel without fanotify's permission
  /// events, a container that refuses them); empty when they can.
  std::string unavailable() const {
    return m_fd >= 0 ? std::string() : std::string("fanotify: ") + std::strerror(m_error);
  }
  /// Whether an opening waits now.
  bool waits() {
    std::lock_guard guard(m_lock);
    return !m_waiting.empty();
  }
  /// Lets every opening go, those that wait and those to come.
  void release() {
    m_released = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
  }

 private:
  void allow(int fd) {
    const fanotify_response response{fd, FAN_ALLOW};
    [[maybe_unused]] const ssize_t written = write(m_fd, &response, sizeof response);
    close(fd);
  }
  void answer() {
    alignas(fanotify_event_metadata) char buffer[4096];
    while (!m_ending) {
      pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if ((fds[1].revents & POLLIN) != 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(m_wake, &count, sizeof count);
      }
      if ((fds[0].revents & POLLIN) != 0) {
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        const auto* event = reinterpret_cast<const fanotify_event_metadata*>(buffer);
        for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
          std::lock_guard guard(m_lock);
          m_waiting.push_back(event->fd);
        }
      }
      if (m_released) {
        std::lock_guard guard(m_lock);
        for (int fd : m_waiting) allow(fd);
        m_waiting.clear();
      }
    }
  }

  int m_fd = -1;
  int m_error = 0;
  int m_wake = eventfd(0, EFD_CLOEXEC);
  std::atomic<bool> m_released{false};
  std::atomic<bool> m_ending{false};
  std::mutex m_lock;
  std::vector<int> m_waiting;
  std::thread m_thread;
};

TEST(X11Meeting, ProcessesWithoutAFolderMeetInOneTheDisplayNamesWhileAnyOfThemRuns) {
  if (!lumetra::testlib::Xvfb::running()) GTEST_SKIP() << lumetra::testlib::Xvfb::skipReason();
  TempDir talk;  // before the change of TMPDIR, where a TempDir is made
  winapi::testsupport::NoFolder none;
  const fs::path temporary = std::getenv("TMPDIR");
  const std::string name = uniqueName("once");

  std::vector<std::unique_ptr<Opener>> openers;
  for (int i = 0; i < 4; ++i) openers.push_back(std::make_unique<Opener>(talk, name, "opener" + std::to_string(i)));
  int made = 0;
  for (auto& opener : openers) {
    const std::string said = opener->report();
    EXPECT_TRUE(said == "new" || said == "existed") << said;
    made += said == "new" ? 1 : 0;
  }
  EXPECT_EQ(made, 1) << "processes started at once met in more than one place";
  const std::vector<fs::path> folders = meetingFolders(temporary);
  ASSERT_EQ(folders.size(), 1u);
  struct stat info {};
  ASSERT_EQ(lstat(folders.front().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_uid, getuid());
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folder is the user's alone";

  // Whichever ends first, a start meets those that still run; once none runs, the next one
  // meets no one.
  for (int i = 0; i < 3; ++i) {
    openers[i]->end();
    Opener late(talk, name, "late" + std::to_string(i));
    EXPECT_EQ(late.report(), "existed") << "a start after " << i + 1 << " ended";
  }
  openers[3]->end();
  Opener alone(talk, name, "alone");
  EXPECT_EQ(alone.report(), "new");
}

TEST(X11Meeting, AFolderAnotherClientNamesIsUsedOnlyWhenTheProcessesMadeItForTheUser) {
  if (!lumetra::testlib::Xvfb::running()) GTEST_SKIP() << lumetra::testlib::Xvfb::skipReason();
  TempDir talk;
  winapi::testsupport::NoFolder none;
  const fs::path temporary = std::getenv("TMPDIR");
  const std::string prefix = "lumetra-" + std::to_string(getuid()) + "-";
  Display* viewer = XOpenDisplay(nullptr);
  ASSERT_NE(viewer, nullptr);
  // The first selection of the row, owned by a window of this client.
  const Atom first = XInternAtom(viewer, ("_LUMETRA_MEETING_U" + std::to_string(getuid()) + "_S0").c_str(), False);
  const Atom property = XInternAtom(viewer, "_LUMETRA_MEETING_FOLDER", False);
  const ::Window window = XCreateSimpleWindow(viewer, DefaultRootWindow(viewer), 0, 0, 1, 1, 0, 0, 0);

  struct Planted {
    const char* what;
    fs::path folder;
    std::string text;  // what the property says, when not the folder's path
  };
  const fs::path target = temporary / "target";
  fs::create_directory(target);
  fs::permissions(target, fs::perms::owner_all);
  std::vector<Planted> planted = {
      {"a link to a folder of the user's", temporary / (prefix + "Linked"), ""},
      {"a folder others may enter", temporary / (prefix + "Opened"), ""},
      {"a folder of another name", temporary / "elsewhere", ""},
      {"a name that a NUL cuts short", target, target.string() + std::string(1, '\0') + "/" + prefix + "CutOff"}};
  fs::create_directory_symlink(target, planted[0].folder);
  fs::create_directory(planted[1].folder);
  fs::permissions(planted[1].folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directory(planted[2].folder);
  fs::permissions(planted[2].folder, fs::perms::owner_all);
  if (getuid() == 0) {
    planted.push_back({"another user's folder", temporary / (prefix + "Theirs"), ""});
    fs::create_directory(planted.back().folder);
    fs::permissions(planted.back().folder, fs::perms::owner_all);
    ASSERT_EQ(chown(planted.back().folder.c_str(), 4242, 4242), 0);
  }

  int round = 0;
  for (const Planted& plant : planted) {
    SCOPED_TRACE(plant.what);
    const std::string text = plant.text.empty() ? plant.folder.string() : plant.text;
    XChangeProperty(viewer, window, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XSetSelectionOwner(viewer, first, window, CurrentTime);
    XSync(viewer, False);
    ASSERT_EQ(XGetSelectionOwner(viewer, first), window);
    // The first process meets no one in the folder named, and the next one meets the first in a
    // folder of their own making.
    const std::string name = uniqueName(("planted" + std::to_string(round++)).c_str());
    Opener one(talk, name, "one" + std::to_string(round));
    EXPECT_EQ(one.report(), "new");
    Opener two(talk, name, "two" + std::to_string(round));
    EXPECT_EQ(two.report(), "existed");
    for (const fs::path& folder : {target, planted[1].folder, planted[2].folder}) {
      EXPECT_TRUE(fs::is_empty(folder)) << folder << " was used";
    }
    if (planted.size() > 4) {
      EXPECT_TRUE(fs::is_empty(planted[4].folder)) << "another user's folder was used";
    }
  }
  XCloseDisplay(viewer);
}

TEST(X11Meeting, AStartTouchesNoFileWhileItHoldsTheServer) {
  if (!lumetra::testlib::Xvfb::running()) GTEST_SKIP() << lumetra::testlib::Xvfb::skipReason();
  if (getuid() != 0) GTEST_SKIP() << "holding the openings of files (fanotify) needs root";
  TempDir talk;
  winapi::testsupport::NoFolder none;
  const fs::path temporary = std::getenv("TMPDIR");
  // The user's folder of an earlier run, which the root window names: a start checks it, and
  // every opening of a file in it waits until the test lets it go.
  const fs::path earlier = ownFolder(temporary, "Held01");
  ASSERT_NO_FATAL_FAILURE(nameOnRoot(earlier.string()));
  // Another client, which asks the server for an answer while the start waits.
  Display* asking = XOpenDisplay(nullptr);
  ASSERT_NE(asking, nullptr);
  HeldOpens held(earlier);
  if (!held.unavailable().empty()) GTEST_SKIP() << "openings cannot be held: " << held.unavailable();

  Opener one(talk, uniqueName("held"), "one");
  ASSERT_TRUE(lumetra::testlib::waitUntil([&] { return held.waits(); }, std::chrono::seconds(30)))
      << "the start opened no file in the folder named";
  std::atomic<bool> answered{false};
  std::thread asker([&] {
    XSync(asking, False);
    answered = true;
  });
  EXPECT_TRUE(lumetra::testlib::waitUntil([&] { return answered.load(); }, std::chrono::seconds(10)))
      << "the server answers no other client while a start waits on a file";
  held.release();
  asker.join();
  EXPECT_EQ(one.report(), "new");
  EXPECT_TRUE(fs::is_directory(earlier / "lumetra-windows")) << "the folder named was not taken";
  XCloseDisplay(asking);
}

TEST(X11Meeting, ANameANulCutsShortIsPassedOver) {
  if (!lumetra::testlib::Xvfb::running()) GTEST_SKIP() << lumetra::testlib::Xvfb::skipReason();
  TempDir talk;
  winapi::testsupport::NoFolder none;
  const fs::path temporary = std::getenv("TMPDIR");
  // A folder of the user's whose name begins one of the display's own: the root window names it
  // with NULs for the rest, six characters after the prefix as in the names the processes make,
  // so that the system would see the folder.
  const fs::path cut = ownFolder(temporary, "Cut");
  ASSERT_NO_FATAL_FAILURE(nameOnRoot(cut.string() + std::string(3, '\0')));

  const std::string name = uniqueName("cut");
  Opener one(talk, name, "one");
  EXPECT_EQ(one.report(), "new");
  Opener two(talk, name, "two");
  EXPECT_EQ(two.report(), "existed");
  // They met in a folder of their own making.
  std::vector<fs::path> made = meetingFolders(temporary);
  made.erase(std::remove(made.begin(), made.end(), cut), made.end());
  ASSERT_EQ(made.size(), 1u) << "the processes made no folder to meet in";
  EXPECT_TRUE(fs::is_directory(made.front() / "lumetra-windows"));
  EXPECT_TRUE(fs::is_empty(cut));
}

// Opens the mutex LUMETRA_MUTEX_NAME and reports to LUMETRA_MUTEX_REPORT whether it made it
// (winapi/testsupport/MutexHelper.h).
TEST(MeetingHelper, DISABLED_OpensAMutexUntilTold) { winapi::testsupport::openMutexUntilTold(false); }

}  // namespace
