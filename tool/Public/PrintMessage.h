// The tool's one output channel: every message, errors included, goes to standard output.
#pragma once

// Formats like printf and writes the result to standard output. Messages carry their own line
// breaks; nothing is ever written to standard error.
void PrintMessage(const char* Format, ...) __attribute__((format(printf, 1, 2)));
