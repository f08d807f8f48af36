#pragma once
// The parsed request: the three collections filled by the program entry, the
// shared placeholders that lookups return instead of null, and the accessors
// through which programs read variables.
//
// Every object here lives until the process ends and is never deleted; the
// references the accessors return stay valid that long. The collections are
// filled before Run and only read afterwards.

#include <cstdint>

#include "cgi/CgiCollection.h"
#include "cgi/CgiValue.h"
#include "cgi/CgiVariable.h"

// A process-wide object that is built the first time anyone reaches it. The
// handle itself needs no construction, so static constructors of other files
// (the admin tool builds its application object in one) may use it safely.
template <class T>
class CgiGlobal {
 public:
  constexpr explicit CgiGlobal(T& (*object)() noexcept) noexcept : object_(object) {}
  CgiGlobal(const CgiGlobal&) = delete;
  CgiGlobal& operator=(const CgiGlobal&) = delete;

  operator T&() const noexcept { return object_(); }
  T& operator*() const noexcept { return object_(); }
  T* operator->() const noexcept { return &object_(); }
  // The object's address, so that identity tests such as
  // &FindVariable(c, n) == &emptyVariable read naturally.
  T* operator&() const noexcept { return &object_(); }

 private:
  T& (*object_)() noexcept;
};

// The entries of the request body, of QUERY_STRING and of HTTP_COOKIE.
extern const CgiGlobal<CgiCollection> formValues;
extern const CgiGlobal<CgiCollection> queryValues;
extern const CgiGlobal<CgiCollection> cookieValues;
// The value with the empty text, and the variable with the empty name whose only
// value is emptyValue. Returned by lookups that find nothing; never change them.
extern const CgiGlobal<CgiValue> emptyValue;
extern const CgiGlobal<CgiVariable> emptyVariable;

// The first variable named name (ignoring case); emptyVariable when none is.
CgiVariable& FindVariable(const CgiCollection& collection, const char* name);
// The variable at the 1-based position; emptyVariable when there is none.
CgiVariable& VariableAt(const CgiCollection& collection, std::int32_t position);
// The value at the 1-based position; emptyValue when there is none.
CgiValue& ValueOf(const CgiVariable& variable, std::int32_t position);
// The value's text; the empty text when it has none.
const char* ValueText(const CgiValue& value);
// The text read as "%d" reads it; 0 without text or without a leading number.
std::int32_t ValueInteger(const CgiValue& value);
// ValueText / ValueInteger of the first value: a missing variable reads as the
// empty text and as 0.
const char* FirstText(const CgiVariable& variable);
std::int32_t FirstInteger(const CgiVariable& variable);
