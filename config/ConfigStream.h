#pragma once
// The reader and writer of the configuration text format, line by line. This
// abstract stream answers 0 (and zeroes outputs) for every operation it
// defines, except BeginValue and EndValue (1) and the two class forms of
// BeginSection, which forward to BeginSection with the name alone; the
// text stream (config/ConfigTextStream.h) implements it on a file.
//
// The stream's name is the path of its file. The texts returned by the
// getters of the last parsed line live in the stream and are overwritten by
// the next line read.

#include <cstdint>

#include "objects/NamedObject.h"

// The result of parsing one line; 6 to 10 are the element types' codes.
enum class LineToken : std::int32_t {
  Nothing = 0,  // empty line, comment, a line that does not fit or convert
  SectionBegin = 1,
  SectionEnd = 2,
  BytesBegin = 3,
  BytesEnd = 4,
  Int = 6,
  Float = 7,
  String = 8,
  Double = 9,
  Int64 = 10,
  Other = 11,  // includes the byte lines of a block
};

class ConfigStream : public NamedObject {
 public:
  explicit ConfigStream(const char* path) noexcept;
  ConfigStream(const ConfigStream&) = delete;
  ConfigStream& operator=(const ConfigStream&) = delete;

  // Virtual operations in table order, after those of NamedObject.

  virtual std::int32_t IsOpen() const;
  virtual std::int32_t Capabilities() const;
  virtual std::int32_t BeginSectionWithText(const char* name, const char* classText);
  virtual std::int32_t BeginSectionWithNumber(const char* name, std::uint32_t classNumber);
  virtual std::int32_t BeginSection(const char* name);
  virtual std::int32_t EndSection();
  virtual std::int32_t BeginBytes(const char* name, const char* index);
  virtual std::int32_t EndBytes();
  virtual std::int32_t WriteBytes(const std::uint8_t* bytes, std::uint32_t length);
  virtual std::int32_t WriteInt64(const char* name, std::int64_t value, const char* index) = 0;
  virtual std::int32_t WriteDouble(const char* name, double value, const char* index) = 0;
  virtual std::int32_t WriteString(const char* name, const char* text, const char* index) = 0;
  virtual std::int32_t WriteFloat(const char* name, float value, const char* index) = 0;
  virtual std::int32_t WriteInt(const char* name, std::int32_t value, const char* index) = 0;
  virtual std::int32_t BeginValue(const char* name);
  virtual std::int32_t EndValue(const char* name);
  virtual LineToken ParseLine() = 0;
  // The class kind of the last section begin line (0, 1 number, 2 name); the
  // class text goes to classText (null for kind 0) when it is given.
  virtual std::int32_t GetSectionClass(const char** classText) = 0;
  // The name text of the last line. With index given, the name is first cut
  // at its first "[" and the index (up to the next "]") stored in index, or
  // null when the name has no "[".
  virtual const char* GetItemName(const char** index) = 0;
  virtual std::int32_t IntValue() const = 0;
  virtual float FloatValue() const = 0;
  // The data text of the last line (the class text for a section line).
  virtual const char* TextValue() const = 0;
  virtual double DoubleValue() const = 0;
  virtual std::int64_t Int64Value() const = 0;
  virtual const char* CurrentLine() const = 0;
  // Lines of the open byte block, before its end line; the position is kept.
  virtual std::int32_t CountByteLines();
  virtual std::int32_t ReadByteBlock(std::uint8_t* buffer, std::uint32_t length);
  // Reads the open block through its end line, storing the low 8 bits of each
  // hexadecimal line while fewer than length are stored; the number of such
  // lines, which may exceed length.
  virtual std::int32_t ReadBytes(std::uint8_t* buffer, std::uint32_t length);
  // The next line into the line buffer; 0 at the end of the file.
  virtual std::int32_t ReadLine() = 0;
  // Back to the start of the file with no section or block open.
  virtual std::int32_t Rewind() = 0;
  virtual std::int32_t HasError() const;

  // The sequential reader: navigation by name over the file, without a tree.
  // reserved arguments are not looked at. ReadStringByName stores a new copy
  // that the caller frees with FreeBytes.
  virtual std::int32_t ReadBytesByName(const char* name, std::uint8_t* buffer, std::uint32_t length,
                                       std::int32_t reserved);
  virtual std::int32_t ReadInt64ByName(const char* name, std::int64_t* out, std::int32_t reserved);
  virtual std::int32_t ReadDoubleByName(const char* name, double* out, std::int32_t reserved);
  virtual std::int32_t ReadStringByName(const char* name, char** out, std::int32_t reserved);
  virtual std::int32_t ReadFloatByName(const char* name, float* out, std::int32_t reserved);
  virtual std::int32_t ReadIntByName(const char* name, std::int32_t* out, std::int32_t reserved);
  virtual std::int32_t FindSection(const char* name);
  virtual std::int32_t NextSection();
  virtual std::int32_t LeaveSection();
  virtual std::int32_t RestartSection();
  virtual std::int32_t FindItem(const char* name, LineToken token, std::int32_t reserved);
  virtual std::int32_t FindBytes(const char* name);
  virtual std::int32_t GoToPath(const char* path);
  virtual void Idle();
};
