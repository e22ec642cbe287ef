#pragma once
// A lock on a folder that tells whether the process that took it is still at
// work: the kernel lets it go when that process ends, however it ends (an
// exit, a kill, a crash), so a lock that can be taken has no holder left,
// whatever process now bears the number the holder had. It is the folder's,
// not its name's: it stays while the holder renames the folder. Programs the
// holder starts do not inherit it. Two locks on one folder exclude each other
// within one process too. Advisory: it stops no file operation, only another
// FolderLock.
//
// One thread per object.

#include <filesystem>

namespace plat {

class FolderLock {
 public:
  enum class Outcome {
    Taken,  // this object holds it
    Held,   // another holds it, or the folder left the path (moved on or
            // removed by the one that held it)
    Failed  // the folder cannot be opened (no access, not a folder, a link,
            // no file handle left): nothing is known of a holder
  };

  // Tries once, without waiting, to take the lock of `folder`. Taken only
  // when `folder` still names the folder locked, so that what a holder moved
  // away meanwhile is never taken for free.
  explicit FolderLock(const std::filesystem::path& folder);
  // Lets it go.
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  Outcome Result() const { return outcome_; }
  bool Taken() const { return outcome_ == Outcome::Taken; }

 private:
  int fd_ = -1;
  Outcome outcome_ = Outcome::Failed;
};

}  // namespace plat
