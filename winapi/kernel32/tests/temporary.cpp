// New temporary files: no name in their folder until they are given one, never a file replaced
// unless asked, and nothing left when they are closed unnamed or the process ends, on both roads:
// a file without a name, and the hidden name of a file system that cannot make one.
#include <windows.h>
#include <winseam.h>

#include <gtest/gtest.h>

#include "testlib/Process.h"
#include "testlib/TempDir.h"
#include "testlib/Wait.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using lumetra::testlib::ChildProcess;
using lumetra::testlib::TempDir;

namespace {

std::u16string windowsOf(const fs::path& path) {
  std::u16string out = u"Z:";
  for (char c : path.string()) out += c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

HANDLE createTemporary(const fs::path& path) {
  return CreateFileW(windowsOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

bool write(HANDLE file, const std::string& text) {
  DWORD written = 0;
  return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

BOOL rename(HANDLE file, const std::u16string& name, bool replace) {
  std::vector<unsigned char> record(offsetof(FILE_RENAME_INFO, FileName) + name.size() * sizeof(WCHAR));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(record.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(WCHAR));
  name.copy(info->FileName, name.size());
  return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(record.size()));
}

// Whether the only names in `folder` are hidden ones that tell which file they stand for.
bool onlyHiddenNamesOf(const fs::path& folder, const std::string& name) {
  for (const std::string& entry : namesIn(folder)) {
    if (entry[0] != '.' || entry.find(name) == std::string::npos) return false;
  }
  return true;
}

class TemporaryFiles : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { winapi::seam::refuseUnnamedFiles(GetParam()); }
  void TearDown() override { winapi::seam::refuseUnnamedFiles(false); }
  bool hidden() const { return GetParam(); }
};

}  // namespace

TEST_P(TemporaryFiles, TakeTheirNameOnlyWhenWholeAndReplaceOnlyWhenAsked) {
  TempDir folder;
  HANDLE first = createTemporary(folder.file("out.wav"));
  ASSERT_NE(first, INVALID_HANDLE_VALUE) << GetLastError();
  ASSERT_TRUE(write(first, "whole"));
  if (hidden()) {
    EXPECT_EQ(namesIn(folder.path()).size(), 1u);
    EXPECT_TRUE(onlyHiddenNamesOf(folder.path(), "out.wav"));
  } else {
    EXPECT_TRUE(namesIn(folder.path()).empty()) << "no name at all while it is written";
  }
  ASSERT_TRUE(rename(first, u"out.wav", false)) << GetLastError();
  EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"out.wav"});
  ASSERT_TRUE(CloseHandle(first));
  EXPECT_EQ(contentOf(folder.file("out.wav")), "whole") << "named, it is kept";

  // A name that is taken cannot be made again, at the start or at the end.
  EXPECT_EQ(createTemporary(folder.file("out.wav")), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  HANDLE second = createTemporary(folder.file("late.wav"));
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(write(second, "second"));
  std::ofstream(folder.file("late.wav")) << "the user's";
  EXPECT_FALSE(rename(second, windowsOf(folder.file("late.wav")), false));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(rename(second, u"out.wav", false));
  // Asked to, it replaces a file in one step.
  ASSERT_TRUE(rename(second, windowsOf(folder.file("out.wav")), true)) << GetLastError();
  ASSERT_TRUE(CloseHandle(second));
  EXPECT_EQ(contentOf(folder.file("out.wav")), "second");
  EXPECT_EQ(contentOf(folder.file("late.wav")), "the user's");
  EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"late.wav", "out.wav"}));

  // Closed without a name, it is gone.
  HANDLE dropped = createTemporary(folder.file("dropped.wav"));
  ASSERT_NE(dropped, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(write(dropped, "part"));
  ASSERT_TRUE(CloseHandle(dropped));
  EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"late.wav", "out.wav"}));

  EXPECT_EQ(createTemporary(folder.file("missing/x.wav")), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

INSTANTIATE_TEST_SUITE_P(Roads, TemporaryFiles, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "HiddenName" : "NoName";
                         });

// Holds a new temporary file and files to be deleted on close, then waits to be ended (or ends
// itself when LUMETRA_TEMP_END is "exit").
TEST(TemporaryHelper, DISABLED_HoldsUnfinishedFiles) {
  const char* folder = getenv("LUMETRA_TEMP_FOLDER");
  const char* ready = getenv("LUMETRA_TEMP_READY");
  const char* end = getenv("LUMETRA_TEMP_END");
  ASSERT_TRUE(folder != nullptr && ready != nullptr && end != nullptr);
  winapi::seam::refuseUnnamedFiles(getenv("LUMETRA_TEMP_HIDDEN") != nullptr);
  HANDLE output = createTemporary(fs::path(folder) / "out.wav");
  ASSERT_NE(output, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(write(output, std::string(100000, 'x')));
  HANDLE scratch = CreateFileW(windowsOf(fs::path(folder) / "scratch.tmp").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(scratch, INVALID_HANDLE_VALUE);
  // Files marked for deletion after they were opened, one of them kept again.
  for (const char* name : {"marked.tmp", "kept.tmp"}) {
    HANDLE file =
        CreateFileW(windowsOf(fs::path(folder) / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILE_DISPOSITION_INFO disposition{TRUE};
    ASSERT_TRUE(SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition));
    if (std::string(name) == "kept.tmp") {
      disposition.DeleteFile = FALSE;
      ASSERT_TRUE(SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition));
    }
  }
  // An ending signal sent once the mark is there waits until the helper waits: under the thread
  // checker, which defers a signal to the next call it watches, one that came in between could
  // otherwise be lost, and the helper would never end.
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : {SIGINT, SIGHUP, SIGTERM}) sigaddset(&ending, signal);
  sigset_t before;
  ASSERT_EQ(sigprocmask(SIG_BLOCK, &ending, &before), 0);
  std::ofstream(ready) << "ready";
  if (std::string(end) == "exit") std::exit(0);
  for (;;) sigsuspend(&before);
}

TEST(FileDisposition, MarksAFileForDeletionOnCloseAndKeepsItAgain) {
  TempDir folder;
  HANDLE file = CreateFileW(windowsOf(folder.file("a.tmp")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILE_DISPOSITION_INFO disposition{TRUE};
  ASSERT_TRUE(SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition));
  ASSERT_TRUE(rename(file, u"b.tmp", false)) << "it goes under its new name";
  ASSERT_TRUE(CloseHandle(file));
  EXPECT_TRUE(namesIn(folder.path()).empty());
  HANDLE temporary = createTemporary(folder.file("c.tmp"));
  disposition.DeleteFile = FALSE;
  EXPECT_FALSE(SetFileInformationByHandle(temporary, FileDispositionInfo, &disposition, sizeof disposition))
      << "a new temporary file is kept by its name";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  CloseHandle(temporary);
}

TEST(TemporaryFilesAtTheEnd, GoHoweverTheProcessEndsButByKill) {
  TempDir marks;
  for (bool hidden : {false, true}) {
    for (const char* end : {"exit", "SIGINT", "SIGHUP", "SIGTERM", "SIGKILL"}) {
      SCOPED_TRACE(std::string(hidden ? "hidden name, " : "no name, ") + end);
      TempDir folder;
      const fs::path ready = marks.file(std::string(end) + (hidden ? "-hidden" : ""));
      lumetra::testlib::Environment environment = {{"LUMETRA_TEMP_FOLDER", folder.path().string()},
                                                   {"LUMETRA_TEMP_READY", ready.string()},
                                                   {"LUMETRA_TEMP_END", end}};
      if (hidden) environment.push_back({"LUMETRA_TEMP_HIDDEN", "1"});
      ChildProcess child = ChildProcess::helperTest("TemporaryHelper.DISABLED_HoldsUnfinishedFiles", environment);
      ASSERT_TRUE(child.started());
      lumetra::testlib::waitUntil([&] { return fs::exists(ready) || !child.running(); });
      ASSERT_TRUE(fs::exists(ready));
      const std::string name = end;
      if (name != "exit") {
        kill(child.pid(), name == "SIGINT"    ? SIGINT
                          : name == "SIGHUP"  ? SIGHUP
                          : name == "SIGTERM" ? SIGTERM
                                              : SIGKILL);
      }
      ASSERT_TRUE(child.wait(20000));
      if (name != "exit") {
        EXPECT_NE(child.signal(), 0) << "it ends by the signal, as it would have";
      }
      const std::set<std::string> left = namesIn(folder.path());
      if (name == "SIGKILL") {
        // Nothing can run then: a hidden name may stay, but never the output's own name.
        EXPECT_EQ(left.count("out.wav"), 0u);
        EXPECT_EQ(left.size(), hidden ? 4u : 3u) << "the hidden name and the files marked for deletion";
      } else {
        EXPECT_EQ(left, std::set<std::string>{"kept.tmp"});
      }
    }
  }
}
