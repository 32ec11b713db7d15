// FForwardingArchive: the base of archives that wrap another archive and pass on what they do not
// change.
#pragma once

#include <memory>

#include "archives/Archive.h"

// Starts with a copy of the inner archive's state and links itself at the front of the inner
// archive's forwarding chain, so that errors raised anywhere in the chain show on it too. Every
// operation goes to the inner archive, except ResetState and the state setters, which act on this
// archive's own state. The inner archive must outlive this one.
class FForwardingArchive : public FArchive {
 public:
  explicit FForwardingArchive(FArchive& Inner);
  // Wraps another forwarding archive; without it, that case would pick the deleted copy.
  explicit FForwardingArchive(FForwardingArchive& Inner)
      : FForwardingArchive(static_cast<FArchive&>(Inner)) {}
  ~FForwardingArchive() override;

  FArchive* GetInnermostArchive() override;
  FWideString GetDisplayName() const override;
  int64 GetPosition() override;
  int64 GetTotalSize() override;
  bool IsAtEnd() override;
  const FCustomVersionTable& GetCustomVersions() override;
  void SetCustomVersions(const FCustomVersionTable& Versions) override;
  void ResetCustomVersions() override;
  FArchive& SerializeWeakObjectReference(FWeakObjectReference& Value) override;
  FArchive& SerializeSoftObjectPath(FSoftObjectPath& Value) override;
  FArchive& SerializeSoftObjectReference(FSoftObjectReference& Value) override;
  FArchive& SerializeLazyObjectReference(FLazyObjectReference& Value) override;
  void SerializeBytes(void* Data, int64 Length) override;
  void SerializeBitField(void* Data, int64 BitCount) override;
  void SerializeUInt32(uint32& Value) override;
  void SerializePackedUInt32(uint32& Value) override;
  void SeekTo(int64 Position) override;
  bool IsForwardingFor(const FArchive& Archive) override;
  bool ReadAhead(int64 Offset, int64 Size) override;
  void FlushArchive() override;
  bool CloseArchive() override;

 protected:
  // For a derived archive that owns its inner archive: the inner archive is destroyed here, after
  // this archive has left its chain, since the walk that unlinks it starts at the inner archive.
  explicit FForwardingArchive(std::unique_ptr<FArchive> OwnedInner);

  FArchive& InnerArchive;

 private:
  std::unique_ptr<FArchive> OwnedInnerArchive;
};
