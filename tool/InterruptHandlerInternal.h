// How the tool ends when it is interrupted: pending outputs removed, then the signal's own end.
#pragma once

// Called once at start-up, before any output is opened. On an interruption (Ctrl+C, a kill, a
// closed terminal, a quit key) the handler removes every pending temporary file and then ends the
// process as the interruption asked, so a shell sees an interrupted command. An interruption
// ignored when the tool started stays ignored. A closed standard output no longer ends the tool:
// printing to it fails quietly and the run finishes.
void InstallInterruptHandler();
