// The memory writer: copies into a caller's byte array, growing it.
#include "archives/MemoryWriter.h"

#include <cstring>
#include <limits>

FMemoryWriter::FMemoryWriter(TArray<uint8>& InBytes) : Bytes(InBytes) {
  SetIsWriting(true);
  SetIsPersistent(false);
}

FWideString FMemoryWriter::GetDisplayName() const {
  return FWideString(u"FMemoryWriter");
}

void FMemoryWriter::SerializeBytes(void* Data, int64 Length) {
  if (Length == 0 || HasError()) {
    return;
  }
  // Counts are capped at the int32 range of the array, and the checks subtract from the cap so
  // that Offset + Length cannot overflow. For example, Offset 2147483000 with Length 1000 exceeds
  // the remaining 647 and raises an error.
  constexpr int64 MaxCount = std::numeric_limits<int32>::max();
  if (Length < 0 || Offset < 0 || Offset > MaxCount || Length > MaxCount - Offset) {
    RaiseError();
    return;
  }
  const int32 End = static_cast<int32>(Offset + Length);
  // Grows the array to End when the write runs past it, as after a seek beyond the current size.
  // Offset then lands just past the written bytes.
  if (End > Bytes.Num()) {
    Bytes.SetNum(End, false);
  }
  std::memcpy(Bytes.GetData() + Offset, Data, static_cast<size_t>(Length));
  Offset = End;
}
