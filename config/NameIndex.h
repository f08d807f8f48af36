#pragma once
// The positions of a section's item names while the reader fills the section, so
// that a file with many items in one section loads in linear time. IndexOf gives
// what the section's own IndexOf gives (lowest position, name ignoring case) as
// long as nothing but the reader changes the section's items or their names, which
// holds while one Read runs. Small sections are looked up directly.

#include <cstddef>
#include <cstdint>

class NamedCollection;

class NameIndex {
 public:
  explicit NameIndex(const NamedCollection& collection) noexcept;
  ~NameIndex();
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;

  // Lowest position whose item's name equals name ignoring case; 0 when none.
  std::int32_t IndexOf(const char* name) noexcept;
  // The reader added an item of this name, which no earlier item had, at position.
  // name must be the item's own text, which lives as long as the item.
  void Added(const char* name, std::int32_t position) noexcept;

 private:
  // Open addressing: a name is found by its hash alone in most probes.
  struct Entry {
    std::uint64_t hash;
    const char* name;  // null: free
    std::int32_t position;
  };

  // Builds the table once the section has grown past a direct look-up's worth;
  // false while it is small or when memory for the table ran out.
  bool Indexed() noexcept;
  Entry& Slot(std::uint64_t hash, const char* name) const noexcept;
  void Insert(std::uint64_t hash, const char* name, std::int32_t position) noexcept;
  bool Resize(std::size_t capacity) noexcept;

  const NamedCollection& collection;
  bool built = false;
  bool unusable = false;
  Entry* entries = nullptr;
  std::size_t capacity = 0;  // a power of two, at least twice used
  std::size_t used = 0;
};
