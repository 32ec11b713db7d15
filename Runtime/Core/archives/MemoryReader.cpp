// The memory reader: bounded copies out of a caller's byte array.
#include "archives/MemoryReader.h"

#include <algorithm>
#include <cstring>

FMemoryReader::FMemoryReader(const TArray<uint8>& InBytes) : Bytes(InBytes) {
  SetIsReading(true);
  SetIsPersistent(false);
}

FWideString FMemoryReader::GetDisplayName() const {
  return FWideString(u"FMemoryReader");
}

int64 FMemoryReader::GetTotalSize() {
  return std::min<int64>(LimitSize, Bytes.Num());
}

void FMemoryReader::SerializeBytes(void* Data, int64 Length) {
  if (Length == 0 || HasError()) {
    return;
  }
  // Written so that no sum can overflow: the position comes from an unchecked SeekTo.
  const int64 Total = GetTotalSize();
  if (Length < 0 || Offset < 0 || Offset > Total || Length > Total - Offset) {
    RaiseError();
    return;
  }
  std::memcpy(Data, Bytes.GetData() + Offset, static_cast<size_t>(Length));
  Offset += Length;
}

bool FMemoryReader::CloseArchive() {
  return !HasError();
}
