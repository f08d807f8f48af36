// Loads the built filter library as a web server does and drives it through its
// two exports only.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "filter/FilterTestSupport.h"

namespace {

// One rule sends host1/catalog to /scripts/list.asp with Scheme 1; the second test expects
// /catalog/cat/12/page/3 to become /scripts/list.asp?cat=12&page=3, so the segments after the
// prefix are read as name and value pairs.
const char kConfig[] =
    "{ MAIN:\n    (int)MatchURLExactly=1\n} MAIN;\n"
    "{ COMPURLS:\n    { host1/catalog:\n        (int)Scheme=1\n        (string)Script=/scripts/list.asp\n"
    "    } host1/catalog;\n} COMPURLS;\n";

class VelkoraLibraryTest : public ::testing::Test {
 protected:
  // The library loads its configuration while it is being loaded, so the registry
  // must be in place first.
  static void SetUpTestSuite() {
    folder = new ScratchFolder;
    // The variable must be set before dlopen, since the library reads the registry it names while
    // it loads.
    setenv("VELKORA_REGISTRY", (*folder / "registry").c_str(), 1);
    std::string config = *folder / "velkora.cfg";
    WriteFile(config, kConfig);
    ASSERT_TRUE(SetRegisteredPath(config));
    // RTLD_NOW resolves every symbol now, so an unresolved one fails here rather than at a later
    // call; RTLD_LOCAL keeps the library's symbols out of the global namespace.
    library = dlopen(VELKORA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // A missing export leaves its pointer null, and each test asserts its own pointer first, so
    // only that test fails.
    getFilterVersion = reinterpret_cast<GetFilterVersionProc>(dlsym(library, "GetFilterVersion"));
    httpFilterProc = reinterpret_cast<HttpFilterProcProc>(dlsym(library, "HttpFilterProc"));
  }
  static void TearDownTestSuite() {
    // A failed assertion in SetUpTestSuite returns early and can leave library null, hence the
    // check.
    if (library != nullptr) dlclose(library);
    unsetenv("VELKORA_REGISTRY");
    delete folder;
  }

  static ScratchFolder* folder;
  static void* library;
  static GetFilterVersionProc getFilterVersion;
  static HttpFilterProcProc httpFilterProc;
};

ScratchFolder* VelkoraLibraryTest::folder = nullptr;
void* VelkoraLibraryTest::library = nullptr;
GetFilterVersionProc VelkoraLibraryTest::getFilterVersion = nullptr;
HttpFilterProcProc VelkoraLibraryTest::httpFilterProc = nullptr;

TEST_F(VelkoraLibraryTest, AnswersTheRegistration) {
  ASSERT_NE(getFilterVersion, nullptr);
  HTTP_FILTER_VERSION version;
  // Every field starts as a non-zero pattern, so a field the library leaves unset cannot pass by
  // chance as zero.
  std::memset(&version, 0x5A, sizeof version);
  version.dwServerFilterVersion = HTTP_FILTER_REVISION;
  ASSERT_EQ(getFilterVersion(&version), TRUE);
  EXPECT_EQ(version.dwFlags, 0x44003u);
  EXPECT_EQ(version.dwFilterVersion, HTTP_FILTER_REVISION);
  EXPECT_STREQ(version.lpszFilterDesc, "Velkora Filter");
}

TEST_F(VelkoraLibraryTest, RewritesOnPreprocHeadersOnly) {
  ASSERT_NE(httpFilterProc, nullptr);
  FakeNotification rewritten("host1", "80", "/catalog/cat/12/page/3");
  EXPECT_EQ(httpFilterProc(&rewritten.context, SF_NOTIFY_PREPROC_HEADERS, &rewritten.headers),
            SF_STATUS_REQ_HANDLED_NOTIFICATION);
  EXPECT_STREQ(rewritten.request.CurrentUrl(), "/scripts/list.asp?cat=12&page=3");

  FakeNotification passed("host1", "80", "/other/a/1");
  EXPECT_EQ(httpFilterProc(&passed.context, SF_NOTIFY_PREPROC_HEADERS, &passed.headers),
            SF_STATUS_REQ_NEXT_NOTIFICATION);
  // A passed request must leave the URL header untouched.
  EXPECT_EQ(passed.request.SetHeaderCalls(), 0);

  // Any other notification goes nowhere near the request.
  for (DWORD type : {SF_NOTIFY_URL_MAP, SF_NOTIFY_LOG, SF_NOTIFY_END_OF_REQUEST, 0u}) {
    FakeNotification other("host1", "80", "/catalog/cat/12");
    EXPECT_EQ(httpFilterProc(&other.context, type, &other.headers), SF_STATUS_REQ_NEXT_NOTIFICATION);
    EXPECT_EQ(other.calls, 0);
  }
}

}  // namespace
