#pragma once
// A configuration section: named values and sub-sections in any mix. The root
// section of a configuration, with everything below it, is the tree; a section
// made from a path is a configuration file (config/ConfigFile.h).
//
// Ownership: the section owns its items and destroys them with itself. Lookups
// lend items of the tree, valid until the item is removed or the tree is
// destroyed, and return the absent section or value (config/ConfigAbsent.h)
// instead of null. Names are compared ignoring case and the first item of a
// name wins; items without a name never match.

#include <cstdint>

#include "config/ConfigNode.h"
#include "config/ConfigValue.h"
#include "objects/NamedCollection.h"

class ConfigStream;
class NameIndex;
class InterfaceWrapper;

// Flags of Merge, combined by OR.
constexpr std::int32_t kMergeElementsByName = 0x01;  // elements by name; unnamed ones added
constexpr std::int32_t kMergeKeepUnnamed = 0x02;     // see Merge
constexpr std::int32_t kMergeOnlyExistingValues = 0x08;
constexpr std::int32_t kMergeKeepClass = 0x10;
constexpr std::int32_t kMergeValueReplacesSection = 0x20;
constexpr std::int32_t kMergeSectionReplacesValue = 0x40;

// How many sections a file may nest. The reader and writer of the text format
// recurse once per level; the limit keeps them far from the end of any stack
// while staying far above any real file. Merge and CreateBoundObjects recurse
// once per level as well, which a tree read from a file keeps within bounds.
constexpr std::int32_t kMaxSectionDepth = 256;

// What a section's class is given by.
enum class ClassKind : std::int32_t { None = 0, Number = 1, Name = 2 };

class ConfigSection : public ConfigNode {
 public:
  // Absent; only for the absent section.
  ConfigSection() noexcept;
  // A plain section.
  explicit ConfigSection(const char* name) noexcept;
  // A file-bound section: the name is the file's path, used by Load and Save;
  // openMode is kept and copied but not consulted.
  ConfigSection(const char* path, std::int32_t openMode) noexcept;
  // Name, flags, file binding, class (sharing a bound object) and clones of
  // the items, without holes; an item that cannot be copied is left out. A
  // tree is copied, as it is destroyed, in a loop rather than by recursion, so
  // that its depth costs no stack.
  ConfigSection(const ConfigSection& source) noexcept;
  ~ConfigSection() override;

  // As ConfigNode; then whatever the bound object answers; then 258
  // (config/ConfigInterfaces.h).
  InterfaceWrapper* Query(InterfaceId id) override;
  // Null when any part of the copy cannot be allocated.
  NamedObject* Clone() const override;

  // Virtual operations in table order, after those of ConfigNode.

  // Forgets the class without releasing anything; for constructors. 0.
  virtual std::int32_t InitBinding();
  // Releases the bound object and the class name; no class afterwards.
  virtual void ClearBinding();
  // The stored copy of text, or null (no class) when it cannot be made.
  virtual const char* SetClassName(const char* text);
  virtual void SetClassNumber(std::uint32_t number);
  // Takes the source's class and shares its bound object; nothing for a null
  // source or one without class.
  virtual void CopyBinding(const ConfigSection* source);
  // Lets the bound object store its state before the section is written:
  // AttachSection, then OnSave, whose result is returned; 0 without a bound
  // object or when it does not answer 515 (config/ConfigInterfaces.h).
  virtual std::int32_t StoreBoundObject();
  // factory is an outside IObjectFactory interface. Makes the sub-sections'
  // objects, depth first, then this section's; 0 when this section already
  // has one or factory is null.
  virtual std::int32_t CreateBoundObjects(InterfaceWrapper* factory);
  // Asks factory for an object of this section's class; the reference it
  // returns becomes the section's, given back by ClearBinding or destruction.
  // The object is told AttachSection, then OnCreate. 1, also without a class
  // or when nothing was made; 0 when an object is already bound or factory is
  // null.
  virtual std::int32_t CreateBoundObject(InterfaceWrapper* factory);
  virtual ConfigValue* ValueAt(std::int32_t position) const;
  // The first item of that name when it is a value, else the absent value.
  virtual ConfigValue* ValueByName(const char* name) const;
  virtual ConfigValue* ValueWhere(const char* name, ItemPredicate predicate, void* userValue) const;
  virtual ConfigSection* SectionAt(std::int32_t position) const;
  virtual ConfigSection* SectionWhere(const char* name, ItemPredicate predicate, void* userValue) const;
  virtual ConfigSection* SectionByName(const char* name) const;
  // A new section the caller owns, named as this one, holding clones of the
  // items that filter (an IComparer interface) accepts; a null filter accepts
  // every item. Null when it cannot be allocated.
  virtual ConfigSection* Select(InterfaceWrapper* filter) const;
  // First value whose getter of that type equals the argument (exact; text
  // ignoring case), else the absent value.
  virtual ConfigValue* FindValueByInt64(std::int64_t value) const;
  virtual ConfigValue* FindValueByDouble(double value) const;
  virtual ConfigValue* FindValueByFloat(float value) const;
  virtual ConfigValue* FindValueByInt(std::int32_t value) const;
  virtual ConfigValue* FindValueByText(const char* text) const;
  // The value of that name, or a new empty one (its position then stored in
  // position, when given). Null when the name belongs to a section or the new
  // value cannot be stored.
  virtual ConfigValue* GetOrCreateValue(const char* name, std::int32_t* position = nullptr);
  // The same for sections; a new section is plain.
  virtual ConfigSection* GetOrCreateSection(const char* name, std::int32_t* position = nullptr);
  // GetOrCreateSection / GetOrCreateValue; return this section for chaining.
  virtual ConfigSection* AddSection(const char* name);
  virtual ConfigSection* AddValue(const char* name);
  // Brings clones of source's items into this section, recursively; source is
  // only read and shares its bound objects with what is taken over. A value
  // on both sides gets the source's elements in place of its own, or with
  // kMergeElementsByName named elements replace those of the same name
  // (unnamed ones are added, and the old unnamed ones dropped unless
  // kMergeKeepUnnamed); kMergeKeepUnnamed alone drops the named elements and
  // adds all. A value lacking here is added unless kMergeOnlyExistingValues;
  // a section lacking here always is. An existing section takes the source's
  // class unless kMergeKeepClass. A name held by the other kind is skipped
  // unless kMergeValueReplacesSection / kMergeSectionReplacesValue. Removed
  // items leave holes that later additions fill. Merging a section into
  // itself does nothing. Always 0.
  virtual std::int32_t Merge(ConfigSection* source, std::int32_t flags);
  // Fills this section from the stream's following lines. limit counts
  // sub-sections: negative no limit, 0 stop before the first, n stop after n.
  // A begin line that would nest more than kMaxSectionDepth sections below
  // this one is passed over with every line up to its matching end line (or
  // the end of the file), as lines that do not fit are; reading goes on after
  // it. 0 for a null or closed stream or when the stream reports an error.
  virtual std::int32_t Read(ConfigStream* stream, std::int32_t limit);
  // File-bound sections only (0 otherwise): the whole file into this section
  // (added to what it holds); 0 when the file cannot be read.
  virtual std::int32_t Load();
  // Values first, then sub-sections, without this section's own begin and
  // end lines. Sections nested more than kMaxSectionDepth below this one are
  // left out, as the reader would pass them over, and the result is then 0;
  // also 0 for a null or closed stream.
  virtual std::int32_t WriteContents(ConfigStream* stream);
  // File-bound sections only (0 otherwise): replaces the file with the tree
  // (config/ConfigFile.h tells how). 0 when the tree cannot be written whole
  // or the new text did not reach the disk.
  virtual std::int32_t Save();
  // The begin line, the contents and the end line; as WriteContents, with
  // this section's begin line counting as the first level.
  virtual std::int32_t Write(ConfigStream* stream);
  // GetOrCreateValue(name), then the value's adding operation. 0 when no
  // value results; otherwise nonzero (the value's position).
  virtual std::int32_t AddBytesElement(const char* name, const std::uint8_t* bytes, std::uint32_t length,
                                       const char* elementName);
  virtual std::int32_t AddInt64Element(const char* name, std::int64_t value, const char* elementName);
  virtual std::int32_t AddDoubleElement(const char* name, double value, const char* elementName);
  virtual std::int32_t AddTextElement(const char* name, const char* text, const char* elementName);
  virtual std::int32_t AddFloatElement(const char* name, float value, const char* elementName);
  virtual std::int32_t AddIntElement(const char* name, std::int32_t value, const char* elementName);
  // GetOrCreateValue(name), then the value's setter; 1, or 0 when no value
  // results.
  virtual std::int32_t SetBytes(const char* name, const std::uint8_t* bytes, std::uint32_t length);
  virtual std::int32_t SetInt64(const char* name, std::int64_t value);
  virtual std::int32_t SetDouble(const char* name, double value);
  virtual std::int32_t SetText(const char* name, const char* text);
  virtual std::int32_t SetFloat(const char* name, float value);
  virtual std::int32_t SetInt(const char* name, std::int32_t value);
  // Destroys the first item of that name, of either kind; its position or 0.
  virtual std::int32_t RemoveItemByName(const char* name);

  bool IsFileBound() const { return fileBound != 0; }
  std::int32_t OpenMode() const { return openMode; }
  ClassKind GetClassKind() const { return classKind; }
  // Valid for ClassKind::Number / ClassKind::Name.
  std::uint32_t ClassNumber() const { return classKind == ClassKind::Number ? classNumber : 0; }
  const char* ClassName() const { return classKind == ClassKind::Name ? className : nullptr; }
  RefObject* BoundObject() const { return boundObject; }

 protected:
  std::int32_t fileBound;
  std::int32_t openMode;
  ClassKind classKind;
  union {
    std::uint32_t classNumber;
    char* className;  // owned
  };
  RefObject* boundObject;  // one counted reference, or null

 private:
  struct PendingCopy;

  // Name, flags, file binding and class of source, no items.
  ConfigSection(const ConfigSection& source, WithoutItems) noexcept;
  // Copies source's items into this section, which has none, and those of
  // its sub-sections into their copies; false when anything was left out.
  bool CopyTreeOf(const ConfigSection& source);
  // Copies source's own items; sub-sections are added without items and put
  // on pending.
  bool CopyItemsOf(const ConfigSection& source, PendingCopy** pending);
  bool AddPendingCopy(const ConfigSection& section, PendingCopy** pending);
  // Destroys every section below this one; its values stay.
  void DestroySubSections();
  // Takes the sub-sections out of this section onto pending, or destroys
  // those that hold nothing.
  void DetachSubSections(ConfigSection** pending);

  // item as a value or section, else the absent one.
  ConfigValue* ValueOf(NamedObject* item) const;
  ConfigSection* SectionOf(NamedObject* item) const;
  // The value an adding or setting operation by name works on, or null.
  ConfigValue* ValueForName(const char* name, std::int32_t* position);
  // GetOrCreateValue / GetOrCreateSection with the name already looked up:
  // existing is its position, 0 when no item has it.
  ConfigValue* ValueAtOrNew(const char* name, std::int32_t existing, std::int32_t* position);
  ConfigSection* SectionAtOrNew(const char* name, std::int32_t existing, std::int32_t* position);
  // The same for the reader, which looks names up in names and keeps it up to date.
  ConfigValue* ReadValueNamed(const char* name, NameIndex& names);
  ConfigSection* ReadSectionNamed(const char* name, NameIndex& names);
  // Read and WriteContents for a section depth levels below the one they
  // were called on.
  std::int32_t ReadItems(ConfigStream* stream, std::int32_t limit, std::int32_t depth);
  void ReadSubSection(ConfigStream* stream, std::int32_t depth, NameIndex& names);
  void ReadByteBlock(ConfigStream* stream, NameIndex& names);
  std::int32_t WriteItems(ConfigStream* stream, std::int32_t depth);
};
