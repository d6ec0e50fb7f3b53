// The window manager a test run asks for, on the test process's Xvfb.
#include "testlib/WindowManager.h"

#include "testlib/TempDir.h"
#include "testlib/Wait.h"
#include "testlib/X11Windows.h"
#include "testlib/Xvfb.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace lumetra::testlib {

namespace {

std::once_flag s_once;
bool s_started = false;
std::string s_name;
std::string s_failure;
// The probe's connection, open until the process ends (see launch()); held here so that a leak
// checker finds it in use (volatile, so that the compiler keeps a store nothing reads).
Display* volatile s_probeConnection = nullptr;
// A desktop manager's private home, and the processes that use it: ended, and the folder removed,
// as the test process ends (see desktopSession()).
TempDir* s_home = nullptr;
// The folder of the session bus's socket, removed as the test process ends: a bus that listens in
// the system's temporary folder leaves its socket there when it is killed, one for every test run
// under a manager.
TempDir* s_busFolder = nullptr;
pid_t s_sessionBus = 0;
pid_t s_sessionManager = 0;

/// Starts argv[0] (from PATH) with `additions` on top of this process's environment, its output
/// thrown away and `keep` (when not -1) left open; the child ends with this process, and leads a
/// process group of its own when `group` is set. Everything the child needs is built before the
/// fork.
pid_t spawn(const std::vector<std::string>& argv,
            const std::vector<std::pair<std::string, std::string>>& additions, int keep = -1,
            bool group = false) {
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    for (const auto& [key, value] : additions) {
      replaced = replaced || std::strncmp(*e, (key + "=").c_str(), key.size() + 1) == 0;
    }
    if (!replaced) entries.emplace_back(*e);
  }
  for (const auto& [key, value] : additions) entries.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (std::string& arg : copy) args.push_back(arg.data());
  args.push_back(nullptr);
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (group) setpgid(0, 0);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    // The child keeps no other descriptor of the test process open.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != keep) close(fd);
    }
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  if (quiet >= 0) close(quiet);
  return pid;
}

/// A session bus for the manager alone (xfwm4's settings daemon is started on it; mutter and KWin
/// publish their interfaces on it and start what they need through it), with `additions` in the
/// environment of what it starts. Returns its address, or an empty text; its process id goes to
/// `busPid`, and then it leads a process group that holds the services it starts.
std::string startSessionBus(const std::vector<std::pair<std::string, std::string>>& additions = {},
                            pid_t* busPid = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const std::string fd = std::to_string(fds[1]);
  s_busFolder = new TempDir;
  // Registered before the end of a desktop's session (desktopSession()), so this runs after it has
  // killed the bus.
  std::atexit([] {
    delete s_busFolder;
    s_busFolder = nullptr;
  });
  const pid_t pid =
      spawn({"dbus-daemon", "--session", "--nofork",
             "--address=unix:dir=" + s_busFolder->path().string(), "--print-address=" + fd},
            additions, fds[1], busPid != nullptr);
  close(fds[1]);
  if (busPid != nullptr) *busPid = pid;
  std::string address;
  pollfd p{fds[0], POLLIN, 0};
  while (pid > 0 && poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    address.push_back(c);
  }
  close(fds[0]);
  return address;
}

/// The environment of a desktop's own manager (mutter, KWin): a home, configuration, cache and
/// run-time folder of its own, new for each test process, so that it starts with the settings a
/// new user has and two tests' managers never share a configuration file; and a session bus of
/// its own, so that it neither meets the bus of the desktop the tests are run from nor another
/// test's manager. Empty when the bus did not start.
std::vector<std::pair<std::string, std::string>> desktopSession() {
  s_home = new TempDir;
  const std::filesystem::path home = s_home->path();
  std::error_code error;
  for (const char* folder : {".config", ".cache", ".local/share", "runtime"}) {
    std::filesystem::create_directories(home / folder, error);
  }
  // The run-time folder must be the user's alone, or the libraries refuse it.
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
  std::vector<std::pair<std::string, std::string>> environment = {
      {"HOME", home.string()},
      {"XDG_CONFIG_HOME", (home / ".config").string()},
      {"XDG_CACHE_HOME", (home / ".cache").string()},
      {"XDG_DATA_HOME", (home / ".local/share").string()},
      {"XDG_RUNTIME_DIR", (home / "runtime").string()},
      // The accessibility bridges would start a bus of their own.
      {"NO_AT_BRIDGE", "1"},
      {"GTK_A11Y", "none"}};
  const std::string address = startSessionBus(environment, &s_sessionBus);
  // Registered after Xvfb's own end (the server starts first), so this runs before it. The
  // processes are killed, not asked to end: nothing of theirs is worth keeping, and a manager that
  // saved its settings on the way out would write into a folder being removed. The bus goes with
  // its group, which holds the services it started for the manager (KWin's shortcut daemon).
  std::atexit([] {
    if (s_sessionManager > 0) kill(s_sessionManager, SIGKILL);
    if (s_sessionBus > 0) kill(-s_sessionBus, SIGKILL);
    if (s_sessionManager > 0) waitpid(s_sessionManager, nullptr, 0);
    if (s_sessionBus > 0) waitpid(s_sessionBus, nullptr, 0);
    delete s_home;
    s_home = nullptr;
  });
  if (address.empty()) return {};
  environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", address);
  return environment;
}

/// Whether a manager runs on the display and manages new windows: it owns WM_S0, and a window of
/// ours mapped since has been given WM_STATE. A manager takes the selection a moment before it
/// redirects maps and frames the windows already there, so a window mapped in that moment stays
/// unmanaged: the probe is mapped again every second until it is managed.
bool managing(Display* display, Window probe, int& turns) {
  if (XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) == None) return false;
  if (turns++ % 50 == 0) {
    XUnmapWindow(display, probe);
    XMapWindow(display, probe);
    XSync(display, False);
  }
  return isManaged(display, probe);
}

void launch() {
  const char* chosen = std::getenv("LUMETRA_TEST_WM");
  if (chosen == nullptr || *chosen == '\0') {
    s_started = true;
    return;
  }
  const std::string name = chosen;
  if (!Xvfb::running()) {
    s_failure = "no Xvfb for " + name + ": " + Xvfb::skipReason();
    return;
  }
  std::vector<std::string> argv;
  std::vector<std::pair<std::string, std::string>> environment;
  if (name == "openbox") {
    argv = {"openbox", "--sm-disable"};
  } else if (name == "jwm") {
    argv = {"jwm"};
  } else if (name == "xfwm4") {
    const std::string bus = startSessionBus();
    if (bus.empty()) {
      s_failure = "xfwm4 needs a session bus and dbus-daemon did not start one";
      return;
    }
    argv = {"xfwm4", "--compositor=off", "--sm-client-disable"};
    // The accessibility bridge would start a bus of its own in the home folder.
    environment = {{"DBUS_SESSION_BUS_ADDRESS", bus}, {"NO_AT_BRIDGE", "1"}, {"GTK_A11Y", "none"}};
  } else if (name == "mutter" || name == "kwin") {
    environment = desktopSession();
    if (environment.empty()) {
      s_failure = name + " needs a session bus and dbus-daemon did not start one";
      return;
    }
    if (name == "mutter") {
      // GNOME's manager on its own, outside a GNOME session; its settings are the schemas'
      // defaults, held in memory, as a new user has them.
      argv = {"mutter", "--x11", "--replace", "--sm-disable"};
      environment.emplace_back("GSETTINGS_BACKEND", "memory");
    } else {
      // KDE's manager, without compositing.
      argv = {"kwin_x11", "--replace"};
      environment.emplace_back("KWIN_COMPOSE", "N");
      environment.emplace_back("QT_QPA_PLATFORM", "xcb");
    }
  } else {
    s_failure = "LUMETRA_TEST_WM names no window manager the tests know: " + name;
    return;
  }
  const pid_t pid = spawn(argv, environment);
  if (s_home != nullptr) s_sessionManager = pid;
  Display* display = XOpenDisplay(nullptr);
  if (pid <= 0 || display == nullptr) {
    s_failure = "could not start " + name;
    if (display != nullptr) XCloseDisplay(display);
    return;
  }
  const Window probe =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  // A manager takes the screen within a second; the bound is for a loaded machine.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool up = false;
  int status = 0, turns = 0;
  while (!(up = managing(display, probe, turns)) && std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Every manager here frames a plain window with a title bar. One that does not is missing a part
  // (KWin without its decoration plugin draws none) and would not meet the program as a user's
  // does.
  const bool framed = up && waitUntil(
                                [&] {
                                  const ScreenBox box = visibleFrame(display, probe);
                                  return box.bottom - box.top > 10;
                                },
                                std::chrono::seconds(10));
  // The manager lets the probe go when it is destroyed: it takes its frame away and gives the
  // focus to another window, or to one of its own. A loaded manager does that late, and would then
  // take the focus from the first window a test shows: the start ends when the frame is gone.
  const ::Window frame = up ? frameOf(display, probe) : None;
  XDestroyWindow(display, probe);
  XSync(display, False);
  if (frame != None && frame != probe) {
    waitUntil([&] { return !isMapped(display, frame); }, std::chrono::seconds(10));
  }
  s_probeConnection = display;
  // The connection stays open until the process ends. Closed, its ids would be free for the next
  // client, whose first window would take the probe's id while the manager may not yet have let
  // the probe go: xfwm4 on a loaded machine then put that window into the probe's frame, at the
  // probe's place.
  if (!up) {
    s_failure = name + " did not take the screen (is it installed? script/bootstrap installs it)";
    return;
  }
  if (!framed) {
    s_failure = name + " draws no frame around a window (are its decorations installed? " +
                "script/bootstrap installs them)";
    return;
  }
  s_name = name;
  s_started = true;
}

}  // namespace

bool WindowManager::start() {
  std::call_once(s_once, launch);
  return s_started;
}

std::string WindowManager::name() { return s_name; }

std::string WindowManager::failure() { return s_failure; }

}  // namespace lumetra::testlib
