// Files that the hosts write whole (snapshots, saved screens and the like): every failure, in
// opening, writing, flushing or closing, ends in one message "NAME: reason".
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace hosts {

class CheckedFile {
 public:
  // Opens `path` for writing, replacing what it held.
  explicit CheckedFile(std::string path);
  // Closes a file that Close() has not; a failure is then not reported.
  ~CheckedFile();
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;

  // Appends `size` bytes; after the first failure nothing more is written. False once failed.
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Notes a failure found by the writer itself (an encoder's error); the first one is kept.
  void Fail(std::string reason);
  bool Failed() const { return !reason_.empty(); }

  // Flushes and closes the file. False, with `error` = "NAME: reason", when this or any step
  // before it failed.
  bool Close(std::string& error);

 private:
  void FailWithErrno(const char* what);

  std::string path_;
  std::FILE* file_ = nullptr;
  std::string reason_;  // the first failure; empty while all went well
};

// Writes `content` as the whole file `path`; false with `error` = "NAME: reason" on failure.
bool WriteWholeFile(const std::string& path, std::string_view content, std::string& error);

}  // namespace hosts
