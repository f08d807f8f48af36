#pragma once
// The library's heap string: an owned NUL-terminated 8-bit text, a status byte
// and a position that others (the tokenizer) read and move.
//
// Three conditions: valid with a text, valid without a text (Text() is null,
// Length() 0), and invalid (status not 0: reads as empty whatever it holds).
// Status 1: an allocation failed, or the string was made invalid on purpose to
// say "no result"; status 2: an Append ran out of memory (the text is kept).
//
// Ownership: operations returning StringObject* hand a new object to the caller,
// who deletes it; they return null only when that object itself cannot be
// allocated. In-place operations return *this. Text() and CharAt() references
// stay valid until the string is next changed or deleted.
// Every text buffer is allocated at exactly its length + 1.

#include <cstdint>

#include "objects/RefObject.h"

class StringObject : public RefObject {
 public:
  StringObject() noexcept;
  // No text and the given status; status 1 is how "no result" is returned.
  explicit StringObject(std::uint8_t status) noexcept;
  // A copy of text (no text for null); status 1 when the copy cannot be made.
  explicit StringObject(const char* text) noexcept;
  // A copy of other's text when other is given and valid, otherwise no text.
  // Position 0; status 0, or 1 when the copy cannot be made.
  explicit StringObject(const StringObject* other) noexcept;
  StringObject(const StringObject& other) noexcept;
  StringObject& operator=(const StringObject&) = delete;

  ~StringObject() override;
  // Position and status 0, then a copy of text (no text for null). Returns 1, or
  // 0 when the copy cannot be allocated (no text, status 1).
  virtual int Init(const char* text);
  // Copies the text with its NUL into buffer, or an empty text when the string
  // is invalid or empty. Null when buffer is null, or when size is not 0 and
  // smaller than Length() + 1 (buffer untouched). Size 0: the caller vouches
  // for the room.
  virtual char* CopyTo(char* buffer, int size) const;
  virtual int IsValid() const;
  virtual int Length() const;

  // --- Reading
  const char* Text() const;
  // The character at i, or a NUL character for i outside 0..Length()-1.
  const char& CharAt(int i) const;
  // Index of the first c, or -1.
  int FindChar(char c) const;
  // First index at or after start where pattern occurs ignoring letter case;
  // -1 when absent, when pattern is null or when the string reads as empty.
  // The empty pattern is found at start.
  int Find(const char* pattern, int start) const;
  // 1 when text is the very pointer Text() gives (both null included), 0 for a
  // null text; otherwise the texts compared case-sensitively (exact != 0) or
  // ignoring case.
  int Equals(const char* text, int exact) const;
  // The text read as "%i" would (sign, decimal, 0x hex, leading-0 octal), 0
  // when nothing parses or there is no text; the status is not consulted.
  int ToInt() const;
  int GetPosition() const;
  // The position limited to 0..Length().
  int ClampedPosition() const;
  std::uint8_t GetStatus() const;

  // --- Changing in place
  // Null keeps no text and the status; otherwise a copy, status 0 (1 and no
  // text when the copy cannot be allocated). The position stays.
  StringObject& Assign(const char* text);
  // Null changes nothing. Otherwise the held text followed by text, status 0;
  // when the buffer cannot be allocated: status 2 and the text kept.
  StringObject& Append(const char* text);
  // Takes ownership of buffer (NUL-terminated, from AllocateBytes) as the text.
  StringObject& Attach(char* buffer);
  // Replaces count characters at pos by text (null inserts nothing). Nothing
  // happens for pos outside 0..Length()-1; status 1 when allocation fails.
  StringObject& ReplaceRange(const char* text, int pos, int count);
  StringObject& DeleteRange(int pos, int count);
  // Replaces the trailing run of characters found in set, once, by replacement;
  // nothing when set is null or the last character is not in set.
  StringObject& ReplaceTrailing(const char* set, const char* replacement);
  StringObject& SetPosition(int n);
  StringObject& SetStatus(std::uint8_t s);

  // --- New strings, owned by the caller
  // A negative start counts from the end; a start at or past the end gives a
  // valid empty text; a failed buffer gives status 1.
  StringObject* Mid(int start, int count) const;
  StringObject* Left(int count) const;
  // The last count characters (the whole text when count exceeds Length()).
  StringObject* Right(int count) const;
  // A copy with this string's position and status.
  StringObject* Clone() const;
  // Text before / after the first separator (found ignoring case); a string
  // without text when the separator is absent.
  StringObject* Before(const char* separator) const;
  StringObject* Before(const StringObject& separator) const;
  StringObject* After(const char* separator) const;
  StringObject* After(const StringObject& separator) const;

 private:
  // Length of the held buffer, whatever the status.
  int HeldLength() const;

  char* text;
  std::uint8_t status;
  std::int32_t position;
};
