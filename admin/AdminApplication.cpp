/*
 * Sets up each run of the administration tool and routes its request. The constructor finds the
 * configuration file's path in the registry and loads the file, recording in errorNumber which
 * step failed. HandleAction then sends the action number to a page or form handler. The tables
 * give the CGI layer the action names, the error texts by number and the embedded resources, each
 * ended by a null entry.
 */
#include "admin/AdminApplication.h"

#include <cstdio>
#include <new>

#include "admin/PageText.h"
#include "objects/RegistryKey.h"

const char kVelkoraKey[] = "Software\\Quillan soft\\Velkora";
const char kConfigurationValue[] = "Configuration file";

// Action numbers: below 200 form handlers, from 200 on pages.
enum AdminAction : std::int32_t {
  kDoConfig = 100,
  kDoGeneral = 101,
  kDoAddURL = 102,
  kDoRemoveURL = 105,
  kDoSchemeOptions = 112,
  kGeneral = 201,
  kAddURL = 202,
  kSchemeOptions = 203,
  kRemoveURL = 205,
};

// Names as the pages pass them to WriteActionLink, each mapped to its action number.
const CgiAction actionTable[] = {
    {"DoConfig", kDoConfig},       {"General", kGeneral},
    {"DoGeneral", kDoGeneral},     {"AddURL", kAddURL},
    {"SchemeOptions", kSchemeOptions}, {"DoAddURL", kDoAddURL},
    {"DoSchemeOptions", kDoSchemeOptions}, {"RemoveURL", kRemoveURL},
    {"DoRemoveURL", kDoRemoveURL}, {nullptr, 0},
};

const CgiError errorTable[] = {
    {"No registry configuration available! Run Registry configuration from the menu.", 1},
    {"The specifiled CFG file can't be loaded.", 2},
    {nullptr, 0},
};

// The pictures the pages show are files beside the program; it embeds none.
const CgiResource resourceTable[] = {{0, nullptr, nullptr, 0}};

AdminApplication::AdminApplication() noexcept {
  RegistryKey* key = new (std::nothrow) RegistryKey(HKEY_LOCAL_MACHINE, kVelkoraKey);
  if (key == nullptr || !key->IsOpen()) {
    errorNumber = 1;
    delete key;
    return;
  }
  char* path = key->ReadString(kConfigurationValue);
  key->Close();
  delete key;
  if (path == nullptr) {
    errorNumber = 1;
    return;
  }
  config = new (std::nothrow) ConfigFile(path, 1);
  FreeBytes(path);
  if (config == nullptr || !config->Load()) {
    errorNumber = 2;
    return;
  }
  ready = true;
}

AdminApplication::~AdminApplication() { delete config; }

void AdminApplication::HandleAction(std::int32_t action, CgiCollection& form, CgiCollection& query,
                                    CgiCollection&) {
  // Without a loaded configuration the error page comes first and the action still runs: page
  // views return on their own, handlers stop in ReadyForChange, and DoConfig works regardless.
  if (!ready && action != -1) WriteErrorPage(errorNumber);
  switch (action) {
    case kDoConfig: DoConfig(form); break;
    case kGeneral: ShowGeneralPage(); break;
    case kDoGeneral: DoGeneral(form); break;
    case kAddURL: ShowRuleForm(form, query); break;
    case kDoAddURL: DoAddURL(form, query); break;
    case kDoSchemeOptions: DoSchemeOptions(form); break;
    case kRemoveURL: ShowRuleList(); break;
    case kDoRemoveURL: DoRemoveURL(form); break;
    default: ShowRegistryPage(); break;
  }
  // Any number below 200, including one that fell to the default page, is followed by
  // statusMessage; only the form handlers set it.
  if (action < 200) WriteStatus();
}

// Also in a run whose start-up failed: the user then learns what the handler
// did (DoConfig still writes the registry and the file).
void AdminApplication::WriteStatus() { std::fputs(statusMessage, stdout); }

void AdminApplication::SetStatus(const char* message) {
  // At most kStatusSize - 1 characters are kept and the text is always terminated; a null message
  // gives an empty line.
  std::snprintf(statusMessage, sizeof statusMessage, "%s", message != nullptr ? message : "");
}

bool AdminApplication::ReadyForChange() {
  if (!ready) SetStatus("Init failure!");
  return ready;
}

ConfigSection* AdminApplication::RuleSection(bool create) {
  ConfigSection* rules = config->SectionByName("COMPURLS");
  // Otherwise the absent section itself comes back; callers chain their lookups on it and test
  // IsAbsent.
  if (rules->IsAbsent() && create) return config->GetOrCreateSection("COMPURLS");
  return rules;
}

bool AdminApplication::SaveConfig() { return config != nullptr && config->Save() != 0; }
