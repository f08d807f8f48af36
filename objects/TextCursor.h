#pragma once
// Walks over a source StringObject. The cursor keeps no position of its own: it
// reads and moves the source's position, so two cursors on one source share it.
// The token operations here are plain defaults; Tokenizer gives them meaning.
//
// Ownership: a cursor made on a string borrows it (the caller keeps it alive
// until the cursor is gone); after CopySource the cursor owns its source and
// deletes it. Token operations return a new StringObject the caller deletes; a
// missing token is an invalid string (status 1), null only when even that
// cannot be allocated. Create cursors with new (std::nothrow), delete them
// directly or with Destroy.

#include <cstdint>

#include "objects/Allocation.h"
#include "objects/StringObject.h"

class TextCursor {
 public:
  VELKORA_ALLOCATED_CLASS

  // Borrows source (may be null).
  explicit TextCursor(StringObject* source) noexcept;
  TextCursor(const TextCursor&) = delete;
  TextCursor& operator=(const TextCursor&) = delete;

  // Deletes the source when the cursor owns it.
  virtual ~TextCursor();
  virtual TextCursor& SetDelimiter(char c);
  virtual TextCursor& SetDelimiters(const char* text);
  virtual TextCursor& SetPosition(int n);
  virtual TextCursor& Rewind();
  // The source's position; 0 without source.
  virtual int GetPosition() const;
  // Base: a clone of the source (a string without text when there is none).
  virtual StringObject* PeekToken();
  // Deletes the current source when owned, then uses string; whether the
  // cursor owns it follows the ownership it already had (borrowed by default).
  virtual TextCursor& AttachSource(StringObject* string);
  // Deletes the current source when owned, then owns a clone of string.
  virtual TextCursor& CopySource(const StringObject* string);
  virtual int HasSource() const;
  virtual StringObject* NextToken();
  virtual StringObject* PreviousToken();
  virtual StringObject* TokenByDelimiters(const char* text);
  virtual StringObject* TokenAt(int n);
  // The source's text from its clamped position on; null without source or
  // without text. Valid until the source changes.
  virtual const char* Remainder() const;
  // Deletes the cursor itself.
  virtual void Destroy();

 protected:
  enum : std::uint32_t { kBorrowed = 1 };

  // Deletes the source when owned and forgets it.
  void DropSource();

  StringObject* source;
  std::uint32_t flags;
};
