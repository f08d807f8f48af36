// The sequential reader: a cursor over the file that finds sections and items
// by name using the stream's stack of open sections, without building a tree.
#include <cstring>

#include "config/ConfigTextStream.h"
#include "objects/Allocation.h"
#include "platform/TextCase.h"

namespace {

// Whether text equals the first length characters of name, ignoring case.
bool SameName(const char* text, const char* name, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '\0' || UpperChar(text[i]) != UpperChar(name[i])) return false;
  }
  return text[length] == '\0';
}

bool IsItem(LineToken token) {
  return token == LineToken::BytesBegin || (token >= LineToken::Int && token <= LineToken::Int64);
}

}  // namespace

void ConfigTextStream::SeekTo(long position) {
  std::clearerr(file);
  if (std::fseek(file, position, SEEK_SET) != 0) failed = true;
  readOffset = position;
}

std::int32_t ConfigTextStream::Search(Goal goal, const char* name, std::size_t length, LineToken token) {
  if (!open || writing) return 0;
  const std::int32_t start = Depth();
  // The end line of the current section pops it; it is pushed again when the
  // search returns into it. Parsed names fit a field.
  char current[kFieldSize] = "";
  long contentStart = 0;
  if (start > 0) {
    std::strncat(current, InnermostSection(), sizeof current - 1);
    contentStart = contentStarts.Top();
  }
  while (ReadLine()) {
    // The lines of a byte block, one found by name and left unread included,
    // are bytes whatever they look like, as the tree loader takes them.
    if (openBlock != nullptr) {
      if (IsBlockEndLine()) SetOpenBlock(nullptr);
      continue;
    }
    LineToken parsed = ParseLine();
    if (parsed == LineToken::SectionEnd && Depth() < start) {
      if (goal == Goal::Leave) return 1;
      PushSection(current, contentStart);
      SeekTo(contentStart);
      return 0;
    }
    switch (goal) {
      case Goal::Section:
        if (parsed == LineToken::SectionBegin &&
            (name == nullptr || (Depth() == start + 1 && SameName(nameText, name, length))))
          return 1;
        break;
      case Goal::Item:
        // nameText is the whole name as written, index included.
        if (IsItem(parsed) && Depth() == start && (token == LineToken::Nothing || token == parsed) &&
            name != nullptr && SameName(nameText, name, length))
          return 1;
        break;
      case Goal::Leave: break;
    }
  }
  Rewind();
  return 0;
}

std::int32_t ConfigTextStream::FindSection(const char* name) {
  return Search(Goal::Section, name, name != nullptr ? std::strlen(name) : 0, LineToken::Nothing);
}

std::int32_t ConfigTextStream::NextSection() { return Search(Goal::Section, nullptr, 0, LineToken::Nothing); }

std::int32_t ConfigTextStream::LeaveSection() { return Search(Goal::Leave, nullptr, 0, LineToken::Nothing); }

std::int32_t ConfigTextStream::RestartSection() {
  if (!open || writing) return 0;
  if (Depth() == 0) {
    Rewind();
    return 0;
  }
  SetOpenBlock(nullptr);
  SeekTo(contentStarts.Top());
  return 1;
}

std::int32_t ConfigTextStream::FindItem(const char* name, LineToken token, std::int32_t) {
  return Search(Goal::Item, name, name != nullptr ? std::strlen(name) : 0, token);
}

std::int32_t ConfigTextStream::FindBytes(const char* name) { return FindItem(name, LineToken::BytesBegin, 0); }

std::int32_t ConfigTextStream::GoToPath(const char* path) {
  if (!open || writing) return 0;
  Rewind();
  if (path == nullptr) return 1;
  // Components are compared in place, so one longer than any name a line can
  // hold is simply not found.
  for (const char* component = path; *component != '\0';) {
    if (*component == '/') {
      ++component;
      continue;
    }
    const char* slash = std::strchr(component, '/');
    std::size_t length = slash != nullptr ? static_cast<std::size_t>(slash - component) : std::strlen(component);
    if (!Search(Goal::Section, component, length, LineToken::Nothing)) return 0;
    component += length;
  }
  return 1;
}

std::int32_t ConfigTextStream::ReadBytesByName(const char* name, std::uint8_t* buffer, std::uint32_t length,
                                               std::int32_t) {
  if (buffer == nullptr || !FindBytes(name)) return 0;
  return ReadBytes(buffer, length);
}

std::int32_t ConfigTextStream::ReadInt64ByName(const char* name, std::int64_t* out, std::int32_t reserved) {
  if (out == nullptr || !FindItem(name, LineToken::Int64, reserved)) return 0;
  *out = Int64Value();
  return 1;
}

std::int32_t ConfigTextStream::ReadDoubleByName(const char* name, double* out, std::int32_t reserved) {
  if (out == nullptr || !FindItem(name, LineToken::Double, reserved)) return 0;
  *out = DoubleValue();
  return 1;
}

std::int32_t ConfigTextStream::ReadStringByName(const char* name, char** out, std::int32_t reserved) {
  if (out == nullptr) return 0;
  *out = nullptr;
  if (!FindItem(name, LineToken::String, reserved)) return 0;
  *out = DuplicateText(TextValue());
  return *out != nullptr ? 1 : 0;
}

std::int32_t ConfigTextStream::ReadFloatByName(const char* name, float* out, std::int32_t reserved) {
  if (out == nullptr || !FindItem(name, LineToken::Float, reserved)) return 0;
  *out = FloatValue();
  return 1;
}

std::int32_t ConfigTextStream::ReadIntByName(const char* name, std::int32_t* out, std::int32_t reserved) {
  if (out == nullptr || !FindItem(name, LineToken::Int, reserved)) return 0;
  *out = IntValue();
  return 1;
}
