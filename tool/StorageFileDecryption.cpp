// Decrypting one Vornhold or Quillhold file: the formats differ only in their header.
#include <memory>

#include "AsyncReader.h"
#include "EncryptedFileArchiveReader.h"
#include "FileProcedureInternal.h"
#include "HeaderFaultMessageInternal.h"
#include "PayloadChunk.h"
#include "PayloadCopyInternal.h"
#include "PrintMessage.h"
#include "QuillholdFileHeader.h"
#include "StorageFileTool.h"
#include "VornholdFileHeader.h"

namespace {

constexpr int32 NonceSize = 12;
constexpr const char* WritingFailure = "Error: error while writing file.\n";

// What both formats do before the header: the context, then the input, refused when it cannot
// hold the format's smallest header.
bool OpenDecryptionInput(FFileProcedure& Procedure, const FWideString& InputPath,
                         int32 HeaderSize) {
  if (!Procedure.CreateContext() || !Procedure.OpenInput(InputPath)) {
    return false;
  }
  if (Procedure.Reader->GetTotalSize() < HeaderSize) {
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

// Reads the plaintext from the chain into Sink; once all of it is read, stops the async reader and
// checks the tag against everything read. Returns null, or the message of the step that failed.
const char* ReadPayload(std::unique_ptr<FAsyncReader>& AsyncReader,
                        FEncryptedFileArchiveReader& EncryptedArchive, FArchive& Sink,
                        int64 PayloadSize) {
  switch (CopyPayload(*AsyncReader, Sink, PayloadSize)) {
    case EPayloadCopyResult::ReadFailed:
      return "Error: error while reading and decrypting file.\n";
    case EPayloadCopyResult::WriteFailed:
      return WritingFailure;
    case EPayloadCopyResult::Copied:
      break;
  }
  // The chain is the main thread's again once the reader's thread has stopped.
  AsyncReader.reset();
  if (!EncryptedArchive.CloseArchive()) {
    return "Error: file failed authentication (wrong key, wrong user id or corrupted data).\n";
  }
  return nullptr;
}

// The rest, from the header's fields on; the GCM nonce is the first 12 bytes of the IV, which is
// all of a Quillhold IV. Objects are declared in the order they are made, so every early return
// releases them in the reverse order, and the procedure's own objects after them all.
bool DecryptPayload(FFileProcedure& Procedure, const TArray<uint8>& KeyBytes, const uint8* Iv,
                    const uint8 (&AuthTag)[16], int64 PayloadSize) {
  std::unique_ptr<IStreamDecryptor> Decryptor = Procedure.Context->CreateGcmDecryptor(
      FByteView(KeyBytes.GetData(), KeyBytes.Num()), FByteView(Iv, NonceSize),
      FByteView(AuthTag, sizeof(AuthTag)));
  if (!Decryptor) {
    PrintMessage("Error: Could not create decryptor.\n");
    return false;
  }
  std::unique_ptr<FEncryptedFileArchiveReader> EncryptedArchive =
      CreateEncryptedFileArchiveReader(Procedure.Reader, Decryptor, PayloadSize);
  if (!EncryptedArchive) {
    PrintMessage("Error: could not create encrypted file archive reader.\n");
    return false;
  }
  auto AsyncReader =
      std::make_unique<FAsyncReader>(*EncryptedArchive, PayloadChunkSize, ~static_cast<uint64>(0));
  // Only now, after everything a broken input can fail, is the output started.
  if (!Procedure.OpenOutput()) {
    return false;
  }
  const char* Failure = ReadPayload(AsyncReader, *EncryptedArchive, *Procedure.Writer, PayloadSize);
  if (Failure == nullptr && !Procedure.Writer->CloseArchive()) {
    Failure = WritingFailure;
  }
  return Procedure.Finish(Failure);
}

}  // namespace

bool FStorageFileTool::DecryptQuillholdFile(const FWideString& InputPath,
                                            const FWideString& OutputPath, TArray<uint8> KeyBytes) {
  FFileProcedure Procedure(OutputPath);
  FQuillholdFileHeader Header;
  return OpenDecryptionInput(Procedure, InputPath, GetQuillholdHeaderSize()) &&
         AcceptHeader(ReadQuillholdHeader(*Procedure.Reader, Header)) &&
         DecryptPayload(Procedure, KeyBytes, Header.IV, Header.AuthTag, Header.PayloadSize);
}

bool FStorageFileTool::DecryptVornholdFile(const FWideString& InputPath,
                                           const FWideString& OutputPath, TArray<uint8> KeyBytes) {
  FFileProcedure Procedure(OutputPath);
  FVornholdFileHeader Header;
  return OpenDecryptionInput(Procedure, InputPath, GetVornholdHeaderSize()) &&
         AcceptHeader(ReadVornholdHeader(*Procedure.Reader, Header)) &&
         DecryptPayload(Procedure, KeyBytes, Header.IV, Header.AuthTag, Header.PayloadSize);
}
