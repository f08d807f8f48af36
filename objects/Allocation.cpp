#include "objects/Allocation.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
// -1: no failures; otherwise the number of allocations that still succeed.
std::atomic<long> allowedAllocations{-1};

bool AllocationMayProceed() noexcept {
  long allowed = allowedAllocations.load(std::memory_order_relaxed);
  while (allowed >= 0) {
    if (allowed == 0) return false;
    if (allowedAllocations.compare_exchange_weak(allowed, allowed - 1, std::memory_order_relaxed))
      return true;
  }
  return true;
}
}  // namespace

void* AllocateBytes(std::size_t size) noexcept {
  if (!AllocationMayProceed()) return nullptr;
  // malloc(0) may give null; a zero-sized request still needs a distinct block.
  return std::malloc(size == 0 ? 1 : size);
}

void FreeBytes(void* block) noexcept { std::free(block); }

char* DuplicateText(const char* text) noexcept {
  if (text == nullptr) return nullptr;
  std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(AllocateBytes(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

void FailAllocationsAfter(long successes) noexcept {
  allowedAllocations.store(successes < 0 ? -1 : successes, std::memory_order_relaxed);
}

void ResetAllocationFailure() noexcept { FailAllocationsAfter(-1); }
