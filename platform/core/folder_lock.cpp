#include "platform/core/folder_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    outcome_ = errno == ENOENT ? Outcome::Held : Outcome::Failed;
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    outcome_ = errno == EWOULDBLOCK ? Outcome::Held : Outcome::Failed;
    ::close(fd);
    return;
  }
  // Between the open and the lock, its holder may have moved the folder on
  // (or one that took it after its holder ended, removed it): the path then
  // names another folder, or none.
  struct stat locked {};
  struct stat named {};
  if (::fstat(fd, &locked) != 0 || ::lstat(folder.c_str(), &named) != 0 || !SameFile(locked, named)) {
    outcome_ = Outcome::Held;
    ::close(fd);
    return;
  }
  fd_ = fd;
  outcome_ = Outcome::Taken;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace plat
