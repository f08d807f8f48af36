#pragma once
// Every allocation of the object library passes through here, so that a test can
// make one fail on demand and check the result the library gives instead.

#include <cstddef>
#include <new>

// Returns a block of exactly size bytes, or null when the allocation fails.
// The caller frees it with FreeBytes.
void* AllocateBytes(std::size_t size) noexcept;
void FreeBytes(void* block) noexcept;

// Copies text into a new buffer of exactly its length + 1; null for a null text
// or when the buffer cannot be allocated. The caller frees it with FreeBytes.
char* DuplicateText(const char* text) noexcept;

// Test hook: the next `successes` allocations succeed, every later one fails
// until ResetAllocationFailure. A negative value switches failures off.
void FailAllocationsAfter(long successes) noexcept;
void ResetAllocationFailure() noexcept;

// Class-level operators for library classes. Plain `new` is deleted so that every
// creation says `new (std::nothrow)` and gets null instead of an exception.
#define VELKORA_ALLOCATED_CLASS                                                   \
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {   \
    return AllocateBytes(size);                                                   \
  }                                                                               \
  static void operator delete(void* block) noexcept { FreeBytes(block); }         \
  static void operator delete(void* block, const std::nothrow_t&) noexcept {      \
    FreeBytes(block);                                                             \
  }                                                                               \
  static void* operator new(std::size_t) = delete;                                \
  static void* operator new[](std::size_t) = delete;
