/*
 * Ends the process on the spot, using only write, kill and _exit. EndAtOnce prints the program's
 * name and the cause to standard error, kills the started programs and exits. The handlers send
 * SIGTERM, SIGINT and SIGHUP through AskEndAfterLeave with 128 plus the signal number, so SIGTERM
 * (15) exits with 143.
 */
#include "platform/core/sudden_end.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

#include "platform/core/leave_before_end.h"
#include "platform/core/process.h"

namespace plat {
namespace {

void WriteAll(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

const char* CauseOf(int signal) {
  switch (signal) {
    case SIGTERM:
      return "ended by SIGTERM";
    case SIGINT:
      return "ended by SIGINT";
    default:
      // Only the three signals installed below reach this handler, so any other signal here is
      // SIGHUP.
      return "ended by SIGHUP";
  }
}

void OnTerminationSignal(int signal) { AskEndAfterLeave(CauseOf(signal), 128 + signal); }

}  // namespace

void EndAtOnce(const char* cause, int exitCode) {
  WriteAll(program_invocation_short_name);
  WriteAll(": ");
  WriteAll(cause);
  WriteAll("\n");
  KillChildProcesses();
  ::_exit(exitCode);
}

void EndOnTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigfillset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace plat
