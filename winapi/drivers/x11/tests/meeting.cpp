// The X display as the meeting place of a user's processes where neither the runtime folder nor
// the private folder of $TMPDIR can be used: processes started at once meet in one folder the
// display names, while any of them runs, a folder another client names is used only when it is
// one the processes made, of the user's own, and no other client waits on a file in $TMPDIR that
// a start looks at, checks or makes. Whether processes meet shows in a named mutex: only the first
// of those that meet makes it. Runs under the Xvfb that x11.cpp starts.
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
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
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

/// Holds each call that names a file in a folder (an opening, a look at a file, a creation, a
/// removal, a read of a folder's entries) made by the processes started through `start`, one at a
/// time, as a file system that does not answer holds it, until another client of the display has
/// had an answer from the server: a call made while its process holds the server shows, where
/// every client would wait on that file system. Through seccomp's notification of the calls to a
/// listener, which only root may set up here. fanotify would not do: it holds openings and reads
/// only, tells of a creation only after it, and of a look at a file (stat) never.
class HeldFileCalls {
 public:
  explicit HeldFileCalls(const fs::path& folder) : m_folder(fs::weakly_canonical(folder).string()) {
    m_asking = XOpenDisplay(nullptr);
    if (m_asking == nullptr) {
      m_unavailable = "no display";
      return;
    }
    seccomp_notif_sizes sizes{};
    if (calls().empty()) {
      m_unavailable = "the calls are known here for x86-64 only";
    } else if (syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0) {
      m_unavailable = std::string("seccomp: ") + std::strerror(errno);
      return;
    }
    m_sizes = sizes;
  }
  ~HeldFileCalls() {
    if (m_supervisor.joinable()) {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
      m_supervisor.join();
    }
    if (m_listener >= 0) close(m_listener);
    close(m_wake);
    if (m_asking != nullptr) XCloseDisplay(m_asking);
  }
  HeldFileCalls(const HeldFileCalls&) = delete;
  HeldFileCalls& operator=(const HeldFileCalls&) = delete;

  /// Why calls cannot be held here (a kernel or a container without seccomp's notifications);
  /// empty when they can.
  std::string unavailable() const { return m_unavailable; }

  /// What `start` makes, made on a thread of its own whose calls, and those of the processes it
  /// starts, are held from then on. Null when they cannot be held (`unavailable` says why).
  template <typename Start>
  auto startHeld(Start start) -> decltype(start()) {
    decltype(start()) made{};
    // The thread that answers the calls is not started from the one whose calls are held, which
    // passes that on to every thread and process it starts: it would wait on itself.
    std::promise<int> listening;
    m_supervisor = std::thread([this, listener = listening.get_future()]() mutable {
      m_listener = listener.get();
      if (m_listener >= 0) supervise();
    });
    std::thread starting([&] {
      const int listener = listenToCalls();
      if (listener < 0) m_unavailable = std::string("seccomp: ") + std::strerror(errno);
      listening.set_value(listener);
      if (listener >= 0) made = start();
    });
    starting.join();
    return made;
  }

  /// The files named by the calls held so far, one a line.
  std::string held() const {
    std::lock_guard guard(m_lock);
    return m_held;
  }
  /// The calls held while the server answered no other client, one a line.
  std::string holdingTheServer() const {
    std::lock_guard guard(m_lock);
    return m_holding;
  }

 private:
  /// A call's number, and the arguments that name its file: a folder's descriptor (-1: the
  /// working folder) and a path (-1: none, the descriptor names the file), twice for a move.
  struct Call {
    long number;
    int folder;
    int path;
    int secondFolder = -1;
    int secondPath = -1;
  };

  static const std::vector<Call>& calls() {
#ifdef __x86_64__
    static const std::vector<Call> all = {
        {SYS_open, -1, 0},          {SYS_openat, 0, 1},          {SYS_stat, -1, 0},       {SYS_lstat, -1, 0},
        {SYS_newfstatat, 0, 1},     {SYS_statx, 0, 1},           {SYS_access, -1, 0},     {SYS_faccessat, 0, 1},
        {SYS_mkdir, -1, 0},         {SYS_mkdirat, 0, 1},         {SYS_rmdir, -1, 0},      {SYS_unlink, -1, 0},
        {SYS_unlinkat, 0, 1},       {SYS_readlink, -1, 0},       {SYS_readlinkat, 0, 1},  {SYS_rename, -1, 0, -1, 1},
        {SYS_renameat, 0, 1, 2, 3}, {SYS_renameat2, 0, 1, 2, 3}, {SYS_getdents64, 0, -1}, {SYS_chmod, -1, 0},
        {SYS_fchmodat, 0, 1},
#ifdef SYS_openat2
        {SYS_openat2, 0, 1},
#endif
#ifdef SYS_faccessat2
        {SYS_faccessat2, 0, 1},
#endif
    };
#else
    static const std::vector<Call> all;
#endif
    return all;
  }

  // Sends every call of `calls` made by the calling thread, and by the processes it starts from
  // then on, to the listener it returns; -1 when the system will not.
  static int listenToCalls() {
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    const auto count = static_cast<uint8_t>(calls().size());
    for (uint8_t i = 0; i < count; ++i) {
      // To the notification after the remaining comparisons and the allowing return.
      program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(calls()[i].number),
                                 static_cast<uint8_t>(count - i), 0));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return static_cast<int>(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
  }

  // The text at `address` in the memory of the process `pid`, up to its NUL.
  static std::string textOf(pid_t pid, __u64 address) {
    std::string text;
    const int memory = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (memory < 0) return text;
    char part[256];
    for (;;) {
      // Up to the end of the page at most: the next one may not be mapped.
      const size_t size = std::min<uint64_t>(sizeof part, 4096 - (address + text.size()) % 4096);
      const ssize_t got = pread(memory, part, size, static_cast<off_t>(address + text.size()));
      if (got <= 0) break;
      const char* end = static_cast<const char*>(std::memchr(part, '\0', static_cast<size_t>(got)));
      text.append(part, end != nullptr ? static_cast<size_t>(end - part) : static_cast<size_t>(got));
      if (end != nullptr || text.size() >= 4096) break;
    }
    close(memory);
    return text;
  }

  // The file that the descriptor `folder` (-1: the working folder) and the path at `path` of the
  // thread `tid` name.
  static std::string fileOf(pid_t tid, const __u64* args, int folder, int path) {
    const std::string named = path >= 0 ? textOf(tid, args[path]) : std::string();
    if (!named.empty() && named[0] == '/') return named;
    const int fd = folder >= 0 ? static_cast<int>(args[folder]) : AT_FDCWD;
    const std::string proc = "/proc/" + std::to_string(tid);
    std::error_code error;
    const fs::path base = fs::read_symlink(fd == AT_FDCWD ? proc + "/cwd" : proc + "/fd/" + std::to_string(fd), error);
    if (error) return named;
    return named.empty() ? base.string() : (base / named).string();
  }

  bool inFolder(const std::string& file) const { return file == m_folder || file.rfind(m_folder + "/", 0) == 0; }

  // Whether the server answers another client within ten seconds.
  bool serverAnswers() {
    auto answered = std::async(std::launch::async, [this] { XSync(m_asking, False); });
    const bool inTime = answered.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    m_answering = std::move(answered);
    return inTime;
  }

  void supervise() {
    std::vector<char> asked(m_sizes.seccomp_notif), answer(m_sizes.seccomp_notif_resp);
    for (;;) {
      pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if ((fds[1].revents & POLLIN) != 0) return;
      if ((fds[0].revents & POLLIN) == 0) {
        // No process makes calls through the listener any more.
        if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) return;
        continue;
      }
      std::fill(asked.begin(), asked.end(), 0);
      auto* call = reinterpret_cast<seccomp_notif*>(asked.data());
      if (ioctl(m_listener, SECCOMP_IOCTL_NOTIF_RECV, call) != 0) continue;
      const pid_t tid = static_cast<pid_t>(call->pid);
      std::vector<std::string> files;
      for (const Call& each : calls()) {
        if (each.number != call->data.nr) continue;
        files.push_back(fileOf(tid, call->data.args, each.folder, each.path));
        if (each.secondPath >= 0) files.push_back(fileOf(tid, call->data.args, each.secondFolder, each.secondPath));
      }
      for (const std::string& file : files) {
        if (!inFolder(file)) continue;
        const std::string line =
            "call " + std::to_string(call->data.nr) + " by " + std::to_string(tid) + ": " + file + "\n";
        // Once a call has held the server, the others go on at once: the case has failed, and
        // each would hold it as long again.
        const bool answers = !holdingTheServer().empty() || serverAnswers();
        std::lock_guard guard(m_lock);
        m_held += line;
        if (!answers) m_holding += line;
        break;
      }
      std::fill(answer.begin(), answer.end(), 0);
      auto* response = reinterpret_cast<seccomp_notif_resp*>(answer.data());
      response->id = call->id;
      response->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      ioctl(m_listener, SECCOMP_IOCTL_NOTIF_SEND, response);
      // The server answers once the call goes on and its process lets the server go.
      if (m_answering.valid()) m_answering.get();
    }
  }

  std::string m_folder;
  Display* m_asking = nullptr;
  std::string m_unavailable;
  seccomp_notif_sizes m_sizes{};
  int m_listener = -1;
  int m_wake = eventfd(0, EFD_CLOEXEC);
  std::thread m_supervisor;
  std::future<void> m_answering;
  mutable std::mutex m_lock;
  std::string m_held;
  std::string m_holding;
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
  if (getuid() != 0) GTEST_SKIP() << "holding the calls of a process (seccomp) needs root here";
  TempDir talk;
  // Every call of a start that names a file in $TMPDIR (the folder itself, the folders in it and
  // what they hold) waits until another client has had an answer from the server.
  auto startHeld = [&](const char* id, const std::string& expected) {
    SCOPED_TRACE(id);
    const fs::path temporary = std::getenv("TMPDIR");
    HeldFileCalls held(temporary);
    if (!held.unavailable().empty()) GTEST_SKIP() << "calls cannot be held: " << held.unavailable();
    std::unique_ptr<Opener> opener = held.startHeld([&] { return std::make_unique<Opener>(talk, uniqueName(id), id); });
    if (!held.unavailable().empty()) GTEST_SKIP() << "calls cannot be held: " << held.unavailable();
    EXPECT_EQ(opener->report(), "new");
    opener.reset();
    EXPECT_EQ(held.holdingTheServer(), "") << "the start held the server while it waited on these calls";
    EXPECT_NE(held.held().find(expected), std::string::npos) << "no call named " << expected << ":\n" << held.held();
  };
  {
    // Nothing is named: the start looks at $TMPDIR for a folder of an earlier run and makes one.
    winapi::testsupport::NoFolder none;
    const std::string temporary = fs::weakly_canonical(std::getenv("TMPDIR")).string();
    startHeld("made", ": " + temporary + "/lumetra-" + std::to_string(getuid()) + "-");
  }
  {
    // The root window names the user's folder of an earlier run: the start checks it.
    winapi::testsupport::NoFolder none;
    const fs::path earlier = fs::weakly_canonical(ownFolder(std::getenv("TMPDIR"), "Held01"));
    ASSERT_NO_FATAL_FAILURE(nameOnRoot(earlier.string()));
    startHeld("named", ": " + earlier.string() + "\n");
    EXPECT_TRUE(fs::is_directory(earlier / "lumetra-windows")) << "the folder named was not taken";
  }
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
