// The sequential reader: a script of navigation steps over a configuration
// text. What a search finds is the line at hand, and a path is found the same
// way twice.
//
// Input: the first line is the script, the rest the file. Steps are separated
// by "|"; each is a letter and an argument:
//   G path  GoToPath        F name  FindSection (F alone: any section)
//   N NextSection  L LeaveSection  R RestartSection  W Rewind
//   I/J/D/X/S name  ReadInt/Int64/Double/Float/StringByName
//   B name  ReadBytesByName into 4 bytes    Y name  FindBytes
//   T digit name  FindItem with that token
//   P  ReadLine, ParseLine and every getter
//   C CountByteLines   K ReadByteBlock into 4 bytes   Z ReadBytes without buffer

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "config/ConfigFile.h"
#include "config/ConfigTextStream.h"
#include "fuzz/FuzzSupport.h"
#include "objects/Allocation.h"
#include "platform/TextCase.h"

namespace {

// Heap buffers of exactly the size given, so that an overrun is caught.
std::int32_t ReadIntoBuffer(ConfigTextStream& stream, char step, const char* name) {
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[4]);
  switch (step) {
    case 'B': return stream.ReadBytesByName(name, buffer.get(), 4, 0);
    case 'K': return stream.ReadByteBlock(buffer.get(), 4);
    default: return 0;
  }
}

void ExpectNameAtHand(ConfigTextStream& stream, const char* name) {
  const char* atHand = stream.GetItemName(nullptr);
  FUZZ_CHECK(CompareTextNoCase(atHand, name) == 0, "searched for '%s', found '%s'", name, atHand);
}

void ReadEveryGetter(ConfigTextStream& stream) {
  if (!stream.ReadLine()) return;
  LineToken token = stream.ParseLine();
  const char* classText = nullptr;
  std::int32_t kind = stream.GetSectionClass(&classText);
  if (kind != 0) FUZZ_CHECK(classText != nullptr && std::strlen(classText) < 1024, "class text");
  const char* index = nullptr;
  const char* name = stream.GetItemName(&index);
  FUZZ_CHECK(name != nullptr && std::strlen(name) < 1024, "item name");
  if (index != nullptr) FUZZ_CHECK(std::strlen(index) < 1024, "index");
  FUZZ_CHECK(std::strlen(stream.TextValue()) < 1024, "text value");
  FUZZ_CHECK(std::strlen(stream.CurrentLine()) < 4096, "line");
  (void)token;
}

void RunStep(ConfigTextStream& stream, const std::string& step) {
  if (step.empty()) return;
  const std::string argument = step.substr(1);
  const char* name = argument.c_str();
  switch (step[0]) {
    case 'G': {
      std::int32_t found = stream.GoToPath(name);
      FUZZ_CHECK(stream.GoToPath(name) == found, "GoToPath('%s') changed its answer", name);
      break;
    }
    case 'F':
      if (argument.empty()) {
        stream.FindSection(nullptr);
      } else if (stream.FindSection(name)) {
        ExpectNameAtHand(stream, name);
      }
      break;
    case 'N': stream.NextSection(); break;
    case 'L': stream.LeaveSection(); break;
    case 'R': stream.RestartSection(); break;
    case 'W': stream.Rewind(); break;
    case 'I': {
      std::int32_t out = 0;
      stream.ReadIntByName(name, &out, 0);
      break;
    }
    case 'J': {
      std::int64_t out = 0;
      stream.ReadInt64ByName(name, &out, 0);
      break;
    }
    case 'D': {
      double out = 0;
      stream.ReadDoubleByName(name, &out, 0);
      break;
    }
    case 'X': {
      float out = 0;
      stream.ReadFloatByName(name, &out, 0);
      break;
    }
    case 'S': {
      char* out = reinterpret_cast<char*>(1);
      std::int32_t found = stream.ReadStringByName(name, &out, 0);
      FUZZ_CHECK(found ? out != nullptr : out == nullptr, "ReadStringByName answered %d with text %p", found,
                 static_cast<void*>(out));
      FreeBytes(out);
      break;
    }
    case 'B':
    case 'K': ReadIntoBuffer(stream, step[0], name); break;
    case 'Y': stream.FindBytes(name); break;
    case 'T': {
      if (argument.empty()) break;
      auto token = static_cast<LineToken>((argument[0] - '0') & 0xF);
      if (stream.FindItem(argument.c_str() + 1, token, 0)) ExpectNameAtHand(stream, argument.c_str() + 1);
      break;
    }
    case 'P': ReadEveryGetter(stream); break;
    case 'C': stream.CountByteLines(); break;
    case 'Z': stream.ReadBytes(nullptr, 0); break;
    default: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Fields fields = fuzz::SplitLines(data, size, 2);
  const std::string& script = fields.text[0];
  const std::string path = fuzz::Scratch::Get().File("navigation.conf");
  // The file keeps its NUL bytes: the reader meets them in real files too.
  const void* lineEnd = std::memchr(data, '\n', size);
  const std::size_t skip = lineEnd != nullptr ? static_cast<const std::uint8_t*>(lineEnd) - data + 1 : size;
  fuzz::WriteFile(path, data + skip, size - skip);

  ConfigTextStream stream(path.c_str(), 0);
  FUZZ_CHECK(stream.IsOpen() == 1, "cannot open %s", path.c_str());
  std::size_t start = 0;
  for (int steps = 0; start <= script.size() && steps < 64; ++steps) {
    std::size_t end = script.find('|', start);
    if (end == std::string::npos) end = script.size();
    RunStep(stream, script.substr(start, end - start));
    start = end + 1;
  }
  FUZZ_CHECK(stream.HasError() == 0, "the stream reports an error on a readable file");
  return 0;
}
