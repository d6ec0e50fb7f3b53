// What a piece of code writes to standard error, for the tests of what the layer tells the user
// there.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace winapi::testsupport {

/// What `run` writes to standard error (the descriptor, as the layer writes).
inline std::string standardErrorOf(const std::function<void()>& run) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return "(no temporary file)";
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  dup2(fileno(file), STDERR_FILENO);
  run();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(file);
  char chunk[512];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  std::fclose(file);
  return text;
}

}  // namespace winapi::testsupport
