// Conformance of the file calls on real temporary trees: handles, paths and the Z: drive,
// attributes, listings, volumes. The trees are built with std::filesystem.
#include <windows.h>
#include <winseam.h>

#include <gtest/gtest.h>

#include "testlib/TempDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The Windows form of a POSIX path: drive Z: is the root.
std::u16string windowsOf(const fs::path& path) {
  // Each byte of the POSIX path is widened to one UTF-16 unit and each '/' becomes '\', so
  // "/tmp/x" becomes "Z:\tmp\x"; bytes of 0x80 and above are widened as they are, with no UTF-8
  // decoding.
  std::u16string out = u"Z:";
  for (char c : path.string()) out += c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

// Fixture that gives each test a fresh temporary folder; `at` names an entry of it in drive Z:
// form and `writeFile` fills an entry through the POSIX side, so tests can set up with one road
// and check with the other.
class TempTree : public ::testing::Test {
 protected:
  // The folder goes with the fixture, read-only parts included.
  lumetra::testlib::TempDir m_temp;
  // The relative part may use '/', which windowsOf turns into '\' along with the rest of the path.
  std::u16string at(const std::string& relative) const { return windowsOf(m_root / relative); }
  void writeFile(const std::string& relative, const std::string& content) const {
    // Creates or truncates the file; the temporary stream is flushed and closed at the end of this
    // statement, so the content is on disk before the next Windows call.
    std::ofstream(m_root / relative, std::ios::binary) << content;
  }
  // Declared after m_temp, so it is initialised from a TempDir that already exists; swapping the
  // two declarations would read the path before the folder is made.
  const fs::path m_root = m_temp.path();
};

// Collects every name that FindFirstFileW/FindNextFileW return for the pattern, in the order
// returned; when nothing matches or the first call fails, the result is empty and the caller
// cannot tell the two apart.
std::vector<std::u16string> listNames(const std::u16string& pattern) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    names.emplace_back(data.cFileName);
  } while (FindNextFileW(find, &data));
  // FindNextFileW returning FALSE must mean a normal end of the listing, not an error in the
  // middle of it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  return names;
}

}  // namespace

TEST_F(TempTree, WriteSeekReadAndTruncate) {
  std::u16string name = at("data.bin");
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // CREATE_ALWAYS leaves ERROR_SUCCESS only when no file was there; the same call over an existing
  // file would leave ERROR_ALREADY_EXISTS.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "a new file";
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
  EXPECT_EQ(done, 10u);
  LARGE_INTEGER distance, position;
  // Four bytes back from the end of the 10-byte file: 10 - 4 = 6, so the next read starts at '6'.
  distance.QuadPart = -4;
  ASSERT_TRUE(SetFilePointerEx(file, distance, &position, FILE_END));
  EXPECT_EQ(position.QuadPart, 6);
  char buffer[16] = {};
  // The buffer holds 16 bytes but only 4 remain, so `done` is 4 and the read stops at the end.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "6789");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr)) << "the end of the file is a successful read";
  EXPECT_EQ(done, 0u);
  distance.QuadPart = 3;
  // Sets the position to 3; SetEndOfFile then cuts the file there, leaving "012".
  ASSERT_TRUE(SetFilePointerEx(file, distance, &position, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file));
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, 3);
  // The position is still 3 after the truncation, and 3 - 10 = -7 falls before the start of the
  // file, so the call must fail and leave the position alone.
  distance.QuadPart = -10;
  // Cleared first, so only the failing seek can leave ERROR_NEGATIVE_SEEK behind.
  SetLastError(0);
  EXPECT_FALSE(SetFilePointerEx(file, distance, &position, FILE_CURRENT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_TRUE(CloseHandle(file));

  // OPEN_ALWAYS on an existing file opens it and says so; CREATE_NEW refuses it.
  file = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  SetLastError(0);
  EXPECT_FALSE(WriteFile(file, "x", 1, &done, nullptr)) << "the handle is read-only";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(file);
  // CREATE_NEW over an existing file reports ERROR_FILE_EXISTS, a different code from the
  // ERROR_ALREADY_EXISTS that OPEN_ALWAYS leaves on success.
  EXPECT_EQ(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

TEST_F(TempTree, LongWritesReachTheFileWholeAroundARewrittenHeader) {
  // Past 4 MiB the layer starts the disk's writing behind the writer; a writer that goes back
  // to rewrite its header (as the WAV writer does) must still find every byte where it put it.
  std::u16string name = at("long.bin");
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  constexpr DWORD kPiece = 65536;
  // 160 pieces of 65536 bytes each make 10485760 bytes.
  constexpr int kPieces = 160;  // 10 MiB
  std::vector<char> expected;
  std::vector<char> piece(kPiece);
  DWORD done = 0;
  for (int i = 0; i < kPieces; ++i) {
    // The byte depends on both piece and offset, so a piece written twice, dropped or put at the
    // wrong place changes the comparison at the end.
    for (DWORD j = 0; j < kPiece; ++j) piece[j] = static_cast<char>((i * 31 + j * 7) & 0xFF);
    ASSERT_TRUE(WriteFile(file, piece.data(), kPiece, &done, nullptr)) << "piece " << i;
    ASSERT_EQ(done, kPiece);
    expected.insert(expected.end(), piece.begin(), piece.end());
    // Runs after piece 80 is written, when 81 × 65536 = 5308416 bytes, past 4 MiB, have been
    // written, so the rewrite meets the writing behind.
    if (i == kPieces / 2) {
      LARGE_INTEGER start{}, position{};
      ASSERT_TRUE(SetFilePointerEx(file, start, nullptr, FILE_BEGIN));
      ASSERT_TRUE(WriteFile(file, "HEAD", 4, &done, nullptr));
      // Mirrors the rewrite in the expected bytes so the final comparison takes the header into
      // account.
      std::copy_n("HEAD", 4, expected.begin());
      // A distance of 0 from FILE_END moves back to the end, so the next piece is appended and
      // does not overwrite piece 1.
      ASSERT_TRUE(SetFilePointerEx(file, start, &position, FILE_END));
    }
  }
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_TRUE(CloseHandle(file));
  std::ifstream in(m_root / "long.bin", std::ios::binary);
  // Reads the whole file back through the POSIX side after the handle is closed, independently of
  // the layer under test.
  const std::vector<char> actual((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(actual == expected) << "the bytes differ";

  // A device takes long writes too: the writing behind does not apply to it and fails nothing.
  HANDLE sink = CreateFileW(u"Z:\\dev\\null", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(sink, INVALID_HANDLE_VALUE);
  for (int i = 0; i < kPieces; ++i) {
    // Reuses the last piece; only the success of each write is checked, since a sink keeps nothing
    // to compare.
    ASSERT_TRUE(WriteFile(sink, piece.data(), kPiece, &done, nullptr)) << "piece " << i;
  }
  EXPECT_TRUE(CloseHandle(sink));
}

TEST_F(TempTree, MissingFilesAndFoldersAreToldApart) {
  EXPECT_EQ(CreateFileW(at("none.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The parent folders do not exist, which must be reported as ERROR_PATH_NOT_FOUND and not as the
  // ERROR_FILE_NOT_FOUND of a missing last part.
  EXPECT_EQ(CreateFileW(at("no/dir/x.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(at("none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Folders open only with backup semantics.
  EXPECT_EQ(CreateFileW(at("").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // A named pipe is refused at once instead of waiting for a writer.
  ASSERT_EQ(std::system(("mkfifo '" + (m_root / "pipe.mp3").string() + "'").c_str()), 0);
  EXPECT_EQ(CreateFileW(at("pipe.mp3").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The same folder, now opened with FILE_FLAG_BACKUP_SEMANTICS, must succeed and describe itself
  // as a directory.
  HANDLE folder =
      CreateFileW(at("").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(folder, &info));
  EXPECT_TRUE(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(folder);
}

TEST_F(TempTree, PathsMapOntoDriveZ) {
  writeFile("a.txt", "abc");
  std::u16string plain = at("a.txt");
  // The long-path prefix is accepted and stripped; forward slashes and dot segments resolve.
  std::u16string longForm = u"\\\\?\\" + plain;
  // "sub" does not exist, so the open succeeds only if ".." is resolved in the text before the
  // file system is asked.
  std::u16string dotted = at("sub/../a.txt");
  for (const std::u16string& name : {longForm, dotted}) {
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  // A UNC path, in long form or plain, names a network share that never exists here, and both
  // forms give ERROR_BAD_NETPATH.
  EXPECT_EQ(GetFileAttributesW(u"\\\\?\\UNC\\server\\share\\a.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_NETPATH));
  EXPECT_EQ(GetFileAttributesW(u"\\\\server\\share\\a.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_NETPATH));
  EXPECT_EQ(GetFileAttributesW(u"C:\\a.txt"), INVALID_FILE_ATTRIBUTES) << "only drive Z: exists";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_NE(GetFileAttributesW(u"z:\\"), INVALID_FILE_ATTRIBUTES) << "drive letters ignore case";

  WCHAR full[MAX_PATH];
  LPWSTR filePart = nullptr;
  // The doubled separator collapses, "." goes, and "y\.." cancels, so the result is "Z:\x\z.mp3"
  // and filePart points at "z.mp3" inside `full`.
  DWORD n = GetFullPathNameW(u"Z:/x//y/./../z.mp3", MAX_PATH, full, &filePart);
  EXPECT_EQ(std::u16string(full, n), u"Z:\\x\\z.mp3");
  EXPECT_EQ(std::u16string(filePart), u"z.mp3");
  // A path rooted without a drive lands on Z:; "a\.." cancels, the second ".." cannot climb past
  // the root, and "Z:\b\" is 5 characters.
  EXPECT_EQ(GetFullPathNameW(u"\\a\\..\\..\\b\\", MAX_PATH, full, &filePart), 5u);
  EXPECT_EQ(std::u16string(full), u"Z:\\b\\") << "\"..\" stops at the root and a trailing separator stays";
  // With the trailing separator there is no final name, so filePart is set to null.
  EXPECT_EQ(filePart, nullptr);
  // "C:\a\b\.." becomes "C:\a", 4 characters, although drive C: does not exist.
  EXPECT_EQ(GetFullPathNameW(u"C:\\a\\b\\..", MAX_PATH, full, nullptr), 4u) << "other drives resolve as text";
  // "Z:\abc" is 6 characters; with room for only 3 nothing is written and the answer is 7, the
  // length with its terminator.
  EXPECT_EQ(GetFullPathNameW(u"Z:\\abc", 3, full, nullptr), 7u) << "a short buffer gets the size it needs";
  // A relative name is resolved against the current directory, which must itself be reported on
  // drive Z:.
  n = GetFullPathNameW(u"relative.txt", MAX_PATH, full, nullptr);
  std::u16string relative(full, n);
  EXPECT_EQ(relative.substr(0, 3), u"Z:\\");
  // 13 is the length of "\relative.txt", a separator and the 12-character name.
  EXPECT_EQ(relative.substr(relative.size() - 13), u"\\relative.txt");
}

TEST_F(TempTree, LongPathsWorkThroughTheLongForm) {
  fs::path deep = m_root;
  // Twelve components of 30 letters, "aaa..." to "lll...", add 12 × 31 = 372 characters to the
  // root, well past MAX_PATH.
  for (int i = 0; i < 12; ++i) deep /= std::string(30, static_cast<char>('a' + i));
  fs::create_directories(deep);
  std::u16string name = u"\\\\?\\" + windowsOf(deep / "f.txt");
  // Guards the premise: the name is beyond MAX_PATH, so success can come only through the "\\?\"
  // form.
  ASSERT_GT(name.size(), 300u);
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(fs::exists(deep / "f.txt"));
}

TEST_F(TempTree, NamesThatAreNotUtf8RoundTrip) {
  // 0xFF is never valid UTF-8 and 0xC3 begins a two-byte sequence that '.' does not continue, so
  // neither byte decodes.
  std::string raw = "a\xFF\xC3.mp3";
  std::ofstream(m_root / raw) << "x";
  std::vector<std::u16string> names = listNames(at("*.mp3"));
  ASSERT_EQ(names.size(), 1u);
  // Each byte b becomes 0xDC00 + b, so 0xFF gives 0xDCFF and 0xC3 gives 0xDCC3.
  EXPECT_EQ(names[0], u"a\xDCFF\xDCC3.mp3") << "each undecodable byte is one lone surrogate";
  std::u16string back = at("") + u"\\" + names[0];
  HANDLE file = CreateFileW(back.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "the same bytes are used again on the way out";
  CloseHandle(file);
  // 0xD800 is a high surrogate, outside the 0xDC00 to 0xDCFF range that stands for bytes, so it
  // maps to no byte of a POSIX name.
  std::u16string unmappable = at("") + u"\\b\xD800.mp3";
  EXPECT_EQ(CreateFileW(unmappable.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << "a surrogate that stands for no byte";
}

TEST_F(TempTree, ABackslashInANameStaysPartOfThatName) {
  // "a\b.mp3" in the folder, and a folder "a" holding "b.mp3": the name that Windows would read as
  // the second must keep naming the first, whichever road its path took.
  writeFile("a\\b.mp3", "own");
  fs::create_directory(m_root / "a");
  // Created after the folder "a", so this one is a real file "b.mp3" inside it; the listing of the
  // root below must not show it.
  writeFile("a/b.mp3", "other");
  std::vector<std::u16string> names = listNames(at("*.mp3"));
  ASSERT_EQ(names.size(), 1u);
  // The backslash is byte 0x5C, so its escape is 0xDC5C, the same form as an undecodable byte.
  const std::u16string escaped(1, char16_t(0xDC00 + '\\'));
  EXPECT_EQ(names[0], u"a" + escaped + u"b.mp3") << "the backslash travels as the escape of its byte";
  const std::u16string listed = windowsOf(m_root) + u"\\" + names[0];
  HANDLE file = CreateFileW(listed.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char buffer[8] = {};
  DWORD done = 0;
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "own") << "the file of that name, not b.mp3 in the folder a";
  WCHAR final[MAX_PATH] = {};
  // The path the system reports for an open handle must use the same escape as the listing did.
  ASSERT_GT(GetFinalPathNameByHandleW(file, final, MAX_PATH, 0), 0u);
  EXPECT_EQ(std::u16string(final), listed) << "a path from the system carries the same escape";
  CloseHandle(file);
  // A new file of such a name is made under it.
  const std::u16string made = windowsOf(m_root) + u"\\c" + escaped + u"d.mp3";
  file = CreateFileW(made.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // In C++ "c\\d.mp3" is the one name "c\d.mp3"; no folder "c" may have been created.
  EXPECT_TRUE(fs::exists(m_root / "c\\d.mp3"));
  EXPECT_FALSE(fs::exists(m_root / "c"));
}

TEST_F(TempTree, AttributesComeFromTheFileSystem) {
  writeFile("plain.mp3", "12345");
  writeFile(".hidden", "");
  writeFile("locked.txt", "");
  fs::create_directory(m_root / "folder");
  // With every write bit removed the file counts as read-only.
  fs::permissions(m_root / "locked.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // A link reports FILE_ATTRIBUTE_REPARSE_POINT by itself below, not the attributes of its target.
  fs::create_symlink(m_root / "plain.mp3", m_root / "link.mp3");
  fs::create_directory_symlink(m_root / "folder", m_root / "folderlink");

  EXPECT_EQ(GetFileAttributesW(at("plain.mp3").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(at(".hidden").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(at("locked.txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(at("folder").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesW(at("link.mp3").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
  EXPECT_EQ(GetFileAttributesW(at("folderlink").c_str()),
            static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));

  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(at("plain.mp3").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // Joins the two 32-bit halves into one count of 100 ns ticks.
  auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  // 600000000 ticks of 100 ns are 60 seconds.
  EXPECT_LT(ticks(now) - ticks(data.ftLastWriteTime), 600000000ULL) << "written within the last minute";
  // Creation may follow the last write by at most 10000000 ticks, one second.
  EXPECT_LE(ticks(data.ftCreationTime), ticks(data.ftLastWriteTime) + 10000000ULL);

  // Read-only can be set and cleared; hidden and system cannot be invented.
  ASSERT_TRUE(SetFileAttributesW(at("plain.mp3").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(at("plain.mp3").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(at("plain.mp3").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(at("plain.mp3").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  SetLastError(0);
  // A name without a leading dot cannot be made hidden, so the request fails with
  // ERROR_NOT_SUPPORTED.
  EXPECT_FALSE(SetFileAttributesW(at("plain.mp3").c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_FALSE(SetFileAttributesW(at("plain.mp3").c_str(), FILE_ATTRIBUTE_SYSTEM));
  // The test requires that asking for hidden together with archive succeeds on a dot-name.
  EXPECT_TRUE(SetFileAttributesW(at(".hidden").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE))
      << "a dot-name is hidden already";
  EXPECT_FALSE(SetFileAttributesW(at("missing").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(TempTree, PipesAreDevicesAndLoopsOfLinksCannotBeResolved) {
  ASSERT_EQ(mkfifo((m_root / "pipe").c_str(), 0600), 0);
  // A FIFO is reported as a device, not as a normal file.
  EXPECT_EQ(GetFileAttributesW(at("pipe").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DEVICE));
  EXPECT_EQ(CreateFileW(at("pipe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // "a" leads to "b" and "b" back to "a", so following either never ends at a real entry.
  fs::create_symlink(m_root / "b", m_root / "a");
  fs::create_symlink(m_root / "a", m_root / "b");
  EXPECT_EQ(CreateFileW(at("a").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_RESOLVE_FILENAME));
}

TEST_F(TempTree, ListingsAreSortedAndMatchWildcards) {
  writeFile("b.mp3", "12");
  writeFile("A.MP3", "1");
  writeFile("c.wav", "123");
  writeFile("noext", "");
  fs::create_directory(m_root / "sub");
  fs::create_symlink(m_root / "b.mp3", m_root / "l.mp3");

  std::vector<std::u16string> all = listNames(at("*"));
  // Upper-case "A.MP3" sorts first; with these names byte order and case-blind order agree, so
  // either ordering satisfies the expectation.
  std::vector<std::u16string> expected = {u".", u"..", u"A.MP3", u"b.mp3", u"c.wav", u"l.mp3", u"noext", u"sub"};
  EXPECT_EQ(all, expected);
  // "*.*" matches "noext", "sub", "." and "..", none of which has an extension.
  EXPECT_EQ(listNames(at("*.*")), expected) << "\"*.*\" takes names without a dot too";
  // "*.mp3" matches "A.MP3" without regard to case, and the link "l.mp3" along with the files.
  EXPECT_EQ(listNames(at("*.mp3")), (std::vector<std::u16string>{u"A.MP3", u"b.mp3", u"l.mp3"}));
  EXPECT_EQ(listNames(at("?.wav")), std::vector<std::u16string>{u"c.wav"});
  EXPECT_EQ(listNames(at("c.wav")), std::vector<std::u16string>{u"c.wav"}) << "a plain name finds that entry";

  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(at("l.mp3").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
  // For a reparse point, dwReserved0 carries its tag, here a symbolic link's.
  EXPECT_EQ(data.dwReserved0, IO_REPARSE_TAG_SYMLINK);
  EXPECT_EQ(data.nFileSizeLow, 0u) << "a link has no size of its own";
  // A search handle is not a kernel handle, so CloseHandle must reject it and leave it open for
  // FindClose.
  EXPECT_FALSE(CloseHandle(find)) << "a search is closed by FindClose only";
  EXPECT_TRUE(FindClose(find));
  find = FindFirstFileW(at("c.wav").c_str(), &data);
  EXPECT_EQ(data.nFileSizeLow, 3u);
  FindClose(find);

  // A pattern that matches nothing in an existing folder gives ERROR_FILE_NOT_FOUND; a missing
  // folder gives ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(FindFirstFileW(at("*.flac").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(at("nowhere/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // Wildcards are wildcards also over names that hold them.
  fs::create_directory(m_root / "odd");
  // '*' and '?' are legal bytes in POSIX names, so these four are real files.
  for (const char* name : {"star*.wav", "starry.wav", "q?.wav", "st.wav"}) writeFile(std::string("odd/") + name, "");
  // The '*' in the pattern matches "*.wav" and "ry.wav"; "st.wav" lacks "star".
  EXPECT_EQ(listNames(at("odd/star*")), (std::vector<std::u16string>{u"star*.wav", u"starry.wav"}));
  // Only the two "star" names contain an 'r'.
  EXPECT_EQ(listNames(at("odd/*r*.wav")), (std::vector<std::u16string>{u"star*.wav", u"starry.wav"}));
  // The pattern's '?' matches the name's literal '?' as any single character.
  EXPECT_EQ(listNames(at("odd/q?.*")), std::vector<std::u16string>{u"q?.wav"});
}

TEST_F(TempTree, ListedEntriesTellWhatTheAttributeQueryTells) {
  // A wildcard listing reads each entry's status its own way; it must agree with the query of
  // the one name, for every kind of entry, with times set apart from each other and from now.
  writeFile("plain.mp3", "12345");
  writeFile(".hidden", "xy");
  writeFile("locked.txt", "");
  fs::permissions(m_root / "locked.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::create_directory(m_root / "folder");
  fs::create_symlink(m_root / "plain.mp3", m_root / "link.mp3");
  fs::create_directory_symlink(m_root / "folder", m_root / "folderlink");
  // A link to nothing: the attribute query below must succeed on it too, since a failure stops the
  // test.
  fs::create_symlink(m_root / "missing", m_root / "dangling");
  const std::string old = (m_root / "plain.mp3").string();
  // utimensat takes access time first, then modification time; both have a sub-second part so
  // rounding errors show.
  const struct timespec times[2] = {{1000000000, 123456700}, {1200000000, 765432100}};
  ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), times, 0), 0);

  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(at("*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  int checked = 0;
  auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  do {
    const std::u16string name = data.cFileName;
    // In a do-while, `continue` jumps to the condition, so FindNextFileW still runs for "." and
    // "..".
    if (name == u"." || name == u"..") continue;
    WIN32_FILE_ATTRIBUTE_DATA one;
    ASSERT_TRUE(GetFileAttributesExW((at("") + u"\\" + name).c_str(), GetFileExInfoStandard, &one));
    // Narrowed unit by unit, only for the failure messages; these names are all ASCII.
    const std::string shown(name.begin(), name.end());
    EXPECT_EQ(data.dwFileAttributes, one.dwFileAttributes) << shown;
    EXPECT_EQ(ticks(data.ftCreationTime), ticks(one.ftCreationTime)) << shown;
    // Telling a link's target apart reads the link, which may move the link's own access time
    // between the two questions.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      EXPECT_EQ(ticks(data.ftLastAccessTime), ticks(one.ftLastAccessTime)) << shown;
    }
    EXPECT_EQ(ticks(data.ftLastWriteTime), ticks(one.ftLastWriteTime)) << shown;
    EXPECT_EQ(data.nFileSizeHigh, one.nFileSizeHigh) << shown;
    EXPECT_EQ(data.nFileSizeLow, one.nFileSizeLow) << shown;
    if (name == u"plain.mp3") {
      // 1200000000 s and 765432100 ns after 1970, in 100 ns ticks after 1601.
      EXPECT_EQ(ticks(data.ftLastWriteTime), 12000000000000000ULL + 7654321ULL + 116444736000000000ULL);
      // Access time: 1000000000 s and 123456700 ns, i.e. 10000000000000000 + 1234567 ticks plus
      // the same epoch offset.
      EXPECT_EQ(ticks(data.ftLastAccessTime), 10000000000000000ULL + 1234567ULL + 116444736000000000ULL);
    }
    ++checked;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // Seven entries besides "." and "..": plain.mp3, .hidden, locked.txt, folder, link.mp3,
  // folderlink and dangling.
  EXPECT_EQ(checked, 7);
}

TEST_F(TempTree, HandlesTellTheSameFile) {
  writeFile("f.txt", "hello");
  HANDLE first = CreateFileW(at("f.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE second = CreateFileW(at("f.txt").c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(second, INVALID_HANDLE_VALUE) << "a handle without access only asks about the file";
  BY_HANDLE_FILE_INFORMATION a, b;
  ASSERT_TRUE(GetFileInformationByHandle(first, &a));
  ASSERT_TRUE(GetFileInformationByHandle(second, &b));
  EXPECT_EQ(a.nFileSizeLow, 5u);
  EXPECT_EQ(a.nNumberOfLinks, 1u);
  // The same file index and volume serial through two handles is what marks them as one file.
  EXPECT_EQ(a.nFileIndexLow, b.nFileIndexLow);
  EXPECT_EQ(a.dwVolumeSerialNumber, b.dwVolumeSerialNumber);
  CloseHandle(first);
  CloseHandle(second);

  // The file exists while the handle is open and must vanish when it is closed.
  HANDLE temporary =
      CreateFileW(at("gone.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(temporary, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fs::exists(m_root / "gone.tmp"));
  CloseHandle(temporary);
  EXPECT_FALSE(fs::exists(m_root / "gone.tmp"));
}

TEST_F(TempTree, VolumesAreTheMountsOfFolders) {
  WCHAR fileSystem[32];
  DWORD serial = 0, maxName = 0, flags = 0;
  ASSERT_TRUE(GetVolumeInformationW(at("").c_str(), nullptr, 0, &serial, &maxName, &flags, fileSystem, 32));
  // The longest name part must be at least 255 characters.
  EXPECT_GE(maxName, 255u);
  EXPECT_TRUE(flags & FILE_CASE_SENSITIVE_SEARCH);
  EXPECT_GT(std::u16string(fileSystem).size(), 0u);
  DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
  ASSERT_TRUE(GetDiskFreeSpaceW(u"Z:\\", &sectors, &bytes, &freeClusters, &clusters));
  // Sectors per cluster times bytes per sector, the size of one cluster.
  EXPECT_GE(sectors * bytes, 512u);
  EXPECT_GT(clusters, 0u);
  EXPECT_FALSE(GetVolumeInformationW(at("missing").c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
  writeFile("f", "");
  // An existing file is not a folder a volume can be asked about, which gives ERROR_DIRECTORY.
  EXPECT_FALSE(GetVolumeInformationW(at("f").c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST_F(TempTree, WritesCanBeCountedAndFailed) {
  // Static, because a lambda that converts to a plain function pointer cannot capture; the
  // replacement reaches both through their static storage.
  static int calls = 0;
  static winapi::seam::WriteFileFunction real = nullptr;
  calls = 0;
  // The previous function is stored before any write runs, so the replacement can forward to it.
  real =
      winapi::seam::replaceWriteFile([](HANDLE h, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED o) -> BOOL {
        // Only the second call fails, with nothing written and ERROR_DISK_FULL; the first reaches
        // the previous function.
        if (++calls == 2) {
          *written = 0;
          SetLastError(ERROR_DISK_FULL);
          return FALSE;
        }
        return real(h, data, size, written, o);
      });
  HANDLE file = CreateFileW(at("w.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(file, "ab", 2, &done, nullptr));
  EXPECT_FALSE(WriteFile(file, "cd", 2, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  // Restoring the previous function ends the counting: the third write is not counted, so `calls`
  // stays at 2.
  winapi::seam::replaceWriteFile(real);
  EXPECT_TRUE(WriteFile(file, "ef", 2, &done, nullptr));
  CloseHandle(file);
  EXPECT_EQ(calls, 2);
  // "ab" and "ef" reached the file; "cd" did not, so 2 + 2 = 4 bytes.
  EXPECT_EQ(fs::file_size(m_root / "w.bin"), 4u);
}

TEST_F(TempTree, FoldersAreMadeAndFilesDeletedAndMovedByName) {
  EXPECT_TRUE(CreateDirectoryW(at("made").c_str(), nullptr));
  EXPECT_TRUE(fs::is_directory(m_root / "made"));
  EXPECT_FALSE(CreateDirectoryW(at("made").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryW(at("missing/inner").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  writeFile("a.txt", "old");
  writeFile("b.txt", "new");
  // Without the replace flag an existing target stays as it is.
  EXPECT_FALSE(MoveFileExW(at("b.txt").c_str(), at("a.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(fs::exists(m_root / "b.txt"));
  EXPECT_TRUE(
      MoveFileExW(at("b.txt").c_str(), at("a.txt").c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_FALSE(fs::exists(m_root / "b.txt"));
  std::ifstream in(m_root / "a.txt");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "new");
  // Moves the file into the folder made above, under a new name.
  EXPECT_TRUE(MoveFileExW(at("a.txt").c_str(), at("made/c.txt").c_str(), 0));
  // A folder is never replaced, and delayed moves are not offered.
  writeFile("d.txt", "d");
  EXPECT_FALSE(MoveFileExW(at("d.txt").c_str(), at("made").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(MoveFileExW(at("d.txt").c_str(), at("e.txt").c_str(), MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(MoveFileExW(at("nothing.txt").c_str(), at("e.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_TRUE(DeleteFileW(at("made/c.txt").c_str()));
  EXPECT_FALSE(DeleteFileW(at("made/c.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // DeleteFileW removes files only; a folder gives ERROR_ACCESS_DENIED.
  EXPECT_FALSE(DeleteFileW(at("made").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(TempTree, OnlyEmptyFoldersAreRemoved) {
  fs::create_directories(m_root / "full/inner");
  writeFile("file.txt", "x");
  // A link to the non-empty folder, used below to check that removal does not follow it.
  fs::create_directory_symlink(m_root / "full", m_root / "link");
  EXPECT_FALSE(RemoveDirectoryW(at("full").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_FALSE(RemoveDirectoryW(at("file.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(RemoveDirectoryW(at("link").c_str())) << "a link is not followed into its folder";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(RemoveDirectoryW(at("missing").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The empty inner folder goes and its parent, now empty, is left alone.
  EXPECT_TRUE(RemoveDirectoryW(at("full/inner").c_str()));
  EXPECT_FALSE(fs::exists(m_root / "full/inner"));
  EXPECT_TRUE(fs::exists(m_root / "full"));
}

TEST_F(TempTree, CopiesKeepBytesModeAndTimeAndLeaveNothingHalfDone) {
  std::string bytes(300000, '\0');
  // Each byte depends on the offset and on the offset divided by 251, so the content does not
  // repeat with a short period.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  writeFile("src.bin", bytes);
  // Mode 0640, which both copies must carry over.
  fs::permissions(m_root / "src.bin", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Thirty hours back, so a copy stamped with the current time would not match.
  const auto written = fs::last_write_time(m_root / "src.bin") - std::chrono::hours(30);
  fs::last_write_time(m_root / "src.bin", written);
  ASSERT_TRUE(CopyFileW(at("src.bin").c_str(), at("fast.bin").c_str(), TRUE));
  // A replaced step seam takes the read and write road: the same bytes must arrive.
  auto passThrough = [](LPCWSTR, ULONGLONG, ULONGLONG) -> BOOL { return TRUE; };
  auto previous = winapi::seam::replaceCopyFileStep(passThrough);
  ASSERT_TRUE(CopyFileW(at("src.bin").c_str(), at("blocks.bin").c_str(), TRUE));
  winapi::seam::replaceCopyFileStep(previous);
  for (const char* name : {"fast.bin", "blocks.bin"}) {
    std::ifstream in(m_root / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << name;
    EXPECT_EQ(fs::status(m_root / name).permissions(), fs::status(m_root / "src.bin").permissions()) << name;
    EXPECT_EQ(fs::last_write_time(m_root / name), written) << name;
  }
  // bFailIfExists is TRUE and fast.bin exists, so the copy is refused with ERROR_FILE_EXISTS.
  EXPECT_FALSE(CopyFileW(at("src.bin").c_str(), at("fast.bin").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_FALSE(CopyFileW(at("none.bin").c_str(), at("x.bin").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(CopyFileW(at("src.bin").c_str(), at("nofolder/x.bin").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // The target is now read-only, so even an overwriting copy must fail.
  fs::permissions(m_root / "fast.bin", fs::perms::owner_read);
  EXPECT_FALSE(CopyFileW(at("src.bin").c_str(), at("fast.bin").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "a read-only target";

  auto failHalfWay = [](LPCWSTR, ULONGLONG done, ULONGLONG total) -> BOOL {
    // Agrees while less than half is done: of 300000 bytes, steps up to 149999 done pass and the
    // first step at 150000 or more fails.
    if (done * 2 < total) return TRUE;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  };
  previous = winapi::seam::replaceCopyFileStep(failHalfWay);
  EXPECT_FALSE(CopyFileW(at("src.bin").c_str(), at("half.bin").c_str(), FALSE));
  winapi::seam::replaceCopyFileStep(previous);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_FALSE(fs::exists(m_root / "half.bin")) << "no partial target";
}

TEST_F(TempTree, MovesCrossFileSystemsByCopyAndTimesAreSet) {
  writeFile("f.txt", "data");
  const fs::path shm = "/dev/shm";
  // Runs the cross-device part only where /dev/shm is a usable folder.
  if (fs::is_directory(shm) && fs::status(shm).permissions() != fs::perms::none) {
    const fs::path away = shm / ("lumetra-move-" + std::to_string(getpid()));
    const std::u16string target = windowsOf(away);
    EXPECT_FALSE(MoveFileExW(at("f.txt").c_str(), target.c_str(), 0)) << "no copy allowed";
    // Only when the plain move reports ERROR_NOT_SAME_DEVICE does the copying move get tested;
    // otherwise that part is skipped.
    if (GetLastError() == static_cast<DWORD>(ERROR_NOT_SAME_DEVICE)) {
      ASSERT_TRUE(MoveFileExW(at("f.txt").c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED));
      EXPECT_FALSE(fs::exists(m_root / "f.txt"));
      EXPECT_TRUE(fs::exists(away));
      // Moves it back, so the time test below still finds f.txt.
      ASSERT_TRUE(MoveFileExW(target.c_str(), at("f.txt").c_str(), MOVEFILE_COPY_ALLOWED));
      fs::create_directories(m_root / "folder");
      EXPECT_FALSE(MoveFileExW(at("folder").c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE)) << "folders do not cross";
    }
    // Removes whatever is left at the shared location, since it lies outside the temporary folder.
    fs::remove(away);
  }
  fs::create_directories(m_root / "dir");
  for (const char* name : {"f.txt", "dir"}) {
    HANDLE file = CreateFileW(at(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    // 2001-09-09 01:46:40 UTC: 1e9 seconds after 1970.
    const ULONGLONG ticks = 1000000000ULL * 10000000ULL + 116444736000000000ULL;
    // A FILETIME takes the low 32 bits first and the high 32 bits second.
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    // Only the third time, the last write, is set; the null creation and access times stay as they
    // were.
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
    struct stat status;
    ASSERT_EQ(stat((m_root / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 1000000000) << name;
  }
}
