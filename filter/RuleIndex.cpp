/*
 * Build reads MAIN's switches and log path, then copies each present COMPURLS rule into the rules
 * vector and threads its upper-cased name into a trie kept in nodes, with the root at index 0.
 * Each trie node records the lowest-position rule whose name ends there, and the lowest such rule
 * with the partial policy. Choose walks the key down the trie character by character. At each
 * depth it takes the node's anyRule when the key ends or the rest starts with "/", and its
 * partialRule otherwise, so the deepest rule found is the one returned. Build must run before
 * Choose, and a memory failure empties both vectors.
 */
#include "filter/RuleIndex.h"

#include <cstring>
#include <new>

#include "config/ConfigSection.h"
#include "config/ConfigValue.h"
#include "filter/FilterLog.h"
#include "platform/TextCase.h"

namespace {

constexpr int kPolicyExactly = 1;
constexpr int kPolicyPartially = 2;

// A null text becomes the empty text, so the strlen calls in Build always measure a valid string.
const char* TextOf(ConfigSection* section, const char* name) {
  const char* text = section->ValueByName(name)->AsText();
  return text != nullptr ? text : "";
}

}  // namespace

bool RuleIndex::Build(ConfigSection* config) noexcept {
  // A null config leaves every switch false and the log path empty, and still counts as success.
  if (config == nullptr) return true;
  ConfigSection* main = config->SectionByName("MAIN");
  hasMain = !main->IsAbsent();
  if (!hasMain) return true;
  disabled = main->ValueByName("Disable")->AsInt() == 1;
  logPath = LogPathOf(config);
  ConfigSection* compurls = config->SectionByName("COMPURLS");
  hasRules = !compurls->IsAbsent();
  if (!hasRules) return true;
  // Any MAIN value other than 1, including 0 or a missing value, means partially. For example,
  // MAIN 0 with a rule value of 1 gives exact, while a rule value of 0 or 3 takes MAIN's
  // partially.
  const int defaultPolicy = main->ValueByName("MatchURLExactly")->AsInt() == kPolicyExactly ? kPolicyExactly
                                                                                              : kPolicyPartially;
  try {
    // The root stands for the empty name, and both Insert and Choose start their walks from index
    // 0.
    nodes.push_back(Node{kNone, kNone, kNone, kNone, '\0'});
    rules.reserve(static_cast<std::size_t>(compurls->Count()));
    for (std::int32_t position = 1; position <= compurls->Count(); ++position) {
      ConfigSection* rule = compurls->SectionAt(position);
      const char* name = rule->GetName();
      if (rule->IsAbsent() || name == nullptr) continue;
      int policy = rule->ValueByName("MatchURLExactly")->AsInt();
      if (policy != kPolicyExactly && policy != kPolicyPartially) policy = defaultPolicy;
      const char* variable = TextOf(rule, "SubURLVar");
      const char* script = TextOf(rule, "Script");
      rules.push_back(IndexedRule{name, std::strlen(name), policy == kPolicyExactly,
                                  rule->ValueByName("Scheme")->AsInt(), variable, std::strlen(variable), script,
                                  std::strlen(script), std::strchr(script, '?') != nullptr});
      // The rule just pushed is the last one, and its index is what the trie nodes store.
      Insert(static_cast<std::int32_t>(rules.size() - 1));
    }
  } catch (const std::bad_alloc&) {
    // Emptying nodes as well makes Choose return null instead of walking a half-built trie.
    rules.clear();
    nodes.clear();
    return false;
  }
  return true;
}

std::int32_t RuleIndex::Child(std::int32_t node, char label) const noexcept {
  for (std::int32_t child = nodes[static_cast<std::size_t>(node)].firstChild; child != kNone;
       child = nodes[static_cast<std::size_t>(child)].nextSibling) {
    if (nodes[static_cast<std::size_t>(child)].label == label) return child;
  }
  return kNone;
}

std::int32_t RuleIndex::AddChild(std::int32_t node, char label) {
  const std::int32_t child = static_cast<std::int32_t>(nodes.size());
  // The new node is linked in front of the former first child, so Child meets newer labels first.
  nodes.push_back(Node{kNone, nodes[static_cast<std::size_t>(node)].firstChild, kNone, kNone, label});
  nodes[static_cast<std::size_t>(node)].firstChild = child;
  return child;
}

void RuleIndex::Insert(std::int32_t rule) {
  const IndexedRule& entry = rules[static_cast<std::size_t>(rule)];
  std::int32_t node = 0;
  for (std::size_t i = 0; i < entry.nameLength; ++i) {
    // Names that differ only in case share one path, because Choose upper-cases the key the same
    // way.
    const char label = UpperChar(entry.name[i]);
    std::int32_t child = Child(node, label);
    node = child != kNone ? child : AddChild(node, label);
  }
  // Rules come in position order, so the first one of a name is the lowest.
  Node& end = nodes[static_cast<std::size_t>(node)];
  // A repeated name keeps its earliest rule, which matches a scan that only replaces the choice on
  // a strictly shorter rest.
  if (end.anyRule == kNone) end.anyRule = rule;
  if (end.partialRule == kNone && !entry.exact) end.partialRule = rule;
}

const IndexedRule* RuleIndex::Choose(const char* key, std::size_t length) const noexcept {
  if (nodes.empty()) return nullptr;
  std::int32_t chosen = kNone;
  std::int32_t node = 0;
  for (std::size_t depth = 0;; ++depth) {
    const Node& here = nodes[static_cast<std::size_t>(node)];
    // A longer name leaves a shorter rest, so the deepest acceptable rule wins.
    const bool segmentStart = depth == length || key[depth] == '/';
    // With rules "h" (exact) and "h/a" (partial), take key "h/ab". At depth 1 the character is
    // "/", so "h" is taken. At depth 3 the character is "b", so the partialRule of "h/a" is taken.
    // If "h/a" were exact, the choice would stay "h".
    const std::int32_t rule = segmentStart ? here.anyRule : here.partialRule;
    if (rule != kNone) chosen = rule;
    // The end of the key is tested before key[depth] is read, so the read never goes past length.
    if (depth == length) break;
    node = Child(node, UpperChar(key[depth]));
    // Without a child, no longer name can match, and the choice so far stands.
    if (node == kNone) break;
  }
  return chosen != kNone ? &rules[static_cast<std::size_t>(chosen)] : nullptr;
}
