// Running out of memory: the fatal report, and its guard against being started twice.
#include "memory/OutOfMemory.h"

#include <gmock/gmock-matchers.h>
#include <gtest/gtest.h>

#if QUARNEL_PLATFORM_LINUX
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "memory/Memory.h"

namespace {

const uint64 Huge = uint64(1) << 40;

testing::Matcher<const std::string&> FatalReport(const char* Size, const char* Alignment) {
  const std::string Report =
      std::string("FatalError [File:Unknown] [Line: 197] \nRan out of memory allocating ") + Size +
      " bytes with alignment " + Alignment + "\n";
#if defined(QUARNEL_SANITIZED)
  // The sanitizer's heap warns that it failed before it hands back the null.
  return testing::EndsWith(Report);
#else
  return testing::Eq(Report);
#endif
}

// Standing in for standard error needs glibc's fopencookie.
#if QUARNEL_PLATFORM_LINUX
enum class ESecondReport { SameThread, OtherThread };
ESecondReport SecondReport;
std::atomic<bool> bSecondReportStarted{false};

// Stands in for standard error while the first report is being written, and starts a second
// report from there: one from inside the first, or one from another thread meanwhile.
ssize_t WriteAndReportAgain(void*, const char* Bytes, size_t Size) {
  if (!bSecondReportStarted.exchange(true)) {
    if (SecondReport == ESecondReport::SameThread) {
      ReportOutOfMemory(7, 8);
    } else {
      std::thread Other([] {
        ReportOutOfMemory(9, 0);
        const char Text[] = "other thread returned\n";
        (void)!write(STDERR_FILENO, Text, sizeof(Text) - 1);
      });
      Other.detach();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const FOutOfMemoryRequest Last = GetLastOutOfMemoryRequest();
    if (Last.Size != (SecondReport == ESecondReport::SameThread ? 7u : 9u)) {
      const char Text[] = "second request not recorded\n";
      (void)!write(STDERR_FILENO, Text, sizeof(Text) - 1);
    }
  }
  return write(STDERR_FILENO, Bytes, Size);
}

void RunOutWithSecondReport(ESecondReport Mode) {
  SecondReport = Mode;
  cookie_io_functions_t Functions{};
  Functions.write = WriteAndReportAgain;
  stderr = fopencookie(nullptr, "w", Functions);
  Allocate(Huge, 0);
}
#endif

}  // namespace

TEST(OutOfMemoryTest, FailingAllocationEndsTheProcessWithItsReport) {
  EXPECT_EXIT(Allocate(Huge, 0), testing::ExitedWithCode(1), FatalReport("1099511627776", "0"));
  EXPECT_EXIT(Reallocate(Allocate(16, 0), Huge, 32), testing::ExitedWithCode(1),
              FatalReport("1099511627776", "32"));
}

TEST(OutOfMemoryTest, ReportFromInsideTheReportReturnsAtOnce) {
#if !QUARNEL_PLATFORM_LINUX
  GTEST_SKIP() << "starts the second report from a standard error made with glibc's fopencookie";
#else
  EXPECT_EXIT(RunOutWithSecondReport(ESecondReport::SameThread), testing::ExitedWithCode(1),
              FatalReport("1099511627776", "0"));
#endif
}

TEST(OutOfMemoryTest, ReportFromAnotherThreadWaitsForTheProcessToEnd) {
#if !QUARNEL_PLATFORM_LINUX
  GTEST_SKIP() << "starts the second report from a standard error made with glibc's fopencookie";
#else
  EXPECT_EXIT(RunOutWithSecondReport(ESecondReport::OtherThread), testing::ExitedWithCode(1),
              FatalReport("1099511627776", "0"));
#endif
}
