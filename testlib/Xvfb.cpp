// Xvfb started for a test process and ended with it.
#include "testlib/Xvfb.h"

#include "testlib/Wait.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <utility>

namespace lumetra::testlib {

namespace {
pid_t s_pid = 0;
std::string s_display;
std::string s_reason = "Xvfb was not started";
std::once_flag s_once;
std::string s_screen = "1024x768x24";

// The process the lock file of display NUMBER names, or 0: the server writes its pid there as text.
pid_t lockHolder(const std::string& number) {
  std::ifstream lock("/tmp/.X" + number + "-lock");
  long pid = 0;
  return lock >> pid ? static_cast<pid_t>(pid) : 0;
}

// Starts Xvfb on a free display with the screen `screen`, resetting when its last client leaves
// unless `noReset`: its process id and display number, or 0 and an empty number when it did not
// start.
std::pair<pid_t, std::string> startServer(const std::string& screen, bool noReset) {
  int fds[2];
  if (pipe(fds) != 0) return {0, ""};
  pid_t pid = fork();
  if (pid == 0) {
    // The server ends with this test process: the layer keeps its connection open to the end,
    // and Xlib ends any process whose server goes away first.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", noReset ? "-noreset" : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (pid > 0 && poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty() && pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  return {number.empty() ? 0 : pid, number};
}

void launch() {
  const auto [pid, number] = startServer(s_screen, true);
  if (pid == 0) {
    s_reason = "Xvfb is not installed or did not start (script/bootstrap installs it)";
    return;
  }
  s_pid = pid;
  s_display = number;
  static bool endsWithProcess = false;
  if (!endsWithProcess) {
    endsWithProcess = true;
    std::atexit([] {
      if (s_pid <= 0) return;
      kill(s_pid, SIGTERM);
      // A server a test froze ends only once it runs again.
      kill(s_pid, SIGCONT);
      // A server that does not end on its own within 5 s is killed: it holds the output pipe
      // CTest reads, so a hung server would keep a passed test running until its time-out.
      if (waitUntil([] { return waitpid(s_pid, nullptr, WNOHANG) == s_pid; },
                    std::chrono::seconds(5))) {
        return;
      }
      kill(s_pid, SIGKILL);
      waitpid(s_pid, nullptr, 0);
    });
  }
  std::string display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);
  setenv("LUMETRA_DISPLAY", "x11", 1);
}
}  // namespace

void Xvfb::setScreenSize(int width, int height) {
  s_screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
}

bool Xvfb::start() {
  std::call_once(s_once, launch);
  return running();
}

bool Xvfb::running() { return s_pid > 0; }

void Xvfb::kill() {
  if (s_pid <= 0) return;
  ::kill(s_pid, SIGKILL);
  waitpid(s_pid, nullptr, 0);
  // A killed server leaves its lock file and socket behind; the next one needs neither. Another
  // test's server may already have taken the number over (a server clears a dead one's lock), so
  // they go only while the lock still names the killed server.
  if (lockHolder(s_display) == s_pid) {
    unlink(("/tmp/.X" + s_display + "-lock").c_str());
    unlink(("/tmp/.X11-unix/X" + s_display).c_str());
  }
  s_pid = 0;
  s_reason = "Xvfb was ended by the test";
}

bool Xvfb::restart() {
  std::call_once(s_once, [] {});
  kill();
  launch();
  return running();
}

int Xvfb::pid() { return static_cast<int>(s_pid); }

std::string Xvfb::skipReason() { return s_reason; }

ResettingXvfb::ResettingXvfb() {
  const auto [pid, number] = startServer("1024x768x24", false);
  m_pid = pid;
  if (pid != 0) m_display = ":" + number;
}

ResettingXvfb::~ResettingXvfb() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}

}  // namespace lumetra::testlib
