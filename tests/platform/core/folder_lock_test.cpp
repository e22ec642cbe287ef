/*
 * Checks that SIGKILL frees a folder lock: a forked child takes it and reports through a pipe, the
 * parent probes it while held, then kills and reaps the child and takes the lock itself.
 */
#include "platform/core/folder_lock.h"

#include <gtest/gtest.h>

#include <csignal>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace {

using plat::FolderLock;

// A holder killed, which runs none of its own code to let go, leaves the
// lock free.
TEST(FolderLock, IsFreeOnceItsHolderIsKilled) {
  quentest::TempDir dir;
  int told[2];
  ASSERT_EQ(::pipe(told), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const FolderLock lock(dir.path());
    const char taken = lock.Taken() ? 'y' : 'n';
    if (::write(told[1], &taken, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(told[1]);
  ASSERT_GT(holder, 0);
  pollfd answer{told[0], POLLIN, 0};
  char taken = 0;
  const bool answered = ::poll(&answer, 1, 30000) == 1 && ::read(told[0], &taken, 1) == 1;
  ::close(told[0]);
  // Probed before the kill; the assertions wait until the child is killed and reaped, so a failure
  // cannot leave it paused forever.
  const FolderLock::Outcome whileHeld = FolderLock(dir.path()).Result();
  ::kill(holder, SIGKILL);
  ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
  ASSERT_TRUE(answered);
  EXPECT_EQ(taken, 'y');
  EXPECT_EQ(whileHeld, FolderLock::Outcome::Held);
  EXPECT_TRUE(FolderLock(dir.path()).Taken());
}

}  // namespace
