/*
 * Implements a string value that keeps its text in a buffer of its own, plus a status byte that
 * becomes 1 when an allocation fails. Text comes in through Init or Assign, which pass it to
 * held_text::Replace. Slices come in through the private length constructor, which copies part of
 * a text. Mid, Left, Before and After are built on that constructor and on Find, so each of them
 * returns a new value. Length and Text check the status first, so an invalid value reads as empty.
 */
#include "objects/StringValue.h"

#include <cstring>

#include "objects/HeldText.h"
#include "platform/WideText.h"

using held_text::TextLength;

StringValue::StringValue() noexcept : text(nullptr), status(0) { Init(nullptr); }

StringValue::StringValue(const char* source) noexcept : text(nullptr), status(0) { Init(source); }

StringValue::StringValue(const StringValue& other) noexcept : RefObject(other), text(nullptr), status(0) {
  // A copy that could not be made stays invalid whatever other's status.
  if (Init(other.Text()) != 0) status = other.status;
}

// Copies a slice that need not end in a NUL, which is why Mid uses this constructor and not Init.
// One byte more than length is allocated for the terminator, so a length of 0 gives the empty
// text.
StringValue::StringValue(const char* source, int length) noexcept : text(nullptr), status(0) {
  text = static_cast<char*>(AllocateBytes(static_cast<std::size_t>(length) + 1));
  if (text == nullptr) {
    status = 1;
    return;
  }
  if (length > 0) std::memcpy(text, source, length);
  text[length] = '\0';
}

StringValue& StringValue::operator=(const StringValue& other) noexcept { return AssignValue(other); }

StringValue::~StringValue() { FreeBytes(text); }

int StringValue::Init(const char* source) {
  // The status is reset before the copy, so a value that had failed becomes valid again once a
  // copy succeeds. A null source becomes the empty text, which still needs an allocation.
  status = 0;
  if (held_text::Replace(text, source != nullptr ? source : "") == nullptr) {
    status = 1;
    return 0;
  }
  return 1;
}

char* StringValue::CopyTo(char* buffer, int size) const { return held_text::CopyTo(text, Length(), buffer, size); }

char16_t* StringValue::ToWide(char16_t* buffer, int count) const {
  if (count < 0 || buffer == nullptr) return nullptr;
  int length = Length();
  // The count is clipped to the length: for "abcd", a count of 99 converts 4 characters.
  if (count > length) count = length;
  ConvertToWide(text, static_cast<std::size_t>(count), buffer);
  return buffer;
}

int StringValue::IsValid() const { return status == 0 ? 1 : 0; }

int StringValue::Length() const { return status == 0 ? TextLength(text) : 0; }

StringValue StringValue::DoubleApostrophes() const {
  int length = Length();
  int apostrophes = 0;
  for (int i = 0; i < length; ++i)
    if (text[i] == '\'') ++apostrophes;
  // The plain copy comes first, so that it is the answer when the doubled
  // text cannot be allocated.
  StringValue result(*this);
  if (apostrophes == 0 || result.status != 0) return result;
  // The size is exact: for "it's", a length of 4 plus 1 apostrophe plus the NUL gives 6 bytes for
  // "it''s".
  char* buffer = static_cast<char*>(AllocateBytes(static_cast<std::size_t>(length) + apostrophes + 1));
  if (buffer == nullptr) return result;
  char* out = buffer;
  for (int i = 0; i < length; ++i) {
    *out++ = text[i];
    if (text[i] == '\'') *out++ = '\'';
  }
  *out = '\0';
  // The plain copy's text is swapped for the doubled one, and result keeps its status 0.
  FreeBytes(result.text);
  result.text = buffer;
  return result;
}

StringValue& StringValue::Clear() {
  Init(nullptr);
  return *this;
}

StringValue& StringValue::Assign(const char* source) {
  if (source == nullptr) return Clear();
  status = held_text::Replace(text, source) != nullptr ? 0 : 1;
  return *this;
}

StringValue& StringValue::AssignValue(const StringValue& other) {
  // The status is read before Assign because, for copy = copy, other is *this and Assign would
  // overwrite the status it is meant to take.
  std::uint8_t otherStatus = other.status;
  Assign(other.Text());
  // An invalid other leaves the empty text through Clear and then status 1, so the text is held
  // but Text() gives null.
  if (status == 0) status = otherStatus;
  return *this;
}

const char* StringValue::Text() const { return status == 0 ? text : nullptr; }

int StringValue::FindChar(char c) const { return held_text::FindChar(text, Length(), c); }

int StringValue::Find(const char* pattern, int start) const {
  return held_text::Find(text, Length(), pattern, start, [](char a, char b) { return a == b; });
}

std::uint8_t StringValue::GetStatus() const { return status; }

StringValue StringValue::Mid(int start, int count) const {
  // The arithmetic is done in long long so that negating INT_MIN or adding a negative start cannot
  // overflow.
  long long length = Length();
  long long s = start < 0 ? length + start : start;
  long long c = count < 0 ? -static_cast<long long>(count) : count;
  // Example on "abcdef": Mid(4, -2) moves the start back to 2 and takes 2 characters, giving "cd".
  if (count <= 0) s -= c;
  if (s < 0) {
    // Clipping the front shortens the count: Mid(-8, 4) gives s = -2, so c becomes 2 and the
    // result is "ab".
    c += s;
    s = 0;
  }
  if (s >= length) return StringValue();
  long long n = c < length - s ? c : length - s;
  // c can fall below zero, as in Mid(-10, 3): s = -4 and c = 3 give c = -1, so the result is
  // empty.
  if (n < 0) n = 0;
  return StringValue(text + s, static_cast<int>(n));
}

StringValue StringValue::Left(int count) const {
  if (count < 0) return StringValue();
  return Mid(0, count);
}

StringValue StringValue::Before(const char* separator) const {
  int p = Find(separator, 0);
  if (p < 0) return StringValue();
  return Left(p);
}

StringValue StringValue::Before(const StringValue& separator) const { return Before(separator.Text()); }

StringValue StringValue::After(const char* separator) const {
  int p = Find(separator, 0);
  if (p < 0) return StringValue();
  // Passing Length() as the count is never short of the rest of the text, and Mid clips it.
  return Mid(p + TextLength(separator), Length());
}

StringValue StringValue::After(const StringValue& separator) const { return After(separator.Text()); }
