// The helper process of the tests of named mutexes that processes share: it opens or takes the
// mutex its environment names, says what it found in a file, and ends when another file tells
// it to, so a test sees from outside which processes met at one mutex.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "testlib/Wait.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace winapi::testsupport {

/// The whole content of a file; empty when it cannot be read.
inline std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Writes `text` aside and renames it, so another process never reads half of it.
inline void writeWhole(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path aside = path.string() + ".part";
  std::ofstream(aside, std::ios::binary) << text;
  std::filesystem::rename(aside, path);
}

/// Opens the mutex LUMETRA_MUTEX_NAME, with `take` as its initial owner (waiting for it when the
/// name was open already), and writes what it found to the file LUMETRA_MUTEX_REPORT: "new", or
/// "existed" (", yet owned" when the creation took it all the same) and, with `take`, the wait's
/// answer. Then, told by the file REPORT.end, it releases
/// the mutex ("release") or ends with it as it is.
inline void openMutexUntilTold(bool take) {
  const char* name = std::getenv("LUMETRA_MUTEX_NAME");
  const char* report = std::getenv("LUMETRA_MUTEX_REPORT");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(report, nullptr);
  const std::u16string wide(name, name + std::strlen(name));
  HANDLE mutex = CreateMutexW(nullptr, take ? TRUE : FALSE, wide.c_str());
  ASSERT_NE(mutex, nullptr);
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  std::string said = existed ? "existed" : "new";
  // The initial owner of a name that existed does not take it: its release fails.
  if (existed && take && ReleaseMutex(mutex)) said += ", yet owned";
  writeWhole(report, said);
  if (existed && take) {
    said += " " + std::to_string(WaitForSingleObject(mutex, INFINITE));
    writeWhole(report, said);
  }
  const std::filesystem::path end = std::string(report) + ".end";
  ASSERT_TRUE(lumetra::testlib::waitUntil([&] { return std::filesystem::exists(end); }, std::chrono::minutes(5)));
  if (take && contentOf(end) == "release") {
    EXPECT_TRUE(ReleaseMutex(mutex));
  }
}

}  // namespace winapi::testsupport
