// The worker thread tests' view of a POSIX system.
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../ThreadTestPlatform.h"

// Declared here so the child can be handed a copy of this process's environment with the marker
// added.
extern char** environ;

std::string SystemNameOfCurrentThread() {
  // Sixteen bytes is the Linux limit for a thread name including its terminator; the zero fill
  // keeps the result terminated even if the call fails.
  char Name[16] = {};
  pthread_getname_np(pthread_self(), Name, sizeof(Name));
  return Name;
}

uint32 SystemIdOfCurrentThread() {
  return static_cast<uint32>(gettid());
}

int NicenessOfCurrentThread() {
  return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

void WriteToProtectedPage() {
  // A PROT_NONE anonymous page allows no access at all, so the write below raises SIGSEGV.
  void* Page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int32*>(Page) = 1;
}

void ReadPastTheEndOfAMappedFile() {
  // The file has length zero, so the whole mapped page lies past its end and the read raises
  // SIGBUS rather than SIGSEGV.
  const int File = memfd_create("empty", 0);
  void* Page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, File, 0);
  (void)*static_cast<volatile char*>(Page);
}

FChildEnd RunThisProgramAgain(const std::vector<std::string>& Arguments,
                              const std::string& Marker) {
  // /proc/self/exe names the running binary whatever path started it.
  std::string Exe = "/proc/self/exe";
  std::vector<std::string> Texts = Arguments;
  // posix_spawn takes mutable char pointers, so they point into local copies that outlive the
  // spawn.
  std::vector<char*> Argv = {Exe.data()};
  for (std::string& Text : Texts) {
    Argv.push_back(Text.data());
  }
  Argv.push_back(nullptr);
  std::string MarkerText = Marker;
  std::vector<char*> Environment;
  for (char** Variable = environ; *Variable != nullptr; ++Variable) {
    Environment.push_back(*Variable);
  }
  Environment.push_back(MarkerText.data());
  Environment.push_back(nullptr);

  FChildEnd End;
  pid_t Child = 0;
  if (posix_spawn(&Child, Exe.c_str(), nullptr, nullptr, Argv.data(), Environment.data()) != 0) {
    End.Description = "could not start";
    return End;
  }
  int Status = 0;
  if (waitpid(Child, &Status, 0) != Child) {
    End.Description = "could not wait";
    return End;
  }
  // A normal exit and death by a signal are told apart; only termination by SIGSEGV counts as the
  // access fault.
  End.bExitedCleanly = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
  End.bEndedByAccessFault = WIFSIGNALED(Status) && WTERMSIG(Status) == SIGSEGV;
  End.Description = "status " + std::to_string(Status);
  return End;
}
