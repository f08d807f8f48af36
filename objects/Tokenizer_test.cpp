/*
 * Drives Tokenizer, and the TextCursor defaults beneath it, over StringObject sources on the
 * stack. Read takes each returned token into a unique_ptr and turns it into text, with "<end>" for
 * an invalid one, so every token is deleted as soon as it is read. The cases trace where the
 * source's position lands after each call and how the end of the text is reached and kept. They
 * also cover what happens without a source or when a token cannot be allocated, and which cursor
 * deletes a source.
 */
#include "objects/Tokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Owned = std::unique_ptr<StringObject>;

// The text of a token, or "<end>" for an invalid one.
std::string Read(StringObject* token) {
  Owned owned(token);
  if (owned == nullptr) return "<null>";
  if (!owned->IsValid()) return "<end>";
  return owned->Text() != nullptr ? owned->Text() : "<no text>";
}

std::vector<std::string> AllTokens(const char* text, const char* delimiters) {
  StringObject source(text);
  Tokenizer tokenizer(&source);
  if (delimiters != nullptr) tokenizer.SetDelimiters(delimiters);
  std::vector<std::string> tokens;
  // Ten calls bound the loop, so a tokenizer that never reports the end still lets the test
  // finish.
  for (int i = 0; i < 10; ++i) {
    tokens.push_back(Read(tokenizer.NextToken()));
    if (tokens.back() == "<end>") break;
  }
  return tokens;
}

class TokenizerTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetAllocationFailure(); }
};

TEST_F(TokenizerTest, NextTokenSplitsAtEveryDelimiter) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    const char* delimiters;
    V expected;
  } const cases[] = {
      {"a/b/c", "/", V{"a", "b", "c", "<end>"}},
      {"/a/b", "/", V{"", "a", "b", "<end>"}},
      {"a//b", "/", V{"a", "", "b", "<end>"}},
      {"a/", "/", V{"a", "", "<end>"}},
      {"", "/", V{"", "<end>"}},
      {"a/b", nullptr, V{"a/b", "<end>"}},
      {"a/b", "", V{"a/b", "<end>"}},
      {"a=1&b", "&=", V{"a", "1", "b", "<end>"}},
  };
  // In "a/", the token "a" moves the position to 2 = Length(), where no delimiter is left, so an
  // empty token follows. The position is then 3, past Length(), and the end is reported.
  for (const Case& c : cases) EXPECT_EQ(c.expected, AllTokens(c.text, c.delimiters)) << c.text;
}

TEST_F(TokenizerTest, EndIsStableAndPositionIsTheSources) {
  StringObject source("ab/cd");
  Tokenizer tokenizer(&source);
  tokenizer.SetDelimiter('/');
  EXPECT_EQ("ab", Read(tokenizer.NextToken()));
  EXPECT_EQ(3, source.GetPosition());
  EXPECT_EQ("cd", Read(tokenizer.PeekToken()));
  EXPECT_EQ("cd", Read(tokenizer.PeekToken()));
  EXPECT_EQ(3, tokenizer.GetPosition());
  EXPECT_STREQ("cd", tokenizer.Remainder());
  EXPECT_EQ("cd", Read(tokenizer.NextToken()));
  // 6 is Length() + 1 for "ab/cd": the last token moves the position just past a delimiter that
  // does not exist.
  EXPECT_EQ(6, source.GetPosition());
  EXPECT_STREQ("", tokenizer.Remainder());
  // Once the position is past Length(), the scan gives -2 and the position is not moved again, so
  // the end repeats.
  for (int i = 0; i < 3; ++i) EXPECT_EQ("<end>", Read(tokenizer.NextToken()));
  EXPECT_EQ(6, source.GetPosition());

  // A negative position reads from the start.
  tokenizer.SetPosition(-5);
  EXPECT_EQ("ab", Read(tokenizer.PeekToken()));
  EXPECT_EQ("ab", Read(tokenizer.NextToken()));

  // A second cursor on the same source shares the position.
  Tokenizer other(&source);
  other.SetDelimiters("/");
  // other moves the shared position to 6, so tokenizer is already at the end.
  EXPECT_EQ("cd", Read(other.NextToken()));
  EXPECT_EQ("<end>", Read(tokenizer.NextToken()));
}

TEST_F(TokenizerTest, PreviousTokenWalksBack) {
  StringObject source("a/b");
  Tokenizer tokenizer(&source);
  tokenizer.SetDelimiters("/");
  while (Read(tokenizer.NextToken()) != "<end>") {
  }
  EXPECT_EQ(4, tokenizer.GetPosition());
  // From 4, the backward scan starts at index 2 ('b') and finds the '/' at 1. It moves the
  // position to 0 and takes a count of 3 from index 2, clipped to Length(), giving "b".
  EXPECT_EQ("b", Read(tokenizer.PreviousToken()));
  EXPECT_EQ("a", Read(tokenizer.PreviousToken()));
  // From 0 no delimiter is found, so d is -1, the token is "a" and the position becomes -2. From
  // there the scan refuses and the position stays.
  EXPECT_EQ(-2, tokenizer.GetPosition());
  EXPECT_EQ("<end>", Read(tokenizer.PreviousToken()));
  EXPECT_EQ(-2, tokenizer.GetPosition());

  // From inside a token: up to and including the character at the position.
  StringObject longer("xy/abc");
  longer.SetPosition(4);
  Tokenizer inside(&longer);
  inside.SetDelimiters("/");
  // The '/' at 2 starts the token at 3, and the count 4 - 3 + 1 = 2 gives "ab".
  EXPECT_EQ("ab", Read(inside.PreviousToken()));
  // A position far beyond the end neither overflows nor reads past the text.
  longer.SetPosition(0x7fffffff);
  // The scan starts at Length() - 1. The count 2147483645 is worked out in long long and cut to
  // Length(), which Mid clips to "abc".
  EXPECT_EQ("abc", Read(inside.PreviousToken()));
}

TEST_F(TokenizerTest, TokenAtAndTokenByDelimitersKeepThePosition) {
  StringObject source("x/y/z");
  Tokenizer tokenizer(&source);
  tokenizer.SetDelimiters("/");
  tokenizer.SetPosition(2);
  struct Case {
    int n;
    const char* expected;
  } const cases[] = {{1, "y"}, {0, "x"}, {-3, "x"}, {2, "z"}, {5, "<end>"}, {0x7fffffff, "<end>"}};
  for (const Case& c : cases) {
    // For 0x7fffffff the loop ends at the first invalid token, after four calls.
    EXPECT_EQ(c.expected, Read(tokenizer.TokenAt(c.n))) << c.n;
    EXPECT_EQ(2, source.GetPosition()) << c.n;
  }

  StringObject pairs("a=1&b=2");
  Tokenizer byDelimiters(&pairs);
  byDelimiters.SetDelimiters("/");
  // '&' ends "a=1" at 3 and moves the position to 4; '=' then ends "b" at 5. Only the last token
  // is returned.
  EXPECT_EQ("b", Read(byDelimiters.TokenByDelimiters("&=")));
  EXPECT_EQ("a", Read(byDelimiters.TokenByDelimiters("=")));
  EXPECT_EQ("<end>", Read(byDelimiters.TokenByDelimiters("")));
  // The third '&' starts at 8, past Length() 7, so the last step gives an invalid token.
  EXPECT_EQ("<end>", Read(byDelimiters.TokenByDelimiters("&&&")));
  EXPECT_EQ(0, pairs.GetPosition());
  // The delimiters are back as they were, and a null text peeks.
  EXPECT_EQ("a=1&b=2", Read(byDelimiters.TokenByDelimiters(nullptr)));
}

TEST_F(TokenizerTest, SeekLastToken) {
  struct Case {
    const char* text;
    int position;
    const char* last;
  } const cases[] = {{"a/b/cd", 4, "cd"}, {"abc", 0, "abc"}, {"a/", 2, ""}, {"", 0, ""}};
  for (const Case& c : cases) {
    StringObject source(c.text);
    Tokenizer tokenizer(&source);
    tokenizer.SetDelimiters("/");
    tokenizer.SeekLastToken();
    EXPECT_EQ(c.position, source.GetPosition()) << c.text;
    // For "a/", the last delimiter is at 1, so the position becomes 2 = Length() and NextToken
    // gives the empty token. For "", no delimiter is found, d is -1 and the position is 0.
    EXPECT_EQ(c.last, Read(tokenizer.NextToken())) << c.text;
  }
}

TEST_F(TokenizerTest, NoSourceAnswersWithInvalidTokens) {
  Tokenizer tokenizer(nullptr);
  // Without a source, SeekLastToken returns at once and SetPosition does nothing, so the position
  // stays 0.
  tokenizer.SetDelimiters("/").SeekLastToken().SetPosition(3);
  EXPECT_EQ(0, tokenizer.HasSource());
  EXPECT_EQ(0, tokenizer.GetPosition());
  EXPECT_EQ(nullptr, tokenizer.Remainder());
  EXPECT_EQ("<end>", Read(tokenizer.NextToken()));
  EXPECT_EQ("<end>", Read(tokenizer.PeekToken()));
  EXPECT_EQ("<end>", Read(tokenizer.PreviousToken()));
  EXPECT_EQ("<end>", Read(tokenizer.TokenAt(0)));
  EXPECT_EQ("<end>", Read(tokenizer.TokenByDelimiters("/")));

  // A source without text reads like the empty text.
  StringObject none;
  // This tokenizer still borrows, so &none, which lives on the stack, is never deleted.
  tokenizer.AttachSource(&none);
  EXPECT_EQ(nullptr, tokenizer.Remainder());
  // The missing text reads as "", which ends at Length() and yields one empty token.
  EXPECT_EQ("", Read(tokenizer.NextToken()));
  EXPECT_EQ("<end>", Read(tokenizer.NextToken()));
}

TEST_F(TokenizerTest, BaseCursorDefaults) {
  StringObject source("a/b");
  source.SetPosition(2);
  TextCursor cursor(&source);
  cursor.SetDelimiters("/").SetDelimiter('/');
  // Every token operation of the base class gives a clone of the source.
  for (StringObject* token : {cursor.PeekToken(), cursor.NextToken(), cursor.PreviousToken(),
                              cursor.TokenAt(1), cursor.TokenByDelimiters("/")}) {
    Owned owned(token);
    EXPECT_STREQ("a/b", owned->Text());
    // The clone keeps the source's position 2.
    EXPECT_EQ(2, owned->GetPosition());
  }
  EXPECT_STREQ("b", cursor.Remainder());
  cursor.Rewind();
  EXPECT_EQ(0, source.GetPosition());

  TextCursor empty(nullptr);
  Owned token(empty.NextToken());
  // With no source, the base gives a valid string without text, not an invalid token.
  EXPECT_EQ(1, token->IsValid());
  EXPECT_EQ(nullptr, token->Text());
}

// Ownership is checked by ASan: a leaked or twice-deleted source fails the build.
TEST_F(TokenizerTest, SourceOwnership) {
  StringObject borrowed("a/b");
  Tokenizer* tokenizer = new (std::nothrow) Tokenizer(&borrowed);
  ASSERT_NE(nullptr, tokenizer);
  // Destroy deletes only the cursor; the borrowed string survives.
  tokenizer->Destroy();
  EXPECT_STREQ("a/b", borrowed.Text());

  Tokenizer copying(&borrowed);
  // Clones borrowed and clears kBorrowed, so the clone is now owned.
  copying.CopySource(&borrowed);
  copying.SetDelimiters("/");
  EXPECT_EQ("a", Read(copying.NextToken()));
  EXPECT_EQ(0, borrowed.GetPosition());  // the clone moves, not the original
  copying.CopySource(&borrowed);         // replaces and deletes the first clone
  EXPECT_EQ("a", Read(copying.NextToken()));

  // Re-attaching the owned source must not delete it.
  TextCursor* owner = new (std::nothrow) TextCursor(nullptr);
  ASSERT_NE(nullptr, owner);
  owner->CopySource(&borrowed);
  // Deletes the owned clone. kBorrowed stays clear, so the cursor owns whatever it is given next.
  owner->AttachSource(nullptr);
  EXPECT_EQ(0, owner->HasSource());
  StringObject* heap = new (std::nothrow) StringObject("own");
  owner->AttachSource(heap);  // still owning: the cursor deletes heap
  // The same pointer again returns at once, so heap is not deleted while it is still held.
  owner->AttachSource(heap);
  EXPECT_STREQ("own", owner->Remainder());
  // Destroy runs the destructor, which deletes heap.
  owner->Destroy();
}

TEST_F(TokenizerTest, TokenWhoseTextCannotBeAllocatedIsInvalid) {
  StringObject source("a/b");
  Tokenizer tokenizer(&source);
  tokenizer.SetDelimiters("/");
  FailAllocationsAfter(1);
  // NextToken sets the position before the token is built, so the failed token is still consumed
  // and the next call gives "b".
  Owned token(tokenizer.NextToken());
  ResetAllocationFailure();
  ASSERT_NE(nullptr, token);
  EXPECT_EQ(0, token->IsValid());
  EXPECT_EQ("b", Read(tokenizer.NextToken()));
}

}  // namespace
