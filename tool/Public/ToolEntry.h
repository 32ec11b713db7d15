// The process entry of Quarnel, kept in the library so that tests drive the same code.
#pragma once

// Reads the options from the arguments as the system holds them, decoded without loss (see
// ReadToolArguments) so that any path can be given, runs the tool and prints "Files Processed:
// <count>" when the options were valid; with -version or --version it prints the version instead
// and does nothing else. Returns 0 unless -exitstatus asks for the outcome in the exit code
// (FStorageFileTool::GetExitCode); what is printed is the same either way. Arguments is main's
// vector: the value of every -key in it is overwritten with filler first thing, so that the
// process list does not show the key.
int RunToolEntry(int ArgumentCount, char** Arguments);
