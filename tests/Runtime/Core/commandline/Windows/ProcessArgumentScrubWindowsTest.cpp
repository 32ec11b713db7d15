// A key hidden on Windows is gone from every copy of the command line, while every other argument
// splits out as it was: quotes, blanks and backslashes included.
#include <gtest/gtest.h>

#include <string>

#include "ProcessRunner.h"
#include "TempFolder.h"

TEST(ProcessArgumentScrubTest, HidesTheKeyInEveryCopy) {
  FTempFolder Folder;
  const FProcessResult Result = RunProcess(QUARNEL_ARGUMENT_SCRUB_PROBE,
                                           {"plain", "key:00ff", "two words", "key:with space",
                                            "q\"uote", "back\\\\", "key:a\\\"b", "-key", "key:"},
                                           Folder.Path());
  ASSERT_EQ(Result.ExitCode, 0) << Result.StandardError;
  // In the lines the backslash and the quote of a hidden argument stay, so that they split the
  // same; main's vector is filled whole.
  const std::string Line =
      "plain|xxxxxxxx|two words|xxxxxxxxxxxxxx|q\"uote|back\\\\|xxxxx\\\"x|-key|xxxx\n";
  const std::string Vector =
      "plain|xxxxxxxx|two words|xxxxxxxxxxxxxx|q\"uote|back\\\\|xxxxxxxx|-key|xxxx\n";
  EXPECT_EQ(Result.StandardOutput, Line + Line + Line + Line + Vector);
}
