// Reading and validating the options, and the usage text printed when they do not hold.
#include <cstring>

#include "OrderedJobsInternal.h"
#include "PrintMessage.h"
#include "StorageFileTool.h"
#include "commandline/CoreCommandLine.h"
#include "strings/ByteNameConversion.h"
#include "strings/TextCompare.h"

namespace {

constexpr char UsageText[] =
    "Decrypt previously downloaded Vornhold or Quillhold file/files and save it to local "
    "file/files.\n"
    "Or encrypt raw data and save it to local file in Quillhold format.\n"
    "---------------------------------------------------------------------------------------------"
    "------\n"
    "Usage:\n"
    " Vornhold:\n"
    "  Quarnel -input encrypted_vh_data -output unencrypted_vh_data -key 123abcdef -user "
    "123abcdef\n"
    "  Quarnel -input folder_with_encrypted_vh_files -output folder_with_decrypted_vh_files -key "
    "123abcdef -user 123abcdef\n"
    "\n"
    "  input - Path to file (or folder) to read encrypted data from.\n"
    "  output - Path to file (or folder) to write unencrypted data to. \n"
    "  key - Encryption key that was set by product devs. 64 hex chars.\n"
    "  user - File owner's product user id (base64 string).\n"
    "\n"
    " Quillhold:\n"
    "  Quarnel -input encrypted_qh_data -output unencrypted_qh_data -key 123abcdef -mode title \n"
    "  Quarnel -input raw_qh_data_file -output encrypted_qh_data_file -key 123abcdef -encrypt "
    "-mode title \n"
    "\n"
    "  input/output/key - same as for VH\n"
    "  mode 'title' - when set it enables quillhold mode (VH mode 'user' is set by default)\n"
    "  encrypt - when set it encrypts input file instead of decrypting it\n"
    "---------------------------------------------------------------------------------------------"
    "------\n";

// The option's value, or the empty string when it is absent.
FWideString FindValue(const FOptionMap& Options, const TCHAR* Name) {
  const FWideString* Value = Options.Find(FWideString(Name));
  return Value != nullptr ? *Value : FWideString();
}

// The -jobs value as a worker count: decimal digits only, from 1 to MostJobs; -1 for anything
// else. Leading zeros are allowed, as they do not change the number.
int32 ParseJobs(const FWideString& Text) {
  int32 Value = 0;
  for (int32 Index = 0; Index < Text.Length(); ++Index) {
    const TCHAR Digit = Text[Index];
    if (Digit < u'0' || Digit > u'9') {
      return -1;
    }
    Value = Value * 10 + (Digit - u'0');
    if (Value > MostJobs) {
      return -1;
    }
  }
  return Value >= 1 ? Value : -1;
}

}  // namespace

void FStorageFileTool::ParseOptions(const FOptionMap& InOptions, const ANSICHAR* EnvironmentKey) {
  // An earlier parse's key text is released below.
  WipeKeyText();
  Options = InOptions;
  // Nothing else stores a command line, so every runtime component that reads the store finds
  // its defaults.
  StoreCommandLine(u"");

  Input = FindValue(Options, u"-input");
  Output = FindValue(Options, u"-output");
  Key = FindValue(Options, u"-key");
  KeyFile = FindValue(Options, u"-keyfile");
  if (Key.IsEmpty() && KeyFile.IsEmpty() && EnvironmentKey != nullptr) {
    Key = DecodeByteName(EnvironmentKey, static_cast<int32>(strnlen(EnvironmentKey, 0x7FFFFFFF)));
  }
  User = FindValue(Options, u"-user");
  bTitleMode = CompareNoCase(FindValue(Options, u"-mode").Text(), u"title") == 0;
  bEncrypt = Options.Contains(FWideString(u"-encrypt"));
  bHelp = Options.Contains(FWideString(u"--help")) || Options.Contains(FWideString(u"-h"));
  bExitStatus = Options.Contains(FWideString(u"-exitstatus"));
  bQuiet = Options.Contains(FWideString(u"-quiet"));

  bVerify = Options.Contains(FWideString(u"-verify"));
  const FWideString JobsText = FindValue(Options, u"-jobs");
  Jobs = JobsText.IsEmpty() ? 0 : ParseJobs(JobsText);

  bValid = !Input.IsEmpty() && (!Output.IsEmpty() || bVerify) &&
           (!Key.IsEmpty() || !KeyFile.IsEmpty()) && (!User.IsEmpty() || bTitleMode) && !bHelp;

  if (bEncrypt && !bTitleMode) {
    bValid = false;
    PrintMessage("VH: file encryption is not implemented (Quillhold mode only)!\n");
  }
  if (Jobs < 0) {
    bValid = false;
    PrintMessage("Error: -jobs must be a whole number from 1 to 256.\n");
  }
  // A check writes nothing, so there is nothing to encrypt into.
  if (bVerify && bEncrypt) {
    bValid = false;
  }
  if (!bValid) {
    PrintMessage("%s", UsageText);
  }
}
