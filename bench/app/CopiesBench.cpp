// app_copies_bench [RUNS]: how long a start of build/bin/lumetra takes beside other copies of it,
// under a private Xvfb: beside none and beside a stopped copy (SIGSTOP, as a debugger or a
// suspended job leaves it) until its own window shows, beside one and beside two running copies
// until it has handed over to one and ended. Each in the two ways copies meet: in a folder
// ($XDG_RUNTIME_DIR), and at names of the abstract socket namespace alone ($XDG_RUNTIME_DIR unset,
// $TMPDIR missing, so that neither the private folder nor the display's can be made).
//
// Each figure is measured from the moment this process starts the copy; a second X client sees
// its window mapped. The kinds alternate within each round; the table gives the median, the
// fastest and the slowest of RUNS rounds (default 5) after a warm-up round, and what the starts
// did: "window" for a start that showed its own window, "handed over" for one that ended without
// one. A start beside none or a stopped copy must show its window; beside running copies it must
// hand over.
#include "testlib/Process.h"
#include "testlib/TempDir.h"
#include "testlib/Xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lumetra::testlib::ChildProcess;
using lumetra::testlib::Environment;
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Lumetra v1.00";

// Windows of a copy that was killed may be gone before this client asks about them.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

/// The program's main windows on the screen, as a second X client sees them.
class MainWindows {
 public:
  MainWindows() : m_display(XOpenDisplay(nullptr)) {
    if (m_display != nullptr) XSetErrorHandler(&ignoreXError);
  }
  ~MainWindows() {
    if (m_display != nullptr) XCloseDisplay(m_display);
  }
  MainWindows(const MainWindows&) = delete;
  MainWindows& operator=(const MainWindows&) = delete;

  bool open() const { return m_display != nullptr; }

  size_t count() const {
    const Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
      return 0;
    }
    size_t found = 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(m_display, children[i], &attributes) ||
          attributes.map_state != IsViewable) {
        continue;
      }
      Atom type;
      int format;
      unsigned long items, after;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(m_display, children[i], name, 0, 64, False, utf8, &type, &format,
                             &items, &after, &data) == Success &&
          data != nullptr) {
        found += std::string(reinterpret_cast<char*>(data), items) == kTitle ? 1 : 0;
      }
      if (data != nullptr) XFree(data);
    }
    if (children != nullptr) XFree(children);
    return found;
  }

 private:
  Display* m_display;
};

/// Waits at most `limit` for `done`, looking every 2 ms; whether it came.
template <typename Condition>
bool waitFor(Condition done, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

/// One way for copies to meet: the environment that leads them there.
struct Mode {
  const char* title;
  Environment environment;
  fs::path runtime;  // the runtime folder; empty without one
};

/// Whether a start holds the claim to be the running copy: the claim's file reads '1' in the
/// display's folder, or a socket holds an owner name of the claim without one.
bool claimHeld(const Mode& mode) {
  std::error_code error;
  if (!mode.runtime.empty()) {
    for (auto it = fs::recursive_directory_iterator(mode.runtime, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (it->path().extension() != ".mutex") continue;
      std::ifstream in(it->path(), std::ios::binary);
      if (in.get() == '1') return true;
    }
    return false;
  }
  std::ifstream list("/proc/net/unix");
  const std::string owner = "@lumetra-" + std::to_string(getuid()) + "/";
  std::string line;
  while (std::getline(list, line)) {
    if (line.find(owner) != std::string::npos && line.find("Instance") != std::string::npos &&
        line.find(".owner.") != std::string::npos) {
      return true;
    }
  }
  return false;
}

/// What one timed start did, and when.
struct Outcome {
  double ms = 0;
  bool window = false;   // it showed its own window
  bool ended = false;    // it ended (handed over)
  bool prepared = true;  // the copies beside it were as the kind wants
};

class Bench {
 public:
  Bench(std::string program, MainWindows& screen)
      : m_program(std::move(program)), m_screen(screen) {}

  /// A start beside `running` running copies and `stopped` stopped ones.
  Outcome measure(const Mode& mode, int running, int stopped) {
    std::vector<ChildProcess> copies;
    Outcome outcome;
    // A copy is stopped only once its start is over (its claim ended), as a copy the user works
    // with; a second running copy starts while the first is stopped, and the first goes on after.
    for (int i = 0; i < running + stopped; ++i) {
      if (i == 1 && running == 2) copies.front().freeze();
      outcome.prepared = outcome.prepared && startAndSettle(mode, &copies, i + 1);
      if (i == 1 && running == 2) copies.front().thaw();
    }
    for (int i = running; i < running + stopped; ++i) copies[static_cast<size_t>(i)].freeze();
    if (running == 2) {
      // The first copy, going on, answers again before the timed start looks.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const size_t before = m_screen.count();
    outcome.prepared = outcome.prepared && before == static_cast<size_t>(running + stopped);
    const auto began = Clock::now();
    ChildProcess start({m_program}, mode.environment, true);
    waitFor(
        [&] {
          outcome.window = m_screen.count() > before;
          outcome.ended = !start.running();
          return outcome.window || outcome.ended;
        },
        std::chrono::seconds(60));
    outcome.ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    start.kill();
    for (ChildProcess& copy : copies) copy.kill();
    waitFor([&] { return m_screen.count() == 0; }, std::chrono::seconds(10));
    return outcome;
  }

 private:
  /// Starts a copy and waits until `windows` main windows show and no start holds the claim.
  bool startAndSettle(const Mode& mode, std::vector<ChildProcess>* copies, size_t windows) {
    copies->emplace_back(std::vector<std::string>{m_program}, mode.environment, true);
    return waitFor([&] { return m_screen.count() >= windows && !claimHeld(mode); },
                   std::chrono::seconds(30));
  }

  std::string m_program;
  MainWindows& m_screen;
};

/// The kinds of start, in the order of the table.
struct Kind {
  const char* title;
  int running;
  int stopped;
  bool wantsWindow;
};
const Kind kKinds[] = {{"beside none", 0, 0, true},
                       {"beside one", 1, 0, false},
                       {"beside two", 2, 0, false},
                       {"beside a stopped one", 0, 1, true}};

void printRow(const Kind& kind, const std::vector<Outcome>& outcomes) {
  std::vector<double> times;
  int windows = 0, ended = 0, unprepared = 0;
  for (const Outcome& outcome : outcomes) {
    times.push_back(outcome.ms);
    windows += outcome.window ? 1 : 0;
    ended += outcome.ended && !outcome.window ? 1 : 0;
    unprepared += outcome.prepared ? 0 : 1;
  }
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  const double median = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  std::printf("  %-22s %8.0f %8.0f %8.0f   %d window, %d handed over%s", kind.title, median,
              times.front(), times.back(), windows, ended,
              (kind.wantsWindow ? windows : ended) == static_cast<int>(n) ? "" : "  (WRONG)");
  if (unprepared != 0) std::printf("  (%d rounds without the copies wanted)", unprepared);
  std::printf("\n");
}

/// The load averages over 1, 5 and 15 minutes, and the end of the line.
void printLoad() {
  std::ifstream in("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  in >> one >> five >> fifteen;
  std::printf("%.2f %.2f %.2f\n", one, five, fifteen);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string program = lumetra::testlib::besideSelf("lumetra").string();
  if (!lumetra::testlib::Xvfb::start()) {
    std::printf("no figures: %s\n", lumetra::testlib::Xvfb::skipReason().c_str());
    return 1;
  }
  MainWindows screen;
  if (!screen.open()) {
    std::printf("no figures: this process could not open the Xvfb display\n");
    return 1;
  }
  lumetra::testlib::TempDir folder;
  const fs::path runtime = folder.file("run");
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  fs::create_directories(folder.file("tmp"));
  // Each mode sets the runtime folder itself: unset, it must stay unset in the copies.
  unsetenv("XDG_RUNTIME_DIR");
  const Environment common = {{"LUMETRA_REGISTRY", folder.file("registry.sqlite3").string()},
                              {"LANG", "en_US.UTF-8"}};
  Mode inFolder{"in a folder", common, runtime};
  inFolder.environment.push_back({"XDG_RUNTIME_DIR", runtime.string()});
  inFolder.environment.push_back({"TMPDIR", folder.file("tmp").string()});
  Mode atNames{"at abstract names", common, {}};
  atNames.environment.push_back({"TMPDIR", folder.file("missing").string()});

  std::printf(
      "A start of build/bin/lumetra beside other copies, under Xvfb: ms from the start to\n"
      "its window (beside none, beside a stopped copy) or to its end after the hand-over\n"
      "(beside running copies); median, fastest and slowest of %d rounds after a warm-up.\n"
      "Load average at the start: ",
      runs);
  printLoad();
  Bench bench(program, screen);
  for (const Mode* mode : {&inFolder, &atNames}) {
    std::map<const Kind*, std::vector<Outcome>> outcomes;
    for (int round = -1; round < runs; ++round) {
      for (const Kind& kind : kKinds) {
        const Outcome outcome = bench.measure(*mode, kind.running, kind.stopped);
        if (round >= 0) outcomes[&kind].push_back(outcome);
      }
    }
    std::printf("%s:\n  %-22s %8s %8s %8s\n", mode->title, "", "median", "fastest", "slowest");
    for (const Kind& kind : kKinds) printRow(kind, outcomes[&kind]);
  }
  std::printf("Load average at the end: ");
  printLoad();
  return 0;
}
