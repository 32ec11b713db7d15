// Prints the process command line in UTF-8, for ProcessCommandLineTest to compare.
#include <cstdio>

#include "commandline/ProcessCommandLine.h"
#include "strings/Utf8Conversion.h"

int main() {
  const FUtf8TextBuffer Line(GetProcessCommandLine());
  std::fwrite(Line.Get(), 1, static_cast<size_t>(Line.Length()), stdout);
  return 0;
}
