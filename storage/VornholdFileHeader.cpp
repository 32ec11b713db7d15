// Reading the Vornhold header field by field, each field checked as soon as it arrives.
#include "VornholdFileHeader.h"

#include "StorageFileHeaderInternal.h"
#include "archives/Archive.h"

namespace {
constexpr int32 VornholdHeaderSize = 44;
}  // namespace

int32 GetVornholdHeaderSize() {
  return VornholdHeaderSize;
}

FArchive& SerializeVornholdHeader(FArchive& Ar, FVornholdFileHeader& Header) {
  Ar << Header.Magic;
  // A wrong magic fails this step, and so does input that ends right after any field before the
  // payload size; PassHeaderStep raises the error only when the archive reads.
  if (!PassHeaderStep(Ar, Ar.IsAtEnd() || Header.Magic != VornholdFileMagic)) {
    return Ar;
  }
  // Signed on purpose: negative versions pass.
  Ar << Header.Version;
  if (!PassHeaderStep(Ar, Ar.IsAtEnd() || Header.Version > VornholdFileVersion)) {
    return Ar;
  }
  Ar.SerializeBytes(Header.IV, sizeof(Header.IV));
  if (!PassHeaderStep(Ar, Ar.IsAtEnd())) {
    return Ar;
  }
  Ar.SerializeBytes(Header.AuthTag, sizeof(Header.AuthTag));
  if (!PassHeaderStep(Ar, Ar.IsAtEnd())) {
    return Ar;
  }
  Ar << Header.PayloadSize;
  // Only the payload size may end the input, and only when it is zero. A header that ends here
  // with PayloadSize 0 passes, and one with 16 fails.
  PassHeaderStep(Ar, Ar.IsAtEnd() && Header.PayloadSize != 0);
  return Ar;
}

EStorageHeaderFault ReadVornholdHeader(FArchive& Ar, FVornholdFileHeader& Header) {
  // The header starts from the expected magic and version, so a field that is never read cannot be
  // blamed. Input that stops inside the magic keeps the expected value and comes back as
  // InputError.
  Header = FVornholdFileHeader{.Magic = VornholdFileMagic, .Version = VornholdFileVersion};
  SerializeVornholdHeader(Ar, Header);
  if (!Ar.HasError()) {
    return EStorageHeaderFault::None;
  }
  if (Header.Magic != VornholdFileMagic) {
    return EStorageHeaderFault::WrongMagic;
  }
  if (static_cast<uint16>(Header.Version) > static_cast<uint16>(VornholdFileVersion)) {
    return EStorageHeaderFault::VersionMismatch;
  }
  return EStorageHeaderFault::InputError;
}
