// The start page: where the registry keeps the configuration file's path,
// and the form that changes it (DoConfig).

#include <cstdio>
#include <new>

#include "admin/AdminApplication.h"
#include "admin/PageText.h"
#include "admin/StoredText.h"
#include "cgi/CgiRequest.h"
#include "objects/RegistryKey.h"

// Reads the path straight from the registry rather than from config and never checks ready, so the
// page works when start-up failed and is where the user sets the path.
void AdminApplication::ShowRegistryPage() {
  char* path = nullptr;
  RegistryKey* key = new (std::nothrow) RegistryKey(HKEY_LOCAL_MACHINE, kVelkoraKey);
  if (key != nullptr) {
    // The key is closed and freed at once; only the path string is kept, until the end of the
    // page.
    if (key->IsOpen()) path = key->ReadString(kConfigurationValue);
    key->Close();
    delete key;
  }
  PutLine("This is main administration tool for ISAPI Velkora filter.<BR>");
  PutLine("The filter uses text file for storing its configuration options.<br>");
  PutLine("Location of the configuration file was specified in the Windows NT registry:<BR>");
  // Written out literally: keep it in step with the key and value constants at the top of
  // AdminApplication.cpp.
  PutLine("\\HKEY_LOCAL_MACHINE\\Software\\Quillan soft\\Velkora<BR>");
  PutLine("string value: Configuration file<BR>");
  PutLine("Look in the product documentation for more information.");
  PutLine("You can configure these parameters here:");

  Put("<form method=\"POST\" action=\"");
  WriteActionLink("DoConfig");
  PutLine("\">");
  PutLine("\t<p>Configuration file:");
  Put("\t\t<input type=\"text\" name=\"Config\" size=\"40\" value=\"");
  PutHtml(path);
  PutLine("\">");
  PutLine("\t</p>");
  PutLine("\t<p><input type=\"submit\" value=\"Submit\" name=\"B1\"></p>");
  PutLine("</form>");

  PutLine("<P><FONT COLOR=\"#C00000\">");
  PutLine("<B>Warning!</B>This tool must be executed with administrative rights by the WEB server.");
  PutLine("If you are running it with less permissions it will not be able to update the registry (change the");
  PutLine("configuration file). Look at the left side for logon information - if there is no");
  PutLine("user information or username is a non-administrative account - please use MMC to configure Web "
          "server to ask for authentication");
  PutLine("when running the CGI.");
  PutLine("</FONT></P>");
  FreeBytes(path);
}

void AdminApplication::DoConfig(CgiCollection& form) {
  const char* path = FirstText(FindVariable(form, "Config"));
  // The filter reads the path back from the registry as one line.
  if (!IsSingleLine(path)) {
    SetStatus("Values can not contain line breaks!");
    return;
  }
  // The registry write and the file step are independent: the new file is tried even when the
  // registry could not be written, and the status reports both.
  RegistryKey* key = new (std::nothrow) RegistryKey(1, HKEY_LOCAL_MACHINE, kVelkoraKey);
  bool saved = key != nullptr && key->IsOpen() && key->WriteString(kConfigurationValue, path) != 0;

  // The old configuration is dropped and the new path is loaded in its place for the rest of the
  // run.
  delete config;
  config = new (std::nothrow) ConfigFile(path, 2);
  bool fileMissing = config == nullptr;
  // A path whose file will not load gets a fresh file holding empty MAIN and COMPURLS sections.
  if (config != nullptr && !config->Load()) {
    config->GetOrCreateSection("MAIN");
    config->GetOrCreateSection("COMPURLS");
    fileMissing = !SaveConfig();
  }
  if (key != nullptr) key->Close();
  delete key;

  const char* registryResult =
      saved ? "Configuration saved successfuly!" : "Can't save configuration - registry problem";
  // E.g. a written registry and an unsaved file give "Configuration saved successfuly! The
  // configuration file could not be created!", well within kStatusSize.
  std::snprintf(statusMessage, sizeof statusMessage, "%s%s", registryResult,
                fileMissing ? " The configuration file could not be created!" : "");
}
