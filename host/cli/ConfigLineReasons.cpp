/*
 * Given a line the configuration reader skipped, builds a message naming the reason, or an empty
 * string for lines the reader ignores by design, such as blanks and ";" comments.
 * IgnoredLineReason strips the line break and indentation, then picks a helper by the first
 * remaining character. Each helper scans the text the way the reader does and tests its rules in
 * order, so the first rule broken gives the message. InspectBeginLine works separately on a
 * section begin line and reports a trailing blank in the name, a missing colon, or text after the
 * colon that the reader drops. No state is kept between calls.
 */
#include "host/cli/ConfigLineReasons.h"

#include <cstring>

#include "config/ConfigTextStream.h"
#include "platform/TextCase.h"

namespace {

// The reader's limits: a field holds at most this many characters.
constexpr std::size_t kFieldLimit = ConfigTextStream::kFieldSize - 1;

bool IsIndent(char c) { return c == ' ' || c == '\t'; }

// As the reader: what must follow a structure character.
bool IsSeparator(char c) { return IsIndent(c) || c == '\r' || c == '\n'; }

// The line without its line break and indentation, as the reader looks at it.
std::string Content(const char* line) {
  // Drops one trailing \n and then one \r, so both LF and CRLF endings go, then leading spaces and
  // tabs; trailing blanks stay.
  std::string text = line;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && IsIndent(text[start])) ++start;
  return text.substr(start);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string TooLong(const char* what) { return std::string(what) + " is longer than 1023 characters"; }

// The name after a structure character, as the reader scans it; false when
// the character is not followed by a blank. The name may be empty.
bool StructureName(const std::string& text, char stop, std::string* name) {
  // Index 0 holds the structure character, and at least one separator must follow it. All
  // separators are skipped, and the name runs to the stop character or the end, so "{ MAIN:x" with
  // stop ':' gives MAIN.
  if (text.size() < 2 || !IsSeparator(text[1])) return false;
  std::size_t start = 1;
  while (start < text.size() && IsSeparator(text[start])) ++start;
  std::size_t end = text.find(stop, start);
  *name = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

const char* const kTypeNames[] = {"int", "float", "string", "double", "int64"};

std::string ValueLineReason(const std::string& text) {
  // The parts of (type)name=data are checked in reading order. When all are present and within the
  // limits, the message says either that the data did not parse as a known type or that the type
  // is unknown.
  std::size_t typeEnd = text.find(')', 1);
  if (typeEnd == std::string::npos) return "no \")\" closes the type of the value line";
  if (typeEnd == 1) return "no type between \"(\" and \")\"";
  std::size_t equals = text.find('=', typeEnd + 1);
  if (equals == std::string::npos) return "a value line without \"=\"";
  std::string type = text.substr(1, typeEnd - 1);
  if (equals + 1 >= text.size()) {
    // The administration tool writes an empty text so; read as absent, it
    // still means the empty text to every reader.
    if (CompareTextNoCase(type.c_str(), "string") == 0) return "";
    return "nothing after \"=\" (an empty value is not read)";
  }
  if (type.size() > kFieldLimit) return TooLong("the type name");
  if (equals - typeEnd - 1 > kFieldLimit) return TooLong("the name");
  std::string data = text.substr(equals + 1);
  if (data.size() > kFieldLimit) return TooLong("the data");
  for (const char* known : kTypeNames) {
    if (CompareTextNoCase(type.c_str(), known) == 0) {
      return "the data " + Quoted(data) + " is not a number of type " + known;
    }
  }
  return "unknown value type " + Quoted(type) + " (int, float, string, double, int64)";
}

std::string Where(const char* openSection) {
  return openSection != nullptr ? "section " + Quoted(openSection) : std::string("the top level");
}

std::string SectionBeginReason(const std::string& text, const char* openSection) {
  std::string name;
  if (!StructureName(text, ':', &name)) {
    return "\"{\" is not followed by a blank, so no section begins; what follows stays in " + Where(openSection);
  }
  if (name.empty()) return "a section begin without a name";
  if (name.size() > kFieldLimit) return TooLong("the section name");
  // Once the name is present and short enough, the class text is the only cause left that this
  // checks.
  return TooLong("the class text");
}

std::string SectionEndReason(const std::string& text, const char* openSection) {
  std::string name;
  if (!StructureName(text, ';', &name)) return "\"}\" is not followed by a blank, so no section ends";
  if (name.empty()) return "a section end without a name";
  if (name.size() > kFieldLimit) return TooLong("the section name");
  if (openSection == nullptr) return "section end " + Quoted(name) + " with no section open";
  return "section end " + Quoted(name) + " does not match the open section " + Quoted(openSection) +
         ", which goes on";
}

std::string ByteBlockReason(const std::string& text) {
  // Any line starting with "]" is reported as an end with nothing open, before the blank test that
  // applies to "[" lines.
  if (text[0] == ']') return "a byte block end with no byte block open";
  std::string name;
  if (!StructureName(text, ':', &name)) return "\"[\" is not followed by a blank";
  if (name.empty()) return "a byte block without a name";
  return TooLong("the byte block name");
}

std::string OtherLineReason(const std::string& text) {
  // "#" and "//" comments get a pointer to ";"; other text containing "=" is taken as a value line
  // without its (type).
  if (text[0] == '#' || text.compare(0, 2, "//") == 0) return "comments begin with \";\"";
  if (text.find('=') != std::string::npos) {
    return "no type before the name; a value line reads \"(type)name=data\", e.g. \"(int)Scheme=1\"";
  }
  return "text that is no comment, section or value line (comments begin with \";\")";
}

}  // namespace

std::string IgnoredLineReason(const char* line, const char* openSection) {
  // Empty lines give no reason. A line that starts with \r counts as blank only if nothing else is
  // left after stripping; otherwise the carriage return is the reason, ahead of the
  // first-character switch.
  if (line[0] == '\0' || line[0] == '\n') return "";
  std::string text = Content(line);
  if (line[0] == '\r') return text.empty() || text == "\r" ? "" : "the line begins with a carriage return";
  if (text.empty()) return "";
  switch (text[0]) {
    case ';': return "";
    case '(': return ValueLineReason(text);
    case '{': return SectionBeginReason(text, openSection);
    case '}': return SectionEndReason(text, openSection);
    case '[':
    case ']': return ByteBlockReason(text);
    default: return OtherLineReason(text);
  }
}

// Default remarks come back for anything that is not a proper section begin. trailingBlank marks
// blanks before the colon, or at the end of a name with no colon. The trimmed text after the colon
// becomes cutText unless it starts with "(" or "{", so "{ host:8080" gives cutText 8080.
BeginLineRemarks InspectBeginLine(const char* line) {
  BeginLineRemarks remarks;
  std::string text = Content(line);
  std::string name;
  if (text.empty() || text[0] != '{' || !StructureName(text, ':', &name)) return remarks;
  remarks.trailingBlank = !name.empty() && IsIndent(name.back());
  std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    remarks.noColon = true;
    return remarks;
  }
  std::size_t start = text.find_first_not_of(" \t", colon + 1);
  if (start == std::string::npos) return remarks;
  std::string rest = text.substr(start, text.find_last_not_of(" \t") + 1 - start);
  // A class in brackets is the reader's own business and no cut.
  if (rest[0] != '(' && rest[0] != '{') remarks.cutText = rest;
  return remarks;
}
