#pragma once
// A program in a network session leaves it in order before a termination
// signal or a lost display ends it, as its quit does, so that the others hear
// of its leave rather than find the connection gone. The leave runs on a
// thread of its own while the program's thread is held still: at its next
// wait (RunIdleHook) once a signal came, or where it found its display lost,
// since it cannot go on from there. Then the program ends as EndAtOnce does
// (sudden_end.h); kLeaveBoundSeconds after the end was asked for it ends so
// whether the leave is done or not. Without a leave, or with none needed,
// the end comes at once.

namespace plat {

constexpr unsigned kLeaveBoundSeconds = 10;

// What the program leaves first.
class ILeaveBeforeEnd {
 public:
  virtual ~ILeaveBeforeEnd() = default;
  // Whether anybody would miss the leave (a session with others in it).
  // Asked where the end is asked for, from any thread or a signal handler:
  // it may only read what is safe there (an atomic). False ends the program
  // at once, where it was asked, as a program alone in its session always
  // did: no other thread then has a part in its end.
  virtual bool Needed() = 0;
  // The leave, on the leave's own thread while the program's thread is held
  // wherever it waits.
  virtual void Leave() = 0;
};

// Sets the leave (null: none). Called on the program's thread, the one held
// while the leave runs.
void SetLeaveBeforeEnd(ILeaveBeforeEnd* leave);

// Asks for the end with `cause` (a text that stays as long as the program)
// and `exitCode`, once the leave is done. Returns at once; without a leave
// the program ends at once. An end asked for before stands. Async-signal-safe.
void AskEndAfterLeave(const char* cause, int exitCode);

// The same, from a thread that cannot go on: it is held here.
[[noreturn]] void EndAfterLeave(const char* cause, int exitCode);

// Holds the program's thread for good once an end has been asked for; any
// other thread, and the program's before that, goes on.
void HoldForEnd();

}  // namespace plat
