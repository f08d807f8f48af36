/*
 * Checks a configuration file by replaying the loader's reading of it and collecting findings with
 * their line numbers. CheckConfigFile opens a ConfigTextStream and has ConfigWalk parse every line
 * with the stream's own parser. The walk builds the same section tree and records in ConfigOrigins
 * the line each section and value came from. CheckFilterKeys then checks the finished tree and
 * origins for content. The findings are sorted by line, with whole-file ones last, and
 * RunConfigCheck prints them and turns their count into an exit status.
 */
#include "host/cli/ConfigCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "config/ConfigSection.h"
#include "config/ConfigTextStream.h"
#include "config/NumericText.h"
#include "host/cli/ConfigKeyCheck.h"
#include "host/cli/ConfigLineReasons.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Follows ConfigSection::Read step by step on the same stream, building the
// same tree, and notes the line of every step.
class ConfigWalk {
 public:
  // Holds only references, so the caller owns stream, tree, origins and findings. lineNumber and
  // the open stack count from where the stream stands, so the walk must start on a freshly opened
  // stream.
  ConfigWalk(ConfigTextStream& stream, ConfigSection& root, ConfigOrigins& origins, ConfigFindings& findings)
      : stream(stream), root(root), origins(origins), findings(findings) {}

  void ReadFile();

 private:
  // A section open on the stream; made is false when the reader pushed the
  // name but made no section of it.
  struct OpenSection {
    std::string name;
    long line;
    bool made;
  };

  bool NextLine();
  bool ReadInto(ConfigSection& section);
  void BeginSection(ConfigSection& parent);
  void PassOverSection(long line);
  void TakeClass(ConfigSection& section);
  bool EndSection(const ConfigSection& section);
  void ReadByteBlock(ConfigSection& section);
  void AddValue(ConfigSection& section, LineToken token);
  void Record(ConfigSection& section, std::int32_t position, const std::string& name, long line, LineToken token);
  void ReportIgnored();
  void RemarkOnBeginLine(const std::string& name);
  long LineOf(const ConfigSection& parent, const std::string& name) const;
  std::string Label(const ConfigSection& section) const;
  void Add(long line, const std::string& message) { findings.push_back({line, message}); }

  ConfigTextStream& stream;
  ConfigSection& root;
  ConfigOrigins& origins;
  ConfigFindings& findings;
  std::vector<OpenSection> open;  // innermost last, as the stream keeps them
  // Counts physical lines; it is raised only on the first piece of each line, so the first line is
  // 1.
  long lineNumber = 0;
  bool atLineStart = true;
  std::int32_t depth = 0;  // sections made and open, as the loader counts them
  // Set on the first piece of an over-long line and cleared at the next line, so the long-line
  // finding is made once and ReportIgnored stays silent for every piece.
  bool inLongLine = false;
};

void ConfigWalk::ReadFile() {
  // Only the end line of a section that was never made ends the top level
  // (EndSection says so); the loader reads no further.
  if (ReadInto(root)) return;
  // Reached at the end of the file. Whatever is still on the stack had no end line, and each entry
  // is reported at its begin line, outermost first.
  for (const OpenSection& section : open) {
    Add(section.line, "section " + Quoted(section.name) + " is not closed before the end of the file");
  }
}

// A line longer than the stream's buffer comes in pieces; they share a number.
bool ConfigWalk::NextLine() {
  if (!stream.ReadLine()) return false;
  const char* text = stream.CurrentLine();
  std::size_t length = std::strlen(text);
  if (atLineStart) {
    ++lineNumber;
    inLongLine = false;
  }
  bool ended = length > 0 && text[length - 1] == '\n';
  // For example, with a 5000-character line the first piece fills the buffer without a newline, so
  // the finding is added and atLineStart turns false. The following pieces keep the same
  // lineNumber until the one ending in a newline sets atLineStart again.
  if (!ended && length + 1 >= static_cast<std::size_t>(ConfigTextStream::kLineSize) && !inLongLine) {
    inLongLine = true;
    Add(lineNumber, "the line is longer than 4095 characters; the reader takes the rest as further lines");
  }
  atLineStart = ended;
  return true;
}

// True when an end line closed the section, false at the end of the file.
bool ConfigWalk::ReadInto(ConfigSection& section) {
  while (NextLine()) {
    // The stream's own parser classifies the line, so what the walk treats as a section, a value
    // or an ignored line is what the loader sees.
    LineToken token = stream.ParseLine();
    switch (token) {
      case LineToken::SectionBegin: BeginSection(section); break;
      // The end line's meaning is decided by EndSection, and its answer ends this level; for a
      // made section this returns to its BeginSection.
      case LineToken::SectionEnd: return EndSection(section);
      case LineToken::BytesBegin: ReadByteBlock(section); break;
      case LineToken::Int:
      case LineToken::Float:
      case LineToken::String:
      case LineToken::Double:
      case LineToken::Int64: AddValue(section, token); break;
      // Every other token goes here, including a byte-block end outside a block.
      default: ReportIgnored(); break;
    }
  }
  return false;
}

void ConfigWalk::BeginSection(ConfigSection& parent) {
  std::string name = stream.GetItemName(nullptr);
  long line = lineNumber;
  // Checked first: a section at the depth limit is neither made nor pushed on open, and its
  // begin-line remarks are skipped.
  if (depth >= kMaxSectionDepth) {
    PassOverSection(line);
    return;
  }
  RemarkOnBeginLine(name);
  std::string cut = InspectBeginLine(stream.CurrentLine()).cutText;
  // Both lookups must run before GetOrCreateSection; afterwards the name would find the section
  // just made, and the earlier item and line would be lost.
  long earlier = LineOf(parent, name);
  const NamedObject* existing = parent.Item(parent.IndexOf(name.c_str()));
  ConfigSection* section = parent.GetOrCreateSection(name.c_str());
  // Pushed even when no section is made, so the stack pairs with the stream's and EndSection can
  // tell from made that the matching end line closes nothing.
  open.push_back({name, line, section != nullptr});
  // A null section with an existing item means a value holds the name. No ReadInto starts, so the
  // following lines go on into parent through the caller's loop.
  if (section == nullptr) {
    if (existing != nullptr) {
      Add(line, "no section " + Quoted(name) + " is made: the name belongs to the value on line " +
                    std::to_string(earlier) + "; what follows goes into " + Label(parent));
    }
    return;
  }
  TakeClass(*section);
  // Here the name found an earlier section, which is reused. Its first line stays in sectionLines,
  // so later reports point to that first begin line.
  if (existing != nullptr) {
    std::string first = existing->GetName() != nullptr ? existing->GetName() : "";
    std::string same = first == name ? " repeats the section of line " + std::to_string(earlier)
                                     : " is section " + Quoted(first) + " of line " + std::to_string(earlier) +
                                           " (names ignore letter case)";
    Add(line, "section " + Quoted(name) + same + ": its lines join it, where the first of each value counts");
  } else {
    origins.sectionLines[section] = line;
  }
  // Only the first begin line of a section records its cut text.
  if (!cut.empty() && origins.cutNames.count(section) == 0) origins.cutNames[section] = cut;
  // depth brackets the nested read, so it counts made, open sections only. The recursive ReadInto
  // consumes lines through the section's own end line.
  ++depth;
  ReadInto(*section);
  --depth;
}

// As the loader does, without recursing: the lines are parsed so that the
// stream pairs begin and end lines as ever, and then dropped.
void ConfigWalk::PassOverSection(long line) {
  Add(line, "ignored: a section nested deeper than " + std::to_string(kMaxSectionDepth) +
                " levels is passed over, with every line up to its end line");
  // Starts at 1 for the begin line already read. The loop stops at the matching end line or at the
  // end of the file, and it never touches open, depth or the tree.
  std::int64_t openSections = 1;
  while (openSections > 0 && NextLine()) {
    LineToken token = stream.ParseLine();
    if (token == LineToken::SectionBegin) ++openSections;
    if (token == LineToken::SectionEnd) --openSections;
  }
}

bool ConfigWalk::EndSection(const ConfigSection& section) {
  if (open.empty()) return true;
  OpenSection closed = open.back();
  open.pop_back();
  // A made section's end line simply ends that section's own ReadInto.
  if (closed.made) return true;
  // An unmade section's end line was read by the enclosing level's loop, so returning true ends
  // that level instead. At the top level this stops the whole read, because ReadFile returns at
  // once.
  if (&section == &root) {
    Add(lineNumber, "this end line stops the reader, as no section " + Quoted(closed.name) + " was made on line " +
                        std::to_string(closed.line) + ": the rest of the file is not read");
  } else {
    Add(lineNumber, "this end line ends " + Label(section) + ", as no section " + Quoted(closed.name) +
                        " was made on line " + std::to_string(closed.line));
  }
  return true;
}

void ConfigWalk::TakeClass(ConfigSection& section) {
  const char* classText = nullptr;
  // kind 1 means classText is a hex number and kind 2 that it is a name. Any other kind, or a
  // number ParseHex32 rejects, leaves the section without a class.
  std::int32_t kind = stream.GetSectionClass(&classText);
  std::uint32_t number = 0;
  if (kind == 1 && ParseHex32(classText, &number)) section.SetClassNumber(number);
  if (kind == 2) section.SetClassName(classText);
}

// The loader counts the block's lines first and fills one byte per line with
// a number, leaving zeros for the others; this reads the lines once.
void ConfigWalk::ReadByteBlock(ConfigSection& section) {
  const char* index = nullptr;
  std::string name = stream.GetItemName(&index);
  long line = lineNumber;
  std::vector<std::uint8_t> bytes;
  std::size_t stored = 0;
  bool closed = false;
  while (NextLine()) {
    // Only a byte-block end line ends the block; every other line, even a section or value line,
    // counts as one byte.
    closed = stream.ParseLine() == LineToken::BytesEnd;
    if (closed) break;
    bytes.push_back(0);
    std::uint32_t number = 0;
    // Parsed numbers are packed from the front while every line appends a zero. So lines DE, xx
    // and 7, with xx not hex, give three bytes: the two numbers, then 0. Only the low 8 bits of a
    // number are kept.
    if (ParseHex32(stream.CurrentLine(), &number)) bytes[stored++] = static_cast<std::uint8_t>(number & 0xFF);
  }
  if (!closed) Add(line, "byte block " + Quoted(name) + " is not closed before the end of the file");
  // An empty block adds no element and records no line.
  if (bytes.empty()) return;
  std::uint32_t count = static_cast<std::uint32_t>(bytes.size());
  Record(section, section.AddBytesElement(name.c_str(), bytes.data(), count, nullptr), name, line,
         LineToken::BytesBegin);
}

void ConfigWalk::AddValue(ConfigSection& section, LineToken token) {
  const char* index = nullptr;
  std::string name = stream.GetItemName(&index);
  std::int32_t position = 0;
  switch (token) {
    case LineToken::Int: position = section.AddIntElement(name.c_str(), stream.IntValue(), index); break;
    case LineToken::Float: position = section.AddFloatElement(name.c_str(), stream.FloatValue(), index); break;
    case LineToken::String: position = section.AddTextElement(name.c_str(), stream.TextValue(), index); break;
    case LineToken::Double: position = section.AddDoubleElement(name.c_str(), stream.DoubleValue(), index); break;
    // Only Int64 reaches default, because ReadInto sends just these five tokens here.
    default: position = section.AddInt64Element(name.c_str(), stream.Int64Value(), index); break;
  }
  Record(section, position, name, lineNumber, token);
}

void ConfigWalk::Record(ConfigSection& section, std::int32_t position, const std::string& name, long line,
                        LineToken token) {
  // A nonzero position means the value was stored. Its line is appended to that value's list,
  // whose front LineOf reports as the earliest.
  if (position != 0) {
    origins.valueLines[section.ValueAt(position)].push_back({line, token});
    return;
  }
  // Position 0 means nothing was stored. A finding is made only when a section holds the name.
  long sectionLine = LineOf(section, name);
  if (sectionLine != 0) {
    Add(line, "value " + Quoted(name) + " is dropped: the name belongs to the section on line " +
                  std::to_string(sectionLine));
  }
}

void ConfigWalk::ReportIgnored() {
  // No piece of an over-long line is judged; the long-line finding already stands for it.
  if (inLongLine) return;
  // The innermost open name is passed so that a reason can refer to the open section, as for an
  // end name that differs.
  const char* innermost = open.empty() ? nullptr : open.back().name.c_str();
  std::string reason = IgnoredLineReason(stream.CurrentLine(), innermost);
  if (!reason.empty()) Add(lineNumber, "ignored: " + reason);
}

void ConfigWalk::RemarkOnBeginLine(const std::string& name) {
  BeginLineRemarks remarks = InspectBeginLine(stream.CurrentLine());
  if (remarks.noColon) {
    Add(lineNumber, "section begin without \":\" after the name; the reader takes the rest of the line, " +
                        Quoted(name) + ", as the name");
  }
  if (remarks.trailingBlank) {
    Add(lineNumber, "section name " + Quoted(name) + " ends with a blank, which belongs to the name");
  }
}

// The line an item of parent came from, or 0.
long ConfigWalk::LineOf(const ConfigSection& parent, const std::string& name) const {
  // An item found in neither map, or of another type, gives 0, which callers take as no known
  // line.
  const NamedObject* item = parent.Item(parent.IndexOf(name.c_str()));
  if (const ConfigSection* section = dynamic_cast<const ConfigSection*>(item)) {
    auto found = origins.sectionLines.find(section);
    return found != origins.sectionLines.end() ? found->second : 0;
  }
  if (const ConfigValue* value = dynamic_cast<const ConfigValue*>(item)) {
    auto found = origins.valueLines.find(value);
    return found != origins.valueLines.end() && !found->second.empty() ? found->second.front().first : 0;
  }
  return 0;
}

std::string ConfigWalk::Label(const ConfigSection& section) const {
  // Compared by address, because the root passed in may be nameless.
  if (&section == &root) return "the top level";
  return "section " + Quoted(section.GetName() != nullptr ? section.GetName() : "");
}

// Why fopen or the stream refused the file.
std::string UnreadableReason(const char* path, int openError) {
  struct stat status;
  // Asks the file system in order: a failing stat gives its own errno text, then a directory is
  // reported, then missing read permission. Only when all of these pass is the error saved from
  // the open used.
  if (stat(path, &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return "it is a directory";
  if (access(path, R_OK) != 0) return std::strerror(errno);
  // An openError of 0 means the open set no errno, so a generic reason is given.
  return openError != 0 ? std::strerror(openError) : "it cannot be opened";
}

}  // namespace

ConfigCheckResult CheckConfigFile(const char* path, ConfigSection* tree) {
  ConfigCheckResult result;
  // errno is cleared before the stream opens and read right after, so a nonzero value was set
  // during the open.
  errno = 0;
  ConfigTextStream stream(path, 0);
  if (!stream.IsOpen()) {
    result.problem = UnreadableReason(path, errno);
    return result;
  }
  // A nameless section to read into when the caller wants no tree; it lives until the function
  // returns.
  ConfigSection own(static_cast<const char*>(nullptr));
  ConfigSection& root = tree != nullptr ? *tree : own;
  ConfigOrigins origins;
  ConfigWalk(stream, root, origins, result.findings).ReadFile();
  // On a read error readable stays false, so RunConfigCheck prints the problem and none of the
  // findings.
  if (stream.HasError()) {
    result.problem = "reading it failed";
    return result;
  }
  // Content checks run on the finished tree, using origins to give each finding its line.
  CheckFilterKeys(root, origins, result.findings);
  // Whole-file findings come last.
  auto order = [](const ConfigFinding& finding) { return finding.line == 0 ? LONG_MAX : finding.line; };
  std::stable_sort(result.findings.begin(), result.findings.end(),
                   [&order](const ConfigFinding& a, const ConfigFinding& b) { return order(a) < order(b); });
  result.readable = true;
  return result;
}

int RunConfigCheck(const char* program, const char* path, std::FILE* out, std::FILE* err) {
  ConfigCheckResult result = CheckConfigFile(path);
  // An unreadable file gives status 2 with the reason on err and nothing on out.
  if (!result.readable) {
    std::fprintf(err, "%s: cannot read the configuration file '%s': %s\n", program, path, result.problem.c_str());
    return 2;
  }
  for (const ConfigFinding& finding : result.findings) {
    if (finding.line > 0) {
      std::fprintf(out, "%s:%ld: %s\n", path, finding.line, finding.message.c_str());
    } else {
      std::fprintf(out, "%s: %s\n", path, finding.message.c_str());
    }
  }
  std::size_t count = result.findings.size();
  if (count == 0) {
    std::fprintf(out, "%s: OK\n", path);
  } else {
    std::fprintf(out, "%s: %zu warning%s\n", path, count, count == 1 ? "" : "s");
  }
  // Any finding, whatever its kind, makes the status 1.
  return count == 0 ? 0 : 1;
}
