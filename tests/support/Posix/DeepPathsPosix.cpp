// Deep trees through folder descriptors: each step opens one name below the folder before it with
// O_NOFOLLOW, so the system never sees a path longer than the root's and never follows a link.
#include "../DeepPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Owns one descriptor and closes it once.
class FScopedDescriptor {
 public:
  explicit FScopedDescriptor(int InDescriptor) : Descriptor(InDescriptor) {}
  ~FScopedDescriptor() {
    if (Descriptor >= 0) {
      close(Descriptor);
    }
  }
  FScopedDescriptor(FScopedDescriptor&& Other) noexcept
      : Descriptor(std::exchange(Other.Descriptor, -1)) {}
  FScopedDescriptor& operator=(FScopedDescriptor&& Other) noexcept {
    std::swap(Descriptor, Other.Descriptor);
    return *this;
  }

  int Get() const { return Descriptor; }
  bool IsValid() const { return Descriptor >= 0; }

 private:
  int Descriptor;
};

FScopedDescriptor OpenFolder(int Parent, const char* Name) {
  return FScopedDescriptor(openat(Parent, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The folder at the end of the first Count names of Chain; invalid when one cannot be opened.
FScopedDescriptor OpenChain(const std::filesystem::path& Root,
                            const std::vector<std::string>& Chain, size_t Count) {
  FScopedDescriptor Folder = OpenFolder(AT_FDCWD, Root.c_str());
  for (size_t Index = 0; Index < Count && Folder.IsValid(); ++Index) {
    Folder = OpenFolder(Folder.Get(), Chain[Index].c_str());
  }
  return Folder;
}

// The names in Folder but "." and "..", in byte order; nullopt when it cannot be read.
std::optional<std::vector<std::string>> ReadNames(int Folder) {
  // closedir closes the descriptor fdopendir was given, and Folder stays open for the entries.
  const int Copy = fcntl(Folder, F_DUPFD_CLOEXEC, 0);
  DIR* Stream = Copy >= 0 ? fdopendir(Copy) : nullptr;
  if (Stream == nullptr) {
    if (Copy >= 0) {
      close(Copy);
    }
    return std::nullopt;
  }
  std::vector<std::string> Names;
  bool bFailed = false;
  for (;;) {
    // readdir tells its end from a failure only through errno.
    errno = 0;
    const dirent* Entry = readdir(Stream);
    if (Entry == nullptr) {
      bFailed = errno != 0;
      break;
    }
    if (std::strcmp(Entry->d_name, ".") != 0 && std::strcmp(Entry->d_name, "..") != 0) {
      Names.emplace_back(Entry->d_name);
    }
  }
  closedir(Stream);
  if (bFailed) {
    return std::nullopt;
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

EDeepEntryKind KindOf(mode_t Mode) {
  if (S_ISREG(Mode)) {
    return EDeepEntryKind::File;
  }
  if (S_ISDIR(Mode)) {
    return EDeepEntryKind::Folder;
  }
  return S_ISLNK(Mode) ? EDeepEntryKind::Link : EDeepEntryKind::Other;
}

// Adds the entries below Folder, whose names from the root are Chain, to Entries.
bool ListBelow(int Folder, std::vector<std::string>& Chain, std::vector<FDeepEntry>& Entries) {
  const std::optional<std::vector<std::string>> Names = ReadNames(Folder);
  if (!Names) {
    return false;
  }
  for (const std::string& Name : *Names) {
    struct stat Status;
    if (fstatat(Folder, Name.c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0) {
      return false;
    }
    Chain.push_back(Name);
    Entries.push_back({Chain, KindOf(Status.st_mode)});
    if (Entries.back().Kind == EDeepEntryKind::Folder) {
      const FScopedDescriptor Below = OpenFolder(Folder, Name.c_str());
      if (!Below.IsValid() || !ListBelow(Below.Get(), Chain, Entries)) {
        return false;
      }
    }
    Chain.pop_back();
  }
  return true;
}

// Removes Name in Folder and everything below it; only a real folder is entered.
bool RemoveEntry(int Folder, const char* Name) {
  struct stat Status;
  if (fstatat(Folder, Name, &Status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT;
  }
  if (!S_ISDIR(Status.st_mode)) {
    // Removing a name needs rights on its folder only, whatever the file's own mode.
    return unlinkat(Folder, Name, 0) == 0;
  }
  // Listing a folder and removing its entries take all three of the owner's rights. Without
  // AT_SYMLINK_NOFOLLOW a link put in the folder's place since would hand them to its target.
  fchmodat(Folder, Name, S_IRWXU, AT_SYMLINK_NOFOLLOW);
  const FScopedDescriptor Below = OpenFolder(Folder, Name);
  if (!Below.IsValid()) {
    return false;
  }
  const std::optional<std::vector<std::string>> Names = ReadNames(Below.Get());
  if (!Names) {
    return false;
  }
  bool bRemoved = true;
  for (const std::string& Entry : *Names) {
    bRemoved = RemoveEntry(Below.Get(), Entry.c_str()) && bRemoved;
  }
  return bRemoved && unlinkat(Folder, Name, AT_REMOVEDIR) == 0;
}

}  // namespace

bool CreateDeepFolders(const std::filesystem::path& Root, const std::vector<std::string>& Chain) {
  FScopedDescriptor Folder = OpenFolder(AT_FDCWD, Root.c_str());
  for (const std::string& Name : Chain) {
    if (!Folder.IsValid() || (mkdirat(Folder.Get(), Name.c_str(), 0777) != 0 && errno != EEXIST)) {
      return false;
    }
    Folder = OpenFolder(Folder.Get(), Name.c_str());
  }
  return Folder.IsValid();
}

bool WriteDeepFile(const std::filesystem::path& Root, const std::vector<std::string>& Chain,
                   const std::string& Bytes) {
  if (Chain.empty()) {
    return false;
  }
  const FScopedDescriptor Folder = OpenChain(Root, Chain, Chain.size() - 1);
  if (!Folder.IsValid()) {
    return false;
  }
  const FScopedDescriptor File(openat(Folder.Get(), Chain.back().c_str(),
                                      O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!File.IsValid()) {
    return false;
  }
  for (size_t Done = 0; Done < Bytes.size();) {
    const ssize_t Written = write(File.Get(), Bytes.data() + Done, Bytes.size() - Done);
    if (Written <= 0) {
      return false;
    }
    Done += static_cast<size_t>(Written);
  }
  return true;
}

std::optional<std::string> ReadDeepFile(const std::filesystem::path& Root,
                                        const std::vector<std::string>& Chain) {
  if (Chain.empty()) {
    return std::nullopt;
  }
  const FScopedDescriptor Folder = OpenChain(Root, Chain, Chain.size() - 1);
  if (!Folder.IsValid()) {
    return std::nullopt;
  }
  const FScopedDescriptor File(
      openat(Folder.Get(), Chain.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!File.IsValid()) {
    return std::nullopt;
  }
  std::string Bytes;
  char Buffer[65536];
  for (;;) {
    const ssize_t Read = read(File.Get(), Buffer, sizeof(Buffer));
    if (Read < 0) {
      return std::nullopt;
    }
    if (Read == 0) {
      return Bytes;
    }
    Bytes.append(Buffer, static_cast<size_t>(Read));
  }
}

std::optional<std::vector<FDeepEntry>> ListDeepTree(const std::filesystem::path& Root) {
  const FScopedDescriptor Folder = OpenFolder(AT_FDCWD, Root.c_str());
  std::vector<std::string> Chain;
  std::vector<FDeepEntry> Entries;
  if (!Folder.IsValid() || !ListBelow(Folder.Get(), Chain, Entries)) {
    return std::nullopt;
  }
  return Entries;
}

bool RemoveDeepTree(const std::filesystem::path& Root) {
  return RemoveEntry(AT_FDCWD, Root.c_str());
}
