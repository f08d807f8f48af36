#pragma once
// A configuration file is the root section of a tree made from the file's path
// (the section's name) and an integer that is kept but not consulted:
//
//   ConfigFile* config = new (std::nothrow) ConfigFile(path, 0);
//   if (config != nullptr && config->Load()) ... config->SectionByName("MAIN") ...
//   delete config;  // does not save
//
// Load reads the whole file in one pass; Save writes the whole tree to a new
// file beside the old one, with its permission bits, owner and group, and
// renames it over the old one only when every byte reached the disk, so
// readers never see a half-written file. Where a rename would lose something
// (the folder refuses the new file, the owner or group cannot be kept, the
// file has other hard links) Save rewrites the file in place instead, which
// is not atomic: config/ReplacementFile.h tells the details. Load and Save
// always use the current name, and return 0 on any section not made from a
// path.

#include "config/ConfigSection.h"

using ConfigFile = ConfigSection;
