#pragma once
// A stack of 32-bit integers in a singly linked list. Not a RefObject.

#include <cstdint>

#include "objects/Allocation.h"

class IntStack {
 public:
  VELKORA_ALLOCATED_CLASS

  IntStack() noexcept = default;
  IntStack(const IntStack&) = delete;
  IntStack& operator=(const IntStack&) = delete;
  ~IntStack();

  // 1, or 0 when no node can be allocated (the stack is unchanged).
  std::int32_t Push(std::int32_t value);
  // Removes and returns the top value; 0 on an empty stack.
  std::int32_t Pop();
  // The top value, 0 on an empty stack.
  std::int32_t Top() const;
  std::int32_t Count() const;
  void Clear();

 private:
  struct Node;

  std::int32_t count = 0;
  Node* top = nullptr;
};
