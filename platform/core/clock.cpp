/*
 * Gives the program one millisecond clock, read either from a steady clock counted from its first
 * use or from an atomic virtual counter that only moves when advanced. `g_virtual` selects the
 * source and `g_virtualMs` holds virtual time. Waits call the idle hook, and under the virtual
 * clock a wait advances the counter instead of blocking. The hook is copied under its mutex and
 * run outside it, only on the thread that installed it.
 */
#include "platform/core/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/core/leave_before_end.h"
#include "platform/core/lifelong.h"

namespace plat {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The real clock counts from the first time anything asks for it.
SteadyClock::time_point RealStart() {
  static const SteadyClock::time_point start = SteadyClock::now();
  return start;
}

std::uint64_t RealNanoseconds() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - RealStart()).count());
}

std::atomic<bool> g_virtual{false};
std::atomic<DWORD> g_virtualMs{0};

struct IdleHook {
  std::mutex mutex;
  std::function<void()> hook;
  std::thread::id owner;
};

IdleHook& Hook() { return Lifelong<IdleHook>(); }

}  // namespace

DWORD timeGetTime() {
  if (g_virtual.load(std::memory_order_acquire)) return g_virtualMs.load(std::memory_order_acquire);
  return RealTickCount();
}

DWORD GetTickCount() { return timeGetTime(); }

void Sleep(DWORD ms) {
  RunIdleHook();
  if (g_virtual.load(std::memory_order_acquire)) {
    AdvanceVirtualClock(ms);
    return;
  }
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  // Short slices, so the idle hook keeps the backend answering during a long wait.
  constexpr auto kSlice = std::chrono::milliseconds(10);
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto now = SteadyClock::now();
    if (now >= deadline) break;
    // Each slice is the remaining time capped at 10 ms: Sleep(25) sleeps 10, 10, then 5, running
    // the hook after the first two slices only.
    std::this_thread::sleep_for(std::min<SteadyClock::duration>(deadline - now, kSlice));
    if (SteadyClock::now() < deadline) RunIdleHook();
  }
}

// Nanoseconds divided by 1,000,000 give milliseconds; the cast to DWORD keeps the low 32 bits, so
// the count wraps after 2^32 ms.
DWORD RealTickCount() { return static_cast<DWORD>(RealNanoseconds() / 1000000u); }

void SleepInRealTime(DWORD ms) {
  Sleep(ms);
  // Sleep has already advanced the virtual clock, so this pause adds real time without moving it
  // twice.
  if (g_virtual.load(std::memory_order_acquire) && ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void UseVirtualClock(DWORD startMs) {
  // Storing the start value before raising the flag means a reader that acquires the flag sees
  // this start value.
  g_virtualMs.store(startMs, std::memory_order_release);
  g_virtual.store(true, std::memory_order_release);
}

void UseRealClock() { g_virtual.store(false, std::memory_order_release); }

bool IsVirtualClock() { return g_virtual.load(std::memory_order_acquire); }

void AdvanceVirtualClock(DWORD ms) {
  // The unsigned fetch_add wraps modulo 2^32, and the call does nothing under the real clock.
  if (g_virtual.load(std::memory_order_acquire)) g_virtualMs.fetch_add(ms, std::memory_order_acq_rel);
}

void SetIdleHook(std::function<void()> hook) {
  IdleHook& h = Hook();
  std::lock_guard lock(h.mutex);
  h.hook = std::move(hook);
  h.owner = std::this_thread::get_id();
}

void RunIdleHook() {
  HoldForEnd();
  // A hook that waits (and so runs the hook) must not recurse into itself.
  thread_local bool running = false;
  if (running) return;
  IdleHook& h = Hook();
  std::function<void()> hook;
  {
    std::lock_guard lock(h.mutex);
    // Threads other than the installer return without running anything.
    if (!h.hook || h.owner != std::this_thread::get_id()) return;
    hook = h.hook;
  }
  // Called outside the lock: the hook may itself wait, or replace the hook.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } guard(running);
  hook();
}

clock_t clock() { return static_cast<clock_t>(timeGetTime()); }

std::uint64_t ReadTimeStampCounter() {
  if (g_virtual.load(std::memory_order_acquire)) {
    // Virtual milliseconds times 1,000,000 gives nanoseconds, so 5 ms reads 5,000,000.
    return static_cast<std::uint64_t>(g_virtualMs.load(std::memory_order_acquire)) * 1000000u;
  }
  return RealNanoseconds();
}

}  // namespace plat
