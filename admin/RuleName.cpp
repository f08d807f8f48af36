/*
 * Converts between a rule's name in COMPURLS and the rule form's two fields. ComposeRuleName turns
 * the URL and port into the name for DoAddURL; SplitRuleName gives ShowRuleForm the fields back,
 * so that composing them gives the name again. Both split at the first separator through
 * SplitAtFirst and hold the pieces in OwnedText, which deletes them on every return path.
 */
#include "admin/RuleName.h"

#include <memory>

namespace {

struct Deleter {
  void operator()(StringObject* text) const { delete text; }
};
using OwnedText = std::unique_ptr<StringObject, Deleter>;

// Splits text at the first separator when something stands before it;
// otherwise all of text is the head and the tail is empty.
int SplitAtFirst(const StringObject& text, char separator, OwnedText& head, OwnedText& tail) {
  int at = text.FindChar(separator);
  // at > 0: a separator at position 0 has nothing before it, so "/shop" stays whole as the head
  // with an empty tail; "myhost/shop/" gives "myhost" and "shop/".
  if (at > 0) {
    head.reset(text.Left(at));
    tail.reset(text.Mid(at + 1, text.Length() - at - 1));
  } else {
    head.reset(text.Clone());
    tail.reset(new (std::nothrow) StringObject(""));
  }
  return head != nullptr && tail != nullptr && head->GetStatus() == 0 && tail->GetStatus() == 0;
}

bool IsEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

int ComposeRuleName(StringObject& name, const char* url, const char* port) {
  StringObject whole(url);
  OwnedText host;
  OwnedText path;
  if (whole.GetStatus() != 0 || !SplitAtFirst(whole, '/', host, path)) return 0;
  // Drops every trailing "/" and "?", so "a/b//?/" ends as "a/b".
  while (path->Length() > 0 && (path->CharAt(path->Length() - 1) == '/' || path->CharAt(path->Length() - 1) == '?'))
    path->DeleteRange(path->Length() - 1, 1);
  name.Assign(host->Text() != nullptr ? host->Text() : "");
  if (!IsEmpty(port) && StringObject(port).Equals("80", 1) == 0) name.Append("|").Append(port);
  if (path->Length() > 0) name.Append("/").Append(path->Text());
  return name.GetStatus() == 0;
}

int SplitRuleName(const char* name, StringObject& url, StringObject& port) {
  StringObject whole(name != nullptr ? name : "");
  OwnedText site;
  OwnedText path;
  OwnedText host;
  OwnedText portText;
  if (whole.GetStatus() != 0 || !SplitAtFirst(whole, '/', site, path) || !SplitAtFirst(*site, '|', host, portText))
    return 0;
  // Same at > 0 rule as SplitAtFirst, so hasPort is true exactly when portText came from the name.
  bool hasPort = site->FindChar('|') > 0;
  url.Assign(host->Text() != nullptr ? host->Text() : "");
  if (path->Length() > 0) url.Append("/").Append(path->Text());
  port.Assign(hasPort ? (portText->Text() != nullptr ? portText->Text() : "") : "80");
  return url.GetStatus() == 0 && port.GetStatus() == 0;
}
