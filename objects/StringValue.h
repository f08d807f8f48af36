#pragma once
// The library's value string, made for parsing: it lives on the stack or inside
// other objects, is copied by value, and its splitting operations return new
// values. Once constructed it always holds a text (the empty text when none is
// given); the text is absent only after an allocation failure, which sets
// status 1. An invalid value reads as empty: Length() 0, Text() null.
// Searches compare exactly (case-sensitive).
//
// Each value owns its own text; Text() stays valid until the value is next
// assigned or destroyed. Nothing here throws.

#include <cstdint>

#include "objects/RefObject.h"

class StringValue : public RefObject {
 public:
  // The empty text; status 1 when even that cannot be allocated.
  StringValue() noexcept;
  // A copy of text (the empty text for null); status 1 when it cannot be made.
  explicit StringValue(const char* text) noexcept;
  // A copy of other's text (the empty text when other is invalid) and other's
  // status.
  StringValue(const StringValue& other) noexcept;
  // As AssignValue.
  StringValue& operator=(const StringValue& other) noexcept;

  ~StringValue() override;
  // Status 0, then a copy of text (the empty text for null). Returns 1, or 0
  // when the copy cannot be allocated (no text, status 1).
  virtual int Init(const char* text);
  // As StringObject::CopyTo.
  virtual char* CopyTo(char* buffer, int size) const;
  // Converts the first count characters (at most Length()) and a NUL to UTF-16
  // into buffer, which has room for count + 1 units. Null when count < 0 or
  // buffer is null; otherwise buffer. Bytes are read in the Windows-1252 code
  // page (platform/WideText.h).
  virtual char16_t* ToWide(char16_t* buffer, int count) const;
  virtual int IsValid() const;
  virtual int Length() const;
  // A copy in which every apostrophe is doubled; a plain copy when there is
  // nothing to double or the new text cannot be allocated.
  virtual StringValue DoubleApostrophes() const;

  // Frees the text and holds the empty text (status 0, or 1 on failure).
  StringValue& Clear();
  // Null acts as Clear; otherwise a copy of text, status 0 (status 1 and no
  // text when the copy cannot be allocated).
  StringValue& Assign(const char* text);
  // Assign with other's Text(), then other's status.
  StringValue& AssignValue(const StringValue& other);

  const char* Text() const;
  // Index of the first c, or -1.
  int FindChar(char c) const;
  // As StringObject::Find, but comparing exactly.
  int Find(const char* pattern, int start) const;
  std::uint8_t GetStatus() const;

  // A negative start counts from the end; a negative count takes the
  // characters before start. Past the end: the empty text.
  StringValue Mid(int start, int count) const;
  // Mid(0, count); a negative count gives the empty text.
  StringValue Left(int count) const;
  // Text before / after the first separator; the empty text when it is absent.
  StringValue Before(const char* separator) const;
  StringValue Before(const StringValue& separator) const;
  StringValue After(const char* separator) const;
  StringValue After(const StringValue& separator) const;

 private:
  // A value holding length bytes of source (status 1 when that fails).
  StringValue(const char* source, int length) noexcept;

  char* text;
  std::uint8_t status;
};
