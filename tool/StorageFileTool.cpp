// The tool object's lifetime.
#include "StorageFileTool.h"

FStorageFileTool& FStorageFileTool::Get() {
  static FStorageFileTool Tool;
  return Tool;
}
