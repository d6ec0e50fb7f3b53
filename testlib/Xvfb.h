// A private X server for the tests that run against X11: one Xvfb per test process, and a second
// one for a test that needs a server that resets.
#pragma once

#include <string>

namespace lumetra::testlib {

/// Starts Xvfb on a free display (1024 x 768 x 24 unless `setScreenSize` says otherwise, no TCP,
/// no reset when its last client leaves) the first time it is called, and points DISPLAY at it
/// with LUMETRA_DISPLAY=x11, so the layer and a second client in the test both reach it. The server
/// ends with the test process. Tests call `start` from a global test environment and skip with
/// `skipReason` when it is not `running`.
class Xvfb {
 public:
  /// The screen of the servers started from now on: 1024 x 768 unless a test asks for another
  /// before its server starts (the server cannot grow its screen later).
  static void setScreenSize(int width, int height);
  static bool start();
  static bool running();
  static std::string skipReason();

  /// Ends the server as a crash would (SIGKILL) and waits for its end; every client loses its
  /// connection. The next `restart` starts a new server on another display.
  static void kill();
  /// Ends the server if it runs and starts a new one, pointing DISPLAY at it.
  static bool restart();
  /// The server's process id; 0 while none runs.
  static int pid();
};

/// A second server of a test's own, besides the one above and ended with the object, that resets
/// when its last client leaves, as Xvfb does by default and as an X session started by xinit
/// does: what the clients left on it, the root window's properties included, goes then.
class ResettingXvfb {
 public:
  ResettingXvfb();
  ~ResettingXvfb();
  ResettingXvfb(const ResettingXvfb&) = delete;
  ResettingXvfb& operator=(const ResettingXvfb&) = delete;

  /// Whether it runs; it does not where Xvfb is not installed.
  bool running() const { return m_pid > 0; }
  /// DISPLAY's value for it.
  const std::string& display() const { return m_display; }

 private:
  int m_pid = 0;
  std::string m_display;
};

}  // namespace lumetra::testlib
