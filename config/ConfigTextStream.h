#pragma once
// The configuration text format on a file: one pass of writing a whole file or
// of reading one. Lines are read into a 4096-byte buffer, so a longer line
// comes as several; a line's name, type name and data are each kept in a
// 1024-byte field, and a line whose name, type name, class text or data is
// longer than 1023 characters is ignored as a whole rather than cut (a cut
// name or text would silently turn into a different setting). The reader
// accepts LF and CR LF line ends; the writer ends lines with LF, except that a
// string line whose text ends in CR gets CR LF, so that the text reads back
// whole. An end line names the section or byte block it ends by its text up
// to the first ";" or, for a name that holds ";" itself, up to the last one.
// Numbers are read and written with '.' as decimal point whatever the process
// locale.
//
// The stream owns its file and closes it when destroyed.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "config/ConfigStream.h"
#include "objects/IntStack.h"

class ConfigTextStream : public ConfigStream {
 public:
  static constexpr int kLineSize = 4096;
  static constexpr int kFieldSize = 1024;

  // Opens path for writing ("wt", created or emptied) when bit 0 of mode is
  // set, else for reading ("rt"); IsOpen tells whether that worked.
  ConfigTextStream(const char* path, std::int32_t mode) noexcept;
  // Writes into file, open for writing, which the stream takes over; path is
  // only the stream's name. A null file leaves the stream closed.
  ConfigTextStream(const char* path, std::FILE* file) noexcept;
  ~ConfigTextStream() override;

  std::int32_t IsOpen() const override;
  std::int32_t Capabilities() const override;
  std::int32_t BeginSectionWithText(const char* name, const char* classText) override;
  std::int32_t BeginSectionWithNumber(const char* name, std::uint32_t classNumber) override;
  std::int32_t BeginSection(const char* name) override;
  std::int32_t EndSection() override;
  std::int32_t BeginBytes(const char* name, const char* index) override;
  std::int32_t EndBytes() override;
  std::int32_t WriteBytes(const std::uint8_t* bytes, std::uint32_t length) override;
  std::int32_t WriteInt64(const char* name, std::int64_t value, const char* index) override;
  std::int32_t WriteDouble(const char* name, double value, const char* index) override;
  std::int32_t WriteString(const char* name, const char* text, const char* index) override;
  std::int32_t WriteFloat(const char* name, float value, const char* index) override;
  std::int32_t WriteInt(const char* name, std::int32_t value, const char* index) override;
  LineToken ParseLine() override;
  std::int32_t GetSectionClass(const char** classText) override;
  const char* GetItemName(const char** index) override;
  std::int32_t IntValue() const override;
  float FloatValue() const override;
  const char* TextValue() const override;
  double DoubleValue() const override;
  std::int64_t Int64Value() const override;
  const char* CurrentLine() const override;
  std::int32_t CountByteLines() override;
  std::int32_t ReadByteBlock(std::uint8_t* buffer, std::uint32_t length) override;
  std::int32_t ReadBytes(std::uint8_t* buffer, std::uint32_t length) override;
  std::int32_t ReadLine() override;
  std::int32_t Rewind() override;
  // Nonzero once a write, a read or an allocation of the stream has failed.
  std::int32_t HasError() const override;
  // The navigation works on a stream open for reading (0 otherwise) and
  // follows sections to any depth, as it keeps its open sections on the heap
  // and does not recurse (the tree reader stops at kMaxSectionDepth). A
  // ReadXByName that finds nothing leaves its out as it was, except that the
  // text out is null whenever ReadStringByName answers 0; a null out gives 0
  // without moving, as a null buffer does for ReadBytesByName. Like the tree
  // reader, a search takes the lines of a byte block for bytes, whatever they
  // look like, and passes over a block found by FindBytes and left unread.
  // Unlike it, the cursor sees a section named twice in one parent as two:
  // FindSection and GoToPath enter the first, where the tree merges the two.
  std::int32_t ReadBytesByName(const char* name, std::uint8_t* buffer, std::uint32_t length,
                               std::int32_t reserved) override;
  std::int32_t ReadInt64ByName(const char* name, std::int64_t* out, std::int32_t reserved) override;
  std::int32_t ReadDoubleByName(const char* name, double* out, std::int32_t reserved) override;
  std::int32_t ReadStringByName(const char* name, char** out, std::int32_t reserved) override;
  std::int32_t ReadFloatByName(const char* name, float* out, std::int32_t reserved) override;
  std::int32_t ReadIntByName(const char* name, std::int32_t* out, std::int32_t reserved) override;
  std::int32_t FindSection(const char* name) override;
  std::int32_t NextSection() override;
  std::int32_t LeaveSection() override;
  std::int32_t RestartSection() override;
  std::int32_t FindItem(const char* name, LineToken token, std::int32_t reserved) override;
  std::int32_t FindBytes(const char* name) override;
  std::int32_t GoToPath(const char* path) override;

  // Ends a writing stream: flushes, forces the data to the disk (unless the
  // file is one in memory) and closes the file. 1 when every write and the
  // close succeeded, else 0.
  std::int32_t Finish();

 private:
  struct OpenSection;

  // What a navigation search reads lines for.
  enum class Goal { Section, Item, Leave };

  // The writing operations do nothing (and answer 0) on a stream that is not
  // open for writing.
  bool CanWrite() const { return open && writing; }

  // Pushes / pops an open section name and its content start.
  bool PushSection(const char* name, long contentStart);
  void PopSection();
  void ForgetSections();
  const char* InnermostSection() const;
  std::int32_t Depth() const { return contentStarts.Count(); }
  void SetOpenBlock(const char* name);
  // Writes the indentation and then the formatted line; records failures.
  void WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The line buffer's text without its line break, and its length.
  int LineContentLength() const;
  bool IsBlockEndLine() const;
  LineToken ParseValueLine(const char* line, int length);
  LineToken ParseStructureLine(char kind, const char* line, int length);
  // Reads lines until the goal is met (1), the current section ends (0, back
  // at the start of its content with it still open) or the file ends (0,
  // rewound). name need not end at length; null matches any section and no
  // item. The navigation operations are this search.
  std::int32_t Search(Goal goal, const char* name, std::size_t length, LineToken token);
  void SeekTo(long position);

  std::FILE* file = nullptr;
  bool writing = false;
  bool open = false;
  bool failed = false;
  long readOffset = 0;  // where the next line read starts
  OpenSection* sections = nullptr;  // innermost first
  IntStack contentStarts;  // one per open section
  char* openBlock = nullptr;  // owned; null when no byte block is open
  std::int32_t sectionClass = 0;
  std::int32_t lastInt = 0;
  float lastFloat = 0.0f;
  double lastDouble = 0.0;
  std::int64_t lastInt64 = 0;
  char line[kLineSize] = {};
  char nameText[kFieldSize] = {};
  char typeText[kFieldSize] = {};
  char dataText[kFieldSize] = {};
};
