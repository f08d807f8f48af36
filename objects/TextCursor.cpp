/*
 * Holds a pointer to a source string and forwards every position call to it; apart from that
 * pointer, the cursor keeps only an ownership flag. kBorrowed is set at construction and cleared
 * only by CopySource. DropSource, used by the destructor and by both source setters, deletes the
 * source only when that bit is clear. Each token call of this base returns a clone of the source.
 */
#include "objects/TextCursor.h"

TextCursor::TextCursor(StringObject* source) noexcept : source(source), flags(kBorrowed) {}

TextCursor::~TextCursor() { DropSource(); }

void TextCursor::DropSource() {
  if (source != nullptr && (flags & kBorrowed) == 0) delete source;
  source = nullptr;
}

TextCursor& TextCursor::SetDelimiter(char) { return *this; }

TextCursor& TextCursor::SetDelimiters(const char*) { return *this; }

TextCursor& TextCursor::SetPosition(int n) {
  if (source != nullptr) source->SetPosition(n);
  return *this;
}

TextCursor& TextCursor::Rewind() { return SetPosition(0); }

int TextCursor::GetPosition() const { return source != nullptr ? source->GetPosition() : 0; }

StringObject* TextCursor::PeekToken() {
  // Without a source, a default StringObject is returned, which is valid but has no text.
  if (source == nullptr) return new (std::nothrow) StringObject();
  return source->Clone();
}

TextCursor& TextCursor::AttachSource(StringObject* string) {
  // Taking the source already held must not delete it first.
  if (string == source) return *this;
  DropSource();
  // flags is left as it was, so after CopySource a string attached here is owned and later
  // deleted.
  source = string;
  return *this;
}

TextCursor& TextCursor::CopySource(const StringObject* string) {
  // Clone before dropping: string may be the owned source itself.
  StringObject* copy = string != nullptr ? string->Clone() : nullptr;
  DropSource();
  source = copy;
  flags &= ~static_cast<std::uint32_t>(kBorrowed);
  return *this;
}

int TextCursor::HasSource() const { return source != nullptr ? 1 : 0; }

StringObject* TextCursor::NextToken() { return PeekToken(); }

StringObject* TextCursor::PreviousToken() { return PeekToken(); }

StringObject* TextCursor::TokenByDelimiters(const char*) { return PeekToken(); }

StringObject* TextCursor::TokenAt(int) { return PeekToken(); }

const char* TextCursor::Remainder() const {
  if (source == nullptr || source->Text() == nullptr) return nullptr;
  return source->Text() + source->ClampedPosition();
}

void TextCursor::Destroy() { delete this; }
