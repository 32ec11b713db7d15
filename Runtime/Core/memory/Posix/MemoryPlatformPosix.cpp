// The memory area's operating-system layer over POSIX and Linux's /proc.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "../MemoryPlatformInternal.h"

namespace {
// The user address space of an x86-64 process; only an address-space limit makes it smaller.
constexpr uint64 UserAddressSpace = uint64(1) << 47;
}  // namespace

void* ReservePoolMemory(uint64 Size) {
  void* Base = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return Base == MAP_FAILED ? nullptr : Base;
}

void ReleasePoolMemory(void* Base, uint64 Size) {
  if (Base != nullptr) {
    munmap(Base, Size);
  }
}

uint32 GetCallingThreadId() {
  return static_cast<uint32>(syscall(SYS_gettid));
}

void SleepForever() {
  for (;;) {
    pause();
  }
}

void WriteDebugOutput(const char* Text) {
  size_t Left = std::strlen(Text);
  while (Left > 0) {
    const ssize_t Written = write(STDERR_FILENO, Text, Left);
    if (Written <= 0) {
      return;
    }
    Text += Written;
    Left -= static_cast<size_t>(Written);
  }
}

void SwitchHeapToLowFragmentation() {
  // glibc's malloc has no such mode to switch to: it already keeps small blocks in size-class
  // bins and per-thread arenas. Nothing of the runtime allocates from the C heap in bulk anyway.
}

uint64 ParseMemTotalBytes(const char* Text) {
  static const char Key[] = "MemTotal:";
  for (const char* Line = Text; Line != nullptr && *Line != '\0';) {
    if (std::strncmp(Line, Key, sizeof(Key) - 1) == 0) {
      const char* Cursor = Line + sizeof(Key) - 1;
      while (*Cursor == ' ' || *Cursor == '\t') {
        ++Cursor;
      }
      uint64 Kilobytes = 0;
      bool bAnyDigit = false;
      for (; *Cursor >= '0' && *Cursor <= '9'; ++Cursor) {
        if (Kilobytes > (~uint64(0) >> 10) / 10) {
          return 0;
        }
        Kilobytes = Kilobytes * 10 + uint64(*Cursor - '0');
        bAnyDigit = true;
      }
      return bAnyDigit && std::strncmp(Cursor, " kB", 3) == 0 ? Kilobytes * 1024 : 0;
    }
    Line = std::strchr(Line, '\n');
    if (Line != nullptr) {
      ++Line;
    }
  }
  return 0;
}

void ReadSystemMemoryFigures(uint64& TotalPhysical, uint64& TotalVirtual, uint64& PageSize,
                             uint64& AllocationGranularity) {
  const long Page = sysconf(_SC_PAGESIZE);
  PageSize = Page > 0 ? static_cast<uint64>(Page) : 0;
  // mmap hands out whole pages at any page boundary.
  AllocationGranularity = PageSize;

  // Read with plain system calls: this runs while the global allocator is being created.
  TotalPhysical = 0;
  const int File = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (File >= 0) {
    char Text[4096];
    ssize_t Length = 0;
    for (ssize_t Got; Length < ssize_t(sizeof(Text)) - 1 &&
                      (Got = read(File, Text + Length, sizeof(Text) - 1 - size_t(Length))) > 0;) {
      Length += Got;
    }
    close(File);
    Text[Length > 0 ? Length : 0] = '\0';
    TotalPhysical = ParseMemTotalBytes(Text);
  }
  if (TotalPhysical == 0) {
    const long Pages = sysconf(_SC_PHYS_PAGES);
    TotalPhysical = Pages > 0 ? static_cast<uint64>(Pages) * PageSize : 0;
  }

  rlimit Limit{};
  TotalVirtual = getrlimit(RLIMIT_AS, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY &&
                         Limit.rlim_cur < UserAddressSpace
                     ? static_cast<uint64>(Limit.rlim_cur)
                     : UserAddressSpace;
}
