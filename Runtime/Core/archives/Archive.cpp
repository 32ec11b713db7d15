// The archive base: state, the defaults derived archives inherit, and the integer transfers.
#include "archives/Archive.h"

#include <type_traits>

#include "FatalError.h"

namespace {
// The stamps of this runtime. Nothing reads them back; they only have to be stable.
constexpr int32 RuntimePackageVersion = 520;
constexpr int32 RuntimeLicenseeVersion = 0;
constexpr FEngineVersionStamp RuntimeEngineVersion = {1, 0, 0, 0};
constexpr uint32 RuntimeEngineNetworkVersion = 1;
constexpr uint32 RuntimeProductNetworkVersion = 0;

// Goes through byte buffers rather than the integer's memory so the order on the wire does not
// depend on the host's.
template <typename T>
void SerializeLittleEndian(FArchive& Ar, T& Value) {
  using U = std::make_unsigned_t<T>;
  uint8 Bytes[sizeof(T)];
  // Working in the unsigned type makes each right shift logical. An int16 of -2 becomes 0xFFFE and
  // goes out as the bytes FE FF.
  U Bits = static_cast<U>(Value);
  for (uint32 Index = 0; Index < sizeof(T); ++Index) {
    Bytes[Index] = static_cast<uint8>(Bits >> (8 * Index));
  }
  Ar.SerializeBytes(Bytes, sizeof(T));
  if (Ar.IsReading()) {
    Bits = 0;
    for (uint32 Index = 0; Index < sizeof(T); ++Index) {
      // Byte Index goes back to bits 8*Index, so FE FF rebuild 0xFFFE, which converts back to -2.
      Bits = static_cast<U>(Bits | static_cast<U>(static_cast<U>(Bytes[Index]) << (8 * Index)));
    }
    Value = static_cast<T>(Bits);
  }
}
}  // namespace

// Starts with no mode or status bits and the runtime's own version stamps.
FArchive::FArchive() {
  ResetState();
}

FArchive::~FArchive() = default;

// The base archive forwards to nothing, so RaiseError's walk starts at this archive itself.
FArchive* FArchive::GetInnermostArchive() {
  return this;
}

FWideString FArchive::GetDisplayName() const {
  return FWideString(u"FArchive");
}

// -1 means the position is unknown. IsAtEnd then never reports the end.
int64 FArchive::GetPosition() {
  return -1;
}

int64 FArchive::GetTotalSize() {
  return -1;
}

// Position -1 gives false. A known position at or past the total size gives true.
bool FArchive::IsAtEnd() {
  const int64 Position = GetPosition();
  return Position != -1 && Position >= GetTotalSize();
}

// The table is made on first use. A reset requested by ResetCustomVersions empties it only here,
// and reading clears that request.
const FCustomVersionTable& FArchive::GetCustomVersions() {
  if (!CustomVersions) {
    CustomVersions = std::make_unique<FCustomVersionTable>();
  } else if (bCustomVersionsNeedRefresh) {
    CustomVersions->Empty();
  }
  bCustomVersionsNeedRefresh = false;
  return *CustomVersions;
}

// Setting a table also drops any reset that is still pending.
void FArchive::SetCustomVersions(const FCustomVersionTable& Versions) {
  if (!CustomVersions) {
    CustomVersions = std::make_unique<FCustomVersionTable>(Versions);
  } else {
    *CustomVersions = Versions;
  }
  bCustomVersionsNeedRefresh = false;
}

void FArchive::ResetCustomVersions() {
  bCustomVersionsNeedRefresh = true;
}

// Custom versions are only marked for emptying; GetCustomVersions empties them later.
void FArchive::ResetState() {
  ModeBits = 0;
  StatusBits = 0;
  PackageVersion = RuntimePackageVersion;
  LicenseeVersion = RuntimeLicenseeVersion;
  EngineVersion = RuntimeEngineVersion;
  EngineNetworkVersion = RuntimeEngineNetworkVersion;
  ProductNetworkVersion = RuntimeProductNetworkVersion;
  ResetCustomVersions();
}

// Bit is a mask. Clearing 0b100 from ModeBits 0b101 leaves 0b001.
void FArchive::SetModeBit(uint8 Bit, bool bSet) {
  ModeBits = static_cast<uint8>(bSet ? (ModeBits | Bit) : (ModeBits & ~Bit));
}

void FArchive::SetIsReading(bool bReading) {
  SetModeBit(ModeReading, bReading);
}

void FArchive::SetIsWriting(bool bWriting) {
  SetModeBit(ModeWriting, bWriting);
}

void FArchive::SetIsPersistent(bool bPersistent) {
  SetModeBit(ModePersistent, bPersistent);
}

void FArchive::SetPackageVersion(int32 Version) {
  PackageVersion = Version;
}

void FArchive::SetLicenseeVersion(int32 Version) {
  LicenseeVersion = Version;
}

void FArchive::SetEngineVersion(const FEngineVersionStamp& Version) {
  EngineVersion = Version;
}

void FArchive::SetEngineNetworkVersion(uint32 Version) {
  EngineNetworkVersion = Version;
}

void FArchive::SetProductNetworkVersion(uint32 Version) {
  ProductNetworkVersion = Version;
}

// Object references need an archive that knows objects, so the base archive reports a fatal error
// for each of these four kinds.
FArchive& FArchive::SerializeWeakObjectReference(FWeakObjectReference&) {
  ReportFatalError(__FILE__, __LINE__, "%s",
                   "FArchive does not support weak object reference serialization. Use an "
                   "object-aware archive instead.");
}

FArchive& FArchive::SerializeSoftObjectPath(FSoftObjectPath&) {
  ReportFatalError(__FILE__, __LINE__, "%s",
                   "FArchive does not support soft object path serialization. Use an "
                   "object-aware archive instead.");
}

FArchive& FArchive::SerializeSoftObjectReference(FSoftObjectReference&) {
  ReportFatalError(__FILE__, __LINE__, "%s",
                   "FArchive does not support soft object reference serialization. Use an "
                   "object-aware archive instead.");
}

FArchive& FArchive::SerializeLazyObjectReference(FLazyObjectReference&) {
  ReportFatalError(__FILE__, __LINE__, "%s",
                   "FArchive does not support lazy object reference serialization. Use an "
                   "object-aware archive instead.");
}

// BitCount is rounded up to whole bytes: 13 bits move 2 bytes. On reading, the 3 unused high bits
// of byte 1 are cleared with the mask 0x1F.
void FArchive::SerializeBitField(void* Data, int64 BitCount) {
  SerializeBytes(Data, (BitCount + 7) / 8);
  if (IsReading() && BitCount > 0 && BitCount % 8 != 0) {
    static_cast<uint8*>(Data)[BitCount / 8] &= static_cast<uint8>((1u << (BitCount % 8)) - 1);
  }
}

// Uses the fixed 4-byte little-endian form, not the packed one.
void FArchive::SerializeUInt32(uint32& Value) {
  *this << Value;
}

// Each byte holds 7 value bits above a continue flag in bit 0, lowest group first. 300 is written
// as 0x59 (group 0x2C, flag set), then 0x04 (group 2, no flag). 0 is written as the single byte
// 0x00.
void FArchive::SerializePackedUInt32(uint32& Value) {
  if (!IsReading()) {
    uint32 Remaining = Value;
    bool bMore = true;
    while (bMore) {
      uint8 Byte = static_cast<uint8>((Remaining & 0x7F) << 1);
      Remaining >>= 7;
      bMore = Remaining != 0;
      Byte = static_cast<uint8>(Byte | (bMore ? 1 : 0));
      SerializeBytes(&Byte, 1);
    }
    return;
  }

  // 32 bits take at most five groups; a longer run is corrupt, and following it would shift
  // past the value's width.
  constexpr int32 MaxBytes = 5;
  Value = 0;
  for (int32 Index = 0; Index < MaxBytes; ++Index) {
    uint8 Byte = 0;  // stays 0, which ends the value, when the read fails
    SerializeBytes(&Byte, 1);
    // Reading 0x59 then 0x04 gives 0x2C plus 2 << 7, which is 300. In a fifth group, bits that
    // shift past bit 31 are lost.
    Value |= static_cast<uint32>(Byte >> 1) << (7 * Index);
    if ((Byte & 1) == 0) {
      return;
    }
  }
  // Five bytes that all carried the flag are treated as corrupt. Value keeps the bits gathered so
  // far.
  RaiseError();
}

// The base archive cannot seek, so this does nothing.
void FArchive::SeekTo(int64) {}

bool FArchive::IsForwardingFor(const FArchive& Archive) {
  return &Archive == this;
}

// There is nothing to prefetch, so the call reports success.
bool FArchive::ReadAhead(int64, int64) {
  return true;
}

void FArchive::FlushArchive() {}

// Closing reports whether no error was raised on this archive.
bool FArchive::CloseArchive() {
  return !HasError();
}

// The error flag is set on the innermost archive and on every archive reached from it through
// NextForwarding.
void FArchive::RaiseError() {
  FArchive* Innermost = GetInnermostArchive();
  for (FArchive* Link = Innermost; Link; Link = Link->NextForwarding) {
    Link->StatusBits |= StatusError;
  }
}

// The custom version table is copied, so the two archives never share one. A pending reset is
// copied as well.
void FArchive::CopyStateFrom(const FArchive& Other) {
  ModeBits = Other.ModeBits;
  StatusBits = Other.StatusBits;
  PackageVersion = Other.PackageVersion;
  LicenseeVersion = Other.LicenseeVersion;
  EngineVersion = Other.EngineVersion;
  EngineNetworkVersion = Other.EngineNetworkVersion;
  ProductNetworkVersion = Other.ProductNetworkVersion;
  if (Other.CustomVersions) {
    CustomVersions = std::make_unique<FCustomVersionTable>(*Other.CustomVersions);
  } else {
    CustomVersions.reset();
  }
  bCustomVersionsNeedRefresh = Other.bCustomVersionsNeedRefresh;
}

// Every integer operator goes through the same byte-order helper. A uint32 of 0x01020304 travels
// as 04 03 02 01.
FArchive& FArchive::operator<<(int8& Value) {
  SerializeLittleEndian(*this, Value);
  return *this;
}

FArchive& FArchive::operator<<(uint8& Value) {
  SerializeLittleEndian(*this, Value);
  return *this;
}

FArchive& FArchive::operator<<(int16& Value) {
  SerializeLittleEndian(*this, Value);
  return *this;
}

FArchive& FArchive::operator<<(uint16& Value) {
  SerializeLittleEndian(*this, Value);
  return *this;
}

FArchive& FArchive::operator<<(int32& Value) {
  SerializeLittleEndian(*this, Value);
  return *this;
}

FArchive& FArchive::operator<<(uint32& Value) {
  SerializeLittleEndian(*this, Value);
  return *this;
}

FArchive& FArchive::operator<<(int64& Value) {
  SerializeLittleEndian(*this, Value);
  return *this;
}

FArchive& FArchive::operator<<(uint64& Value) {
  SerializeLittleEndian(*this, Value);
  return *this;
}
