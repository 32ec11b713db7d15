// Where a mapped region's view lies in its file, the same on every system.
#pragma once

#include "CoreTypes.h"

// The view of a region: whole 64 KiB units (the allocation granularity of Windows, a multiple of
// every page size in use) around it, or the rest of the file where that would pass its end.
struct FMappedView {
  int64 Start = 0;
  int64 Length = 0;
  // The region itself: its length cut at the file's end, and its offset within the view.
  int64 RegionLength = 0;
  int64 RegionOffset = 0;

  // False for an offset outside the file or a length below 1.
  static bool Plan(int64 FileSize, int64 Offset, int64 Length, FMappedView& View) {
    constexpr int64 Granularity = 64 * 1024;
    if (Offset < 0 || Offset >= FileSize || Length <= 0) {
      return false;
    }
    View.RegionLength = Length < FileSize - Offset ? Length : FileSize - Offset;
    View.Start = Offset - Offset % Granularity;
    View.RegionOffset = Offset - View.Start;
    const int64 Whole =
        (View.RegionOffset + View.RegionLength + Granularity - 1) / Granularity * Granularity;
    View.Length = View.Start + Whole > FileSize ? FileSize - View.Start : Whole;
    return true;
  }
};
