// The rules of section COMPURLS: the add and edit form with its handler
// DoAddURL, and the rule list with its handler DoRemoveURL.

#include <cstdlib>
#include <cstring>

#include "admin/AdminApplication.h"
#include "admin/PageText.h"
#include "admin/RuleName.h"
#include "admin/StoredText.h"
#include "cgi/CgiRequest.h"
#include "cgi/QueryText.h"

namespace {

// Null, e.g. from a failed encoding, becomes the empty string.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Writes the attribute that preselects a radio button, or nothing.
void PutChecked(bool checked) {
  if (checked) Put("CHECKED");
}

// The failure message of the rule form's values, or null when they may be
// stored. The checks the user is told about first come first.
const char* RuleFormFault(bool ready, const char* url, const char* port, const char* script) {
  // Without a loaded configuration nothing else is checked.
  if (!ready) return "Init failure!";
  if (url[0] == '\0') return "Empty URL is not accepted!";
  if (std::strchr(url, ':') != nullptr) return "URL can not contain ':' !";
  // "|" marks the port in a rule name, so a URL holding one could not be split back.
  if (std::strchr(url, '|') != nullptr) return "URL can not contain '|' !";
  // strtol with base 0 reads "0x50" as hex; text that is no number reads as 0 and passes, as does
  // an empty port.
  if (std::strtol(port, nullptr, 0) < 0) return "Port can not be less than 0 (0 assumes default port i.e. 80)!";
  if (script[0] == '\0') return "You should specify a script!";
  // What the file format could not give back as written.
  if (!IsSingleLine(url) || !IsSingleLine(port) || !IsSingleLine(script)) return "Values can not contain line breaks!";
  if (std::strchr(url, ';') != nullptr || std::strchr(port, ';') != nullptr) return "URL and port can not contain ';' !";
  if (std::strchr(port, ':') != nullptr) return "Port can not contain ':' !";
  if (url[0] == ' ' || url[0] == '\t') return "URL can not start with a space!";
  return nullptr;
}

}  // namespace

// Two modes: after the list's Edit button the query holds URL=GetSelected and the posted URLList
// names the rule to edit; otherwise the name is empty and the form starts a new rule.
void AdminApplication::ShowRuleForm(CgiCollection& form, CgiCollection& query) {
  if (!ready) return;
  const char* name = "";
  if (std::strcmp(FirstText(FindVariable(query, "URL")), "GetSelected") == 0)
    name = FirstText(FindVariable(form, "URLList"));
  // Chained lookups: an absent COMPURLS or rule gives the absent section, and isNew is then true.
  ConfigSection* rule = RuleSection(false)->SectionByName(name);
  bool isNew = rule->IsAbsent() != 0;
  std::int32_t scheme = rule->ValueByName("Scheme")->AsInt();
  std::int32_t exact = rule->ValueByName("MatchURLExactly")->AsInt();
  StringObject url;
  StringObject port;
  // "" splits into an empty URL and port "80", the new rule's field values.
  SplitRuleName(name, url, port);
  // The name travels in the address; encoded, it comes back byte for byte.
  char* encodedName = EncodeQueryValue(name);

  PutLine("<p><b>URL options:</b></p>");
  Put("<form method=\"POST\" action=\"");
  // OldURL carries the edited rule's name to DoAddURL, which renames that rule; it is empty for a
  // new one.
  WriteActionLinkWith("DoAddURL", "OldURL=%s", OrEmpty(encodedName));
  PutLine("\">");
  PutLine("  <p><B>Constant URL part:</B>");
  Put("\t<input type=\"text\" name=\"URL\" size=\"47\" value=\"");
  PutHtml(url.Text());
  PutLine("\">");
  PutLine("\t<br>That is the beggining of the URL you want to parse (without HTTP port). That part is not changed, "
          "it is used as ");
  PutLine("\tidentification for the parsing operation.<BR>");
  PutLine("\tSample value: <I>www.example.com/keyword_of_your_choice</I>");
  PutLine("\t<BR>");
  PutLine("\t<B>Server port:</B>");
  Put("\t<input type=\"text\" name=\"PORT\" size=\"47\" value=\"");
  PutHtml(port.Text());
  PutLine("\"><BR>If empty string is present for server port rule will be applied");
  PutLine("\tto default HTTP server port - 80. If port present - rule will apply to site responding on the port "
          "specified.");
  PutLine("  </p>");
  PutLine("  <p><B>Script:</B>");
  Put("\t<input type=\"text\" name=\"Script\" size=\"47\" value=\"");
  if (!isNew) PutHtml(rule->ValueByName("Script")->AsText());
  PutLine("\">");
  PutLine("\t<br>Type here the location (without hostname) and name of the script that will be called to process "
          "the");
  PutLine("\tvariables from the parsed URL.<BR>");
  PutLine("\tSample value: <I>/scripts/myscript.asp</I>");
  PutLine("  </p>");
  PutLine("  <p><B>Parsing scheme:</B><br>");
  Put("\t<input type=\"radio\" name=\"Scheme\" value=\"1\" ");
  // A new rule starts on scheme 1; a stored scheme other than 1 or 3 leaves both buttons clear.
  PutChecked(isNew || scheme == 1);
  PutLine(">Scheme 1");
  Put("\t&nbsp;<input type=\"radio\" name=\"Scheme\" value=\"3\" ");
  PutChecked(!isNew && scheme == 3);
  PutLine(">Scheme 3&nbsp;&nbsp;");
  PutLine("\t<input type=\"submit\" value=\">>\" name=\"B1\"></p>  ");
  PutLine("\t<p>");
  PutLine("\tMatch URLs: ");
  Put("\t\t<input type=\"radio\" name=\"Exact\" value=\"0\" ");
  // Stored values outside 0 to 2 check none of the three buttons.
  PutChecked(exact == 0);
  PutLine(">Use default policy");
  Put("\t\t<input type=\"radio\" name=\"Exact\" value=\"1\" ");
  PutChecked(exact == 1);
  PutLine(">Exactly");
  Put("\t\t<input type=\"radio\" name=\"Exact\" value=\"2\" ");
  PutChecked(exact == 2);
  PutLine(">Partialy");
  PutLine("\t</p>");
  PutLine("</form>");
  Put("\t");
  FreeBytes(encodedName);
}

void AdminApplication::DoAddURL(CgiCollection& form, CgiCollection& query) {
  const char* url = FirstText(FindVariable(form, "URL"));
  const char* port = FirstText(FindVariable(form, "PORT"));
  const char* script = FirstText(FindVariable(form, "Script"));
  // Every check runs before anything changes, so a rejected form leaves config as it was.
  const char* fault = RuleFormFault(ready, url, port, script);
  if (fault != nullptr) {
    SetStatus(fault);
    return;
  }
  StringObject name;
  // The composed name and the script must each fit on one configuration line; a 0 from
  // ComposeRuleName lands here too.
  if (!ComposeRuleName(name, url, port) || !FitsConfigLine(name.Text()) || !FitsConfigLine(script)) {
    SetStatus("Value is too long to be stored!");
    return;
  }
  // COMPURLS is made here when the file lacks it; null means it could not be.
  ConfigSection* rules = RuleSection(true);
  if (rules == nullptr) {
    SetStatus("Configuration update failed!");
    return;
  }
  const char* oldName = FirstText(FindVariable(query, "OldURL"));
  ConfigSection* oldRule = rules->SectionByName(oldName);
  // E.g. editing "myhost/shop" with port 80 yields the same name, taken by the rule itself; only a
  // change of name needs the new name free.
  bool nameFree = rules->SectionByName(name.Text())->IsAbsent() != 0;
  // An OldURL that names no rule, as a new rule's form sends, makes this an addition.
  if (oldRule->IsAbsent()) {
    if (!nameFree) {
      SetStatus("(1)That URL is already present!");
      return;
    }
    rules->GetOrCreateSection(name.Text());
  } else {
    if (std::strcmp(name.Text(), oldName) != 0 && !nameFree) {
      SetStatus("(2)That URL is already present!");
      return;
    }
    // Renamed in place: the rule keeps its position and its other values.
    oldRule->SetName(name.Text());
  }
  // Looked up again by the new name, which covers both branches.
  ConfigSection* rule = rules->SectionByName(name.Text());
  if (rule->IsAbsent()) {
    SetStatus("Configuration update failed!");
    return;
  }
  ConfigValue* value = rule->ValueByName("Script");
  // Existing values are set in place; missing ones are created first.
  if (value->IsAbsent()) value = rule->GetOrCreateValue("Script");
  if (value != nullptr) value->SetText(script);
  value = rule->ValueByName("Scheme");
  if (value->IsAbsent()) value = rule->GetOrCreateValue("Scheme");
  if (value != nullptr) value->SetInt(FirstInteger(FindVariable(form, "Scheme")));
  rule->SetInt("MatchURLExactly", FirstInteger(FindVariable(form, "Exact")));
  if (!SaveConfig()) {
    SetStatus("Configuration update failed!");
    return;
  }
  // On success no status is set; the answer is the rule's scheme page, the form's next step.
  ShowSchemeOptions(name.Text());
}

void AdminApplication::ShowRuleList() {
  if (!ready) return;
  ConfigSection* rules = RuleSection(false);
  PutLine("\t<p><b>List of URLs handled by the filter:</b></p>");
  Put("\t<form method=\"POST\" action=\"");
  WriteActionLink("DoRemoveURL");
  PutLine("\">");
  PutLine("\t<p><select name=\"URLList\" size=\"8\">");
  Put("\t");
  std::int32_t entries = 0;
  // Positions count from 1; only named sections become options, in the order the section holds
  // them.
  for (std::int32_t position = 1; position <= rules->Count(); ++position) {
    const char* name = rules->SectionAt(position)->GetName();
    if (name == nullptr) continue;  // a value or a hole, not a rule
    Put("<option value=\"");
    PutHtml(name);
    Put("\" ");
    if (position == 1) Put("selected");
    PutLine(">");
    Put("\t\t\t");
    PutHtml(name);
    PutLine("");
    Put("\t\t</option>");
    ++entries;
  }
  PutLine("\t</select>");
  Put("\t");
  // With no rules the form has no buttons at all.
  if (entries > 0) {
    Put("\n\t&nbsp;<input type=\"submit\" name=\"B1\" value=\"Remove\"> ");
    // The way into the rule form's edit mode, with the selected rule.
    Put("<input type=\"submit\" name=\"B2\" value=\"Edit\" formaction=\"");
    WriteActionLink("AddURL");
    Put("&amp;URL=GetSelected\">");
  }
  PutLine("\n\t</p>");
  PutLine("\t</form>");
}

void AdminApplication::DoRemoveURL(CgiCollection& form) {
  if (!ReadyForChange()) return;
  const char* name = FirstText(FindVariable(form, "URLList"));
  ConfigSection* rules = RuleSection(false);
  // An absent name changes and saves nothing, yet the same success line is set.
  if (!rules->SectionByName(name)->IsAbsent()) {
    rules->RemoveItemByName(name);
    if (!SaveConfig()) {
      SetStatus("Configuration update failed!");
      return;
    }
  }
  SetStatus("URL removed from filter handling list!");
}
