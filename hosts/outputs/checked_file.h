// Files that the hosts write whole (snapshots, captures, exports): written under a temporary
// name in the file's own folder and renamed to their name only when complete, so that a
// failed or interrupted write leaves the file that was there before as it was. A name that is
// a link replaces the file it leads to (the link stays); a device or a pipe is written where
// it is. Every failure, in opening, writing, flushing, closing or renaming, ends in one
// message "NAME: reason".
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace hosts {

class CheckedFile {
 public:
  // Creates a new temporary file beside `path` (which it leaves alone until Close()).
  explicit CheckedFile(std::string path);
  // Removes the temporary file of a file that Close() has not finished; `path` stays as it was.
  ~CheckedFile();
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;

  // Appends `size` bytes; after the first failure nothing more is written. False once failed.
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Notes a failure found by the writer itself (an encoder's error); the first one is kept.
  void Fail(std::string reason);
  bool Failed() const { return !reason_.empty(); }

  // Flushes and closes the file and, when every step succeeded, renames it to `path`. False,
  // with `error` = "NAME: reason", when this or any step before it failed; the temporary file
  // is then removed and `path` is untouched.
  bool Close(std::string& error);

  // The name written to until Close() (empty when none could be made, or for a device).
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  void FailWithErrno(const char* what);
  void Discard();

  std::string path_;
  std::string target_;     // the file renamed over: `path_`, or the file a link leads to
  std::string temporary_;  // empty when writing in place
  std::FILE* file_ = nullptr;
  std::string reason_;  // the first failure; empty while all went well
};

// Writes `content` as the whole file `path`; false with `error` = "NAME: reason" on failure.
bool WriteWholeFile(const std::string& path, std::string_view content, std::string& error);

}  // namespace hosts
