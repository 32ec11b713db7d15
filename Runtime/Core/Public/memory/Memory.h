// The process-wide memory front: every array, string buffer and object of the runtime is
// allocated through these four functions (global operator new and delete included). The first
// call that needs an allocator creates GlobalAllocator, once, whichever thread makes it.
#pragma once

#include "CoreTypes.h"

// Alignment 0 asks for the default: 16 bytes for blocks of 16 bytes or more, 8 below.
// Allocation failure is fatal, so Allocate and Reallocate never return null for a size above 0.
void* Allocate(uint64 Size, uint32 Alignment = 0);

// A null pointer allocates; a size of 0 releases the block and returns null.
void* Reallocate(void* Ptr, uint64 Size, uint32 Alignment = 0);

// A null pointer does nothing, and creates no allocator.
void Release(void* Ptr);

// The size that an allocation of Size bytes really hands out; containers size their storage by it.
// Before any allocator exists this is Size, and none is created.
uint64 FitAllocationSize(uint64 Size, uint32 Alignment = 0);
