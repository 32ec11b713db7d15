// The one table from header faults to the messages the decryptions print.
#include "HeaderFaultMessageInternal.h"

#include <iterator>

namespace {

struct FHeaderFaultMessage {
  EStorageHeaderFault Fault;
  const char* Message;
};

constexpr FHeaderFaultMessage HeaderFaultMessages[] = {
    {EStorageHeaderFault::None, nullptr},
    {EStorageHeaderFault::WrongMagic,
     "Error: Reading file with wrong magic number (possibly corrupted data).\n"},
    {EStorageHeaderFault::WrongHeaderSize,
     "Error: Reading file with wrong header size (possibly corrupted data).\n"},
    {EStorageHeaderFault::VersionMismatch,
     "Error: file version mismatch. Update decryption tool to latest version.\n"},
    {EStorageHeaderFault::InputError, "Error: Input error while reading file.\n"},
};

// Rows stand in the order of the enumeration, so a fault is its own row index.
constexpr bool RowsFollowTheFaults() {
  for (int Index = 0; Index < static_cast<int>(std::size(HeaderFaultMessages)); ++Index) {
    if (static_cast<int>(HeaderFaultMessages[Index].Fault) != Index) {
      return false;
    }
  }
  return true;
}
static_assert(RowsFollowTheFaults());
static_assert(std::size(HeaderFaultMessages) ==
              static_cast<size_t>(EStorageHeaderFault::InputError) + 1);

}  // namespace

const char* GetHeaderFaultMessage(EStorageHeaderFault Fault) {
  return HeaderFaultMessages[static_cast<size_t>(Fault)].Message;
}
