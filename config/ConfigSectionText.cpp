// A section's part of the text format: writing it to a stream and reading it
// back.
#include <cstdint>

#include "config/ConfigSection.h"
#include "config/ConfigStream.h"
#include "config/NameIndex.h"
#include "config/NumericText.h"

namespace {

void BeginLine(ConfigStream* stream, const ConfigSection& section) {
  switch (section.GetClassKind()) {
    case ClassKind::Number: stream->BeginSectionWithNumber(section.GetName(), section.ClassNumber()); break;
    case ClassKind::Name: stream->BeginSectionWithText(section.GetName(), section.ClassName()); break;
    default: stream->BeginSection(section.GetName()); break;
  }
}

}  // namespace

std::int32_t ConfigSection::WriteContents(ConfigStream* stream) {
  if (stream == nullptr || !stream->IsOpen()) return 0;
  return WriteItems(stream, 0);
}

std::int32_t ConfigSection::Write(ConfigStream* stream) {
  if (stream == nullptr || !stream->IsOpen()) return 0;
  StoreBoundObject();
  BeginLine(stream, *this);
  std::int32_t result = WriteItems(stream, 1);
  stream->EndSection();
  return result;
}

std::int32_t ConfigSection::WriteItems(ConfigStream* stream, std::int32_t depth) {
  // All values come before all sub-sections, whatever their positions.
  for (std::int32_t position = 1; position <= Count(); ++position) {
    ConfigValue* value = ValueAt(position);
    if (!value->IsAbsent()) value->Write(stream);
  }
  std::int32_t result = 1;
  for (std::int32_t position = 1; position <= Count(); ++position) {
    ConfigSection* section = SectionAt(position);
    if (section->IsAbsent()) continue;
    // What the reader would pass over is not written, and the tree is not saved.
    if (depth >= kMaxSectionDepth) {
      result = 0;
      continue;
    }
    section->StoreBoundObject();
    BeginLine(stream, *section);
    if (section->WriteItems(stream, depth + 1) == 0) result = 0;
    stream->EndSection();
  }
  return result;
}

std::int32_t ConfigSection::Read(ConfigStream* stream, std::int32_t limit) {
  if (stream == nullptr || !stream->IsOpen()) return 0;
  return ReadItems(stream, limit, 0);
}

namespace {

// Reads through the end line of the section whose begin line was just parsed.
// Its lines are parsed, so that the stream pairs begin and end lines as ever,
// and then dropped.
void PassOverSection(ConfigStream* stream) {
  std::int64_t open = 1;
  while (open > 0 && stream->ReadLine()) {
    LineToken token = stream->ParseLine();
    if (token == LineToken::SectionBegin) ++open;
    if (token == LineToken::SectionEnd) --open;
  }
}

}  // namespace

namespace {

// The item of that name, made by atOrNew(existing position, &new position) when
// there is none, and then recorded in names.
template <typename AtOrNew>
auto ReadNamed(const char* name, NameIndex& names, AtOrNew atOrNew) {
  std::int32_t existing = names.IndexOf(name);
  std::int32_t position = 0;
  auto* item = atOrNew(existing, &position);
  if (existing == 0 && item != nullptr) names.Added(item->GetName(), position);
  return item;
}

}  // namespace

ConfigValue* ConfigSection::ReadValueNamed(const char* name, NameIndex& names) {
  return ReadNamed(name, names, [&](std::int32_t existing, std::int32_t* position) {
    return ValueAtOrNew(name, existing, position);
  });
}

ConfigSection* ConfigSection::ReadSectionNamed(const char* name, NameIndex& names) {
  return ReadNamed(name, names, [&](std::int32_t existing, std::int32_t* position) {
    return SectionAtOrNew(name, existing, position);
  });
}

std::int32_t ConfigSection::ReadItems(ConfigStream* stream, std::int32_t limit, std::int32_t depth) {
  NameIndex names(*this);
  std::int32_t sectionsRead = 0;
  while (stream->ReadLine()) {
    const char* index = nullptr;
    ConfigValue* value = nullptr;
    switch (stream->ParseLine()) {
      case LineToken::SectionBegin:
        if (limit == 0) return 1;  // the sub-section stays open on the stream, unread
        ReadSubSection(stream, depth + 1, names);
        if (limit > 0 && ++sectionsRead >= limit) return 1;
        break;
      case LineToken::SectionEnd: return 1;
      case LineToken::BytesBegin: ReadByteBlock(stream, names); break;
      case LineToken::Int:
        value = ReadValueNamed(stream->GetItemName(&index), names);
        if (value != nullptr) value->AddInt(index, stream->IntValue());
        break;
      case LineToken::Float:
        value = ReadValueNamed(stream->GetItemName(&index), names);
        if (value != nullptr) value->AddFloat(index, stream->FloatValue());
        break;
      case LineToken::String:
        value = ReadValueNamed(stream->GetItemName(&index), names);
        if (value != nullptr) value->AddText(index, stream->TextValue());
        break;
      case LineToken::Double:
        value = ReadValueNamed(stream->GetItemName(&index), names);
        if (value != nullptr) value->AddDouble(index, stream->DoubleValue());
        break;
      case LineToken::Int64:
        value = ReadValueNamed(stream->GetItemName(&index), names);
        if (value != nullptr) value->AddInt64(index, stream->Int64Value());
        break;
      default: break;
    }
  }
  return stream->HasError() ? 0 : 1;
}

void ConfigSection::ReadSubSection(ConfigStream* stream, std::int32_t depth, NameIndex& names) {
  if (depth > kMaxSectionDepth) {
    PassOverSection(stream);
    return;
  }
  ConfigSection* section = ReadSectionNamed(stream->GetItemName(nullptr), names);
  // Without a section (the name is a value's) the lines go into this one.
  if (section == nullptr) return;
  const char* classText = nullptr;
  std::int32_t kind = stream->GetSectionClass(&classText);
  std::uint32_t number = 0;
  if (kind == 1 && ParseHex32(classText, &number)) section->SetClassNumber(number);
  if (kind == 2) section->SetClassName(classText);
  section->ReadItems(stream, -1, depth);
}

void ConfigSection::ReadByteBlock(ConfigStream* stream, NameIndex& names) {
  // The block's lines overwrite the stream's texts; keep the name. Its copy is
  // on the heap, as this runs once per level of a nested file.
  const char* index = nullptr;
  char* name = DuplicateText(stream->GetItemName(&index));
  // A block without a name before its index ("[ [k]:") would be written back
  // as a begin line without a name, which no reader takes; it is dropped.
  std::int32_t count = name != nullptr && name[0] != '\0' ? stream->CountByteLines() : 0;
  if (count <= 0) {
    while (stream->ReadLine() && stream->ParseLine() != LineToken::BytesEnd) {
    }
    FreeBytes(name);
    return;
  }
  std::uint8_t* buffer = static_cast<std::uint8_t*>(AllocateBytes(static_cast<std::size_t>(count)));
  if (buffer == nullptr) {
    stream->ReadBytes(nullptr, 0);
    FreeBytes(name);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) buffer[i] = 0;
  stream->ReadBytes(buffer, static_cast<std::uint32_t>(count));
  ConfigValue* value = ReadValueNamed(name, names);
  if (value != nullptr) value->AddBytes(nullptr, buffer, static_cast<std::uint32_t>(count));
  FreeBytes(buffer);
  FreeBytes(name);
}
