// Path rules: full paths, separators, dot segments, joining, splitting and relative paths.
#pragma once

#include "CoreTypes.h"
#include "strings/WideString.h"

// Paths are plain text and the rules produce '/'. On Windows '\\' separates too, as no Windows
// name can hold it; elsewhere it is an ordinary byte of a name and every rule keeps it. A null
// text counts as empty. Only CollapseDotSegments and MakeRelativePath report failure.

// '/', and on Windows '\\' as well.
constexpr bool IsSeparator(TCHAR Char) {
  return Char == u'/' || (QUARNEL_PLATFORM_WINDOWS && Char == u'\\');
}

// Non-empty and beginning with '/', or (on Windows) with two backslashes, or a letter followed by
// ':'. A single leading '\\' is relative.
bool IsAbsolutePath(const TCHAR* Path);

// On Windows, a letter and ':' not followed by a separator ("C:x", "C:"): relative to a folder the
// process keeps per drive. Never elsewhere, where such a text is a name.
bool IsDriveRelativePath(const TCHAR* Path);

// An absolute path as given, a relative one joined to BaseFolder (GetBaseFolder() by default);
// then '/' separators and collapsed dot segments. Runs of '/' stay; empty becomes "/".
FWideString MakeFullPath(const TCHAR* Path);
FWideString MakeFullPath(const TCHAR* Path, const TCHAR* BaseFolder);
inline FWideString MakeFullPath(const FWideString& Path) {
  return MakeFullPath(Path.Text());
}

// Removes "segment/.." pairs, then every "." segment that stands alone before a '/'. Only whole
// segments count: "v1./a", "a." and "..." keep every byte. False, with the work done so far kept,
// when a ".." would climb above the start or across a drive's ':'. On Windows a ".." at a root
// stays there, as Win32 keeps it: "C:/../x" is "C:/x", "//server/share/../x" is
// "//server/share/x", and so after "//?/" and "//./" ("//?/C:", "//?/UNC/server/share"), whose
// text is the root's and no segment; one leading '/' is a root too.
bool CollapseDotSegments(FWideString& Path);

// '/' separators and one trailing '/' removed, unless the text ends in "//" or ":/".
void NormalizeFolderPath(FWideString& Path);

// Every separator becomes '/'; nothing changes where '/' is the only one.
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

// Whether Path lies strictly below Folder, both taken as full paths and compared component by
// component, byte for byte: letter case is never ignored, and a ".." that stays after the
// folder's components counts as leaving it. The check a walk makes before it touches a file.
bool IsBelowFolder(const TCHAR* Path, const TCHAR* Folder);
// As IsBelowFolder, but true also when Path is Folder itself; Names then holds the components
// that lead from Folder to Path (none for Folder itself). False, Names emptied, elsewhere.
bool FindNamesBelow(const TCHAR* Path, const TCHAR* Folder, TArray<FWideString>& Names);
inline bool IsBelowFolder(const FWideString& Path, const FWideString& Folder) {
  return IsBelowFolder(Path.Text(), Folder.Text());
}
