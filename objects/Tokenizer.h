#pragma once
// Cuts the text of a StringObject into tokens ended by delimiter characters.
// Every delimiter ends a token, so adjacent, leading and trailing delimiters give
// empty (valid) tokens; after the last token the position is Length() + 1 and
// every further NextToken gives an invalid string. Without delimiters the
// first token is the whole rest of the text.
//
// Ownership as for TextCursor: the source is borrowed unless CopySource was
// used; each token is a new StringObject the caller deletes.

#include "objects/StringObject.h"
#include "objects/TextCursor.h"

class Tokenizer : public TextCursor {
 public:
  // Borrows source (may be null); no delimiters yet.
  explicit Tokenizer(StringObject* source) noexcept;

  // delimiters becomes the one character c.
  Tokenizer& SetDelimiter(char c) override;
  // delimiters becomes a copy of text; null means none.
  Tokenizer& SetDelimiters(const char* text) override;
  // The token at the position, which stays where it is.
  StringObject* PeekToken() override;
  // The token at the position; the position moves just past its delimiter.
  StringObject* NextToken() override;
  // The token ending at the position (inclusive); the position moves to just
  // before the delimiter that precedes it.
  StringObject* PreviousToken() override;
  // From the start of the source, takes one token per character of text, each
  // ended by that character as the only delimiter, and gives the last one.
  // Position and delimiters are unchanged; null text gives PeekToken, the
  // empty text an invalid string.
  StringObject* TokenByDelimiters(const char* text) override;
  // The token at 0-based index n counted from the start (n <= 0: the first);
  // the position is unchanged.
  StringObject* TokenAt(int n) override;
  // Moves the position to the start of the last token.
  virtual Tokenizer& SeekLastToken();

 private:
  int IsDelimiter(char c, const char* set) const;
  // Forwards: the first delimiter at or after from, Length() when none, -2 for
  // from > Length(). Backwards: the last delimiter at or before from, -1 when
  // none, -2 for a negative from. -2 as well without source.
  int ScanForDelimiter(bool backwards, int from, const char* set) const;
  StringObject* TakeToken(const char* set, bool move);

  StringObject delimiters;
};
