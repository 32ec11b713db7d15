// The interruption handler over the console control handler: Ctrl+C, Ctrl+Break, a closed console,
// a logoff or a shutdown stop the pending files (FPendingFileTable::Stop: no more are made, those
// being made are waited for, then all are removed), then the system's default handler ends the
// process as it would have. The system calls the handler on a thread of its own, while the
// workers may still hold the files: they are open with delete sharing for that.
#include "../InterruptHandlerInternal.h"
#include "../KeyFileInternal.h"
#include "../ProgressLineInternal.h"
#include "Windows/WindowsHeaders.h"
#include "files/PendingFileTable.h"

namespace {

BOOL WINAPI HandleControlEvent(DWORD Event) {
  switch (Event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RestoreTerminalAfterPrompt();
      FPendingFileTable::Stop();
      EraseProgressLineOnSignal();
      break;
    default:
      break;
  }
  // Not handled: the next handler, the system's own, ends the process.
  return FALSE;
}

}  // namespace

// A Ctrl+C that the tool's starter turned off stays off: the system then calls no handler for it.
void InstallInterruptHandler() {
  SetConsoleCtrlHandler(HandleControlEvent, TRUE);
}
