/*
 * A linked stack whose nodes come from the failable allocator; Push links a new node on top and
 * Pop unlinks it, keeping count in step, while Clear and the destructor pop until empty.
 */
#include "objects/IntStack.h"

struct IntStack::Node {
  VELKORA_ALLOCATED_CLASS
  std::int32_t value;
  Node* next;
};

IntStack::~IntStack() { Clear(); }

std::int32_t IntStack::Push(std::int32_t value) {
  Node* node = new (std::nothrow) Node{value, top};
  if (node == nullptr) return 0;
  top = node;
  ++count;
  return 1;
}

std::int32_t IntStack::Pop() {
  if (top == nullptr) {
    count = 0;
    return 0;
  }
  Node* node = top;
  std::int32_t value = node->value;
  top = node->next;
  delete node;
  --count;
  return value;
}

std::int32_t IntStack::Top() const { return top != nullptr ? top->value : 0; }

std::int32_t IntStack::Count() const { return count; }

void IntStack::Clear() {
  while (top != nullptr) Pop();
  count = 0;
}
