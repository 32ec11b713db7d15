// FCriticalSection over the system's critical sections.
#include "memory/CriticalSection.h"

#include "Windows/WindowsHeaders.h"

namespace {

// Spinning this long before sleeping pays off for the runtime's short holds.
constexpr DWORD CriticalSectionSpinCount = 4000;

CRITICAL_SECTION* AsSystem(uint8* Storage) {
  return reinterpret_cast<CRITICAL_SECTION*>(Storage);
}

}  // namespace

FCriticalSection::FCriticalSection() {
  static_assert(sizeof(Storage) == sizeof(CRITICAL_SECTION) &&
                    alignof(FCriticalSection) >= alignof(CRITICAL_SECTION),
                "FCriticalSection's storage must hold a CRITICAL_SECTION");
  InitializeCriticalSectionAndSpinCount(AsSystem(Storage), CriticalSectionSpinCount);
}

FCriticalSection::~FCriticalSection() {
  DeleteCriticalSection(AsSystem(Storage));
}

void FCriticalSection::Lock() {
  EnterCriticalSection(AsSystem(Storage));
}

bool FCriticalSection::TryLock() {
  return TryEnterCriticalSection(AsSystem(Storage)) != FALSE;
}

void FCriticalSection::Unlock() {
  LeaveCriticalSection(AsSystem(Storage));
}
