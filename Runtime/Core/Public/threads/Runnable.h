// IRunnable: the work a worker thread runs, and the order in which the thread calls it.
#pragma once

#include "CoreTypes.h"

// Runs a work without a thread of its own; only platforms without threads need one.
class ISingleThreadRunner;

// The thread calls Prepare, then (when Prepare succeeded) Work and Finish, all on the new
// thread. RequestStop comes from another thread while Work may still run, so it must be safe
// to call concurrently. The thread never owns or destroys its runnable.
class IRunnable {
 public:
  // False means Work is not run and the thread ends with exit code 1.
  virtual bool Prepare() { return true; }
  // Its result becomes the thread's exit code.
  virtual uint32 Work() = 0;
  // Asks Work to end early.
  virtual void RequestStop() {}
  virtual void Finish() {}
  // Null: the work cannot run without a thread.
  virtual ISingleThreadRunner* GetSingleThreadRunner() { return nullptr; }
  virtual ~IRunnable() = default;
};
