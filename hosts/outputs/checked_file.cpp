#include "hosts/outputs/checked_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "hosts/core/message_item.h"

namespace hosts {

CheckedFile::CheckedFile(std::string path) : path_(std::move(path)) {
  errno = 0;
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) FailWithErrno("cannot be opened for writing");
}

CheckedFile::~CheckedFile() {
  if (file_) std::fclose(file_);
}

void CheckedFile::FailWithErrno(const char* what) {
  Fail(errno != 0 ? std::strerror(errno) : what);
}

void CheckedFile::Fail(std::string reason) {
  if (reason_.empty()) reason_ = reason.empty() ? "write failed" : std::move(reason);
}

bool CheckedFile::Write(const void* data, std::size_t size) {
  if (Failed()) return false;
  errno = 0;
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) FailWithErrno("write failed");
  return !Failed();
}

bool CheckedFile::Close(std::string& error) {
  if (file_) {
    // A full disk often shows only when the buffer is flushed, or at the close itself.
    errno = 0;
    if (!Failed() && (std::fflush(file_) != 0 || std::ferror(file_))) {
      FailWithErrno("write failed");
    }
    errno = 0;
    if (std::fclose(file_) != 0) FailWithErrno("close failed");
    file_ = nullptr;
  }
  if (!Failed()) return true;
  error = MessageItem(path_) + ": " + reason_;
  return false;
}

bool WriteWholeFile(const std::string& path, std::string_view content, std::string& error) {
  CheckedFile file(path);
  file.Write(content);
  return file.Close(error);
}

}  // namespace hosts
