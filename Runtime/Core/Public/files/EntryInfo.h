// FEntryInfo: what the file layer knows about one file or folder.
#pragma once

#include "CoreTypes.h"
#include "files/DateTicks.h"

// An absent entry has every time unknown, Size -1 and no flag set.
struct FEntryInfo {
  FDateTicks CreatedAt;
  FDateTicks AccessedAt;
  FDateTicks ModifiedAt;
  // -1 for a folder or an absent entry.
  int64 Size = -1;
  // Who may use the entry, where the system keeps it that way: the permission bits (set-id and
  // sticky bits included) and the owning user and group; 0 elsewhere.
  uint32 Permissions = 0;
  uint32 OwnerId = 0;
  uint32 GroupId = 0;
  // The system's attribute bits where it keeps them (Windows: read-only, hidden, system, archive
  // and the like); 0 elsewhere.
  uint32 Attributes = 0;
  uint8 bIsFolder : 1 = 0;
  uint8 bIsReadOnly : 1 = 0;
  uint8 bIsValid : 1 = 0;
  // The entry itself is a symbolic link (a reparse point on Windows). Where the system follows
  // links (POSIX) the fields above describe what it points to, or the link itself when that
  // cannot be reached; on Windows they describe the link.
  uint8 bIsLink : 1 = 0;
};
