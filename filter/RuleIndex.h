#pragma once
// What the rewrite reads of a configuration, taken out of the tree once per load:
// the MAIN switches and log, and the rules of COMPURLS with a table that finds the
// rule for a key in time that grows with the key's length, not with the number of
// rules. The tree must stay alive and unchanged as long as the index is used, as it
// does inside a filter snapshot; the texts are the tree's own.
//
// The rule chosen for a key is the one a scan of COMPURLS in position order chooses:
// of the rules whose name is a prefix of the key ignoring case and whose match
// policy accepts the rest, the longest name, and of equal names the lower position.
// A policy of exactly refuses a rest that does not start with "/" (the name ended
// inside a path segment); a rule's MatchURLExactly of 1 or 2 wins over MAIN's.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "objects/Allocation.h"

class ConfigSection;

struct IndexedRule {
  const char* name;
  std::size_t nameLength;
  bool exact;  // the policy that applies, MAIN's default resolved
  std::int32_t scheme;
  const char* variable;  // SubURLVar
  std::size_t variableLength;
  const char* script;
  std::size_t scriptLength;
  bool scriptHasQuery;  // a query is then joined with "&"
};

class RuleIndex {
 public:
  VELKORA_ALLOCATED_CLASS

  RuleIndex() noexcept = default;
  RuleIndex(const RuleIndex&) = delete;
  RuleIndex& operator=(const RuleIndex&) = delete;

  // Reads config (null for none); false only when memory ran out, and then the
  // index holds no rules.
  bool Build(ConfigSection* config) noexcept;

  bool HasMain() const noexcept { return hasMain; }
  bool HasRules() const noexcept { return hasRules; }
  bool Disabled() const noexcept { return disabled; }
  // The filter log's file; the empty text when there is none.
  const char* LogPath() const noexcept { return logPath; }

  // The rule for key (length characters), or null when none applies.
  const IndexedRule* Choose(const char* key, std::size_t length) const noexcept;

 private:
  static constexpr std::int32_t kNone = -1;

  // A trie over the upper-cased names. Children are a list, in the order added.
  struct Node {
    std::int32_t firstChild;
    std::int32_t nextSibling;
    // Lowest-position rule of this name, and the lowest one whose policy is
    // partially, for a rest that starts a path segment or not.
    std::int32_t anyRule;
    std::int32_t partialRule;
    char label;
  };

  std::int32_t Child(std::int32_t node, char label) const noexcept;
  std::int32_t AddChild(std::int32_t node, char label);
  void Insert(std::int32_t rule);

  bool hasMain = false;
  bool hasRules = false;
  bool disabled = false;
  const char* logPath = "";
  std::vector<IndexedRule> rules;
  std::vector<Node> nodes;
};
