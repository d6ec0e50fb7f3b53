// The X display as the meeting place of a user's processes where neither the runtime folder nor
// the private folder of $TMPDIR can be used: processes started at once meet in one folder the
// display names, while any of them runs, and a folder another client names is used only when it
// is one the processes made, of the user's own. Whether processes meet shows in a named mutex:
// only the first of those that meet makes it. Runs under the Xvfb that x11.cpp starts.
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
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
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

// Opens the mutex LUMETRA_MUTEX_NAME and reports to LUMETRA_MUTEX_REPORT whether it made it
// (winapi/testsupport/MutexHelper.h).
TEST(MeetingHelper, DISABLED_OpensAMutexUntilTold) { winapi::testsupport::openMutexUntilTold(false); }

}  // namespace
