// Merging one section into another under flags; the source is only read and
// what the destination receives are clones.
#include "config/ConfigSection.h"

namespace {

// Whether inner is tree itself or lies somewhere below it.
bool Holds(const ConfigSection* tree, const ConfigSection* inner) {
  if (tree == inner) return true;
  for (std::int32_t position = 1; position <= tree->Count(); ++position) {
    ConfigSection* section = tree->SectionAt(position);
    if (!section->IsAbsent() && Holds(section, inner)) return true;
  }
  return false;
}

// Adds a clone of item to node; a clone that cannot be made or stored is lost.
void AddClone(NamedCollection* node, const NamedObject* item) {
  NamedObject* copy = item->Clone();
  if (copy != nullptr && node->Add(copy) == 0) delete copy;
}

// Removes from value the non-empty unnamed elements (named false) or every
// named element (named true).
void RemoveElements(ConfigValue* value, bool named) {
  for (std::int32_t position = 1; position <= value->Count(); ++position) {
    ConfigElement* element = dynamic_cast<ConfigElement*>(value->Item(position));
    if (element == nullptr) continue;
    bool hasName = element->GetName() != nullptr;
    if (named ? hasName : !hasName && !element->IsEmpty()) value->RemoveAt(position);
  }
}

void MergeElements(ConfigValue* destination, const ConfigValue* source, std::int32_t flags) {
  if ((flags & kMergeElementsByName) != 0) {
    if ((flags & kMergeKeepUnnamed) == 0) RemoveElements(destination, false);
  } else if ((flags & kMergeKeepUnnamed) != 0) {
    RemoveElements(destination, true);
  } else {
    destination->RemoveAll();
  }
  bool replaceByName = (flags & kMergeElementsByName) != 0;
  for (std::int32_t position = 1; position <= source->Count(); ++position) {
    ConfigElement* element = source->ElementAt(position);
    if (element->IsEmpty()) continue;
    std::int32_t named = replaceByName ? destination->IndexOf(element->GetName()) : 0;
    if (named == 0) {
      AddClone(destination, element);
      continue;
    }
    NamedObject* copy = element->Clone();
    if (copy != nullptr && destination->Put(named, copy) == 0) delete copy;
  }
}

}  // namespace

std::int32_t ConfigSection::Merge(ConfigSection* source, std::int32_t flags) {
  // A section merged into itself would lose the elements it clears first.
  if (source == nullptr || source == this) return 0;
  for (std::int32_t position = 1; position <= source->Count(); ++position) {
    ConfigValue* value = source->ValueAt(position);
    ConfigSection* section = source->SectionAt(position);
    if (value->IsAbsent() && section->IsAbsent()) continue;
    const NamedObject* item = value->IsAbsent() ? static_cast<const NamedObject*>(section) : value;
    std::int32_t found = IndexOf(item->GetName());
    if (found == 0) {
      if (item == section || (flags & kMergeOnlyExistingValues) == 0) AddClone(this, item);
      continue;
    }
    ConfigValue* existingValue = dynamic_cast<ConfigValue*>(Item(found));
    ConfigSection* existingSection = dynamic_cast<ConfigSection*>(Item(found));

    if (item == value && existingValue != nullptr) {
      MergeElements(existingValue, value, flags);
    } else if (item == value && existingSection != nullptr) {
      // Never destroy the section the source lives in.
      if ((flags & kMergeValueReplacesSection) == 0 || Holds(existingSection, source)) continue;
      NamedObject* copy = value->Clone();
      if (copy == nullptr) continue;  // the section stays rather than be lost as well
      RemoveAt(found);
      if (Add(copy) == 0) delete copy;
    } else if (item == section && existingSection != nullptr) {
      if ((flags & kMergeKeepClass) == 0) {
        existingSection->ClearBinding();
        existingSection->CopyBinding(section);
      }
      existingSection->Merge(section, flags);
    } else if (item == section && existingValue != nullptr && (flags & kMergeSectionReplacesValue) != 0) {
      NamedObject* copy = section->Clone();
      if (copy != nullptr && Put(found, copy) == 0) delete copy;
    }
  }
  return 0;
}
