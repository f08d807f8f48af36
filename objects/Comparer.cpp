/*
 * Builds the comparer's derived orderings from two operations a subclass supplies,
 * IsGreaterOrEqual and IsEqual, and gives NameComparer a case-insensitive order by name.
 * NameComparer reads each name through interface 17 and releases that interface straight after
 * reading, so a comparison leaves no reference on either object. Query makes a new interface on
 * each call, IObject or IComparer, each holding one reference on the comparer.
 */
#include "objects/Comparer.h"

#include "objects/ObjectInterfaces.h"
#include "platform/TextCase.h"

InterfaceWrapper* Comparer::Query(InterfaceId id) {
  if (id == kIObject) return InterfaceWrapper::Make(this, kObjectTable);
  if (id == kIComparer) return InterfaceWrapper::Make(this, kComparerTable);
  return nullptr;
}

std::int32_t Comparer::IsLessOrEqual(RefObject* a, RefObject* b) {
  // Equal elements already make IsGreaterOrEqual 1, so IsEqual is what makes this 1 for them, as
  // for names "a" and "A".
  return (IsGreaterOrEqual(a, b) == 0 || IsEqual(a, b) != 0) ? 1 : 0;
}

std::int32_t Comparer::IsLess(RefObject* a, RefObject* b) { return IsGreaterOrEqual(a, b) == 0 ? 1 : 0; }

std::int32_t Comparer::IsGreater(RefObject* a, RefObject* b) { return IsLessOrEqual(a, b) == 0 ? 1 : 0; }

RefObject* Comparer::Larger(RefObject* a, RefObject* b) { return IsGreaterOrEqual(a, b) != 0 ? a : b; }

RefObject* Comparer::Smaller(RefObject* a, RefObject* b) { return IsLessOrEqual(a, b) != 0 ? a : b; }

std::int32_t Comparer::Accepts(RefObject*) { return 1; }

namespace {
// An object's name read through its interface 17, which is released again.
struct NameReading {
  bool missing = true;
  const char* name = nullptr;
};

NameReading ReadName(RefObject* object) {
  NameReading reading;
  if (object == nullptr) return reading;
  InterfaceWrapper* named = object->Query(kINamedObject);
  if (named == nullptr) return reading;
  reading.missing = false;
  reading.name = named->Entries<INamedObjectTable>().GetName(named);
  named->Release();
  return reading;
}
}  // namespace

std::int32_t NameComparer::IsGreaterOrEqual(RefObject* a, RefObject* b) {
  NameReading left = ReadName(a);
  if (left.missing) return 0;
  NameReading right = ReadName(b);
  if (right.missing) return 1;
  // Both objects answer 17 here; an absent name counts as greater or equal, so two unnamed objects
  // give 1.
  if (left.name == nullptr) return 1;
  if (right.name == nullptr) return 0;
  return CompareTextNoCase(left.name, right.name) >= 0 ? 1 : 0;
}

std::int32_t NameComparer::IsEqual(RefObject* a, RefObject* b) {
  NameReading left = ReadName(a);
  NameReading right = ReadName(b);
  if (left.missing || right.missing) return (left.missing && right.missing) ? 1 : 0;
  if (left.name == nullptr || right.name == nullptr) return left.name == right.name ? 1 : 0;
  return CompareTextNoCase(left.name, right.name) == 0 ? 1 : 0;
}
