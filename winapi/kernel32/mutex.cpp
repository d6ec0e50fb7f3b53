// Mutexes: waitable objects that one thread owns at a time, as often as its waits took them,
// under the dispatcher like threads and events. A named mutex is one object for every process
// of the user on the same display: a file in that display's folder (winapi/base/displayfolder.h)
// whose byte ranges carry open-file-description locks, which the system lets go of when the
// process holding them ends however it ends. A process whose thread owns the mutex holds the
// owner byte's write lock, and the byte reads '1' until the owner releases it, so the next owner
// in any process learns that one that ended owning it abandoned it; every process that has the
// mutex open holds a read lock on the presence byte, so a creation can tell whether the name was
// already open anywhere. Where no display folder can be had, names of the abstract socket
// namespace stand in for the file: the owner is the process whose socket holds an owner name
// while no other socket of the user does, and every process that has the name open holds a
// presence name of its own; the system drops both with a process that ends. These names end in
// a random part and only this user's sockets count (winapi/base/abstractsocket.h), so no other
// user can take the mutex, delay its wait or make a second owner by binding names first. A wait
// on a mutex another process holds looks again every few milliseconds: a release there notifies
// no one here.
// Left out: OpenMutexW (nothing opens a mutex it did not make), "Global\" names (a namespace
// across users: refused with ERROR_NOT_SUPPORTED), security attributes and inheritance (the
// files are the user's alone), and removing the files (a name's file stays in the runtime
// folder, which the session's end empties: removing a locked file races with its next opening),
// and, without a folder, telling another process that the owner it follows ended owning the
// mutex (nothing outlives that owner to say so: the wait answers WAIT_OBJECT_0), and a mutex
// without a folder where the system does not list bound socket names with their users (Linux
// before 5.3): its creation fails with ERROR_NOT_SUPPORTED.
#include <windows.h>

#include "winapi/base/abstractsocket.h"
#include "winapi/base/displayfolder.h"
#include "winapi/base/handle.h"
#include "winapi/base/threadid.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace winapi {
namespace {

// The byte ranges of a named mutex's file.
constexpr off_t kOwnerByte = 0;
constexpr off_t kPresenceByte = 1;
// The owner byte's values.
constexpr char kOwned = '1';
constexpr char kReleased = '0';
// How long an opening waits for a process that is creating the same name to finish: that takes
// microseconds with a folder, and without one a look at the user's names, which on a long list
// that changes all the time or a busy machine takes up to a quarter of a second; so the wait lasts
// a second and at least as many tries at the name, and only a process stopped right then makes it
// run out.
constexpr auto kCreationWait = std::chrono::seconds(1);
constexpr int kCreationTries = 12;
// A name's longest file name part: longer escaped names go into folders of this length.
constexpr size_t kNamePart = 200;

bool lockByte(int fd, short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Writes the owner byte; a byte that cannot be written leaves only the next owner's news of an
// abandonment wrong.
bool writeState(int fd, char state) { return pwrite(fd, &state, 1, kOwnerByte) == 1; }

// A random number below `bound` (above 0).
uint32_t randomBelow(uint32_t bound) {
  static std::mutex lock;
  static std::minstd_rand random(static_cast<uint32_t>(std::random_device{}()));
  std::lock_guard guard(lock);
  return static_cast<uint32_t>(random() % bound);
}

/// The tries of one process at holding a name alone (abstract::holdAlone) where others may try at
/// once: tries that overlap find each other, and none has it. So after each failed try the next
/// one waits for a random time below a bound that doubles, from twice the time the try took up to
/// sixteen times it, and one of several finds the others' tries outside its own. A fixed bound
/// would not do: tries that take longer than it (a long list that changes all the time, a busy
/// machine) would overlap nearly always.
class Turns {
 public:
  using Clock = std::chrono::steady_clock;

  /// One try: the held socket, or -1 with errno set as holdAlone's.
  int tryHold(const std::string& prefix) {
    const Clock::time_point start = Clock::now();
    const int fd = abstract::holdAlone(prefix);
    const int error = errno;
    ++m_tries;
    if (fd >= 0) {
      m_doublings = 0;
      m_next = {};
      return fd;
    }
    m_doublings = std::min(m_doublings + 1, 4);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    const auto bound = std::max<std::chrono::microseconds>(took, std::chrono::milliseconds(1)) * (1 << m_doublings);
    m_next = Clock::now() + std::chrono::microseconds(randomBelow(static_cast<uint32_t>(bound.count())));
    errno = error;
    return -1;
  }
  /// Waits until the next try is due.
  void pause() const { std::this_thread::sleep_until(m_next); }
  /// Whether the next try is due.
  bool due() const { return Clock::now() >= m_next; }
  int tries() const { return m_tries; }

 private:
  int m_doublings = 0;
  int m_tries = 0;
  Clock::time_point m_next{};
};

class MutexObject;

/// The mutexes the calling thread owns, abandoned when it ends.
class OwnedMutexes {
 public:
  ~OwnedMutexes();
  void add(const std::shared_ptr<MutexObject>& mutex, DWORD threadId) {
    m_thread = threadId;
    m_held.push_back(mutex);
  }
  void remove(const MutexObject* mutex);

 private:
  DWORD m_thread = 0;
  std::vector<std::weak_ptr<MutexObject>> m_held;
};

thread_local OwnedMutexes t_owned;

class MutexObject final : public KernelObject, public std::enable_shared_from_this<MutexObject> {
 public:
  /// `fd` is the named mutex's open file, or -1 for an unnamed one or one without a folder, whose
  /// `ownerName` begins the abstract names its owner holds and `presence` is the socket that holds
  /// this process's presence name.
  explicit MutexObject(int fd, std::string ownerName = {}, int presence = -1)
      : m_fd(fd), m_ownerName(std::move(ownerName)), m_presence(presence) {}
  // Closing the file lets go of every lock this process holds on it; an owner byte left at '1'
  // tells the next owner that this one never released it.
  ~MutexObject() override {
    if (m_fd >= 0) close(m_fd);
    if (m_ownerSocket >= 0) close(m_ownerSocket);
    if (m_presence >= 0) close(m_presence);
  }
  MutexObject(const MutexObject&) = delete;
  MutexObject& operator=(const MutexObject&) = delete;

  bool isWaitable() const override { return true; }
  bool changesElsewhere() const override { return isNamed(); }

  // A named mutex that no thread here owns takes its owner lock when it is free, so no other
  // process can take it between this look and the wait's end; a wait that does not take the
  // mutex after all lets go of it (letGo).
  bool isSignaled(DWORD threadId) const override {
    if (m_owner != 0) return m_owner == threadId;
    if (!isNamed() || m_fileHeld) return true;
    if (m_fd < 0) {
      // One look: this runs under the dispatcher lock. A look that cannot tell whether another
      // process owns it (the user's names change too fast for a whole list) counts as one that
      // finds it owned, and the wait looks again, when its turn comes: the waits of several
      // processes take turns, or their looks would keep finding each other.
      if (!m_turns.due()) return false;
      m_ownerSocket = m_turns.tryHold(m_ownerName);
      if (m_ownerSocket < 0) {
        // Another process has had it since a thread here abandoned it.
        if (errno == EBUSY) m_abandoned = false;
        return false;
      }
      m_fileHeld = true;
      return true;
    }
    if (!lockByte(m_fd, F_WRLCK, kOwnerByte)) return false;
    m_fileHeld = true;
    char state = kReleased;
    m_abandoned = pread(m_fd, &state, 1, kOwnerByte) == 1 && state == kOwned;
    return true;
  }

  bool satisfyWait(DWORD threadId) override {
    if (m_owner == threadId) {
      ++m_count;
      return false;
    }
    take(threadId);
    const bool abandoned = m_abandoned;
    m_abandoned = false;
    return abandoned;
  }

  void letGo(DWORD) override {
    if (m_owner == 0) unlockFile();
  }

  /// Makes the calling thread the owner of a mutex that no one owns. Under the dispatcher lock.
  void take(DWORD threadId) {
    m_owner = threadId;
    m_count = 1;
    if (m_fd >= 0) {
      // The owner lock is held (isSignaled, or the creation took it).
      writeState(m_fd, kOwned);
    }
    t_owned.add(shared_from_this(), threadId);
  }

  /// The creation took the owner lock for its caller.
  void holdFile() { m_fileHeld = true; }

  /// The creation took the owner name, held by `socket`, for its caller.
  void holdName(int socket) {
    m_ownerSocket = socket;
    m_fileHeld = true;
  }

  /// ReleaseMutex: false with ERROR_NOT_OWNER when the calling thread does not own it.
  bool release(DWORD threadId) {
    {
      std::lock_guard guard(dispatcherLock());
      if (m_owner != threadId || m_owner == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return false;
      }
      if (--m_count != 0) return true;
      m_owner = 0;
      if (m_fd >= 0) writeState(m_fd, kReleased);
      unlockFile();
    }
    t_owned.remove(this);
    notifyDispatcher();
    return true;
  }

  /// The owning thread `threadId` has ended: the next wait takes the mutex as abandoned. A named
  /// mutex's owner byte stays at '1' for the other processes.
  void abandon(DWORD threadId) {
    {
      std::lock_guard guard(dispatcherLock());
      if (m_owner != threadId || m_owner == 0) return;
      m_owner = 0;
      m_count = 0;
      unlockFile();
      // The owner byte tells the others; here, the next owner learns it from this object.
      if (m_fd < 0) m_abandoned = true;
    }
    notifyDispatcher();
  }

 private:
  bool isNamed() const { return m_fd >= 0 || !m_ownerName.empty(); }

  void unlockFile() const {
    if (!m_fileHeld) return;
    if (m_fd >= 0) {
      lockByte(m_fd, F_UNLCK, kOwnerByte);
    } else if (m_ownerSocket >= 0) {
      close(m_ownerSocket);
      m_ownerSocket = -1;
    }
    m_fileHeld = false;
  }

  const int m_fd;
  const std::string m_ownerName;
  const int m_presence;
  mutable int m_ownerSocket = -1;  // holds a name under m_ownerName while this process owns it
  mutable Turns m_turns;           // this process's tries at the owner name
  // Guarded by the dispatcher lock.
  DWORD m_owner = 0;
  DWORD m_count = 0;
  mutable bool m_fileHeld = false;   // this process holds the owner lock (or name)
  mutable bool m_abandoned = false;  // the last owner ended without releasing it
};

OwnedMutexes::~OwnedMutexes() {
  for (const std::weak_ptr<MutexObject>& held : m_held) {
    if (std::shared_ptr<MutexObject> mutex = held.lock()) mutex->abandon(m_thread);
  }
}

void OwnedMutexes::remove(const MutexObject* mutex) {
  for (auto it = m_held.begin(); it != m_held.end(); ++it) {
    std::shared_ptr<MutexObject> held = it->lock();
    if (held == nullptr || held.get() == mutex) {
      m_held.erase(it);
      return;
    }
  }
}

// The named mutexes this process has open, so that every handle to a name here is one object,
// whose owner is a thread, whatever handle its wait went through.
// Never destroyed: handles may be made from static destructors and threads that outlive main.
struct OpenNames {
  std::mutex lock;
  std::map<std::u16string, std::weak_ptr<MutexObject>> mutexes;
};

OpenNames& openNames() {
  static auto* names = new OpenNames;
  return *names;
}

// A name as file name bytes: letters, digits, "-" and "_" stand for themselves and every other
// unit is "%XXXX", so no two names share a file and none is "." or "..".
std::string escapedName(std::u16string_view name) {
  std::string escaped;
  for (char16_t unit : name) {
    if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
        unit == u'-' || unit == u'_') {
      escaped.push_back(static_cast<char>(unit));
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      escaped += '%';
      for (int shift = 12; shift >= 0; shift -= 4) escaped += kHex[(unit >> shift) & 0xF];
    }
  }
  return escaped;
}

// Opens the folder `name` inside the folder `parent` (a descriptor), made for the user alone when
// it is missing; -1 when it is not a folder of the user's own that no one else may use (a link put
// there is not followed).
int openOwnFolder(int parent, const char* name) {
  if (mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return -1;
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

// Opens the file of a named mutex inside the display's folder `folder`, made for the user alone; a
// long name continues in folders of kNamePart bytes. -1 with the last error set. Nothing in the
// folder is opened through a link or over a file someone else made: each part is opened from the
// descriptor of the one before, following no link, and the file is made only where nothing stands
// (O_EXCL), or else opened and used only when it is a plain file of the user's own that has no
// other name, whose bytes the locks and the owner byte may then take.
int openNameFile(const std::string& folder, std::u16string_view name) {
  std::string escaped = escapedName(name);
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  while (dir >= 0 && escaped.size() > kNamePart) {
    const int inner = openOwnFolder(dir, escaped.substr(0, kNamePart).c_str());
    close(dir);
    dir = inner;
    escaped.erase(0, kNamePart);
  }
  if (dir < 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return -1;
  }
  const std::string file = escaped + ".mutex";
  // O_NONBLOCK: a pipe or a device put at the name is refused below without waiting on its open.
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = openat(dir, file.c_str(), flags | O_CREAT | O_EXCL, 0600);
  if (fd < 0 && errno == EEXIST) fd = openat(dir, file.c_str(), flags);
  const int error = errno;
  close(dir);
  if (fd < 0) {
    SetLastError(error == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return -1;
  }
  // Only a file of the user's own names a mutex: anything else put there is not one.
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid() || info.st_nlink != 1) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  return fd;
}

// Whether the name is new everywhere: the first process to open it takes the presence byte's
// write lock, and only after taking the owner lock (for an initial owner) turns it into the read
// lock every process holding the name keeps. A process that finds the write lock taken opens a
// name that exists, and waits for the creation to finish before it keeps its own read lock.
// An initial owner that finds the owner lock held after all (by a process whose own wait for a
// creation ran out) did not make the name.
bool markPresence(int fd, bool initialOwner, bool* ownerLocked) {
  *ownerLocked = false;
  if (lockByte(fd, F_WRLCK, kPresenceByte)) {
    *ownerLocked = initialOwner && lockByte(fd, F_WRLCK, kOwnerByte);
    lockByte(fd, F_RDLCK, kPresenceByte);  // turning our own lock into a read lock cannot fail
    return !initialOwner || *ownerLocked;
  }
  const auto until = std::chrono::steady_clock::now() + kCreationWait;
  while (!lockByte(fd, F_RDLCK, kPresenceByte) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Without a folder, the abstract names that stand for a name's file begin with this; a name too
// long for a socket address is known by its 64-bit FNV-1a hash instead.
std::string abstractObjectOf(std::u16string_view name) {
  const std::string escaped = escapedName(name);
  // Room for the longest ending (".opening.", ".owner." or ".open." and a random part of 16) in an
  // address of 107 bytes.
  if (session::abstractName(escaped).size() <= 80) return escaped;
  uint64_t hash = 0xCBF29CE484222325ull;
  for (char c : escaped) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  std::string object = "%hash";
  for (int shift = 60; shift >= 0; shift -= 4) object += "0123456789abcdef"[(hash >> shift) & 0xF];
  return object;
}

// Opens a name without a folder. It is new everywhere when this process's presence name is the
// user's only one; openings of one name take turns at that look (each holds an opening name
// alone while it looks), so of two at once only one makes it. The look, and the take of the owner
// name for an initial owner, are made on lists known whole for the user's names
// (abstract::wholeNamesOfThisUser), looked at again while the user's own names change too fast
// for one, up to the creation wait. Null with the last error set when this process's presence
// name cannot be had (ERROR_ACCESS_DENIED), the system does not tell whose names are whose
// (ERROR_NOT_SUPPORTED), or the user's names changed too fast for a whole list all that time
// (ERROR_TIMEOUT): whether the name was new, or whether another process owns it, cannot be told,
// and neither answer is given for it.
std::shared_ptr<MutexObject> openAbstract(std::u16string_view name, bool initialOwner, bool* created) {
  const std::string object = abstractObjectOf(name);
  const std::string presencePrefix = session::abstractName(object + ".open.");
  // Only the user's own openings hold the opening name, each for the moment of its look, and
  // those that find each other's names take turns (Turns). One that is not had within the creation
  // wait (its holder stopped right then) leaves the look to race.
  const auto start = std::chrono::steady_clock::now();
  auto waited = [&start](int tries) {
    return tries >= kCreationTries && std::chrono::steady_clock::now() >= start + kCreationWait;
  };
  Turns turns;
  int opening = -1;
  while ((opening = turns.tryHold(session::abstractName(object + ".opening."))) < 0 &&
         (errno == EBUSY || errno == EAGAIN) && !waited(turns.tries())) {
    turns.pause();
  }
  // A look that could not tell (the user's names changed too fast for a whole list) is taken
  // again, within the creation wait too.
  int looks = 0;
  auto lookAgain = [&waited, &looks] {
    if (errno != EAGAIN || waited(++looks)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  };
  const int presence = abstract::holdName(presencePrefix + abstract::randomPart());
  std::vector<std::string> present;
  bool listed = false;
  if (presence >= 0) {
    while (!(listed = abstract::wholeNamesOfThisUser(presencePrefix, &present)) && lookAgain()) {
    }
  }
  // As on Windows, and as with a folder, the initial owner of a name that existed does not take it.
  const bool alone = listed && present.size() == 1;
  const std::string ownerPrefix = session::abstractName(object + ".owner.");
  int ownerSocket = -1;
  if (alone && initialOwner) {
    while ((ownerSocket = abstract::holdAlone(ownerPrefix)) < 0 && lookAgain()) {
    }
    // Another process's owner name is told apart (EBUSY); a list that was never whole is not.
    listed = ownerSocket >= 0 || errno != EAGAIN;
  }
  const int error = errno;
  if (opening >= 0) close(opening);
  if (!listed) {
    if (presence >= 0) close(presence);
    if (ownerSocket >= 0) close(ownerSocket);
    SetLastError(presence < 0 ? ERROR_ACCESS_DENIED : error == EAGAIN ? ERROR_TIMEOUT : ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  *created = alone && (!initialOwner || ownerSocket >= 0);
  auto mutex = std::make_shared<MutexObject>(-1, ownerPrefix, presence);
  if (ownerSocket >= 0) {
    std::lock_guard guard(dispatcherLock());
    mutex->holdName(ownerSocket);
    mutex->take(currentThreadId());
  }
  return mutex;
}

HANDLE createNamed(std::u16string_view name, bool initialOwner) {
  OpenNames& names = openNames();
  std::lock_guard guard(names.lock);
  auto& open = names.mutexes;
  const std::u16string key(name);
  auto it = open.find(key);
  if (it != open.end()) {
    if (std::shared_ptr<MutexObject> mutex = it->second.lock()) {
      HANDLE handle = insertHandle(mutex);
      SetLastError(ERROR_ALREADY_EXISTS);
      return handle;
    }
    open.erase(it);
  }
  std::shared_ptr<MutexObject> mutex;
  bool created = false;
  const std::string folder = session::displayFolder();
  if (folder.empty()) {
    mutex = openAbstract(name, initialOwner, &created);
    if (mutex == nullptr) return nullptr;
  } else {
    const int fd = openNameFile(folder, name);
    if (fd < 0) return nullptr;
    bool ownerLocked = false;
    created = markPresence(fd, initialOwner, &ownerLocked);
    mutex = std::make_shared<MutexObject>(fd);
    if (ownerLocked) {
      std::lock_guard guard(dispatcherLock());
      mutex->holdFile();
      mutex->take(currentThreadId());
    }
  }
  open[key] = mutex;
  HANDLE handle = insertHandle(mutex);
  SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return handle;
}

}  // namespace
}  // namespace winapi

extern "C" HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  std::u16string_view text = name != nullptr ? std::u16string_view(name) : std::u16string_view();
  if (text.empty()) {
    auto mutex = std::make_shared<winapi::MutexObject>(-1);
    if (initialOwner) {
      std::lock_guard guard(winapi::dispatcherLock());
      mutex->take(winapi::currentThreadId());
    }
    SetLastError(ERROR_SUCCESS);
    return winapi::insertHandle(mutex);
  }
  if (text.size() > MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  constexpr std::u16string_view kLocal = u"Local\\";
  constexpr std::u16string_view kGlobal = u"Global\\";
  if (text.substr(0, kGlobal.size()) == kGlobal) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (text.substr(0, kLocal.size()) == kLocal) text.remove_prefix(kLocal.size());
  // A backslash would name a folder of objects, and there is none.
  if (text.empty() || text.find(u'\\') != std::u16string_view::npos) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  return winapi::createNamed(text, initialOwner != FALSE);
}

extern "C" BOOL WINAPI ReleaseMutex(HANDLE handle) {
  std::shared_ptr<winapi::MutexObject> mutex = winapi::lookupHandleAs<winapi::MutexObject>(handle);
  if (mutex == nullptr) return FALSE;
  return mutex->release(winapi::currentThreadId()) ? TRUE : FALSE;
}
