// The usable processors from the process's affinity mask.
#include <sched.h>
#include <unistd.h>

#include "threads/ProcessorCount.h"

int32 CountUsableProcessors() {
  cpu_set_t Set;
  CPU_ZERO(&Set);
  if (sched_getaffinity(0, sizeof(Set), &Set) == 0) {
    const int Count = CPU_COUNT(&Set);
    if (Count > 0) {
      return Count;
    }
  }
  // A mask larger than the set above (over 1024 processors) is refused; the online count is the
  // next best answer.
  const long Online = sysconf(_SC_NPROCESSORS_ONLN);
  return Online > 0 ? static_cast<int32>(Online) : 1;
}
