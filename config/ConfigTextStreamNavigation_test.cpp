/*
 * Checks the cursor navigation of ConfigTextStream against the example file, against a file nested
 * far past the tree reader's limit, against a table of awkward files read by both the cursor and
 * the tree loader, and on a writing stream. Each check opens its own reading stream, so it starts
 * at the top of the file with no section open. A row's answers are joined into one blank-separated
 * string and compared as a whole.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/ConfigFile.h"
#include "config/ConfigTestSupport.h"
#include "config/ConfigTextStream.h"

using config_test::kExampleFile;
using config_test::ScratchDirectory;
using config_test::WriteFile;

namespace {

// The first line of the example file, which a rewound stream reads next, and the first content
// lines of MAIN and of MAIN/Paths, indented four blanks per level. A search that fails inside a
// section leaves the stream at that section's first content line.
const char kTop[] = "(string)Title=Example\n";
const char kMainContent[] = "    (int)Disable=0\n";
const char kPathsContent[] = "        (string)Root=data\\files\n";

// Joins the answers with single blanks, so {1, 0, -1} gives "1 0 -1"; a bool answer enters as 0 or
// 1.
std::string Results(std::initializer_list<std::int32_t> results) {
  std::string text;
  for (std::int32_t result : results) text += (text.empty() ? "" : " ") + std::to_string(result);
  return text;
}

// GoToPath rewinds first and skips empty components, so "" answers 1 at the top and
// "//MAIN//Paths/" acts as "MAIN/Paths". A missing component stops it with 0 inside the last
// section found, at that section's first content line. So does a component of 3000 characters,
// which is longer than any parsed name.
TEST(ConfigTextStreamNavigationTest, CursorOverTheExampleFile) {
  ScratchDirectory directory;
  const std::string path = directory.File("example.cfg");
  WriteFile(path, kExampleFile);

  using Steps = std::function<std::string(ConfigTextStream&)>;
  struct Row {
    const char* name;
    Steps steps;
    const char* results;
    const char* nextLine;  // what the stream reads next; "" at the end of the file
  };
  // LeaveSection answers 1 at the end line of the current section and leaves its parent open, so a
  // RestartSection after it goes back to MAIN. At the top level there is no end line to meet, so
  // LeaveSection reads to the end of the file, rewinds and answers 0. RestartSection with no open
  // section rewinds too and answers 0. RestartSection also drops a byte block found by FindBytes,
  // so the block's begin line is read again.
  const Row rows[] = {
      {"path into Paths", [](ConfigTextStream& s) { return Results({s.GoToPath("MAIN/Paths")}); }, "1",
       kPathsContent},
      {"path to a missing child stays in MAIN",
       [](ConfigTextStream& s) { return Results({s.GoToPath("MAIN/None"), s.RestartSection()}); }, "0 1",
       kMainContent},
      {"empty path, extra slashes",
       [](ConfigTextStream& s) { return Results({s.GoToPath(""), s.GoToPath("//MAIN//Paths/")}); }, "1 1",
       kPathsContent},
      {"over-long component is not found",
       [](ConfigTextStream& s) { return Results({s.GoToPath(("MAIN/" + std::string(3000, 'P')).c_str())}); }, "0",
       kMainContent},
      {"int by name",
       [](ConfigTextStream& s) {
         std::int32_t out = -1;
         // Names are compared ignoring case, so "disable" finds Disable and stores 0. The search
         // stops just after the matched line, so the Ratio line is read next.
         return Results({s.GoToPath("MAIN"), s.ReadIntByName("disable", &out, 0), out});
       },
       "1 1 0", "    (float)Ratio=0.250000\n"},
      {"int by name passes the float line and returns to MAIN",
       [](ConfigTextStream& s) {
         std::int32_t out = -1;
         // Ratio is a float line, so the int search passes it and meets MAIN's end line. It
         // answers 0 with out still -1 and goes back to MAIN's content start.
         return Results({s.GoToPath("MAIN"), s.ReadIntByName("Ratio", &out, 0), out, s.RestartSection()});
       },
       "1 0 -1 1", kMainContent},
      {"the other typed reads",
       [](ConfigTextStream& s) {
         float ratio = 0;
         double scale = 0;
         std::int64_t limit = 0;
         char* text = nullptr;
         // Each search goes on from where the last one stopped, so these all succeed only because
         // Ratio, Scale, Limit and Vars come in that order in MAIN; 1 + 1 + 1 + 1 + 1 gives 5.
         // Vars has two elements: the first, page, is found, leaving the id line next.
         std::int32_t found = s.GoToPath("MAIN") + s.ReadFloatByName("Ratio", &ratio, 0) +
                              s.ReadDoubleByName("Scale", &scale, 0) + s.ReadInt64ByName("Limit", &limit, 0) +
                              s.ReadStringByName("Vars", &text, 0);
         std::string joined = text != nullptr ? text : "null";
         // The text from ReadStringByName is a copy owned by the caller.
         FreeBytes(text);
         return Results({found}) + " " + std::to_string(ratio) + " " + std::to_string(scale) + " " +
                std::to_string(limit) + " " + joined;
       },
       "5 0.250000 2.750000 -7 page", "    (string)Vars=id\n"},
      {"a string read of an int line",
       [](ConfigTextStream& s) {
         // A non-null pointer that is never read, so the answer 1 shows that ReadStringByName set
         // text to null. Version is an int line, so the top-level search reaches the end of the
         // file and rewinds, leaving the Title line next.
         char* text = reinterpret_cast<char*>(1);
         return Results({s.ReadStringByName("Version", &text, 0), text == nullptr});
       },
       "0 1", kTop},
      {"item with its index",
       [](ConfigTextStream& s) {
         // The item name is matched whole as written, index included, so "Item[a]" finds the first
         // element, whose value is 1.
         return Results({s.GoToPath("MAIN"), s.FindItem("Item[a]", LineToken::Int, 0), s.IntValue()});
       },
       "1 1 1", "    (int)Item[b]=2\n"},
      {"item without its index",
       [](ConfigTextStream& s) {
         // "Item" matches neither "Item[a]" nor "Item[b]", since nothing may follow the name.
         // Items match only at the current depth and sections only one level below, so the
         // following rows do not find Root inside Paths, Plugin from MAIN or Paths from the top.
         return Results({s.GoToPath("MAIN"), s.FindItem("Item", LineToken::Int, 0), s.RestartSection()});
       },
       "1 0 1", kMainContent},
      {"any token, wrong token",
       [](ConfigTextStream& s) {
         // LineToken::Nothing accepts any value type, so Scale is found. Limit is an int64 line,
         // so asking for Int finds nothing and the stream returns to MAIN's start.
         return Results({s.GoToPath("MAIN"), s.FindItem("Scale", LineToken::Nothing, 0),
                         s.FindItem("Limit", LineToken::Int, 0)});
       },
       "1 1 0", kMainContent},
      {"items of sub-sections are passed over",
       [](ConfigTextStream& s) { return Results({s.GoToPath("MAIN"), s.FindItem("Root", LineToken::Nothing, 0)}); },
       "1 0", kMainContent},
      {"Plugin is no child of MAIN",
       [](ConfigTextStream& s) { return Results({s.GoToPath("MAIN"), s.FindSection("Plugin")}); }, "1 0",
       kMainContent},
      {"Paths is no top-level section", [](ConfigTextStream& s) { return Results({s.FindSection("Paths")}); }, "0",
       kTop},
      {"next section, three times",
       [](ConfigTextStream& s) {
         // With no name, NextSection takes the next section begin at any depth: MAIN, then Paths
         // inside it. The third call starts inside Paths, meets its end line and answers 0 back at
         // Paths' content start, which is where RestartSection returns as well.
         return Results({s.NextSection(), s.NextSection(), s.NextSection(), s.RestartSection()});
       },
       "1 1 0 1", kPathsContent},
      {"leave Paths, then restart MAIN",
       [](ConfigTextStream& s) { return Results({s.GoToPath("MAIN/Paths"), s.LeaveSection(), s.RestartSection()}); },
       "1 1 1", kMainContent},
      {"leave and restart at the top level",
       [](ConfigTextStream& s) { return Results({s.ReadLine(), s.LeaveSection(), s.ReadLine(), s.RestartSection()}); },
       "1 0 1 0", kTop},
      {"restart forgets a found byte block",
       [](ConfigTextStream& s) { return Results({s.GoToPath("Plugin"), s.FindBytes("Data"), s.RestartSection()}); },
       "1 1 1", "    [ Data:\n"},
      {"bytes into a short buffer",
       [](ConfigTextStream& s) {
         // The third byte starts as 0x77 (119) to show it is left alone. Only two of Data's bytes,
         // DE and AD (222 and 173), are stored, yet ReadBytesByName answers 3 (4 minus GoToPath's
         // 1). The block is read through its end line, leaving Plugin's end line next.
         std::uint8_t buffer[3] = {1, 2, 0x77};
         std::int32_t count = s.GoToPath("Plugin") + s.ReadBytesByName("Data", buffer, 2, 0);
         return Results({count, buffer[0], buffer[1], buffer[2]});
       },
       "4 222 173 119", "} Plugin;\n"},
      {"bytes without a buffer",
       [](ConfigTextStream& s) { return Results({s.GoToPath("Plugin"), s.ReadBytesByName("Data", nullptr, 2, 0)}); },
       "1 0", "    [ Data:\n"},
      {"a top-level item is not found from inside Plugin",
       [](ConfigTextStream& s) { return Results({s.GoToPath("Plugin"), s.FindItem("Title", LineToken::String, 0)}); },
       "1 0", "    [ Data:\n"},
      {"the end of the file rewinds",
       [](ConfigTextStream& s) { return Results({s.FindItem("Missing", LineToken::Nothing, 0)}); }, "0", kTop},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ConfigTextStream stream(path.c_str(), 0);
    ASSERT_EQ(stream.IsOpen(), 1);
    EXPECT_EQ(row.steps(stream), row.results);
    EXPECT_EQ(stream.ReadLine() ? std::string(stream.CurrentLine()) : std::string(), row.nextLine);
  }
}

// The navigation keeps its open sections on the heap and does not recurse,
// so it goes through a file nested far beyond the tree reader's limit.
TEST(ConfigTextStreamNavigationTest, DeeplyNestedFileIsNavigatedWhole) {
  // The path below is "a/" 7500 times, 15000 characters whose trailing slash GoToPath skips.
  constexpr int kLevels = 7500;
  ScratchDirectory directory;
  const std::string path = directory.File("deep.cfg");
  WriteFile(path, config_test::NestedFile(kLevels, true));
  ConfigTextStream stream(path.c_str(), 0);
  ASSERT_EQ(stream.IsOpen(), 1);

  std::string sections;
  for (int level = 0; level < kLevels; ++level) sections += "a/";
  std::int32_t level = 0;
  EXPECT_EQ(Results({stream.GoToPath(sections.c_str()), stream.ReadIntByName("Level", &level, 0), level}),
            Results({1, 1, kLevels}));
  // After leaving the innermost section, RestartSection returns to the start of the level above.
  // There the search takes only lines at that depth, so it finds that level's own Level, kLevels -
  // 1, and not the deeper one.
  EXPECT_EQ(Results({stream.LeaveSection(), stream.RestartSection(), stream.ReadIntByName("Level", &level, 0),
                     level}),
            Results({1, 1, 1, kLevels - 1}));

  std::int32_t after = 0;
  // GoToPath("") rewinds to the top with no section open, so After is looked for among the
  // top-level items.
  EXPECT_EQ(Results({stream.GoToPath(""), stream.ReadIntByName("After", &after, 0), after}), "1 1 1");
  stream.Rewind();
  // NextSection takes every section begin at any depth, one per call, so the count is one per
  // level. The call after the last begin meets the innermost section's end and answers 0, ending
  // the loop.
  int found = 0;
  while (stream.NextSection()) ++found;
  EXPECT_EQ(found, kLevels);
}

// What the tree loader takes for (int)A in the section at path: its first
// element, or "absent".
std::string TreeInt(const std::string& file, const char* path) {
  ConfigFile config(file.c_str(), 0);
  if (config.Load() != 1) return "unreadable";
  const ConfigSection* section = &config;
  std::string rest = path;
  // The update runs after the body, so it uses the slash the body found. "S" gives slash npos,
  // looks up S and leaves rest empty; an empty path keeps the root.
  for (std::size_t slash; !rest.empty(); rest = slash == std::string::npos ? "" : rest.substr(slash + 1)) {
    slash = rest.find('/');
    section = section->SectionByName(rest.substr(0, slash).c_str());
  }
  // A missing A is reported through IsAbsent, and a present one by its first element.
  const ConfigValue* value = section->ValueByName("A");
  return value->IsAbsent() ? "absent" : std::to_string(value->AsInt());
}

std::string CursorInt(ConfigTextStream& stream, const char* path) {
  std::int32_t out = 0;
  // A path the cursor cannot enter gives "no path", which no row expects.
  if (!stream.GoToPath(path)) return "no path";
  return stream.ReadIntByName("A", &out, 0) ? std::to_string(out) : "absent";
}

// The cursor reads a file as the tree loader does: a line of a byte block is
// a byte line whatever it looks like, and a value only where the tree has one.
TEST(ConfigTextStreamNavigationTest, ReadsTheValuesTheTreeLoaderReads) {
  struct Row {
    const char* name;
    const char* text;
    const char* path;
    const char* value;
  };
  // Each row holds a file, the section path to look in and the first A expected there. Inside a
  // byte block, begin, end and value lines are all bytes until the end line with the block's own
  // plain name, so "] C;" and "} S;" inside block B end nothing. "{ :" begins no section, so the
  // first A stays at the top. A line starting with ";" is a comment.
  const Row rows[] = {
      {"value line inside a byte block (fault)", "[ B:\n(int)A=1\n] B;\n(int)A=2\n", "", "2"},
      {"inside a block begun with an index", "[ B[k]:\n(int)A=1\n] B;\n(int)A=2\n", "", "2"},
      {"inside a block that never ends", "(int)X=0\n[ B:\n(int)A=1\n", "", "absent"},
      {"an end line of another block inside a block", "[ B:\n] C;\n(int)A=1\n] B;\n(int)A=2\n", "", "2"},
      {"a block inside a section, holding the section's end line",
       "{ S:\n[ B:\n} S;\n(int)A=1\n] B;\n(int)A=2\n} S;\n(int)A=3\n", "S", "2"},
      {"a section begin line inside a block", "[ B:\n{ S:\n(int)A=1\n} S;\n] B;\n{ S:\n(int)A=2\n} S;\n", "S",
       "2"},
      {"a sub-section's value", "{ S:\n{ T:\n(int)A=1\n} T;\n(int)A=2\n} S;\n", "S", "2"},
      {"an end line naming another section", "{ S:\n} T;\n(int)A=1\n} S;\n(int)A=2\n", "", "2"},
      {"a section line without a name holds no section", "{ :\n(int)A=1\n} ;\n(int)A=2\n", "", "1"},
      {"a comment line", ";(int)A=1\n(int)A=2\n", "", "2"},
  };
  ScratchDirectory directory;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = directory.File("table.cfg");
    WriteFile(path, row.text);
    ConfigTextStream stream(path.c_str(), 0);
    ASSERT_EQ(stream.IsOpen(), 1);
    EXPECT_EQ(TreeInt(path, row.path), row.value);
    // Both readers must give the same answer for every row.
    EXPECT_EQ(CursorInt(stream, row.path), row.value);
  }
}

// A byte block found by name and not read is passed over by the next search.
TEST(ConfigTextStreamNavigationTest, AFoundByteBlockIsPassedOver) {
  ScratchDirectory directory;
  const std::string path = directory.File("block.cfg");
  WriteFile(path, "[ B:\n(int)A=1\n] B;\n(int)A=2\n");
  ConfigTextStream stream(path.c_str(), 0);
  std::int32_t out = 0;
  // FindBytes leaves the block's lines unread. The next search takes them as bytes, passes the
  // (int)A=1 inside the block and finds A=2 after it.
  EXPECT_EQ(Results({stream.FindBytes("B"), stream.ReadIntByName("A", &out, 0), out}), "1 1 2");
}

TEST(ConfigTextStreamNavigationTest, AWritingStreamDoesNotMove) {
  ScratchDirectory directory;
  const std::string path = directory.File("out.cfg");
  // Mode 1 opens the file for writing, creating or emptying it.
  ConfigTextStream stream(path.c_str(), 1);
  stream.BeginSection("A");
  std::int32_t out = 5;
  // Every navigation call on a writing stream answers 0, and ReadIntByName leaves out as it was.
  EXPECT_EQ(stream.GoToPath("A") + stream.NextSection() + stream.LeaveSection() + stream.RestartSection() +
                stream.ReadIntByName("V", &out, 0),
            0);
  EXPECT_EQ(out, 5);
  // The writer still knows its open section.
  EXPECT_EQ(stream.EndSection(), 1);
  EXPECT_EQ(stream.Finish(), 1);
  // The file holds only section A as begun and ended; the navigation calls wrote nothing.
  EXPECT_EQ(config_test::ReadFile(path), "{ A:\n} A;\n");
}

}  // namespace
