// The tool object's lifetime.
#include "StorageFileTool.h"

// Gives the single tool object, whose destructor wipes the key text from its fields.
FStorageFileTool& FStorageFileTool::Get() {
  static FStorageFileTool Tool;
  return Tool;
}

FStorageFileTool::~FStorageFileTool() {
  WipeKeyText();
}

void FStorageFileTool::WipeKeyText() {
  WipeString(Key);
  WipeOptionValue(Options, u"-key");
}
