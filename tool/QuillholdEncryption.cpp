// Encrypting one plain file into a Quillhold file: a placeholder header, the payload through the
// async writer, then the real header once the tag is known.
#include <algorithm>
#include <cstring>
#include <memory>

#include "AsyncWriter.h"
#include "CryptoContextAccessInternal.h"
#include "EncryptedFileArchiveWriter.h"
#include "PrintMessage.h"
#include "ProgressLineInternal.h"
#include "QuillholdFileHeader.h"
#include "StagedOutputInternal.h"
#include "StorageFileTool.h"
#include "files/FileManager.h"

namespace {

constexpr int64 CopyBufferSize = 65536;
constexpr int32 IvSize = 12;

}  // namespace

// Objects are declared in the order they are made, so every return releases them in the
// reverse order; a failure from the IV on also removes the temporary output file.
bool FStorageFileTool::EncryptQuillholdFile(const FWideString& InputPath,
                                            const FWideString& OutputPath, TArray<uint8> KeyBytes) {
  std::unique_ptr<FCryptoContext> Context = CreatePlatformCryptoContext();
  if (!Context) {
    PrintMessage("Error: could not create encryption context.\n");
    return false;
  }

  std::unique_ptr<FArchive> Reader = GetFileManagerService().OpenReadArchive(InputPath.Text(), 0);
  if (!Reader || Reader->HasError()) {
    PrintMessage("Error: could not read input file.\n");
    return false;
  }
  // An encrypted output is kept for good: it survives a crash once it is reported.
  FStagedOutput Output(OutputPath, true);
  std::unique_ptr<FArchive> Writer = Output.OpenWriter();
  if (!Writer) {
    PrintMessage("%s", FStagedOutput::WriterFailureMessage);
    return false;
  }

  FQuillholdFileHeader Header;
  Header.Magic = QuillholdFileMagic;
  Header.Version = QuillholdFileVersion;

  uint8 Iv[IvSize] = {};
  std::unique_ptr<IStreamEncryptor> Encryptor;
  // The writer closes the temporary file before it is removed.
  auto FailEarly = [&](const char* Message) {
    PrintMessage("%s", Message);
    Encryptor.reset();
    Writer.reset();
    Output.Discard();
    return false;
  };
  if (Context->GenerateRandomBytes(FByteView(Iv, IvSize)) != ECryptoResult::Success) {
    return FailEarly("Error: could not generate random init vector.\n");
  }
  std::memcpy(Header.IV, Iv, IvSize);
  Encryptor = Context->CreateGcmEncryptor(FByteView(KeyBytes.GetData(), KeyBytes.Num()),
                                          FByteView(Iv, IvSize));
  if (!Encryptor) {
    return FailEarly("Error: could not create encryptor.\n");
  }
  std::unique_ptr<FEncryptedFileArchiveWriter> EncryptedArchive =
      CreateEncryptedFileArchiveWriter(Writer, Encryptor);
  if (!EncryptedArchive) {
    return FailEarly("Error: could not create EncryptedFileArchive.\n");
  }

  // The 42 bytes the real header takes once the tag is known.
  FArchive& Inner = *EncryptedArchive->GetInnerArchive();
  FQuillholdFileHeader Placeholder;
  SerializeQuillholdHeader(Inner, Placeholder);

  std::unique_ptr<FAsyncWriter> AsyncWriter = std::make_unique<FAsyncWriter>(*EncryptedArchive);
  const int64 InputSize = Reader->GetTotalSize();
  TArray<uint8> Buffer;
  Buffer.SetNumUninitialized(static_cast<int32>(CopyBufferSize));

  const char* Failure = nullptr;
  // No pause before a read: when the async writer's buffer is full, its SerializeBytes waits.
  // The last pass reads 0 bytes.
  int64 Left = InputSize;
  int64 Count = std::min(CopyBufferSize, Left);
  Reader->SerializeBytes(Buffer.GetData(), Count);
  for (;;) {
    if (Reader->HasError()) {
      Failure = "Error: error while reading file.\n";
      break;
    }
    Left -= Count;
    if (Count > 0) {
      AsyncWriter->SerializeBytes(Buffer.GetData(), Count);
      if (AsyncWriter->HasError()) {
        Failure = "Error: error while writing and encrypting file.\n";
        break;
      }
      CountProgressBytes(Count);
    }
    if (Left <= 0 && Count == 0) {
      break;
    }
    Count = std::min(CopyBufferSize, Left);
    Reader->SerializeBytes(Buffer.GetData(), Count);
  }

  if (Failure == nullptr) {
    // Every byte is encrypted and in the output writer's hands once the writer is gone.
    AsyncWriter->FlushArchive();
    AsyncWriter.reset();
    TArray<uint8> Tag;
    if (!EncryptedArchive->FinalizeEncryption() || EncryptedArchive->HasError()) {
      Failure = "Error: error while finalizing.\n";
    } else if (EncryptedArchive->GetTagLength() > 0) {
      Tag.SetNum(EncryptedArchive->GetTagLength());
      if (!EncryptedArchive->ProduceAuthTag(Tag)) {
        Failure = "Error: error while generating auth tag.\n";
      } else if (Tag.Num() == static_cast<int32>(sizeof(Header.AuthTag))) {
        std::memcpy(Header.AuthTag, Tag.GetData(), sizeof(Header.AuthTag));
      }
    }
    if (Failure == nullptr) {
      Header.PayloadSize = InputSize;
      Inner.SeekTo(0);
      SerializeQuillholdHeader(Inner, Header);
      if (Inner.HasError()) {
        Failure = "Error: error while writing file header.\n";
      } else {
        Inner.FlushArchive();
        if (EncryptedArchive->HasError()) {
          Failure = "Error: error while finalizing.\n";
        }
      }
    }
  }

  // The async writer drains into the encrypted archive first; destroying that closes the file.
  AsyncWriter.reset();
  EncryptedArchive.reset();
  return Output.Finish(Failure);
}
