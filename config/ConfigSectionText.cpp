// A section's part of the text format: writing it to a stream and reading it
// back.
#include <cstdio>
#include <new>

#include "config/ConfigSection.h"
#include "config/ConfigStream.h"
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
  // All values come before all sub-sections, whatever their positions.
  for (std::int32_t position = 1; position <= Count(); ++position) {
    ConfigValue* value = ValueAt(position);
    if (!value->IsAbsent()) value->Write(stream);
  }
  for (std::int32_t position = 1; position <= Count(); ++position) {
    ConfigSection* section = SectionAt(position);
    if (section->IsAbsent()) continue;
    section->StoreBoundObject();
    BeginLine(stream, *section);
    section->WriteContents(stream);
    stream->EndSection();
  }
  return 1;
}

std::int32_t ConfigSection::Write(ConfigStream* stream) {
  if (stream == nullptr || !stream->IsOpen()) return 0;
  StoreBoundObject();
  BeginLine(stream, *this);
  std::int32_t result = WriteContents(stream);
  stream->EndSection();
  return result;
}

std::int32_t ConfigSection::Read(ConfigStream* stream, std::int32_t limit) {
  if (stream == nullptr || !stream->IsOpen()) return 0;
  std::int32_t sectionsRead = 0;
  while (stream->ReadLine()) {
    const char* index = nullptr;
    switch (stream->ParseLine()) {
      case LineToken::SectionBegin: {
        if (limit == 0) return 1;  // the sub-section stays open on the stream, unread
        ConfigSection* section = GetOrCreateSection(stream->GetItemName(nullptr));
        if (section != nullptr) {
          const char* classText = nullptr;
          std::int32_t kind = stream->GetSectionClass(&classText);
          std::uint32_t number = 0;
          if (kind == 1 && ParseHex32(classText, &number)) section->SetClassNumber(number);
          if (kind == 2) section->SetClassName(classText);
          section->Read(stream, -1);
        }
        if (limit > 0 && ++sectionsRead >= limit) return 1;
        break;
      }
      case LineToken::SectionEnd: return 1;
      case LineToken::BytesBegin: {
        // The block's lines overwrite the stream's texts; keep the name.
        char name[1024];
        std::snprintf(name, sizeof name, "%s", stream->GetItemName(&index));
        std::int32_t count = stream->CountByteLines();
        if (count <= 0) {
          while (stream->ReadLine() && stream->ParseLine() != LineToken::BytesEnd) {
          }
          break;
        }
        std::uint8_t* buffer = static_cast<std::uint8_t*>(AllocateBytes(static_cast<std::size_t>(count)));
        if (buffer == nullptr) {
          stream->ReadBytes(nullptr, 0);
          break;
        }
        for (std::int32_t i = 0; i < count; ++i) buffer[i] = 0;
        stream->ReadBytes(buffer, static_cast<std::uint32_t>(count));
        AddBytesElement(name, buffer, static_cast<std::uint32_t>(count), nullptr);
        FreeBytes(buffer);
        break;
      }
      case LineToken::Int: {
        const char* name = stream->GetItemName(&index);
        AddIntElement(name, stream->IntValue(), index);
        break;
      }
      case LineToken::Float: {
        const char* name = stream->GetItemName(&index);
        AddFloatElement(name, stream->FloatValue(), index);
        break;
      }
      case LineToken::String: {
        const char* name = stream->GetItemName(&index);
        AddTextElement(name, stream->TextValue(), index);
        break;
      }
      case LineToken::Double: {
        const char* name = stream->GetItemName(&index);
        AddDoubleElement(name, stream->DoubleValue(), index);
        break;
      }
      case LineToken::Int64: {
        const char* name = stream->GetItemName(&index);
        AddInt64Element(name, stream->Int64Value(), index);
        break;
      }
      default: break;
    }
  }
  return stream->HasError() ? 0 : 1;
}
