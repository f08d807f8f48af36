#pragma once
// Orderings of objects, used by NamedCollection::Sort and, through IComparer,
// by the configuration section's Select (Accepts). Either object may be null.

#include <cstdint>

#include "objects/RefObject.h"

class Comparer : public RefObject {
 public:
  Comparer() noexcept = default;
  Comparer(const Comparer& source) noexcept = default;

  // 1: IObject, 20: IComparer, else null.
  InterfaceWrapper* Query(InterfaceId id) override;

  // Virtual operations in table order.
  virtual std::int32_t IsGreaterOrEqual(RefObject* a, RefObject* b) = 0;
  // 1 when !IsGreaterOrEqual(a, b) or IsEqual(a, b).
  virtual std::int32_t IsLessOrEqual(RefObject* a, RefObject* b);
  // 1 when !IsGreaterOrEqual(a, b).
  virtual std::int32_t IsLess(RefObject* a, RefObject* b);
  // 1 when !IsLessOrEqual(a, b).
  virtual std::int32_t IsGreater(RefObject* a, RefObject* b);
  // a when IsGreaterOrEqual(a, b), else b.
  virtual RefObject* Larger(RefObject* a, RefObject* b);
  // a when IsLessOrEqual(a, b), else b.
  virtual RefObject* Smaller(RefObject* a, RefObject* b);
  // The filter test; 1 for every object here.
  virtual std::int32_t Accepts(RefObject* a);
  virtual std::int32_t IsEqual(RefObject* a, RefObject* b) = 0;
};

// Orders by name ignoring case, read through each object's interface 17. An
// object that is null or does not answer 17 is "missing" and sorts first.
class NameComparer : public Comparer {
 public:
  NameComparer() noexcept = default;

  // Missing a: 0; missing b: 1; unnamed a: 1; unnamed b: 0; else name order.
  std::int32_t IsGreaterOrEqual(RefObject* a, RefObject* b) override;
  // Both missing: 1; one missing: 0; else names equal (two absent names equal).
  std::int32_t IsEqual(RefObject* a, RefObject* b) override;
};
