// Prints the process command line as the bytes it was given, for ProcessCommandLineTest to compare.
#include <cstdio>

#include "commandline/ProcessCommandLine.h"
#include "strings/ByteNameConversion.h"

int main() {
  const FByteNameBuffer Line(GetProcessCommandLine());
  std::fwrite(Line.Get(), 1, static_cast<size_t>(Line.Length()), stdout);
  return 0;
}
