// The base folder: chosen once from the process's own command line, the working folder or the
// executable's folder.
#include "paths/BaseFolder.h"

#include "ProcessFoldersInternal.h"
#include "commandline/CommandLineParse.h"
#include "commandline/ProcessCommandLine.h"
#include "paths/Paths.h"
#include "strings/TextCompare.h"

namespace {

// Whether Argument begins with Switch, in any letter case.
bool BeginsWith(const FWideString& Argument, const TCHAR* Switch) {
  return CompareNoCaseN(Argument.Text(), Switch, TextLength(Switch)) == 0;
}

// The switches count only as arguments of their own: a file name that holds "-basedir=" must
// not move the base folder.
FWideString ChooseBaseFolder() {
  const TArray<FWideString> Arguments = ReadProcessArguments();
  bool bFromWorkingDir = false;
  bool bBaseDirSeen = false;
  for (int32 Index = 1; Index < Arguments.Num(); ++Index) {
    // Only the first "-basedir=" counts; an empty value leaves the choice to the others.
    if (!bBaseDirSeen && BeginsWith(Arguments[Index], u"-basedir=")) {
      bBaseDirSeen = true;
      // The value is read from the line the arguments from here on make, so that a quoted value
      // the shell split ("-basedir=\"a b\"") is joined again.
      TArray<FWideString> Rest;
      for (int32 From = Index; From < Arguments.Num(); ++From) {
        Rest.Add(Arguments[From]);
      }
      FWideString Folder;
      if (ParseValue(JoinCommandLineArguments(Rest).Text(), u"-basedir=", Folder, true) &&
          !Folder.IsEmpty()) {
        // Always one more '/', even after one the user wrote; the file layer squashes the run.
        UseForwardSlashes(Folder);
        Folder += u"/";
        return Folder;
      }
    }
    bFromWorkingDir |= BeginsWith(Arguments[Index], u"-BaseFromWorkingDir") ||
                       BeginsWith(Arguments[Index], u"--BaseFromWorkingDir");
  }

  FWideString Folder;
  if (bFromWorkingDir) {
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
