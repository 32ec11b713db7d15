// The base folder: chosen once from the process's own command line, the working folder or the
// executable's folder.
#include "paths/BaseFolder.h"

#include "ProcessFoldersInternal.h"
#include "commandline/CommandLineParse.h"
#include "commandline/ProcessCommandLine.h"
#include "paths/Paths.h"
#include "strings/TextCompare.h"

namespace {

// "-BaseFromWorkingDir" anywhere in the line, in any letter case, whatever follows it.
bool MentionsBaseFromWorkingDir(const TCHAR* CommandLine) {
  static constexpr TCHAR Switch[] = u"-BaseFromWorkingDir";
  const int32 SwitchLength = TextLength(Switch);
  for (const TCHAR* Position = CommandLine; *Position != 0; ++Position) {
    if (CompareNoCaseN(Position, Switch, SwitchLength) == 0) {
      return true;
    }
  }
  return false;
}

FWideString ChooseBaseFolder() {
  const TCHAR* CommandLine = GetProcessCommandLine();

  FWideString Folder;
  if (ParseValue(CommandLine, u"-basedir=", Folder, true) && !Folder.IsEmpty()) {
    // Always one more '/', even after one the user wrote; the file layer squashes the run.
    UseForwardSlashes(Folder);
    Folder += u"/";
    return Folder;
  }

  if (MentionsBaseFromWorkingDir(CommandLine)) {
    Folder = ReadWorkingFolder();
    UseForwardSlashes(Folder);
    Folder += u"/";
    return Folder;
  }

  Folder = ReadExecutablePath();
  UseForwardSlashes(Folder);
  int32 Cut = Folder.Length();
  while (Cut > 0 && Folder[Cut - 1] != u'/') {
    --Cut;
  }
  Folder = FWideString(Folder.Text(), Cut);
  CollapseDotSegments(Folder);
  return Folder;
}

}  // namespace

const TCHAR* GetBaseFolder() {
  // Not cut at any length: a shortened folder would send relative paths somewhere else.
  static const FWideString BaseFolder = ChooseBaseFolder();
  return BaseFolder.Text();
}

FWideString GetRootFolder() {
  FWideString Root(GetBaseFolder());
  JoinPath(Root, u"../../../");
  CollapseDotSegments(Root);
  return Root;
}
