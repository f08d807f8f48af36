/*
 * Implements the heap string and records allocation failures in the status byte rather than
 * throwing. Append and ReplaceRange build an exactly sized buffer with JoinTexts and free the old
 * one only once the new one exists; Init and Assign copy through held_text::Replace. Length() and
 * Text() make any non-zero status read as empty, whereas HeldLength, Append and ToInt use the held
 * buffer directly. Mid allocates the result object before its buffer, and Left, Right, Before and
 * After take their found results from it.
 */
#include "objects/StringObject.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "objects/HeldText.h"
#include "platform/TextCase.h"

namespace {
// CharAt returns a reference to this for indices out of range, so the reference stays valid after
// the call.
const char kNul = '\0';

using held_text::TextLength;

// A new buffer of exactly the joined length + 1 holding the pieces in order and a NUL.
char* JoinTexts(const char* first, int firstLength, const char* second, int secondLength,
                const char* third = nullptr, int thirdLength = 0) {
  // Summed in size_t so that three int lengths cannot overflow int; JoinTexts("ab", 2, "cd", 2)
  // asks for 5 bytes.
  std::size_t size = static_cast<std::size_t>(firstLength) + secondLength + thirdLength + 1;
  char* buffer = static_cast<char*>(AllocateBytes(size));
  if (buffer == nullptr) return nullptr;
  char* out = buffer;
  if (firstLength > 0) std::memcpy(out, first, firstLength);
  out += firstLength;
  if (secondLength > 0) std::memcpy(out, second, secondLength);
  out += secondLength;
  if (thirdLength > 0) std::memcpy(out, third, thirdLength);
  out[thirdLength] = '\0';
  return buffer;
}
}  // namespace

StringObject::StringObject() noexcept : text(nullptr), status(0), position(0) {}

StringObject::StringObject(std::uint8_t initialStatus) noexcept
    : text(nullptr), status(initialStatus), position(0) {}

StringObject::StringObject(const char* source) noexcept : text(nullptr), status(0), position(0) { Init(source); }

StringObject::StringObject(const StringObject* other) noexcept
    : RefObject(other), text(nullptr), status(0), position(0) {
  Init(other != nullptr ? other->Text() : nullptr);
}

StringObject::StringObject(const StringObject& other) noexcept : StringObject(&other) {}

StringObject::~StringObject() { FreeBytes(text); }

int StringObject::Init(const char* source) {
  position = 0;
  status = 0;
  // A null result with a null source is the no-text case, not a failure; only a failed copy of
  // real text sets status 1.
  if (held_text::Replace(text, source) == nullptr && source != nullptr) {
    status = 1;
    return 0;
  }
  return 1;
}

char* StringObject::CopyTo(char* buffer, int size) const { return held_text::CopyTo(text, Length(), buffer, size); }

int StringObject::IsValid() const { return status == 0 ? 1 : 0; }

int StringObject::Length() const { return status == 0 ? HeldLength() : 0; }

int StringObject::HeldLength() const { return TextLength(text); }

const char* StringObject::Text() const { return status == 0 ? text : nullptr; }

const char& StringObject::CharAt(int i) const {
  // Length() is 0 for an invalid string, so every index lands on kNul there.
  if (i < 0 || i >= Length()) return kNul;
  return text[i];
}

int StringObject::FindChar(char c) const { return held_text::FindChar(text, Length(), c); }

int StringObject::Find(const char* pattern, int start) const {
  return held_text::Find(text, Length(), pattern, start, [](char a, char b) { return UpperChar(a) == UpperChar(b); });
}

int StringObject::Equals(const char* other, int exact) const {
  const char* own = Text();
  // Covers both null and the same buffer; an invalid string's Text() is null, so it equals a null
  // text.
  if (other == own) return 1;
  if (other == nullptr) return 0;
  int order = exact != 0 ? CompareText(other, own) : CompareTextNoCase(other, own);
  return order == 0 ? 1 : 0;
}

int StringObject::ToInt() const {
  // Reads text rather than Text(), which is why an invalid string still converts.
  if (text == nullptr) return 0;
  // strtol with base 0 reads what "%i" reads, without its undefined overflow.
  long value = std::strtol(text, nullptr, 0);
  // Where long is wider than int, "99999999999" parses whole and is cut to INT_MAX here; where it
  // is not, strtol already saturates to that value.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int StringObject::GetPosition() const { return position; }

int StringObject::ClampedPosition() const {
  int length = Length();
  if (position < 0) return 0;
  return position > length ? length : position;
}

std::uint8_t StringObject::GetStatus() const { return status; }

StringObject& StringObject::Assign(const char* source) {
  // Frees the text but leaves status alone, so an invalid string stays invalid.
  if (source == nullptr) {
    FreeBytes(text);
    text = nullptr;
    return *this;
  }
  status = held_text::Replace(text, source) != nullptr ? 0 : 1;
  return *this;
}

StringObject& StringObject::Append(const char* tail) {
  if (tail == nullptr) return *this;
  // The held text counts even when the string is invalid: a failed Append
  // must not lose it.
  char* joined = JoinTexts(text, HeldLength(), tail, TextLength(tail));
  if (joined == nullptr) {
    status = 2;
    return *this;
  }
  // The old buffer is freed only after joining, so a tail that points into text, as in
  // Append(Text()), is still readable while it is copied.
  FreeBytes(text);
  text = joined;
  status = 0;
  return *this;
}

StringObject& StringObject::Attach(char* buffer) {
  if (buffer == text) return *this;
  FreeBytes(text);
  text = buffer;
  return *this;
}

StringObject& StringObject::ReplaceRange(const char* insert, int pos, int count) {
  int length = Length();
  // A pos equal to Length() is refused, so this cannot append at the end; an invalid or text-less
  // string refuses every pos.
  if (pos < 0 || pos >= length) return *this;
  // Widened so that a count near INT_MAX cannot overflow. For example, pos 2 and count INT_MAX on
  // "abc" clamp end to 3 with tail 0, giving "ab" plus the insert.
  long long end = static_cast<long long>(pos) + (count > 0 ? count : 0);
  if (end > length) end = length;
  int tail = length - static_cast<int>(end);
  char* joined = JoinTexts(text, pos, insert, TextLength(insert), text + end, tail);
  if (joined == nullptr) {
    status = 1;
    return *this;
  }
  FreeBytes(text);
  text = joined;
  return *this;
}

StringObject& StringObject::DeleteRange(int pos, int count) { return ReplaceRange("", pos, count); }

StringObject& StringObject::ReplaceTrailing(const char* set, const char* replacement) {
  if (set == nullptr) return *this;
  int length = Length();
  int setLength = TextLength(set);
  int r = length;
  while (r > 0 && std::memchr(set, text[r - 1], setLength) != nullptr) --r;
  if (r == length) return *this;
  return ReplaceRange(replacement, r, length - r);
}

StringObject& StringObject::SetPosition(int n) {
  position = n;
  return *this;
}

StringObject& StringObject::SetStatus(std::uint8_t s) {
  status = s;
  return *this;
}

StringObject* StringObject::Mid(int start, int count) const {
  int length = Length();
  // For "abcdef", start -2 gives s 4, and count 5 is cut to the 2 characters left, giving "ef";
  // start -10 gives -4, which is raised to 0.
  int s = start < 0 ? length + start : start;
  if (s >= length) return new (std::nothrow) StringObject("");
  if (s < 0) s = 0;
  int n = count < length - s ? count : length - s;
  if (n < 0) n = 0;
  // The object first: when only the buffer fails, the caller still gets an
  // answer, a string with status 1.
  StringObject* result = new (std::nothrow) StringObject();
  if (result == nullptr) return nullptr;
  char* buffer = JoinTexts(text + s, n, nullptr, 0);
  if (buffer == nullptr) return &result->SetStatus(1);
  return &result->Attach(buffer);
}

StringObject* StringObject::Left(int count) const { return Mid(0, count); }

StringObject* StringObject::Right(int count) const {
  // Clamped so that a count beyond the text gives the whole text rather than
  // a start counted from the end a second time.
  int length = Length();
  if (count > length) count = length;
  if (count < 0) count = 0;
  return Mid(length - count, length);
}

StringObject* StringObject::Clone() const {
  StringObject* copy = new (std::nothrow) StringObject(this);
  if (copy == nullptr) return nullptr;
  copy->position = position;
  // A copy that failed keeps its status 1 instead of posing as valid.
  if (copy->status == 0) copy->status = status;
  return copy;
}

StringObject* StringObject::Before(const char* separator) const {
  int p = Find(separator, 0);
  // A missing or null separator gives a valid string with no text, not an empty text.
  if (p < 0) return new (std::nothrow) StringObject();
  return Left(p);
}

StringObject* StringObject::Before(const StringObject& separator) const { return Before(separator.Text()); }

StringObject* StringObject::After(const char* separator) const {
  int p = Find(separator, 0);
  if (p < 0) return new (std::nothrow) StringObject();
  // Skips the separator itself: "host/path/x" finds "/" at 4, so the result starts at 5.
  return Mid(p + TextLength(separator), Length());
}

StringObject* StringObject::After(const StringObject& separator) const { return After(separator.Text()); }
