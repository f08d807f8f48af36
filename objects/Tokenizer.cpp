#include "objects/Tokenizer.h"

#include <cstring>

namespace {
StringObject* NoToken() { return new (std::nothrow) StringObject(std::uint8_t{1}); }
}  // namespace

Tokenizer::Tokenizer(StringObject* source) noexcept : TextCursor(source) {}

Tokenizer& Tokenizer::SetDelimiter(char c) {
  char one[2] = {c, '\0'};
  delimiters.Assign(one);
  return *this;
}

Tokenizer& Tokenizer::SetDelimiters(const char* text) {
  delimiters.Assign(text != nullptr ? text : "");
  return *this;
}

int Tokenizer::IsDelimiter(char c, const char* set) const {
  if (c == '\0' || set == nullptr) return 0;
  return std::strchr(set, c) != nullptr ? 1 : 0;
}

int Tokenizer::ScanForDelimiter(bool backwards, int from, const char* set) const {
  if (source == nullptr) return -2;
  int length = source->Length();
  // An invalid source or one without text reads as the empty text.
  const char* text = source->Text() != nullptr ? source->Text() : "";
  if (!backwards) {
    if (from < 0) from = 0;
    if (from > length) return -2;
    for (int i = from; i < length; ++i)
      if (IsDelimiter(text[i], set)) return i;
    return length;
  }
  if (from < 0) return -2;
  if (from > length) from = length - 1;
  // At from == length the NUL is looked at first; it is never a delimiter.
  for (int i = from; i >= 0; --i)
    if (i < length && IsDelimiter(text[i], set)) return i;
  return -1;
}

StringObject* Tokenizer::TakeToken(const char* set, bool move) {
  int p = GetPosition();
  if (p < 0) p = 0;
  int d = ScanForDelimiter(false, p, set);
  if (d == -2) return NoToken();
  if (move) SetPosition(d + 1);
  int length = source->Length();
  int s = p < length ? p : length;
  return source->Mid(s, d - s);
}

StringObject* Tokenizer::PeekToken() { return TakeToken(delimiters.Text(), false); }

StringObject* Tokenizer::NextToken() { return TakeToken(delimiters.Text(), true); }

StringObject* Tokenizer::PreviousToken() {
  int p = GetPosition();
  int d = ScanForDelimiter(true, p, delimiters.Text());
  if (d == -2) return NoToken();
  SetPosition(d - 1);
  int s = d + 1 > 0 ? d + 1 : 0;
  // A position far past the end must not overflow the count.
  long long count = static_cast<long long>(p) - s + 1;
  return source->Mid(s, count > source->Length() ? source->Length() : static_cast<int>(count));
}

StringObject* Tokenizer::TokenAt(int n) {
  int saved = GetPosition();
  Rewind();
  StringObject* token = nullptr;
  int wanted = n > 0 ? n : 0;
  for (int i = 0; i <= wanted; ++i) {
    delete token;
    token = NextToken();
    // Past the end every further token is invalid as well.
    if (token == nullptr || !token->IsValid()) break;
  }
  SetPosition(saved);
  return token;
}

StringObject* Tokenizer::TokenByDelimiters(const char* text) {
  if (text == nullptr) return PeekToken();
  if (*text == '\0') return NoToken();
  // Each character stands in for the delimiters during one step; the set
  // itself is never touched, so nothing has to be restored.
  int saved = GetPosition();
  Rewind();
  StringObject* token = nullptr;
  for (const char* c = text; *c != '\0'; ++c) {
    delete token;
    char one[2] = {*c, '\0'};
    token = TakeToken(one, true);
  }
  SetPosition(saved);
  return token;
}

Tokenizer& Tokenizer::SeekLastToken() {
  if (source == nullptr) return *this;
  int d = ScanForDelimiter(true, source->Length(), delimiters.Text());
  SetPosition(d + 1);
  return *this;
}
