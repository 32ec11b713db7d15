// The forwarding archive base: chain linking, and everything else passed through.
#include "archives/ForwardingArchive.h"

#include <utility>

// Takes the inner archive's state once, then splices itself in right after Inner: whatever Inner
// linked to becomes this archive's next link. Two wrappers built on the same inner archive end up
// linked as Inner, then the second, then the first.
FForwardingArchive::FForwardingArchive(FArchive& Inner) : InnerArchive(Inner) {
  CopyStateFrom(Inner);
  NextForwarding = Inner.NextForwarding;
  Inner.NextForwarding = this;
}

// Links against the inner archive through the delegating constructor first, so the unique_ptr is
// moved only after *OwnedInner has been used.
FForwardingArchive::FForwardingArchive(std::unique_ptr<FArchive> OwnedInner)
    : FForwardingArchive(*OwnedInner) {
  OwnedInnerArchive = std::move(OwnedInner);
}

// Walks the chain from the inner archive to the link that points here and bridges over it. The
// owned inner archive is released only after this, since the walk starts at InnerArchive. When no
// link points here, the chain is left unchanged.
FForwardingArchive::~FForwardingArchive() {
  for (FArchive* Link = &InnerArchive; Link; Link = Link->NextForwarding) {
    if (Link->NextForwarding == this) {
      Link->NextForwarding = NextForwarding;
      break;
    }
  }
  NextForwarding = nullptr;
  OwnedInnerArchive.reset();
}

// Delegates down the chain, so a stack of wrappers reports the bottom archive rather than any
// wrapper.
FArchive* FForwardingArchive::GetInnermostArchive() {
  return InnerArchive.GetInnermostArchive();
}

FWideString FForwardingArchive::GetDisplayName() const {
  return InnerArchive.GetDisplayName();
}

int64 FForwardingArchive::GetPosition() {
  return InnerArchive.GetPosition();
}

int64 FForwardingArchive::GetTotalSize() {
  return InnerArchive.GetTotalSize();
}

bool FForwardingArchive::IsAtEnd() {
  return InnerArchive.IsAtEnd();
}

// The table belongs to the inner archive, so versions set through one wrapper are seen through all
// of them.
const FCustomVersionTable& FForwardingArchive::GetCustomVersions() {
  return InnerArchive.GetCustomVersions();
}

void FForwardingArchive::SetCustomVersions(const FCustomVersionTable& Versions) {
  InnerArchive.SetCustomVersions(Versions);
}

void FForwardingArchive::ResetCustomVersions() {
  InnerArchive.ResetCustomVersions();
}

FArchive& FForwardingArchive::SerializeWeakObjectReference(FWeakObjectReference& Value) {
  return InnerArchive.SerializeWeakObjectReference(Value);
}

FArchive& FForwardingArchive::SerializeSoftObjectPath(FSoftObjectPath& Value) {
  return InnerArchive.SerializeSoftObjectPath(Value);
}

FArchive& FForwardingArchive::SerializeSoftObjectReference(FSoftObjectReference& Value) {
  return InnerArchive.SerializeSoftObjectReference(Value);
}

FArchive& FForwardingArchive::SerializeLazyObjectReference(FLazyObjectReference& Value) {
  return InnerArchive.SerializeLazyObjectReference(Value);
}

// Reads and writes go straight to the inner archive, so position, seeks and size are all the inner
// archive's.
void FForwardingArchive::SerializeBytes(void* Data, int64 Length) {
  InnerArchive.SerializeBytes(Data, Length);
}

void FForwardingArchive::SerializeBitField(void* Data, int64 BitCount) {
  InnerArchive.SerializeBitField(Data, BitCount);
}

void FForwardingArchive::SerializeUInt32(uint32& Value) {
  InnerArchive.SerializeUInt32(Value);
}

void FForwardingArchive::SerializePackedUInt32(uint32& Value) {
  InnerArchive.SerializePackedUInt32(Value);
}

void FForwardingArchive::SeekTo(int64 Position) {
  InnerArchive.SeekTo(Position);
}

bool FForwardingArchive::IsForwardingFor(const FArchive& Archive) {
  return InnerArchive.IsForwardingFor(Archive);
}

bool FForwardingArchive::ReadAhead(int64 Offset, int64 Size) {
  return InnerArchive.ReadAhead(Offset, Size);
}

void FForwardingArchive::FlushArchive() {
  InnerArchive.FlushArchive();
}

// Closes the inner archive only; this wrapper stays linked until it is destroyed.
bool FForwardingArchive::CloseArchive() {
  return InnerArchive.CloseArchive();
}
