// FEncryptedFileArchiveReader: an archive that decrypts a storage file's AES-GCM payload as it is
// read from the inner archive.
#pragma once

#include <memory>

#include "CoreTypes.h"
#include "StreamDecryptor.h"
#include "archives/ForwardingArchive.h"
#include "containers/Array.h"

// Reads never consume ciphertext past the payload size, nor past the inner archive's end. The tag
// is verified by CloseArchive, or by a read that asks for more than the payload holds (which also
// raises the error flag). A failed step raises the error flag; nothing is printed. Position, seek,
// flush and display name pass through to the inner archive.
class FEncryptedFileArchiveReader final : public FForwardingArchive {
 public:
  // Destroys the decryptor, then the inner archive, without verifying the tag.
  ~FEncryptedFileArchiveReader() override;

  // The payload size given at creation, whatever the inner archive holds.
  int64 GetTotalSize() override;
  void SerializeBytes(void* Data, int64 Length) override;
  // The integer transfers go through SerializeBytes, so they are decrypted too.
  void SerializeBitField(void* Data, int64 BitCount) override;
  void SerializeUInt32(uint32& Value) override;
  void SerializePackedUInt32(uint32& Value) override;
  // False when the tag does not match (the reader then stays unfinalised and the inner archive
  // open); otherwise the inner archive's CloseArchive.
  bool CloseArchive() override;

 private:
  friend std::unique_ptr<FEncryptedFileArchiveReader> CreateEncryptedFileArchiveReader(
      std::unique_ptr<FArchive>& Inner, std::unique_ptr<IStreamDecryptor>& Decryptor,
      int64 PayloadSize);

  FEncryptedFileArchiveReader(std::unique_ptr<FArchive> Inner,
                              std::unique_ptr<IStreamDecryptor> InDecryptor, int64 InPayloadSize);

  // Ciphertext bytes that may still be read: bounded by the payload and by the inner archive.
  int64 GetCiphertextLeft();
  // Moves pending bytes to Destination, advancing it and reducing Length.
  void TakePending(uint8*& Destination, int64& Length);
  // A read past the ciphertext: verifies the tag and hands out what finalisation produced.
  void FinalizeForRead(uint8* Destination, int64 Length);

  std::unique_ptr<IStreamDecryptor> Decryptor;
  int64 PayloadSize;
  int64 CiphertextRead = 0;
  bool bFinalized = false;
  // Decrypted bytes not yet handed out start at PendingStart; the first 1024 need no heap.
  TInlineArray<uint8, 1024> Pending;
  int32 PendingStart = 0;
  TArray<uint8> Chunk;
};

// A reader over Inner (positioned at the first ciphertext byte) that owns Inner and Decryptor
// from now on: on success both handles are emptied. Null when either is missing or PayloadSize is
// negative; the caller then keeps both.
std::unique_ptr<FEncryptedFileArchiveReader> CreateEncryptedFileArchiveReader(
    std::unique_ptr<FArchive>& Inner, std::unique_ptr<IStreamDecryptor>& Decryptor,
    int64 PayloadSize);
