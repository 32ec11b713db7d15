// Reading the Vornhold header field by field, each field checked as soon as it arrives.
#include "VornholdFileHeader.h"

#include "StorageFileMessagesInternal.h"
#include "archives/Archive.h"

namespace {
constexpr int32 VornholdHeaderSize = 44;

// True when the step may go on: no error, and when reading, bFailed is false (else the error is
// raised here).
bool PassStep(FArchive& Ar, bool bFailed) {
  if (Ar.HasError()) {
    return false;
  }
  if (Ar.IsReading() && bFailed) {
    Ar.RaiseError();
    return false;
  }
  return true;
}
}  // namespace

int32 GetVornholdHeaderSize() {
  return VornholdHeaderSize;
}

FArchive& SerializeVornholdHeader(FArchive& Ar, FVornholdFileHeader& Header) {
  Ar << Header.Magic;
  if (!PassStep(Ar, Ar.IsAtEnd() || Header.Magic != VornholdFileMagic)) {
    return Ar;
  }
  // Signed on purpose: negative versions pass.
  Ar << Header.Version;
  if (!PassStep(Ar, Ar.IsAtEnd() || Header.Version > VornholdFileVersion)) {
    return Ar;
  }
  Ar.SerializeBytes(Header.IV, sizeof(Header.IV));
  if (!PassStep(Ar, Ar.IsAtEnd())) {
    return Ar;
  }
  Ar.SerializeBytes(Header.AuthTag, sizeof(Header.AuthTag));
  if (!PassStep(Ar, Ar.IsAtEnd())) {
    return Ar;
  }
  Ar << Header.PayloadSize;
  PassStep(Ar, Ar.IsAtEnd() && Header.PayloadSize != 0);
  return Ar;
}

const char* GetVornholdReadFailureMessage(const FVornholdFileHeader& Header) {
  if (Header.Magic != VornholdFileMagic) {
    return WrongMagicMessage;
  }
  if (static_cast<uint16>(Header.Version) > static_cast<uint16>(VornholdFileVersion)) {
    return VersionMismatchMessage;
  }
  return InputErrorMessage;
}
