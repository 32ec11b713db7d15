// FScopedHandle: owns one Windows HANDLE and closes it exactly once.
#pragma once

#include "Windows/WindowsHeaders.h"

// Both null and INVALID_HANDLE_VALUE mean "no handle": the system uses either for a failure.
class FScopedHandle {
 public:
  FScopedHandle() = default;
  explicit FScopedHandle(HANDLE InHandle) : Handle(InHandle) {}
  ~FScopedHandle() { Close(); }
  FScopedHandle(FScopedHandle&& Other) noexcept : Handle(Other.Handle) { Other.Handle = nullptr; }
  FScopedHandle& operator=(FScopedHandle&& Other) noexcept {
    if (this != &Other) {
      Close();
      Handle = Other.Handle;
      Other.Handle = nullptr;
    }
    return *this;
  }
  FScopedHandle(const FScopedHandle&) = delete;
  FScopedHandle& operator=(const FScopedHandle&) = delete;

  bool IsValid() const { return Handle != nullptr && Handle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return Handle; }

  void Close() {
    if (IsValid()) {
      CloseHandle(Handle);
    }
    Handle = nullptr;
  }

 private:
  HANDLE Handle = nullptr;
};
