// The run: the key first, then the files.
#include "StorageFileTool.h"

uint32 FStorageFileTool::RunTool() {
  if (!bValid) {
    return 0;
  }
  const TArray<uint8> KeyBytes = bTitleMode ? DecodeKey() : PrepareVornholdKey();
  if (KeyBytes.Num() == 0) {
    return 0;
  }
  // The input is dispatched to the per-file procedures from here; without them no file is
  // processed yet.
  return 0;
}
