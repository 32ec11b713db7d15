// What the worker thread tests observe of the system and do to it; one source per platform.
#pragma once

#include <string>
#include <vector>

#include "CoreTypes.h"

// The name the system keeps for the calling thread, in UTF-8.
std::string SystemNameOfCurrentThread();
uint32 SystemIdOfCurrentThread();
// Larger for a thread that gives way to others more: its niceness, or its negated priority.
int NicenessOfCurrentThread();

// Writes to a page that allows no access.
void WriteToProtectedPage();
#if QUARNEL_PLATFORM_POSIX
// Reads the first page of a mapping of an empty file (SIGBUS).
void ReadPastTheEndOfAMappedFile();
#endif

// How a second run of this test program ended.
struct FChildEnd {
  bool bExitedCleanly = false;
  // Ended by the access fault of WriteToProtectedPage, which nothing handled.
  bool bEndedByAccessFault = false;
  std::string Description;
};

// Runs this test program again with Arguments and the environment variable Marker ("NAME=1")
// added, and waits for it to end.
FChildEnd RunThisProgramAgain(const std::vector<std::string>& Arguments, const std::string& Marker);
