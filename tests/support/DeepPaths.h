// Folder trees below a root at any depth, past the longest path the system takes whole (on Windows,
// as deep as the standard library lists), for tests that build, look at and remove them. A chain
// is the names from the root to an entry, each one component; no step follows a symbolic link, and
// a link on the way fails the operation.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

enum class EDeepEntryKind { File, Folder, Link, Other };

struct FDeepEntry {
  // The names from the root to the entry; the last is the entry's own.
  std::vector<std::string> Names;
  EDeepEntryKind Kind = EDeepEntryKind::Other;

  friend bool operator==(const FDeepEntry&, const FDeepEntry&) = default;
};

// Creates each folder of Chain below Root that is not there yet; Root must exist. False when one
// cannot be made or opened, or is a link.
bool CreateDeepFolders(const std::filesystem::path& Root, const std::vector<std::string>& Chain);

// Writes Bytes to the file at the end of Chain, made or emptied first; the folders on the way must
// exist. False when it cannot be opened or written whole.
bool WriteDeepFile(const std::filesystem::path& Root, const std::vector<std::string>& Chain,
                   const std::string& Bytes);

// The bytes of the file at the end of Chain; nullopt when it cannot be opened or read.
std::optional<std::string> ReadDeepFile(const std::filesystem::path& Root,
                                        const std::vector<std::string>& Chain);

// Every entry below Root, each folder before its own entries and those in byte order of their
// names; links are listed, never entered. nullopt when Root or a folder below it cannot be listed.
std::optional<std::vector<FDeepEntry>> ListDeepTree(const std::filesystem::path& Root);

// Removes Root and everything below it, giving the owner back the rights removal needs first, so
// that read-only and mode 000 entries go too; a link is removed, and what it leads to is left as
// it is.
// True when nothing is left at Root, which holds as well when there was nothing.
bool RemoveDeepTree(const std::filesystem::path& Root);
