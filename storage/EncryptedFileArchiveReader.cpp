// Decrypting reads over an inner archive, with the bytes a chunk decrypted beyond the request kept
// for the next read.
#include "EncryptedFileArchiveReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "PayloadChunk.h"

std::unique_ptr<FEncryptedFileArchiveReader> CreateEncryptedFileArchiveReader(
    std::unique_ptr<FArchive>& Inner, std::unique_ptr<IStreamDecryptor>& Decryptor,
    int64 PayloadSize) {
  if (!Inner || !Decryptor || PayloadSize < 0) {
    return nullptr;
  }
  return std::unique_ptr<FEncryptedFileArchiveReader>(
      new FEncryptedFileArchiveReader(std::move(Inner), std::move(Decryptor), PayloadSize));
}

FEncryptedFileArchiveReader::FEncryptedFileArchiveReader(
    std::unique_ptr<FArchive> Inner, std::unique_ptr<IStreamDecryptor> InDecryptor,
    int64 InPayloadSize)
    : FForwardingArchive(std::move(Inner)),
      Decryptor(std::move(InDecryptor)),
      PayloadSize(InPayloadSize) {}

// The base destroys the inner archive after the members, once this archive has left its chain.
FEncryptedFileArchiveReader::~FEncryptedFileArchiveReader() = default;

int64 FEncryptedFileArchiveReader::GetTotalSize() {
  return PayloadSize;
}

int64 FEncryptedFileArchiveReader::GetCiphertextLeft() {
  // Bytes after the payload are never decrypted: they would enter the tag and fail intact data.
  const int64 PayloadLeft = PayloadSize - CiphertextRead;
  const int64 InnerLeft = InnerArchive.GetTotalSize() - InnerArchive.GetPosition();
  return std::max<int64>(0, std::min(PayloadLeft, InnerLeft));
}

void FEncryptedFileArchiveReader::TakePending(uint8*& Destination, int64& Length) {
  const int64 Count = std::min<int64>(Length, Pending.Num() - PendingStart);
  if (Count <= 0) {
    return;
  }
  std::memcpy(Destination, Pending.GetData() + PendingStart, static_cast<size_t>(Count));
  Destination += Count;
  Length -= Count;
  PendingStart += static_cast<int32>(Count);
  if (PendingStart == Pending.Num()) {
    Pending.Reset();
    PendingStart = 0;
  }
}

void FEncryptedFileArchiveReader::SerializeBytes(void* Data, int64 Length) {
  if (Length <= 0) {
    return;
  }
  uint8* Destination = static_cast<uint8*>(Data);
  TakePending(Destination, Length);
  if (Length == 0) {
    return;
  }
  // Pending is empty from here on: it is refilled only once the caller has taken all of it.
  int64 CiphertextLeft = GetCiphertextLeft();
  while (CiphertextLeft > 0) {
    // No more ciphertext than the caller asked for, so no plaintext is left over for a copy.
    const int32 ChunkCount =
        static_cast<int32>(std::min<int64>({PayloadChunkSize, CiphertextLeft, Length}));
    Chunk.SetNumUninitialized(ChunkCount, false);
    InnerArchive.SerializeBytes(Chunk.GetData(), ChunkCount);
    if (InnerArchive.HasError()) {
      // Bytes that were never read must not be decrypted and handed out as plaintext.
      RaiseError();
      return;
    }
    CiphertextRead += ChunkCount;

    // The decryptor writes straight into the caller's memory. It asks for room beyond what it
    // writes (GCM one byte more), so the last bytes of a request that fills the caller's memory
    // exactly go through Pending.
    const int32 Room = static_cast<int32>(std::min<int64>(Length, INT32_MAX));
    const int32 Slack = Decryptor->GetUpdateOutputSize(FByteView(Chunk.GetData(), 0));
    const int32 Direct = std::clamp(Room - Slack, 0, ChunkCount);
    if (Direct > 0) {
      int32 Written = 0;
      if (Decryptor->Update(FByteView(Chunk.GetData(), Direct), FByteView(Destination, Room),
                            Written) != ECryptoResult::Success) {
        RaiseError();
        return;
      }
      Destination += Written;
      Length -= Written;
    }
    if (Direct < ChunkCount) {
      const FByteView Input(Chunk.GetData() + Direct, ChunkCount - Direct);
      Pending.SetNumUninitialized(Decryptor->GetUpdateOutputSize(Input), false);
      int32 Written = 0;
      if (Decryptor->Update(Input, FByteView(Pending.GetData(), Pending.Num()), Written) !=
          ECryptoResult::Success) {
        Pending.Reset();
        RaiseError();
        return;
      }
      Pending.SetNumUninitialized(Written, false);
      TakePending(Destination, Length);
    }
    if (Length == 0) {
      return;
    }
    CiphertextLeft = GetCiphertextLeft();
  }
  FinalizeForRead(Destination, Length);
}

void FEncryptedFileArchiveReader::FinalizeForRead(uint8* Destination, int64 Length) {
  // Finalising twice would verify a tag that was already accepted; a second read past the end is
  // an error all the same.
  if (bFinalized) {
    RaiseError();
    return;
  }
  Pending.SetNumUninitialized(Decryptor->GetFinalizeOutputSize(), false);
  int32 Written = 0;
  if (Decryptor->Finalize(FByteView(Pending.GetData(), Pending.Num()), Written) !=
      ECryptoResult::Success) {
    Pending.Reset();
    RaiseError();
    return;
  }
  bFinalized = true;
  Pending.SetNumUninitialized(Written, false);
  if (Written == 0) {
    RaiseError();
    return;
  }
  TakePending(Destination, Length);
  if (Length > 0) {
    RaiseError();
  }
}

void FEncryptedFileArchiveReader::SerializeBitField(void* Data, int64 BitCount) {
  FArchive::SerializeBitField(Data, BitCount);
}

void FEncryptedFileArchiveReader::SerializeUInt32(uint32& Value) {
  FArchive::SerializeUInt32(Value);
}

void FEncryptedFileArchiveReader::SerializePackedUInt32(uint32& Value) {
  FArchive::SerializePackedUInt32(Value);
}

bool FEncryptedFileArchiveReader::CloseArchive() {
  if (!bFinalized) {
    TInlineArray<uint8, 128> Output;
    Output.SetNum(Decryptor->GetFinalizeOutputSize());
    int32 Written = 0;
    if (Decryptor->Finalize(FByteView(Output.GetData(), Output.Num()), Written) !=
        ECryptoResult::Success) {
      return false;
    }
    bFinalized = true;
  }
  return FForwardingArchive::CloseArchive();
}
