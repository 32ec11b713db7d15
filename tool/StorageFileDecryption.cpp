// Decrypting one Vornhold or Quillhold file: the formats differ only in their header.
#include <memory>
#include <new>
#include <utility>

#include "AsyncReader.h"
#include "CryptoContextAccessInternal.h"
#include "EncryptedFileArchiveReader.h"
#include "HeaderFaultMessageInternal.h"
#include "PayloadCopyInternal.h"
#include "PrintMessage.h"
#include "QuillholdFileHeader.h"
#include "StagedOutputInternal.h"
#include "StorageFileTool.h"
#include "VornholdFileHeader.h"
#include "files/FileManager.h"

namespace {

constexpr int32 AsyncReaderBufferSize = 65536;
constexpr int32 NonceSize = 12;

// What both formats do before the header: the context, then the input, refused when it cannot
// hold the format's smallest header. Reader is the last member, so it is released first.
struct FDecryptionInput {
  std::unique_ptr<FCryptoContext> Context;
  std::unique_ptr<FArchive> Reader;
};

bool OpenDecryptionInput(const FWideString& InputPath, int32 HeaderSize, FDecryptionInput& Input) {
  Input.Context = CreatePlatformCryptoContext();
  if (!Input.Context) {
    PrintMessage("Error: could not create encryption context.\n");
    return false;
  }
  Input.Reader = GetFileManagerService().OpenReadArchive(InputPath.Text(), 0);
  if (!Input.Reader || Input.Reader->HasError()) {
    PrintMessage("Error: could not read input file.\n");
    return false;
  }
  if (Input.Reader->GetTotalSize() < HeaderSize) {
    PrintMessage("Error: input file is too small. Must be corrupted.\n");
    return false;
  }
  return true;
}

bool AcceptHeader(EStorageHeaderFault Fault) {
  if (Fault == EStorageHeaderFault::None) {
    return true;
  }
  PrintMessage("%s", GetHeaderFaultMessage(Fault));
  return false;
}

// The rest, from the header's fields on; the GCM nonce is the first 12 bytes of the IV, which is
// all of a Quillhold IV. Objects are declared in the order they are made, so every early return
// releases them in the reverse order, and Input's context after them all.
bool DecryptPayload(FDecryptionInput& Input, const FWideString& OutputPath,
                    const TArray<uint8>& KeyBytes, const uint8* Iv, const uint8 (&AuthTag)[16],
                    int64 PayloadSize) {
  std::unique_ptr<IStreamDecryptor> Decryptor = Input.Context->CreateGcmDecryptor(
      FByteView(KeyBytes.GetData(), KeyBytes.Num()), FByteView(Iv, NonceSize),
      FByteView(AuthTag, sizeof(AuthTag)));
  if (!Decryptor) {
    PrintMessage("Error: Could not create decryptor.\n");
    return false;
  }
  std::unique_ptr<FEncryptedFileArchiveReader> EncryptedArchive =
      CreateEncryptedFileArchiveReader(Input.Reader, Decryptor, PayloadSize);
  if (!EncryptedArchive) {
    PrintMessage("Error: could not create encrypted file archive reader.\n");
    return false;
  }
  std::unique_ptr<FAsyncReader> AsyncReader(new (std::nothrow) FAsyncReader(
      *EncryptedArchive, AsyncReaderBufferSize, ~static_cast<uint64>(0)));
  if (!AsyncReader) {
    PrintMessage("Error: could not create async reader.\n");
    return false;
  }

  FStagedOutput Output(OutputPath);
  std::unique_ptr<FArchive> Writer = Output.OpenWriter();
  if (!Writer) {
    PrintMessage("%s", FStagedOutput::WriterFailureMessage);
    return false;
  }

  const char* Failure = nullptr;
  switch (CopyPayload(*AsyncReader, *Writer, PayloadSize)) {
    case EPayloadCopyResult::ReadFailed:
      Failure = "Error: error while reading and decrypting file.\n";
      break;
    case EPayloadCopyResult::WriteFailed:
      Failure = "Error: error while writing file.\n";
      break;
    case EPayloadCopyResult::Copied:
      // The chain is the main thread's again once the reader's thread has stopped; only then is
      // the tag checked against everything that was read.
      AsyncReader.reset();
      if (!EncryptedArchive->CloseArchive()) {
        Failure =
            "Error: file failed authentication (wrong key, wrong user id or corrupted data).\n";
      } else if (!Writer->CloseArchive()) {
        Failure = "Error: error while writing file.\n";
      }
      break;
  }
  // The temporary file can be removed, or renamed, only once no writer holds it.
  Writer.reset();
  return Output.Finish(Failure);
}

}  // namespace

bool FStorageFileTool::DecryptQuillholdFile(const FWideString& InputPath,
                                            const FWideString& OutputPath, TArray<uint8> KeyBytes) {
  FDecryptionInput Input;
  FQuillholdFileHeader Header;
  return OpenDecryptionInput(InputPath, GetQuillholdHeaderSize(), Input) &&
         AcceptHeader(ReadQuillholdHeader(*Input.Reader, Header)) &&
         DecryptPayload(Input, OutputPath, KeyBytes, Header.IV, Header.AuthTag, Header.PayloadSize);
}

bool FStorageFileTool::DecryptVornholdFile(const FWideString& InputPath,
                                           const FWideString& OutputPath, TArray<uint8> KeyBytes) {
  FDecryptionInput Input;
  FVornholdFileHeader Header;
  return OpenDecryptionInput(InputPath, GetVornholdHeaderSize(), Input) &&
         AcceptHeader(ReadVornholdHeader(*Input.Reader, Header)) &&
         DecryptPayload(Input, OutputPath, KeyBytes, Header.IV, Header.AuthTag, Header.PayloadSize);
}
