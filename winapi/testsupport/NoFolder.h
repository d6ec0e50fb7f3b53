// No folder for the processes of the user and display to meet in, for as long as the object
// lives: the runtime folder's parent is missing and a file stands where the private folder would
// be made, so this process and the children it starts meet at names of the abstract socket
// namespace. Both variables are put back as they were afterwards.
#pragma once

#include "testlib/TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace winapi::testsupport {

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
  lumetra::testlib::TempDir m_dir;
  std::string m_saved[2];
  bool m_had[2] = {false, false};
  int m_count = 0;
};

}  // namespace winapi::testsupport
