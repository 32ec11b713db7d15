// Encrypting one plain file into a Quillhold file: a placeholder header, the payload through the
// async writer, then the real header once the tag is known.
#include <cstring>
#include <memory>

#include "AsyncWriter.h"
#include "EncryptedFileArchiveWriter.h"
#include "FileProcedureInternal.h"
#include "PayloadCopyInternal.h"
#include "QuillholdEncryptionInternal.h"
#include "QuillholdFileHeader.h"
#include "StorageFileTool.h"

const char* SealQuillholdFile(FEncryptedFileArchiveWriter& Archive, FQuillholdFileHeader& Header,
                              int64 PayloadSize) {
  if (!Archive.FinalizeEncryption() || Archive.HasError()) {
    return "Error: error while finalizing.\n";
  }
  const char* TagFailure = "Error: error while generating auth tag.\n";
  if (Archive.GetTagLength() != static_cast<int32>(sizeof(Header.AuthTag))) {
    return TagFailure;
  }
  TArray<uint8> Tag;
  Tag.SetNum(sizeof(Header.AuthTag));
  if (!Archive.ProduceAuthTag(Tag)) {
    return TagFailure;
  }
  std::memcpy(Header.AuthTag, Tag.GetData(), sizeof(Header.AuthTag));
  Header.PayloadSize = PayloadSize;

  FArchive& Inner = *Archive.GetInnerArchive();
  Inner.SeekTo(0);
  SerializeQuillholdHeader(Inner, Header);
  if (Inner.HasError()) {
    return "Error: error while writing file header.\n";
  }
  Inner.FlushArchive();
  if (Archive.HasError()) {
    return "Error: error while finalizing.\n";
  }
  return nullptr;
}

namespace {

// The encrypted bytes in flight between the input and the writer's thread, read, encrypted in
// place and handed over in steps of an eighth (512 KiB). Measured on a 256 MiB encryption on a busy
// two-core machine: about 1,700 futex calls and 0.06 s of user time, where the 128 KiB ring with
// its 64 KiB copies took 35,000 and over 1 s; the run peaks at 14 MiB of resident memory.
// Encrypting here rather than on the writer's thread balances the two: that thread only writes, and
// 1 GiB takes 0.98 s (median) where it took 1.19 s, against 0.82 s for cp and sync.
constexpr int32 AsyncWriterBufferSize = 4 << 20;
constexpr int32 IvSize = 12;
constexpr const char* PayloadWriteFailure = "Error: error while writing and encrypting file.\n";

// The payload after the placeholder header: the whole input, encrypted on this thread, through
// the async writer to the output file, then the real header. Returns null, or the message of the
// step that failed.
const char* EncryptPayload(FArchive& Reader, FEncryptedFileArchiveWriter& EncryptedArchive,
                           FQuillholdFileHeader& Header) {
  FArchive& Output = *EncryptedArchive.GetInnerArchive();
  // The 42 bytes the real header takes once the tag is known.
  FQuillholdFileHeader Placeholder;
  SerializeQuillholdHeader(Output, Placeholder);

  const int64 InputSize = Reader.GetTotalSize();
  {
    // Going out of scope, the async writer first drains its buffer into the output file.
    FAsyncWriter AsyncWriter(Output, AsyncWriterBufferSize);
    switch (EncryptInput(Reader, EncryptedArchive, AsyncWriter, InputSize)) {
      case EPayloadCopyResult::ReadFailed:
        return "Error: error while reading file.\n";
      case EPayloadCopyResult::WriteFailed:
        return PayloadWriteFailure;
      case EPayloadCopyResult::Copied:
        break;
    }
    AsyncWriter.FlushArchive();
    // A failed write of the payload shows by now at the latest, however the reads fell; with no
    // payload, only the header was written, whose failure shows at finalising.
    if (InputSize > 0 && AsyncWriter.HasError()) {
      return PayloadWriteFailure;
    }
  }
  // Every byte is encrypted and in the output file's hands now.
  return SealQuillholdFile(EncryptedArchive, Header, InputSize);
}

}  // namespace

// Objects are declared in the order they are made, so every return releases them in the
// reverse order; a failure from the IV on also removes the temporary output file.
bool FStorageFileTool::EncryptQuillholdFile(const FFileSite& Input, const FFileSite& Output,
                                            FSecretBytes KeyBytes) {
  // An encrypted output is kept for good: it survives a crash once it is reported.
  FFileProcedure Procedure(Output, true);
  if (!Procedure.CreateContext() || !Procedure.OpenInput(Input) || !Procedure.OpenOutput()) {
    return false;
  }

  FQuillholdFileHeader Header;
  Header.Magic = QuillholdFileMagic;
  Header.Version = QuillholdFileVersion;
  uint8 Iv[IvSize] = {};
  if (Procedure.Context->GenerateRandomBytes(FByteView(Iv, IvSize)) != ECryptoResult::Success) {
    return Procedure.Finish("Error: could not generate random init vector.\n");
  }
  std::memcpy(Header.IV, Iv, IvSize);
  std::unique_ptr<IStreamEncryptor> Encryptor = Procedure.Context->CreateGcmEncryptor(
      FByteView(KeyBytes.GetData(), KeyBytes.Num()), FByteView(Iv, IvSize));
  if (!Encryptor) {
    return Procedure.Finish("Error: could not create encryptor.\n");
  }
  std::unique_ptr<FEncryptedFileArchiveWriter> EncryptedArchive =
      CreateEncryptedFileArchiveWriter(Procedure.Writer, Encryptor);
  if (!EncryptedArchive) {
    return Procedure.Finish("Error: could not create EncryptedFileArchive.\n");
  }

  const char* Failure = EncryptPayload(*Procedure.Reader, *EncryptedArchive, Header);
  // Destroying the encrypted archive closes the output file.
  EncryptedArchive.reset();
  return Procedure.Finish(Failure);
}
