#pragma once

// A test program's allocator that fails the allocation it is told to: operator new throws
// std::bad_alloc, and malloc, calloc and realloc return null (for the C libraries). Every thread
// counts. Linking failing_allocator.cpp into a program replaces its allocator.
namespace rlx::allocation {

// Fails the k-th allocation from now on (k = 1: the next one), once.
void FailAllocation(long k);

// Stops counting; whether the failure was dealt.
bool Disarm();

// Whether the C allocation functions are replaced too. Under a sanitizer, which brings its own
// allocator, only operator new is.
bool CAllocationsFail();

}  // namespace rlx::allocation
