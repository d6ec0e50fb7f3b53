// Windows of other processes of the same user on the same display. Each process publishes its
// top-level windows (handle, thread, visibility, title, class) in a file of the folder
// lumetra-windows/<display> in $XDG_RUNTIME_DIR and answers requests on a Unix-domain socket
// beside it, so EnumWindows,
// FindWindowW, GetWindowTextW, GetWindowThreadProcessId and SendMessageTimeoutW reach windows of
// other processes. A window handle carries its process id in its upper 32 bits. Entries of
// processes that no longer run are ignored (and their files removed). Where no folder can be had
// (winapi/base/displayfolder.h), each process listens at an abstract socket name of the user and
// display instead, with a random part no one can foresee, and hands its list out on request;
// only names the system lists as this user's are connected to. Either way a socket answers only
// a process of the same user, and is used only when it runs for the same user. No connection,
// no taking of a request and no answer of a list is waited for longer than a second: a process
// that does not take or answer one in time (stopped, or its backlog filled by someone) has no
// windows for the asker, and for the next 10 s is asked for none (a start that looks at it again
// and again waits on it once); one the system has stopped is not asked at all. The folder chosen
// may change while the process runs (its folder was removed or replaced): the process then
// publishes its windows and listens in the new one, or in the folder made again; its socket or
// list removed from the folder it stays in is put back at once. Nothing in the folder is opened through a
// link or over a name someone else made: a list is written into a new file of a name no one can
// foresee and renamed over the old one, read only from a file of the user's own, and a socket is
// bound only where its name is free or held by the user's own socket, and connected to only when
// it is one.
// Only messages whose parameters are plain values cross processes: WM_NULL, WM_CLOSE and the
// private ranges from WM_USER up; others fail with ERROR_ACCESS_DENIED, since pointers in
// them would mean nothing in the other process.
// A send to a process that has not taken its request a second after the connection began
// (stopped, or not accepting) fails then with ERROR_TIMEOUT, whatever its time-out; one whose
// window took it and does not answer at all (frozen) fails after its time-out, with
// SMTO_NOTIMEOUTIFNOTHUNG the 5 s after which a window counts as hung on top, and a second for
// the way. Either process then counts as hung for 10 s, and sends with SMTO_ABORTIFHUNG to it
// fail at once, as they do to a process the system has stopped. WaitForInputIdle waits for a
// published window, and fails at once (ERROR_NOT_SAME_DEVICE) for a process whose windows are on
// another display.
#include "winapi/user32/Window.h"

#include "winapi/base/abstractsocket.h"
#include "winapi/base/displayfolder.h"
#include "winapi/base/startupid.h"
#include "winapi/kernel32/process.h"
#include "winapi/user32/remote_protocol.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

namespace winapi {
namespace {

using remote::Request;
using remote::Response;
using remote::WindowEntry;

// The folder name of the display the process `pid` started for, read from the environment it
// was started with; empty when that cannot be read.
std::string startingDisplayOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  if (!in) return {};
  std::string block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (block.empty()) return {};
  std::string chosen, display;
  bool hasChosen = false, hasDisplay = false;
  for (size_t at = 0; at < block.size();) {
    size_t end = block.find('\0', at);
    if (end == std::string::npos) end = block.size();
    std::string_view entry(block.data() + at, end - at);
    if (entry.substr(0, 16) == "LUMETRA_DISPLAY=") {
      chosen = entry.substr(16);
      hasChosen = true;
    } else if (entry.substr(0, 8) == "DISPLAY=") {
      display = entry.substr(8);
      hasDisplay = true;
    }
    at = end + 1;
  }
  return session::displayFolderName(hasChosen ? chosen.c_str() : nullptr, hasDisplay ? display.c_str() : nullptr);
}

// Windows of other users and of other displays are not this desktop's: each display has its own
// folder inside the user's runtime folder, or its own abstract names without one.
std::string folder() { return session::displayFolder(); }

// A new abstract name for this process's socket on this display: "<pid>.<random>.sock", so no
// one can take it first.
std::string newAbstractSocketName() {
  return session::abstractName(std::to_string(getpid()) + "." + abstract::randomPart() + ".sock");
}

/// A socket of this user at an abstract name: its process and its name.
struct Listener {
  pid_t pid;
  std::string name;
};

// The sockets of this user that listen at an abstract name, by display folder name. Names of
// other users are not even looked at: any user may bind any name.
std::multimap<std::string, Listener> abstractListeners() {
  std::multimap<std::string, Listener> found;
  const std::string prefix = session::abstractUserPrefix();
  for (const std::string& name : abstract::namesOfThisUser(prefix)) {
    const size_t slash = name.find('/', prefix.size());
    if (slash == std::string::npos || name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
    const size_t dot = name.find('.', slash + 1);
    const std::string number = name.substr(slash + 1, dot - slash - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) continue;
    found.emplace(name.substr(prefix.size(), slash - prefix.size()),
                  Listener{static_cast<pid_t>(std::stol(number)), name});
  }
  return found;
}

std::vector<WindowEntry> readList(pid_t pid);

// Whether the process `pid` shows its windows on another display than this process: it has
// published them in another display's folder (or at another display's name), or, before it has,
// the environment it started with names another display. Such a process never publishes a window
// here.
bool onAnotherDisplay(pid_t pid) {
  const std::string& own = session::ownDisplayFolderName();
  const std::string base = session::runtimeBase();
  if (base.empty()) {
    if (!readList(pid).empty()) return false;
    for (const auto& [display, listener] : abstractListeners()) {
      if (listener.pid == pid && display != own) return true;
    }
  } else {
    const std::string list = "/" + std::to_string(pid) + ".windows";
    struct stat st {};
    if (lstat((base + "/" + own + list).c_str(), &st) == 0) return false;
    if (DIR* d = opendir(base.c_str())) {
      bool elsewhere = false;
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || name == own) continue;
        if (lstat((base + "/" + name + list).c_str(), &st) == 0) elsewhere = true;
      }
      closedir(d);
      if (elsewhere) return true;
    }
  }
  const std::string starting = startingDisplayOf(pid);
  return !starting.empty() && starting != own;
}

std::string socketPath(pid_t pid) { return folder() + "/" + std::to_string(pid) + ".sock"; }
std::string listPath(pid_t pid) { return folder() + "/" + std::to_string(pid) + ".windows"; }

// The longest a connection to another process, its taking of a request, and the answer of its
// window list, are waited for: a process that takes none of them in time (stopped, or its backlog
// filled) has no windows here, so no start waits on it for longer.
constexpr int kPeerAnswerMs = 1000;

// What is left of `bound` ms since `since` (steadyMs): 0 once it has passed.
int leftOf(ULONGLONG since, ULONGLONG bound) {
  const ULONGLONG spent = steadyMs() - since;
  return spent >= bound ? 0 : static_cast<int>(std::min<ULONGLONG>(bound - spent, 0x7FFFFFFF));
}

// How long a window that did not answer a send at all counts as hung, and how long a process that
// took nothing in time is remembered as one that takes nothing.
constexpr ULONGLONG kRemoteHungMs = 5000;
constexpr ULONGLONG kHungMemoryMs = 10000;

/// Processes remembered for kHungMemoryMs from the moment they were last set. Any thread.
class Remembered {
 public:
  bool has(pid_t pid) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_since.find(pid);
    if (it == m_since.end()) return false;
    if (steadyMs() - it->second < kHungMemoryMs) return true;
    m_since.erase(it);
    return false;
  }
  void set(pid_t pid, bool remembered) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (remembered) {
      m_since[pid] = steadyMs();
    } else {
      m_since.erase(pid);
    }
  }

 private:
  std::mutex m_lock;
  std::map<pid_t, ULONGLONG> m_since;
};

// Processes whose windows did not answer a send at all: sends that give up on hung windows fail
// at once.
Remembered g_hung;
// Processes that took no connection or request within kPeerAnswerMs: no list is asked of them
// meanwhile (they have no windows for the asker) and their windows count as hung, so such a
// process costs a look at the windows, or a start that looks for a running copy, the one bound
// at most, however often it is asked.
Remembered g_silent;

// Whether the system has stopped the process `pid` (a stop signal, a debugger's stop): until it
// goes on it takes no connection and answers nothing, so nothing waits on it.
bool stoppedBySystem(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[512];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return false;
  text[got] = '\0';
  // The state follows the command's name, which is in parentheses and may hold any character.
  const char* end = std::strrchr(text, ')');
  return end != nullptr && end[1] == ' ' && (end[2] == 'T' || end[2] == 't');
}

// Whether the process `pid` takes nothing now: it is stopped, or took nothing in time lately.
bool takesNothing(pid_t pid) { return stoppedBySystem(pid) || g_silent.has(pid); }

// Remembers that the process `pid` took nothing in time: its windows count as hung too.
void tookNothing(pid_t pid) {
  g_silent.set(pid, true);
  g_hung.set(pid, true);
}

// A socket connected to the process `pid`'s, which runs for this user, within `timeoutMs`; -1
// when there is none or it did not take the connection in time.
int connectToProcess(pid_t pid, int timeoutMs) {
  const std::string dir = folder();
  if (dir.empty()) {
    const std::string& own = session::ownDisplayFolderName();
    const std::multimap<std::string, Listener> listeners = abstractListeners();
    const auto [first, last] = listeners.equal_range(own);
    int error = ENOENT;
    for (auto it = first; it != last; ++it) {
      if (it->second.pid != pid) continue;
      const int fd = abstract::connectTo(it->second.name, timeoutMs);
      if (fd >= 0) return fd;
      error = errno;
    }
    errno = error;
    return -1;
  }
  // The socket file is held by a descriptor that follows no link and connected to through it, so
  // what was checked is what is connected to: a link put in its place would lead to any socket of
  // the user's, which would take the request for its own.
  const int file = open((dir + "/" + std::to_string(pid) + ".sock").c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return -1;
  struct stat info {};
  if (fstat(file, &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid()) {
    close(file);
    errno = EACCES;
    return -1;
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "/proc/self/fd/%d", file);
  const int fd = abstract::connectWithin(addr, sizeof addr, timeoutMs);
  const int error = errno;
  close(file);
  errno = error;
  if (fd >= 0 && !abstract::peerIsThisUser(fd)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

bool processAlive(pid_t pid) {
  if (pid <= 0) return false;
  return kill(pid, 0) == 0 || errno == EPERM;
}

pid_t pidOf(HWND hwnd) { return remote::pidOfHandle(reinterpret_cast<uintptr_t>(hwnd)); }

bool writeAll(int fd, const void* data, size_t size);
bool readAll(int fd, void* data, size_t size, int timeoutMs);

// The window list of the process `pid`, asked of it over `fd`, a connection made at `start`
// (steadyMs), which the function closes: the connection and the whole answer share one bound. A
// process that did not take the connection or answer within it takes nothing (tookNothing).
std::vector<WindowEntry> askList(int fd, pid_t pid, ULONGLONG start) {
  if (fd < 0) {
    if (errno == EAGAIN) tookNothing(pid);
    return {};
  }
  const Request req{remote::kMagic, remote::kList, 0, 0, 0, 0, 0, 0, 0};
  unsigned char answer[sizeof(Response)];
  Response resp{};
  std::string text;
  bool whole = writeAll(fd, &req, sizeof req) && readAll(fd, answer, sizeof answer, leftOf(start, kPeerAnswerMs));
  if (whole && remote::decodeResponse(answer, sizeof answer, &resp) && resp.ok == 1 && resp.result >= 0 &&
      static_cast<uint64_t>(resp.result) <= remote::kListLimit) {
    text.resize(static_cast<size_t>(resp.result));
    whole = readAll(fd, text.data(), text.size(), leftOf(start, kPeerAnswerMs));
    if (!whole) text.clear();
  }
  if (!whole && errno == ETIMEDOUT) tookNothing(pid);
  close(fd);
  return remote::decodeWindowList(text, pid);
}

std::vector<WindowEntry> readList(pid_t pid) {
  if (folder().empty()) {
    if (takesNothing(pid)) return {};
    const ULONGLONG start = steadyMs();
    return askList(connectToProcess(pid, kPeerAnswerMs), pid, start);
  }
  // Only a file of the user's own is a list; O_NONBLOCK keeps a pipe put in its place from holding
  // the reader.
  const int fd = open(listPath(pid).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  std::string text;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid()) {
    char buffer[16384];
    ssize_t got = 0;
    while (text.size() <= remote::kListLimit &&
           ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))) {
      if (got > 0) text.append(buffer, static_cast<size_t>(got));
    }
    if (got < 0 || text.size() > remote::kListLimit) text.clear();
  }
  close(fd);
  return remote::decodeWindowList(text, pid);
}

bool findEntry(HWND hwnd, WindowEntry* entry) {
  pid_t pid = pidOf(hwnd);
  if (!processAlive(pid)) return false;
  for (const WindowEntry& e : readList(pid)) {
    if (e.hwnd == hwnd) {
      *entry = e;
      return true;
    }
  }
  return false;
}

bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads exactly size bytes, waiting at most timeoutMs in all (-1: no limit); false with errno
// ETIMEDOUT when the time ran out.
bool readAll(int fd, void* data, size_t size, int timeoutMs) {
  char* p = static_cast<char*>(data);
  ULONGLONG start = steadyMs();
  while (size > 0) {
    int wait = -1;
    if (timeoutMs >= 0) {
      ULONGLONG elapsed = steadyMs() - start;
      if (elapsed >= static_cast<ULONGLONG>(timeoutMs)) {
        errno = ETIMEDOUT;
        return false;
      }
      wait = static_cast<int>(timeoutMs - static_cast<int>(elapsed));
    }
    pollfd pfd{fd, POLLIN, 0};
    int r = poll(&pfd, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) errno = ETIMEDOUT;
    if (r <= 0) return false;
    ssize_t n = recv(fd, p, size, 0);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Whether the process at the other end of `fd` takes what was written to it within `timeoutMs`:
// it has answered by then, or read it all. A Unix-domain socket's bytes count against the writer
// until the reader has taken them (SIOCOUTQ), so this needs nothing of the other process.
bool tookRequestWithin(int fd, int timeoutMs) {
  pollfd pfd{fd, POLLIN, 0};
  int r;
  do {
    r = poll(&pfd, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r != 0) return true;
  int queued = 0;
  return ioctl(fd, SIOCOUTQ, &queued) != 0 || queued == 0;
}

// The window list this process hands out where no folder holds it. Never destroyed, as the
// folder's name below: the watch's thread may publish again, and the server's threads answer,
// while the process ends.
std::mutex g_listLock;
std::string& g_list = *new std::string;

void serve(int client) {
  unsigned char request[sizeof(Request)];
  // A request that does not arrive whole within 5 s is refused like a damaged one.
  size_t got = readAll(client, request, sizeof request, 5000) ? sizeof request : 0;
  if (remote::isListRequest(request, got)) {
    std::string list;
    {
      std::lock_guard<std::mutex> guard(g_listLock);
      list = g_list;
    }
    if (list.size() > remote::kListLimit) list.clear();
    const Response resp{1, 0, static_cast<int64_t>(list.size())};
    if (writeAll(client, &resp, sizeof resp)) writeAll(client, list.data(), list.size());
    close(client);
    return;
  }
  Response resp = remote::answer(request, got);
  writeAll(client, &resp, sizeof resp);
  close(client);
}

std::mutex g_serverLock;
// The choice of folder (session::folderChoices) the server last listened for; 0: none yet.
unsigned long g_serverChoice = 0;
// The listening socket, which its accepting thread closes once it is shut down; -1: none.
int g_serverFd = -1;

// The folder the server's socket and the list were made in; empty without one.
std::string& g_serverFolder = *new std::string;
// The socket file the server listens at there: what the name held once it was bound.
dev_t g_socketDevice = 0;
ino_t g_socketInode = 0;
// Set as the process ends: what it then removes from its folder is put back by no one.
std::atomic<bool> g_ending{false};

// Removes `path` when it is the user's own file of the type `type` (S_IFREG, S_IFSOCK): a link or
// another user's file put at the name is no file of a process and stays.
void removeOwn(const std::string& path, mode_t type) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type && info.st_uid == getuid()) {
    unlink(path.c_str());
  }
}

void removeOwnFiles() {
  // Only from a folder that is still the user's own: one replaced since by a link leads elsewhere.
  if (g_serverFolder.empty() || !session::unusableBecause(g_serverFolder, false).empty()) return;
  removeOwn(g_serverFolder + "/" + std::to_string(getpid()) + ".windows", S_IFREG);
  removeOwn(g_serverFolder + "/" + std::to_string(getpid()) + ".sock", S_IFSOCK);
}

// The listening socket in the display's folder `dir`; -1 when it cannot be made.
int listenInFolder(const std::string& dir) {
  const std::string path = dir + "/" + std::to_string(getpid()) + ".sock";
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    close(fd);
    return -1;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // The name is free, or holds a socket of the user's own that a process of this id left behind:
  // anything else there (a link, another user's file) is neither removed nor bound over, and this
  // process takes no requests in the folder.
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode) || info.st_uid != getuid() || unlink(path.c_str()) != 0) {
      close(fd);
      return -1;
    }
  } else if (errno != ENOENT) {
    close(fd);
    return -1;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void acceptRequests(int fd) {
  for (;;) {
    int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Shut down for a socket in another folder, or broken.
      close(fd);
      return;
    }
    // Only the user's own processes are answered: without a folder, anyone may connect, and a
    // flood of such connections costs no thread.
    if (!abstract::peerIsThisUser(client)) {
      close(client);
      continue;
    }
    // Each request is served on its own thread, so one hung window holds up no other.
    std::thread(serve, client).detach();
  }
}

// Whether the socket file the server listens at still stands in `dir` under its name: a cleaner
// of the folder may have removed it, or moved it away, and no process can connect to the server
// then.
bool socketStands(const std::string& dir) {
  struct stat info {};
  return g_serverFd >= 0 && g_serverFolder == dir && lstat(socketPath(getpid()).c_str(), &info) == 0 &&
         S_ISSOCK(info.st_mode) && info.st_dev == g_socketDevice && info.st_ino == g_socketInode;
}

// Puts the windows, and the socket, where the folder chosen now wants them, after something the
// process kept in its folder was lost; not once it ends and removes them itself.
void publishAgain() {
  if (!g_ending.load()) publishWindows();
}

// Listens for requests in the folder chosen now (or at an abstract name without one), once per
// choice: a folder made again, or another one chosen, gets a new socket, as does a folder whose
// socket file was removed.
void startServer() {
  std::lock_guard<std::mutex> guard(g_serverLock);
  const std::string dir = folder();
  const unsigned long choice = session::folderChoices();
  const bool stands = dir.empty() || socketStands(dir);
  if (choice == g_serverChoice && stands) return;
  if (g_serverChoice == 0) {
    std::atexit([] {
      g_ending.store(true);
      removeOwnFiles();
    });
    // A folder this process publishes in was removed or replaced, or its files there were: its
    // windows and socket go into the folder chosen now.
    session::keepWatched(std::to_string(getpid()) + ".sock");
    session::keepWatched(std::to_string(getpid()) + ".windows");
    session::whenFolderLost(&publishAgain);
  }
  // Listening in the same folder still, the socket file went.
  const bool lost = choice == g_serverChoice && g_serverFd >= 0;
  g_serverChoice = choice;
  if (g_serverFd >= 0) {
    // The accepting thread ends and closes it; a socket file left in a folder that is still the
    // user's goes with it.
    shutdown(g_serverFd, SHUT_RDWR);
    g_serverFd = -1;
    if (g_serverFolder != dir) removeOwnFiles();
  }
  const int fd = dir.empty() ? abstract::listenAt(newAbstractSocketName()) : listenInFolder(dir);
  g_serverFolder = fd >= 0 ? dir : std::string();
  if (fd < 0) return;
  struct stat info {};
  if (!dir.empty() && lstat(socketPath(getpid()).c_str(), &info) == 0) {
    g_socketDevice = info.st_dev;
    g_socketInode = info.st_ino;
  }
  if (lost) {
    std::fprintf(stderr, "%s: the socket %s was removed and is made again\n", program_invocation_short_name,
                 socketPath(getpid()).c_str());
  }
  g_serverFd = fd;
  std::thread(acceptRequests, fd).detach();
}

// Writes `text` as the list at `path`: aside, into a new file of a name no one can foresee, made
// where nothing stands (no link is followed, nothing someone put there is opened), then renamed
// over the list, so a reader never sees half a list.
void writeList(const std::string& path, const std::string& text) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string temp = path + ".tmp" + abstract::randomPart();
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    bool written = true;
    for (size_t done = 0; written && done < text.size();) {
      const ssize_t n = write(fd, text.data() + done, text.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno != EINTR) {
        written = false;
      }
    }
    written = close(fd) == 0 && written;
    if (!written || rename(temp.c_str(), path.c_str()) != 0) unlink(temp.c_str());
    return;
  }
}

}  // namespace

namespace {
// Every send asks whether its window is another process's, so the process id is read once
// (getpid is a system call); a forked child reads its own again.
std::atomic<pid_t> s_ownPid{0};

pid_t ownPid() {
  pid_t pid = s_ownPid.load(std::memory_order_relaxed);
  if (pid == 0) {
    static const int registered = pthread_atfork(nullptr, nullptr, [] { s_ownPid.store(0); });
    (void)registered;
    pid = getpid();
    s_ownPid.store(pid, std::memory_order_relaxed);
  }
  return pid;
}
}  // namespace

bool isRemoteHandle(HWND hwnd) {
  pid_t pid = pidOf(hwnd);
  return hwnd != nullptr && pid != 0 && pid != ownPid();
}

void publishWindows() {
  std::ostringstream out;
  size_t count = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(userLock());
    for (HWND h : topLevelWindows()) {
      Window* w = findWindow(h);
      if (w == nullptr) continue;
      out << remote::encodeWindowEntry(
          WindowEntry{h, static_cast<DWORD>(w->threadId), (w->style & WS_VISIBLE) != 0, w->text, w->cls->name});
      ++count;
    }
  }
  {
    std::lock_guard<std::mutex> guard(g_listLock);
    g_list = count == 0 ? std::string() : out.str();
  }
  if (folder().empty()) {
    // Without a folder the list is handed out by the socket, which answers "none" while it is
    // empty.
    if (count != 0) startServer();
    return;
  }
  std::string path = listPath(getpid());
  if (count == 0) {
    removeOwn(path, S_IFREG);
    return;
  }
  startServer();
  writeList(path, out.str());
}

std::vector<HWND> remoteTopLevelWindows() {
  std::vector<HWND> out;
  std::string dir = folder();
  if (dir.empty()) {
    std::set<pid_t> seen;
    const std::string& own = session::ownDisplayFolderName();
    // The names were just listed: each is asked at once, without listing them again.
    for (const auto& [display, listener] : abstractListeners()) {
      const pid_t pid = listener.pid;
      if (display != own || pid == getpid() || pid <= 0 || !seen.insert(pid).second || takesNothing(pid)) continue;
      const ULONGLONG start = steadyMs();
      for (const WindowEntry& entry : askList(abstract::connectTo(listener.name, kPeerAnswerMs), pid, start)) {
        out.push_back(entry.hwnd);
      }
    }
    return out;
  }
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return out;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    const std::string suffix = ".windows";
    const size_t at = name.find(suffix);
    if (at == std::string::npos || at == 0) continue;
    pid_t pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
    if (pid == getpid() || pid <= 0) continue;
    if (at + suffix.size() != name.size()) {
      // A list a process that ended was writing aside when it ended goes too.
      if (name.compare(at + suffix.size(), 4, ".tmp") == 0 && !processAlive(pid)) removeOwn(dir + "/" + name, S_IFREG);
      continue;
    }
    // Only the user's own processes publish here; a list someone else put in is no window.
    struct stat info {};
    if (lstat((dir + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) continue;
    if (!processAlive(pid)) {
      // What a process that ended left behind goes.
      removeOwn(dir + "/" + name, S_IFREG);
      removeOwn(socketPath(pid), S_IFSOCK);
      continue;
    }
    for (const WindowEntry& entry : readList(pid)) out.push_back(entry.hwnd);
  }
  closedir(d);
  return out;
}

int remoteWindowText(HWND hwnd, std::u16string* text) {
  WindowEntry e;
  if (!findEntry(hwnd, &e)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  *text = e.title;
  return static_cast<int>(e.title.size());
}

DWORD remoteThreadProcess(HWND hwnd, DWORD* processId) {
  WindowEntry e;
  if (!findEntry(hwnd, &e)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (processId != nullptr) *processId = static_cast<DWORD>(pidOf(hwnd));
  return e.thread;
}

LRESULT sendRemote(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout, bool* ok) {
  *ok = false;
  if (!remote::allowedAcross(message)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  pid_t pid = pidOf(hwnd);
  if (!processAlive(pid)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A window of a process that is stopped, or that took nothing in time lately, does not respond.
  if ((flags & SMTO_ABORTIFHUNG) && (g_hung.has(pid) || takesNothing(pid))) {
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  // A process that does not take the connection within the send's time-out, and within a second
  // at most (its backlog is full: it is stopped, or someone fills it), does not answer.
  const ULONGLONG start = steadyMs();
  const int connectMs = static_cast<int>(std::min<UINT>(timeout, kPeerAnswerMs));
  const int fd = connectToProcess(pid, connectMs);
  if (fd < 0) {
    const bool late = errno == EAGAIN;
    if (late) tookNothing(pid);
    SetLastError(late ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Request req{
      remote::kMagic, remote::kSend, reinterpret_cast<uint64_t>(hwnd), message, flags & remote::kKnownFlags, wParam,
      lParam,         timeout,       startupNotificationTime()};
  unsigned char answer[sizeof(Response)];
  Response resp{};
  // The other process bounds the send itself; the extra second covers the way there and back.
  // Without a time-out while its window is not hung, a process that does not answer at all
  // still gets only the hung rule's 5 s on top: a stopped process never holds the sender.
  int wait = -1;
  if (timeout != INFINITE) {
    ULONGLONG bound = static_cast<ULONGLONG>(timeout) + 1000;
    if (flags & SMTO_NOTIMEOUTIFNOTHUNG) bound += kRemoteHungMs;
    wait = static_cast<int>(std::min<ULONGLONG>(bound, 0x7FFFFFFF));
  }
  bool answered = writeAll(fd, &req, sizeof req);
  const ULONGLONG sent = steadyMs();
  if (answered && !tookRequestWithin(fd, leftOf(start, kPeerAnswerMs))) {
    // Connected in its backlog, the process has not taken the request a second after the
    // connection began: it is stopped, or does not accept, and the window's time-out is no reason
    // to wait on it longer.
    close(fd);
    tookNothing(pid);
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  if (answered)
    answered = readAll(fd, answer, sizeof answer, wait < 0 ? -1 : leftOf(sent, static_cast<ULONGLONG>(wait)));
  close(fd);
  if (!answered) {
    g_hung.set(pid, true);
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  g_hung.set(pid, false);
  g_silent.set(pid, false);
  if (!remote::decodeResponse(answer, sizeof answer, &resp)) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  if (!resp.ok) {
    SetLastError(resp.error);
    return 0;
  }
  *ok = true;
  return static_cast<LRESULT>(resp.result);
}

}  // namespace winapi

extern "C" DWORD WINAPI WaitForInputIdle(HANDLE process, DWORD milliseconds) {
  DWORD id = 0;
  if (!winapi::processIdOfHandle(process, &id)) return WAIT_FAILED;
  const auto pid = static_cast<pid_t>(id);
  if (pid == getpid()) return 0;
  const ULONGLONG start = winapi::steadyMs();
  for (;;) {
    if (!winapi::processAlive(pid)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    if (!winapi::readList(pid).empty()) return 0;
    if (winapi::onAnotherDisplay(pid)) {
      // Its windows are never this display's: nothing here waits for them.
      SetLastError(ERROR_NOT_SAME_DEVICE);
      return WAIT_FAILED;
    }
    const ULONGLONG elapsed = winapi::steadyMs() - start;
    if (milliseconds != INFINITE && elapsed >= milliseconds) return WAIT_TIMEOUT;
    // Lists are files the other process rewrites; looking every 10 ms keeps the answer prompt.
    DWORD step = milliseconds == INFINITE ? 10 : static_cast<DWORD>(std::min<ULONGLONG>(10, milliseconds - elapsed));
    Sleep(step);
  }
}
