// FPosixOpenFolder: an open folder as a descriptor, which the folder operations name entries
// relative to.
#pragma once

#include <unistd.h>

#include <atomic>

#include "files/OpenFolder.h"

// Opened with O_PATH: enough to find names in the folder, create, rename and remove them, without
// the right to list it, which only a listing asks for.
class FPosixOpenFolder final : public IOpenFolder {
 public:
  explicit FPosixOpenFolder(int InDescriptor) : Descriptor(InDescriptor) {}
  ~FPosixOpenFolder() override { close(Descriptor); }
  FPosixOpenFolder(const FPosixOpenFolder&) = delete;
  FPosixOpenFolder& operator=(const FPosixOpenFolder&) = delete;

  int Get() const { return Descriptor; }

  // Every folder of a chain comes from its bottom layer, the physical one.
  static int Of(IOpenFolder& Folder) { return static_cast<FPosixOpenFolder&>(Folder).Get(); }

  // The folder's file system has refused a file without a name once: it is not asked again.
  std::atomic<bool> bUnnamedRefused{false};

 private:
  int Descriptor;
};
