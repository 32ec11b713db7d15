// Decrypting one Vornhold or Quillhold file: one procedure, given the format's header reader.
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "AsyncReader.h"
#include "CryptoContextAccessInternal.h"
#include "EncryptedFileArchiveReader.h"
#include "PayloadCopyInternal.h"
#include "PrintMessage.h"
#include "QuillholdFileHeader.h"
#include "StagedOutputInternal.h"
#include "StorageFileTool.h"
#include "VornholdFileHeader.h"
#include "files/FileManager.h"

namespace {

constexpr int32 AsyncReaderBufferSize = 65536;

// What a header gives the decryption, whichever format it came from.
struct FPayloadCipherFields {
  uint8 Iv[12] = {};
  uint8 AuthTag[16] = {};
  int64 PayloadSize = 0;
};

// What the two formats differ in: the smallest file, and a header reader that returns the
// message for a header it refused, or null.
struct FStorageFileFormat {
  int32 (*GetHeaderSize)();
  const char* (*ReadHeader)(FArchive& Reader, FPayloadCipherFields& Fields);
};

// The fields both headers have; only the first 12 bytes of a Vornhold IV field are the nonce.
template <typename HeaderType>
void TakeCipherFields(const HeaderType& Header, FPayloadCipherFields& Fields) {
  std::memcpy(Fields.Iv, Header.IV, sizeof(Fields.Iv));
  std::memcpy(Fields.AuthTag, Header.AuthTag, sizeof(Fields.AuthTag));
  Fields.PayloadSize = Header.PayloadSize;
}

const char* ReadQuillholdHeader(FArchive& Reader, FPayloadCipherFields& Fields) {
  FQuillholdFileHeader Header;
  Header.Magic = QuillholdFileMagic;
  Header.Version = QuillholdFileVersion;
  SerializeQuillholdHeader(Reader, Header);
  if (Reader.HasError()) {
    return GetQuillholdReadFailureMessage(Header, Reader.GetTotalSize());
  }
  TakeCipherFields(Header, Fields);
  return nullptr;
}

const char* ReadVornholdHeader(FArchive& Reader, FPayloadCipherFields& Fields) {
  FVornholdFileHeader Header;
  Header.Magic = VornholdFileMagic;
  Header.Version = VornholdFileVersion;
  SerializeVornholdHeader(Reader, Header);
  if (Reader.HasError()) {
    return GetVornholdReadFailureMessage(Header);
  }
  TakeCipherFields(Header, Fields);
  return nullptr;
}

constexpr FStorageFileFormat QuillholdFormat = {GetQuillholdHeaderSize, ReadQuillholdHeader};
constexpr FStorageFileFormat VornholdFormat = {GetVornholdHeaderSize, ReadVornholdHeader};

// Objects are declared in the order they are made, so every early return releases them in the
// reverse order.
bool DecryptStorageFile(const FStorageFileFormat& Format, const FWideString& InputPath,
                        const FWideString& OutputPath, TArray<uint8> KeyBytes) {
  std::unique_ptr<FCryptoContext> Context = CreatePlatformCryptoContext();
  if (!Context) {
    PrintMessage("Error: could not create encryption context.\n");
    return false;
  }

  IFileManagerService& Files = GetFileManagerService();
  std::unique_ptr<FArchive> Reader = Files.OpenReadArchive(InputPath.Text(), 0);
  if (!Reader || Reader->HasError()) {
    PrintMessage("Error: could not read input file.\n");
    return false;
  }
  if (Reader->GetTotalSize() < Format.GetHeaderSize()) {
    PrintMessage("Error: input file is too small. Must be corrupted.\n");
    return false;
  }
  FPayloadCipherFields Fields;
  if (const char* Refusal = Format.ReadHeader(*Reader, Fields)) {
    PrintMessage("%s", Refusal);
    return false;
  }

  std::unique_ptr<IStreamDecryptor> Decryptor = Context->CreateGcmDecryptor(
      FByteView(KeyBytes.GetData(), KeyBytes.Num()), FByteView(Fields.Iv, sizeof(Fields.Iv)),
      FByteView(Fields.AuthTag, sizeof(Fields.AuthTag)));
  if (!Decryptor) {
    PrintMessage("Error: Could not create decryptor.\n");
    return false;
  }
  std::unique_ptr<FEncryptedFileArchiveReader> EncryptedArchive =
      CreateEncryptedFileArchiveReader(Reader, Decryptor, Fields.PayloadSize);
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
  switch (CopyPayload(*AsyncReader, *Writer, Fields.PayloadSize)) {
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
  return DecryptStorageFile(QuillholdFormat, InputPath, OutputPath, std::move(KeyBytes));
}

bool FStorageFileTool::DecryptVornholdFile(const FWideString& InputPath,
                                           const FWideString& OutputPath, TArray<uint8> KeyBytes) {
  return DecryptStorageFile(VornholdFormat, InputPath, OutputPath, std::move(KeyBytes));
}
