// The demonstration files of examples/: one Quillhold and one Vornhold file with their plain
// texts, made reproducibly (fixed IVs) from the key and user id below.
#pragma once

#include <string>
#include <vector>

// Demonstration values only; examples/README.md shows them too.
inline constexpr const char* ExampleKey =
    "2dd61a0e0768416914ddb549cf481aa44c17a51829d16ac44a482abf5e185385";
inline constexpr const char* ExampleUserId = "ZGVtby11c2VyLTAx";

struct FExampleFile {
  // File names inside examples/.
  std::string EncryptedName;
  std::string PlainName;
  std::string Encrypted;
  std::string Plain;
  // Decrypts with -mode title; otherwise with -user ExampleUserId.
  bool bTitleMode = false;
};

std::vector<FExampleFile> MakeExampleFiles();
