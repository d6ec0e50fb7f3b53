// No folder for the processes of the user and display to meet in, for as long as the object
// lives: the runtime folder's parent is missing and a file stands where the private folder would
// be made, so this process and the children it starts meet at names of the abstract socket
// namespace. Both variables are put back as they were afterwards. Where the test may (as root),
// those names are a network namespace of its own meanwhile (NetworkOfItsOwn), so that tests run
// at once do not meet each other's processes there.
#pragma once

#include "testlib/TempDir.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace winapi::testsupport {

/// The calling thread, and the processes and threads it starts, in a network namespace of their
/// own for as long as the object lives, where the system lets it make one (as root): its names of
/// the abstract socket namespace and its list of sockets are then its own. Elsewhere nothing
/// changes.
class NetworkOfItsOwn {
 public:
  NetworkOfItsOwn() : m_before(open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC)) {
    if (m_before >= 0 && unshare(CLONE_NEWNET) != 0) {
      close(m_before);
      m_before = -1;
    }
  }
  ~NetworkOfItsOwn() {
    if (m_before >= 0) {
      setns(m_before, CLONE_NEWNET);
      close(m_before);
    }
  }
  NetworkOfItsOwn(const NetworkOfItsOwn&) = delete;
  NetworkOfItsOwn& operator=(const NetworkOfItsOwn&) = delete;

 private:
  int m_before;
};

class NoFolder {
 public:
  NoFolder() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* value = std::getenv(variable);
      m_had[m_count] = value != nullptr;
      m_saved[m_count++] = value != nullptr ? value : "";
    }
    std::ofstream(m_dir.path() / ("lumetra-" + std::to_string(getuid()))).put('\n');
    setenv("XDG_RUNTIME_DIR", (m_dir.path() / "gone" / "run").c_str(), 1);
    setenv("TMPDIR", m_dir.path().c_str(), 1);
  }
  ~NoFolder() {
    const char* variables[] = {"XDG_RUNTIME_DIR", "TMPDIR"};
    for (int i = 0; i < m_count; ++i) {
      if (m_had[i]) {
        setenv(variables[i], m_saved[i].c_str(), 1);
      } else {
        unsetenv(variables[i]);
      }
    }
  }
  NoFolder(const NoFolder&) = delete;
  NoFolder& operator=(const NoFolder&) = delete;

  /// Whether nothing was made where the folders would have been.
  bool nothingMade() const {
    return std::distance(std::filesystem::directory_iterator(m_dir.path()), std::filesystem::directory_iterator()) == 1;
  }

 private:
  NetworkOfItsOwn m_network;
  lumetra::testlib::TempDir m_dir;
  std::string m_saved[2];
  bool m_had[2] = {false, false};
  int m_count = 0;
};

}  // namespace winapi::testsupport
