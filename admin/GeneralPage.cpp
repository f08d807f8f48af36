// The general options of section MAIN (Disable, MatchURLExactly, Log) and
// their handler DoGeneral.

#include "admin/AdminApplication.h"
#include "admin/PageText.h"
#include "admin/StoredText.h"
#include "cgi/CgiRequest.h"
#include "platform/TextCase.h"

namespace {

// The blanks around a checkbox only shape the page's source.
void PutCheckbox(const char* checkbox) {
  Put("\t");
  PutLine(checkbox);
  Put("\n\t");
}

}  // namespace

void AdminApplication::ShowGeneralPage() {
  // Nothing is shown when the configuration did not load; HandleAction has already written the
  // error page.
  if (!ready) return;
  ConfigSection* main = config->SectionByName("MAIN");
  PutLine("<p><b>General options:</b></p>");
  Put("<form method=\"POST\" action=\"");
  WriteActionLink("DoGeneral");
  PutLine("\">");
  PutLine("  <p>");
  // Any nonzero Disable ticks the box; the box sends "ON", which DoGeneral compares without regard
  // to case.
  PutCheckbox(main->ValueByName("Disable")->AsInt() != 0
                  ? "\t\t<input type=\"checkbox\" name=\"Disable\" value=\"ON\" checked>"
                  : "\t\t<input type=\"checkbox\" name=\"Disable\" value=\"ON\">");
  PutLine("\tDisable filter (filter will not make any modification on the URL)");
  PutLine("  </p>");
  PutLine("  <p>");
  // The stored option MatchURLExactly appears under the form name Exact, which sends 1 when
  // ticked.
  PutCheckbox(main->ValueByName("MatchURLExactly")->AsInt() != 0
                  ? "\t\t<input type=\"checkbox\" name=\"Exact\" value=\"1\" checked>"
                  : "\t\t<input type=\"checkbox\" name=\"Exact\" value=\"1\">");
  PutLine("\tMatch URLs exactly.<BR>");
  PutLine("\t<I>");
  PutLine("\t\tThis is the default policy - local policy for every URL configured in the filter overrides this "
          "one.<BR>");
  PutLine("\t</I>");
  PutLine("  </p>");
  PutLine("  <p>Log file (leave it empty to disable logging): ");
  PutLine("\t<input type=\"text\" name=\"LogFile\" size=\"47\"");
  Put("\t\tvalue=\"");
  // The log path is stored text, so it is escaped inside the attribute value.
  PutHtml(main->ValueByName("Log")->AsText());
  PutLine("\"");
  PutLine("\t>");
  PutLine("  </p>");
  PutLine("  <p><input type=\"submit\" value=\"Submit\" name=\"B1\"></p>");
  Put("</form>");
}

void AdminApplication::DoGeneral(CgiCollection& form) {
  if (!ReadyForChange()) return;
  // An unticked checkbox is not sent, so Disable becomes 0 unless "ON" came back.
  std::int32_t disable = CompareTextNoCase(FirstText(FindVariable(form, "Disable")), "ON") == 0 ? 1 : 0;
  const char* log = FirstText(FindVariable(form, "LogFile"));
  std::int32_t exact = FirstInteger(FindVariable(form, "Exact"));
  // The log text is checked before MAIN is made, so a rejected value leaves the file unchanged.
  if (const char* fault = StoredTextFault(log)) {
    SetStatus(fault);
    return;
  }
  // A file without MAIN gets one: the options must reach the file.
  ConfigSection* main = config->GetOrCreateSection("MAIN");
  if (main == nullptr) {
    SetStatus("Error saving CFG file.");
    return;
  }
  // Existing values are set in place; missing ones are added.
  ConfigValue* value = main->ValueByName("Disable");
  if (value->IsAbsent())
    main->AddIntElement("Disable", disable, nullptr);
  else
    value->SetInt(disable);
  value = main->ValueByName("Log");
  if (value->IsAbsent())
    main->AddTextElement("Log", log, nullptr);
  else
    value->SetText(log);
  main->SetInt("MatchURLExactly", exact);
  // The status reports whether the file was written; the options have changed in memory either
  // way.
  SetStatus(SaveConfig() ? "CFG file saved!" : "Error saving CFG file.");
}
