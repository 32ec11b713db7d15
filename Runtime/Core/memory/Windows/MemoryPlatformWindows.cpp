// The memory area's operating-system layer over the Windows virtual-memory and heap calls.
#include <malloc.h>

#include "../MemoryPlatformInternal.h"
#include "Windows/WindowsHeaders.h"

void* ReservePoolMemory(uint64 Size) {
  return VirtualAlloc(nullptr, static_cast<SIZE_T>(Size), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void ReleasePoolMemory(void* Base, uint64 Size) {
  // A reservation is released whole, by its base and a size of 0.
  if (Base != nullptr) {
    VirtualFree(Base, 0, MEM_RELEASE);
  }
}

uint32 GetCallingThreadId() {
  return static_cast<uint32>(GetCurrentThreadId());
}

void SleepForever() {
  for (;;) {
    Sleep(INFINITE);
  }
}

void WriteDebugOutput(const char* Text) {
  // Converted in pieces on the stack: this runs when memory has run out.
  wchar_t Wide[256];
  const char* Cursor = Text;
  while (*Cursor != '\0') {
    int Bytes = 0;
    while (Cursor[Bytes] != '\0' && Bytes < 255) {
      ++Bytes;
    }
    // Never split a UTF-8 sequence between two pieces.
    while (Cursor[Bytes] != '\0' && Bytes > 0 &&
           (static_cast<uint8>(Cursor[Bytes]) & 0xC0) == 0x80) {
      --Bytes;
    }
    const int Count = MultiByteToWideChar(CP_UTF8, 0, Cursor, Bytes, Wide, 255);
    Wide[Count > 0 ? Count : 0] = L'\0';
    OutputDebugStringW(Wide);
    Cursor += Bytes;
  }
  // Without a debugger attached the text above goes nowhere; standard error keeps it visible,
  // as on the other platforms.
  const HANDLE Error = GetStdHandle(STD_ERROR_HANDLE);
  if (Error == nullptr || Error == INVALID_HANDLE_VALUE) {
    return;
  }
  for (const char* Left = Text; *Left != '\0';) {
    DWORD Length = 0;
    while (Left[Length] != '\0' && Length < 0x10000) {
      ++Length;
    }
    DWORD Written = 0;
    if (!WriteFile(Error, Left, Length, &Written, nullptr) || Written == 0) {
      return;
    }
    Left += Written;
  }
}

void SwitchHeapToLowFragmentation() {
  ULONG LowFragmentationHeap = 2;
  HeapSetInformation(reinterpret_cast<HANDLE>(_get_heap_handle()), HeapCompatibilityInformation,
                     &LowFragmentationHeap, sizeof(LowFragmentationHeap));
}

void ReadSystemMemoryFigures(uint64& TotalPhysical, uint64& TotalVirtual, uint64& PageSize,
                             uint64& AllocationGranularity) {
  SYSTEM_INFO System = {};
  GetSystemInfo(&System);
  PageSize = System.dwPageSize;
  AllocationGranularity = System.dwAllocationGranularity;

  MEMORYSTATUSEX Status = {};
  Status.dwLength = sizeof(Status);
  if (GlobalMemoryStatusEx(&Status)) {
    TotalPhysical = Status.ullTotalPhys;
    TotalVirtual = Status.ullTotalVirtual;
  } else {
    TotalPhysical = 0;
    TotalVirtual = 0;
  }
}
