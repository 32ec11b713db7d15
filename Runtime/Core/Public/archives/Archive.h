// FArchive: the runtime's byte stream, reading or writing, with a position, a total size and a
// sticky error flag.
#pragma once

#include <memory>

#include "CoreTypes.h"
#include "archives/CustomVersionTable.h"
#include "strings/WideString.h"

// Errors never throw: a failed step sets the error flag (RaiseError), which stays set, and callers
// test HasError after each step. Transfers after an error still run and may move data. An archive
// belongs to one thread at a time, and so does a whole forwarding chain, since RaiseError writes
// the flags of every archive in it.

// The runtime version an archive is stamped with. Nothing here reads the stamps; they travel with
// the archive so that a serializer of engine data could.
struct FEngineVersionStamp {
  uint16 Major = 0;
  uint16 Minor = 0;
  uint16 Patch = 0;
  uint32 Changelist = 0;
};

// References to engine objects. No archive here can hold one, so the types stay incomplete: they
// exist only so that the transfers below can refuse them. Further engine types have no transfers
// here at all, since nothing in this program has them.
struct FWeakObjectReference;
struct FSoftObjectPath;
struct FSoftObjectReference;
struct FLazyObjectReference;

class FArchive {
 public:
  FArchive();
  virtual ~FArchive();
  FArchive(const FArchive&) = delete;
  FArchive& operator=(const FArchive&) = delete;

  // The archive at the bottom of a forwarding chain: this one unless it forwards.
  virtual FArchive* GetInnermostArchive();
  // "FArchive" unless a derived archive names itself.
  virtual FWideString GetDisplayName() const;
  // -1 when the archive has no position or no size.
  virtual int64 GetPosition();
  virtual int64 GetTotalSize();
  // True when there is a position and it is at least the total size; never true without a
  // position.
  virtual bool IsAtEnd();

  // Created empty on first request. ResetCustomVersions marks the table for refresh; a plain
  // archive has nothing to refresh from, so the next request finds it empty.
  virtual const FCustomVersionTable& GetCustomVersions();
  virtual void SetCustomVersions(const FCustomVersionTable& Versions);
  virtual void ResetCustomVersions();

  // Clears every mode and status bit (the error flag too), restamps the versions and marks the
  // custom versions for refresh. Construction ends with it.
  virtual void ResetState();
  virtual void SetIsReading(bool bReading);
  virtual void SetIsWriting(bool bWriting);
  virtual void SetIsPersistent(bool bPersistent);
  virtual void SetPackageVersion(int32 Version);
  virtual void SetLicenseeVersion(int32 Version);
  virtual void SetEngineVersion(const FEngineVersionStamp& Version);
  virtual void SetEngineNetworkVersion(uint32 Version);
  virtual void SetProductNetworkVersion(uint32 Version);

  // Report a fatal error and end the process: only an object-aware archive may transfer these.
  virtual FArchive& SerializeWeakObjectReference(FWeakObjectReference& Value);
  virtual FArchive& SerializeSoftObjectPath(FSoftObjectPath& Value);
  virtual FArchive& SerializeSoftObjectReference(FSoftObjectReference& Value);
  virtual FArchive& SerializeLazyObjectReference(FLazyObjectReference& Value);

  // Reads Length bytes into Data or writes Length bytes from it.
  virtual void SerializeBytes(void* Data, int64 Length) = 0;
  // Transfers (BitCount + 7) / 8 bytes; when reading, the unused high bits of the last byte are
  // cleared.
  virtual void SerializeBitField(void* Data, int64 BitCount);
  // Four bytes, least significant first.
  virtual void SerializeUInt32(uint32& Value);
  // One to five bytes of 7-bit groups, least significant first, each shifted left by one with bit
  // 0 set when another byte follows (300 is 0x59 0x04). A read that finds a fifth byte still
  // asking for more raises the error flag.
  virtual void SerializePackedUInt32(uint32& Value);
  virtual void SeekTo(int64 Position);
  // True when Archive is this one, or, through a forwarding archive, the one at the bottom.
  virtual bool IsForwardingFor(const FArchive& Archive);
  // A hint that the bytes at [Offset, Offset + Size) will be read soon; true when accepted.
  virtual bool ReadAhead(int64 Offset, int64 Size);
  virtual void FlushArchive();
  // True when the archive ended without error.
  virtual bool CloseArchive();

  bool IsReading() const { return (ModeBits & ModeReading) != 0; }
  bool IsWriting() const { return (ModeBits & ModeWriting) != 0; }
  // The archive reads or writes lasting storage, such as a file.
  bool IsPersistent() const { return (ModeBits & ModePersistent) != 0; }
  bool HasError() const { return (StatusBits & StatusError) != 0; }

  // Sets the error flag of the innermost archive and of every forwarding archive in its chain, so
  // an error raised anywhere in a chain shows on all of it.
  void RaiseError();

  int32 GetPackageVersion() const { return PackageVersion; }
  int32 GetLicenseeVersion() const { return LicenseeVersion; }
  const FEngineVersionStamp& GetEngineVersion() const { return EngineVersion; }
  uint32 GetEngineNetworkVersion() const { return EngineNetworkVersion; }
  uint32 GetProductNetworkVersion() const { return ProductNetworkVersion; }

  // Fixed-size integers travel least significant byte first; a failed read leaves the value as it
  // was.
  FArchive& operator<<(int8& Value);
  FArchive& operator<<(uint8& Value);
  FArchive& operator<<(int16& Value);
  FArchive& operator<<(uint16& Value);
  FArchive& operator<<(int32& Value);
  FArchive& operator<<(uint32& Value);
  FArchive& operator<<(int64& Value);
  FArchive& operator<<(uint64& Value);

 protected:
  // Copies the mode and status bits, the version stamps and the custom versions of Other; the
  // forwarding link stays.
  void CopyStateFrom(const FArchive& Other);

 private:
  friend class FForwardingArchive;

  static constexpr uint8 ModeReading = 1u << 0;
  static constexpr uint8 ModeWriting = 1u << 1;
  static constexpr uint8 ModePersistent = 1u << 7;
  static constexpr uint8 StatusError = 1u << 0;

  void SetModeBit(uint8 Bit, bool bSet);

  uint8 ModeBits = 0;
  uint8 StatusBits = 0;
  int32 PackageVersion = 0;
  int32 LicenseeVersion = 0;
  FEngineVersionStamp EngineVersion;
  uint32 EngineNetworkVersion = 0;
  uint32 ProductNetworkVersion = 0;
  std::unique_ptr<FCustomVersionTable> CustomVersions;
  bool bCustomVersionsNeedRefresh = false;
  // The most recently made forwarding archive over this one; each forwarding archive links to the
  // one made before it.
  FArchive* NextForwarding = nullptr;
};
