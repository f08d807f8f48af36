// The configuration reader and writer: any text loads, and what a loaded tree
// saves is a fixed point (load, save, load, save gives the same text twice).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/ConfigFile.h"
#include "config/ConfigTextStream.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The tree's text as Save writes it, from an in-memory stream; whole is what
// WriteContents answered.
std::string WriteText(ConfigFile& config, bool* whole) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&buffer, &size);
  FUZZ_CHECK(memory != nullptr, "open_memstream");
  ConfigTextStream stream(config.GetName(), memory);
  *whole = config.WriteContents(&stream) != 0;
  FUZZ_CHECK(stream.Finish() == 1, "writing to memory failed");
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

std::string ReadFile(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  FUZZ_CHECK(file != nullptr, "cannot read %s back", path.c_str());
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
  std::fclose(file);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::Scratch::Get().File("velkora.conf");
  fuzz::WriteFile(path, data, size);

  ConfigFile first(path.c_str(), 0);
  FUZZ_CHECK(first.Load() == 1, "a readable file did not load");
  bool whole = false;
  const std::string firstText = WriteText(first, &whole);
  // Save writes what WriteContents writes, and only a whole tree.
  int saved = first.Save();
  FUZZ_CHECK(saved == (whole ? 1 : 0), "Save answered %d for a tree that is%s whole", saved, whole ? "" : " not");
  if (saved) {
    FUZZ_CHECK(ReadFile(path) == firstText, "the saved file differs from the written text");
  } else {
    fuzz::WriteFile(path, firstText);
  }

  ConfigFile second(path.c_str(), 0);
  FUZZ_CHECK(second.Load() == 1, "the saved text did not load");
  const std::string secondText = WriteText(second, &whole);
  FUZZ_CHECK(whole, "a saved text loaded into a tree too deep to save");
  if (firstText != secondText) {
    std::fprintf(stderr, "--- first save\n%s--- second save\n%s---\n", firstText.c_str(), secondText.c_str());
    fuzz::Fail("saving the reloaded file changed the text");
  }
  return 0;
}
