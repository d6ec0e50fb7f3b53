// Encoding and checking of what crosses between processes for the cross-process window services:
// socket requests and answers, and the published window lists (one line per window: handle in
// hex, thread id, visibility, then title and class name as hex UTF-16 units, "-" when empty).
#include "winapi/user32/remote_protocol.h"

#include "winapi/gdi32/DisplayDriver.h"

#include <unistd.h>

#include <cstring>

namespace winapi::remote {
namespace {

// Accepts upper- and lower-case digits and returns -1 for any other character, which every caller
// treats as a rejection of the whole field.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string toHex(const std::u16string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (char16_t c : s) {
    // Each UTF-16 unit becomes exactly four lowercase digits, high nibble first: 'A' (0x0041)
    // gives "0041".
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(c >> shift) & 0xF]);
  }
  // An empty text is written as "-", so the field never disappears and a line always keeps its
  // five fields.
  return out.empty() ? "-" : out;
}

// Four hex digits per unit; anything else is a damaged field, not a shorter text.
bool fromHex(std::string_view s, std::u16string* out) {
  out->clear();
  if (s == "-") return true;
  // A bare empty field is refused, because an empty text always arrives as "-".
  if (s.empty() || s.size() % 4 != 0) return false;
  for (size_t i = 0; i < s.size(); i += 4) {
    char16_t unit = 0;
    for (size_t k = i; k < i + 4; ++k) {
      int d = hexDigit(s[k]);
      if (d < 0) return false;
      // Four shifts of four bits fill exactly the 16 bits of a unit, so nothing is lost.
      unit = static_cast<char16_t>((unit << 4) | d);
    }
    out->push_back(unit);
  }
  return true;
}

bool parseHandle(std::string_view s, uint64_t* out) {
  // At most 16 hex digits fit in 64 bits, so the shifts below cannot drop high bits. Leading zeros
  // count toward that limit.
  if (s.empty() || s.size() > 16) return false;
  uint64_t value = 0;
  for (char c : s) {
    int d = hexDigit(c);
    if (d < 0) return false;
    value = (value << 4) | static_cast<uint64_t>(d);
  }
  *out = value;
  return true;
}

bool parseThread(std::string_view s, DWORD* out) {
  // Ten decimal digits cannot overflow the 64-bit accumulator. The range check below then rejects
  // values that fit in ten digits but not in 32 bits, such as "4294967296".
  if (s.empty() || s.size() > 10) return false;
  uint64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFu) return false;
  *out = static_cast<DWORD>(value);
  return true;
}

// The blank-separated fields of a line.
std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Trailing blanks yield an empty run here, which is not recorded as a field.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

bool decodeLine(std::string_view line, pid_t owner, WindowEntry* out) {
  std::vector<std::string_view> fields = fieldsOf(line);
  // Any fields after the fifth are ignored.
  if (fields.size() < 5) return false;
  uint64_t handle = 0;
  // A list names only windows of the process that wrote it; a handle of another process (or no
  // handle at all) would make EnumWindows report a window that is not there.
  if (!parseHandle(fields[0], &handle) || handle == 0 || pidOfHandle(handle) != owner) return false;
  // On a later failure, out may already hold some fields. decodeWindowList discards such an entry
  // anyway.
  if (!parseThread(fields[1], &out->thread)) return false;
  // Visibility must be exactly "0" or "1"; any other spelling rejects the line.
  if (fields[2] != "0" && fields[2] != "1") return false;
  if (!fromHex(fields[3], &out->title) || !fromHex(fields[4], &out->className)) return false;
  out->hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
  out->visible = fields[2] == "1";
  return true;
}

}  // namespace

bool decodeRequest(const void* bytes, size_t size, Request* out) {
  // The size must match the structure exactly. The bytes are copied into a local before any field
  // is read.
  if (bytes == nullptr || size != sizeof(Request)) return false;
  Request r;
  std::memcpy(&r, bytes, sizeof r);
  // Only send requests pass here, and any flag bit outside kKnownFlags rejects the request. List
  // requests are recognised by isListRequest instead.
  if (r.magic != kMagic || r.kind != kSend || (r.flags & ~kKnownFlags) != 0) return false;
  *out = r;
  return true;
}

bool isListRequest(const void* bytes, size_t size) {
  if (bytes == nullptr || size != sizeof(Request)) return false;
  Request r;
  std::memcpy(&r, bytes, sizeof r);
  // A list request carries nothing but its magic and kind, so every other field must be zero.
  return r.magic == kMagic && r.kind == kList && r.hwnd == 0 && r.message == 0 && r.flags == 0 && r.wParam == 0 &&
         r.lParam == 0 && r.timeout == 0 && r.userTime == 0;
}

Response answer(const void* bytes, size_t size) {
  // This default answer goes back for any request that fails to decode.
  Response resp{0, ERROR_INVALID_PARAMETER, 0};
  Request req;
  if (!decodeRequest(bytes, size, &req)) return resp;
  HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(req.hwnd));
  // The handle must name a window of this very process that still exists.
  if (pidOfHandle(req.hwnd) != getpid() || !IsWindow(hwnd)) {
    resp.error = ERROR_INVALID_WINDOW_HANDLE;
    return resp;
  }
  if (!allowedAcross(req.message)) {
    resp.error = ERROR_ACCESS_DENIED;
    return resp;
  }
  if (req.message != WM_NULL) displayDriver().noteUserAction(req.userTime);
  DWORD_PTR result = 0;
  // Clearing the last error first lets a failure that sets no error be reported as ERROR_TIMEOUT
  // below.
  SetLastError(ERROR_SUCCESS);
  if (SendMessageTimeoutW(hwnd, req.message, static_cast<WPARAM>(req.wParam), static_cast<LPARAM>(req.lParam),
                          req.flags, req.timeout, &result)) {
    resp.ok = 1;
    resp.error = 0;
    resp.result = static_cast<int64_t>(result);
  } else {
    resp.error = GetLastError() != 0 ? GetLastError() : ERROR_TIMEOUT;
  }
  return resp;
}

bool decodeResponse(const void* bytes, size_t size, Response* out) {
  if (bytes == nullptr || size != sizeof(Response)) return false;
  Response r;
  std::memcpy(&r, bytes, sizeof r);
  // Keeps the pairing that answer produces: ok is 0 or 1, and ok is 1 exactly when error is 0.
  if (r.ok > 1 || (r.ok == 1) != (r.error == 0)) return false;
  *out = r;
  return true;
}

std::string encodeWindowEntry(const WindowEntry& entry) {
  static const char* digits = "0123456789abcdef";
  uint64_t handle = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(entry.hwnd));
  std::string hex;
  // A do-while loop writes "0" for a zero handle and never writes leading zeros: 0x1a2 gives
  // "1a2".
  do {
    hex.insert(hex.begin(), digits[handle & 0xF]);
    handle >>= 4;
  } while (handle != 0);
  // The five fields written here, in this order, are what decodeLine checks when reading the line
  // back.
  return hex + ' ' + std::to_string(entry.thread) + ' ' + (entry.visible ? '1' : '0') + ' ' + toHex(entry.title) + ' ' +
         toHex(entry.className) + '\n';
}

std::vector<WindowEntry> decodeWindowList(std::string_view text, pid_t owner) {
  std::vector<WindowEntry> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A final line without a newline is still decoded.
    if (end == std::string_view::npos) end = text.size();
    WindowEntry entry;
    // A line that fails any check is skipped without aborting the rest of the list.
    if (decodeLine(text.substr(start, end - start), owner, &entry)) out.push_back(std::move(entry));
    start = end + 1;
  }
  return out;
}

}  // namespace winapi::remote
