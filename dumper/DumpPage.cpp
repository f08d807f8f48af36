// The dump page: everything the request brought with it, as one HTML page.

#include <cstdio>

#include "cgi/CgiMain.h"
#include "cgi/CgiRequest.h"
#include "cgi/HtmlText.h"
#include "objects/StringValue.h"

namespace {

// Writes one environment entry as a two-cell table row, with the name in bold. Both parts pass
// through WriteHtmlText, so "<", ">", "&" and quotes in the environment reach the page escaped, as
// the dumper test checks with HTTP_<X>.
void WriteEnvironmentRow(const char* entry) {
  // Only the first "=" splits; an entry without one has neither name nor value.
  StringValue text(entry);
  StringValue name = text.Before("=");
  StringValue value = text.After("=");
  // The dumper test's EnvironmentRow compares these exact tabs and line breaks byte for byte.
  std::fputs("\t<TR><TD>\n", stdout);
  std::fputs("\t<FONT size=3><B>\n", stdout);
  std::fputs("\t\t", stdout);
  WriteHtmlText(stdout, name.Text());
  std::fputs("\t</B></FONT>\n", stdout);
  std::fputs("\t</TD>\n", stdout);
  std::fputs("\t<TD width=\"100%\">\n", stdout);
  std::fputs("\t<FONT size=3>\n", stdout);
  std::fputs("\t\t", stdout);
  WriteHtmlText(stdout, value.Text());
  std::fputs("\n", stdout);
  std::fputs("\t</FONT>\n", stdout);
  std::fputs("\t</TD>\n", stdout);
  std::fputs("\t</TR>\n", stdout);
}

// Lists every value of every variable as name[j]=value, with j counting from 1 within the
// variable, so a repeated name shows as a[1], a[2]. The framing "\t\n\t\t\t" before each row and
// "\n\t\t\t<BR>\n" after it is what the test's SectionRows splits on.
void WriteSection(const char* title, const char* color, const CgiCollection& collection) {
  std::fputs("<HR><FONT size=4><B>\n", stdout);
  std::printf("%s\n", title);
  std::fputs("</B></FONT><HR>\n", stdout);
  std::printf("<FONT size=3 color=\"%s\"><B>\n", color);
  for (std::int32_t i = 1; i <= collection.Count(); ++i) {
    CgiVariable& variable = VariableAt(collection, i);
    for (std::int32_t j = 1; j <= variable.Count(); ++j) {
      std::fputs("\t\n", stdout);
      std::fputs("\t\t\t", stdout);
      WriteHtmlText(stdout, variable.GetName());
      std::printf("[%d]=", static_cast<int>(j));
      WriteHtmlText(stdout, ValueText(ValueOf(variable, j)));
      std::fputs("\n", stdout);
      std::fputs("\t\t\t<BR>\n", stdout);
    }
  }
  std::fputs("</B></FONT>\n", stdout);
}

}  // namespace

std::int32_t Run(int /*argc*/, char** /*argv*/, char** envp, CgiCollection& form,
                 CgiCollection& query, CgiCollection& cookies) {
  // Both header lines come first, and the empty line after Content-type ends the header block;
  // anything printed before them would become part of the headers.
  std::printf("Set-Cookie: Orlimar=Orlimar Tamblin-Objects library - HTTP server dump utility "
              "(sample cookies)\n");
  std::printf("Content-type: text/html\n\n");

  std::fputs("<HTML><BODY bgcolor=\"#E0E0E0\">\n"
             "<FONT size=5><center><B>\n"
             "Tamblin-Objects Library<BR>\n"
             "Dump utility version 1.2<BR>\n"
             "Copyright (c) 1998-2000 Orlimar<BR>\n"
             "</B></center></FONT>\n"
             "<HR><FONT size=4><B>\n"
             "Dump of environment\n"
             "</B></FONT><HR>\n"
             "<TABLE WIDTH=\"100%\" BORDER=\"1\">\n",
             stdout);
  // A null envp, or one whose first entry is null, leaves the table with no rows.
  for (char** entry = envp; entry != nullptr && *entry != nullptr; ++entry) WriteEnvironmentRow(*entry);
  std::fputs("</TABLE>\n", stdout);

  // The form, query and cookie sections always appear in this order, even when empty.
  WriteSection("Dump of Form values", "#0000FF", form);
  WriteSection("Dump of Query (request line) values", "#008000", query);
  WriteSection("Dump of Cookies", "#FF0000", cookies);

  std::fputs("</BODY></HTML>\n", stdout);
  return 0;
}
