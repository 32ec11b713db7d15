// How the tool ends when it is interrupted: pending outputs removed, then the signal's own end.
#pragma once

// Called once at start-up, before any other thread starts and before any output is opened. On an
// interruption (Ctrl+C, a kill, a closed terminal, a quit key) the run's pending files are
// stopped (FPendingFileTable::Stop) on a thread of the handler's own, and then the process ends
// as the interruption asked, so a shell sees an interrupted command. An interruption ignored when
// the tool started stays ignored. A closed standard output no longer ends the tool: printing to
// it fails quietly and the run finishes.
void InstallInterruptHandler();
