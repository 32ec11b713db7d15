// The runtime's fatal-error report: one message, then the process ends.
#pragma once

#include "CoreTypes.h"

// Writes "FatalError [File:<FileText>] [Line: <Line>] \n<message>\n" to standard error (which
// stands in for the debugger output) and ends the process with a failure code. Never returns.
[[noreturn]] void ReportFatalError(const char* FileText, int32 Line, const char* Format, ...)
    __attribute__((format(printf, 3, 4)));
