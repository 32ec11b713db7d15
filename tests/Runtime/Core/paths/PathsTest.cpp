/*
 * Table-driven tests for the path helpers, each row traced by its index. bWindows and Either let
 * one row hold both expectations. On Windows '\\' separates, drive and share roots stop "..", and
 * drive-relative forms exist; elsewhere '\\' is a byte of a name. Results are compared as UTF-8
 * text through Utf8Text.
 */
#include "paths/Paths.h"

#include <gtest/gtest.h>

#include "Utf8Text.h"

namespace {

// '\\' separates only on Windows; elsewhere it is a byte of a name and every rule keeps it.
constexpr bool bWindows = QUARNEL_PLATFORM_WINDOWS;

// Either picks the expected text for the platform being built.
constexpr const char* Either(const char* Posix, const char* Windows) {
  return bWindows ? Windows : Posix;
}

}  // namespace

TEST(PathsTest, IsAbsolutePath) {
  struct FCase {
    const TCHAR* Path;
    bool bAbsolute;
  };
  // "c:" and "C:/x" are absolute on every platform, but "1:/x" is not: a digit does not start a
  // drive. "\\foo" is never absolute, the share form is absolute only on Windows, and null gives
  // false.
  const FCase Cases[] = {
      {u"", false},      {u"/", true},      {u"/a/b", true},
      {u"C:/x", true},   {u"c:", true},     {u"\\\\srv\\s", bWindows},
      {u"\\foo", false}, {u"a.bin", false}, {u"1:/x", false},
      {u"C", false},     {nullptr, false},  {u"./a", false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(IsAbsolutePath(C.Path), C.bAbsolute);
  }
}

// "C:x" and "C:" lean on a folder Windows keeps per drive; elsewhere they are names.
TEST(PathsTest, IsDriveRelativePath) {
  struct FCase {
    const TCHAR* Path;
    bool bDriveRelative;
  };
  // "C:/x" and "C:\\x" are not drive-relative because a separator follows the colon, and "ab:x"
  // has two characters before it.
  const FCase Cases[] = {
      {u"C:x", bWindows}, {u"c:", bWindows},      {u"C:..\\x", bWindows}, {u"C:/x", false},
      {u"C:\\x", false},  {u"\\\\srv\\s", false}, {u"1:x", false},        {u"x", false},
      {u"", false},       {nullptr, false},       {u"ab:x", false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(IsDriveRelativePath(C.Path), C.bDriveRelative);
  }
}

TEST(PathsTest, MakeFullPath) {
  struct FCase {
    const TCHAR* Path;
    const TCHAR* Base;
    const char* Expected;
  };
  // Relative paths are joined to Base and their dot segments collapsed, so "../up" under
  // "/base/bin/" gives "/base/up". Absolute paths ignore Base. On POSIX "..\\..\\victim" is one
  // name and is just appended; on Windows it climbs only as far as the root. An empty path and an
  // empty base give "/", and "/x//" keeps its doubled '/'. On POSIX the last row's share is an
  // ordinary segment that ".." removes.
  const FCase Cases[] = {
      {u"a.bin", u"/base/", "/base/a.bin"},
      {u"", u"/base/", "/base/"},
      {u"\\foo", u"/base/", Either("/base/\\foo", "/base//foo")},
      {u"/abs/x", u"/base/", "/abs/x"},
      {u"sub\\x", u"/base/", Either("/base/sub\\x", "/base/sub/x")},
      {u"../up", u"/base/bin/", "/base/up"},
      {u"C:\\a\\b\\..\\c", u"/base/", Either("C:\\a\\b\\..\\c", "C:/a/c")},
      {u"..\\..\\victim", u"/base/in/", Either("/base/in/..\\..\\victim", "/victim")},
      {u"w/Backup v2./notes.txt", u"/base/", "/base/w/Backup v2./notes.txt"},
      {u"", u"", "/"},
      {u"a", u"/x//", "/x//a"},
      // On Windows a ".." never climbs above a drive's or a share's root, in any of its forms.
      {u"C:\\..\\x", u"/base/", Either("C:\\..\\x", "C:/x")},
      {u"\\\\srv\\share\\..\\x", u"/base/", Either("/base/\\\\srv\\share\\..\\x", "//srv/share/x")},
      {u"\\\\srv\\share\\a\\..\\..\\..\\x", u"/base/",
       Either("/base/\\\\srv\\share\\a\\..\\..\\..\\x", "//srv/share/x")},
      {u"\\\\?\\UNC\\srv\\share\\..\\x", u"/base/",
       Either("/base/\\\\?\\UNC\\srv\\share\\..\\x", "//?/UNC/srv/share/x")},
      {u"\\\\.\\C:\\.\\..\\x", u"/base/", Either("/base/\\\\.\\C:\\.\\..\\x", "//./C:/x")},
      {u"..\\..\\..\\x", u"C:/base/", Either("C:/base/..\\..\\..\\x", "C:/x")},
      {u"//srv/share/../x", u"/base/", Either("//srv/x", "//srv/share/x")},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(Utf8Text(MakeFullPath(C.Path, C.Base)), C.Expected);
  }
}

TEST(PathsTest, CollapseDotSegments) {
  struct FCase {
    const TCHAR* Path;
    const char* Expected;
    bool bResult;
  };
  // The result is false when a ".." has nothing left to remove. "a/../b" becomes "/b", with a
  // leading '/', and a trailing "/." is kept while a trailing "/.." removes a segment. In
  // "x/../../y" the first ".." removes x, and the second is refused, leaving "/../y". Segments
  // such as "a." or "..." are names, not dots.
  const FCase Cases[] = {
      {u"C:/a/b/../c", "C:/a/c", true},
      {u"C:/a/b/./../c", "C:/a/c", true},
      {u"C:/a/./c", "C:/a/c", true},
      {u"a/../b", "/b", true},
      {u"a./b", "a./b", true},
      {u"in/v1./a.qh", "in/v1./a.qh", true},
      {u"/a./b./c.", "/a./b./c.", true},
      {u"/x/.../y", "/x/.../y", true},
      {u"./a/./b/././c", "a/b/c", true},
      {u"/a/.", "/a/.", true},
      {u"/a/b/..", "/a", true},
      {u"/a/..b/c", "/a/..b/c", true},
      {u"../x", "../x", false},
      {u"/../x", Either("/../x", "/x"), bWindows},
      // Work done before the refusal is kept.
      {u"x/../../y", "/../y", false},
      {u"/a/b/c/../../d", "/a/d", true},
      {u"", "", true},
      // Windows keeps a ".." at a root there, the root's '/' included.
      {u"C:/..", Either("C:/..", "C:/"), bWindows},
      {u"C:/a/../../x", Either("C:/../x", "C:/x"), bWindows},
      {u"C:/a/..", Either("C:", "C:/"), true},
      {u"//srv/share/..", Either("//srv", "//srv/share/"), true},
      {u"//srv/share/a/../../b", Either("//srv/b", "//srv/share/b"), true},
      {u"//?/C:/./../x", Either("//?/C:/./../x", "//?/C:/x"), bWindows},
      {u"//./UNC/srv/share/../x", Either("//UNC/srv/x", "//./UNC/srv/share/x"), true},
      {u"/a/../..", Either("/..", "/"), bWindows},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FWideString Path(C.Path);
    EXPECT_EQ(CollapseDotSegments(Path), C.bResult);
    EXPECT_EQ(Utf8Text(Path), C.Expected);
  }
}

TEST(PathsTest, SeparatorRules) {
  struct FCase {
    void (*Rule)(FWideString&);
    const TCHAR* Path;
    const char* Expected;
  };
  // NormalizeFolderPath drops one trailing '/' unless that would change a root such as "C:/", "/"
  // or "//", and it leaves "a//" alone. UseForwardSlashes changes nothing off Windows, and
  // SquashSlashRuns folds every run, the leading "//" included.
  const FCase Cases[] = {
      {NormalizeFolderPath, u"out/", "out"},
      {NormalizeFolderPath, u"out\\", Either("out\\", "out")},
      {NormalizeFolderPath, u"C:/", "C:/"},
      {NormalizeFolderPath, u"//", "//"},
      {NormalizeFolderPath, u"a//", "a//"},
      {NormalizeFolderPath, u"/", "/"},
      {NormalizeFolderPath, u"out", "out"},
      {UseForwardSlashes, u"a\\b\\\\c", Either("a\\b\\\\c", "a/b//c")},
      {SquashSlashRuns, u"//a///b/c//", "/a/b/c/"},
      {SquashSlashRuns, u"a/b", "a/b"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FWideString Path(C.Path);
    C.Rule(Path);
    EXPECT_EQ(Utf8Text(Path), C.Expected);
  }
}

TEST(PathsTest, JoinPath) {
  struct FCase {
    const TCHAR* Path;
    const TCHAR* Text;
    const char* Expected;
  };
  // JoinPath adds '/' unless Path is empty or already ends in a separator ('\\' counts only on
  // Windows). A leading '/' of Text is not doubled ("dir/a"), but a leading '\\' is kept after the
  // added '/' on both platforms. An empty Text still gets the '/', and two empty parts stay empty.
  const FCase Cases[] = {
      {u"dir", u"a.bin", "dir/a.bin"},
      {u"dir\\", u"a.bin", Either("dir\\/a.bin", "dir\\a.bin")},
      {u"", u"a.bin", "a.bin"},
      {u"dir/", u"a.bin", "dir/a.bin"},
      {u"dir", u"/a", "dir/a"},
      {u"dir", u"\\a", "dir/\\a"},
      {u"dir", u"", "dir/"},
      {u"dir/", u"", "dir/"},
      {u"", u"", ""},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FWideString Path(C.Path);
    JoinPath(Path, C.Text);
    EXPECT_EQ(Utf8Text(Path), C.Expected);
  }
  // JoinPaths chains the same joining over several parts, so the trailing '/' of "sub/" is not
  // doubled.
  EXPECT_EQ(Utf8Text(JoinPaths(FWideString(u"out"), u"sub/", FWideString(u"a.bin"))),
            "out/sub/a.bin");
}

TEST(PathsTest, FolderPartAndNamePart) {
  struct FCase {
    const TCHAR* Path;
    const char* Folder;
    const char* Name;
  };
  // Both parts split at the last separator: "/x" gives an empty folder, not "/", and "dir/" gives
  // folder "dir" with an empty name.
  const FCase Cases[] = {
      {u"a/b/c.bin", "a/b", "c.bin"},
      {u"a\\b", Either("", "a"), Either("a\\b", "b")},
      {u"c.bin", "", "c.bin"},
      {u"dir/", "dir", ""},
      {u"", "", ""},
      {u"/x", "", "x"},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(Utf8Text(FolderPart(C.Path)), C.Folder);
    EXPECT_EQ(Utf8Text(NamePart(C.Path)), C.Name);
  }
}

TEST(PathsTest, MakeRelativePath) {
  struct FCase {
    const TCHAR* Path;
    const TCHAR* RelativeTo;
    const char* Expected;
    bool bResult;
  };
  // A RelativeTo without a trailing separator is taken as a file, so "C:/in" relates to "C:/" and
  // gives "in/sub/a.bin". Paths on different drives give false and leave Path unchanged. The
  // "c:/In" row shows folder names matching regardless of ASCII case. On POSIX "in\\" is a file
  // name, so the base is "/data/" and the squashed path gives "in/a.bin". A path equal to the
  // folder gives empty text.
  const FCase Cases[] = {
      {u"C:/in/sub/a.bin", u"C:/in/", "sub/a.bin", true},
      {u"C:/in/sub/a.bin", u"C:/in", "in/sub/a.bin", true},
      {u"C:/in/sub/a.bin", u"C:/in/x/", "../sub/a.bin", true},
      {u"C:/x", u"D:/y", "C:/x", false},
      {u"c:/In/a", u"C:/in/", "a", true},
      {u"/data/in/a.bin", u"/data/in/", "a.bin", true},
      {u"/data//in/a.bin", u"/data/in\\", Either("in/a.bin", "a.bin"), true},
      {u"/data/in", u"/data/in/", "", true},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    FWideString Path(C.Path);
    EXPECT_EQ(MakeRelativePath(Path, C.RelativeTo), C.bResult);
    EXPECT_EQ(Utf8Text(Path), C.Expected);
  }
}

TEST(PathsTest, ArePathsEqual) {
  struct FCase {
    const TCHAR* A;
    const TCHAR* B;
    bool bEqual;
  };
  // Equality ignores ASCII case, repeated slashes and dot segments, but é and É differ.
  const FCase Cases[] = {
      {u"/a/b", u"/A/B", true},
      {u"/a//b", u"/a/b", true},
      {u"/a\\b", u"/a/b", bWindows},
      {u"/a/x/../b", u"/a/b", true},
      {u"/a/\u00e9", u"/a/\u00c9", false},
      {u"/a/b", u"/a/c", false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(ArePathsEqual(C.A, C.B), C.bEqual);
  }
}

TEST(PathsTest, IsBelowFolder) {
  struct FCase {
    const TCHAR* Path;
    const TCHAR* Folder;
    bool bBelow;
  };
  // Only paths strictly inside count: the folder itself, a longer name such as "/inner", and paths
  // that ".." leads back out are not below. Unlike ArePathsEqual, case matters here. On POSIX the
  // backslashed ".." segments are name bytes, so that path stays below. "v1." is a different name
  // from "v1".
  const FCase Cases[] = {
      {u"/in/a", u"/in", true},         {u"/in/sub/a", u"/in/", true},
      {u"in/a", u"in", true},           {u"/a//b/c", u"/a/b/", true},
      {u"/in/./a", u"/in/.", true},     {u"/in", u"/in", false},
      {u"/in/", u"/in", false},         {u"/inner/a", u"/in", false},
      {u"/In/a", u"/in", false},        {u"/in/../x", u"/in", false},
      {u"/in/a/../..", u"/in", false},  {u"/in/sub\\..\\..\\x", u"/in", !bWindows},
      {u"/in/v1./a", u"/in/v1", false},
  };
  for (const FCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&C - Cases));
    EXPECT_EQ(IsBelowFolder(C.Path, C.Folder), C.bBelow);
  }
}
