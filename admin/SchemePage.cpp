// A rule's parsing scheme: its picture, the variable name of scheme 3, and
// the handler DoSchemeOptions, which also edits the scheme 2 variable list.

#include <cstring>

#include "admin/AdminApplication.h"
#include "admin/PageText.h"
#include "admin/StoredText.h"
#include "cgi/CgiRequest.h"
#include "config/ConfigAbsent.h"

namespace {

enum class ListOperation { None, Add, Remove, Up, Down };

// The first of Add, Remove, Up and Down that the form sends with a value.
ListOperation RequestedOperation(CgiCollection& form) {
  struct Named {
    const char* variable;
    ListOperation operation;
  };
  // Order decides when several are sent: Add wins over Remove, Up and Down.
  static const Named kOperations[] = {
      {"Add", ListOperation::Add}, {"Remove", ListOperation::Remove},
      {"Up", ListOperation::Up},   {"Down", ListOperation::Down},
  };
  for (const Named& entry : kOperations) {
    if (FirstText(FindVariable(form, entry.variable))[0] != '\0') return entry.operation;
  }
  return ListOperation::None;
}

// Position of the first entry that equals name exactly; 0 when none does.
std::int32_t FindEntry(const ConfigValue& list, const char* name) {
  // Positions run from 1; the comparison is exact and case-sensitive, and absent elements are
  // skipped.
  for (std::int32_t position = 1; position <= list.Count(); ++position) {
    ConfigElement* entry = list.ElementAt(position);
    if (entry != AbsentElement() && std::strcmp(entry->AsText(), name) == 0) return position;
  }
  return 0;
}

// Swaps the texts of two entries; false when either position holds none.
bool SwapEntries(ConfigValue& list, std::int32_t first, std::int32_t second) {
  if (first < 1 || second < 1 || first > list.Count() || second > list.Count()) return false;
  ConfigElement* a = list.ElementAt(first);
  ConfigElement* b = list.ElementAt(second);
  if (a == AbsentElement() || b == AbsentElement()) return false;
  // b's text is copied first because SetFromText on b replaces what b->AsText() returned, which a
  // still needs.
  char* moved = DuplicateText(b->AsText());
  if (moved == nullptr) return false;
  // E.g. [x, y] with first 2 and second 1: moved is "x", entry 1 becomes "y" and entry 2 "x",
  // giving [y, x].
  b->SetFromText(a->AsText());
  a->SetFromText(moved);
  FreeBytes(moved);
  return true;
}

}  // namespace

// Shows the picture scheme<N>.gif for the rule's stored scheme, then scheme 1's note or, for
// scheme 3, the form for its variable name; other schemes get the picture alone.
void AdminApplication::ShowSchemeOptions(const char* ruleName) {
  if (!ready) return;
  ConfigSection* rule = RuleSection(false)->SectionByName(ruleName);
  std::int32_t scheme = rule->ValueByName("Scheme")->AsInt();
  Put("<p><b>Options for scheme ");
  PutInt(scheme);
  PutLine(":</b></p>");
  Put("<img src=\"scheme");
  PutInt(scheme);
  PutLine(".gif\" border=\"0\">");
  if (scheme == 1) {
    PutLine("\t<p> There are no options for Scheme 1. </p>");
    Put("\t");
    return;
  }
  if (scheme != 3) return;
  Put("\t    <form method=\"POST\" action=\"");
  WriteActionLink("DoSchemeOptions");
  PutLine("\">\t");
  // The rule name rides as a hidden field, escaped here, so DoSchemeOptions receives the name as
  // stored.
  Put("\t\t\t<input type=\"hidden\" name=\"URL\" value=\"");
  PutHtml(ruleName);
  PutLine("\">");
  PutLine("\t\t\tVariable name:&nbsp;");
  PutLine("\t\t\t<input type=\"text\" name=\"VarName\" size=\"47\" ");
  Put("\t\t\t\tvalue=\"");
  // A rule that no longer exists shows an empty field.
  if (!rule->IsAbsent()) PutHtml(rule->ValueByName("SubURLVar")->AsText());
  PutLine("\"><br>");
  PutLine("\t\t\t<input type=\"submit\" name=\"B1\" value=\"Submit\">");
  PutLine("\t\t</form>");
  Put("\t");
}

// The branch follows the stored rule's scheme, not anything posted.
void AdminApplication::DoSchemeOptions(CgiCollection& form) {
  if (!ReadyForChange()) return;
  const char* ruleName = FirstText(FindVariable(form, "URL"));
  ConfigSection* rule = RuleSection(false)->SectionByName(ruleName);
  std::int32_t scheme = rule->ValueByName("Scheme")->AsInt();
  // Scheme 3: the one variable name must be nonempty and storable before SubURLVar is set.
  if (scheme == 3) {
    const char* variable = FirstText(FindVariable(form, "VarName"));
    if (variable[0] == '\0') {
      SetStatus("Variable name can not be empty!");
      return;
    }
    if (const char* fault = StoredTextFault(variable)) {
      SetStatus(fault);
      return;
    }
    ConfigValue* value = rule->ValueByName("SubURLVar");
    if (value->IsAbsent()) value = rule->GetOrCreateValue("SubURLVar");
    if (value != nullptr) value->SetText(variable);
  } else if (scheme == 2 && !EditVariableList(*rule, form)) {
    return;
  }
  // Other schemes save the file unchanged and report success.
  if (!SaveConfig()) {
    SetStatus("Configuration update failed!");
    return;
  }
  // After a list edit the scheme page is shown again instead of a status line.
  if (scheme == 2)
    ShowSchemeOptions(ruleName);
  else
    SetStatus("Configuration update successful!");
}

bool AdminApplication::EditVariableList(ConfigSection& rule, CgiCollection& form) {
  ConfigValue* list = rule.ValueByName("Vars");
  // Vars is made when missing, so even a request without a list button can add an empty Vars to
  // the rule.
  if (list->IsAbsent()) list = rule.GetOrCreateValue("Vars");
  if (list == nullptr) return false;
  const char* name = FirstText(FindVariable(form, "Var"));
  ListOperation operation = RequestedOperation(form);
  if (operation == ListOperation::Add) {
    if (name[0] == '\0') {
      SetStatus("Empty variable name is not accepted!");
      return false;
    }
    // Duplicates are refused by the same exact comparison that Remove, Up and Down use.
    if (FindEntry(*list, name) != 0) {
      SetStatus("Variable with that name already exists!");
      return false;
    }
    if (const char* fault = StoredTextFault(name)) {
      SetStatus(fault);
      return false;
    }
    rule.AddTextElement("Vars", name, nullptr);
    return true;
  }
  // No button: true, so the caller saves and shows the page again.
  if (operation == ListOperation::None) return true;
  std::int32_t position = FindEntry(*list, name);
  // A name not in the list stops without a status and without saving.
  if (position == 0) return false;
  switch (operation) {
    case ListOperation::Remove: list->RemoveAt(position); break;
    // The first entry has none before it, the last none after it: no change.
    case ListOperation::Up: SwapEntries(*list, position, position - 1); break;
    case ListOperation::Down: SwapEntries(*list, position, position + 1); break;
    default: break;
  }
  // True also when the swap was refused, so the caller saves and shows the unchanged list.
  return true;
}
