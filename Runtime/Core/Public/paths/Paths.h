// Path rules: full paths, separators, dot segments, joining, splitting and relative paths.
#pragma once

#include "CoreTypes.h"
#include "strings/WideString.h"

// Paths are plain text; both '/' and '\\' are accepted and the rules produce '/'. A null text
// counts as empty. Only CollapseDotSegments and MakeRelativePath report failure.

// '/' or '\\', the two separators every path rule accepts.
constexpr bool IsSeparator(TCHAR Char) {
  return Char == u'/' || Char == u'\\';
}

// Non-empty and beginning with '/', or beginning with two backslashes, or a letter followed by ':'.
// A single leading '\\' is relative.
bool IsAbsolutePath(const TCHAR* Path);

// An absolute path as given, a relative one joined to BaseFolder (GetBaseFolder() by default);
// then '/' separators and collapsed dot segments. Runs of '/' stay; empty becomes "/".
FWideString MakeFullPath(const TCHAR* Path);
FWideString MakeFullPath(const TCHAR* Path, const TCHAR* BaseFolder);
inline FWideString MakeFullPath(const FWideString& Path) {
  return MakeFullPath(Path.Text());
}

// Removes "segment/.." pairs, then every "./" (even inside a name). False, with the work done so
// far kept, when a ".." would climb above the start or across a drive's ':'.
bool CollapseDotSegments(FWideString& Path);

// '/' separators and one trailing '/' removed, unless the text ends in "//" or ":/".
void NormalizeFolderPath(FWideString& Path);

void UseForwardSlashes(FWideString& Path);

// Every '/' that follows a '/' is dropped.
void SquashSlashRuns(FWideString& Path);

// Appends Text with one '/' between them unless Path ends in a separator or Text begins with '/'.
// An empty Text appends a '/' to a non-empty Path that lacks a trailing separator.
void JoinPath(FWideString& Path, const TCHAR* Text);
inline void JoinPath(FWideString& Path, const FWideString& Text) {
  JoinPath(Path, Text.Text());
}

// The first part, then JoinPath of each following part in order.
template <typename... RestTypes>
FWideString JoinPaths(const FWideString& First, const RestTypes&... Rest) {
  FWideString Result(First);
  (JoinPath(Result, Rest), ...);
  return Result;
}

// The text before the last separator; empty when there is none.
FWideString FolderPart(const TCHAR* Path);
inline FWideString FolderPart(const FWideString& Path) {
  return FolderPart(Path.Text());
}

// The text after the last separator; the whole path when there is none.
FWideString NamePart(const TCHAR* Path);
inline FWideString NamePart(const FWideString& Path) {
  return NamePart(Path.Text());
}

// Rewrites Path relative to the folder of RelativeTo, which is taken as a file path (its last
// name is dropped unless it ends with '/'). False, Path unchanged, across two drive letters.
bool MakeRelativePath(FWideString& Path, const TCHAR* RelativeTo);
inline bool MakeRelativePath(FWideString& Path, const FWideString& RelativeTo) {
  return MakeRelativePath(Path, RelativeTo.Text());
}

// Equal as full paths with runs of '/' squashed, ignoring the case of ASCII letters only.
bool ArePathsEqual(const TCHAR* A, const TCHAR* B);
inline bool ArePathsEqual(const FWideString& A, const FWideString& B) {
  return ArePathsEqual(A.Text(), B.Text());
}
