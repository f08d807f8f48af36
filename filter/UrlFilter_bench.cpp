// The filter's request path in process: one SF_NOTIFY_PREPROC_HEADERS
// notification through UrlFilter, from the notification to the new URL set, as
// the web server's module makes it. CPU time per call is the figure.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "config/ConfigBenchSupport.h"
#include "filter/FilterTestSupport.h"
#include "filter/UrlFilter.h"

namespace {

// A file written ahead is loaded at once where a lease can be taken, and after
// the settling time elsewhere; a filter that loads nothing by then is broken.
constexpr auto kLoadPatience = std::chrono::seconds(10);

struct FilterDeleter {
  void operator()(UrlFilter* filter) const { delete filter; }
};
using OwnedFilter = std::unique_ptr<UrlFilter, FilterDeleter>;

DWORD Notify(UrlFilter& filter, const config_bench::Request& request, std::string* url = nullptr) {
  FakeNotification notification(request.host.c_str(), request.port.c_str(), request.url.c_str());
  DWORD status = filter.HttpFilterProc(&notification.context, SF_NOTIFY_PREPROC_HEADERS, &notification.headers);
  if (url != nullptr) *url = notification.request.CurrentUrl();
  return status;
}

// One filter per configuration, each reading its own file through the registry
// stand-in; built on first use and kept for the run, since building one loads
// its rules and that is not what these benchmarks measure.
class Filters {
 public:
  static Filters& Instance() {
    static Filters filters;
    return filters;
  }

  // The filter with count rules and the filter log on or off, once it rewrites the
  // request for its last rule; null with the reason in error otherwise.
  UrlFilter* Get(int count, bool log, std::string& error) {
    auto found = filters.find({count, log});
    if (found != filters.end()) return found->second.get();
    OwnedFilter filter = Build(count, log, error);
    UrlFilter* built = filter.get();
    if (built != nullptr) filters.emplace(std::make_pair(count, log), std::move(filter));
    return built;
  }

  // Before the scratch folder goes, so that no filter reads from it any more.
  void Clear() { filters.clear(); }

 private:
  Filters() { setenv("VELKORA_REGISTRY", (folder / "registry").c_str(), 1); }

  OwnedFilter Build(int count, bool log, std::string& error) {
    std::string stem = "rules-" + std::to_string(count) + (log ? "-log" : "");
    std::string path = folder / (stem + ".cfg");
    WriteFile(path, config_bench::RulesText(count, log ? folder / (stem + ".log") : ""));
    if (!SetRegisteredPath(path)) {
      error = "cannot write the registry stand-in in " + folder.path;
      return nullptr;
    }
    OwnedFilter filter(new (std::nothrow) UrlFilter);
    if (filter == nullptr) {
      error = "out of memory";
      return nullptr;
    }
    config_bench::Request request = config_bench::LastRuleRequest(count);
    auto deadline = std::chrono::steady_clock::now() + kLoadPatience;
    std::string url;
    while (Notify(*filter, request, &url) != SF_STATUS_REQ_HANDLED_NOTIFICATION || url != request.rewritten) {
      if (std::chrono::steady_clock::now() > deadline) {
        error = "the filter did not rewrite " + request.url + " to " + request.rewritten + " (got " + url + ")";
        return nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return filter;
  }

  ScratchFolder folder;
  std::map<std::pair<int, bool>, OwnedFilter> filters;
};

// Sends request through the filter for count rules until the run ends; every call
// must end in expected.
void Run(benchmark::State& state, int count, bool log, const config_bench::Request& request, DWORD expected) {
  std::string error;
  UrlFilter* filter = Filters::Instance().Get(count, log, error);
  if (filter == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    if (Notify(*filter, request) != expected) {
      state.SkipWithError("the filter answered otherwise than on its first request");
      break;
    }
  }
}

void BM_Rewrite(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  Run(state, count, false, config_bench::LastRuleRequest(count), SF_STATUS_REQ_HANDLED_NOTIFICATION);
}
BENCHMARK(BM_Rewrite)->ArgName("rules")->Arg(1)->Arg(10)->Arg(1000)->Arg(10000);

void BM_Unmatched(benchmark::State& state) {
  Run(state, static_cast<int>(state.range(0)), false, config_bench::UnmatchedRequest(),
      SF_STATUS_REQ_NEXT_NOTIFICATION);
}
BENCHMARK(BM_Unmatched)->ArgName("rules")->Arg(10)->Arg(10000);

// The same rewrite with MAIN/Log naming a file, which gets two lines per call.
void BM_RewriteLog(benchmark::State& state) {
  constexpr int kCount = 10;
  Run(state, kCount, state.range(0) != 0, config_bench::LastRuleRequest(kCount), SF_STATUS_REQ_HANDLED_NOTIFICATION);
}
BENCHMARK(BM_RewriteLog)->ArgName("log")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Filters::Instance().Clear();
  return 0;
}
