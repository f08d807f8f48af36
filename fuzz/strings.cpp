// The tokenizer and the two string classes, each operation compared with the
// same operation on std::string as the headers describe it.
//
// Input: line 1 the delimiters, line 2 a pattern (separator, insertion,
// delimiters for TokenByDelimiters), line 3 two numbers (positions and
// counts), the rest the source text.

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "objects/StringObject.h"
#include "objects/StringValue.h"
#include "objects/Tokenizer.h"

namespace {

using Owned = std::unique_ptr<StringObject>;

// A null object and a null text both read as the empty string, so most checks below cannot tell an
// invalid or text-less result from an empty one; the Before/After check tests Text() for null
// directly where that difference matters.
std::string TextOf(const StringObject* s) { return s != nullptr && s->Text() != nullptr ? s->Text() : ""; }
std::string TextOf(const StringValue& s) { return s.Text() != nullptr ? s.Text() : ""; }

// The cast to unsigned char comes first because std::toupper has undefined behaviour for negative
// char values other than EOF, which bytes from 0x80 up would be on a signed-char platform.
bool SameNoCase(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// The Find contract: -1 for an empty text or a start past the last place the
// pattern fits; a negative start is 0.
int ReferenceFind(const std::string& text, const std::string& pattern, int start, bool exact) {
  // Signed 64-bit lengths keep length - patternLength from wrapping: text "ab" with pattern "abc"
  // gives -1, so every start returns -1. An empty pattern matches at max(start, 0) when start <=
  // length; for "abc", start 5 gives -1 and start -2 gives 0.
  long long length = static_cast<long long>(text.size());
  long long patternLength = static_cast<long long>(pattern.size());
  if (length == 0 || start > length - patternLength) return -1;
  for (long long i = start < 0 ? 0 : start; i <= length - patternLength; ++i) {
    bool same = true;
    for (long long k = 0; k < patternLength && same; ++k)
      same = exact ? text[i + k] == pattern[k] : SameNoCase(text[i + k], pattern[k]);
    if (same) return static_cast<int>(i);
  }
  return -1;
}

// Every delimiter ends a token; the text gives one more token than it has
// delimiters.
std::vector<std::string> ReferenceTokens(const std::string& text, const std::string& delimiters) {
  // Starting with one empty token makes empty text give {""}. Adjacent delimiters give empty
  // tokens: "a,,b" with "," gives "a", "", "b". With no delimiters the whole text is one token.
  std::vector<std::string> tokens(1);
  for (char c : text) {
    if (!delimiters.empty() && delimiters.find(c) != std::string::npos) {
      tokens.emplace_back();
    } else {
      tokens.back() += c;
    }
  }
  return tokens;
}

void CheckTokenizer(StringObject& source, const std::string& text, const std::string& delimiters,
                    const std::string& pattern, int number) {
  Tokenizer tokenizer(&source);
  tokenizer.SetDelimiters(delimiters.c_str());
  const std::vector<std::string> expected = ReferenceTokens(text, delimiters);

  // The loop runs one step past the last reference token, so the tokenizer must also report an
  // invalid token at the end. PeekToken is called before NextToken at each step, so a peek that
  // advanced the tokenizer would show up as a mismatch.
  for (std::size_t i = 0; i <= expected.size(); ++i) {
    Owned peeked(tokenizer.PeekToken());
    Owned token(tokenizer.NextToken());
    FUZZ_CHECK(token != nullptr && peeked != nullptr, "no token object");
    FUZZ_CHECK(peeked->IsValid() == token->IsValid() && TextOf(peeked.get()) == TextOf(token.get()),
               "PeekToken and NextToken differ at token %zu", i);
    if (i == expected.size()) {
      FUZZ_CHECK(!token->IsValid(), "a token after the last one");
    } else {
      FUZZ_CHECK(token->IsValid() && TextOf(token.get()) == expected[i], "token %zu is '%s', not '%s'", i,
                 TextOf(token.get()).c_str(), expected[i].c_str());
    }
  }

  // A negative number maps to index 0, so TokenAt of a negative number must give the first token.
  // An index at or past the token count must give an invalid token.
  Owned at(tokenizer.TokenAt(number));
  std::size_t index = number > 0 ? static_cast<std::size_t>(number) : 0;
  FUZZ_CHECK(at != nullptr, "no token object");
  if (index < expected.size()) {
    FUZZ_CHECK(at->IsValid() && TextOf(at.get()) == expected[index], "TokenAt(%d) is '%s', not '%s'", number,
               TextOf(at.get()).c_str(), expected[index].c_str());
  } else {
    FUZZ_CHECK(!at->IsValid(), "TokenAt(%d) past the last token", number);
  }

  // One token per pattern character, each ended by that character alone.
  if (!pattern.empty()) {
    // The model reads the tokens from text position 0. Each pattern character ends one token, the
    // next token starts just after it, and the result is the last token read. For "a=b;c" and
    // "=;", "=" ends "a", ";" ends "b", so the expected result is "b". A missing character makes
    // its token run to the end, and any further character then makes the result invalid: "ab" with
    // "=;" is invalid.
    long long position = 0;
    std::string last;
    bool valid = true;
    for (char c : pattern) {
      if (position > static_cast<long long>(text.size())) {
        valid = false;
        break;
      }
      std::size_t end = text.find(c, static_cast<std::size_t>(position));
      if (end == std::string::npos) end = text.size();
      last = text.substr(static_cast<std::size_t>(position), end - static_cast<std::size_t>(position));
      position = static_cast<long long>(end) + 1;
    }
    tokenizer.SetPosition(number);
    Owned byDelimiters(tokenizer.TokenByDelimiters(pattern.c_str()));
    FUZZ_CHECK(byDelimiters != nullptr && byDelimiters->IsValid() == (valid ? 1 : 0) &&
                   (!valid || TextOf(byDelimiters.get()) == last),
               "TokenByDelimiters('%s') gave '%s', not '%s'", pattern.c_str(), TextOf(byDelimiters.get()).c_str(),
               valid ? last.c_str() : "(invalid)");
    // TokenByDelimiters must leave the position where SetPosition put it.
    FUZZ_CHECK(tokenizer.GetPosition() == number, "TokenByDelimiters moved the position");
  }

  // Backwards from anywhere: tokens never longer than the text, and the walk ends.
  tokenizer.SetPosition(number);
  // The step cap keeps the loop finite if PreviousToken never returns an invalid token. Each token
  // it returns must be no longer than the whole text.
  for (std::size_t steps = 0; steps <= text.size() + 2; ++steps) {
    Owned token(tokenizer.PreviousToken());
    FUZZ_CHECK(token != nullptr && token->Length() <= static_cast<int>(text.size()), "PreviousToken");
    if (!token->IsValid()) break;
  }
  // SeekLastToken followed by NextToken must yield the last reference token, which is "" when the
  // text ends with a delimiter.
  tokenizer.SeekLastToken();
  Owned lastToken(tokenizer.NextToken());
  FUZZ_CHECK(lastToken != nullptr && TextOf(lastToken.get()) == expected.back(), "SeekLastToken gave '%s', not '%s'",
             TextOf(lastToken.get()).c_str(), expected.back().c_str());
}

// The set argument is the delimiters line reused as the character set for ReplaceTrailing.
void CheckStringObject(const std::string& text, const std::string& pattern, const std::string& set, int a, int b) {
  StringObject s(text.c_str());
  const int length = static_cast<int>(text.size());
  FUZZ_CHECK(s.IsValid() && s.Length() == length, "StringObject length");

  // StringObject::Find is checked against the case-insensitive reference. StringValue below uses
  // the exact one.
  FUZZ_CHECK(s.Find(pattern.c_str(), a) == ReferenceFind(text, pattern, a, false), "Find('%s', %d) gave %d",
             pattern.c_str(), a, s.Find(pattern.c_str(), a));
  FUZZ_CHECK(s.Equals(pattern.c_str(), 1) == (text == pattern ? 1 : 0), "Equals exactly");
  bool sameNoCase = text.size() == pattern.size();
  for (std::size_t i = 0; sameNoCase && i < text.size(); ++i) sameNoCase = SameNoCase(text[i], pattern[i]);
  FUZZ_CHECK(s.Equals(pattern.c_str(), 0) == (sameNoCase ? 1 : 0), "Equals ignoring case");

  // A negative a counts from the end: length 5 and a = -2 give start 3. Mid must return a valid
  // object even when its text is empty. The expected text takes b characters from max(start, 0),
  // clipped by substr, and is empty when start is at or past the end or b <= 0.
  long long start = a < 0 ? static_cast<long long>(length) + a : a;
  Owned mid(s.Mid(a, b));
  FUZZ_CHECK(mid != nullptr && mid->IsValid(), "Mid(%d, %d) is invalid", a, b);
  std::string expectedMid;
  if (start < length && b > 0) {
    long long from = start < 0 ? 0 : start;
    expectedMid = text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(b));
  }
  FUZZ_CHECK(TextOf(mid.get()) == expectedMid, "Mid(%d, %d) gave '%s', not '%s'", a, b, TextOf(mid.get()).c_str(),
             expectedMid.c_str());
  if (b >= 0) {
    Owned right(s.Right(b));
    // Right(b) keeps the last min(size, b) characters, and the whole text when b exceeds the
    // length.
    std::string expectedRight = text.substr(text.size() - std::min<std::size_t>(text.size(), b));
    FUZZ_CHECK(right != nullptr && TextOf(right.get()) == expectedRight, "Right(%d) gave '%s'", b,
               TextOf(right.get()).c_str());
  }

  // With no match, Before and After must both be valid yet hold a null text, not an empty one. An
  // empty pattern matches at 0 in non-empty text, giving "" and the whole text.
  int found = ReferenceFind(text, pattern, 0, false);
  Owned before(s.Before(pattern.c_str()));
  Owned after(s.After(pattern.c_str()));
  FUZZ_CHECK(before != nullptr && after != nullptr, "no string object");
  if (found < 0) {
    FUZZ_CHECK(before->IsValid() && before->Text() == nullptr && after->IsValid() && after->Text() == nullptr,
               "Before/After without the separator hold a text");
  } else {
    FUZZ_CHECK(TextOf(before.get()) == text.substr(0, found) && TextOf(after.get()) == text.substr(found + pattern.size()),
               "Before/After('%s') gave '%s' / '%s'", pattern.c_str(), TextOf(before.get()).c_str(),
               TextOf(after.get()).c_str());
  }

  if (b >= 0) {
    StringObject replaced(text.c_str());
    replaced.ReplaceRange(pattern.c_str(), a, b);
    std::string expected = text;
    // The range is replaced only when a lies in [0, length), and its end is clipped to the length.
    // 1LL * a + b avoids int overflow. For "hello", "XY", a = 1, b = 2 the result is "hXYlo".
    if (a >= 0 && a < length) expected = text.substr(0, a) + pattern + text.substr(std::min<long long>(length, 1LL * a + b));
    FUZZ_CHECK(TextOf(&replaced) == expected, "ReplaceRange('%s', %d, %d) gave '%s', not '%s'", pattern.c_str(), a, b,
               TextOf(&replaced).c_str(), expected.c_str());
  }

  StringObject trailing(text.c_str());
  trailing.ReplaceTrailing(set.c_str(), pattern.c_str());
  // A trailing run of characters from the set is removed and the pattern appended once: "path//"
  // with set "/" and pattern "/" gives "path/". A text with no such run stays unchanged.
  std::size_t keep = text.size();
  while (keep > 0 && !set.empty() && set.find(text[keep - 1]) != std::string::npos) --keep;
  std::string expectedTrailing = keep == text.size() ? text : text.substr(0, keep) + pattern;
  FUZZ_CHECK(TextOf(&trailing) == expectedTrailing, "ReplaceTrailing gave '%s', not '%s'", TextOf(&trailing).c_str(),
             expectedTrailing.c_str());

  StringObject appended(text.c_str());
  appended.Append(pattern.c_str());
  FUZZ_CHECK(TextOf(&appended) == text + pattern, "Append");

  // CopyTo into a heap buffer of exactly the size it is told.
  int size = b >= 0 ? b % 64 : 0;
  // A size of 0 is treated as "large enough", so the buffer then gets length + 1 bytes; otherwise
  // it is exactly size bytes.
  std::unique_ptr<char[]> buffer(new char[size > 0 ? size : length + 1]);
  char* copied = s.CopyTo(buffer.get(), size);
  // A nonzero size that cannot hold the text plus its terminating zero must yield nullptr: length
  // 10 with size 5 fails, while size 11 copies.
  if (size != 0 && size < length + 1) {
    FUZZ_CHECK(copied == nullptr, "CopyTo into %d bytes of a %d-character text", size, length);
  } else {
    FUZZ_CHECK(copied == buffer.get() && text == copied, "CopyTo");
  }

}

void CheckStringValue(const std::string& text, const std::string& pattern, int a, int b) {
  StringValue v(text.c_str());
  const long long length = static_cast<long long>(text.size());
  FUZZ_CHECK(v.IsValid() && v.Length() == length, "StringValue length");
  FUZZ_CHECK(v.Find(pattern.c_str(), a) == ReferenceFind(text, pattern, a, true), "StringValue::Find('%s', %d)",
             pattern.c_str(), a);

  // A negative start counts from the end; a negative count takes the
  // characters before start.
  long long start = a < 0 ? length + a : a;
  // A negative count takes characters before start. For "abcdef", a = 4 and b = -2 give from 2 and
  // to 4, so "cd". For a = -1 and b = 3, start is 5 and to is 8, clipped to 6, giving "f".
  long long from = b < 0 ? start + b : start;
  long long to = b < 0 ? start : start + b;
  from = std::max(0LL, from);
  to = std::min(length, to);
  std::string expectedMid = from < to ? text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)) : "";
  StringValue mid = v.Mid(a, b);
  FUZZ_CHECK(mid.IsValid() && TextOf(mid) == expectedMid, "StringValue::Mid(%d, %d) gave '%s', not '%s'", a, b,
             TextOf(mid).c_str(), expectedMid.c_str());
  StringValue left = v.Left(b);
  // A negative count gives an empty Left; a count past the length gives the whole text.
  FUZZ_CHECK(TextOf(left) == (b < 0 ? "" : text.substr(0, static_cast<std::size_t>(b))), "StringValue::Left(%d)", b);

  int found = ReferenceFind(text, pattern, 0, true);
  // Unlike StringObject, StringValue matches case exactly, and a missing separator yields an empty
  // text on both sides.
  FUZZ_CHECK(TextOf(v.Before(pattern.c_str())) == (found < 0 ? "" : text.substr(0, found)) &&
                 TextOf(v.After(pattern.c_str())) == (found < 0 ? "" : text.substr(found + pattern.size())),
             "StringValue::Before/After('%s')", pattern.c_str());

  std::string doubled;
  // Each apostrophe becomes two; every other byte is copied as it is.
  for (char c : text) doubled += c == '\'' ? std::string("''") : std::string(1, c);
  FUZZ_CHECK(TextOf(v.DoubleApostrophes()) == doubled, "DoubleApostrophes");

  // b is capped at 4096 to keep the allocation small. The buffer has b + 1 code units, and the
  // terminator is expected at index min(b, length). Bytes below 0x80 and from 0xA0 upward must
  // keep their value; bytes 0x80 to 0x9F are not checked.
  if (b >= 0 && b <= 4096) {
    long long converted = std::min<long long>(b, length);
    std::unique_ptr<char16_t[]> wide(new char16_t[b + 1]);
    FUZZ_CHECK(v.ToWide(wide.get(), b) == wide.get() && wide[converted] == 0, "ToWide(%d) did not end the text", b);
    for (long long i = 0; i < converted; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c < 0x80 || c >= 0xA0) FUZZ_CHECK(wide[i] == c, "ToWide changed byte %02X", c);
    }
  }
}

int Number(const char* text, char** end) {
  // The value is parsed in base 10 and clamped to the int range, which matters where long is 64
  // bits. *end is left after the digits, so a second call reads the next number on the same line.
  // A line without a number gives 0 and leaves end at the start.
  long value = std::strtol(text, end, 10);
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input splits into four fields, with the last holding the rest of the input. a and b are
  // read in turn from the third line.
  fuzz::Fields fields = fuzz::SplitLines(data, size, 4);
  const std::string& delimiters = fields.text[0];
  const std::string& pattern = fields.text[1];
  char* end = nullptr;
  int a = Number(fields.text[2].c_str(), &end);
  int b = Number(end, &end);
  const std::string& text = fields.text[3];

  StringObject source(text.c_str());
  CheckTokenizer(source, text, delimiters, pattern, a);
  CheckStringObject(text, pattern, delimiters, a, b);
  CheckStringValue(text, pattern, a, b);
  return 0;
}
