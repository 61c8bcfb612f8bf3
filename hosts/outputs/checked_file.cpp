#include "hosts/outputs/checked_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "hosts/core/message_item.h"

namespace hosts {

namespace {

// No two temporary files of one process get the same name.
std::atomic<unsigned> gTemporaryCount{0};

// The longest part of the file's own name that goes into its temporary name: with the
// additions that keeps the name within the 255 bytes that file systems allow.
constexpr std::size_t kMaxNameInTemporary = 200;

// ".NAME.PID-N.part" beside `path`, hidden from a plain listing of the folder.
std::string TemporaryName(const std::string& path, unsigned count) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > kMaxNameInTemporary) name.resize(kMaxNameInTemporary);
  return folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(count) +
         ".part";
}

}  // namespace

CheckedFile::CheckedFile(std::string path) : path_(std::move(path)), target_(path_) {
  struct stat status {};
  if (::stat(path_.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) {
      // A device or a pipe (/dev/full, a FIFO) is written where it is: nothing can be renamed
      // over it, and a half-written stream there is the reader's.
      errno = 0;
      file_ = std::fopen(path_.c_str(), "wb");
      if (!file_) FailWithErrno("cannot be opened for writing");
      return;
    }
    // A link is kept: the file it leads to is the one replaced.
    if (char* real = ::realpath(path_.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  // A name that nothing else uses; created new (O_EXCL), with the permissions a new file gets
  // here (0666 less the umask).
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = TemporaryName(target_, gTemporaryCount.fetch_add(1));
    errno = 0;
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
      const int saved = errno;
      ::close(fd);
      ::unlink(candidate.c_str());
      errno = saved;
      break;
    }
    temporary_ = std::move(candidate);
    return;
  }
  FailWithErrno("cannot be opened for writing");
}

CheckedFile::~CheckedFile() {
  Discard();
}

void CheckedFile::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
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
    errno = 0;
    if (!Failed() && !temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
      FailWithErrno("cannot be renamed into place");
    }
    if (!Failed()) temporary_.clear();  // it is the file now
  }
  Discard();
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
