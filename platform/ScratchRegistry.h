#pragma once
// Test support: a registry store of its own in a new temporary folder, named by
// VELKORA_REGISTRY for as long as the object lives, then removed with its content.

#include <ftw.h>
#include <stdlib.h>
#include <stdio.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

class ScratchRegistry {
 public:
  ScratchRegistry() {
    char pattern[] = "/tmp/velkora-registry-XXXXXX";
    if (mkdtemp(pattern) != nullptr) folder = pattern;
    setenv("VELKORA_REGISTRY", folder.c_str(), 1);
  }
  ~ScratchRegistry() {
    unsetenv("VELKORA_REGISTRY");
    if (!folder.empty()) nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  ScratchRegistry(const ScratchRegistry&) = delete;
  ScratchRegistry& operator=(const ScratchRegistry&) = delete;

  // The full path of a file or folder given relative to the store.
  std::string Path(const std::string& relative) const { return folder + "/" + relative; }

  bool IsFolder(const std::string& relative) const { return Is(relative, S_IFDIR); }
  bool IsFile(const std::string& relative) const { return Is(relative, S_IFREG); }

  // Makes the folders down to the file and writes content into it, as an administrator would.
  void Put(const std::string& relative, const std::string& content) const {
    std::string path = Path(relative);
    for (std::size_t slash = folder.size() + 1; (slash = path.find('/', slash)) != std::string::npos; ++slash) {
      mkdir(path.substr(0, slash).c_str(), 0755);
    }
    std::ofstream(path, std::ios::binary) << content;
  }

  std::string Get(const std::string& relative) const {
    std::ifstream file(Path(relative), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
  }

  std::string folder;

 private:
  bool Is(const std::string& relative, mode_t type) const {
    struct stat info;
    return stat(Path(relative).c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
  }

  static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
  }
};
