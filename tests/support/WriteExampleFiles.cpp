// Writes the demonstration files of examples/ into the folder given as the only argument.
// Usage: WriteExampleFiles <repository>/examples
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ExampleFiles.h"

int main(int ArgumentCount, char** Arguments) {
  if (ArgumentCount != 2) {
    std::fprintf(stderr, "Usage: WriteExampleFiles <folder>\n");
    return 2;
  }
  const std::filesystem::path Folder(Arguments[1]);
  for (const FExampleFile& Example : MakeExampleFiles()) {
    std::ofstream(Folder / Example.EncryptedName, std::ios::binary) << Example.Encrypted;
    std::ofstream(Folder / Example.PlainName, std::ios::binary) << Example.Plain;
    std::printf("%s\n%s\n", (Folder / Example.EncryptedName).string().c_str(),
                (Folder / Example.PlainName).string().c_str());
  }
  return 0;
}
