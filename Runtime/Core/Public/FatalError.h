// The runtime's fatal-error report: one message, then the process ends.
#pragma once

#include "CoreTypes.h"

// Writes "FatalError [File:<FileText>] [Line: <Line>] \n<message>\n" to standard error (which
// stands in for the debugger output), runs the fatal path hook and ends the process with a
// failure code. Never returns.
[[noreturn]] void ReportFatalError(const char* FileText, int32 Line, const char* Format, ...)
    __attribute__((format(printf, 3, 4)));

// What the program must do before a fatal path ends it (a fatal error report, a worker thread
// that crashed): set at start-up, before any thread but the main one runs. It runs at most once,
// on the thread that met the fatal path, and must neither allocate nor wait on a lock.
using FFatalPathHook = void (*)();
void SetFatalPathHook(FFatalPathHook Hook);
// Runs the hook unless it has run already or none is set.
void RunFatalPathHook();
