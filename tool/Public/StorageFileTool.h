// The tool object: the options of one run and what the tool does with them.
#pragma once

#include "CoreTypes.h"
#include "FileSite.h"
#include "OptionMap.h"
#include "containers/Array.h"
#include "memory/SecretBytes.h"
#include "modules/RuntimeModule.h"
#include "strings/WideString.h"

class FProgressLine;

// A module object by type only: the registry never loads it and none of its hooks is called.
class FStorageFileTool : public IRuntimeModule {
 public:
  // The process's one tool object, made on first use and destroyed at exit.
  static FStorageFileTool& Get();

  FStorageFileTool() = default;
  // Wipes the key text it holds.
  ~FStorageFileTool() override;
  FStorageFileTool(const FStorageFileTool&) = delete;
  FStorageFileTool& operator=(const FStorageFileTool&) = delete;

  // Keeps a copy of the options, stores the empty text as the runtime's command line, fills the
  // fields below and decides IsValid. Prints the usage text when the options are not valid,
  // preceded by a refusal when encryption is asked for outside title mode. The key is taken from
  // -key, else from the file -keyfile names (read by RunTool), else from EnvironmentKey (the
  // UTF-8 value of QUARNEL_KEY; null when it is not set); any of them counts as a key given.
  void ParseOptions(const FOptionMap& Options, const ANSICHAR* EnvironmentKey = nullptr);

  // Does the run for valid options and returns the number of files processed successfully;
  // 0 for invalid options, a key file that cannot be read or a key of the wrong size. The key
  // text is wiped once the key bytes are made.
  uint32 RunTool();

  // The process's exit code: 0 unless -exitstatus was given. With it, 2 when the options were
  // refused (the usage text was printed, help aside), 1 when the run reported any failure (the
  // key refused, an output folder not made, a file failed), 0 otherwise.
  int GetExitCode() const;

  // Hands Input to the procedure the mode selects: false, printing nothing, for encryption
  // outside title mode, which the options never let through.
  bool ProcessSingleFile(const FFileSite& Input, const FFileSite& Output,
                         const FSecretBytes& KeyBytes);
  // Walks the whole tree below InputFolder first, then creates the mirrored folders below
  // OutputFolder (none when only checking) and processes every file, naming each failed one. An
  // InputFolder without a trailing separator brings its own name into the output paths. Returns the
  // files that succeeded; 0 when an output folder cannot be created. Each failure, and each folder
  // that could not be listed, marks the run as failed. The files are handled on the -jobs workers
  // at once (by default one per usable processor), and the messages come in the order of the walk
  // all the same.
  uint32 ProcessFolder(FWideString InputFolder, FWideString OutputFolder, FSecretBytes KeyBytes);

  // The per-file procedures. Each prints exactly one message when it fails and returns false;
  // true when the whole output was written. The output is written under a temporary name in its
  // own folder and put in place by one atomic rename only when complete (and, when decrypting,
  // authenticated), so a failure leaves an existing output file as it was. Each takes its own
  // copy of the key, which wipes itself. A file is given by its path, or as a name in an open
  // folder (see FFileSite), which a path converts to.
  bool DecryptQuillholdFile(const FFileSite& Input, const FFileSite& Output, FSecretBytes KeyBytes);
  // KeyBytes are already mixed with the user id.
  bool DecryptVornholdFile(const FFileSite& Input, const FFileSite& Output, FSecretBytes KeyBytes);
  bool EncryptQuillholdFile(const FFileSite& Input, const FFileSite& Output, FSecretBytes KeyBytes);
  // Decrypt and authenticate the input without writing anything, with the messages of
  // decryption; true when it authenticated.
  bool VerifyQuillholdFile(const FFileSite& Input, FSecretBytes KeyBytes);
  bool VerifyVornholdFile(const FFileSite& Input, FSecretBytes KeyBytes);

  // Replaces the key text with the first line of the file -keyfile names ("-": standard input),
  // trailing white space and line ends removed; a file that opens with a byte order mark is read
  // as the UTF-8 or UTF-16 it announces. False, printing nothing, when the file cannot be opened
  // or read.
  bool ReadKeyFile();
  // The key text decoded into the 32 key bytes, which is all that title mode needs. A text that
  // does not decode into exactly 32 bytes prints a message and gives no bytes.
  FSecretBytes DecodeKey() const;
  // The decoded key mixed with the user id, so that each user's files have a key of their own.
  FSecretBytes PrepareVornholdKey() const;

  bool IsValid() const { return bValid; }
  bool IsEncrypt() const { return bEncrypt; }
  bool IsTitleMode() const { return bTitleMode; }
  bool IsVerify() const { return bVerify; }
  // The -jobs count; 0 when not given (one worker per usable processor), -1 when refused.
  int32 GetJobs() const { return Jobs; }
  const FWideString& GetInput() const { return Input; }
  const FWideString& GetOutput() const { return Output; }
  const FWideString& GetKey() const { return Key; }
  const FWideString& GetKeyFile() const { return KeyFile; }
  const FWideString& GetUser() const { return User; }

 private:
  // Wipes the key text here and in the option map's copy.
  void WipeKeyText();

  FOptionMap Options;
  bool bValid = false;
  FWideString Input;
  FWideString Output;
  FWideString Key;
  FWideString User;
  FWideString KeyFile;
  bool bEncrypt = false;
  bool bTitleMode = false;
  bool bHelp = false;
  bool bExitStatus = false;
  bool bQuiet = false;
  // Authenticate the inputs only: -output is neither required nor used.
  bool bVerify = false;
  int32 Jobs = 0;
  // The progress line of the run in hand, on a terminal only; null otherwise.
  FProgressLine* Progress = nullptr;
  // Something the run printed an error for; read only for -exitstatus.
  bool bRunFailed = false;
};
