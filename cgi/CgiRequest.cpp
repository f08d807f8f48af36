#include "cgi/CgiRequest.h"

#include <new>

#include "cgi/CgiParser.h"

namespace {

// Built in place on first use and never destroyed: the objects outlive every
// static destructor that might still look something up. Slot tells apart
// objects of one type.
template <class T, int Slot>
T& BuiltInPlace() noexcept {
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* object = ::new (storage) T();
  return *object;
}

CgiCollection& FormValuesObject() noexcept { return BuiltInPlace<CgiCollection, 0>(); }

CgiCollection& QueryValuesObject() noexcept { return BuiltInPlace<CgiCollection, 1>(); }

CgiCollection& CookieValuesObject() noexcept { return BuiltInPlace<CgiCollection, 2>(); }

CgiValue& EmptyValueObject() noexcept { return BuiltInPlace<CgiValue, 0>(); }

CgiVariable& EmptyVariableObject() noexcept {
  static CgiVariable* object = [] {
    CgiVariable* variable = &BuiltInPlace<CgiVariable, 0>();
    // Holding emptyValue from the start, the placeholder reads the same before
    // main as after it. Never destroyed, so it never deletes emptyValue.
    variable->Add(&EmptyValueObject());
    return variable;
  }();
  return *object;
}

}  // namespace

const CgiGlobal<CgiCollection> formValues(&FormValuesObject);
const CgiGlobal<CgiCollection> queryValues(&QueryValuesObject);
const CgiGlobal<CgiCollection> cookieValues(&CookieValuesObject);
const CgiGlobal<CgiValue> emptyValue(&EmptyValueObject);
const CgiGlobal<CgiVariable> emptyVariable(&EmptyVariableObject);

CgiVariable& FindVariable(const CgiCollection& collection, const char* name) {
  if (name == nullptr) return emptyVariable;
  CgiVariable* variable = dynamic_cast<CgiVariable*>(collection.Item(collection.IndexOf(name)));
  return variable != nullptr ? *variable : *emptyVariable;
}

CgiVariable& VariableAt(const CgiCollection& collection, std::int32_t position) {
  CgiVariable* variable = dynamic_cast<CgiVariable*>(collection.Item(position));
  return variable != nullptr ? *variable : *emptyVariable;
}

CgiValue& ValueOf(const CgiVariable& variable, std::int32_t position) {
  CgiValue* value = dynamic_cast<CgiValue*>(variable.Item(position));
  return value != nullptr ? *value : *emptyValue;
}

const char* ValueText(const CgiValue& value) {
  const char* text = value.GetName();
  return text != nullptr ? text : "";
}

std::int32_t ValueInteger(const CgiValue& value) { return ReadDecimal(value.GetName()); }

const char* FirstText(const CgiVariable& variable) { return ValueText(ValueOf(variable, 1)); }

std::int32_t FirstInteger(const CgiVariable& variable) { return ValueInteger(ValueOf(variable, 1)); }
