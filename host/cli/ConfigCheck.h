#pragma once
// velkora-rewrite --check: reads a configuration file line by line the way the
// filter's loader does (ConfigSection::Read over a ConfigTextStream) and tells
// which lines the reader skips and why, and what in the loaded configuration
// cannot work as written. The file is only read.

#include <cstdio>
#include <string>

#include "host/cli/ConfigFindings.h"

class ConfigSection;

struct ConfigCheckResult {
  bool readable = false;
  std::string problem;      // why the file cannot be read, when it cannot
  ConfigFindings findings;  // in line order; whole-file findings (line 0) last
};

// When tree is given (an empty section the caller owns), the configuration is
// read into it, as ConfigSection::Load would read it.
ConfigCheckResult CheckConfigFile(const char* path, ConfigSection* tree = nullptr);

// Writes the findings to out, one "FILE:LINE: message" (or "FILE: message")
// a line, then "FILE: OK" or "FILE: n warnings"; a file that cannot be read
// is reported to err after "program: ". Returns the exit status: 0 clean,
// 1 with warnings, 2 when the file cannot be read.
int RunConfigCheck(const char* program, const char* path, std::FILE* out, std::FILE* err);
