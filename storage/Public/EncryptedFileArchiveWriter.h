// FEncryptedFileArchiveWriter: an archive that encrypts with AES-GCM what is written to it and
// passes the ciphertext to the inner archive.
#pragma once

#include <memory>

#include "CoreTypes.h"
#include "StreamEncryptor.h"
#include "archives/ForwardingArchive.h"
#include "containers/Array.h"

// A failed encryption step raises the error flag; a failed write shows on the inner archive.
// Position, seek, flush and display name pass through to the inner archive.
class FEncryptedFileArchiveWriter final : public FForwardingArchive {
 public:
  // Destroys the encryptor, then the inner archive. Does not finalise: without FinalizeEncryption
  // or CloseArchive there is no tag.
  ~FEncryptedFileArchiveWriter() override;

  void SerializeBytes(void* Data, int64 Length) override;
  // The integer transfers go through SerializeBytes, so they are encrypted too.
  void SerializeBitField(void* Data, int64 BitCount) override;
  void SerializeUInt32(uint32& Value) override;
  void SerializePackedUInt32(uint32& Value) override;
  // Encrypts Length bytes where they lie, for the caller to hand to the inner archive itself (the
  // ciphertext of GCM is as long as the plaintext); the stream is the same as through
  // SerializeBytes. False, with the error flag raised, when the encryptor refuses.
  bool EncryptInPlace(uint8* Data, int64 Length);
  // Finalises if not yet done (its result is not looked at), then closes the inner archive.
  bool CloseArchive() override;

  // False when already finalised, after an error, or when the encryptor refuses; writes after it
  // fail and raise the error flag.
  bool FinalizeEncryption();
  int32 GetTagLength() const;
  // Writes the tag into the first GetTagLength bytes of Tag, which must be sized before the call.
  // False before FinalizeEncryption or when Tag is too short.
  bool ProduceAuthTag(TArray<uint8>& Tag);
  // Still owned by the writer; the storage header is written through it directly.
  FArchive* GetInnerArchive() { return &InnerArchive; }

 private:
  friend std::unique_ptr<FEncryptedFileArchiveWriter> CreateEncryptedFileArchiveWriter(
      std::unique_ptr<FArchive>& Inner, std::unique_ptr<IStreamEncryptor>& Encryptor);

  FEncryptedFileArchiveWriter(std::unique_ptr<FArchive> Inner,
                              std::unique_ptr<IStreamEncryptor> InEncryptor);

  std::unique_ptr<IStreamEncryptor> Encryptor;
  bool bFinalized = false;
  TArray<uint8> Output;
};

// A writer that owns Inner and Encryptor from now on: on success both handles are emptied. Null
// when either is missing; the caller then keeps both.
std::unique_ptr<FEncryptedFileArchiveWriter> CreateEncryptedFileArchiveWriter(
    std::unique_ptr<FArchive>& Inner, std::unique_ptr<IStreamEncryptor>& Encryptor);
