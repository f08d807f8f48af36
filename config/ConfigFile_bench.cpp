// Loading a configuration file of many rules, as the filter does after each save:
// CPU time per load, and rules/s.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "config/ConfigBenchSupport.h"
#include "config/ConfigFile.h"

namespace {

// Open mode the filter gives its configuration.
constexpr int kFilterOpenMode = 0;

// A folder of its own below the temporary folder, removed at the end of the run.
class Scratch {
 public:
  Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/velkora-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }

  // The file of count rules, written on first use; empty when it cannot be written.
  std::string RulesFile(int count) {
    if (path.empty()) return "";
    std::string file = path + "/rules-" + std::to_string(count) + ".cfg";
    if (!std::filesystem::exists(file)) {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << config_bench::RulesText(count);
      if (!out.flush()) return "";
    }
    return file;
  }

  std::string path;
};

Scratch* scratch = nullptr;

void BM_Load(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  std::string path = scratch->RulesFile(count);
  if (path.empty()) {
    state.SkipWithError("cannot write the rules file");
    return;
  }
  for (auto _ : state) {
    ConfigFile* config = new (std::nothrow) ConfigFile(path.c_str(), kFilterOpenMode);
    std::int32_t loaded = config != nullptr ? config->Load() : 0;
    // Freeing a tree is the release of the one replaced, not part of the load.
    state.PauseTiming();
    delete config;
    state.ResumeTiming();
    if (loaded == 0) {
      state.SkipWithError("the rules file did not load");
      break;
    }
  }
  state.counters["rules/s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Load)->ArgName("rules")->Arg(1000)->Arg(10000);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Scratch folder;
  scratch = &folder;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  scratch = nullptr;
  return 0;
}
