#pragma once
// The shared placeholders that lookups return instead of null: the absent
// section, value and element. They read as 0 and as the empty text.
//
// Each is made on its first use, so a static object may rely on them during
// its own construction, and none is ever destroyed, so they outlive every
// static tree as well. Whatever is added to them stays for the rest of the
// process and never reaches a file.

class ConfigElement;
class ConfigSection;
class ConfigValue;

ConfigSection* AbsentSection() noexcept;
ConfigValue* AbsentValue() noexcept;
ConfigElement* AbsentElement() noexcept;
