// The rewrite with a fuzzed configuration against fixed requests, and against
// requests made from the configuration's own rule names, compared with the
// configuration reference's description of it.

#include <string>
#include <vector>

#include "config/ConfigFile.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RewriteModel.h"

namespace {

struct Request {
  std::string host;
  std::string port;
  std::string url;
};

const Request kRequests[] = {
    {"www.example.com", "80", "/catalog/cat/12/page/3"},
    {"www.example.com", "80", "/catalog"},
    {"www.example.com", "80", "/catalogue/cat/12"},
    {"www.example.com", "8080", "/catalog/cat//page/3"},
    {"WWW.EXAMPLE.COM", "443", "/CATALOG/Cat/12?sort=name"},
    {"www.example.com", "80", "/files/a//b/"},
    {"pages.example.com", "80", "/"},
    {"127.0.0.1", "8080", "/catalog/x/1"},
    {"localhost", "80", "/"},
    {"", "80", ""},
};

// A request aimed at a rule: the name cut into host, port and URL, with more
// path, nothing, and more of the last segment behind it.
void AddRequestsFor(const std::string& name, std::vector<Request>& requests) {
  std::size_t hostEnd = name.find_first_of("|/");
  std::string host = name.substr(0, hostEnd);
  std::string port = "80";
  std::string url;
  if (hostEnd != std::string::npos && name[hostEnd] == '|') {
    std::size_t portEnd = name.find('/', hostEnd);
    port = name.substr(hostEnd + 1, portEnd == std::string::npos ? std::string::npos : portEnd - hostEnd - 1);
    if (portEnd != std::string::npos) url = name.substr(portEnd);
  } else if (hostEnd != std::string::npos) {
    url = name.substr(hostEnd);
  }
  for (const char* tail : {"/k/v/x", "", "x/1"}) requests.push_back({host, port, url + tail});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::Scratch::Get().File("rules.conf");
  fuzz::WriteFile(path, data, size);
  ConfigFile config(path.c_str(), 0);
  FUZZ_CHECK(config.Load() == 1, "a readable file did not load");
  const fuzz::Rules model = fuzz::ReadRules(config);

  std::vector<Request> requests(std::begin(kRequests), std::end(kRequests));
  for (std::size_t i = 0; i < model.rules.size() && i < 8; ++i) AddRequestsFor(model.rules[i].name, requests);
  for (const Request& request : requests) {
    fuzz::CheckRewrite(config, model, request.host.c_str(), request.port.c_str(), request.url.c_str());
  }
  // A request without an item passes unchanged.
  fuzz::CheckRewrite(config, model, nullptr, "80", "/");
  fuzz::CheckRewrite(config, model, "www.example.com", nullptr, "/");
  fuzz::CheckRewrite(config, model, "www.example.com", "80", nullptr);
  return 0;
}
