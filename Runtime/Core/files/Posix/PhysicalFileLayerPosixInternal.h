// The way the POSIX physical layer opens a folder below another, visible to its tests.
#pragma once

#include "containers/Array.h"
#include "strings/WideString.h"

// Opens (O_PATH) the folder reached from the folder open as Folder through Names, following no
// link anywhere and never stepping out of Folder; an empty list opens Folder again. With
// bTryBeneathCall the whole way is one openat2 call where the kernel allows it (a sandbox may
// not), otherwise one openat per name. -1 on failure, with errno ELOOP when a name was a link.
int OpenFolderBeneath(int Folder, const TArray<FWideString>& Names, bool bTryBeneathCall);
