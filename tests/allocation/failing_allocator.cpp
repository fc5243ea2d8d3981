#include "failing_allocator.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define RLX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RLX_SANITIZED 1
#endif
#endif

#ifndef RLX_SANITIZED
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}
#endif

namespace rlx::allocation {
namespace {

std::atomic<bool> armed{false};
std::atomic<long> counted{0};
std::atomic<long> target{0};
std::atomic<bool> dealt{false};

bool ThisOneFails() {
  if (!armed.load(std::memory_order_relaxed)) return false;
  if (counted.fetch_add(1) + 1 != target.load()) return false;
  dealt = true;
  return true;
}

#ifdef RLX_SANITIZED
void* Take(size_t size) { return std::malloc(size); }
void* TakeAligned(size_t alignment, size_t size) { return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment); }
void Give(void* block) { std::free(block); }
#else
void* Take(size_t size) { return __libc_malloc(size); }
void* TakeAligned(size_t alignment, size_t size) { return __libc_memalign(alignment, size); }
void Give(void* block) { __libc_free(block); }
#endif

void* New(size_t size) {
  if (ThisOneFails()) throw std::bad_alloc();
  void* block = Take(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* NewAligned(size_t size, std::align_val_t alignment) {
  if (ThisOneFails()) throw std::bad_alloc();
  void* block = TakeAligned(static_cast<size_t>(alignment), size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void FailAllocation(long k) {
  dealt = false;
  counted = 0;
  target = k;
  armed = true;
}

bool Disarm() {
  armed = false;
  return dealt;
}

bool CAllocationsFail() {
#ifdef RLX_SANITIZED
  return false;
#else
  return true;
#endif
}

}  // namespace rlx::allocation

using rlx::allocation::New;
using rlx::allocation::NewAligned;

void* operator new(size_t size) { return New(size); }
void* operator new[](size_t size) { return New(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return New(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(size_t size, std::align_val_t alignment) { return NewAligned(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return NewAligned(size, alignment); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return NewAligned(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  return operator new(size, alignment, tag);
}
void operator delete(void* block) noexcept { rlx::allocation::Give(block); }
void operator delete[](void* block) noexcept { rlx::allocation::Give(block); }
void operator delete(void* block, size_t) noexcept { rlx::allocation::Give(block); }
void operator delete[](void* block, size_t) noexcept { rlx::allocation::Give(block); }
void operator delete(void* block, std::align_val_t) noexcept { rlx::allocation::Give(block); }
void operator delete[](void* block, std::align_val_t) noexcept { rlx::allocation::Give(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { rlx::allocation::Give(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { rlx::allocation::Give(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { rlx::allocation::Give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { rlx::allocation::Give(block); }

#ifndef RLX_SANITIZED
// The C libraries (libzip, zlib, the C library's own) allocate here.
extern "C" {
void* malloc(size_t size) {
  if (rlx::allocation::ThisOneFails()) return errno = ENOMEM, nullptr;
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  if (rlx::allocation::ThisOneFails()) return errno = ENOMEM, nullptr;
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  if (size != 0 && rlx::allocation::ThisOneFails()) return errno = ENOMEM, nullptr;
  return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}
#endif
