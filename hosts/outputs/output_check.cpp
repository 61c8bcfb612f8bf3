#include "hosts/outputs/output_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "hosts/core/message_item.h"

namespace hosts {

namespace {

// Where a file is: its folder and its name there, and the file itself when it exists.
struct Identity {
  dev_t folderDevice = 0;
  ino_t folderInode = 0;
  std::string name;
  std::optional<std::pair<dev_t, ino_t>> file;  // the file a name or link leads to
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Reason(const std::string& path, int error) {
  return MessageItem(path) + ": " + std::strerror(error);
}

// The name that a link leading nowhere yet would create its file under; `path` itself when it
// is no such link.
std::string WhereALinkLeads(const std::string& path) {
  std::string at = path;
  for (int depth = 0; depth < 16; ++depth) {
    struct stat status {};
    if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return at;
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return at;
    target.resize(static_cast<std::size_t>(length));
    at = target.front() == '/' ? target : FolderOf(at) + "/" + target;
  }
  return at;
}

// Checks that `output` can be written and finds where it is.
bool Inspect(const PlannedOutput& output, Identity& id, std::string& error) {
  const std::string& path = output.path;
  const std::string folder = FolderOf(path);
  struct stat folderStat {};
  if (::stat(folder.c_str(), &folderStat) != 0) {
    error = Reason(path, errno);
    return false;
  }
  if (!S_ISDIR(folderStat.st_mode)) {
    error = Reason(path, ENOTDIR);
    return false;
  }
  id.folderDevice = folderStat.st_dev;
  id.folderInode = folderStat.st_ino;
  id.name = NameOf(path);
  struct stat fileStat {};
  const bool exists = ::stat(path.c_str(), &fileStat) == 0;
  if (!exists && errno != ENOENT) {
    error = Reason(path, errno);
    return false;
  }
  if (!exists) {
    // A file that a link would create is where the link leads.
    const std::string target = WhereALinkLeads(path);
    struct stat targetFolder {};
    if (target != path && ::stat(FolderOf(target).c_str(), &targetFolder) == 0) {
      id.folderDevice = targetFolder.st_dev;
      id.folderInode = targetFolder.st_ino;
      id.name = NameOf(target);
    }
  }
  if (exists) {
    if (S_ISDIR(fileStat.st_mode)) {
      error = Reason(path, EISDIR);
      return false;
    }
    // A file that cannot be written is not replaced either: someone protected it.
    if (::access(path.c_str(), W_OK) != 0) {
      error = Reason(path, errno);
      return false;
    }
    id.file = std::make_pair(fileStat.st_dev, fileStat.st_ino);
  }
  // A new file, and every file written under a temporary name, needs a folder that takes
  // new files: the folder of the file a link leads to. A device or a pipe is written where it
  // is.
  std::string renamedIn = folder;
  if (exists) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      renamedIn = FolderOf(real);
      std::free(real);
    }
  }
  const bool needsFolder = !exists || (!output.inPlace && S_ISREG(fileStat.st_mode));
  if (needsFolder && ::access(renamedIn.c_str(), W_OK | X_OK) != 0) {
    error = Reason(path, errno);
    return false;
  }
  return true;
}

bool SameFile(const Identity& a, const Identity& b) {
  if (a.folderDevice == b.folderDevice && a.folderInode == b.folderInode && a.name == b.name) {
    return true;
  }
  return a.file && b.file && *a.file == *b.file;
}

}  // namespace

bool CheckOutputs(const std::vector<PlannedOutput>& outputs, std::string& error) {
  std::vector<Identity> ids(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!Inspect(outputs[i], ids[i], error)) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (outputs[i].snapshot && outputs[j].snapshot) continue;
      if (SameFile(ids[i], ids[j])) {
        error = outputs[j].option + " " + MessageItem(outputs[j].path) + " and " +
                outputs[i].option + " " + MessageItem(outputs[i].path) + " are the same file";
        return false;
      }
    }
  }
  return true;
}

bool FreshName(const std::string& stem, const std::string& extension, std::string& name,
               std::string& error) {
  for (int n = 1; n <= 99999; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%03d", n);
    std::string candidate = stem + number + extension;
    struct stat status {};
    if (::lstat(candidate.c_str(), &status) == 0) continue;  // taken, readable or not
    if (errno != ENOENT) {
      error = Reason(candidate, errno);
      return false;
    }
    name = std::move(candidate);
    return true;
  }
  error = MessageItem(stem + "-99999" + extension) + ": every name up to it is taken";
  return false;
}

}  // namespace hosts
