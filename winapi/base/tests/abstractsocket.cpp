// The system's list of names bound in the abstract socket namespace, which the user's processes
// decide on who owns a named mutex and where a copy listens: it misses no name that was bound for
// the whole look, however many other sockets come and go meanwhile.
#include <windows.h>

// The test calls the layer's own look at the list, which no Windows call reaches alone.
#include "winapi/base/abstractsocket.h"
#include "winapi/testsupport/NoFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(AbstractSocketList, MissesNoNameBoundThroughTheLookWhileOtherSocketsComeAndGo) {
  // Thousands of sockets coming and going would slow every other test's look at the list.
  winapi::testsupport::NetworkOfItsOwn network;
  const std::string own = "lumetra-test-list-" + std::to_string(getpid()) + "/";
  // Names held for the whole test, spread over the system's buckets of names.
  constexpr size_t kHeld = 400;
  std::vector<int> held;
  std::set<std::string> heldNames;
  for (size_t i = 0; i < kHeld; ++i) {
    const std::string name = own + "held." + winapi::abstract::randomPart();
    held.push_back(winapi::abstract::holdName(name));
    ASSERT_GE(held.back(), 0);
    heldNames.insert(name);
  }
  // Thousands of other names in the same buckets, so that the system gives its list in parts, and
  // short-lived names bound and closed all the time among them, as connections come and go: a
  // socket that leaves a bucket between two parts moves those after it to places the next part no
  // longer looks at.
  constexpr size_t kOthers = 2000;
  std::vector<int> others;
  for (size_t i = 0; i < kOthers; ++i)
    others.push_back(winapi::abstract::holdName(own + "other." + winapi::abstract::randomPart()));
  constexpr size_t kShortLived = 64;
  std::vector<int> shortLived(kShortLived, -1);
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    for (size_t i = 0; !stop.load(); i = (i + 1) % kShortLived) {
      if (shortLived[i] >= 0) close(shortLived[i]);
      shortLived[i] = winapi::abstract::holdName(own + "brief." + winapi::abstract::randomPart());
    }
  });
  int partial = 0;
  int failed = 0;
  int looks = 0;
  // Many looks, so that a name missed now and then shows; a build that looks slowly (the thread
  // sanitizer's) takes as many as a minute holds, and at least a hundred.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (; looks < 1000 && (looks < 100 || std::chrono::steady_clock::now() < until); ++looks) {
    std::vector<std::string> names;
    // Sockets that change too fast for a whole list make a look fail, which is no wrong list.
    if (!winapi::abstract::wholeNamesOfThisUser(own + "held.", &names)) {
      ++failed;
      continue;
    }
    // A socket may be listed twice (it came first in its bucket between two answers), never
    // missed.
    const std::set<std::string> listed(names.begin(), names.end());
    partial += listed == heldNames ? 0 : 1;
  }
  stop = true;
  churn.join();
  EXPECT_LT(failed, looks / 2) << "a whole list is hardly ever had";
  EXPECT_EQ(partial, 0) << "of " << looks << " looks, " << partial << " missed names bound throughout";
  for (const std::vector<int>* fds : {&held, &others, &shortLived}) {
    for (int fd : *fds) {
      if (fd >= 0) close(fd);
    }
  }
}

}  // namespace
