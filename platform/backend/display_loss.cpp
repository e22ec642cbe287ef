#include "platform/backend/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>

#include <atomic>
#include <cstdio>

#include "platform/core/leave_before_end.h"

namespace plat {
namespace {

std::atomic<int> g_exitCode{0};  // 0: not asked for
std::atomic<int> g_watchedConnection{-1};
char g_watchedCause[200];  // written before g_watchedConnection names it
std::atomic<unsigned long> g_watchedWindow{0};
char g_windowCause[200];  // written before g_watchedWindow names it
struct sigaction g_previousFault {};
XErrorHandler g_previousRequestHandler = nullptr;

void DescribeLoss(char (&cause)[200], const char* display) {
  std::snprintf(cause, sizeof cause, "the connection to the display %s was lost; the game ends", display);
}

void DescribeWindowLoss(char (&cause)[200], const char* display) {
  std::snprintf(cause, sizeof cause, "the game's window on the display %s was destroyed; the game ends", display);
}

// Xlib calls this on the thread whose request failed. A request on the
// program's window found gone (another program destroyed it; with no window
// manager nothing refuses) ends the program as a lost display does; any other
// failure goes on to the handler there was before (Xlib's own ends the
// program with its report).
int OnRequestFailed(Display* display, XErrorEvent* error) {
  const unsigned long window = g_watchedWindow.load(std::memory_order_acquire);
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (window != 0 && gone && error->resourceid == window) EndAfterLeave(g_windowCause, g_exitCode.load());
  return g_previousRequestHandler ? g_previousRequestHandler(display, error) : 0;
}

// Xlib calls this on the thread that found the connection broken, and ends
// the process itself if it returns: it never does.
int OnConnectionBroken(Display* display) {
  char cause[200];
  DescribeLoss(cause, XDisplayString(display));
  EndAfterLeave(cause, g_exitCode.load());
}

// The server has closed its end (or the socket failed): a poll, which a
// signal handler may make, with no Xlib or xcb state read.
bool ConnectionBroken(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

void OnFault(int signal, siginfo_t* info, void*) {
  const int fd = g_watchedConnection.load(std::memory_order_acquire);
  if (fd >= 0 && ConnectionBroken(fd)) EndAfterLeave(g_watchedCause, g_exitCode.load());
  // Not ours: the handler before takes the fault again as the instruction
  // runs again (a signal sent, not raised by a fault, is sent again).
  ::sigaction(signal, &g_previousFault, nullptr);
  if (info->si_code <= 0) ::raise(signal);
}

}  // namespace

void EndOnDisplayLoss(int exitCode) {
  if (g_exitCode.exchange(exitCode) != 0) return;
  XSetIOErrorHandler(OnConnectionBroken);
  g_previousRequestHandler = XSetErrorHandler(OnRequestFailed);
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;  // the sanitizer's stack for an overflow, when it has one
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGSEGV, &action, &g_previousFault);
}

void WatchConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // The handler reads the cause only while a connection is watched.
  UnwatchConnection();
  DescribeLoss(g_watchedCause, XDisplayString(info.info.x11.display));
  DescribeWindowLoss(g_windowCause, XDisplayString(info.info.x11.display));
  g_watchedConnection.store(ConnectionNumber(info.info.x11.display), std::memory_order_release);
  g_watchedWindow.store(info.info.x11.window, std::memory_order_release);
}

void UnwatchConnection() {
  g_watchedConnection.store(-1, std::memory_order_release);
  g_watchedWindow.store(0, std::memory_order_release);
}

}  // namespace plat
