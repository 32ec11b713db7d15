#include <gtest/gtest.h>

#include <string>

#include "ProgressLineInternal.h"

TEST(ProgressLineTest, FormatsTheFiguresWithinTheWidth) {
  struct FCase {
    const char* Name;
    FProgressFigures Figures;
    int32 Columns;
    const char* Expected;
  };
  const FCase Cases[] = {
      {"folder",
       {10, 3, 4 << 20, 1 << 20, 2.0},
       80,
       "3/10 files  1.0 MiB / 4.0 MiB  512.0 KiB/s  0:06 left"},
      {"single file, no file counts",
       {-1, 0, 3000, 1000, 1.0},
       80,
       "1000 B / 2.9 KiB  1000 B/s  0:02 left"},
      {"nothing done yet: time left unknown",
       {-1, 0, 5LL << 30, 0, 1.5},
       80,
       "0 B / 5.0 GiB  0 B/s  --:-- left"},
      {"hours",
       {-1, 0, 7300LL << 20, 100LL << 20, 100.0},
       80,
       "100.0 MiB / 7.1 GiB  1.0 MiB/s  2:00:00 left"},
      {"all done", {2, 2, 100, 100, 3.0}, 80, "2/2 files  100 B / 100 B  33 B/s  0:00 left"},
      // One column stays free, so the cursor never wraps to a new row.
      {"cut to the width", {10, 3, 4 << 20, 1 << 20, 2.0}, 12, "3/10 files "},
      {"unknown width: 80", {-1, 0, 1, 0, 1.0}, 0, "0 B / 1 B  0 B/s  --:-- left"},
      {"a single column: nothing", {-1, 0, 1, 0, 1.0}, 1, ""},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    char Buffer[160];
    const int32 Length = FormatProgressLine(C.Figures, C.Columns, Buffer, sizeof(Buffer));
    EXPECT_EQ(std::string(Buffer), C.Expected);
    EXPECT_EQ(Length, static_cast<int32>(std::string(C.Expected).size()));
  }
}

// The bytes of each file count as its copy loop reports them, and a file done counts its whole
// size, however far it got, never more.
TEST(ProgressLineTest, CountsTheFileInHand) {
  FProgressLine Line;
  Line.SetTotals(3, 1000);
  {
    FProgressFileScope File(&Line, 600);
    CountProgressBytes(100);
    CountProgressBytes(250);
    EXPECT_EQ(Line.GetFigures().BytesDone, 350);
    EXPECT_EQ(Line.GetFigures().FilesDone, 0);
  }
  EXPECT_EQ(Line.GetFigures().BytesDone, 600);
  {
    // Failed early: counted whole all the same.
    FProgressFileScope File(&Line, 300);
  }
  {
    // Grew while read.
    FProgressFileScope File(&Line, 100);
    CountProgressBytes(150);
    EXPECT_EQ(Line.GetFigures().BytesDone, 1000);
  }
  // No file in hand: nothing counts.
  CountProgressBytes(50);
  const FProgressFigures Figures = Line.GetFigures();
  EXPECT_EQ(Figures.FilesDone, 3);
  EXPECT_EQ(Figures.FilesTotal, 3);
  EXPECT_EQ(Figures.BytesDone, 1000);
  EXPECT_EQ(Figures.BytesTotal, 1000);
}
