// The private folder of $TMPDIR, where the user's processes meet when the runtime folder cannot
// be used: made and used only in a folder for temporary files where no other user can move or
// replace it, nor a folder or a link on the way to it.
#include <windows.h>

// The choice of folder shows in no single call of the API: the test asks the layer for it.
#include "winapi/base/displayfolder.h"

#include <gtest/gtest.h>

#include "testlib/OtherUser.h"
#include "testlib/Process.h"
#include "testlib/TempDir.h"
#include "winapi/testsupport/StandardError.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lumetra::testlib::TempDir;
using winapi::testsupport::standardErrorOf;

/// No runtime folder, and TMPDIR as each case sets it; both put back as they were afterwards.
class PrivateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      const char* value = std::getenv(kVariables[i]);
      m_had[i] = value != nullptr;
      m_saved[i] = value != nullptr ? value : "";
    }
    unsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    for (int i = 0; i < 2; ++i) {
      if (m_had[i]) {
        setenv(kVariables[i], m_saved[i].c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
  }

  /// The folder the processes would meet in with `temporary` as TMPDIR, and what standard error
  /// said about it at the first of two asks.
  static std::string chosenIn(const fs::path& temporary, std::string* said) {
    setenv("TMPDIR", temporary.c_str(), 1);
    std::string base;
    *said = standardErrorOf([&] { base = winapi::session::runtimeBase(); });
    const std::string again = standardErrorOf([&] { EXPECT_EQ(winapi::session::runtimeBase(), base); });
    EXPECT_EQ(again, "") << "standard error says it once";
    return base;
  }

  /// A folder made in the test's folder with `mode`.
  fs::path folder(const std::string& name, fs::perms mode) const {
    const fs::path made = m_dir.file(name);
    fs::create_directories(made);
    fs::permissions(made, mode);
    return made;
  }

  static constexpr const char* kVariables[2] = {"XDG_RUNTIME_DIR", "TMPDIR"};
  TempDir m_dir;
  const std::string m_private = "lumetra-" + std::to_string(getuid());
  std::string m_saved[2];
  bool m_had[2] = {false, false};
};

TEST_F(PrivateFolder, IsMadeInAStickyFolderOrOneOnlyTheUserMayWriteInUnderItsResolvedPath) {
  std::string said;
  const fs::path sticky = folder("sticky", fs::perms::all | fs::perms::sticky_bit);
  EXPECT_EQ(chosenIn(sticky, &said), (sticky / m_private / "lumetra-windows").string());
  EXPECT_EQ(said, "");
  EXPECT_EQ(fs::status(sticky / m_private).permissions(), fs::perms::owner_all);

  // A link to the folder for temporary files leads there once, when the choice is made.
  const fs::path own = folder("own", fs::perms::owner_all);
  fs::create_directory_symlink(own, m_dir.file("link"));
  EXPECT_EQ(chosenIn(m_dir.file("link"), &said), (own / m_private / "lumetra-windows").string());
}

TEST_F(PrivateFolder, IsNotUsedWhereAnotherUserCouldMoveItOrAFolderOnTheWayToIt) {
  struct Case {
    const char* what;
    fs::path temporary;
    std::string why;  // what standard error says in the parentheses
  };
  const fs::path open = folder("open", fs::perms::all);
  const fs::path inOpen = folder("open/tmp", fs::perms::owner_all);
  const fs::path groups = folder("groups", fs::perms::owner_all | fs::perms::group_all);
  std::vector<Case> cases = {
      {"a folder on the way that everyone may write in", inOpen,
       "others may write in " + open.string() + ": mode 0777"},
      {"a folder everyone may write in, not sticky", open, "others may write in " + open.string() + ": mode 0777"},
      {"a folder the group may write in", groups, "others may write in " + groups.string() + ": mode 0770"},
  };
  if (lumetra::testlib::otherUserUnavailable().empty()) {
    const fs::path theirs = folder("theirs", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    ASSERT_EQ(chown(theirs.c_str(), lumetra::testlib::kOtherUser, lumetra::testlib::kOtherUser), 0);
    const fs::path inTheirs = folder("theirs/tmp", fs::perms::owner_all);
    cases.push_back({"another user's folder on the way", inTheirs, theirs.string() + " belongs to another user"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string said;
    EXPECT_EQ(chosenIn(c.temporary, &said), "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(c.temporary / m_private))) << "the private folder was made";
    EXPECT_NE(said.find("the folder " + (c.temporary / m_private).string() + " cannot be used (" + c.why + ")"),
              std::string::npos)
        << said;
  }
}

TEST_F(PrivateFolder, IsNotUsedThroughALinkAnotherUserCouldPointElsewhere) {
  const std::string unavailable = lumetra::testlib::otherUserUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  auto asThem = [](const std::vector<std::string>& argv) {
    return lumetra::testlib::run(lumetra::testlib::asOtherUser(argv)).exitCode;
  };
  // Where every link leads: a sticky folder, safe in itself.
  const fs::path safe = folder("safe", fs::perms::all | fs::perms::sticky_bit);
  // A folder of the other user's that everyone may write in, and a sticky one of the user's.
  const fs::path theirs = folder("theirs", fs::perms::all);
  ASSERT_EQ(chown(theirs.c_str(), lumetra::testlib::kOtherUser, lumetra::testlib::kOtherUser), 0);
  const fs::path sticky = folder("sticky", fs::perms::all | fs::perms::sticky_bit);
  const fs::path own = folder("own", fs::perms::owner_all);
  ASSERT_EQ(asThem({"ln", "-s", safe.string(), (theirs / "tmp").string()}), 0);
  ASSERT_EQ(asThem({"ln", "-s", safe.string(), (sticky / "their-tmp").string()}), 0);
  fs::create_directory_symlink(safe, sticky / "my-tmp");
  fs::create_directory_symlink(safe, own / "tmp");
  fs::create_directory_symlink(sticky / "their-tmp", own / "through-theirs");
  fs::create_directory_symlink("../sticky/my-tmp", own / "through-mine");
  const std::string theirLink = "the link " + (sticky / "their-tmp").string() + " belongs to another user";

  struct Case {
    const char* what;
    fs::path temporary;
    std::string why;  // what standard error says in the parentheses; empty: the folder is used
  };
  const std::vector<Case> cases = {
      {"their link in their folder that everyone may write in", theirs / "tmp",
       theirs.string() + " belongs to another user"},
      {"their link in a sticky folder, where they may replace it", sticky / "their-tmp", theirLink},
      {"the user's link in a sticky folder, where no one else may replace it", sticky / "my-tmp", ""},
      {"the user's link in the user's folder, to their link", own / "through-theirs", theirLink},
      {"the user's link in the user's folder, to the user's link", own / "through-mine", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string said;
    const std::string chosen = chosenIn(c.temporary, &said);
    if (c.why.empty()) {
      EXPECT_EQ(chosen, (safe / m_private / "lumetra-windows").string());
      EXPECT_EQ(said, "");
    } else {
      EXPECT_EQ(chosen, "");
      EXPECT_NE(said.find("the folder " + (c.temporary / m_private).string() + " cannot be used (" + c.why + ")"),
                std::string::npos)
          << said;
    }
  }
}

}  // namespace
