#pragma once
// What the configuration checker learns while it reads a file: its findings,
// and where in the file each part of the loaded tree came from.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "config/ConfigStream.h"

class ConfigSection;
class ConfigValue;

// line 0 stands for the whole file.
struct ConfigFinding {
  long line;
  std::string message;
};

using ConfigFindings = std::vector<ConfigFinding>;

// Line numbers are those of the file, from 1. The pointers are borrowed from
// the tree the checker loaded and are valid as long as that tree.
struct ConfigOrigins {
  // The first begin line of each section.
  std::map<const ConfigSection*, long> sectionLines;
  // Text the reader skipped after the ":" that ended a section's name.
  std::map<const ConfigSection*, std::string> cutNames;
  // Every line that added an element to a value, with its token; a byte
  // block counts as LineToken::BytesBegin.
  std::map<const ConfigValue*, std::vector<std::pair<long, LineToken>>> valueLines;
};
