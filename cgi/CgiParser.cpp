/*
 * Turns the three request sources into collections: the body is read from a FILE up to
 * contentLength and split at "&", the query text at "&", the cookie text at ";". Each raw entry is
 * split at its first "=", both halves are URL-decoded, and the value is added to the variable of
 * that name, created on first arrival. InitParseState has to fill the state before ParseRequest;
 * the positions it resets then only advance, so each entry is produced once.
 */
#include "cgi/CgiParser.h"

#include <climits>
#include <cstring>
#include <new>

#include "cgi/CgiRequest.h"
#include "objects/Allocation.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Clamps to INT32_MAX so a huge text cannot wrap the int32 length.
std::int32_t TextLength(const char* text) {
  if (text == nullptr) return 0;
  std::size_t length = std::strlen(text);
  return length > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(length);
}

// A raw entry of unknown length: 256 characters of room at first, 256 more each
// time it fills, so an entry costs only what actually arrives.
class EntryBuffer {
 public:
  VELKORA_ALLOCATED_CLASS

  static constexpr std::int32_t kStep = 256;

  EntryBuffer() = default;
  EntryBuffer(const EntryBuffer&) = delete;
  EntryBuffer& operator=(const EntryBuffer&) = delete;
  ~EntryBuffer() { FreeBytes(text_); }

  // Start must succeed before Append, since Append writes into text_ without checking it; the
  // extra byte holds the terminator.
  bool Start() {
    text_ = static_cast<char*>(AllocateBytes(kStep + 1));
    if (text_ == nullptr) return false;
    capacity_ = kStep + 1;
    text_[0] = '\0';
    return true;
  }

  // Grows once the buffer is full: after the 256th character stored_ is 256 and capacity_ 257, so
  // capacity_ becomes 513.
  bool Append(char c) {
    text_[stored_++] = c;
    text_[stored_] = '\0';
    if (stored_ < capacity_ - 1) return true;
    // Stops before capacity_ + kStep could pass INT32_MAX; the caller then abandons the entry.
    if (capacity_ > INT32_MAX - kStep) return false;
    char* larger = static_cast<char*>(AllocateBytes(static_cast<std::size_t>(capacity_) + kStep));
    if (larger == nullptr) return false;
    std::memcpy(larger, text_, static_cast<std::size_t>(stored_) + 1);
    FreeBytes(text_);
    text_ = larger;
    capacity_ += kStep;
    return true;
  }

  // Hands the text to the caller.
  char* Release() {
    char* text = text_;
    text_ = nullptr;
    return text;
  }

 private:
  char* text_ = nullptr;
  std::int32_t stored_ = 0;
  std::int32_t capacity_ = 0;
};

// The separator is consumed but not stored; text after the last separator is returned without one,
// and a trailing separator yields no empty entry since position then equals length.
char* NextTextEntry(const char* source, std::int32_t length, std::int32_t& position,
                    char separator) {
  if (position >= length || source == nullptr) return nullptr;
  EntryBuffer entry;
  if (!entry.Start()) {
    // Jumping to the end stops the caller's loop instead of retrying the failed allocation.
    position = length;
    return nullptr;
  }
  while (position < length) {
    char c = source[position++];
    if (c == separator) break;
    if (!entry.Append(c)) {
      position = length;
      return nullptr;
    }
  }
  return entry.Release();
}

}  // namespace

// Skips leading white space and takes an optional sign and then digits, stopping at the first
// non-digit, so abc and the empty text give 0; out-of-range values clamp, 99999999999 to
// INT32_MAX.
std::int32_t ReadDecimal(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Accumulation stops once magnitude passes INT32_MAX + 1, so it never exceeds about
    // 21474836489 and the long long cannot overflow.
    if (magnitude <= static_cast<long long>(INT32_MAX) + 1) magnitude = magnitude * 10 + (*text - '0');
  }
  // A magnitude of exactly 2147483648 with a minus sign is INT32_MIN itself, so clamping there is
  // exact.
  if (negative) return magnitude > static_cast<long long>(INT32_MAX) ? INT32_MIN
                                                                      : static_cast<std::int32_t>(-magnitude);
  return magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

void InitParseState(CgiParseState& state, const char* contentLength, std::FILE* body,
                    const char* query, const char* cookie) {
  // Resetting the whole state zeroes the positions and bodyConsumed left by an earlier parse.
  state = CgiParseState();
  state.contentLength = ReadDecimal(contentLength);
  state.body = body;
  state.query = query;
  state.queryLength = TextLength(query);
  state.cookie = cookie;
  state.cookieLength = TextLength(cookie);
}

// Every output character consumes at least one input character, so target may equal source; a+b%2B
// gives "a b+" and the length 4 is returned.
std::int32_t DecodeUrl(char* target, const char* source) {
  std::int32_t stored = 0;
  const char* next = source;
  while (*next != '\0') {
    char c = *next++;
    if (c == '+') {
      c = ' ';
    } else if (c == '%') {
      // Up to two hexadecimal digits give the byte. A "%" followed by no digit
      // stands for itself, so "100%" survives; either way "%" and at most the
      // two characters after it are consumed, never the terminating zero.
      int digits = 0;
      int value = 0;
      while (digits < 2 && HexValue(*next) >= 0) {
        value = value * 16 + HexValue(*next++);
        ++digits;
      }
      c = digits == 0 ? '%' : static_cast<char>(value);
      for (; digits < 2 && *next != '\0'; ++digits) ++next;
    }
    target[stored++] = c;
  }
  target[stored] = '\0';
  return stored;
}

// Returns 1 with two new texts the caller frees, or 0 with both set to null. a=b=c gives name a
// and value b=c, and flag gives value "".
int SplitEntry(const char* entry, char** name, char** value) {
  *name = nullptr;
  *value = nullptr;
  if (entry == nullptr) return 0;
  std::size_t nameLength = std::strcspn(entry, "=");
  // An entry with no name carries nothing to file; the empty entry of two
  // separators in a row goes the same way as one starting with "=".
  if (nameLength == 0) return 0;
  const char* valueStart = entry + nameLength;
  if (*valueStart == '=') ++valueStart;
  // A raw line end or tab ends the value: only an encoded one is kept.
  std::size_t valueLength = std::strcspn(valueStart, "\n\r\t");

  char* nameText = static_cast<char*>(AllocateBytes(nameLength + 1));
  char* valueText = static_cast<char*>(AllocateBytes(valueLength + 1));
  if (nameText == nullptr || valueText == nullptr) {
    FreeBytes(nameText);
    FreeBytes(valueText);
    return 0;
  }
  std::memcpy(nameText, entry, nameLength);
  nameText[nameLength] = '\0';
  std::memcpy(valueText, valueStart, valueLength);
  valueText[valueLength] = '\0';
  // Decoding only after the split keeps an encoded "=" in a name from splitting the entry.
  DecodeUrl(nameText, nameText);
  DecodeUrl(valueText, valueText);
  *name = nameText;
  *value = valueText;
  return 1;
}

// Used for cookie names, which follow "; " separators and would otherwise start with a space.
void TrimLeadingSpace(char* text) {
  if (text == nullptr) return;
  std::size_t skip = 0;
  while (IsWhiteSpace(text[skip])) ++skip;
  if (skip > 0) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

char* NextFormEntry(CgiParseState& state) {
  // bodyConsumed counts every character read, the "&" included, so reading never goes past
  // contentLength.
  if (state.bodyConsumed >= state.contentLength || state.body == nullptr) return nullptr;
  EntryBuffer entry;
  if (!entry.Start()) {
    state.bodyConsumed = state.contentLength;
    return nullptr;
  }
  while (state.bodyConsumed < state.contentLength) {
    int c = std::getc(state.body);
    if (c == EOF) {
      // A body shorter than announced ends here; without this the next call
      // would read nothing again and again.
      state.bodyConsumed = state.contentLength;
      break;
    }
    ++state.bodyConsumed;
    if (c == '&') break;
    if (!entry.Append(static_cast<char>(c))) {
      state.bodyConsumed = state.contentLength;
      return nullptr;
    }
  }
  return entry.Release();
}

char* NextQueryEntry(CgiParseState& state) {
  return NextTextEntry(state.query, state.queryLength, state.queryPosition, '&');
}

char* NextCookieEntry(CgiParseState& state) {
  return NextTextEntry(state.cookie, state.cookieLength, state.cookiePosition, ';');
}

// Returns 1 only when the value ended up in the collection; on each failure the objects not yet
// handed to a variable or collection are deleted here.
int StoreEntry(CgiCollection& collection, const char* entry, bool trimName) {
  char* name = nullptr;
  char* valueText = nullptr;
  if (!SplitEntry(entry, &name, &valueText)) return 0;
  if (trimName) TrimLeadingSpace(name);

  int stored = 0;
  CgiValue* value = new (std::nothrow) CgiValue(valueText);
  if (value != nullptr) {
    CgiVariable* variable = &FindVariable(collection, name);
    // emptyVariable stands for "not found", so a repeated name adds a further value to the
    // existing variable.
    if (variable != &emptyVariable) {
      stored = variable->Add(value) != 0;
      if (!stored) delete value;
    } else {
      variable = new (std::nothrow) CgiVariable(name);
      if (variable == nullptr) {
        delete value;
      } else if (variable->Add(value) == 0) {
        delete value;
        delete variable;
      } else {
        stored = collection.Add(variable) != 0;
        if (!stored) delete variable;  // takes its value along
      }
    }
  }
  FreeBytes(name);
  FreeBytes(valueText);
  return stored;
}

// Body, query and cookie are parsed in that order; an entry that cannot be stored is dropped and
// parsing goes on with the next.
void ParseRequest(CgiParseState& state, CgiCollection& form, CgiCollection& query,
                  CgiCollection& cookies) {
  if (state.contentLength > 0) {
    while (char* entry = NextFormEntry(state)) {
      StoreEntry(form, entry, false);
      FreeBytes(entry);
    }
  }
  if (state.queryLength != 0) {
    while (char* entry = NextQueryEntry(state)) {
      StoreEntry(query, entry, false);
      FreeBytes(entry);
    }
  }
  if (state.cookieLength != 0) {
    while (char* entry = NextCookieEntry(state)) {
      StoreEntry(cookies, entry, true);
      FreeBytes(entry);
    }
  }
}
