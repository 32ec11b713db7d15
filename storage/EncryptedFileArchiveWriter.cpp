// Encrypting writes over an inner archive, and the tag once the stream is finalised.
#include "EncryptedFileArchiveWriter.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "PayloadChunk.h"

std::unique_ptr<FEncryptedFileArchiveWriter> CreateEncryptedFileArchiveWriter(
    std::unique_ptr<FArchive>& Inner, std::unique_ptr<IStreamEncryptor>& Encryptor) {
  if (!Inner || !Encryptor) {
    return nullptr;
  }
  return std::unique_ptr<FEncryptedFileArchiveWriter>(
      new FEncryptedFileArchiveWriter(std::move(Inner), std::move(Encryptor)));
}

FEncryptedFileArchiveWriter::FEncryptedFileArchiveWriter(
    std::unique_ptr<FArchive> Inner, std::unique_ptr<IStreamEncryptor> InEncryptor)
    : FForwardingArchive(std::move(Inner)), Encryptor(std::move(InEncryptor)) {}

// The base destroys the inner archive after the encryptor, once this archive has left its chain.
FEncryptedFileArchiveWriter::~FEncryptedFileArchiveWriter() = default;

void FEncryptedFileArchiveWriter::SerializeBytes(void* Data, int64 Length) {
  const uint8* Source = static_cast<const uint8*>(Data);
  // Chunked so that lengths beyond a 32-bit view work and the buffer stays bounded; the cipher
  // stream is the same however it is cut.
  while (Length > 0) {
    const int32 Count = static_cast<int32>(std::min<int64>(PayloadChunkSize, Length));
    const FByteView Input(Source, Count);
    Output.SetNumUninitialized(Encryptor->GetUpdateOutputSize(Input), false);
    int32 Written = 0;
    if (Encryptor->Update(Input, FByteView(Output.GetData(), Output.Num()), Written) !=
        ECryptoResult::Success) {
      RaiseError();
      return;
    }
    if (Written > 0) {
      InnerArchive.SerializeBytes(Output.GetData(), Written);
    }
    Source += Count;
    Length -= Count;
  }
}

bool FEncryptedFileArchiveWriter::EncryptInPlace(uint8* Data, int64 Length) {
  while (Length > 0 && !HasError()) {
    const int32 Count = static_cast<int32>(std::min<int64>(PayloadChunkSize, Length));
    // The room offered is what is left of Data: enough for GCM, which asks for none beyond its
    // input; a cipher that asks for more, or writes other than it reads, is refused.
    const int32 Room = static_cast<int32>(std::min<int64>(Length, INT32_MAX));
    int32 Written = 0;
    if (Encryptor->Update(FByteView(Data, Count), FByteView(Data, Room), Written) !=
            ECryptoResult::Success ||
        Written != Count) {
      RaiseError();
      break;
    }
    Data += Count;
    Length -= Count;
  }
  return !HasError();
}

void FEncryptedFileArchiveWriter::SerializeBitField(void* Data, int64 BitCount) {
  FArchive::SerializeBitField(Data, BitCount);
}

void FEncryptedFileArchiveWriter::SerializeUInt32(uint32& Value) {
  FArchive::SerializeUInt32(Value);
}

void FEncryptedFileArchiveWriter::SerializePackedUInt32(uint32& Value) {
  FArchive::SerializePackedUInt32(Value);
}

bool FEncryptedFileArchiveWriter::FinalizeEncryption() {
  if (bFinalized || HasError()) {
    return false;
  }
  Output.SetNumUninitialized(Encryptor->GetFinalizeOutputSize(), false);
  int32 Written = 0;
  if (Encryptor->Finalize(FByteView(Output.GetData(), Output.Num()), Written) !=
      ECryptoResult::Success) {
    RaiseError();
    return false;
  }
  bFinalized = true;
  if (Written > 0) {
    InnerArchive.SerializeBytes(Output.GetData(), Written);
  }
  return !HasError();
}

int32 FEncryptedFileArchiveWriter::GetTagLength() const {
  return Encryptor->GetAuthTagSize();
}

bool FEncryptedFileArchiveWriter::ProduceAuthTag(TArray<uint8>& Tag) {
  const int32 TagLength = GetTagLength();
  if (TagLength == 0 || Tag.Num() < TagLength || !bFinalized) {
    return false;
  }
  int32 Written = 0;
  return Encryptor->GenerateAuthTag(FByteView(Tag.GetData(), Tag.Num()), Written) ==
         ECryptoResult::Success;
}

bool FEncryptedFileArchiveWriter::CloseArchive() {
  if (!bFinalized) {
    FinalizeEncryption();
  }
  return FForwardingArchive::CloseArchive();
}
