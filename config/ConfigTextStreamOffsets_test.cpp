// Where a section's content starts is counted by the reader itself; lines that hold
// a zero byte, lines longer than the line buffer and a last line without a line feed
// must not put it off.
#include <gtest/gtest.h>

#include <string>

#include "config/ConfigTestSupport.h"
#include "config/ConfigTextStream.h"

using config_test::ScratchDirectory;
using config_test::WriteFile;

TEST(ConfigTextStreamOffsetsTest, RestartSectionFindsTheContentAfterAwkwardLines) {
  ScratchDirectory directory;
  const std::string path = directory.File("awkward.cfg");
  const std::string before[] = {
      std::string("(string)Z=a\0b\n", 14),
      "(string)Long=" + std::string(ConfigTextStream::kLineSize * 2 + 7, 'x') + "\n",
      std::string("\0\0\n", 3),
      "",
  };
  for (const std::string& lines : before) {
    WriteFile(path, lines + "{ S:\n(int)A=1\n[ B:\n01\n] B;\n} S;\n{ T:\n(int)C=2\n} T;\n(string)End=e");
    ConfigTextStream stream(path.c_str(), 0);
    ASSERT_EQ(stream.FindSection("S"), 1);
    std::int32_t value = 0;
    EXPECT_EQ(stream.ReadIntByName("A", &value, 0), 1);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(stream.RestartSection(), 1);
    ASSERT_EQ(stream.ReadLine(), 1);
    EXPECT_STREQ(stream.CurrentLine(), "(int)A=1\n");
    // After a byte block was counted, and after the unterminated last line.
    ASSERT_EQ(stream.FindBytes("B"), 1);
    EXPECT_EQ(stream.CountByteLines(), 1);
    ASSERT_EQ(stream.RestartSection(), 1);
    ASSERT_EQ(stream.ReadLine(), 1);
    EXPECT_STREQ(stream.CurrentLine(), "(int)A=1\n");
  }
}
