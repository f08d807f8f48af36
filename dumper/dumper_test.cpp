// Runs the dumper program the way a web server runs a CGI program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cgi/CgiProgramRunner.h"

namespace {

using Response = cgi_test::CgiAnswer;

// Runs the built dumper with exactly the given environment entries and request body.
Response RunDumper(const std::vector<std::string>& environment, const std::string& body) {
  return cgi_test::RunCgiProgram(DUMPER_PATH, environment, body);
}

// The value rows of the section headed by title, as "name[n]=text" joined by "|".
std::string SectionRows(const std::string& page, const std::string& title) {
  // The title is searched with a newline on each side, so a title cannot match inside a longer
  // one. start + title.size() + 2 then points just past the title line, and the next "<B>\n" is
  // the one that opens the coloured value list.
  std::size_t start = page.find("\n" + title + "\n");
  if (start == std::string::npos) return "<no section>";
  start = page.find("<B>\n", start + title.size() + 2);
  // The first "</B></FONT>\n" after that point closes the list, so an empty section has start + 4
  // == end and yields an empty string.
  std::size_t end = page.find("</B></FONT>\n", start);
  if (start == std::string::npos || end == std::string::npos) return "<unterminated section>";
  std::string rows;
  const std::string rowStart = "\t\n\t\t\t";
  const std::string rowEnd = "\n\t\t\t<BR>\n";
  for (std::size_t at = start + 4; at < end;) {
    // Text that does not start a row is returned as a marker instead of being skipped. A layout
    // change then makes the comparison fail with the offending text shown.
    if (page.compare(at, rowStart.size(), rowStart) != 0) return "<stray text: " + page.substr(at, end - at) + ">";
    std::size_t textEnd = page.find(rowEnd, at + rowStart.size());
    if (textEnd == std::string::npos || textEnd >= end) return "<unterminated row>";
    if (!rows.empty()) rows += "|";
    // Only the text between the framing is kept, still HTML-escaped as the page has it.
    rows += page.substr(at + rowStart.size(), textEnd - at - rowStart.size());
    at = textEnd + rowEnd.size();
  }
  return rows;
}

// Must equal what Run prints before the first environment row, header lines and blank line
// included.
const char kHead[] =
    "Set-Cookie: Orlimar=Orlimar Tamblin-Objects library - HTTP server dump utility (sample cookies)\n"
    "Content-type: text/html\n\n"
    "<HTML><BODY bgcolor=\"#E0E0E0\">\n"
    "<FONT size=5><center><B>\n"
    "Tamblin-Objects Library<BR>\n"
    "Dump utility version 1.2<BR>\n"
    "Copyright (c) 1998-2000 Orlimar<BR>\n"
    "</B></center></FONT>\n"
    "<HR><FONT size=4><B>\n"
    "Dump of environment\n"
    "</B></FONT><HR>\n"
    "<TABLE WIDTH=\"100%\" BORDER=\"1\">\n";

// Mirrors WriteEnvironmentRow's whitespace; name and value must be passed already escaped.
std::string EnvironmentRow(const std::string& name, const std::string& value) {
  return "\t<TR><TD>\n\t<FONT size=3><B>\n\t\t" + name + "\t</B></FONT>\n\t</TD>\n\t<TD width=\"100%\">\n" +
         "\t<FONT size=3>\n\t\t" + value + "\n\t</FONT>\n\t</TD>\n\t</TR>\n";
}

// Mirrors WriteSection; rows is the raw framed text, not the "|" form that SectionRows returns.
std::string Section(const std::string& title, const std::string& color, const std::string& rows) {
  return "<HR><FONT size=4><B>\n" + title + "\n</B></FONT><HR>\n<FONT size=3 color=\"" + color + "\"><B>\n" + rows +
         "</B></FONT>\n";
}

TEST(Dumper, WritesTheWholePage) {
  // PATH=x=y keeps x=y as its value, NOVALUE gives an empty name and value, and HTTP_<X> shows
  // escaping in both cells. With no CONTENT_LENGTH the form section stays empty.
  Response response = RunDumper({"REQUEST_METHOD=GET", "QUERY_STRING=a=1&b=2&a=3", "PATH=x=y", "NOVALUE",
                                 "HTTP_<X>=\"a&b\""},
                                "");
  EXPECT_EQ(response.exitCode, 0);
  // a=1&b=2&a=3 lists both of a's values before b, so values gather under their variable in
  // arrival order.
  std::string rows = "\t\n\t\t\ta[1]=1\n\t\t\t<BR>\n\t\n\t\t\ta[2]=3\n\t\t\t<BR>\n\t\n\t\t\tb[1]=2\n\t\t\t<BR>\n";
  std::string expected = std::string(kHead) + EnvironmentRow("REQUEST_METHOD", "GET") +
                         EnvironmentRow("QUERY_STRING", "a=1&amp;b=2&amp;a=3") + EnvironmentRow("PATH", "x=y") +
                         EnvironmentRow("", "") + EnvironmentRow("HTTP_&lt;X&gt;", "&quot;a&amp;b&quot;") +
                         "</TABLE>\n" + Section("Dump of Form values", "#0000FF", "") +
                         Section("Dump of Query (request line) values", "#008000", rows) +
                         Section("Dump of Cookies", "#FF0000", "") + "</BODY></HTML>\n";
  EXPECT_EQ(response.text, expected);
}

TEST(Dumper, EmptyEnvironmentGivesAnEmptyTable) {
  // Not even REQUEST_METHOD is set, yet the page must still be complete, with an empty table and
  // three empty sections.
  Response response = RunDumper({}, "");
  EXPECT_EQ(response.exitCode, 0);
  EXPECT_NE(response.text.find("<TABLE WIDTH=\"100%\" BORDER=\"1\">\n</TABLE>\n"), std::string::npos);
  EXPECT_EQ(SectionRows(response.text, "Dump of Form values"), "");
  EXPECT_EQ(SectionRows(response.text, "Dump of Query (request line) values"), "");
  EXPECT_EQ(SectionRows(response.text, "Dump of Cookies"), "");
}

TEST(Dumper, ParsesTheRequest) {
  const char* kNone = nullptr;
  // A null field leaves that variable out of the environment entirely, which differs from setting
  // it empty. The last three fields are the expected SectionRows strings.
  struct Case {
    const char* what;
    const char* query;
    const char* cookie;
    const char* contentLength;
    std::string body;
    std::string form;
    std::string queryRows;
    std::string cookieRows;
  } cases[] = {
      {"repeated names keep arrival order", "a=1&b=2&a=3", kNone, kNone, "", "", "a[1]=1|a[2]=3|b[1]=2", ""},
      {"names differing in case are one variable", "Name=x&name=y", kNone, kNone, "", "", "Name[1]=x|Name[2]=y", ""},
      {"trailing separator", "a=1&", kNone, kNone, "", "", "a[1]=1", ""},
      {"empty entries are dropped", "a=1&&b=2", kNone, kNone, "", "", "a[1]=1|b[1]=2", ""},
      {"flag without = and =5", "flag&=5", kNone, kNone, "", "", "flag[1]=", ""},
      {"further = belongs to the value", "a=b=c", kNone, kNone, "", "", "a[1]=b=c", ""},
      {"plus and %XX", "q=a%2Bb+c%3D", kNone, kNone, "", "", "q[1]=a+b c=", ""},
      {"encoded line end kept", "x=1%0D%0A2", kNone, kNone, "", "", "x[1]=1\r\n2", ""},
      {"raw tab cuts the value", "x=1\t2", kNone, kNone, "", "", "x[1]=1", ""},
      {"percent near the end", "p=100%&q=%4&r=%zz1", kNone, kNone, "", "", "p[1]=100%|q[1]=\x04|r[1]=%1", ""},
      {"escaped names and values", "%3Cn%3E=a%22b%26c&x=<\">&", kNone, kNone, "", "",
       "&lt;n&gt;[1]=a&quot;b&amp;c|x[1]=&lt;&quot;&gt;", ""},
      {"cookies with spaces", kNone, "a=1; b=x y", kNone, "", "", "", "a[1]=1|b[1]=x y"},
      {"cookie ending in semicolon and space", kNone, "a=1; ", kNone, "", "", "", "a[1]=1|[1]="},
      {"the sample cookie comes back", kNone,
       "Orlimar=Orlimar Tamblin-Objects library - HTTP server dump utility (sample cookies)", kNone, "", "", "",
       "Orlimar[1]=Orlimar Tamblin-Objects library - HTTP server dump utility (sample cookies)"},
      {"escaped cookie", kNone, "<c>=\"&\"", kNone, "", "", "", "&lt;c&gt;[1]=&quot;&amp;&quot;"},
      {"body", kNone, kNone, "7", "x=1&y=2", "x[1]=1|y[1]=2", "", ""},
      {"body cut by CONTENT_LENGTH", kNone, kNone, "5", "x=1&y=2", "x[1]=1|y[1]=", "", ""},
      {"body shorter than CONTENT_LENGTH", kNone, kNone, "50", "x=1&y=2", "x[1]=1|y[1]=2", "", ""},
      {"huge CONTENT_LENGTH", kNone, kNone, "99999999999", "x=1", "x[1]=1", "", ""},
      {"CONTENT_LENGTH absent", kNone, kNone, kNone, "x=1", "", "", ""},
      {"CONTENT_LENGTH zero", kNone, kNone, "0", "x=1", "", "", ""},
      {"CONTENT_LENGTH negative", kNone, kNone, "-3", "x=1", "", "", ""},
      {"CONTENT_LENGTH not a number", kNone, kNone, "abc", "x=1", "", "", ""},
      {"all three at once", "q=1", "c=2", "3", "f=3", "f[1]=3", "q[1]=1", "c[1]=2"},
  };
  // With CONTENT_LENGTH 5, only "x=1&y" of the body is read, which gives y an empty value. An
  // absent, zero, negative or non-numeric length reads no form at all, and a length past the body
  // reads what is there.
  for (const Case& c : cases) {
    // Every case is a POST; the cases vary only the other three variables.
    std::vector<std::string> environment = {"REQUEST_METHOD=POST"};
    if (c.query != nullptr) environment.push_back(std::string("QUERY_STRING=") + c.query);
    if (c.cookie != nullptr) environment.push_back(std::string("HTTP_COOKIE=") + c.cookie);
    if (c.contentLength != nullptr) environment.push_back(std::string("CONTENT_LENGTH=") + c.contentLength);
    Response response = RunDumper(environment, c.body);
    // c.what is streamed into each expectation, so a failure names its case.
    EXPECT_EQ(response.exitCode, 0) << c.what;
    EXPECT_EQ(SectionRows(response.text, "Dump of Form values"), c.form) << c.what;
    EXPECT_EQ(SectionRows(response.text, "Dump of Query (request line) values"), c.queryRows) << c.what;
    EXPECT_EQ(SectionRows(response.text, "Dump of Cookies"), c.cookieRows) << c.what;
  }
}

}  // namespace
