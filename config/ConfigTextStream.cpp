/*
 * Reads and writes the configuration text format on a stdio file, one line per item. Writing turns
 * each call into one formatted line, indented four spaces per level that Depth reports, and keeps
 * a stack of open section names so that EndSection can write the matching end line. Reading pairs
 * ReadLine, which fills the line buffer and moves readOffset just past it, with ParseLine, which
 * classifies the line and leaves its type, name, data and parsed number in fields that the getters
 * return until the next parse. Section begin and end lines push and pop the same stack, recording
 * where each section's content starts. While reading, openBlock names the byte block in progress,
 * and no structure line but that block's end is recognised during it. Finish flushes, syncs and
 * closes the file, and its result reflects every error met so far.
 */
#include "config/ConfigTextStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <new>

#include "config/NumericText.h"
#include "platform/TextCase.h"

// One node of the open-section stack, newest first; its name is a copy owned by the node and freed
// in PopSection.
struct ConfigTextStream::OpenSection {
  VELKORA_ALLOCATED_CLASS
  char* name;
  OpenSection* next;
};

namespace {

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

bool IsIndent(char c) { return c == ' ' || c == '\t'; }

// The blanks that must follow a structure character; a line break is one too,
// but the caller has already cut it off.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Copies length characters and a NUL into a field; false when they do not fit.
bool CopyField(char* field, const char* text, int length) {
  // A length equal to the field size is refused too, since the NUL needs the last slot.
  if (length < 0 || length >= ConfigTextStream::kFieldSize) return false;
  std::memcpy(field, text, static_cast<std::size_t>(length));
  field[length] = '\0';
  return true;
}

// Index of the first c in text[from, length), or -1.
int FindIn(const char* text, int from, int length, char c) {
  for (int i = from; i < length; ++i) {
    if (text[i] == c) return i;
  }
  return -1;
}

// After a structure character at text[0]: the separator run and a name that
// ends at stop or at the end. Sets nameStart/nameEnd; false when either the
// separator or the name is missing.
bool ScanStructureName(const char* text, int length, char stop, int* nameStart, int* nameEnd) {
  // Starts after the structure character. For "{ MAIN:" the separator is at 1 and the name runs
  // from 2 up to the ":" at 6. "{MAIN:" (no separator) and "{ :" (empty name) both fail.
  int i = 1;
  if (i >= length || !IsSeparator(text[i])) return false;
  while (i < length && IsSeparator(text[i])) ++i;
  int end = FindIn(text, i, length, stop);
  if (end < 0) end = length;
  if (end == i) return false;
  *nameStart = i;
  *nameEnd = end;
  return true;
}

// Whether text[0, length) equals name ignoring case.
bool SameName(const char* text, int length, const char* name) {
  for (int i = 0; i < length; ++i) {
    // Stops at a NUL in name, so a shorter name fails; the check below rejects a longer one.
    if (name[i] == '\0' || UpperChar(text[i]) != UpperChar(name[i])) return false;
  }
  return name[length] == '\0';
}

// After an end line's structure character at text[0]: whether named accepts
// the name the line gives. That is the text after the separator run up to
// the first ";" (or the end), or, since the writer puts a name holding ";"
// before the line's own ";", up to the last one.
template <typename Named>
bool EndLineNames(const char* text, int length, Named named) {
  // For "} Paths;" start is 2, the first ";" is at 7, and "Paths" (5 characters) is tried. For "}
  // a;b;" the first try "a" fails, so the span up to the last ";" gives "a;b".
  int start = 1;
  if (start >= length || !IsSeparator(text[start])) return false;
  while (start < length && IsSeparator(text[start])) ++start;
  int first = FindIn(text, start, length, ';');
  if (first < 0) first = length;
  if (first > start && named(text + start, first - start)) return true;
  int last = length - 1;
  while (last > first && text[last] != ';') --last;
  return last > first && named(text + start, last - start);
}

struct TypeName {
  const char* name;
  LineToken token;
};

// Matched ignoring case, so "(INT)" reads as int. There is no bytes entry; blocks use their own
// lines, and any other type name parses to Nothing.
constexpr TypeName kTypeNames[] = {
    {"int", LineToken::Int},       {"float", LineToken::Float}, {"string", LineToken::String},
    {"double", LineToken::Double}, {"int64", LineToken::Int64},
};

}  // namespace

ConfigTextStream::ConfigTextStream(const char* path, std::int32_t mode) noexcept
    : ConfigStream(path), writing((mode & 1) != 0) {
  if (path == nullptr) return;
  // Text mode and binary mode are the same here; the reader copes with CR LF.
  file = std::fopen(path, writing ? "w" : "r");
  if (file != nullptr && !writing) {
    // A directory opens for reading on this platform, but is no file to read.
    struct stat status;
    // A failed fstat is treated like a directory: the file is closed and the stream stays
    // unopened.
    if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
      std::fclose(file);
      file = nullptr;
    }
  }
  open = file != nullptr;
}

// Wraps a file already open for writing; the stream takes it over and closes it in Finish or the
// destructor.
ConfigTextStream::ConfigTextStream(const char* path, std::FILE* file) noexcept
    : ConfigStream(path), file(file), writing(true), open(file != nullptr) {}

ConfigTextStream::~ConfigTextStream() {
  // Closing here neither syncs nor reports errors; only Finish does.
  if (file != nullptr) std::fclose(file);
  ForgetSections();
  FreeBytes(openBlock);
}

bool ConfigTextStream::PushSection(const char* name, long contentStart) {
  // The name and its content offset go onto two parallel stacks. On any allocation failure neither
  // is changed and failed is set, so each node keeps exactly one contentStarts entry for
  // PopSection to remove.
  OpenSection* section = new (std::nothrow) OpenSection{DuplicateText(OrEmpty(name)), sections};
  if (section == nullptr || section->name == nullptr ||
      !contentStarts.Push(static_cast<std::int32_t>(contentStart))) {
    if (section != nullptr) FreeBytes(section->name);
    delete section;
    failed = true;
    return false;
  }
  sections = section;
  return true;
}

void ConfigTextStream::PopSection() {
  // Popping an empty stack does nothing, so an unmatched end cannot underflow contentStarts.
  if (sections == nullptr) return;
  OpenSection* section = sections;
  sections = section->next;
  contentStarts.Pop();
  FreeBytes(section->name);
  delete section;
}

void ConfigTextStream::ForgetSections() {
  while (sections != nullptr) PopSection();
  contentStarts.Clear();
}

const char* ConfigTextStream::InnermostSection() const { return sections != nullptr ? sections->name : nullptr; }

// Passing null closes the block. If copying fails the block stays closed and failed is set, which
// ParseStructureLine reports as Nothing.
void ConfigTextStream::SetOpenBlock(const char* name) {
  FreeBytes(openBlock);
  openBlock = nullptr;
  if (name == nullptr) return;
  openBlock = DuplicateText(name);
  if (openBlock == nullptr) failed = true;
}

// Each line is indented by the current depth, so EndSection pops before writing to place its end
// line one level out.
void ConfigTextStream::WriteLine(const char* format, ...) {
  if (!CanWrite()) return;
  for (std::int32_t level = 0; level < Depth(); ++level) {
    if (std::fputs("    ", file) == EOF) failed = true;
  }
  CNumericScope numbers;
  va_list arguments;
  va_start(arguments, format);
  if (std::vfprintf(file, format, arguments) < 0) failed = true;
  va_end(arguments);
}

std::int32_t ConfigTextStream::IsOpen() const { return open ? 1 : 0; }

std::int32_t ConfigTextStream::Capabilities() const { return 15; }

std::int32_t ConfigTextStream::BeginSectionWithText(const char* name, const char* classText) {
  if (!CanWrite()) return 0;
  WriteLine("{ %s: (%s)\n", OrEmpty(name), OrEmpty(classText));
  // The offset recorded is just past the begin line, where the section's content starts. A failed
  // push still returns 1 but sets the error that HasError and Finish report.
  PushSection(name, std::ftell(file));
  return 1;
}

std::int32_t ConfigTextStream::BeginSectionWithNumber(const char* name, std::uint32_t classNumber) {
  if (!CanWrite()) return 0;
  // The class number is written in uppercase hexadecimal in braces, e.g. 42 becomes "{2A}", which
  // the reader takes as class kind 1.
  WriteLine("{ %s: {%X}\n", OrEmpty(name), static_cast<unsigned>(classNumber));
  PushSection(name, std::ftell(file));
  return 1;
}

std::int32_t ConfigTextStream::BeginSection(const char* name) {
  if (!CanWrite()) return 0;
  WriteLine("{ %s:\n", OrEmpty(name));
  PushSection(name, std::ftell(file));
  return 1;
}

std::int32_t ConfigTextStream::EndSection() {
  if (!CanWrite() || sections == nullptr) return 0;
  // The end line stands at the parent's depth, so the name is popped first.
  char* name = sections->name;
  // The name is detached so PopSection does not free it before it is written; it is freed here
  // afterwards.
  sections->name = nullptr;
  PopSection();
  WriteLine("} %s;\n", name);
  FreeBytes(name);
  return 1;
}

std::int32_t ConfigTextStream::BeginBytes(const char* name, const char* index) {
  // Only one block can be open at a time; a second BeginBytes is refused until EndBytes.
  if (!CanWrite() || openBlock != nullptr) return 0;
  if (index == nullptr) {
    WriteLine("[ %s:\n", OrEmpty(name));
  } else {
    WriteLine("[ %s[%s]:\n", OrEmpty(name), index);
  }
  // The stored name omits the index, so "[ Data[a]:" ends with "] Data;", which IsBlockEndLine
  // accepts for an indexed block.
  SetOpenBlock(OrEmpty(name));
  return 1;
}

std::int32_t ConfigTextStream::EndBytes() {
  if (!CanWrite() || openBlock == nullptr) return 0;
  WriteLine("] %s;\n", openBlock);
  SetOpenBlock(nullptr);
  return 1;
}

std::int32_t ConfigTextStream::WriteBytes(const std::uint8_t* bytes, std::uint32_t length) {
  if (!CanWrite() || bytes == nullptr) return 0;
  // One byte per line, in uppercase hexadecimal without padding: 0xDE gives "DE" and 0 gives "0".
  // ReadBytes reads them back.
  for (std::uint32_t i = 0; i < length; ++i) WriteLine("%X\n", static_cast<unsigned>(bytes[i]));
  return 1;
}

std::int32_t ConfigTextStream::WriteInt64(const char* name, std::int64_t value, const char* index) {
  if (!CanWrite()) return 0;
  if (index == nullptr) {
    WriteLine("(int64)%s=%" PRId64 "\n", OrEmpty(name), value);
  } else {
    WriteLine("(int64)%s[%s]=%" PRId64 "\n", OrEmpty(name), index, value);
  }
  return 1;
}

std::int32_t ConfigTextStream::WriteDouble(const char* name, double value, const char* index) {
  if (!CanWrite()) return 0;
  if (index == nullptr) {
    // %G keeps six significant digits: 2.75 is written as "2.75" and 1e7 as "1E+07".
    WriteLine("(double)%s=%G\n", OrEmpty(name), value);
  } else {
    WriteLine("(double)%s[%s]=%G\n", OrEmpty(name), index, value);
  }
  return 1;
}

std::int32_t ConfigTextStream::WriteString(const char* name, const char* text, const char* index) {
  if (!CanWrite()) return 0;
  const char* data = OrEmpty(text);
  // The reader takes one CR before the LF for part of the line end, so a text
  // ending in CR keeps it only behind a CR LF end.
  std::size_t length = std::strlen(data);
  // For example, "a\r" is written as "a\r\r\n"; the reader strips the final CR LF and gets "a\r"
  // back.
  const char* end = length > 0 && data[length - 1] == '\r' ? "\r\n" : "\n";
  if (index == nullptr) {
    WriteLine("(string)%s=%s%s", OrEmpty(name), data, end);
  } else {
    WriteLine("(string)%s[%s]=%s%s", OrEmpty(name), index, data, end);
  }
  return 1;
}

std::int32_t ConfigTextStream::WriteFloat(const char* name, float value, const char* index) {
  if (!CanWrite()) return 0;
  if (index == nullptr) {
    // A float is promoted for the variadic call, and %f gives six decimals: 0.25 is written as
    // "0.250000".
    WriteLine("(float)%s=%f\n", OrEmpty(name), static_cast<double>(value));
  } else {
    WriteLine("(float)%s[%s]=%f\n", OrEmpty(name), index, static_cast<double>(value));
  }
  return 1;
}

std::int32_t ConfigTextStream::WriteInt(const char* name, std::int32_t value, const char* index) {
  if (!CanWrite()) return 0;
  if (index == nullptr) {
    WriteLine("(int)%s=%d\n", OrEmpty(name), value);
  } else {
    WriteLine("(int)%s[%s]=%d\n", OrEmpty(name), index, value);
  }
  return 1;
}

int ConfigTextStream::LineContentLength() const {
  // Strips one LF and then one CR, so "x\r\n" has length 1; a lone CR is stripped as well.
  int length = static_cast<int>(std::strlen(line));
  if (length > 0 && line[length - 1] == '\n') --length;
  if (length > 0 && line[length - 1] == '\r') --length;
  return length;
}

LineToken ConfigTextStream::ParseLine() {
  // A line starting with a line break is Nothing, but a line of only blanks falls through and
  // becomes Other.
  if (line[0] == '\0' || line[0] == '\n' || line[0] == '\r') return LineToken::Nothing;
  int length = LineContentLength();
  int start = 0;
  while (start < length && IsIndent(line[start])) ++start;
  if (start == length) return LineToken::Other;
  const char* text = line + start;
  int rest = length - start;
  switch (text[0]) {
    case '(': return ParseValueLine(text, rest);
    // A ";" after the indent marks a comment line.
    case ';': return LineToken::Nothing;
    case '[':
    case ']':
    case '{':
    case '}': return ParseStructureLine(text[0], text, rest);
    default: return LineToken::Other;
  }
}

LineToken ConfigTextStream::ParseValueLine(const char* text, int length) {
  // "(" type ")" [name] "=" data, each part at least one character but the name.
  int typeEnd = FindIn(text, 1, length, ')');
  if (typeEnd <= 1) return LineToken::Nothing;
  int nameStart = typeEnd + 1;
  int equals = FindIn(text, nameStart, length, '=');
  if (equals < 0 || equals + 1 >= length) return LineToken::Nothing;
  if (!CopyField(typeText, text + 1, typeEnd - 1) || !CopyField(nameText, text + nameStart, equals - nameStart) ||
      !CopyField(dataText, text + equals + 1, length - equals - 1))
    return LineToken::Nothing;

  LineToken token = LineToken::Nothing;
  for (const TypeName& type : kTypeNames) {
    if (CompareTextNoCase(typeText, type.name) == 0) token = type.token;
  }
  switch (token) {
    // If the number parser rejects the data, the line becomes Nothing, while the text fields
    // already hold the line's parts.
    case LineToken::Int: return ParseAnyBase32(dataText, &lastInt) ? token : LineToken::Nothing;
    case LineToken::Float: return ParseFloat(dataText, &lastFloat) ? token : LineToken::Nothing;
    case LineToken::String: return token;
    case LineToken::Double: return ParseDouble(dataText, &lastDouble) ? token : LineToken::Nothing;
    case LineToken::Int64: return ParseAnyBase64(dataText, &lastInt64) ? token : LineToken::Nothing;
    default: return LineToken::Nothing;
  }
}

LineToken ConfigTextStream::ParseStructureLine(char kind, const char* text, int length) {
  int nameStart = 0;
  int nameEnd = 0;
  switch (kind) {
    case '[':
      // The name copied here may carry an index such as "Data[a]"; openBlock keeps it whole.
      if (openBlock != nullptr || !ScanStructureName(text, length, ':', &nameStart, &nameEnd)) break;
      if (!CopyField(nameText, text + nameStart, nameEnd - nameStart)) break;
      SetOpenBlock(nameText);
      return openBlock != nullptr ? LineToken::BytesBegin : LineToken::Nothing;

    case ']':
      // A "]" line that does not name the open block is Nothing, and the block stays open.
      if (openBlock == nullptr || !IsBlockEndLine()) break;
      SetOpenBlock(nullptr);
      return LineToken::BytesEnd;

    case '{': {
      if (openBlock != nullptr || !ScanStructureName(text, length, ':', &nameStart, &nameEnd)) break;
      // The class: "(name)" when the rest holds "(", else "{hex}".
      int kindFound = 0;
      // A "(" anywhere after the name wins over "{". "{ Paths: (Sample.Handler)" gives kind 2 with
      // text "Sample.Handler"; "{ Plugin: {2A}" gives kind 1 with text "2A". Empty brackets give
      // kind 0.
      int classStart = FindIn(text, nameEnd, length, '(');
      char close = ')';
      if (classStart < 0) {
        classStart = FindIn(text, nameEnd, length, '{');
        close = '}';
      }
      int classEnd = classStart < 0 ? -1 : FindIn(text, classStart + 1, length, close);
      if (classEnd > classStart + 1) kindFound = close == ')' ? 2 : 1;
      if (!CopyField(nameText, text + nameStart, nameEnd - nameStart)) break;
      if (kindFound != 0) {
        if (!CopyField(dataText, text + classStart + 1, classEnd - classStart - 1)) break;
      } else {
        dataText[0] = '\0';
      }
      // After ReadLine, readOffset is already past this line, so the section's content start is
      // pushed. A failed push yields Nothing.
      if (file == nullptr || !PushSection(nameText, readOffset)) break;
      sectionClass = kindFound;
      return LineToken::SectionBegin;
    }

    case '}': {
      // Only the innermost section can be closed, by its name ignoring case. "} Other;" is Nothing
      // and the section stays open.
      if (openBlock != nullptr || sections == nullptr) break;
      const char* open = sections->name;
      if (!EndLineNames(text, length, [open](const char* name, int size) { return SameName(name, size, open); }))
        break;
      // Copied before PopSection frees the string that open points to.
      std::snprintf(nameText, sizeof nameText, "%s", open);
      PopSection();
      return LineToken::SectionEnd;
    }

    default: break;
  }
  return LineToken::Nothing;
}

bool ConfigTextStream::IsBlockEndLine() const {
  // Reads the raw line instead of going through ParseLine, so the byte readers can test lines
  // without overwriting the parsed fields.
  if (openBlock == nullptr || line[0] == '\0' || line[0] == '\n' || line[0] == '\r') return false;
  int length = LineContentLength();
  int start = 0;
  while (start < length && IsIndent(line[start])) ++start;
  const char* text = line + start;
  int rest = length - start;
  if (rest == 0 || text[0] != ']') return false;
  // A block begun with an index ("[ Data[a]:") is ended by the name alone.
  const char* block = openBlock;
  const char* bracket = std::strchr(block, '[');
  // plain is the name's length before "[", so block "Data[a]" also accepts "] Data;", compared
  // ignoring case.
  int plain = bracket != nullptr ? static_cast<int>(bracket - block) : -1;
  return EndLineNames(text, rest, [block, plain](const char* name, int size) {
    if (SameName(name, size, block)) return true;
    if (size != plain) return false;
    for (int i = 0; i < size; ++i) {
      if (UpperChar(name[i]) != UpperChar(block[i])) return false;
    }
    return true;
  });
}

std::int32_t ConfigTextStream::GetSectionClass(const char** classText) {
  // The text points into dataText and is overwritten by the next parsed line.
  if (classText != nullptr) *classText = sectionClass != 0 ? dataText : nullptr;
  return sectionClass;
}

const char* ConfigTextStream::GetItemName(const char** index) {
  if (index == nullptr) return nameText;
  *index = nullptr;
  // Cuts nameText in place: "Item[a]" becomes "Item" with index "a". A second call finds no "["
  // and gives a null index.
  char* open = std::strchr(nameText, '[');
  if (open != nullptr) {
    *open = '\0';
    char* close = std::strchr(open + 1, ']');
    if (close != nullptr) *close = '\0';
    *index = open + 1;
  }
  return nameText;
}

std::int32_t ConfigTextStream::IntValue() const { return lastInt; }

float ConfigTextStream::FloatValue() const { return lastFloat; }

const char* ConfigTextStream::TextValue() const { return dataText; }

double ConfigTextStream::DoubleValue() const { return lastDouble; }

std::int64_t ConfigTextStream::Int64Value() const { return lastInt64; }

const char* ConfigTextStream::CurrentLine() const { return line; }

std::int32_t ConfigTextStream::CountByteLines() {
  if (openBlock == nullptr || !open || writing) return 0;
  const long start = readOffset;
  std::int32_t count = 0;
  while (ReadLine() && !IsBlockEndLine()) ++count;
  // Clears the end-of-file flag left by a block with no end line, then seeks back and restores
  // readOffset. The line buffer keeps the last line read.
  std::clearerr(file);
  if (std::fseek(file, start, SEEK_SET) != 0) failed = true;
  readOffset = start;
  return count;
}

std::int32_t ConfigTextStream::ReadByteBlock(std::uint8_t* buffer, std::uint32_t length) {
  return ReadBytes(buffer, length);
}

std::int32_t ConfigTextStream::ReadBytes(std::uint8_t* buffer, std::uint32_t length) {
  if (openBlock == nullptr) return 0;
  std::uint32_t stored = 0;
  std::int32_t count = 0;
  while (ReadLine()) {
    if (IsBlockEndLine()) {
      SetOpenBlock(nullptr);
      break;
    }
    std::uint32_t number = 0;
    // Lines that are not hexadecimal are neither stored nor counted. Only the low 8 bits are kept,
    // so "1FF" stores 0xFF.
    if (!ParseHex32(line, &number)) continue;
    if (buffer != nullptr && stored < length) buffer[stored++] = static_cast<std::uint8_t>(number & 0xFF);
    ++count;
  }
  return count;
}

std::int32_t ConfigTextStream::ReadLine() {
  if (!open || writing) return 0;
  // At most kLineSize - 1 characters are read per call, so a longer line arrives as several reads.
  if (std::fgets(line, kLineSize, file) == nullptr) {
    if (std::ferror(file)) failed = true;
    line[0] = '\0';
    return 0;
  }
  // The offset is counted rather than asked with ftell, which goes to the kernel
  // at every section. Only a line that does not end in a line feed although the
  // buffer had room (the last line, or one holding a zero byte) needs asking.
  std::size_t length = std::strlen(line);
  // "DE\n" adds 3 to readOffset. A full buffer is also counted, since its line simply continues in
  // the next read.
  bool counted = length == static_cast<std::size_t>(kLineSize - 1) || (length > 0 && line[length - 1] == '\n');
  readOffset = counted ? readOffset + static_cast<long>(length) : std::ftell(file);
  return 1;
}

std::int32_t ConfigTextStream::Rewind() {
  // Drops the section stack and any open block and returns 1 even with no file; a failed seek only
  // sets failed.
  ForgetSections();
  SetOpenBlock(nullptr);
  if (file != nullptr) {
    std::clearerr(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) failed = true;
    readOffset = 0;
  }
  return 1;
}

std::int32_t ConfigTextStream::HasError() const { return failed ? 1 : 0; }

std::int32_t ConfigTextStream::Finish() {
  if (file == nullptr) return 0;
  if (writing) {
    if (std::fflush(file) != 0 || std::ferror(file)) failed = true;
    // A stream in memory has no descriptor and no disk to reach.
    int descriptor = fileno(file);
    if (descriptor >= 0 && fsync(descriptor) != 0) failed = true;
  }
  // A close error is added to any earlier failure, and any failure makes the result 0. A second
  // call returns 0 because file is then null, and ReadLine stops because open is false.
  if (std::fclose(file) != 0) failed = true;
  file = nullptr;
  open = false;
  return failed ? 0 : 1;
}
