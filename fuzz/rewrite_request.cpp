// The rewrite with a fuzzed host, port and URL against fixed rules, under the
// exact and the partial default policy, compared with the configuration
// reference's description of it.
//
// Input: line 1 the host, line 2 the port, the rest the URL; a missing line is
// a request item that does not exist.

#include <memory>
#include <new>
#include <string>

#include "config/ConfigFile.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RewriteModel.h"

namespace {

// One rule of every kind the reference describes: both schemes, a passing
// Scheme 0, a port, a Script with a query, whole-host rules, a rule's own
// policy, a missing SubURLVar and a missing Script.
const char kRules[] =
    "{ COMPURLS:\n"
    "    { www.example.com/catalog:\n"
    "        (int)Scheme=1\n"
    "        (string)Script=/scripts/list.asp\n"
    "    } www.example.com/catalog;\n"
    "    { www.example.com/en/catalog:\n"
    "        (int)Scheme=1\n"
    "        (string)Script=/scripts/list.asp?lang=en\n"
    "    } www.example.com/en/catalog;\n"
    "    { www.example.com/files:\n"
    "        (int)Scheme=3\n"
    "        (string)SubURLVar=path\n"
    "        (string)Script=/scripts/file.asp\n"
    "    } www.example.com/files;\n"
    "    { www.example.com/item:\n"
    "        (int)Scheme=1\n"
    "        (int)MatchURLExactly=2\n"
    "        (string)Script=/scripts/item.asp\n"
    "    } www.example.com/item;\n"
    "    { www.example.com|8080/catalog:\n"
    "        (int)Scheme=1\n"
    "        (int)MatchURLExactly=1\n"
    "        (string)Script=/staging/list.asp\n"
    "    } www.example.com|8080/catalog;\n"
    "    { pages.example.com:\n"
    "        (int)Scheme=3\n"
    "        (int)MatchURLExactly=2\n"
    "        (string)SubURLVar=page\n"
    "        (string)Script=/scripts/page.asp\n"
    "    } pages.example.com;\n"
    "    { pages.example.com/static:\n"
    "        (int)Scheme=0\n"
    "    } pages.example.com/static;\n"
    "    { bare.example.com/v:\n"
    "        (int)Scheme=3\n"
    "        (string)Script=/scripts/v.asp\n"
    "    } bare.example.com/v;\n"
    "    { bare.example.com/none:\n"
    "        (int)Scheme=1\n"
    "    } bare.example.com/none;\n"
    "} COMPURLS;\n";

struct Loaded {
  std::unique_ptr<ConfigFile> config;
  fuzz::Rules model;
};

Loaded Load(int defaultPolicy) {
  const std::string path = fuzz::Scratch::Get().File(defaultPolicy == 1 ? "exact.conf" : "partial.conf");
  fuzz::WriteFile(path, "{ MAIN:\n    (int)MatchURLExactly=" + std::to_string(defaultPolicy) + "\n} MAIN;\n" + kRules);
  Loaded loaded;
  loaded.config.reset(new (std::nothrow) ConfigFile(path.c_str(), 0));
  FUZZ_CHECK(loaded.config != nullptr, "out of memory");
  FUZZ_CHECK(loaded.config->Load() == 1, "cannot load the fixed rules");
  loaded.model = fuzz::ReadRules(*loaded.config);
  FUZZ_CHECK(loaded.model.rules.size() == 9, "the fixed rules read as %zu", loaded.model.rules.size());
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Loaded exact = Load(1);
  static Loaded partial = Load(0);
  fuzz::Fields fields = fuzz::SplitLines(data, size, 3);
  for (Loaded* loaded : {&exact, &partial}) {
    fuzz::CheckRewrite(*loaded->config, loaded->model, fields.CString(0), fields.CString(1), fields.CString(2));
  }
  return 0;
}
