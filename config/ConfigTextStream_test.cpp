/*
 * Tests the text format's writer and reader through ConfigSection trees. A tree is written with
 * WriteContents and Finish and compared with the expected text; text is read back with Read and
 * compared through Describe. Beyond the example file, the tables cover comments, type names,
 * number forms, class forms, byte blocks, end lines and CR LF. Further tests cover field and line
 * lengths, the nesting and read limits, the writer's refusals and the process locale.
 */
#include "config/ConfigTextStream.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

#include "config/ConfigSection.h"
#include "config/ConfigTestSupport.h"

using config_test::Describe;
using config_test::kExampleFile;
using config_test::ReadFile;
using config_test::ScratchDirectory;
using config_test::WriteFile;

namespace {

// Builds the tree whose written form is kExampleFile. The navigation tests expect the values of
// MAIN in the order they are set here.
void BuildExample(ConfigSection& root) {
  root.SetText("Title", "Example");
  root.SetInt("Version", 3);
  ConfigSection* main = root.GetOrCreateSection("MAIN");
  main->SetInt("Disable", 0);
  main->SetFloat("Ratio", 0.25f);
  main->SetDouble("Scale", 2.75);
  main->SetInt64("Limit", -7);
  main->AddTextElement("Vars", "page", nullptr);
  main->AddTextElement("Vars", "id", nullptr);
  main->AddIntElement("Item", 1, "a");
  main->AddIntElement("Item", 2, "b");
  ConfigSection* paths = main->GetOrCreateSection("Paths");
  paths->SetClassName("Sample.Handler");
  paths->SetText("Root", "data\\files");
  ConfigSection* plugin = root.GetOrCreateSection("Plugin");
  // The class forms row below shows a class number read back from hex, {2a} giving 42.
  plugin->SetClassNumber(0x2A);
  const std::uint8_t data[] = {0xDE, 0xAD, 0x00};
  plugin->SetBytes("Data", data, 3);
}

// Writes the contents of root to a file and returns the file's text.
std::string Written(ConfigSection& root, const ScratchDirectory& directory) {
  const std::string path = directory.File("out.cfg");
  ConfigTextStream stream(path.c_str(), 1);
  EXPECT_TRUE(stream.IsOpen());
  // WriteContents writes root's items without a begin line for root itself. Finish flushes and
  // closes, answering 1 only when every write and the close succeeded.
  EXPECT_EQ(root.WriteContents(&stream), 1);
  EXPECT_EQ(stream.Finish(), 1);
  return ReadFile(path);
}

// Reads text into a new section.
std::string ReadBack(const std::string& text, const ScratchDirectory& directory) {
  const std::string path = directory.File("in.cfg");
  WriteFile(path, text);
  ConfigSection root("root");
  ConfigTextStream stream(path.c_str(), 0);
  // -1 puts no limit on sub-sections, as the read-limit test shows.
  EXPECT_EQ(root.Read(&stream, -1), 1);
  return Describe(root);
}

TEST(ConfigTextStreamTest, WriterProducesTheFormatByteForByte) {
  ScratchDirectory directory;
  ConfigSection root("root");
  BuildExample(root);
  // Compared byte for byte, so indentation, number formats and line ends all count.
  EXPECT_EQ(Written(root, directory), kExampleFile);
}

TEST(ConfigTextStreamTest, ExampleReadsBackIntoTheSameTree) {
  ScratchDirectory directory;
  ConfigSection root("root");
  BuildExample(root);
  EXPECT_EQ(ReadBack(kExampleFile, directory), Describe(root));
}

TEST(ConfigTextStreamTest, NumbersAreWrittenByTheirConversions) {
  ScratchDirectory directory;
  ConfigSection root("root");
  root.SetDouble("Pi", 3.14159265);
  root.SetDouble("Huge", 1e20);
  root.SetFloat("Tiny", 0.0000001f);
  root.SetInt("Min", -2147483647 - 1);
  root.SetInt64("Wide", -9223372036854775807LL - 1);
  root.SetText("Empty", "");
  // The expected text shows doubles with six significant digits and an upper-case exponent
  // (3.14159265 gives 3.14159, 1e20 gives 1E+20). Floats get six fixed decimals, so 1e-7 becomes
  // 0.000000. The int and int64 minimums appear in full, and an empty text is written as an empty
  // data field.
  EXPECT_EQ(Written(root, directory),
            "(double)Pi=3.14159\n"
            "(double)Huge=1E+20\n"
            "(float)Tiny=0.000000\n"
            "(int)Min=-2147483648\n"
            "(int64)Wide=-9223372036854775808\n"
            "(string)Empty=\n");
}

TEST(ConfigTextStreamTest, ReaderEdgeCases) {
  struct Row {
    const char* what;
    std::string file;
    std::string tree;
  };
  const Row rows[] = {
      {"comments, blank lines and indentation", "; note\n\n \t (int)A=1\n\t{ S:\n  ;x\n\t} S;\n",
       "A = int:1\n{S}\n"},
      {"a line of blanks alone is ignored", "   \n(int)A=1\n", "A = int:1\n"},
      {"type names in any case", "(INT)A=1\n(Float)B=0.5\n(STRING)C=x\n(Double)D=1E3\n(InT64)E=5\n",
       "A = int:1\nB = float:0.5\nC = string:'x'\nD = double:1000\nE = int64:5\n"},
      {"hex, octal and blanks before an int", "(int)A=0x1F\n(int)B=010\n(int)C=   7 apples\n(int64)D=-0x10\n",
       "A = int:31\nB = int:8\nC = int:7\nD = int64:-16\n"},
      {"unknown types and data that does not convert",
       "(int)A=abc\n(float)B=\n(bool)C=1\n(int)D\n()E=1\n(int\n", ""},
      {"an empty string line yields nothing", "(string)A=\n(string)B=x\n", "B = string:'x'\n"},
      {"string data is kept with its blanks", "(string)A=  two  words \n", "A = string:'  two  words '\n"},
      {"value lines without a name make a new value each", "(int)=1\n(int)=2\n",
       "<unnamed> = int:1\n<unnamed> = int:2\n"},
      {"indexes split the name", "(int)Item[a]=1\n(string)Item[b]=x\n(int)Other[]=3\n",
       "Item = [a]int:1 [b]string:'x'\nOther = int:3\n"},
      {"a brace without a blank is no section begin", "{MAIN:\n(int)A=1\n} MAIN;\n(int)B=2\n",
       "A = int:1\nB = int:2\n"},
      {"an end line naming the enclosing section ends it", "{ Outer:\n{Inner:\n(int)A=1\n} Outer;\n(int)B=2\n",
       "{Outer}\n  A = int:1\nB = int:2\n"},
      {"a wrong section end is ignored", "{ MAIN:\n(int)A=1\n} Other;\n(int)B=2\n} MAIN;\n(int)C=3\n",
       "{MAIN}\n  A = int:1\n  B = int:2\nC = int:3\n"},
      {"a file ending inside sections ends them", "{ A:\n{ B:\n(int)X=1\n", "{A}\n  {B}\n    X = int:1\n"},
      {"CR LF line ends", "(string)A=x y \r\n{ S: (Cls)\r\n(int)B=1\r\n} S;\r\n(string)C=\r\n",
       "A = string:'x y '\n{S} name Cls\n  B = int:1\n"},
      {"class forms", "{ A: {2a}\n} A;\n{ B: ()\n} B;\n{ C: (x\n} C;\n{ D: {zz}\n} D;\n{ E: (n) {1}\n} E;\n",
       "{A} number 42\n{B}\n{C}\n{D}\n{E} name n\n"},
      // ... and its end line ends the current section, here the whole read.
      {"a section begin naming a value reads into the current section",
       "(int)X=1\n{ X:\n(int)Y=2\n} X;\n(int)Z=3\n", "X = int:1\nY = int:2\n"},
      {"value lines naming a section are dropped", "{ S:\n} S;\n(int)S=1\n", "{S}\n"},
      {"byte lines that hold no number leave zero bytes", "[ Data:\n  DE\n  xyz\n  1AD\n] Data;\n(int)A=1\n",
       "Data = bytes:DEAD00\nA = int:1\n"},
      // Regression: numbers above 2^63 saturated, storing FF.
      {"byte lines and class numbers keep the low bits of 64-bit numbers",
       "[ Data:\n8000000000000041\n] Data;\n{ S: {8000000000000041}\n} S;\n", "Data = bytes:41\n{S} number 65\n"},
      {"an empty byte block", "[ Data:\n] Data;\n(int)A=1\n", "A = int:1\n"},
      {"an indexed byte block ends at the plain name", "[ Data[k]:\n1\n] Data;\n(int)A=1\n",
       "Data = bytes:01\nA = int:1\n"},
      {"a byte block without a name before its index is dropped", "[ [k]:\n1\n] [k];\n(int)A=1\n",
       "A = int:1\n"},
      {"end lines name the section up to their first or their last semicolon",
       "{ a;b:\n} a;\n(int)In=1\n} a;b;\n{ c:\n} c; note\n{ d:\n} d;;\n(int)Out=1\n",
       "{a;b}\n  In = int:1\n{c}\n{d}\nOut = int:1\n"},
      {"an unterminated byte block runs to the end", "[ Data:\n1\n2\n", "Data = bytes:0102\n"},
      {"structure lines inside a byte block are bytes", "[ D:\n{ S:\n2\n] D;\n", "D = bytes:0200\n"},
  };
  ScratchDirectory directory;
  // In the rows, "DE", "xyz" and "1AD" make the three bytes DEAD00: 1AD keeps AD, and the line
  // holding no number counts as a zero. "{Inner:" lacks the blank after the brace and begins
  // nothing, so "} Outer;" ends Outer. "{ E: (n) {1}" keeps only the class name.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ReadBack(row.file, directory), row.tree);
  }
}

TEST(ConfigTextStreamTest, SectionsBeyondTheNestingLimitArePassedOverToTheirEnd) {
  std::string nested;
  // kMaxSectionDepth sections named a, nested as deep as the tree reader allows.
  for (int level = 0; level < kMaxSectionDepth; ++level) nested += "{ a:\n";
  // Inside the section that is too deep: a byte block whose lines look like
  // structure, a wrong end line and a nested section, all dropped.
  nested +=
      "{ deep:\n(int)X=1\n[ D:\n} deep;\n{ b:\n] D;\n{ deeper:\n} deep;\n(int)Y=1\n} deeper;\n} deep;\n"
      "(int)Kept=1\n";
  // The byte block D takes "} deep;" and "{ b:" as bytes, and the "} deep;" inside deeper is
  // passed over with deeper. The passing over therefore ends only at the last "} deep;", after
  // which Kept is read into the innermost a.
  for (int level = 0; level < kMaxSectionDepth; ++level) nested += "} a;\n";
  nested += "(int)After=1\n";

  ScratchDirectory directory;
  const std::string path = directory.File("nested.cfg");
  WriteFile(path, nested);
  ConfigSection root("root");
  ConfigTextStream stream(path.c_str(), 0);
  ASSERT_EQ(root.Read(&stream, -1), 1);
  const ConfigSection* deepest = nullptr;
  // ChainDepth counts the nested sections and sets deepest to the innermost one, which holds only
  // Kept. After, past all the end lines, is back at the root.
  EXPECT_EQ(config_test::ChainDepth(root, &deepest), kMaxSectionDepth);
  EXPECT_EQ(Describe(*deepest), "Kept = int:1\n");
  EXPECT_EQ(root.ValueByName("After")->AsInt(), 1);
}

TEST(ConfigTextStreamTest, WriterLeavesOutSectionsBeyondTheNestingLimit) {
  ScratchDirectory directory;
  ConfigSection root("root");
  // A chain exactly kMaxSectionDepth deep is written whole and reads back unchanged.
  ConfigSection* deepest = config_test::AddChain(root, kMaxSectionDepth);
  deepest->SetInt("Level", kMaxSectionDepth);
  const std::string whole = Written(root, directory);
  EXPECT_EQ(ReadBack(whole, directory), Describe(root));

  deepest->GetOrCreateSection("b")->SetInt("Lost", 1);
  const std::string path = directory.File("out.cfg");
  ConfigTextStream stream(path.c_str(), 1);
  // One more level, b, makes WriteContents answer 0, yet Finish still answers 1. The file equals
  // the chain written before: b is left out and nothing else.
  EXPECT_EQ(root.WriteContents(&stream), 0);
  EXPECT_EQ(stream.Finish(), 1);
  EXPECT_EQ(ReadFile(path), whole);

  // Write's own begin line is a level of its own.
  deepest->RemoveItemByName("b");
  // Opening path for writing again empties it.
  ConfigTextStream withBegin(path.c_str(), 1);
  // With root's own begin line, the same chain is one level too deep.
  EXPECT_EQ(root.Write(&withBegin), 0);
  EXPECT_EQ(root.SectionAt(1)->Write(&withBegin), 1);
  EXPECT_EQ(withBegin.Finish(), 1);
}

TEST(ConfigTextStreamTest, LongLinesAreSplitAndOverlongFieldsIgnored) {
  ScratchDirectory directory;
  const std::string path = directory.File("long.cfg");
  // The 13 characters of "(string)Long=" plus 4987 x's make 5000. The first read takes 4095 of
  // them, the buffer's 4096 bytes less the terminating zero, and the second takes the other 905
  // and the line feed.
  const std::string longLine = "(string)Long=" + std::string(4987, 'x');  // 5000 characters
  WriteFile(path, longLine + "\n(int)After=1\n");
  {
    ConfigTextStream stream(path.c_str(), 0);
    ASSERT_EQ(stream.ReadLine(), 1);
    EXPECT_EQ(std::string(stream.CurrentLine()), longLine.substr(0, 4095));
    ASSERT_EQ(stream.ReadLine(), 1);
    EXPECT_EQ(std::string(stream.CurrentLine()), longLine.substr(4095) + "\n");
  }
  // Neither piece becomes a value: the first has data longer than 1023 characters, the second only
  // x's.
  EXPECT_EQ(ReadBack(longLine + "\n(int)After=1\n", directory), "After = int:1\n");

  // 1023 characters fit a field; 1024 make the line ignored rather than cut.
  const std::string fits(1023, 'n');
  const std::string overlong(1024, 'n');
  EXPECT_EQ(ReadBack("(string)" + fits + "=" + fits + "\n", directory), fits + " = string:'" + fits + "'\n");
  // The five lines put the 1024 characters into a name, a data field, a type name, a section name
  // and a class text in turn.
  for (const std::string& line :
       {"(string)" + overlong + "=x\n", "(string)A=" + overlong + "\n", "(" + overlong + ")A=1\n",
        "{ " + overlong + ":\n(int)A=1\n", "{ S: (" + overlong + ")\n} S;\n"}) {
    const std::string tree = ReadBack(line, directory);
    EXPECT_EQ(tree.find(overlong), std::string::npos);
    // For the class text line, section S must be missing as well, not kept without its class.
    EXPECT_EQ(tree.find("S}"), std::string::npos);
  }
}

TEST(ConfigTextStreamTest, StringsWithLineBreaksAndEmptyStringsDoNotReadBack) {
  ScratchDirectory directory;
  ConfigSection root("root");
  root.SetText("Two", "one\ntwo");
  root.SetText("Empty", "");
  const std::string text = Written(root, directory);
  EXPECT_EQ(text, "(string)Two=one\ntwo\n(string)Empty=\n");
  // The line break is written as it stands, so "two" becomes a line of its own that reads as no
  // value, and Two keeps only "one". The empty text is written but reads back as nothing.
  EXPECT_EQ(ReadBack(text, directory), "Two = string:'one'\n");
}

// Regression: a text ending in CR was written before a plain LF, so the
// reader took the CR for part of a CR LF line end: "x\r" read back as "x" and
// "\r" as no value at all.
TEST(ConfigTextStreamTest, TextEndingInCarriageReturnReadsBackWhole) {
  struct Row {
    const char* text;
    const char* line;
  };
  // For "x\r\r" the writer puts one extra CR before the LF; the reader takes that CR LF as the
  // line end and keeps "x\r\r". A CR inside the text, as in "a\rb", needs nothing added.
  const Row rows[] = {
      {"x\r", "(string)A=x\r\r\n"},
      {"\r", "(string)A=\r\r\n"},
      {"x\r\r", "(string)A=x\r\r\r\n"},
      {"a\rb", "(string)A=a\rb\n"},
  };
  ScratchDirectory directory;
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    ConfigSection root("root");
    root.SetText("A", row.text);
    EXPECT_EQ(Written(root, directory), row.line);
    EXPECT_EQ(ReadBack(row.line, directory), Describe(root));
  }
}

// Regression: the reader ended a section or byte block at the first ";" of
// its end line, so one whose name holds ";" never ended: it took in the rest
// of the file, and a byte block grew by a byte on every load and save.
TEST(ConfigTextStreamTest, NamesHoldingSemicolonsReadBack) {
  ScratchDirectory directory;
  ConfigSection root("root");
  ConfigSection* odd = root.GetOrCreateSection("a;b");
  const std::uint8_t bytes[] = {7};
  odd->SetBytes("x;", bytes, 1);
  odd->GetOrCreateSection(";")->SetInt("V", 1);
  root.GetOrCreateSection("after")->SetInt("W", 2);
  // The names hold ";" as a section name, inside one and in a byte block name. The section after
  // must still come out at the root, so each of them has to end where it was written to end.
  const std::string text = Written(root, directory);
  EXPECT_EQ(ReadBack(text, directory), Describe(root));
}

TEST(ConfigTextStreamTest, WriterRefusesUnbalancedBlocksAndSections) {
  ScratchDirectory directory;
  const std::string path = directory.File("w.cfg");
  ConfigTextStream stream(path.c_str(), 1);
  EXPECT_EQ(stream.Capabilities(), 15);
  // Ending a section or block that was never begun is refused with 0.
  EXPECT_EQ(stream.EndSection(), 0);
  EXPECT_EQ(stream.EndBytes(), 0);
  // A null name with an index writes "[ [i]:". A second block while one is open is refused, as are
  // null bytes.
  EXPECT_EQ(stream.BeginBytes(nullptr, "i"), 1);
  EXPECT_EQ(stream.BeginBytes("B", nullptr), 0);
  EXPECT_EQ(stream.WriteBytes(nullptr, 3), 0);
  // The end line names the block by its name alone, here empty, giving "] ;".
  EXPECT_EQ(stream.EndBytes(), 1);
  // A null name and null text write "(string)[i]=".
  EXPECT_EQ(stream.WriteString(nullptr, nullptr, "i"), 1);
  EXPECT_EQ(stream.BeginSection("S"), 1);
  EXPECT_EQ(stream.WriteInt("N", 1, nullptr), 1);
  EXPECT_EQ(stream.EndSection(), 1);
  // Refused calls are not write failures, so HasError stays 0 and Finish answers 1.
  EXPECT_EQ(stream.HasError(), 0);
  EXPECT_EQ(stream.Finish(), 1);
  // Lines inside a section are indented four blanks.
  EXPECT_EQ(ReadFile(path), "[ [i]:\n] ;\n(string)[i]=\n{ S:\n    (int)N=1\n} S;\n");
}

TEST(ConfigTextStreamTest, ParsedLineGettersAndRewind) {
  ScratchDirectory directory;
  const std::string path = directory.File("p.cfg");
  WriteFile(path, "{ S: (Cls)\n(int)V[i]=5\n} S;\n");
  ConfigTextStream stream(path.c_str(), 0);
  ASSERT_EQ(stream.ReadLine(), 1);
  EXPECT_EQ(stream.ParseLine(), LineToken::SectionBegin);
  const char* classText = nullptr;
  EXPECT_EQ(stream.GetSectionClass(&classText), 2);
  EXPECT_STREQ(classText, "Cls");
  ASSERT_EQ(stream.ReadLine(), 1);
  EXPECT_EQ(stream.ParseLine(), LineToken::Int);
  EXPECT_EQ(stream.IntValue(), 5);
  const char* index = nullptr;
  // GetItemName splits "V[i]" into the name V and the index i, and TextValue gives the data as
  // written, "5".
  EXPECT_STREQ(stream.GetItemName(&index), "V");
  EXPECT_STREQ(index, "i");
  EXPECT_STREQ(stream.TextValue(), "5");
  stream.Rewind();
  ASSERT_EQ(stream.ReadLine(), 1);
  EXPECT_EQ(stream.ParseLine(), LineToken::SectionBegin);
  // Rewind forgot the open section, so a second begin nests once, not twice;
  // writing to a reading stream changes nothing.
  stream.Rewind();
  // A rewound stream still reads, so these writes answer 0 and change nothing.
  EXPECT_EQ(stream.BeginSection("X"), 0);
  EXPECT_EQ(stream.BeginBytes("B", nullptr), 0);
  ConfigSection root("root");
  EXPECT_EQ(root.Read(&stream, -1), 1);
  EXPECT_EQ(Describe(root), "{S} name Cls\n  V = [i]int:5\n");
}

TEST(ConfigTextStreamTest, ReadStopsAtTheLimitOfSubSections) {
  ScratchDirectory directory;
  const std::string path = directory.File("limit.cfg");
  WriteFile(path, "(int)A=1\n{ S1:\n} S1;\n(int)B=2\n{ S2:\n} S2;\n(int)C=3\n");
  struct Row {
    std::int32_t limit;
    const char* tree;
  };
  // The limit counts sub-sections. At 0 reading stops at S1's begin line; at 1 it stops after S1,
  // so B is left unread; at 2 it stops after S2; -1 reads everything.
  for (const Row& row : {Row{0, "A = int:1\n"}, Row{1, "A = int:1\n{S1}\n"},
                         Row{2, "A = int:1\n{S1}\nB = int:2\n{S2}\n"},
                         Row{-1, "A = int:1\n{S1}\nB = int:2\n{S2}\nC = int:3\n"}}) {
    SCOPED_TRACE(row.limit);
    ConfigSection root("root");
    ConfigTextStream stream(path.c_str(), 0);
    EXPECT_EQ(root.Read(&stream, row.limit), 1);
    EXPECT_EQ(Describe(root), row.tree);
  }
  ConfigSection root("root");
  // A null stream, and a stream whose file did not open, answer 0 for both reading and writing.
  EXPECT_EQ(root.Read(nullptr, -1), 0);
  ConfigTextStream missing(directory.File("missing.cfg").c_str(), 0);
  EXPECT_EQ(missing.IsOpen(), 0);
  EXPECT_EQ(root.Read(&missing, -1), 0);
  EXPECT_EQ(root.WriteContents(&missing), 0);
}

TEST(ConfigTextStreamTest, NumbersIgnoreTheProcessLocale) {
  // The string setlocale answers can be overwritten by a later call, so it is copied into saved
  // before the locale changes.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  bool commaLocale = false;
  // Common names of locales with a decimal comma; which of them exist depends on the system.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      commaLocale = true;
      break;
    }
  }
  if (!commaLocale) GTEST_SKIP() << "no locale with a decimal comma is installed";
  ScratchDirectory directory;
  ConfigSection root("root");
  root.SetDouble("D", 2.75);
  root.SetFloat("F", 0.5f);
  const std::string text = Written(root, directory);
  const std::string tree = ReadBack(text, directory);
  // Restored as soon as the text is written and read back, so the checks and later tests run in
  // the saved locale.
  std::setlocale(LC_NUMERIC, saved.c_str());
  // 2.75 stays "2.75" and 0.5 stays "0.500000", with a point, although the comma locale was active
  // while they were written.
  EXPECT_EQ(text, "(double)D=2.75\n(float)F=0.500000\n");
  EXPECT_EQ(tree, "D = double:2.75\nF = float:0.5\n");
}

}  // namespace
