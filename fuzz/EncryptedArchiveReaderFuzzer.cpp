// The decrypting archive reader over a memory archive, with a fixed key, any payload and any
// pattern of reads. The input picks the payload size, whether a ciphertext byte or the tag is
// altered, a declared size and a stored ciphertext that may differ from the payload, and the
// read lengths. Every byte handed out must be the plaintext (a flipped ciphertext byte flips the
// same plaintext byte), reads must stay inside the declared size and the stored ciphertext, a
// read past them must raise the error flag, and the close must accept exactly the untouched
// whole payload.
#include <algorithm>
#include <cstring>
#include <memory>

#include "CryptoContext.h"
#include "EncryptedFileArchiveReader.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "archives/MemoryReader.h"

namespace {

constexpr uint8 Key[32] = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae,
                           0xf0, 0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61,
                           0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};
constexpr uint8 Iv[12] = {0xca, 0xfe, 0xba, 0xbe, 0xfa, 0xce, 0xdb, 0xad, 0xde, 0xca, 0xf8, 0x88};
constexpr int32 TagSize = 16;
constexpr int32 LargestPayload = 4500;
constexpr int32 LargestRead = 2600;
constexpr int32 MostReads = 64;

enum EFlags : uint8 {
  TamperCiphertext = 1 << 0,
  TamperTag = 1 << 1,
  DeclareFewer = 1 << 2,
  DeclareMore = 1 << 3,
  StoreFewer = 1 << 4,
  StoreMore = 1 << 5,
  TryNegativeSize = 1 << 6,
};

void Encrypt(const TArray<uint8>& Plaintext, TArray<uint8>& Ciphertext, uint8 (&Tag)[TagSize]) {
  FCryptoContext Context;
  std::unique_ptr<IStreamEncryptor> Encryptor =
      Context.CreateGcmEncryptor(FByteView(Key, 32), FByteView(Iv, 12));
  FUZZ_CHECK(Encryptor != nullptr);
  Ciphertext.SetNum(Plaintext.Num());
  int32 Written = 0;
  FUZZ_CHECK(Encryptor->Update(FByteView(Plaintext.GetData(), Plaintext.Num()),
                               FByteView(Ciphertext.GetData(), Ciphertext.Num()),
                               Written) == ECryptoResult::Success);
  FUZZ_CHECK(Written == Plaintext.Num());
  FUZZ_CHECK(Encryptor->Finalize(FByteView(), Written) == ECryptoResult::Success);
  FUZZ_CHECK(Encryptor->GenerateAuthTag(FByteView(Tag, TagSize), Written) ==
             ECryptoResult::Success);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FFuzzInput Input(Data, Size);
  const uint8 Flags = Input.TakeByte();
  const int32 PayloadSize = Input.TakeUInt16() % (LargestPayload + 1);
  const uint8 PatternSeed = Input.TakeByte();
  const int32 PrefixSize = Input.TakeByte() % 64;
  const int32 DeclaredDelta = Input.TakeUInt16();
  const int32 StoredDelta = Input.TakeUInt16();
  const int32 TamperIndex = Input.TakeUInt16();
  const uint8 TamperMask = Input.TakeByte() | 1;

  TArray<uint8> Plaintext;
  for (int32 Index = 0; Index < PayloadSize; ++Index) {
    Plaintext.Add(static_cast<uint8>(Index * 131 + PatternSeed + Index / 251));
  }
  TArray<uint8> Ciphertext;
  uint8 Tag[TagSize];
  Encrypt(Plaintext, Ciphertext, Tag);

  // The bytes the reader will see: the altered ciphertext, cut short or followed by stray bytes.
  TArray<uint8> Altered(Ciphertext);
  const bool bCiphertextTampered = (Flags & TamperCiphertext) != 0 && PayloadSize > 0;
  if (bCiphertextTampered) {
    Altered[TamperIndex % PayloadSize] ^= TamperMask;
  }
  if ((Flags & TamperTag) != 0) {
    Tag[TamperIndex % TagSize] ^= TamperMask;
  }
  int32 StoredSize = PayloadSize;
  if ((Flags & StoreFewer) != 0) {
    StoredSize -= StoredDelta % (PayloadSize + 1);
  } else if ((Flags & StoreMore) != 0) {
    StoredSize += StoredDelta % 100;
  }
  int64 DeclaredSize = PayloadSize;
  if ((Flags & DeclareFewer) != 0) {
    DeclaredSize -= DeclaredDelta % (PayloadSize + 1);
  } else if ((Flags & DeclareMore) != 0) {
    DeclaredSize += DeclaredDelta % 2000;
  }

  TArray<uint8> FileBytes;
  for (int32 Index = 0; Index < PrefixSize; ++Index) {
    FileBytes.Add(static_cast<uint8>(0xA5 ^ Index));
  }
  FileBytes.Append(Altered.GetData(), std::min(StoredSize, PayloadSize));
  for (int32 Index = PayloadSize; Index < StoredSize; ++Index) {
    FileBytes.Add(static_cast<uint8>(Index ^ 0x5A));
  }

  FCryptoContext Context;
  std::unique_ptr<IStreamDecryptor> Decryptor =
      Context.CreateGcmDecryptor(FByteView(Key, 32), FByteView(Iv, 12), FByteView(Tag, TagSize));
  FUZZ_CHECK(Decryptor != nullptr);
  std::unique_ptr<FArchive> Inner = std::make_unique<FMemoryReader>(FileBytes);
  Inner->SeekTo(PrefixSize);
  if ((Flags & TryNegativeSize) != 0) {
    FUZZ_CHECK(CreateEncryptedFileArchiveReader(Inner, Decryptor, -1 - DeclaredDelta) == nullptr);
    FUZZ_CHECK(Inner != nullptr && Decryptor != nullptr);
  }
  std::unique_ptr<FEncryptedFileArchiveReader> Reader =
      CreateEncryptedFileArchiveReader(Inner, Decryptor, DeclaredSize);
  FUZZ_CHECK(Reader != nullptr && Inner == nullptr && Decryptor == nullptr);
  FUZZ_CHECK(Reader->GetTotalSize() == DeclaredSize);

  // The ciphertext the reader may consume: bounded by the declared size and by the stored bytes.
  const int64 Available = std::min<int64>(DeclaredSize, StoredSize);
  int64 HandedOut = 0;
  bool bReadPastEnd = false;
  for (int32 Reads = 0; Reads < MostReads && !Input.IsEmpty(); ++Reads) {
    const int32 Length = Input.TakeUInt16() % (LargestRead + 1);
    // Exactly the length asked for, so that AddressSanitizer sees a byte written past it.
    std::unique_ptr<uint8[]> Destination(new uint8[Length]);
    Reader->SerializeBytes(Destination.get(), Length);
    if (bReadPastEnd) {
      FUZZ_CHECK(Reader->HasError());
      continue;
    }
    if (HandedOut + Length > Available) {
      FUZZ_CHECK(Reader->HasError());
      bReadPastEnd = true;
      continue;
    }
    FUZZ_CHECK(!Reader->HasError());
    for (int32 Index = 0; Index < Length; ++Index) {
      const int64 At = HandedOut + Index;
      if (At < PayloadSize) {
        FUZZ_CHECK(Destination[Index] == (Plaintext[At] ^ Ciphertext[At] ^ Altered[At]));
      }
    }
    HandedOut += Length;
    // Decrypted ahead of the caller, perhaps, but never past what may be consumed.
    const int64 Consumed = Reader->GetPosition() - PrefixSize;
    FUZZ_CHECK(Consumed >= HandedOut && Consumed <= Available);
  }

  const int64 Consumed = Reader->GetPosition() - PrefixSize;
  FUZZ_CHECK(Consumed >= 0 && Consumed <= Available);
  // Only the whole, untouched payload authenticates.
  const bool bIntact =
      !bReadPastEnd && Consumed == PayloadSize && !bCiphertextTampered && (Flags & TamperTag) == 0;
  FUZZ_CHECK(Reader->CloseArchive() == bIntact);
  return 0;
}
