#pragma once
// Helpers shared by the configuration store's tests: a compact description of
// a tree for comparisons, and a scratch directory with file helpers.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "config/ConfigSection.h"

namespace config_test {

// A file in the text format that uses every kind of item once.
inline constexpr char kExampleFile[] =
    "(string)Title=Example\n"
    "(int)Version=3\n"
    "{ MAIN:\n"
    "    (int)Disable=0\n"
    "    (float)Ratio=0.250000\n"
    "    (double)Scale=2.75\n"
    "    (int64)Limit=-7\n"
    "    (string)Vars=page\n"
    "    (string)Vars=id\n"
    "    (int)Item[a]=1\n"
    "    (int)Item[b]=2\n"
    "    { Paths: (Sample.Handler)\n"
    "        (string)Root=data\\files\n"
    "    } Paths;\n"
    "} MAIN;\n"
    "{ Plugin: {2A}\n"
    "    [ Data:\n"
    "    DE\n"
    "    AD\n"
    "    0\n"
    "    ] Data;\n"
    "} Plugin;\n";

// A file of levels sections named "a", each inside the one before and holding
// (int)Level=its depth, with their end lines when closed; (int)Top=1 comes
// before them and, when closed, (int)After=1 after them.
inline std::string NestedFile(int levels, bool closed) {
  std::string text = "(int)Top=1\n";
  for (int level = 1; level <= levels; ++level) text += "{ a:\n(int)Level=" + std::to_string(level) + "\n";
  if (!closed) return text;
  for (int level = 1; level <= levels; ++level) text += "} a;\n";
  return text + "(int)After=1\n";
}

// Adds a chain of levels sections named "a" below section; the last of them.
inline ConfigSection* AddChain(ConfigSection& section, int levels) {
  ConfigSection* current = &section;
  for (int level = 0; level < levels && current != nullptr; ++level) current = current->GetOrCreateSection("a");
  return current;
}

// The number of sections on the chain of first sub-sections below section, and
// the last of them in *deepest; walked in a loop, as the chain may be longer
// than any stack.
inline int ChainDepth(const ConfigSection& section, const ConfigSection** deepest = nullptr) {
  int depth = 0;
  const ConfigSection* current = &section;
  for (;;) {
    const ConfigSection* next = nullptr;
    for (std::int32_t position = 1; position <= current->Count() && next == nullptr; ++position) {
      if (!current->SectionAt(position)->IsAbsent()) next = current->SectionAt(position);
    }
    if (next == nullptr) break;
    current = next;
    ++depth;
  }
  if (deepest != nullptr) *deepest = current;
  return depth;
}

// One line per item, indented by depth: sections with their class, values
// with their elements as type:payload and [index]. Holes are shown as "-".
inline void Describe(const ConfigSection& section, std::ostringstream& out, int depth) {
  for (std::int32_t position = 1; position <= section.Count(); ++position) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
    if (section.Item(position) == nullptr) {
      out << "-\n";
      continue;
    }
    const ConfigValue* value = section.ValueAt(position);
    if (!value->IsAbsent()) {
      out << (value->GetName() ? value->GetName() : "<unnamed>") << " =";
      for (std::int32_t e = 1; e <= value->Count(); ++e) {
        const ConfigElement* element = value->ElementAt(e);
        out << ' ';
        if (element->GetName() != nullptr) out << '[' << element->GetName() << ']';
        switch (element->GetType()) {
          case ConfigType::Int: out << "int:" << element->AsInt(); break;
          case ConfigType::Float: out << "float:" << element->AsFloat(); break;
          case ConfigType::Double: out << "double:" << element->AsDouble(); break;
          case ConfigType::Int64: out << "int64:" << element->AsInt64(); break;
          case ConfigType::String: out << "string:'" << element->AsText() << "'"; break;
          case ConfigType::Bytes:
            out << "bytes:";
            for (std::uint32_t i = 0; i < element->BytesSize(); ++i) {
              char hex[4];
              std::snprintf(hex, sizeof hex, "%02X", element->BytesData()[i]);
              out << hex;
            }
            break;
          default: out << "empty"; break;
        }
      }
      out << '\n';
      continue;
    }
    const ConfigSection* child = section.SectionAt(position);
    out << '{' << (child->GetName() ? child->GetName() : "<unnamed>") << '}';
    if (child->GetClassKind() == ClassKind::Number) out << " number " << child->ClassNumber();
    if (child->GetClassKind() == ClassKind::Name) out << " name " << child->ClassName();
    out << '\n';
    Describe(*child, out, depth + 1);
  }
}

inline std::string Describe(const ConfigSection& section) {
  std::ostringstream out;
  Describe(section, out, 0);
  return out.str();
}

// A fresh directory under the system's temporary directory, removed again on
// destruction.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velkora-config-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }
  // Names of the directory's entries, sorted, one per line.
  std::string Listing() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.insert(entry.path().filename());
    std::string listing;
    for (const auto& name : names) listing += name + "\n";
    return listing;
  }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace config_test
