// Windows of another process: this test starts a second copy of itself that opens a window,
// then finds it, reads its title and owner, sends it messages with timeouts, and sees it go
// when the process ends; a process whose folder is removed puts its windows back; and another
// user who jams names, fills backlogs or replaces the folder with a link hides none of the windows
// and holds up no look at them, and is never connected to;
// no link or file put at a name a process makes in its folder is followed or taken; a process
// that takes nothing is asked once and holds up no send, and one the system has stopped is asked
// nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include "testlib/OtherUser.h"
#include "testlib/Process.h"
#include "testlib/TempDir.h"
#include "testlib/Wait.h"
#include "winapi/testsupport/NoFolder.h"
#include "winapi/user32/remote_protocol.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT kComeToFront = WM_USER + 3;
constexpr UINT kStall = WM_USER + 9;
constexpr UINT kRetitle = WM_USER + 10;
const char16_t kTitle[] = u"Remote helper window";
const char16_t kNewTitle[] = u"Remote helper window, retitled";

LRESULT CALLBACK helperProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kComeToFront) return 42 + static_cast<LRESULT>(wParam);
  if (message == kRetitle) return SetWindowTextW(hwnd, kNewTitle);
  if (message == kStall) {
    // Busy until the test ends the process.
    std::promise<void>().get_future().wait();
    return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Runs only in the second process, started by the test below (disabled in ordinary runs).
TEST(RemoteHelper, DISABLED_ServesAWindowForTheCrossProcessTest) {
  if (getenv("LUMETRA_REMOTE_HELPER") == nullptr) GTEST_SKIP() << "runs only as the helper process";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = helperProc;
  wc.lpszClassName = u"RemoteHelper";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, u"RemoteHelper", kTitle, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

// The helper's WaitForInputIdle answers: it has published its window.
void expectInputIdle(const lumetra::testlib::ChildProcess& child) {
  ASSERT_TRUE(child.started());
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(child.pid()));
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(WaitForInputIdle(process, 20000), 0u);
  CloseHandle(process);
}

// A second process of this test that opens a window (RemoteHelper above).
lumetra::testlib::ChildProcess startHelper() {
  return lumetra::testlib::ChildProcess::helperTest("RemoteHelper.DISABLED_ServesAWindowForTheCrossProcessTest",
                                                    {{"LUMETRA_REMOTE_HELPER", "1"}});
}

struct Found {
  std::vector<HWND> windows;
};

BOOL CALLBACK collect(HWND hwnd, LPARAM param) {
  reinterpret_cast<Found*>(param)->windows.push_back(hwnd);
  return TRUE;
}

HWND findByTitle(const char16_t* wanted = kTitle) {
  Found found;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
  for (HWND h : found.windows) {
    WCHAR title[64] = {};
    if (GetWindowTextW(h, title, 64) > 0 && std::u16string(title) == wanted) return h;
  }
  return nullptr;
}

// Whether the helper's window `remote` still answers, retitling itself, and is found by its new
// title where this process looks now.
void expectRetitledAndFound(HWND remote) {
  DWORD_PTR result = 0;
  EXPECT_TRUE(lumetra::testlib::waitUntil([&] {
    return SendMessageTimeoutW(remote, kRetitle, 0, 0, SMTO_NORMAL, 2000, &result) != 0;
  })) << "the helper's window no longer answers";
  EXPECT_TRUE(lumetra::testlib::waitUntil([] { return findByTitle(kNewTitle) != nullptr; }))
      << "the helper's window is no longer found";
}

// The helper's window once it is published.
HWND waitForHelperWindow() {
  HWND remote = nullptr;
  lumetra::testlib::waitUntil([&] {
    remote = findByTitle();
    return remote != nullptr;
  });
  return remote;
}

// The helper's window once it is published, after checking that it is found by its title, names
// the helper's process and answers a send from here; null when it is not found.
HWND helperWindowThatAnswers(const lumetra::testlib::ChildProcess& child) {
  EXPECT_TRUE(child.started());
  if (!child.started()) return nullptr;
  HWND remote = waitForHelperWindow();
  EXPECT_NE(remote, nullptr) << "the helper's window was not published";
  if (remote == nullptr) return nullptr;
  EXPECT_EQ(FindWindowW(nullptr, kTitle), remote);
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(remote, &pid), 0u);
  EXPECT_EQ(pid, static_cast<DWORD>(child.pid()));
  DWORD_PTR result = 0;
  EXPECT_NE(SendMessageTimeoutW(remote, kComeToFront, 3, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 2000, &result), 0);
  EXPECT_EQ(result, 45u);
  return remote;
}

using winapi::remote::Request;
using winapi::remote::Response;
using winapi::remote::WindowEntry;

Request validRequest(HWND hwnd, UINT message) {
  return Request{winapi::remote::kMagic,
                 winapi::remote::kSend,
                 reinterpret_cast<uint64_t>(hwnd),
                 message,
                 SMTO_BLOCK,
                 3,
                 4,
                 1000,
                 0};
}

LRESULT CALLBACK answeringProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 1) return static_cast<LRESULT>(wParam) * 10 + lParam;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(RemoteProtocol, DamagedRequestsAreRefusedBeforeAnythingIsSent) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = answeringProc;
  wc.lpszClassName = u"RemoteProtocolAnswering";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, u"RemoteProtocolAnswering", u"", WS_OVERLAPPED, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  Request good = validRequest(hwnd, WM_USER + 1);
  Response r = winapi::remote::answer(&good, sizeof good);
  EXPECT_EQ(r.ok, 1u);
  EXPECT_EQ(r.result, 34);

  // Cut short, too long, a wrong magic or kind, an unknown flag.
  unsigned char longer[sizeof(Request) + 1] = {};
  std::memcpy(longer, &good, sizeof good);
  Request badMagic = good;
  badMagic.magic ^= 1;
  Request badKind = good;
  badKind.kind = 2;
  Request unknownFlag = good;
  unknownFlag.flags |= 0x40;
  struct Case {
    const void* bytes;
    size_t size;
  };
  const Case damaged[] = {{&good, sizeof good - 1},
                          {longer, sizeof longer},
                          {&badMagic, sizeof badMagic},
                          {&badKind, sizeof badKind},
                          {&unknownFlag, sizeof unknownFlag},
                          {nullptr, sizeof good},
                          {&good, 0}};
  for (const Case& c : damaged) {
    r = winapi::remote::answer(c.bytes, c.size);
    EXPECT_EQ(r.ok, 0u) << "a request of " << c.size << " bytes";
    EXPECT_EQ(r.error, static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
  }
  Request pointers = validRequest(hwnd, WM_SETTEXT);
  EXPECT_EQ(winapi::remote::answer(&pointers, sizeof pointers).error, static_cast<uint32_t>(ERROR_ACCESS_DENIED));
  Request elsewhere =
      validRequest(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(hwnd) ^ (uint64_t{1} << 40)), WM_USER + 1);
  EXPECT_EQ(winapi::remote::answer(&elsewhere, sizeof elsewhere).error,
            static_cast<uint32_t>(ERROR_INVALID_WINDOW_HANDLE));
  DestroyWindow(hwnd);
  EXPECT_EQ(winapi::remote::answer(&good, sizeof good).error, static_cast<uint32_t>(ERROR_INVALID_WINDOW_HANDLE));

  Response answers[] = {{1, 0, 5}, {0, ERROR_TIMEOUT, 0}, {2, 0, 0}, {1, 5, 0}, {0, 0, 0}};
  Response decoded;
  EXPECT_TRUE(winapi::remote::decodeResponse(&answers[0], sizeof(Response), &decoded));
  EXPECT_TRUE(winapi::remote::decodeResponse(&answers[1], sizeof(Response), &decoded));
  for (int i = 2; i < 5; ++i)
    EXPECT_FALSE(winapi::remote::decodeResponse(&answers[i], sizeof(Response), &decoded)) << i;
  EXPECT_FALSE(winapi::remote::decodeResponse(&answers[0], sizeof(Response) - 1, &decoded));
}

TEST(RemoteProtocol, WindowListsKeepTheirWholeLinesAndSkipDamagedOnes) {
  const pid_t owner = 0x4d2;
  const WindowEntry first{reinterpret_cast<HWND>(uintptr_t{0x4d200000001}), 77, true, u"Ab\u00e9", u"R"};
  const WindowEntry second{reinterpret_cast<HWND>(uintptr_t{0x4d200000002}), 78, false, u"", u""};
  std::string list = winapi::remote::encodeWindowEntry(first) + winapi::remote::encodeWindowEntry(second);
  EXPECT_EQ(winapi::remote::decodeWindowList(list, owner), (std::vector<WindowEntry>{first, second}));
  // Fields after the class name are left for later layers; a CR before the newline is no field.
  EXPECT_EQ(winapi::remote::decodeWindowList("4d200000002 78 0 - - more fields\r\n", owner),
            (std::vector<WindowEntry>{second}));
  const char* damaged[] = {
      "zz 1 1 - -",                  // no handle
      "0 1 1 - -",                   // the null handle
      "4d300000001 1 1 - -",         // a window of another process
      "4d2000000001234567 1 1 - -",  // more than 64 bits
      "4d200000001 -1 1 - -",        // a negative thread id
      "4d200000001 4294967296 1 - -",
      "4d200000001 1 2 - -",     // visibility is 0 or 1
      "4d200000001 1 1 004 -",   // a title cut inside a unit
      "4d200000001 1 1 00zz -",  // a title that is not hex
      "4d200000001 1 1 0041",    // no class name
      "4d200000001 1 1 0041 -0041",
  };
  for (const char* line : damaged) {
    EXPECT_TRUE(winapi::remote::decodeWindowList(std::string(line) + "\n" + list, owner) ==
                (std::vector<WindowEntry>{first, second}))
        << line;
  }
}

// Points XDG_RUNTIME_DIR at a folder for as long as it lives, and back where it was after.
class RuntimeFolder {
 public:
  explicit RuntimeFolder(const std::string& path) {
    const char* old = getenv("XDG_RUNTIME_DIR");
    m_had = old != nullptr;
    if (m_had) m_old = old;
    setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~RuntimeFolder() {
    if (m_had) {
      setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;

 private:
  bool m_had = false;
  std::string m_old;
};

/// A helper process (startHelper) and this one, both publishing into a folder of the test's own,
/// and the helper's window that answers (null when it was not found).
struct HelperInOwnFolder {
  lumetra::testlib::TempDir folder;
  RuntimeFolder published{folder.path().string()};
  lumetra::testlib::ChildProcess child = startHelper();
  HWND remote = helperWindowThatAnswers(child);
};

TEST(Remote, WindowsOfAnotherProcessAreFoundAndAnswerWithTimeouts) {
  HelperInOwnFolder helper;
  lumetra::testlib::ChildProcess& child = helper.child;
  HWND remote = helper.remote;
  ASSERT_NE(remote, nullptr);
  EXPECT_TRUE(IsWindow(remote));
  EXPECT_EQ(GetWindowTextLengthW(remote), static_cast<int>(std::u16string(kTitle).size()));
  EXPECT_EQ(SendMessageW(remote, kComeToFront, 0, 0), 42);
  DWORD_PTR result = 0;

  // A window that stays busy: the 200 ms timeout is honoured across the processes.
  PostMessageW(nullptr, WM_NULL, 0, 0);
  struct Answer {
    LRESULT sent;
    DWORD_PTR result;
    DWORD error;
  };
  auto stalled = std::async(std::launch::async, [remote] {
    DWORD_PTR stalledResult = 7;
    const LRESULT sent = SendMessageTimeoutW(remote, kStall, 0, 0, SMTO_NORMAL, 200, &stalledResult);
    return Answer{sent, stalledResult, GetLastError()};
  });
  ASSERT_EQ(stalled.wait_for(std::chrono::seconds(20)), std::future_status::ready)
      << "the send waits for the busy window instead of its time-out";
  const Answer answer = stalled.get();
  EXPECT_EQ(answer.sent, 0);
  EXPECT_EQ(answer.error, static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(answer.result, 0u);

  // A message whose parameters would be pointers does not cross.
  EXPECT_EQ(SendMessageTimeoutW(remote, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x"), SMTO_NORMAL, 500, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  child.kill();
  EXPECT_EQ(findByTitle(), nullptr) << "a dead process's windows are still listed";
  EXPECT_FALSE(IsWindow(remote));
  EXPECT_EQ(SendMessageTimeoutW(remote, kComeToFront, 0, 0, SMTO_NORMAL, 500, &result), 0);
}

}  // namespace

namespace {

TEST(Remote, WaitForInputIdleAnswersOnceTheProcessHasAWindowAndFailsOnceItEnded) {
  lumetra::testlib::TempDir folder;
  RuntimeFolder published(folder.path().string());
  // A process that never makes a window: the wait ends with its time-out.
  lumetra::testlib::ChildProcess windowless({"/usr/bin/tail", "-f", "/dev/null"});
  ASSERT_TRUE(windowless.started());
  HANDLE quiet = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(windowless.pid()));
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(WaitForInputIdle(quiet, 300), static_cast<DWORD>(WAIT_TIMEOUT));
  windowless.kill();
  EXPECT_EQ(WaitForInputIdle(quiet, 300), WAIT_FAILED);
  CloseHandle(quiet);

  lumetra::testlib::ChildProcess child = startHelper();
  ASSERT_TRUE(child.started());
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(child.pid()));
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(WaitForInputIdle(process, 5000), 0u);
  EXPECT_NE(findByTitle(), nullptr) << "idle before its window was listed";
  CloseHandle(process);
  EXPECT_EQ(WaitForInputIdle(reinterpret_cast<HANDLE>(0x4321), 10), WAIT_FAILED);
}

TEST(Remote, WithoutAFolderWindowsOfAnotherProcessAreStillFoundAndAnswer) {
  winapi::testsupport::NoFolder none;
  lumetra::testlib::ChildProcess child = startHelper();
  expectInputIdle(child);
  HWND remote = helperWindowThatAnswers(child);
  ASSERT_NE(remote, nullptr);
  child.kill();
  DWORD_PTR result = 0;
  EXPECT_EQ(findByTitle(), nullptr) << "a dead process's windows are still listed";
  EXPECT_EQ(SendMessageTimeoutW(remote, kComeToFront, 0, 0, SMTO_NORMAL, 500, &result), 0);
  EXPECT_TRUE(none.nothingMade());
}

TEST(Remote, WaitForInputIdleWaitsNotForAProcessOfAnotherDisplay) {
  lumetra::testlib::TempDir folder;
  RuntimeFolder published(folder.path().string());
  // Neither process makes a window: a wait for one of this display would run to its time-out.
  // One started for another X server is passed over at once, before it has published anything.
  lumetra::testlib::ChildProcess starting({"/bin/sleep", "30"}, {{"LUMETRA_DISPLAY", "x11"}, {"DISPLAY", ":77"}});
  ASSERT_TRUE(starting.started());
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(starting.pid()));
  ASSERT_NE(process, nullptr);
  SetLastError(0);
  EXPECT_EQ(WaitForInputIdle(process, 60000), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
  CloseHandle(process);

  // One that shows its windows on another display, whatever its environment says.
  lumetra::testlib::ChildProcess running({"/bin/sleep", "30"});
  ASSERT_TRUE(running.started());
  const std::filesystem::path elsewhere = folder.path() / "lumetra-windows" / "x11-:78";
  std::filesystem::create_directories(elsewhere);
  std::ofstream(elsewhere / (std::to_string(running.pid()) + ".windows")).put('\n');
  process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(running.pid()));
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(WaitForInputIdle(process, 60000), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
  CloseHandle(process);
}

/// What a send from another thread came to.
struct Answer {
  LRESULT sent;
  DWORD_PTR result;
  DWORD error;
};

/// A send to `window` without a time-out, from another thread: whether it ended within 20 s, and
/// what it came to. One that has not ended by then is let go by `release` (which lets the process
/// take it) before it is waited for.
std::pair<bool, Answer> sendWithoutTimeOut(HWND window, const std::function<void()>& release) {
  auto sent = std::async(std::launch::async, [window] {
    DWORD_PTR result = 7;
    const LRESULT answer = SendMessageTimeoutW(window, kComeToFront, 0, 0, SMTO_NORMAL, INFINITE, &result);
    return Answer{answer, result, GetLastError()};
  });
  const bool ended = sent.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!ended) release();
  return {ended, sent.get()};
}

TEST(Remote, AStoppedProcessHoldsUpNoSendThatGivesUpOnHungWindowsAndAnswersOnceItGoesOn) {
  lumetra::testlib::TempDir folder;
  RuntimeFolder published(folder.path().string());
  lumetra::testlib::ChildProcess child = startHelper();
  ASSERT_TRUE(child.started());
  HWND remote = waitForHelperWindow();
  ASSERT_NE(remote, nullptr);
  const UINT flags = SMTO_BLOCK | SMTO_ABORTIFHUNG | SMTO_NOTIMEOUTIFNOTHUNG;
  DWORD_PTR result = 0;
  ASSERT_NE(SendMessageTimeoutW(remote, kComeToFront, 0, 0, flags, 3000, &result), 0);

  ASSERT_TRUE(child.freeze());
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendMessageTimeoutW(remote, kComeToFront, 0, 0, flags, 3000, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // A send that does not give up on hung windows is given up on once the process has not taken
  // it, however long it would wait for the window.
  // Going on, the process takes the send, which then ends.
  const auto [ended, answer] = sendWithoutTimeOut(remote, [&] { child.thaw(); });
  ASSERT_TRUE(ended) << "a send waits for ever on a process that takes nothing";
  EXPECT_EQ(answer.error, static_cast<DWORD>(ERROR_TIMEOUT));
  // Still stopped, the next send that gives up on hung windows fails at once.
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendMessageTimeoutW(remote, kComeToFront, 0, 0, flags, 3000, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

  ASSERT_TRUE(child.thaw());
  EXPECT_NE(SendMessageTimeoutW(remote, kComeToFront, 2, 0, SMTO_NORMAL, 2000, &result), 0);
  EXPECT_EQ(result, 44u);
}

/// The connections that wait to be taken at the listening sockets of the process `pid`, where a
/// process the system has stopped leaves every connection made to it, closed or not: from the
/// system's list of sockets with their queues (sock_diag). -1 when the process listens nowhere or
/// the list cannot be had.
int waitingConnectionsOf(pid_t pid) {
  std::set<uint64_t> own;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code unread;
    const std::string target = std::filesystem::read_symlink(entry.path(), unread).string();
    if (target.rfind("socket:[", 0) == 0) own.insert(std::stoull(target.substr(8)));
  }
  const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return -1;
  struct {
    nlmsghdr header;
    unix_diag_req request;
  } ask{};
  ask.header.nlmsg_len = sizeof ask;
  ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  ask.request.sdiag_family = AF_UNIX;
  ask.request.udiag_states = 1u << 10;  // listening sockets (TCP_LISTEN)
  ask.request.udiag_show = UDIAG_SHOW_RQLEN;
  int waiting = -1;
  bool done = send(fd, &ask, sizeof ask, 0) != static_cast<ssize_t>(sizeof ask);
  alignas(nlmsghdr) char buffer[16384];
  while (!done) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) {
      waiting = -1;
      break;
    }
    int left = static_cast<int>(got);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); !done && NLMSG_OK(header, static_cast<unsigned>(left));
         header = NLMSG_NEXT(header, left)) {
      if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) {
        if (header->nlmsg_type == NLMSG_ERROR) waiting = -1;
        done = true;
        break;
      }
      const auto* message = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
      if (own.count(message->udiag_ino) == 0) continue;
      int attributes = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *message));
      for (auto* attribute = reinterpret_cast<const rtattr*>(message + 1); RTA_OK(attribute, attributes);
           attribute = RTA_NEXT(attribute, attributes)) {
        if (attribute->rta_type != UNIX_DIAG_RQLEN || RTA_PAYLOAD(attribute) < sizeof(unix_diag_rqlen)) continue;
        unix_diag_rqlen queues{};
        std::memcpy(&queues, RTA_DATA(attribute), sizeof queues);
        waiting = std::max(waiting, 0) + static_cast<int>(queues.udiag_rqueue);
      }
    }
  }
  close(fd);
  return waiting;
}

TEST(Remote, AStoppedProcessIsAskedNothingWithAFolderOrWithout) {
  // A process the system has stopped takes no connection: every look at its windows or send that
  // gives up on a window that does not respond passes it over without connecting to it, so it
  // costs a start that looks for a running copy nothing. What would have been asked of it waits
  // at its listening socket, where it is counted.
  auto expectNothingAsked = [](lumetra::testlib::ChildProcess& child, HWND remote) {
    ASSERT_TRUE(child.freeze());
    ASSERT_EQ(waitingConnectionsOf(child.pid()), 0) << "the helper listens nowhere";
    Found found;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
    WCHAR title[64] = {};
    GetWindowTextW(remote, title, 64);
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(child.pid()));
    ASSERT_NE(process, nullptr);
    WaitForInputIdle(process, 0);
    CloseHandle(process);
    DWORD_PTR result = 0;
    EXPECT_EQ(SendMessageTimeoutW(remote, kComeToFront, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 2000, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(waitingConnectionsOf(child.pid()), 0) << "the stopped process was asked";
    // A send that does not give up on hung windows still tries it, and its connection is counted.
    EXPECT_EQ(SendMessageTimeoutW(remote, kComeToFront, 0, 0, SMTO_NORMAL, 200, &result), 0);
    EXPECT_EQ(waitingConnectionsOf(child.pid()), 1);
    // Going on, it takes what waits and answers again.
    ASSERT_TRUE(child.thaw());
    EXPECT_TRUE(lumetra::testlib::waitUntil(
        [&] { return SendMessageTimeoutW(remote, kComeToFront, 1, 0, SMTO_NORMAL, 2000, &result) != 0; }));
    EXPECT_EQ(result, 43u);
  };
  {
    SCOPED_TRACE("with a folder");
    HelperInOwnFolder helper;
    ASSERT_NE(helper.remote, nullptr);
    expectNothingAsked(helper.child, helper.remote);
  }
  {
    SCOPED_TRACE("without a folder");
    winapi::testsupport::NoFolder none;
    lumetra::testlib::ChildProcess child = startHelper();
    expectInputIdle(child);
    HWND remote = helperWindowThatAnswers(child);
    ASSERT_NE(remote, nullptr);
    expectNothingAsked(child, remote);
  }
}

/// Connections to the listening socket at `address` (of `length` bytes) until its backlog is
/// full, as a process that waits for an answer leaves them; every one stays open.
std::vector<int> fillBacklog(const sockaddr_un& address, socklen_t length) {
  std::vector<int> connections;
  for (int i = 0; i < 256; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
      if (fd >= 0) close(fd);
      break;
    }
    connections.push_back(fd);
  }
  return connections;
}

TEST(Remote, AProcessThatTakesNoConnectionCostsASendNoMoreThanItsTimeOut) {
  HelperInOwnFolder helper;
  lumetra::testlib::ChildProcess& child = helper.child;
  HWND remote = helper.remote;
  ASSERT_NE(remote, nullptr);

  // Stopped, with its socket's backlog full (the connections of senders that wait on it), it
  // takes no connection at all.
  ASSERT_TRUE(child.freeze());
  const std::string path =
      (helper.folder.path() / "lumetra-windows" / "headless" / (std::to_string(child.pid()) + ".sock")).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const std::vector<int> waiting = fillBacklog(address, sizeof address);
  ASSERT_FALSE(waiting.empty());
  auto sent = std::async(std::launch::async, [remote] {
    DWORD_PTR result = 7;
    const LRESULT answer = SendMessageTimeoutW(remote, kComeToFront, 0, 0, SMTO_NORMAL, 300, &result);
    return Answer{answer, result, GetLastError()};
  });
  const bool ended = sent.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // Going on, it takes the connection, and a send that still waits ends.
  if (!ended) child.thaw();
  ASSERT_TRUE(ended) << "the send waits for a connection the stopped process never takes";
  const Answer answer = sent.get();
  EXPECT_EQ(answer.sent, 0);
  EXPECT_EQ(answer.error, static_cast<DWORD>(ERROR_TIMEOUT));
  for (int fd : waiting) close(fd);
  ASSERT_TRUE(child.thaw());
  DWORD_PTR result = 0;
  EXPECT_TRUE(lumetra::testlib::waitUntil(
      [&] { return SendMessageTimeoutW(remote, kComeToFront, 1, 0, SMTO_NORMAL, 2000, &result) != 0; }));
  EXPECT_EQ(result, 43u);
}

/// A socket of this process listening at the abstract `name`, which takes no connection until
/// `takeAll`; -1 when it cannot be made.
class Unanswering {
 public:
  explicit Unanswering(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (m_fd >= 0 && (bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_fd, 16) != 0)) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~Unanswering() {
    if (m_fd >= 0) close(m_fd);
  }
  Unanswering(const Unanswering&) = delete;
  Unanswering& operator=(const Unanswering&) = delete;

  bool listening() const { return m_fd >= 0; }
  /// Takes every connection made so far and closes it, which ends what waits on it: how many.
  int takeAll() {
    int count = 0;
    for (int client; (client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++count) close(client);
    return count;
  }

 private:
  int m_fd = -1;
};

TEST(Remote, WithoutAFolderAProcessThatTakesNothingIsAskedOnceAndHoldsUpNoSend) {
  winapi::testsupport::NoFolder none;
  // A process of this user that runs, is not stopped, and listens where its windows would be
  // asked for but never takes a connection (as one whose accepting thread is stuck).
  lumetra::testlib::ChildProcess idle({"/bin/sleep", "60"});
  ASSERT_TRUE(idle.started());
  Unanswering listener("lumetra-" + std::to_string(getuid()) + "/headless/" + std::to_string(idle.pid()) +
                       ".0123456789abcdef.sock");
  ASSERT_TRUE(listener.listening());

  // Looks at the windows: the first waits for it (a second at most) and finds none of its windows;
  // the next ones do not ask it again.
  for (int look = 0; look < 3; ++look) {
    Found found;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
  }
  EXPECT_EQ(listener.takeAll(), 1) << "a process that took nothing was asked again";

  // A send that would wait for ever for its window is given up on once the process has not taken
  // it, which it never does.
  const HWND window = reinterpret_cast<HWND>((static_cast<uintptr_t>(idle.pid()) << 32) | 1);
  // Taken and closed, the connection ends the send that waits on it.
  const auto [ended, answer] = sendWithoutTimeOut(window, [&] { listener.takeAll(); });
  ASSERT_TRUE(ended) << "a send waits for ever on a process that takes nothing";
  EXPECT_EQ(answer.sent, 0);
  EXPECT_EQ(answer.error, static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_TRUE(none.nothingMade());
}

TEST(Remote, WithoutAFolderNoOtherUserHoldsUpALookAtTheWindowsOrHidesOne) {
  const std::string unavailable = lumetra::testlib::otherUserUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  winapi::testsupport::NoFolder none;
  // The other user jams names where this user's processes would listen, whose connections wait
  // for ever.
  const std::string prefix = "lumetra-" + std::to_string(getuid()) + "/headless/";
  lumetra::testlib::ChildProcess squatter(
      lumetra::testlib::squatterAsOtherUser({"--jam", prefix + "1.sock", "--jam", prefix + "99999.sock"}), {}, true);
  std::string said;
  ASSERT_TRUE(lumetra::testlib::squatterSaid(squatter, "ready", &said)) << said;
  lumetra::testlib::ChildProcess child = startHelper();
  expectInputIdle(child);

  // A look at the windows, on a thread of its own; one that still waits after the bound is let go
  // by the end of the other user's sockets.
  auto look = [&](const char* what) {
    auto found = std::async(std::launch::async, [] { return findByTitle(); });
    const bool ended = found.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!ended) squatter.kill();
    EXPECT_TRUE(ended) << what << ": the look waits on another user's socket";
    return found.get();
  };
  EXPECT_NE(look("a jammed name"), nullptr) << "the helper's window is not found";

  // Stopped, the helper takes no connection, and the other user fills its backlog: a look waits
  // on it for a second at most, and finds no window of it meanwhile.
  ASSERT_TRUE(child.freeze());
  std::string name;
  {
    std::ifstream list("/proc/net/unix");
    std::string line;
    const std::string own = " @" + prefix + std::to_string(child.pid()) + ".";
    while (name.empty() && std::getline(list, line)) {
      const size_t at = line.find(own);
      if (at != std::string::npos) name = line.substr(at + 2);
    }
  }
  ASSERT_FALSE(name.empty()) << "the helper listens at no name";
  lumetra::testlib::ChildProcess filler(lumetra::testlib::squatterAsOtherUser({"--fill", name}), {}, true);
  std::string filled;
  ASSERT_TRUE(lumetra::testlib::squatterSaid(filler, "ready", &filled)) << filled;
  auto found = std::async(std::launch::async, [] { return findByTitle(); });
  const bool ended = found.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // The connections waiting in the backlog stay there until the helper takes them.
  if (!ended) child.thaw();
  ASSERT_TRUE(ended) << "the look waits on a socket whose backlog another user filled";
  EXPECT_EQ(found.get(), nullptr) << "a stopped process's windows were listed";
  filler.kill();
  ASSERT_TRUE(child.thaw());
  EXPECT_TRUE(lumetra::testlib::waitUntil([] { return findByTitle() != nullptr; }));
}

TEST(Remote, WithoutAFolderNoProcessConnectsToAnotherUsersSocket) {
  const std::string unavailable = lumetra::testlib::otherUserUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  winapi::testsupport::NoFolder none;
  lumetra::testlib::ChildProcess child = startHelper();
  expectInputIdle(child);
  lumetra::testlib::ChildProcess idle({"/bin/sleep", "60"});
  ASSERT_TRUE(idle.started());
  // The other user listens where this user's processes listen, at names that give the ids of this
  // user's running processes (one with a window, one without), and says who connected to them.
  const std::string prefix = "lumetra-" + std::to_string(getuid()) + "/headless/";
  const std::vector<std::string> theirs = {prefix + std::to_string(child.pid()) + ".0123456789abcdef.sock",
                                           prefix + std::to_string(idle.pid()) + ".0123456789abcdef.sock"};
  lumetra::testlib::ChildProcess counter(
      lumetra::testlib::squatterAsOtherUser({"--count", theirs[0], "--count", theirs[1]}), {}, true);
  std::string said;
  ASSERT_TRUE(lumetra::testlib::squatterSaid(counter, "ready", &said)) << said;

  // Every way to the windows of other processes: a look at them, their texts and owners, a send,
  // and waits for a window of each process.
  EXPECT_NE(helperWindowThatAnswers(child), nullptr);
  WCHAR title[64] = {};
  EXPECT_GT(GetWindowTextW(findByTitle(), title, 64), 0);
  for (const lumetra::testlib::ChildProcess* process : {&child, &idle}) {
    HANDLE handle = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(process->pid()));
    ASSERT_NE(handle, nullptr);
    WaitForInputIdle(handle, 0);
    CloseHandle(handle);
  }

  // Connections from another process of this user, made last, tell when the other user has taken
  // every connection made before them: only theirs may have reached its sockets (the other user
  // says once for each process and socket who connected).
  lumetra::testlib::ChildProcess marker(
      {lumetra::testlib::besideSelf("lumetra_squatter").string(), "--connect", theirs[0], theirs[1]});
  // Its id, kept before the wait reaps it.
  const std::string markerLine = "accepted " + std::to_string(marker.pid()) + "\n";
  ASSERT_TRUE(marker.wait(20000));
  ASSERT_EQ(marker.exitCode(), 0);
  const bool marked = lumetra::testlib::waitUntil([&] {
    said += counter.readOutput();
    size_t count = 0;
    for (size_t at = said.find(markerLine); at != std::string::npos; at = said.find(markerLine, at + 1)) ++count;
    return count == 2;
  });
  ASSERT_TRUE(marked) << "the other user did not take the marking connections:\n" << said;
  size_t accepted = 0;
  for (size_t at = said.find("accepted "); at != std::string::npos; at = said.find("accepted ", at + 1)) ++accepted;
  EXPECT_EQ(accepted, 2u) << "a process connected to another user's socket:\n" << said;
}

/// No runtime folder, and a folder for temporary files that every user may write in, as /tmp,
/// for as long as the object lives: this process and the helpers it starts fall back on the
/// private folder in it. Both variables are put back as they were afterwards.
class StickyTemporary {
 public:
  StickyTemporary() {
    std::filesystem::permissions(m_dir.path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    for (int i = 0; i < 2; ++i) {
      const char* value = getenv(kVariables[i]);
      m_had[i] = value != nullptr;
      m_saved[i] = value != nullptr ? value : "";
    }
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", m_dir.path().c_str(), 1);
  }
  ~StickyTemporary() {
    for (int i = 0; i < 2; ++i) {
      m_had[i] ? setenv(kVariables[i], m_saved[i].c_str(), 1) : unsetenv(kVariables[i]);
    }
  }
  StickyTemporary(const StickyTemporary&) = delete;
  StickyTemporary& operator=(const StickyTemporary&) = delete;

  const std::filesystem::path& path() const { return m_dir.path(); }
  /// The user's private folder in it.
  std::filesystem::path privateFolder() const { return m_dir.path() / ("lumetra-" + std::to_string(getuid())); }

 private:
  static constexpr const char* kVariables[2] = {"XDG_RUNTIME_DIR", "TMPDIR"};
  lumetra::testlib::TempDir m_dir;
  std::string m_saved[2];
  bool m_had[2] = {false, false};
};

TEST(Remote, AProcessWhoseFolderIsRemovedPutsItsWindowsBackAndIsFoundThere) {
  namespace fs = std::filesystem;
  StickyTemporary temporary;
  const fs::path mine = temporary.privateFolder();
  // The helper, with its output read: it says what became of its folder.
  lumetra::testlib::ChildProcess child(
      {lumetra::testlib::selfPath().string(),
       "--gtest_filter=RemoteHelper.DISABLED_ServesAWindowForTheCrossProcessTest", "--gtest_also_run_disabled_tests"},
      {{"LUMETRA_REMOTE_HELPER", "1"}}, true);
  HWND remote = helperWindowThatAnswers(child);
  ASSERT_NE(remote, nullptr);
  const fs::path display = mine / "lumetra-windows" / "headless";
  const fs::path socket = display / (std::to_string(child.pid()) + ".sock");
  const fs::path list = display / (std::to_string(child.pid()) + ".windows");
  ASSERT_TRUE(fs::exists(socket) && fs::exists(list));

  // As a person or a cleaner of /tmp removes it: the files in it first, then the folders. The
  // helper may put its files back before rm is done, which then leaves the folder.
  lumetra::testlib::run({"rm", "-rf", mine.string()});
  std::string said;
  EXPECT_TRUE(lumetra::testlib::waitUntil([&] {
    said += child.readOutput();
    return said.find("was removed and is made again") != std::string::npos;
  })) << "the helper says nothing of its folder's removal: "
      << said;
  // The helper listens and publishes in its folder again, and is found there.
  EXPECT_TRUE(lumetra::testlib::waitUntil([&] { return fs::exists(socket) && fs::exists(list); }))
      << "the helper's socket or list is missing";
  EXPECT_EQ(fs::status(mine).permissions(), fs::perms::owner_all);
  expectRetitledAndFound(remote);
}

TEST(Remote, AProcessWhoseFolderIsReplacedByAnotherUsersLinkMovesAndLeavesNothingThere) {
  const std::string unavailable = lumetra::testlib::otherUserUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  // Both processes fall back on the private folder of a folder for temporary files that every user
  // may write in, as /tmp.
  StickyTemporary temporary;
  namespace fs = std::filesystem;
  const fs::path mine = temporary.privateFolder();

  lumetra::testlib::ChildProcess child = startHelper();
  HWND remote = helperWindowThatAnswers(child);
  ASSERT_NE(remote, nullptr);
  ASSERT_TRUE(fs::is_directory(mine / "lumetra-windows" / "headless"));

  // The other user's link takes the folder's place, as when a cleaner of /tmp removed it and they
  // planted the link: in one step, so that nothing makes the folder again in between.
  const fs::path theirs = temporary.path() / "theirs";
  const fs::path link = temporary.path() / "planted";
  ASSERT_EQ(lumetra::testlib::run(lumetra::testlib::asOtherUser({"mkdir", "-m", "0777", theirs.string()})).exitCode, 0);
  ASSERT_EQ(lumetra::testlib::run(lumetra::testlib::asOtherUser({"ln", "-s", theirs.string(), link.string()})).exitCode,
            0);
  ASSERT_EQ(renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, mine.c_str(), RENAME_EXCHANGE), 0) << strerror(errno);

  // The helper moves its windows, and this process finds them where it looks now, retitled.
  expectRetitledAndFound(remote);
  EXPECT_TRUE(fs::is_empty(theirs)) << "something was put into the other user's folder";
}

/// A file that a link put in the folder leads to, with the text it must keep: another user's
/// where the test may act as one.
std::filesystem::path plantedTarget(const std::filesystem::path& path) {
  std::ofstream(path) << "theirs\n";
  if (lumetra::testlib::otherUserUnavailable().empty()) {
    EXPECT_EQ(chown(path.c_str(), lumetra::testlib::kOtherUser, lumetra::testlib::kOtherUser), 0);
  }
  return path;
}

std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The display's folder inside the runtime folder `runtime`, made as the processes make it, for
/// a test to put things in before they do.
std::filesystem::path displayFolderIn(const std::filesystem::path& runtime) {
  namespace fs = std::filesystem;
  fs::create_directories(runtime / "lumetra-windows" / "headless");
  for (const fs::path& folder : {runtime, runtime / "lumetra-windows", runtime / "lumetra-windows" / "headless"}) {
    fs::permissions(folder, fs::perms::owner_all);
  }
  return runtime / "lumetra-windows" / "headless";
}

bool isLink(const std::filesystem::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST(Remote, NothingAProcessKeepsInItsFolderIsOpenedThroughALinkOrOverAnotherUsersFile) {
  namespace fs = std::filesystem;
  lumetra::testlib::TempDir runtime;
  lumetra::testlib::TempDir elsewhere;
  const fs::path folder = displayFolderIn(runtime.path());
  RuntimeFolder published(runtime.path().string());

  // Links at every name this process makes in its folder before it makes them: its list, the
  // name it once wrote its list aside under (its id and its thread's), and its socket.
  const std::string own = std::to_string(getpid());
  const fs::path list = folder / (own + ".windows");
  const fs::path aside = folder / (own + ".windows.tmp" + std::to_string(GetCurrentThreadId()));
  const fs::path socket = folder / (own + ".sock");
  const fs::path listTarget = plantedTarget(elsewhere.file("list"));
  const fs::path asideTarget = plantedTarget(elsewhere.file("aside"));
  const fs::path socketTarget = plantedTarget(elsewhere.file("socket"));
  fs::create_symlink(listTarget, list);
  fs::create_symlink(asideTarget, aside);
  fs::create_symlink(socketTarget, socket);
  // And, as a process that lists the windows reads them, a link at the list of another process
  // that runs, to a list of a window of it, and a pipe at another's, which no one ever writes.
  lumetra::testlib::ChildProcess linked({"/bin/sleep", "60"});
  lumetra::testlib::ChildProcess piped({"/bin/sleep", "60"});
  ASSERT_TRUE(linked.started() && piped.started());
  const HWND linkedWindow = reinterpret_cast<HWND>((static_cast<uintptr_t>(linked.pid()) << 32) | 1);
  std::ofstream(elsewhere.file("their list"))
      << winapi::remote::encodeWindowEntry(WindowEntry{linkedWindow, 1, true, u"Linked", u"Linked"});
  fs::create_symlink(elsewhere.file("their list"), folder / (std::to_string(linked.pid()) + ".windows"));
  const fs::path pipe = folder / (std::to_string(piped.pid()) + ".windows");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"RemotePlanted";
  RegisterClassExW(&wc);
  HWND window =
      CreateWindowExW(0, u"RemotePlanted", u"Planted", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  SetWindowTextW(window, u"Planted, retitled");

  for (const fs::path& target : {listTarget, asideTarget, socketTarget}) {
    EXPECT_EQ(contentOf(target), "theirs\n") << target << " was written through a link";
  }
  EXPECT_TRUE(isLink(aside)) << "the link at a name written aside was taken";
  EXPECT_TRUE(isLink(socket)) << "the link at the socket's name was removed or bound over";
  // The list took the link's place, and the process still publishes its window.
  struct stat info {};
  ASSERT_EQ(lstat(list.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode) && info.st_uid == getuid());
  EXPECT_EQ(winapi::remote::decodeWindowList(contentOf(list), getpid()).size(), 1u);

  // A look at the windows takes no list through a link and waits on no pipe.
  auto look = std::async(std::launch::async, [] {
    Found found;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
    return found.windows;
  });
  const bool ended = look.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // Opened for writing, the pipe lets a reader that waits on it go.
  if (!ended) close(open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
  ASSERT_TRUE(ended) << "the look waits on a pipe at a list's name";
  const std::vector<HWND> windows = look.get();
  EXPECT_EQ(std::count(windows.begin(), windows.end(), linkedWindow), 0) << "a list was read through a link";
  EXPECT_EQ(std::count(windows.begin(), windows.end(), window), 1);

  // Another user's file at the socket's name of a folder chosen anew is neither removed nor bound
  // over either.
  if (lumetra::testlib::otherUserUnavailable().empty()) {
    lumetra::testlib::TempDir next;
    const fs::path nextFolder = displayFolderIn(next.path());
    RuntimeFolder moved(next.path().string());
    const fs::path theirs = plantedTarget(nextFolder / (own + ".sock"));
    SetWindowTextW(window, u"Planted, moved");
    ASSERT_EQ(lstat(theirs.c_str(), &info), 0) << "another user's file at the socket's name was removed";
    EXPECT_TRUE(S_ISREG(info.st_mode) && info.st_uid == lumetra::testlib::kOtherUser);
    EXPECT_EQ(contentOf(theirs), "theirs\n");
    EXPECT_EQ(winapi::remote::decodeWindowList(contentOf(nextFolder / (own + ".windows")), getpid()).size(), 1u);
  }
  DestroyWindow(window);
}

}  // namespace
