/*
 * Tests FCoreCommandLine. Store copies text into a buffer of BufferSize characters, cutting longer
 * text, and a later Store replaces the earlier one. IsSet turns true on the first Store, even of
 * empty text. CanUseThreads answers true until something is stored. The first call after a store
 * fixes the answer, using -nothreading. The process-wide reader ends the program if it is called
 * before a command line is set.
 */
#include "commandline/CoreCommandLine.h"

#include <gtest/gtest.h>

#include <memory>

#include "strings/WideString.h"

TEST(CoreCommandLineTest, EmptyStoreFindsNothing) {
  auto Store = std::make_unique<FCoreCommandLine>();
  EXPECT_FALSE(Store->IsSet());
  EXPECT_TRUE(Store->Store(u""));
  EXPECT_TRUE(Store->IsSet());
  EXPECT_EQ(FWideString(Store->Read()), FWideString());
  EXPECT_TRUE(Store->CanUseThreads());
}

TEST(CoreCommandLineTest, LongTextIsCutAndLaterStoreReplaces) {
  auto Store = std::make_unique<FCoreCommandLine>();
  FWideString Long;
  for (int32 Index = 0; Index < 20000; ++Index) {
    const TCHAR Char[2] = {static_cast<TCHAR>(u'a' + Index % 26), 0};
    Long += Char;
  }
  Store->Store(Long.Text());
  const FWideString Stored(Store->Read());
  // 20000 characters are cut to BufferSize - 1, and the kept part is the start of the text.
  ASSERT_EQ(Stored.Length(), FCoreCommandLine::BufferSize - 1);
  EXPECT_EQ(Stored, FWideString(Long.Text(), FCoreCommandLine::BufferSize - 1));

  Store->Store(u"-short");
  EXPECT_EQ(FWideString(Store->Read()), FWideString(u"-short"));
}

// The answer stays open until a store exists, then the first question fixes it.
TEST(CoreCommandLineTest, CanUseThreadsIsFixedByFirstCallAfterStore) {
  auto Store = std::make_unique<FCoreCommandLine>();
  EXPECT_TRUE(Store->CanUseThreads());
  Store->Store(u"tool -nothreading");
  EXPECT_FALSE(Store->CanUseThreads());
  Store->Store(u"tool");
  // The answer was fixed as false by the call above, so a later store without -nothreading does
  // not bring threads back.
  EXPECT_FALSE(Store->CanUseThreads());
}

// Runs in a fresh process, so the process-wide store is as the program finds it at start.
TEST(CoreCommandLineTest, ReadingProcessStoreBeforeStoreIsFatal) {
  // The threadsafe style runs the statement in a newly started copy of the test program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (IsCommandLineSet() || !CanUseThreads()) {
          std::_Exit(2);
        }
        ReadCommandLine();
      },
      testing::ExitedWithCode(1),
      "Attempting to get the command line but it hasn't been initialized yet\\.");
}
