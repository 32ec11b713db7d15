// The pure path rules; nothing here touches the file system.
#include "paths/Paths.h"

#include <cwctype>

#include "paths/BaseFolder.h"
#include "strings/TextCompare.h"

namespace {

const TCHAR* OrEmpty(const TCHAR* Text) {
  return Text ? Text : u"";
}

// Index of the last separator in the first Count characters, or -1.
int32 FindLastSeparator(const TCHAR* Text, int32 Count) {
  for (int32 Index = Count - 1; Index >= 0; --Index) {
    if (IsSeparator(Text[Index])) {
      return Index;
    }
  }
  return -1;
}

// The text with the characters [From, To) taken out.
FWideString WithoutRange(const FWideString& Path, int32 From, int32 To) {
  FWideString Result(Path.Text(), From);
  Result.AppendRange(Path.Text() + To, Path.Length() - To);
  return Result;
}

// The '/'-separated components of Path, empty ones dropped.
TArray<FWideString> SplitComponents(const FWideString& Path) {
  TArray<FWideString> Components;
  const TCHAR* Text = Path.Text();
  int32 Begin = 0;
  for (int32 Index = 0; Index <= Path.Length(); ++Index) {
    if (Index == Path.Length() || Text[Index] == u'/') {
      if (Index > Begin) {
        Components.Emplace(Text + Begin, Index - Begin);
      }
      Begin = Index + 1;
    }
  }
  return Components;
}

// A "./" at Index that is a whole segment: at the start or right after a '/'.
bool IsDotSegment(const FWideString& Path, int32 Index) {
  return Path[Index] == u'.' && Path[Index + 1] == u'/' && (Index == 0 || Path[Index - 1] == u'/');
}

// The components of Path's full form without the "." ones, which name no step.
TArray<FWideString> FullComponents(const TCHAR* Path) {
  TArray<FWideString> Components;
  for (FWideString& Component : SplitComponents(MakeFullPath(Path))) {
    if (Component != FWideString(u".")) {
      Components.Add(std::move(Component));
    }
  }
  return Components;
}

bool HasDriveColon(const FWideString& Component) {
  return Component.Length() >= 2 && Component[1] == u':';
}

// Index after Count names from Index on, each with the '/'s before it.
int32 SkipNames(const FWideString& Path, int32 Index, int32 Count) {
  for (int32 Name = 0; Name < Count && Index < Path.Length(); ++Name) {
    while (Index < Path.Length() && Path[Index] == u'/') {
      ++Index;
    }
    while (Index < Path.Length() && Path[Index] != u'/') {
      ++Index;
    }
  }
  return Index;
}

// On Windows, the length of a path's root, which no ".." climbs above, as Win32 keeps it: "C:",
// "//server/share", the same after "//?/" or "//./" ("//?/C:", "//?/UNC/server/share"), and 0
// for one leading '/' (the current drive's root). -1 for a relative path, and on every other
// system, where what "/.." and "//x" mean is POSIX's business.
int32 FindRootLength(const FWideString& Path) {
  if (!QUARNEL_PLATFORM_WINDOWS || Path.IsEmpty()) {
    return -1;
  }
  if (Path.HasPrefix(u"//?/") || Path.HasPrefix(u"//./")) {
    const bool bShare = CompareNoCaseN(Path.Text() + 4, u"UNC/", 4) == 0;
    return SkipNames(Path, bShare ? 8 : 4, bShare ? 2 : 1);
  }
  if (Path.HasPrefix(u"//")) {
    return SkipNames(Path, 2, 2);
  }
  if (Path[0] == u'/') {
    return 0;
  }
  const bool bDrive = Path.Length() >= 2 && Path[1] == u':' &&
                      std::iswalpha(static_cast<wint_t>(Path[0])) != 0 &&
                      (Path.Length() == 2 || Path[2] == u'/');
  return bDrive ? 2 : -1;
}

}  // namespace

bool IsAbsolutePath(const TCHAR* Path) {
  Path = OrEmpty(Path);
  if (Path[0] == 0) {
    return false;
  }
  if (Path[0] == u'/') {
    return true;
  }
  if (Path[1] == 0) {
    return false;
  }
  if (QUARNEL_PLATFORM_WINDOWS && Path[0] == u'\\' && Path[1] == u'\\') {
    return true;
  }
  return Path[1] == u':' && std::iswalpha(static_cast<wint_t>(Path[0])) != 0;
}

bool IsDriveRelativePath(const TCHAR* Path) {
  Path = OrEmpty(Path);
  return QUARNEL_PLATFORM_WINDOWS && Path[0] != 0 && Path[1] == u':' &&
         std::iswalpha(static_cast<wint_t>(Path[0])) != 0 && !IsSeparator(Path[2]);
}

FWideString MakeFullPath(const TCHAR* Path) {
  return MakeFullPath(Path, GetBaseFolder());
}

FWideString MakeFullPath(const TCHAR* Path, const TCHAR* BaseFolder) {
  FWideString Result;
  if (IsAbsolutePath(Path)) {
    Result = FWideString(Path);
  } else {
    Result = FWideString(BaseFolder);
    JoinPath(Result, Path);
  }
  UseForwardSlashes(Result);
  CollapseDotSegments(Result);
  if (Result.IsEmpty()) {
    Result = FWideString(u"/");
  }
  return Result;
}

bool CollapseDotSegments(FWideString& Path) {
  // The root's own text is never taken for segments: "//./C:" is no "." segment.
  const int32 Root = FindRootLength(Path);
  const int32 Names = Root < 0 ? 0 : Root;
  while (!Path.IsEmpty()) {
    const TCHAR* Text = Path.Text();
    const int32 Length = Path.Length();
    if (Length >= 2 && Text[0] == u'.' && Text[1] == u'.') {
      return false;
    }
    if (Root < 0 && Length >= 3 && Text[0] == u'/' && Text[1] == u'.' && Text[2] == u'.') {
      return false;
    }

    // The first "/.." that is a whole segment; "/..name" is a name and is passed over.
    int32 Climb = -1;
    for (int32 Index = Names; Index + 3 <= Length; ++Index) {
      if (Text[Index] == u'/' && Text[Index + 1] == u'.' && Text[Index + 2] == u'.' &&
          (Index + 3 == Length || Text[Index + 3] == u'/')) {
        Climb = Index;
        break;
      }
    }
    if (Climb < 0) {
      break;
    }

    // The segment the ".." cancels, stepping over "./" segments in between.
    int32 Start = 0;
    int32 Slash = Climb;
    for (;;) {
      int32 Previous = Slash - 1;
      while (Previous >= 0 && Text[Previous] != u'/') {
        --Previous;
      }
      if (Previous <= 0) {
        Start = 0;
        break;
      }
      if (Slash - Previous == 2 && Text[Previous + 1] == u'.') {
        Slash = Previous;
        continue;
      }
      Start = Previous;
      break;
    }

    // A ".." at the root stays there; the root keeps the '/' after it.
    if (Root >= 0 && Start <= Root) {
      Start = Root + (Climb + 3 == Length ? 1 : 0);
    }
    for (int32 Index = Start; Index < Climb; ++Index) {
      if (Text[Index] == u':') {
        return false;
      }
    }
    Path = WithoutRange(Path, Start, Climb + 3);
  }

  // A "." segment goes with the '/' after it; a name that merely ends in a dot ("v1./a") is kept.
  bool bHasDotSegment = false;
  for (int32 Index = Names; Index + 1 < Path.Length(); ++Index) {
    bHasDotSegment |= IsDotSegment(Path, Index);
  }
  if (bHasDotSegment) {
    FWideString Result;
    const TCHAR* Text = Path.Text();
    int32 Begin = 0;
    for (int32 Index = Names; Index + 1 < Path.Length(); ++Index) {
      if (IsDotSegment(Path, Index)) {
        Result.AppendRange(Text + Begin, Index - Begin);
        Begin = Index + 2;
        ++Index;
      }
    }
    Result.AppendRange(Text + Begin, Path.Length() - Begin);
    Path = Result;
  }
  return true;
}

void NormalizeFolderPath(FWideString& Path) {
  UseForwardSlashes(Path);
  const int32 Length = Path.Length();
  // A lone "/" is the root, kept like "C:/".
  if (Length < 2 || Path[Length - 1] != u'/') {
    return;
  }
  if (Path[Length - 2] == u'/' || Path[Length - 2] == u':') {
    return;
  }
  Path = FWideString(Path.Text(), Length - 1);
}

void UseForwardSlashes(FWideString& Path) {
  for (int32 Index = 0; Index < Path.Length(); ++Index) {
    if (Path[Index] != u'/' && IsSeparator(Path[Index])) {
      Path[Index] = u'/';
    }
  }
}

void SquashSlashRuns(FWideString& Path) {
  const int32 Length = Path.Length();
  int32 Write = 0;
  for (int32 Read = 0; Read < Length; ++Read) {
    if (Path[Read] == u'/' && Write > 0 && Path[Write - 1] == u'/') {
      continue;
    }
    Path[Write++] = Path[Read];
  }
  if (Write != Length) {
    Path = FWideString(Path.Text(), Write);
  }
}

void JoinPath(FWideString& Path, const TCHAR* Text) {
  Text = OrEmpty(Text);
  const bool bEndsWithSeparator = !Path.IsEmpty() && IsSeparator(Path[Path.Length() - 1]);
  if (Text[0] == 0) {
    if (!Path.IsEmpty() && !bEndsWithSeparator) {
      Path += u"/";
    }
    return;
  }
  if (Path.IsEmpty()) {
    Path = FWideString(Text);
    return;
  }
  if (!bEndsWithSeparator && Text[0] != u'/') {
    Path += u"/";
  }
  Path += Text;
}

FWideString FolderPart(const TCHAR* Path) {
  Path = OrEmpty(Path);
  const int32 Separator = FindLastSeparator(Path, TextLength(Path));
  return Separator < 0 ? FWideString() : FWideString(Path, Separator);
}

FWideString NamePart(const TCHAR* Path) {
  Path = OrEmpty(Path);
  const int32 Length = TextLength(Path);
  const int32 Separator = FindLastSeparator(Path, Length);
  return FWideString(Path + Separator + 1, Length - Separator - 1);
}

bool MakeRelativePath(FWideString& Path, const TCHAR* RelativeTo) {
  const TArray<FWideString> Target = SplitComponents(MakeFullPath(Path.Text()));
  const TArray<FWideString> Source = SplitComponents(FolderPart(MakeFullPath(RelativeTo)));

  if (Target.Num() > 0 && Source.Num() > 0 && HasDriveColon(Target[0]) &&
      HasDriveColon(Source[0]) && ToLowerAscii(Target[0][0]) != ToLowerAscii(Source[0][0])) {
    return false;
  }

  int32 Common = 0;
  while (Common < Target.Num() && Common < Source.Num() &&
         CompareNoCase(Target[Common].Text(), Source[Common].Text()) == 0) {
    ++Common;
  }

  FWideString Result;
  for (int32 Index = Common; Index < Source.Num(); ++Index) {
    Result += u"../";
  }
  for (int32 Index = Common; Index < Target.Num(); ++Index) {
    if (Index > Common) {
      Result += u"/";
    }
    Result += Target[Index];
  }
  Path = Result;
  return true;
}

bool ArePathsEqual(const TCHAR* A, const TCHAR* B) {
  FWideString FullA = MakeFullPath(A);
  FWideString FullB = MakeFullPath(B);
  SquashSlashRuns(FullA);
  SquashSlashRuns(FullB);
  return CompareNoCase(FullA.Text(), FullB.Text()) == 0;
}

bool IsBelowFolder(const TCHAR* Path, const TCHAR* Folder) {
  TArray<FWideString> Names;
  return FindNamesBelow(Path, Folder, Names) && !Names.IsEmpty();
}

bool FindNamesBelow(const TCHAR* Path, const TCHAR* Folder, TArray<FWideString>& Names) {
  Names = TArray<FWideString>();
  TArray<FWideString> Below = FullComponents(Path);
  const TArray<FWideString> Root = FullComponents(Folder);
  if (Below.Num() < Root.Num()) {
    return false;
  }
  for (int32 Index = 0; Index < Below.Num(); ++Index) {
    // Byte for byte: a name that differs only in letter case is another name.
    const bool bSame = Index < Root.Num() ? Below[Index] == Root[Index] : Below[Index] != u"..";
    if (!bSame) {
      return false;
    }
  }
  for (int32 Index = Root.Num(); Index < Below.Num(); ++Index) {
    Names.Add(std::move(Below[Index]));
  }
  return true;
}
