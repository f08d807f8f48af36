#pragma once
// Shared by the fuzz targets: a scratch folder for the code that only works on
// files, the input cut into lines, and a trap that reports a broken property
// the way a sanitizer reports a fault (libFuzzer then saves the input).

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

[[noreturn]] inline void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline void Fail(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("fuzz property broken: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::abort();
}

#define FUZZ_CHECK(condition, ...)           \
  do {                                       \
    if (!(condition)) ::fuzz::Fail(__VA_ARGS__); \
  } while (0)

// A folder of the process's own, made on first use and removed at exit. Memory
// backed where the machine has it: the file code syncs, and each run opens,
// writes and deletes thousands of files.
class Scratch {
 public:
  static Scratch& Get() {
    static Scratch scratch;
    return scratch;
  }
  const std::string& Path() const { return path; }
  std::string File(const char* name) const { return path + "/" + name; }
  // Removes everything below the folder, keeping the folder itself.
  void Empty() const { nftw(path.c_str(), RemoveBelow, 16, FTW_DEPTH | FTW_PHYS); }

 private:
  Scratch() {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/velkora-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) Fail("cannot make a scratch folder from %s", pattern.c_str());
    path = buffer.data();
    std::atexit([] { Get().RemoveAll(); });
  }
  void RemoveAll() const { nftw(path.c_str(), RemoveAny, 16, FTW_DEPTH | FTW_PHYS); }
  static int RemoveAny(const char* entry, const struct stat*, int, struct FTW*) {
    remove(entry);
    return 0;
  }
  static int RemoveBelow(const char* entry, const struct stat*, int, struct FTW* walk) {
    if (walk->level > 0) remove(entry);
    return 0;
  }

  std::string path;
};

inline void WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("cannot write %s", path.c_str());
  if (size > 0 && std::fwrite(data, 1, size, file) != size) Fail("cannot write %s", path.c_str());
  std::fclose(file);
}

inline void WriteFile(const std::string& path, const std::string& text) { WriteFile(path, text.data(), text.size()); }

// The input cut at its first count - 1 line ends: count texts, the last holding
// the rest; missing lines are absent (false in present). Texts stop at a NUL
// byte, as the C strings they are handed on as would.
struct Fields {
  std::vector<std::string> text;
  std::vector<bool> present;
  const char* CString(std::size_t i) const { return present[i] ? text[i].c_str() : nullptr; }
};

inline Fields SplitLines(const std::uint8_t* data, std::size_t size, std::size_t count) {
  Fields fields;
  std::string all(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bool last = i + 1 == count;
    if (start > all.size()) {
      fields.text.emplace_back();
      fields.present.push_back(false);
      continue;
    }
    std::size_t end = last ? all.size() : all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string field = all.substr(start, end - start);
    field.resize(std::strlen(field.c_str()));
    fields.text.push_back(field);
    fields.present.push_back(true);
    start = end + 1;
  }
  return fields;
}

}  // namespace fuzz
