// Small helpers shared by the tool's unit tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OptionMap.h"
#include "StorageFileTool.h"

inline TArray<FWideString> MakeArguments(const std::vector<const char16_t*>& Texts) {
  TArray<FWideString> Arguments;
  for (const char16_t* Text : Texts) {
    Arguments.Add(FWideString(Text));
  }
  return Arguments;
}

// Parses the arguments into Tool and returns what the parse printed.
inline std::string ParseArguments(FStorageFileTool& Tool, const std::vector<const char16_t*>& Texts,
                                  const char* EnvironmentKey = nullptr) {
  testing::internal::CaptureStdout();
  Tool.ParseOptions(BuildOptionMap(MakeArguments(Texts)), EnvironmentKey);
  return testing::internal::GetCapturedStdout();
}
