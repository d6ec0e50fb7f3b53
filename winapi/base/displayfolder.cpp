// The user's runtime folder with one folder per display, or the private folder that stands in
// for it, or, where neither can be had, names of the abstract socket namespace.
#include "winapi/base/displayfolder.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace winapi::session {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// Makes `folder` for the user alone when it is missing; why it cannot be, else empty.
std::string make(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return {};
  return std::strerror(errno);
}

// A file made and written proves what a look at the folder cannot: that its file system is not
// read-only or full (the window lists and the named objects' bytes are written there).
std::string probe(const std::string& folder) {
  const std::string path = folder + "/.probe-" + std::to_string(getpid());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::strerror(errno);
  const char byte = 0;
  std::string why;
  if (write(fd, &byte, 1) != 1) why = std::strerror(errno);
  if (close(fd) != 0 && why.empty()) why = std::strerror(errno);
  unlink(path.c_str());
  return why;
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

// Makes and checks lumetra-windows and this display's folder inside `root`; the first is
// returned through `base`. Why they cannot be used, else empty.
std::string prepare(const std::string& root, std::string* base) {
  const std::string windows = root + "/lumetra-windows";
  const std::string display = windows + "/" + ownDisplayFolderName();
  std::string why = make(windows);
  if (why.empty()) why = unusableBecause(windows, false);
  if (why.empty()) why = make(display);
  if (why.empty()) why = unusableBecause(display, true);
  if (why.empty()) *base = windows;
  return why;
}

/// The folder chosen for one environment.
struct Choice {
  std::string base;  // empty: none
};

std::string decide() {
  const std::string runtime = environment("XDG_RUNTIME_DIR");
  std::string tmp = environment("TMPDIR");
  if (tmp.empty() || tmp[0] != '/') tmp = "/tmp";
  const std::string fallback = tmp + "/lumetra-" + std::to_string(getuid());

  static std::mutex lock;
  static auto* choices = new std::map<std::string, Choice>;  // never destroyed: threads outlive main
  std::lock_guard guard(lock);
  const std::string key = runtime + '\0' + fallback + '\0' + ownDisplayFolderName();
  auto found = choices->find(key);
  if (found != choices->end()) {
    // The folders are made again should the session have emptied them meanwhile.
    if (!found->second.base.empty()) {
      mkdir(found->second.base.c_str(), 0700);
      mkdir((found->second.base + "/" + ownDisplayFolderName()).c_str(), 0700);
    }
    return found->second.base;
  }

  Choice choice;
  std::string runtimeWhy;
  if (!runtime.empty()) {
    runtimeWhy = rootUnusableBecause(runtime);
    if (runtimeWhy.empty()) runtimeWhy = prepare(runtime, &choice.base);
  }
  std::string fallbackWhy;
  if (choice.base.empty()) {
    // A folder another user made, or a link planted in its place, would take our named objects,
    // window lists and sockets: only a folder of the user's own serves.
    fallbackWhy = make(fallback);
    if (fallbackWhy.empty()) fallbackWhy = unusableBecause(fallback, false);
    if (fallbackWhy.empty()) fallbackWhy = prepare(fallback, &choice.base);
  }
  const char* program = program_invocation_short_name;
  if (!runtimeWhy.empty() && !choice.base.empty()) {
    std::fprintf(stderr, "%s: the runtime folder %s cannot be used (%s); %s is used instead\n", program,
                 runtime.c_str(), runtimeWhy.c_str(), fallback.c_str());
  } else if (choice.base.empty()) {
    if (!runtimeWhy.empty()) {
      std::fprintf(stderr, "%s: the runtime folder %s cannot be used (%s)\n", program, runtime.c_str(),
                   runtimeWhy.c_str());
    }
    std::fprintf(stderr,
                 "%s: the folder %s cannot be used (%s); the program's copies on this display find each other "
                 "without a folder\n",
                 program, fallback.c_str(), fallbackWhy.c_str());
  }
  (*choices)[key] = choice;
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
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return std::strerror(errno);
  if (S_ISLNK(info.st_mode)) return "it is a link";
  if (!S_ISDIR(info.st_mode)) return "not a folder";
  if (info.st_uid != getuid()) return "it belongs to another user";
  if ((info.st_mode & 077) != 0) {
    char mode[64];
    std::snprintf(mode, sizeof mode, "others may use it: mode %04o", static_cast<unsigned>(info.st_mode & 07777));
    return mode;
  }
  return probeIt ? probe(folder) : std::string();
}

std::string runtimeBase() { return decide(); }

std::string displayFolder() {
  const std::string base = runtimeBase();
  return base.empty() ? base : base + "/" + ownDisplayFolderName();
}

std::string abstractUserPrefix() { return "lumetra-" + std::to_string(getuid()) + "/"; }

std::string abstractName(std::string_view object) {
  return abstractUserPrefix() + ownDisplayFolderName() + "/" + std::string(object);
}

}  // namespace winapi::session
