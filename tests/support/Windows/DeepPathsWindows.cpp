// Deep trees on Windows through std::filesystem, whose calls take whole paths and whose listing,
// built with MinGW, ends at MAX_PATH's 260 characters. Each folder on the way is checked to be a
// folder and no link before it is used. Names are UTF-8.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "../DeepPaths.h"
#include "ExactPath.h"

namespace fs = std::filesystem;

namespace {

fs::path NamePath(const std::string& Name) {
  return fs::path(std::u8string(Name.begin(), Name.end()));
}

std::string NameText(const fs::path& Name) {
  const std::u8string Text = Name.u8string();
  return std::string(Text.begin(), Text.end());
}

fs::file_type TypeOf(const fs::path& Path) {
  std::error_code Error;
  return fs::symlink_status(Path, Error).type();
}

fs::path Join(const fs::path& Root, const std::vector<std::string>& Names) {
  fs::path Path = Root;
  for (const std::string& Name : Names) {
    Path /= NamePath(Name);
  }
  return Path;
}

// Whether Root and the first Count names of Chain below it are folders, none of them a link.
bool AreFolders(const fs::path& Root, const std::vector<std::string>& Chain, size_t Count) {
  fs::path Folder = Root;
  for (size_t Index = 0; TypeOf(Folder) == fs::file_type::directory; ++Index) {
    if (Index == Count) {
      return true;
    }
    Folder /= NamePath(Chain[Index]);
  }
  return false;
}

// The path of the file at the end of Chain; nullopt when a folder on the way is missing or a link,
// or the file itself is a link.
std::optional<fs::path> FilePath(const fs::path& Root, const std::vector<std::string>& Chain) {
  if (Chain.empty() || !AreFolders(Root, Chain, Chain.size() - 1) ||
      TypeOf(Join(Root, Chain)) == fs::file_type::symlink) {
    return std::nullopt;
  }
  return Join(Root, Chain);
}

EDeepEntryKind KindOf(fs::file_type Type) {
  switch (Type) {
    case fs::file_type::regular:
      return EDeepEntryKind::File;
    case fs::file_type::directory:
      return EDeepEntryKind::Folder;
    case fs::file_type::symlink:
      return EDeepEntryKind::Link;
    default:
      return EDeepEntryKind::Other;
  }
}

// Adds the entries below Folder, whose names from the root are Chain, to Entries.
bool ListBelow(const fs::path& Folder, std::vector<std::string>& Chain,
               std::vector<FDeepEntry>& Entries) {
  std::error_code Error;
  std::vector<std::string> Names;
  for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error)) {
    Names.push_back(NameText(It->path().filename()));
  }
  if (Error) {
    return false;
  }
  std::sort(Names.begin(), Names.end());
  for (const std::string& Name : Names) {
    const fs::path Entry = Folder / NamePath(Name);
    const fs::file_status Status = fs::symlink_status(Entry, Error);
    if (Error) {
      return false;
    }
    Chain.push_back(Name);
    Entries.push_back({Chain, KindOf(Status.type())});
    if (Entries.back().Kind == EDeepEntryKind::Folder && !ListBelow(Entry, Chain, Entries)) {
      return false;
    }
    Chain.pop_back();
  }
  return true;
}

}  // namespace

bool CreateDeepFolders(const std::filesystem::path& Root, const std::vector<std::string>& Chain) {
  fs::path Folder = Root;
  for (const std::string& Name : Chain) {
    Folder /= NamePath(Name);
    std::error_code Error;
    fs::create_directory(Folder, Error);
  }
  return AreFolders(Root, Chain, Chain.size());
}

bool WriteDeepFile(const std::filesystem::path& Root, const std::vector<std::string>& Chain,
                   const std::string& Bytes) {
  const std::optional<fs::path> File = FilePath(Root, Chain);
  if (!File) {
    return false;
  }
  std::ofstream Stream(*File, std::ios::binary | std::ios::trunc);
  Stream.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  Stream.close();
  return !Stream.fail();
}

std::optional<std::string> ReadDeepFile(const std::filesystem::path& Root,
                                        const std::vector<std::string>& Chain) {
  const std::optional<fs::path> File = FilePath(Root, Chain);
  std::ifstream Stream;
  if (File) {
    Stream.open(*File, std::ios::binary);
  }
  if (!Stream.is_open()) {
    return std::nullopt;
  }
  std::string Bytes{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
  if (Stream.bad()) {
    return std::nullopt;
  }
  return Bytes;
}

std::optional<std::vector<FDeepEntry>> ListDeepTree(const std::filesystem::path& Root) {
  std::vector<std::string> Chain;
  std::vector<FDeepEntry> Entries;
  if (TypeOf(Root) != fs::file_type::directory || !ListBelow(Root, Chain, Entries)) {
    return std::nullopt;
  }
  return Entries;
}

bool RemoveDeepTree(const std::filesystem::path& Root) {
  // A read-only file or folder refuses deletion here; a link keeps its target's attributes, as
  // permissions would change the target's.
  std::error_code Ignored;
  if (TypeOf(Root) != fs::file_type::symlink) {
    fs::permissions(Root, fs::perms::owner_all, fs::perm_options::add, Ignored);
  }
  if (const std::optional<std::vector<FDeepEntry>> Entries = ListDeepTree(Root)) {
    for (const FDeepEntry& Entry : *Entries) {
      if (Entry.Kind != EDeepEntryKind::Link) {
        fs::permissions(Join(Root, Entry.Names), fs::perms::owner_all, fs::perm_options::add,
                        Ignored);
      }
    }
  }
  // Exactly, so that names Win32 would change (a trailing dot, a device name) go too.
  std::error_code Error;
  fs::remove_all(ExactPath(Root), Error);
  return !Error;
}
