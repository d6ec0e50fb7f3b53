// The user's runtime folder with one folder per display, or the private folder that stands in
// for it, or the display's own private folder, or, where none can be had, names of the abstract
// socket namespace. The folder chosen is checked at every use, and watched, so that a process
// whose folder is removed or replaced, or whose files in it are, makes it again or moves to
// another at once.
// Left out: folders of the abstract choice (once no folder could be had, the process meets at
// names until its environment changes), a watch on the runtime folder, which is the session's
// and no one else's, or where the system has no inotify watches to spare (the folder is then
// checked only when it is used), and access control lists on the way to $TMPDIR (its folders'
// owners and modes alone say who may write in them).
#include "winapi/base/displayfolder.h"

#include "winapi/base/abstractsocket.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace winapi::session {
namespace {

// The private folder's name in the folder for temporary files.
std::string privateFolderName() { return "lumetra-" + std::to_string(getuid()); }

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// Makes `folder` for the user alone when it is missing; why it cannot be, else empty. `made`, when
// still empty, is set to the folder when it was missing and has been made.
std::string make(const std::string& folder, std::string* made = nullptr) {
  if (mkdir(folder.c_str(), 0700) == 0) {
    if (made != nullptr && made->empty()) *made = folder;
    return {};
  }
  if (errno == EEXIST) return {};
  return std::strerror(errno);
}

// A file made and written in the folder that `at` holds open proves what a look at the folder
// cannot: that its file system is not read-only or full (the window lists and the named objects'
// bytes are written there). It is a new file of a name no one can foresee, so nothing that stands
// in the folder is opened or truncated through it.
std::string probe(int at) {
  const std::string name = ".probe-" + abstract::randomPart();
  const int fd = openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::strerror(errno);
  const char byte = 0;
  std::string why;
  if (write(fd, &byte, 1) != 1) why = std::strerror(errno);
  if (close(fd) != 0 && why.empty()) why = std::strerror(errno);
  unlinkat(at, name.c_str(), 0);
  return why;
}

// Why `folder` is open to users other than this one and root: empty when only they may change
// what it holds, or when it is sticky, so that another user may add names to it but neither move
// nor remove one of theirs.
std::string openToOthersBecause(const std::string& folder, const struct stat& info) {
  if (info.st_uid != 0 && info.st_uid != getuid()) return folder + " belongs to another user";
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0) return {};
  char mode[64];
  std::snprintf(mode, sizeof mode, ": mode %04o", static_cast<unsigned>(info.st_mode & 07777));
  return "others may write in " + folder + mode;
}

// The parts of `path`, in order, without empty ones and ".".
std::vector<std::string> partsOf(const std::string& path) {
  std::vector<std::string> parts;
  for (size_t at = 0; at < path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") parts.push_back(part);
    at = end + 1;
  }
  return parts;
}

// The path of the folder whose parts below the root are `parts`.
std::string pathOf(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

// What a link leads to; empty with errno set when it cannot be read.
std::string targetOf(const std::string& link, off_t size) {
  std::string target(static_cast<size_t>(size > 0 ? size : 255) + 1, '\0');
  for (;;) {
    const ssize_t got = readlink(link.c_str(), target.data(), target.size());
    if (got < 0) return {};
    if (static_cast<size_t>(got) < target.size()) {
      target.resize(static_cast<size_t>(got));
      if (target.empty()) errno = ENOENT;
      return target;
    }
    // Made longer since it was looked at.
    target.resize(target.size() * 2);
  }
}

// The folder for temporary files, followed from `temporary` part by part as the system follows it
// into `resolved` (no link, no "." or ".." left), and why it cannot hold a private folder: empty
// when it can. A folder in it is the user's for as long as the user alone (or root) may move or
// replace anything the way to it passes, so that a path checked once leads to the same folder at
// every later use: each folder the way enters belongs to root or the user, and no one else may
// write in it unless it is sticky; and each link on the way, also one a link leads to, belongs to
// root or the user, who alone may then replace it in the folder that holds it, which the way
// entered before it. The resolved path alone would say nothing of a link of someone else's on the
// way, who could point it elsewhere after the check.
std::string temporaryUnusableBecause(const std::string& temporary, std::string* resolved) {
  // The system follows as many links on one way before it gives up (ELOOP).
  constexpr int kMostLinks = 40;
  int links = 0;
  std::vector<std::string> folder;  // the folder the way has entered, as parts below the root
  std::vector<std::string> left = partsOf(temporary);
  std::reverse(left.begin(), left.end());  // the next part last
  struct stat info {};
  if (lstat("/", &info) != 0) return std::string("/: ") + std::strerror(errno);
  std::string why = openToOthersBecause("/", info);
  if (!why.empty()) return why;
  while (!left.empty()) {
    const std::string part = left.back();
    left.pop_back();
    if (part == "..") {
      // Back into a folder the way entered, and checked, before.
      if (!folder.empty()) folder.pop_back();
      continue;
    }
    folder.push_back(part);
    const std::string path = pathOf(folder);
    if (lstat(path.c_str(), &info) != 0) return path + ": " + std::strerror(errno);
    if (S_ISLNK(info.st_mode)) {
      folder.pop_back();
      if (++links > kMostLinks) return path + ": " + std::strerror(ELOOP);
      if (info.st_uid != 0 && info.st_uid != getuid()) return "the link " + path + " belongs to another user";
      const std::string target = targetOf(path, info.st_size);
      if (target.empty()) return path + ": " + std::strerror(errno);
      if (target[0] == '/') folder.clear();
      const std::vector<std::string> parts = partsOf(target);
      left.insert(left.end(), parts.rbegin(), parts.rend());
      continue;
    }
    if (!S_ISDIR(info.st_mode)) return path + " is not a folder";
    why = openToOthersBecause(path, info);
    if (!why.empty()) return why;
  }
  *resolved = pathOf(folder);
  return {};
}

// The runtime folder `root` itself is the user's by the session's making: only what it is and
// whose is looked at, not its mode.
std::string rootUnusableBecause(const std::string& root) {
  struct stat info {};
  if (stat(root.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return "not a folder";
  if (info.st_uid != getuid()) return "it belongs to another user";
  return {};
}

/// Where the processes of the user meet.
enum class Kind {
  None,     // names of the abstract socket namespace
  Runtime,  // lumetra-windows in $XDG_RUNTIME_DIR
  Private,  // lumetra-windows in $TMPDIR/lumetra-UID
  Meeting,  // lumetra-windows in the display's private folder
};

/// The folder chosen for one environment.
struct Choice {
  Kind kind = Kind::None;
  std::string root;  // the folder that holds lumetra-windows
  std::string base;  // root/lumetra-windows; empty: none
};

// Makes and checks lumetra-windows and this display's folder inside `root`, the display's folder
// also by a file written in it with `probeIt`. Why they cannot be used, else empty; `failed` names
// the folder that failed, `made` (when still empty) the first that was missing and has been made.
std::string prepare(const std::string& root, bool probeIt, std::string* failed, std::string* made) {
  const std::string windows = root + "/lumetra-windows";
  const std::string display = windows + "/" + ownDisplayFolderName();
  *failed = windows;
  std::string why = make(windows, made);
  if (why.empty()) why = unusableBecause(windows, false);
  if (!why.empty()) return why;
  *failed = display;
  why = make(display, made);
  if (why.empty()) why = unusableBecause(display, probeIt);
  return why;
}

// Checks a choice again, making what was removed through the same checks: why it can no longer be
// used, else empty; `failed` names the folder that failed, `made` the outermost one made again.
std::string recheck(const Choice& choice, std::string* failed, std::string* made) {
  *failed = choice.root;
  if (choice.kind == Kind::Runtime) {
    const std::string why = rootUnusableBecause(choice.root);
    if (!why.empty()) return why;
  } else {
    // A private folder that a cleaner of $TMPDIR removed may be planted again by anyone: it is
    // made again only where nothing stands, and used only when lstat finds it the user's own.
    std::string why = make(choice.root, made);
    if (why.empty()) why = unusableBecause(choice.root, false);
    if (!why.empty()) return why;
  }
  return prepare(choice.root, false, failed, made);
}

// The hook that gives the display's private folder; null where no area filled it.
std::atomic<MeetingPlace> s_meetingPlace{nullptr};

std::atomic<unsigned long> s_choices{0};

/// A folder watched, and the name in it whose removal, or move away, is a loss of what the process
/// works in; none for the display's folder, where the files the process keeps there count
/// (keepWatched).
struct Watched {
  std::string folder;
  std::string entry;
};

/// The watch on the folders a process works in: a thread reads the inotify events and calls the
/// listeners when one of the watched folders, or a file the process keeps in the display's, is
/// removed, moved or replaced. A folder's own removal is told only once nothing holds it, and a
/// socket bound in it holds it for as long as the socket lives, even unlinked: so the removal of
/// each folder is watched for in the folder that holds it, where it shows at once.
class Watch {
 public:
  /// Watches `folders`, outermost first, instead of what was watched before.
  void watch(const std::vector<Watched>& folders) {
    std::lock_guard guard(m_lock);
    if (m_fd < 0 && folders.empty()) return;
    if (m_fd < 0) {
      m_fd = inotify_init1(IN_CLOEXEC);
      if (m_fd < 0) return;
      m_wake = eventfd(0, EFD_CLOEXEC);
      const int fd = m_fd;
      const int wake = m_wake;
      std::thread([this, fd, wake] { readEvents(fd, wake); }).detach();
    }
    // Events of a watch that is removed may still wait to be read: it is known until the system says
    // it is gone (IN_IGNORED), which comes after them.
    for (int watch : m_watches) inotify_rm_watch(m_fd, watch);
    m_watches.clear();
    bool lost = false;
    for (size_t i = 0; i < folders.size(); ++i) {
      const bool outermost = i == 0;
      // The outermost folder, $TMPDIR, is watched for the removal of the folder chosen in it alone.
      uint32_t mask = IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR | IN_DONT_FOLLOW;
      if (!outermost) mask |= IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;
      // A link is never watched through: only the folders the checks found.
      const int watch = inotify_add_watch(m_fd, folders[i].folder.c_str(), mask);
      if (watch >= 0) {
        m_watches.push_back(watch);
        m_entries[watch] = folders[i].entry;
      } else if (errno == ENOENT || errno == ENOTDIR) {
        // Removed since it was checked, before its removal could be told.
        lost = true;
      }
    }
    if (lost && m_wake >= 0) {
      const uint64_t one = 1;
      const ssize_t written = write(m_wake, &one, sizeof one);
      (void)written;  // a count already waiting wakes the thread as well
    }
  }

  void keep(const std::string& name) {
    std::lock_guard guard(m_lock);
    m_kept.insert(name);
  }

  void addListener(void (*listener)()) {
    std::lock_guard guard(m_lock);
    m_listeners.push_back(listener);
  }

 private:
  // Whether `event` tells of a loss: a watched folder removed, moved or unmounted, the name of one
  // removed or moved away from the folder that holds it, or a file the process keeps in the display's
  // folder; or events were lost themselves. Under m_lock.
  bool isLoss(const inotify_event& event) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) return true;
    const auto found = m_entries.find(event.wd);
    if (found == m_entries.end()) return false;
    if ((event.mask & IN_IGNORED) != 0) {
      m_entries.erase(found);
      return false;
    }
    if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0) return true;
    if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) == 0 || event.len == 0) return false;
    const std::string name = event.name;
    // The display's folder is the innermost: it holds what the process keeps.
    if (found->second.empty()) return m_kept.count(name) != 0;
    return name == found->second;
  }

  void readEvents(int fd, int wake) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      pollfd ready[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
      if (poll(ready, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      bool lost = false;
      if ((ready[1].revents & POLLIN) != 0) {
        uint64_t count = 0;
        lost = read(wake, &count, sizeof count) == sizeof count;
      }
      if ((ready[0].revents & POLLIN) != 0) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno != EINTR && errno != EAGAIN) return;
        std::lock_guard guard(m_lock);
        for (ssize_t at = 0; at < got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          if (isLoss(*event)) lost = true;
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
      if (!lost) continue;
      std::vector<void (*)()> listeners;
      {
        std::lock_guard guard(m_lock);
        listeners = m_listeners;
      }
      for (void (*listener)() : listeners) listener();
    }
  }

  std::mutex m_lock;
  int m_fd = -1;
  int m_wake = -1;  // counts losses found as the folders were watched
  std::vector<int> m_watches;
  std::map<int, std::string> m_entries;  // by watch, the name whose loss counts (Watched::entry)
  std::set<std::string> m_kept;
  std::vector<void (*)()> m_listeners;
};

Watch& watch() {
  static auto* instance = new Watch;  // never destroyed: its thread outlives main
  return *instance;
}

// A new choice, or one made again, is watched and counted.
void noteChoice(const Choice& choice) {
  s_choices.fetch_add(1);
  // Only a folder in $TMPDIR, where every user may make names, can be replaced by someone else's;
  // the runtime folder is the session's, and no one else's, and is checked as it is used.
  std::vector<Watched> folders;
  if (choice.kind != Kind::None && choice.kind != Kind::Runtime) {
    const size_t slash = choice.root.rfind('/');
    const std::string temporary = slash == 0 ? std::string("/") : choice.root.substr(0, slash);
    folders = {{temporary, choice.root.substr(slash + 1)},
               {choice.root, "lumetra-windows"},
               {choice.base, ownDisplayFolderName()},
               {choice.base + "/" + ownDisplayFolderName(), ""}};
  }
  watch().watch(folders);
}

// Chooses the folder for one environment, saying on standard error which folders were passed
// over and why.
Choice choose(const std::string& runtime, const std::string& temporary) {
  Choice choice;
  std::string failed;
  std::string made;
  std::string runtimeWhy;
  if (!runtime.empty()) {
    runtimeWhy = rootUnusableBecause(runtime);
    if (runtimeWhy.empty()) runtimeWhy = prepare(runtime, true, &failed, &made);
    if (runtimeWhy.empty()) choice = {Kind::Runtime, runtime, runtime + "/lumetra-windows"};
  }
  std::string fallbackWhy;
  std::string fallback = temporary + "/" + privateFolderName();
  std::string resolved;
  if (choice.kind == Kind::None) {
    // A folder another user made, or a link planted in its place, would take our named objects,
    // window lists and sockets: only a folder of the user's own serves, in a folder for temporary
    // files where no one else can move it or what leads to it.
    fallbackWhy = temporaryUnusableBecause(temporary, &resolved);
    if (fallbackWhy.empty()) {
      fallback = resolved + "/" + privateFolderName();
      fallbackWhy = make(fallback);
    } else {
      resolved.clear();
    }
    if (fallbackWhy.empty()) fallbackWhy = unusableBecause(fallback, false);
    if (fallbackWhy.empty()) fallbackWhy = prepare(fallback, true, &failed, &made);
    if (fallbackWhy.empty()) choice = {Kind::Private, fallback, fallback + "/lumetra-windows"};
  }
  std::string meeting;
  std::string meetingWhy;
  const MeetingPlace place = s_meetingPlace.load();
  if (choice.kind == Kind::None && !resolved.empty() && place != nullptr && ownDisplayFolderName() != "headless") {
    meeting = place(resolved, &meetingWhy);
    if (!meeting.empty()) {
      // A folder directly in the folder for temporary files, under a name of one part.
      const size_t name = resolved.size() + 1;
      const bool inside = meeting.size() > name && meeting.compare(0, name, resolved + "/") == 0 &&
                          meeting.find_first_of(std::string("/\0", 2), name) == std::string::npos;
      meetingWhy = inside ? unusableBecause(meeting, false) : "not a folder of " + resolved;
      if (meetingWhy.empty()) meetingWhy = prepare(meeting, true, &failed, &made);
      if (meetingWhy.empty()) {
        choice = {Kind::Meeting, meeting, meeting + "/lumetra-windows"};
      } else {
        meetingWhy = meeting + ": " + meetingWhy;
      }
    }
  }
  const char* program = program_invocation_short_name;
  if (!runtimeWhy.empty() && choice.kind == Kind::Private) {
    std::fprintf(stderr, "%s: the runtime folder %s cannot be used (%s); %s is used instead\n", program,
                 runtime.c_str(), runtimeWhy.c_str(), fallback.c_str());
  } else if (choice.kind != Kind::Runtime && choice.kind != Kind::Private) {
    if (!runtimeWhy.empty()) {
      std::fprintf(stderr, "%s: the runtime folder %s cannot be used (%s)\n", program, runtime.c_str(),
                   runtimeWhy.c_str());
    }
    if (choice.kind == Kind::Meeting) {
      std::fprintf(stderr, "%s: the folder %s cannot be used (%s); %s, which the display names, is used instead\n",
                   program, fallback.c_str(), fallbackWhy.c_str(), meeting.c_str());
    } else {
      const std::string display =
          meetingWhy.empty() ? std::string() : "; the display gives no private folder (" + meetingWhy + ")";
      std::fprintf(stderr,
                   "%s: the folder %s cannot be used (%s)%s; the program's copies on this display find each other "
                   "without a folder\n",
                   program, fallback.c_str(), fallbackWhy.c_str(), display.c_str());
    }
  }
  return choice;
}

std::string decide() {
  const std::string runtime = environment("XDG_RUNTIME_DIR");
  std::string temporary = environment("TMPDIR");
  if (temporary.empty() || temporary[0] != '/') temporary = "/tmp";

  static std::mutex lock;
  static auto* choices = new std::map<std::string, Choice>;  // never destroyed: threads outlive main
  std::lock_guard guard(lock);
  const std::string key = runtime + '\0' + temporary + '\0' + ownDisplayFolderName();
  auto found = choices->find(key);
  if (found != choices->end()) {
    if (found->second.kind == Kind::None) return {};
    std::string failed;
    std::string made;
    std::string why;
    // A removal of the folder (a cleaner's, rm -rf) goes from the inside out, and may still run:
    // a folder that is missing as it is made or looked at went meanwhile, and the folders are made
    // again from the outside in. A time fails only where the removal took a folder meanwhile, and
    // it takes no more than the few it found, so a few times do.
    for (int time = 0; time < 8; ++time) {
      std::string madeNow;
      why = recheck(found->second, &failed, &madeNow);
      if (made.empty() || (!madeNow.empty() && madeNow.size() < made.size())) made = madeNow;
      struct stat info {};
      if (why.empty() || lstat(failed.c_str(), &info) == 0 || errno != ENOENT) break;
    }
    if (why.empty()) {
      if (!made.empty()) {
        // Made again after a removal: what the process kept there must be put there again.
        std::fprintf(stderr, "%s: the folder %s was removed and is made again\n", program_invocation_short_name,
                     made.c_str());
        noteChoice(found->second);
      }
      return found->second.base;
    }
    std::fprintf(stderr, "%s: the folder %s can no longer be used (%s)\n", program_invocation_short_name,
                 failed.c_str(), why.c_str());
    choices->erase(found);
  }
  const Choice choice = choose(runtime, temporary);
  (*choices)[key] = choice;
  noteChoice(choice);
  return choice.base;
}

}  // namespace

std::string displayFolderName(const char* chosen, const char* display) {
  // The headless driver's processes hand over to each other, as tests need.
  if (chosen != nullptr && std::strcmp(chosen, "headless") == 0) return "headless";
  std::string name = display != nullptr ? display : "";
  const size_t colon = name.rfind(':');
  const size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
  if (colon != std::string::npos && dot != std::string::npos) name.erase(dot);
  if (name.compare(0, 5, "unix:") == 0) name.erase(0, 4);
  std::string out = "x11-";
  for (char c : name)
    out.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '-' ? c : '_');
  return out;
}

const std::string& ownDisplayFolderName() {
  static const std::string name = displayFolderName(std::getenv("LUMETRA_DISPLAY"), std::getenv("DISPLAY"));
  return name;
}

std::string unusableBecause(const std::string& folder, bool probeIt) {
  // The looks and the probe go to the one object the descriptor holds (a link itself, not where it
  // leads), whatever becomes of its name meanwhile.
  const int fd = open(folder.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  std::string why;
  if (fstat(fd, &info) != 0) {
    why = std::strerror(errno);
  } else if (S_ISLNK(info.st_mode)) {
    why = "it is a link";
  } else if (!S_ISDIR(info.st_mode)) {
    why = "not a folder";
  } else if (info.st_uid != getuid()) {
    why = "it belongs to another user";
  } else if ((info.st_mode & 077) != 0) {
    char mode[64];
    std::snprintf(mode, sizeof mode, "others may use it: mode %04o", static_cast<unsigned>(info.st_mode & 07777));
    why = mode;
  } else if (probeIt) {
    why = probe(fd);
  }
  close(fd);
  return why;
}

void setMeetingPlace(MeetingPlace place) { s_meetingPlace.store(place); }

std::string runtimeBase() { return decide(); }

std::string displayFolder() {
  const std::string base = runtimeBase();
  return base.empty() ? base : base + "/" + ownDisplayFolderName();
}

unsigned long folderChoices() { return s_choices.load(); }

void whenFolderLost(void (*listener)()) { watch().addListener(listener); }

void keepWatched(const std::string& name) { watch().keep(name); }

std::string abstractUserPrefix() { return "lumetra-" + std::to_string(getuid()) + "/"; }

std::string abstractName(std::string_view object) {
  return abstractUserPrefix() + ownDisplayFolderName() + "/" + std::string(object);
}

}  // namespace winapi::session
