// Decrypting one Vornhold or Quillhold file: the formats differ only in their header.
#include <memory>

#include "AsyncReader.h"
#include "EncryptedFileArchiveReader.h"
#include "FileProcedureInternal.h"
#include "HeaderFaultMessageInternal.h"
#include "PayloadCopyInternal.h"
#include "PrintMessage.h"
#include "QuillholdFileHeader.h"
#include "StorageFileTool.h"
#include "VornholdFileHeader.h"

namespace {

// The decrypted bytes in flight between the reader's thread and the output file, handed over in
// steps of an eighth (512 KiB). Measured on a 1 GiB decryption on a busy two-core machine: about
// 7,000 futex calls and 0.24 s of user time, where a 64 KiB ring took 35,000 and 1.2 s; the run
// peaks at 14 MiB of resident memory, within the 16 MiB a single file may take. In folder mode
// each worker holds one such ring, about 4.2 MiB with its buffers.
constexpr int32 AsyncReaderBufferSize = 4 << 20;
constexpr int32 NonceSize = 12;
constexpr const char* WritingFailure = "Error: error while writing file.\n";

// What both formats do before the header: the context, then the input, refused when it cannot
// hold the format's smallest header.
bool OpenDecryptionInput(FFileProcedure& Procedure, const FFileSite& Input, int32 HeaderSize) {
  if (!Procedure.CreateContext() || !Procedure.OpenInput(Input)) {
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

// Takes the plaintext of a file that is only checked, and keeps none of it.
class FDiscardingArchive final : public FArchive {
 public:
  FDiscardingArchive() { SetIsWriting(true); }
  void SerializeBytes(void*, int64) override {}
};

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
// all of a Quillhold IV. Without bWriteOutput the payload is only authenticated and the output is
// never opened. Objects are declared in the order they are made, so every early return releases
// them in the reverse order, and the procedure's own objects after them all.
bool DecryptPayload(FFileProcedure& Procedure, bool bWriteOutput, const FSecretBytes& KeyBytes,
                    const uint8* Iv, const uint8 (&AuthTag)[16], int64 PayloadSize) {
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
  auto AsyncReader = std::make_unique<FAsyncReader>(*EncryptedArchive, AsyncReaderBufferSize,
                                                    ~static_cast<uint64>(0));
  if (!bWriteOutput) {
    FDiscardingArchive Sink;
    const char* Failure = ReadPayload(AsyncReader, *EncryptedArchive, Sink, PayloadSize);
    if (Failure != nullptr) {
      PrintMessage("%s", Failure);
    }
    return Failure == nullptr;
  }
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

// Both formats' procedure, from the input to the end; without an Output it only checks the file.
template <typename FHeader>
bool DecryptFile(const FFileSite& Input, const FFileSite* Output, const FSecretBytes& KeyBytes,
                 int32 HeaderSize, EStorageHeaderFault (*ReadHeader)(FArchive&, FHeader&)) {
  FFileProcedure Procedure(Output != nullptr ? *Output : FFileSite(FWideString()));
  FHeader Header;
  return OpenDecryptionInput(Procedure, Input, HeaderSize) &&
         AcceptHeader(ReadHeader(*Procedure.Reader, Header)) &&
         DecryptPayload(Procedure, Output != nullptr, KeyBytes, Header.IV, Header.AuthTag,
                        Header.PayloadSize);
}

}  // namespace

bool FStorageFileTool::DecryptQuillholdFile(const FFileSite& Input, const FFileSite& Output,
                                            FSecretBytes KeyBytes) {
  return DecryptFile(Input, &Output, KeyBytes, GetQuillholdHeaderSize(), ReadQuillholdHeader);
}

bool FStorageFileTool::DecryptVornholdFile(const FFileSite& Input, const FFileSite& Output,
                                           FSecretBytes KeyBytes) {
  return DecryptFile(Input, &Output, KeyBytes, GetVornholdHeaderSize(), ReadVornholdHeader);
}

bool FStorageFileTool::VerifyQuillholdFile(const FFileSite& Input, FSecretBytes KeyBytes) {
  return DecryptFile(Input, nullptr, KeyBytes, GetQuillholdHeaderSize(), ReadQuillholdHeader);
}

bool FStorageFileTool::VerifyVornholdFile(const FFileSite& Input, FSecretBytes KeyBytes) {
  return DecryptFile(Input, nullptr, KeyBytes, GetVornholdHeaderSize(), ReadVornholdHeader);
}
