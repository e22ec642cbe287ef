/*
 * Runs the leave on a detached thread, started by the first SetLeaveBeforeEnd call that gives a
 * leave. The first end request records the cause and exit code, arms SIGALRM and posts
 * g_askPosted. The thread then waits until the program's thread posts g_heldPosted from
 * EndAfterLeave or HoldForEnd, calls Leave and ends the program. SIGALRM ends it after
 * kLeaveBoundSeconds whether or not the leave is done.
 */
#include "platform/core/leave_before_end.h"

#include <errno.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/core/sudden_end.h"

namespace plat {
namespace {

std::atomic<ILeaveBeforeEnd*> g_leave{nullptr};
std::atomic<pid_t> g_programThread{0};
std::atomic<bool> g_asked{false};
// Written once, by the ask that set g_asked, before anything waits on them.
std::atomic<const char*> g_cause{nullptr};
std::atomic<int> g_exitCode{0};
// Posted by the ask, and once the program's thread is held.
sem_t g_askPosted;
sem_t g_heldPosted;

void Await(sem_t& semaphore) {
  while (::sem_wait(&semaphore) != 0 && errno == EINTR) {
  }
}

[[noreturn]] void HoldHere() {
  for (;;) ::pause();
}

// SIGALRM handler: the bound has passed, so the program ends with the recorded cause.
void OnBoundReached(int) { EndAtOnce(g_cause.load(), g_exitCode.load()); }

void Leave() {
  Await(g_askPosted);
  Await(g_heldPosted);
  if (ILeaveBeforeEnd* leave = g_leave.load()) leave->Leave();
  EndAtOnce(g_cause.load(), g_exitCode.load());
}

void StartLeaveThread() {
  ::sem_init(&g_askPosted, 0, 0);
  ::sem_init(&g_heldPosted, 0, 0);
  struct sigaction action {};
  action.sa_handler = OnBoundReached;
  sigfillset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  std::thread(Leave).detach();
}

}  // namespace

void SetLeaveBeforeEnd(ILeaveBeforeEnd* leave) {
  static std::once_flag started;
  if (leave) std::call_once(started, StartLeaveThread);
  g_programThread.store(::gettid());
  g_leave.store(leave);
}

void AskEndAfterLeave(const char* cause, int exitCode) {
  ILeaveBeforeEnd* leave = g_leave.load();
  // EndAtOnce does not return, so the lines after this run only when a leave is needed.
  if (!leave || !leave->Needed()) EndAtOnce(cause, exitCode);
  // Only the first request records its cause; later ones keep it and return.
  if (g_asked.exchange(true)) return;
  g_cause.store(cause);
  g_exitCode.store(exitCode);
  ::alarm(kLeaveBoundSeconds);
  ::sem_post(&g_askPosted);
}

void EndAfterLeave(const char* cause, int exitCode) {
  AskEndAfterLeave(cause, exitCode);
  if (::gettid() == g_programThread.load()) ::sem_post(&g_heldPosted);
  HoldHere();
}

void HoldForEnd() {
  if (!g_asked.load() || ::gettid() != g_programThread.load()) return;
  ::sem_post(&g_heldPosted);
  HoldHere();
}

}  // namespace plat
