// The path rules over any texts: full paths, dot segments, splitting, slash runs, relative paths,
// path equality and the walk's check that a path stays below its root. Besides running without
// fault, each rule must agree with the simpler rules it reduces to where no dot segment is
// involved, a relative path must lead back to its target, and names keep their bytes: '\\'
// outside Windows, and dots that do not make a whole segment.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzText.h"
#include "paths/Paths.h"
#include "strings/TextCompare.h"

namespace {

// Where '\\' is a byte of a name, a rule may drop names but never adds one.
void CheckBackslashes(const FWideString& Result, const FWideString& Source) {
  if (IsSeparator(u'\\')) {
    FUZZ_CHECK(!ContainsUnit(Result, u'\\'));
  } else {
    FUZZ_CHECK(CountUnit(Result, u'\\') <= CountUnit(Source, u'\\'));
  }
}

// The '/'-separated parts of Path, empty ones kept.
TArray<FWideString> SplitAtSlashes(const FWideString& Path) {
  TArray<FWideString> Parts;
  int32 Begin = 0;
  for (int32 Index = 0; Index <= Path.Length(); ++Index) {
    if (Index == Path.Length() || Path[Index] == u'/') {
      Parts.Emplace(Path.Text() + Begin, Index - Begin);
      Begin = Index + 1;
    }
  }
  return Parts;
}

// The components of Path's full form without empty and "." ones.
TArray<FWideString> Steps(const FWideString& Path) {
  TArray<FWideString> Result;
  for (FWideString& Part : SplitAtSlashes(MakeFullPath(Path))) {
    if (!Part.IsEmpty() && !(Part == FWideString(u"."))) {
      Result.Add(std::move(Part));
    }
  }
  return Result;
}

FWideString Squashed(FWideString Path) {
  SquashSlashRuns(Path);
  return Path;
}

// A full path with runs of '/' and trailing '/' dropped, for comparing two ways to one place.
FWideString Canonical(const FWideString& Path) {
  FWideString Full = Squashed(MakeFullPath(Path));
  int32 Length = Full.Length();
  while (Length > 1 && Full[Length - 1] == u'/') {
    --Length;
  }
  return FWideString(Full.Text(), Length);
}

void CheckFullPath(const FWideString& Path, const FWideString& Base) {
  const FWideString Full = MakeFullPath(Path.Text(), Base.Text());
  FUZZ_CHECK(!Full.IsEmpty());
  FWideString Sources(Path);
  Sources += Base;
  CheckBackslashes(Full, Sources);
  // Without a dot there is nothing to collapse: the path is the join and the slashes alone.
  if (!ContainsUnit(Path, u'.') && !ContainsUnit(Base, u'.')) {
    FWideString Expected = IsAbsolutePath(Path.Text()) ? Path : Base;
    if (!IsAbsolutePath(Path.Text())) {
      JoinPath(Expected, Path);
    }
    UseForwardSlashes(Expected);
    FUZZ_CHECK(Full == (Expected.IsEmpty() ? FWideString(u"/") : Expected));
  }
}

void CheckCollapse(const FWideString& Path) {
  FWideString Collapsed(Path);
  const bool bCollapsed = CollapseDotSegments(Collapsed);
  FUZZ_CHECK(Collapsed.Length() <= Path.Length());
  if (!ContainsUnit(Path, u'.')) {
    FUZZ_CHECK(bCollapsed && Collapsed == Path);
  }
  // Without a "." or ".." segment nothing changes, however many dots the names hold.
  bool bDotSegment = false;
  for (const FWideString& Part : SplitAtSlashes(Path)) {
    bDotSegment |= Part == FWideString(u".") || Part == FWideString(u"..");
  }
  if (!bDotSegment) {
    FUZZ_CHECK(Collapsed == Path);
  }
}

// A ".." that ends a path without other dots takes the last segment off, "./" segments before
// it included, unless that segment holds a drive's ':' (or, from the start, the whole path does).
void CheckClimb(const FWideString& Path) {
  if (Path.IsEmpty() || ContainsUnit(Path, u'.')) {
    return;
  }
  int32 LastSlash = Path.Length() - 1;
  while (LastSlash >= 0 && Path[LastSlash] != u'/') {
    --LastSlash;
  }
  const int32 Start = LastSlash > 0 ? LastSlash : 0;
  const bool bRefused = ContainsUnit(FWideString(Path.Text() + Start), u':');

  FWideString Climbed(Path);
  Climbed += u"/..";
  const FWideString Unchanged(Climbed);
  FUZZ_CHECK(CollapseDotSegments(Climbed) == !bRefused);
  FUZZ_CHECK(Climbed == (bRefused ? Unchanged : FWideString(Path.Text(), Start)));

  FWideString OverDot(Path);
  OverDot += u"/./..";
  FUZZ_CHECK(CollapseDotSegments(OverDot) == !bRefused);
  if (!bRefused) {
    FUZZ_CHECK(OverDot == Climbed);
  }
}

void CheckSplitting(const FWideString& Path) {
  const FWideString Folder = FolderPart(Path);
  const FWideString Name = NamePart(Path);
  if (Folder.Length() + Name.Length() == Path.Length()) {
    // No separator: the whole path is the name.
    FUZZ_CHECK(Folder.IsEmpty() && Name == Path);
  } else {
    FUZZ_CHECK(Folder.Length() + 1 + Name.Length() == Path.Length());
    const TCHAR Separator = Path[Folder.Length()];
    FUZZ_CHECK(IsSeparator(Separator));
    for (int32 Index = 0; Index < Name.Length(); ++Index) {
      FUZZ_CHECK(!IsSeparator(Name[Index]));
    }
    FWideString Joined(Folder);
    Joined.AppendRange(&Separator, 1);
    Joined += Name;
    FUZZ_CHECK(Joined == Path);
  }

  const FWideString Once = Squashed(Path);
  FUZZ_CHECK(Squashed(Once) == Once);
  for (int32 Index = 1; Index < Once.Length(); ++Index) {
    FUZZ_CHECK(!(Once[Index] == u'/' && Once[Index - 1] == u'/'));
  }

  FWideString Folded(Path);
  NormalizeFolderPath(Folded);
  CheckBackslashes(Folded, Path);
  FUZZ_CHECK(Folded.Length() == Path.Length() || Folded.Length() == Path.Length() - 1);
}

void CheckEquality(const FWideString& A, const FWideString& B, uint8 Choice) {
  FUZZ_CHECK(ArePathsEqual(A, A));
  FUZZ_CHECK(ArePathsEqual(A, B) == ArePathsEqual(B, A));
  FUZZ_CHECK(ArePathsEqual(A, SwapAsciiCase(A)));
  // Doubling one '/' changes nothing once runs are squashed, as long as no ".." counts segments.
  if (!ContainsUnit(A, u'.')) {
    const int32 Slashes = CountUnit(A, u'/');
    int32 Wanted = Slashes > 0 ? Choice % Slashes : -1;
    for (int32 Index = 0; Index < A.Length() && Wanted >= 0; ++Index) {
      if (A[Index] == u'/' && Wanted-- == 0) {
        FWideString Doubled(A.Text(), Index + 1);
        Doubled.AppendRange(A.Text() + Index, A.Length() - Index);
        FUZZ_CHECK(ArePathsEqual(A, Doubled));
      }
    }
  }
}

void CheckRelative(const FWideString& Path, const FWideString& RelativeTo) {
  const FWideString FullTarget = MakeFullPath(Path);
  const FWideString SourceFolder = FolderPart(MakeFullPath(RelativeTo));

  FWideString Relative(Path);
  if (!MakeRelativePath(Relative, RelativeTo)) {
    // Refused only between two drive letters, and then the path stays as it was.
    FUZZ_CHECK(Relative == Path);
    const FWideString Target = Squashed(FullTarget);
    const FWideString Source = Squashed(SourceFolder);
    const int32 TargetStart = Target.Text()[0] == u'/' ? 1 : 0;
    const int32 SourceStart = Source.Text()[0] == u'/' ? 1 : 0;
    FUZZ_CHECK(Target.Length() >= TargetStart + 2 && Target[TargetStart + 1] == u':');
    FUZZ_CHECK(Source.Length() >= SourceStart + 2 && Source[SourceStart + 1] == u':');
    FUZZ_CHECK(SwapAsciiCase(FWideString(Target.Text() + TargetStart, 1)) !=
                   FWideString(Source.Text() + SourceStart, 1) &&
               Target[TargetStart] != Source[SourceStart]);
    return;
  }
  CheckBackslashes(Relative, FullTarget);
  // Shared leading folders are found whatever their letter case, so only the target's own names
  // change with it.
  FWideString OtherCase = SwapAsciiCase(Path);
  FUZZ_CHECK(MakeRelativePath(OtherCase, RelativeTo));
  FUZZ_CHECK(CompareNoCase(OtherCase.Text(), Relative.Text()) == 0);
  // Where neither ".." nor a drive colon can stop the walk back, the relative path joined to
  // the folder it is relative to must name the target again.
  const bool bPlain = !ContainsUnit(FullTarget, u'.') && !ContainsUnit(FullTarget, u':') &&
                      !ContainsUnit(SourceFolder, u'.') && !ContainsUnit(SourceFolder, u':');
  if (bPlain) {
    // A run of '/' is an empty segment that a ".." would cancel instead of a name.
    FWideString Joined(SourceFolder);
    Joined += u"/";
    Joined += Relative;
    FUZZ_CHECK(ArePathsEqual(Canonical(Squashed(Joined)), Canonical(FullTarget)));
  }
}

// A walk's path is its root joined with names as a listing gives them (no separator in them, never
// "." or ".."): it always stays below the root, and its last components are the names, byte for
// byte.
void CheckBelow(const FWideString& Root, const FWideString& NameSource) {
  // A walk's root is never empty; joined to nothing, a first name such as "C:" would stand alone.
  if (Root.IsEmpty()) {
    return;
  }
  TArray<FWideString> Names;
  int32 Begin = 0;
  for (int32 Index = 0; Index <= NameSource.Length(); ++Index) {
    if (Index == NameSource.Length() || IsSeparator(NameSource[Index])) {
      const FWideString Name(NameSource.Text() + Begin, Index - Begin);
      if (!Name.IsEmpty() && !(Name == FWideString(u".")) && !(Name == FWideString(u".."))) {
        Names.Add(Name);
      }
      Begin = Index + 1;
    }
  }
  FWideString Joined(Root);
  for (const FWideString& Name : Names) {
    JoinPath(Joined, Name);
  }
  FUZZ_CHECK(IsBelowFolder(Joined, Root) == (Names.Num() > 0));
  const TArray<FWideString> RootSteps = Steps(Root);
  const TArray<FWideString> JoinedSteps = Steps(Joined);
  FUZZ_CHECK(JoinedSteps.Num() == RootSteps.Num() + Names.Num());
  for (int32 Index = 0; Index < JoinedSteps.Num(); ++Index) {
    const bool bInRoot = Index < RootSteps.Num();
    FUZZ_CHECK(JoinedSteps[Index] == (bInRoot ? RootSteps[Index] : Names[Index - RootSteps.Num()]));
  }
}

}  // namespace

// Three texts, each ended by a zero byte: two paths and a base folder, then one byte that picks
// a variant.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FFuzzInput Input(Data, Size);
  const FWideString PathA = Input.TakeText();
  const FWideString PathB = Input.TakeText();
  const FWideString Base = Input.TakeText();
  const uint8 Choice = Input.TakeByte();

  CheckFullPath(PathA, Base);
  CheckCollapse(PathA);
  CheckClimb(PathA);
  CheckSplitting(PathA);
  CheckEquality(PathA, PathB, Choice);
  CheckRelative(PathA, PathB);
  CheckBelow(PathA, PathB);
  return 0;
}
