// Conformance of mutexes: ownership by one thread at a time, counted; abandonment by a thread
// that ends owning one; and named mutexes shared by the processes of one display, which real
// child processes take, release, abandon by ending or killed, and race to create, and whose files
// are never taken through a link or over a file someone else made.
#include <windows.h>

#include <gtest/gtest.h>

#include "testlib/OtherUser.h"
#include "testlib/Process.h"
#include "testlib/TempDir.h"
#include "testlib/Wait.h"
#include "winapi/testsupport/MutexHelper.h"
#include "winapi/testsupport/NoFolder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using lumetra::testlib::ChildProcess;
using lumetra::testlib::TempDir;

namespace {

using winapi::testsupport::contentOf;
using winapi::testsupport::writeWhole;

// A name no other test (or earlier run) uses.
std::u16string uniqueName(const char* what) {
  std::string text = std::string("lumetra-test-") + what + "-" + std::to_string(getpid());
  return std::u16string(text.begin(), text.end());
}

std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Runs `body` on a thread of its own and waits for its end.
template <typename Body>
void onAnotherThread(Body body) {
  std::thread([&] { body(); }).join();
}

/// A private runtime folder for this test and the children it starts, so no other test's names
/// meet its own.
class Runtime {
 public:
  Runtime() {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old != nullptr) m_old = old;
    fs::permissions(m_dir.path(), fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
  }
  ~Runtime() {
    if (m_old.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    }
  }
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

 private:
  TempDir m_dir;
  std::string m_old;
};

/// A child process that takes the named mutex (MutexHelper below) and reports to a file.
class Taker {
 public:
  Taker(const TempDir& talk, const std::u16string& name, const std::string& id,
        const lumetra::testlib::Environment& extra = {})
      : m_report(talk.file(id)),
        m_child(ChildProcess::helperTest("MutexHelper.DISABLED_TakesAMutexUntilTold",
                                         environmentOf(name, m_report, extra))) {}

  ChildProcess& child() { return m_child; }
  /// What it reported so far: "new", "existed", or "existed" and its wait's answer.
  std::string report() const { return fs::exists(m_report) ? contentOf(m_report) : std::string(); }
  /// Waits for a report that begins with `prefix`.
  bool waitForReport(const std::string& prefix) {
    return lumetra::testlib::waitUntil([&] { return report().rfind(prefix, 0) == 0 || !m_child.running(); }) &&
           report().rfind(prefix, 0) == 0;
  }
  /// Whether it owns the mutex by its report.
  bool owns() const {
    const std::string said = report();
    return said == "new" || said == "existed 0" || said == "existed 128";
  }
  /// Tells it to release the mutex ("release") or to end owning it ("exit").
  void tell(const std::string& what) { writeWhole(m_report.string() + ".end", what); }

 private:
  static lumetra::testlib::Environment environmentOf(const std::u16string& name, const fs::path& report,
                                                     const lumetra::testlib::Environment& extra) {
    lumetra::testlib::Environment environment = {{"LUMETRA_MUTEX_NAME", narrow(name)},
                                                 {"LUMETRA_MUTEX_REPORT", report.string()}};
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
  }

  fs::path m_report;
  ChildProcess m_child;
};

// What each taker reported, and whether it still runs.
std::string reportsOf(const std::vector<std::unique_ptr<Taker>>& takers) {
  std::string reports;
  for (const auto& taker : takers) reports += " [" + taker->report() + (taker->child().running() ? "]" : ", ended]");
  return reports;
}

/// Waits for every taker of a new name, started at once, to report, and checks that one made and
/// owned the name and that the others take it in turn, each owner's release letting exactly one
/// more take it.
void expectOneMadeItAndTheOthersTakeTurns(std::vector<std::unique_ptr<Taker>>& takers) {
  ASSERT_TRUE(lumetra::testlib::waitUntil([&] {
    for (auto& taker : takers) {
      if (taker->report().empty()) return false;
    }
    return true;
  })) << "a taker never reported";
  const int count = static_cast<int>(takers.size());
  for (int released = 0; released < count; ++released) {
    int owners = 0;
    int made = 0;
    Taker* owner = nullptr;
    for (auto& taker : takers) {
      if (taker->report() == "new") ++made;
      if (taker->owns() && taker->child().running()) {
        ++owners;
        owner = taker.get();
      }
    }
    if (released == 0) {
      EXPECT_EQ(made, 1) << "one creation made the name";
    }
    ASSERT_EQ(owners, 1) << reportsOf(takers);
    owner->tell("release");
    ASSERT_TRUE(owner->child().wait(20000));
    if (released + 1 < count) {
      ASSERT_TRUE(lumetra::testlib::waitUntil([&] {
        int owning = 0;
        for (auto& taker : takers) owning += taker->owns() && taker->child().running() ? 1 : 0;
        return owning == 1;
      })) << "after "
          << released + 1 << " releases, not one owner: " << reportsOf(takers);
    }
  }
}

TEST(Mutex, IsOwnedByOneThreadAsOftenAsItsWaitsTookItAndReleasedOnlyByIt) {
  Runtime runtime;
  for (const std::u16string& name : {std::u16string(), uniqueName("counted")}) {
    SCOPED_TRACE(name.empty() ? "unnamed" : "named");
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.empty() ? nullptr : name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "its owner takes it again at once";
    onAnotherThread([&] {
      EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
      EXPECT_EQ(WaitForSingleObject(mutex, 30), static_cast<DWORD>(WAIT_TIMEOUT));
      EXPECT_FALSE(ReleaseMutex(mutex));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    });
    ASSERT_TRUE(ReleaseMutex(mutex));
    onAnotherThread([&] {
      EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT))
          << "taken twice, it is still owned after one release";
    });
    ASSERT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

    // A thread waiting for it takes it once its owner lets go.
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    std::atomic<DWORD> answer{WAIT_FAILED};
    std::thread waiter([&] {
      answer = WaitForSingleObject(mutex, 20000);
      if (answer == WAIT_OBJECT_0) ReleaseMutex(mutex);
    });
    ASSERT_TRUE(ReleaseMutex(mutex));
    waiter.join();
    EXPECT_EQ(answer.load(), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(mutex));
  }
}

TEST(Mutex, AThreadThatEndsOwningItAbandonsItToTheNextWait) {
  Runtime runtime;
  for (const std::u16string& name : {std::u16string(), uniqueName("abandoned")}) {
    SCOPED_TRACE(name.empty() ? "unnamed" : "named");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.empty() ? nullptr : name.c_str());
    ASSERT_NE(mutex, nullptr);
    onAnotherThread([&] { ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); });
    EXPECT_EQ(WaitForSingleObject(mutex, 20000), static_cast<DWORD>(WAIT_ABANDONED_0));
    ASSERT_TRUE(ReleaseMutex(mutex)) << "an abandoned mutex is taken all the same";
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "released, it is no longer abandoned";
    ASSERT_TRUE(ReleaseMutex(mutex));

    // In a wait for several objects, the answer names the abandoned one.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    onAnotherThread([&] { ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); });
    const HANDLE both[] = {event, mutex};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 20000), static_cast<DWORD>(WAIT_ABANDONED_0 + 1));
    ASSERT_TRUE(ReleaseMutex(mutex));
    CloseHandle(event);
    CloseHandle(mutex);
  }
}

TEST(NamedMutex, IsOneObjectForEveryHandleOfItsNameInAProcess) {
  Runtime runtime;
  const std::u16string name = uniqueName("one");
  HANDLE first = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateMutexW(nullptr, TRUE, (u"Local\\" + name).c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "\"Local\\\" is the same namespace";
  EXPECT_NE(first, second);
  // The owner is the thread, whichever handle its waits went through; the second creation's
  // initial ownership was ignored, so two releases end it.
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_TRUE(ReleaseMutex(first));
  EXPECT_FALSE(ReleaseMutex(first));
  HANDLE other = CreateMutexW(nullptr, FALSE, (name + u"X").c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  std::u16string upperName = name;
  for (char16_t& c : upperName) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  HANDLE upper = CreateMutexW(nullptr, FALSE, upperName.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "names are case-sensitive";
  for (HANDLE h : {first, second, other, upper}) CloseHandle(h);

  // Once every handle is closed, the name is new again.
  HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(again);
}

TEST(NamedMutex, NamesFollowTheObjectNamespaceRules) {
  Runtime runtime;
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Global\\lumetra-test"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"folder\\lumetra-test"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, std::u16string(MAX_PATH + 1, u'a').c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));

  // The longest name, of characters that no file name holds as they are, is a name like any
  // other, and so are names that differ from it only at the end, "." and ".."; an empty name
  // makes an unnamed mutex.
  const std::u16string longest(MAX_PATH, u'\u00E9');
  std::vector<HANDLE> open;
  for (const std::u16string& name : {longest, longest.substr(1) + u"/", longest.substr(1) + u"%", std::u16string(u"."),
                                     std::u16string(u".."), std::u16string(), std::u16string()}) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr) << GetLastError();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "name " << open.size();
    open.push_back(mutex);
  }
  for (HANDLE mutex : open) CloseHandle(mutex);
}

TEST(NamedMutex, IsHeldAcrossProcessesAndAbandonedByAnOwnerThatEndsOrIsKilled) {
  Runtime runtime;
  TempDir talk;
  const std::u16string name = uniqueName("across");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  // A process that takes it holds every other process's wait until it releases it.
  Taker releasing(talk, name, "releasing");
  ASSERT_TRUE(releasing.waitForReport("existed ")) << releasing.report();
  EXPECT_EQ(releasing.report(), "existed 0");
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(mutex, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  releasing.tell("release");
  EXPECT_EQ(WaitForSingleObject(mutex, 20000), WAIT_OBJECT_0);
  ASSERT_TRUE(ReleaseMutex(mutex));
  ASSERT_TRUE(releasing.child().wait(20000));
  EXPECT_EQ(releasing.child().exitCode(), 0);

  // One that ends owning it, by its own end or killed, abandons it; one that is stopped holds
  // it, and only a bounded wait goes on.
  for (const char* end : {"exit", "SIGKILL", "SIGSTOP"}) {
    SCOPED_TRACE(end);
    Taker taker(talk, name, end);
    ASSERT_TRUE(taker.waitForReport("existed ")) << taker.report();
    ASSERT_EQ(taker.report(), "existed 0");
    const std::string how = end;
    if (how == "exit") {
      taker.tell("exit");
      ASSERT_TRUE(taker.child().wait(20000));
    } else if (how == "SIGKILL") {
      taker.child().kill();
    } else {
      ASSERT_TRUE(taker.child().freeze());
      EXPECT_EQ(WaitForSingleObject(mutex, 100), static_cast<DWORD>(WAIT_TIMEOUT));
      ASSERT_TRUE(taker.child().thaw());
      taker.tell("release");
      EXPECT_EQ(WaitForSingleObject(mutex, 20000), WAIT_OBJECT_0);
      ASSERT_TRUE(ReleaseMutex(mutex));
      continue;
    }
    EXPECT_EQ(WaitForSingleObject(mutex, 20000), static_cast<DWORD>(WAIT_ABANDONED_0));
    ASSERT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "released, it is no longer abandoned";
    ASSERT_TRUE(ReleaseMutex(mutex));
  }
  CloseHandle(mutex);
}

TEST(NamedMutex, OneOfManyProcessesCreatingItAtOnceMakesAndOwnsItAndTheOthersTakeItInTurn) {
  Runtime runtime;
  constexpr int kRounds = 5;
  constexpr int kTakers = 4;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir talk;
    const std::u16string name = uniqueName(("race" + std::to_string(round)).c_str());
    std::vector<std::unique_ptr<Taker>> takers;
    for (int i = 0; i < kTakers; ++i) takers.push_back(std::make_unique<Taker>(talk, name, std::to_string(i)));
    expectOneMadeItAndTheOthersTakeTurns(takers);
  }
}

TEST(NamedMutex, AWaitForAllLeavesItToOtherProcessesUntilEverythingIsSignalled) {
  Runtime runtime;
  TempDir talk;
  const std::u16string name = uniqueName("all");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE both[] = {mutex, event};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  Taker taker(talk, name, "taker");
  ASSERT_TRUE(taker.waitForReport("existed ")) << "the wait for all kept the mutex";
  EXPECT_EQ(taker.report(), "existed 0");
  taker.tell("release");
  ASSERT_TRUE(taker.child().wait(20000));
  ASSERT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(event);
  CloseHandle(mutex);
}

TEST(NamedMutex, IsOneForTheProcessesOfOneDisplayAndNewOnceNoneHasItOpen) {
  Runtime runtime;
  TempDir talk;
  const std::u16string name = uniqueName("display");
  {
    // A process that made and released the name leaves nothing open.
    Taker before(talk, name, "before");
    ASSERT_TRUE(before.waitForReport("new"));
    before.tell("release");
    ASSERT_TRUE(before.child().wait(20000));
  }
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "no process has it open";

  // A process of another display has a name of its own, and takes it while this one is owned.
  Taker elsewhere(talk, name, "elsewhere", {{"LUMETRA_DISPLAY", ""}, {"DISPLAY", ":77"}});
  ASSERT_TRUE(elsewhere.waitForReport("new")) << elsewhere.report();
  elsewhere.tell("release");
  ASSERT_TRUE(elsewhere.child().wait(20000));
  ASSERT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(NamedMutex, ALinkOrAFileSomeoneElseMadeAtItsNameIsNeitherFollowedNorTaken) {
  Runtime runtime;
  const fs::path folder = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "lumetra-windows" / "headless";
  fs::create_directories(folder);
  fs::permissions(folder.parent_path(), fs::perms::owner_all);
  fs::permissions(folder, fs::perms::owner_all);
  const bool asOther = lumetra::testlib::otherUserUnavailable().empty();
  // What the links lead to: another user's file and folder where the test may act as one.
  TempDir elsewhere;
  const fs::path theirFile = elsewhere.file("file");
  const fs::path theirFolder = elsewhere.file("folder");
  writeWhole(theirFile, "theirs\n");
  fs::create_directories(theirFolder);
  fs::permissions(theirFolder, fs::perms::all);
  if (asOther) {
    ASSERT_EQ(chown(theirFile.c_str(), lumetra::testlib::kOtherUser, lumetra::testlib::kOtherUser), 0);
    ASSERT_EQ(chown(theirFolder.c_str(), lumetra::testlib::kOtherUser, lumetra::testlib::kOtherUser), 0);
  }
  // A file of the user's own that a second name in the folder leads to.
  const fs::path ownFile = elsewhere.file("own");
  writeWhole(ownFile, "own\n");

  struct Planted {
    std::u16string name;
    const char* what;
  };
  std::vector<Planted> planted;
  auto fileOf = [&](const std::u16string& name) { return folder / (narrow(name) + ".mutex"); };
  planted.push_back({uniqueName("link"), "a link at its file"});
  fs::create_symlink(theirFile, fileOf(planted.back().name));
  // A name longer than a file name part goes on in a folder named by its first 200 bytes.
  planted.push_back({uniqueName("long") + std::u16string(220, u'x'), "a link at the folder of a long name"});
  fs::create_directory_symlink(theirFolder, folder / narrow(planted.back().name).substr(0, 200));
  planted.push_back({uniqueName("pipe"), "a pipe at its file"});
  ASSERT_EQ(mkfifo(fileOf(planted.back().name).c_str(), 0600), 0);
  planted.push_back({uniqueName("second"), "a second name of another file of the user's"});
  fs::create_hard_link(ownFile, fileOf(planted.back().name));
  if (asOther) {
    planted.push_back({uniqueName("theirs"), "another user's file"});
    writeWhole(fileOf(planted.back().name), "theirs\n");
    ASSERT_EQ(chown(fileOf(planted.back().name).c_str(), lumetra::testlib::kOtherUser, lumetra::testlib::kOtherUser),
              0);
  }

  for (const Planted& each : planted) {
    SetLastError(0);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, each.name.c_str());
    EXPECT_EQ(mutex, nullptr) << each.what << " is taken for the mutex";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << each.what;
    if (mutex != nullptr) CloseHandle(mutex);
  }
  EXPECT_EQ(contentOf(theirFile), "theirs\n");
  EXPECT_TRUE(fs::is_empty(theirFolder)) << "a mutex was made through a link";
  EXPECT_EQ(contentOf(ownFile), "own\n");
  if (asOther) {
    EXPECT_EQ(contentOf(fileOf(planted.back().name)), "theirs\n");
  }

  // A name where nothing was put is still made, and owned.
  HANDLE fresh = CreateMutexW(nullptr, TRUE, uniqueName("fresh").c_str());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(ReleaseMutex(fresh));
  CloseHandle(fresh);
}

TEST(NamedMutex, WithoutAFolderIsStillOneForTheProcessesAndGoesWithAnOwnerThatEnds) {
  TempDir talk;  // before the change of TMPDIR, where a TempDir is made
  winapi::testsupport::NoFolder none;
  const std::u16string name = uniqueName("nofolder");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(again);

  Taker releasing(talk, name, "releasing");
  ASSERT_TRUE(releasing.waitForReport("existed ")) << releasing.report();
  EXPECT_EQ(releasing.report(), "existed 0");
  EXPECT_EQ(WaitForSingleObject(mutex, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  releasing.tell("release");
  EXPECT_EQ(WaitForSingleObject(mutex, 20000), WAIT_OBJECT_0);
  ASSERT_TRUE(ReleaseMutex(mutex));
  ASSERT_TRUE(releasing.child().wait(20000));

  // Nothing outlives an owner that was killed to say it never released the mutex: it is free.
  Taker killed(talk, name, "killed");
  ASSERT_TRUE(killed.waitForReport("existed ")) << killed.report();
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  killed.child().kill();
  EXPECT_EQ(WaitForSingleObject(mutex, 20000), WAIT_OBJECT_0);
  ASSERT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);

  // Of processes that create a new name at once, one makes and owns it; the others take turns.
  const std::u16string raced = uniqueName("nofolder-race");
  std::vector<std::unique_ptr<Taker>> takers;
  for (int i = 0; i < 4; ++i) takers.push_back(std::make_unique<Taker>(talk, raced, "race" + std::to_string(i)));
  expectOneMadeItAndTheOthersTakeTurns(takers);
  EXPECT_TRUE(none.nothingMade());
}

TEST(NamedMutex, WithoutAFolderNoOtherUserTakesItDelaysItOrMakesASecondOwner) {
  const std::string unavailable = lumetra::testlib::otherUserUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  TempDir talk;
  winapi::testsupport::NoFolder none;
  // Another user takes, before any process of this user, every name of the mutex it can foresee:
  // those of its owner, of its creation, and of this process's presence, and jams them; and
  // takes the names it can derive from what it sees opened later.
  const std::u16string name = uniqueName("squatted");
  const std::string object = "lumetra-" + std::to_string(getuid()) + "/headless/" + narrow(name);
  const std::string own = std::to_string(getpid());
  ChildProcess squatter(
      lumetra::testlib::squatterAsOtherUser({"--jam", object + ".owner", "--jam", object + ".opening", "--jam",
                                             object + ".open." + own, "--hold", object + ".owner.0000000000000000",
                                             "--follow", "lumetra-" + std::to_string(getuid()) + "/"}),
      {}, true);
  std::string said;
  ASSERT_TRUE(lumetra::testlib::squatterSaid(squatter, "ready", &said)) << said;

  const auto start = std::chrono::steady_clock::now();
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_NE(mutex, nullptr) << GetLastError();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "made by this process, and owned";
  // A bound only against a hang: the creation waits for no one else's name.
  EXPECT_LT(took, std::chrono::seconds(5));
  Taker waiting(talk, name, "waiting");
  ASSERT_TRUE(waiting.waitForReport("existed")) << waiting.report();
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "its owner takes it again at once";
  ASSERT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(waiting.report(), "existed") << "another process took it while this one owned it";
  ASSERT_TRUE(ReleaseMutex(mutex));
  ASSERT_TRUE(waiting.waitForReport("existed 0")) << waiting.report();
  EXPECT_EQ(WaitForSingleObject(mutex, 50), static_cast<DWORD>(WAIT_TIMEOUT)) << "two owners";
  waiting.tell("release");
  ASSERT_TRUE(waiting.child().wait(20000));
  CloseHandle(mutex);

  // Of processes that create a new name at once, one makes and owns it, the others take turns,
  // while the other user takes each name it sees them open.
  const std::u16string raced = uniqueName("squatted-race");
  std::vector<std::unique_ptr<Taker>> takers;
  for (int i = 0; i < 4; ++i) takers.push_back(std::make_unique<Taker>(talk, raced, "race" + std::to_string(i)));
  expectOneMadeItAndTheOthersTakeTurns(takers);
  said += squatter.readOutput();
  EXPECT_NE(said.find("held "), std::string::npos) << "the other user took no name it saw: " << said;
  EXPECT_TRUE(none.nothingMade());
}

TEST(NamedMutex, WithoutAFolderAnotherUserWhoBindsAndClosesNamesFastMakesNoCreationOrOwnerWrong) {
  const std::string unavailable = lumetra::testlib::otherUserUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  TempDir talk;
  winapi::testsupport::NoFolder none;
  // Another user crowds the system's list of names, so that it comes in parts, and binds and
  // closes names among those of the mutex's owner, creation and presence as fast as it can, so
  // that the list changes between any two of its parts and between any two looks.
  const std::u16string name = uniqueName("churned");
  const std::string object = "lumetra-" + std::to_string(getuid()) + "/headless/" + narrow(name);
  std::vector<std::string> churn = {"--crowd", "2000"};
  for (const char* part : {".owner.", ".opening.", ".open.", ".owner.", ".open.", ".other."}) {
    churn.insert(churn.end(), {"--churn", object + part});
  }
  ChildProcess squatter(lumetra::testlib::squatterAsOtherUser(churn), {}, true);
  std::string said;
  ASSERT_TRUE(lumetra::testlib::squatterSaid(squatter, "ready", &said)) << said;

  // A name no process has open is made by the creation, which owns it; one a process has open
  // was not, and its owner is had by one process at a time.
  int wrong = 0;
  std::string errors;
  constexpr int kCreations = 20;
  for (int i = 0; i < kCreations; ++i) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    const DWORD error = GetLastError();
    // An owner takes it again at once; a handle that does not own it takes it at once too, as no
    // other process has it, so the release tells: only the owner's first one succeeds twice.
    const bool owned = mutex != nullptr && ReleaseMutex(mutex) && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0;
    if (mutex == nullptr || error != ERROR_SUCCESS || !owned) {
      ++wrong;
      errors +=
          " " + std::to_string(mutex == nullptr ? -1 : 0) + "/" + std::to_string(error) + "/" + std::to_string(owned);
    }
    if (mutex != nullptr) {
      ReleaseMutex(mutex);
      CloseHandle(mutex);
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << kCreations << " creations of a new name, " << wrong
                      << " failed or did not make and own it (handle/error/owned):" << errors;
  std::vector<std::unique_ptr<Taker>> takers;
  for (int i = 0; i < 4; ++i) takers.push_back(std::make_unique<Taker>(talk, name, "race" + std::to_string(i)));
  expectOneMadeItAndTheOthersTakeTurns(takers);
  EXPECT_TRUE(none.nothingMade());
}

// Takes the mutex LUMETRA_MUTEX_NAME as its initial owner, or waits for it when the name was
// open already, and reports to LUMETRA_MUTEX_REPORT (winapi/testsupport/MutexHelper.h).
TEST(MutexHelper, DISABLED_TakesAMutexUntilTold) { winapi::testsupport::openMutexUntilTold(true); }

}  // namespace
