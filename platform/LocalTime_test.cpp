/*
 * Checks the time-text functions in three ways. A table shows how TimeFormatWithoutSeconds drops
 * the seconds field together with the separator before it. A fixed moment checks the short forms
 * in the C locale. Four threads read and format the current time at once.
 */
#include "platform/LocalTime.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LocalTime, TimeFormsLoseTheirSeconds) {
  struct Row {
    const char* format;
    const char* ampm;
    const char* expected;
  } rows[] = {
      {"%H:%M:%S", "%I:%M:%S %p", "%H:%M"},
      {"%T", "", "%H:%M"},
      {"%r", "%I:%M:%S %p", "%I:%M %p"},
      {"%l:%M:%S %p", "", "%l:%M %p"},
      {"%H.%M.%S", "", "%H.%M"},
      {"%OH:%OM:%OS", "", "%OH:%OM"},
      {"%H:%M:%S %Z", "", "%H:%M %Z"},
      {"%R", "", "%R"},
      {"%H:%M %%S", "", "%H:%M %%S"},
      {"%p %I:%M:%S", "", "%p %I:%M"},
  };
  // "%R" and "%%S" come back unchanged because neither holds a seconds field, and "%r" is replaced
  // by the row's ampm form before the seconds go, so "%I:%M:%S %p" becomes "%I:%M %p".
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    char out[64];
    EXPECT_EQ(TimeFormatWithoutSeconds(row.format, row.ampm, out, sizeof out), strlen(row.expected));
    EXPECT_STREQ(out, row.expected);
  }
  char tiny[4];
  // "%H:%M" needs 6 bytes with its NUL, so a 4-byte buffer gives 0.
  EXPECT_EQ(TimeFormatWithoutSeconds("%H:%M:%S", "", tiny, sizeof tiny), 0u);
}

TEST(LocalTime, TheProcessLocaleGivesTheShortForms) {
  std::tm moment = {};
  // tm_year counts from 1900 and tm_mon from 0, so this is 14 December 2001 at 15:45:07.
  moment.tm_year = 2001 - 1900;
  moment.tm_mon = 11;
  moment.tm_mday = 14;
  moment.tm_hour = 15;
  moment.tm_min = 45;
  moment.tm_sec = 7;
  char time[256];
  char date[256];
  // The test program never calls setlocale, so it runs in the C locale.
  EXPECT_EQ(FormatShortTime(moment, time, sizeof time), 5u);
  EXPECT_STREQ(time, "15:45");
  EXPECT_EQ(FormatShortDate(moment, date, sizeof date), 8u);
  EXPECT_STREQ(date, "12/14/01");
  // "15:45" plus its NUL needs 6 bytes, so 5 is one too few and the result is 0.
  EXPECT_EQ(FormatShortTime(moment, time, 5), 0u);
}

TEST(LocalTime, ManyThreadsFormatAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) {
        std::tm now;
        char time[256];
        char date[256];
        // An ASSERT inside the lambda returns only from that thread's function, not from the test.
        ASSERT_TRUE(CurrentLocalTime(&now));
        EXPECT_GT(FormatShortTime(now, time, sizeof time), 0u);
        EXPECT_GT(FormatShortDate(now, date, sizeof date), 0u);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
