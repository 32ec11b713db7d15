// The path rules over any texts: full paths, dot segments, splitting, slash runs, relative paths
// and path equality. Besides running without fault, each rule must agree with the simpler rules
// it reduces to where no dot segment is involved, and a relative path must lead back to its
// target.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzText.h"
#include "paths/Paths.h"
#include "strings/TextCompare.h"

namespace {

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
  FUZZ_CHECK(!ContainsUnit(Full, u'\\'));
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
    FUZZ_CHECK(Separator == u'/' || Separator == u'\\');
    FUZZ_CHECK(!ContainsUnit(Name, u'/') && !ContainsUnit(Name, u'\\'));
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
  FUZZ_CHECK(!ContainsUnit(Folded, u'\\'));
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
  FUZZ_CHECK(!ContainsUnit(Relative, u'\\'));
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
  return 0;
}
