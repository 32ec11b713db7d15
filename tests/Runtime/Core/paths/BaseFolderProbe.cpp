// Prints what this process takes as its base folder, its root folder and the full path of a.bin,
// one per line, so that tests can run it from elsewhere with chosen switches.
#include <cstdio>

#include "paths/BaseFolder.h"
#include "paths/Paths.h"
#include "strings/ByteNameConversion.h"

int main() {
  const FWideString Lines[] = {FWideString(GetBaseFolder()), GetRootFolder(),
                               MakeFullPath(u"a.bin")};
  for (const FWideString& Line : Lines) {
    const FByteNameBuffer Text(Line.Text());
    std::printf("%s\n", Text.Get());
  }
  return 0;
}
