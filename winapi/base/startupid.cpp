// The time a launcher's startup notification gives.
#include "winapi/base/startupid.h"

#include <cstdlib>
#include <cstring>

namespace winapi {

uint32_t startupNotificationTime() {
  const char* id = std::getenv("DESKTOP_STARTUP_ID");
  const char* mark = id != nullptr ? std::strstr(id, "_TIME") : nullptr;
  if (mark == nullptr) return 0;
  // The launcher's own part of the id may hold "_TIME" too: the time is the last one.
  for (const char* next = mark; (next = std::strstr(next + 1, "_TIME")) != nullptr;) mark = next;
  const char* digits = mark + 5;
  uint64_t time = 0;
  const char* c = digits;
  for (; *c >= '0' && *c <= '9' && time <= 0xFFFFFFFFu; ++c) time = time * 10 + static_cast<uint64_t>(*c - '0');
  if (c == digits || *c != '\0' || time > 0xFFFFFFFFu) return 0;
  return static_cast<uint32_t>(time);
}

}  // namespace winapi
