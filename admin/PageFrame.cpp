// The frame of every page: head, banner, menu with the login panel, the
// opening of the content cell, and the footer.

#include "admin/AdminApplication.h"
#include "admin/PageText.h"
#include "platform/LoginEnvironment.h"

namespace {

// The maker's site, linked from both the banner logo and the footer.
const char kMakerSite[] = "https://orlimar.example/";
// Opening of each menu row; the inset class comes from WriteHead's style block.
const char kMenuRow[] = "<tr><td bgcolor=\"#F0F0F0\" nowrap class=\"inset\"> ";

// Head with the style block: fonts for body, cells and headings, plus the outset and inset border
// classes used by the banner, menu and login panel.
void WriteHead() {
  PutLine("<html>");
  PutLine("<head>");
  PutLine("<title>ISAPI Velkora filter</title>");
  PutLine("<STYLE>");
  PutLine("<!--");
  PutLine("body { font-family: Arial; font-size: 10pt }");
  PutLine("td { font-family: Arial; font-size: 10pt }");
  PutLine("H1 { font-family: Arial; font-size: 16pt }");
  PutLine("H2 { font-family: Arial; font-size: 14pt }");
  PutLine("H3 { font-family: Arial; font-size: 12pt }");
  // outset draws light top and left edges and dark bottom and right ones, so the cell looks
  // raised; inset reverses them.
  PutLine(".outset { border-left: 1px solid rgb(255,255,255); border-right: 1px solid rgb(0,0,0); "
          "border-top: 1px solid rgb(255,255,255); border-bottom: 1px solid rgb(0,0,0) }");
  PutLine(".inset { border-left: 1px solid rgb(0,0,0); border-right: 1px solid rgb(255,255,255); "
          "border-top: 1px solid rgb(0,0,0); border-bottom: 1px solid rgb(255,255,255) }");
  PutLine("-->");
  PutLine("</STYLE>");
  PutLine("</head>");
}

// One row of the outer table spanning both columns: the logo, 200 pixels wide, beside the centred
// title.
void WriteBanner() {
  PutLine("  <tr>");
  PutLine("    <td colspan=\"2\" width=\"100%\" bgcolor=\"#000080\">");
  PutLine("    <table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">");
  PutLine("      <tr>");
  PutLine("        <td valign=\"middle\" align=\"center\" bgcolor=\"#D6E2E9\" class=\"outset\" width=\"200\">");
  Put("        <a href=\"");
  Put(kMakerSite);
  PutLine("\"><img src=\"Orlimar-logo.gif\" width=\"200\" height=\"26\" border=\"0\" alt=\"Orlimar\"></a></td>");
  PutLine("        <td valign=\"middle\" align=\"center\" width=\"100%\"><font color=\"#FFFFFF\"><strong>ISAPI");
  PutLine("        Velkora filter</strong></font></td>");
  PutLine("      </tr>");
  PutLine("    </table>");
  PutLine("    </td>");
  PutLine("  </tr>");
}

}  // namespace

// Opens the outer two-column table and leaves its second row's content cell open; WriteFooter
// closes that cell, its row and the table, so the page content must be written between the two.
void AdminApplication::WriteHeader(CgiCollection&, CgiCollection&, CgiCollection&) {
  WriteHead();
  PutLine("<body bgcolor=\"#FFFFFF\" topmargin=\"0\" leftmargin=\"0\">");
  PutLine("<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">");
  WriteBanner();
  PutLine("  <tr>");
  PutLine("<TD valign=\"top\" width=\"200\" bgcolor=\"#8AADBF\" class=\"outset\">");
  PutLine("<TABLE border=\"0\" width=\"100%\">");
  Put(kMenuRow);
  PutLine("<b>Menu</b><BR> </td></TR>");
  struct MenuEntry {
    const char* action;
    const char* closing;
  };
  // The empty action is no name in actionTable; the registry page is HandleAction's default.
  static const MenuEntry kMenu[] = {
      {"", "\">Registry configuration</a> </td></TR>"},
      {"General", "\">General options</a></td></TR>"},
      {"AddURL", "\">Add URL to parse</a></td></TR>"},
      {"RemoveURL", "\">Remove URL</a></td></TR>"},
  };
  // Each entry is kMenuRow, the link opening with its action, then the entry's own label and row
  // close.
  for (const MenuEntry& entry : kMenu) {
    Put(kMenuRow);
    Put("<a href=\"");
    WriteActionLink(entry.action);
    PutLine(entry.closing);
  }
  PutLine("</TABLE>");
  WriteLoginPanel();
  PutLine("</TD>");
  PutLine("<TD valign=\"top\" bgcolor=\"#F0F0F0\" width=\"100%\">");
}

// Each item takes two rows: the label, then the value in italics below it.
void AdminApplication::WriteLoginPanel() {
  struct LoginRow {
    const char* label;
    const char* variable;
  };
  // The labels pair with the server variables read through LoginVariable.
  static const LoginRow kRows[] = {
      {"\t\t<TD>User</TD>", "AUTH_USER"},
      {"\t\t<TD>NT Account used</TD>", "LOGON_USER"},
      {"\t\t<TD>Computer name</TD>", "COMPUTERNAME"},
      {"\t\t<TD>Authentication type</TD>", "AUTH_TYPE"},
  };
  PutLine("\t<DIV ALIGN=\"CENTER\"><CENTER>");
  PutLine("\t<TABLE BORDER=0 class=\"inset\" WIDTH=\"95%\">");
  PutLine("\t  <TR>");
  PutLine("\t    <TH>Login information</TH>");
  PutLine("\t  </TR>");
  for (const LoginRow& row : kRows) {
    PutLine("\t  <TR>");
    PutLine(row.label);
    PutLine("\t  </TR>");
    PutLine("\t  <TR>");
    Put("\t\t<TD><I>");
    PutHtml(LoginVariable(row.variable));
    PutLine("</I></TD>");
    PutLine("\t  </TR>");
  }
  PutLine("\t  <TR>");
  PutLine("\t\t<TD><HR size=1 color=\"#000000\"></TD>");
  PutLine("\t  </TR>");
  PutLine("\t</TABLE>\t\t");
  PutLine("\t</CENTER></DIV>");
  Put("\t");
}

void AdminApplication::WriteFooter(CgiCollection&, CgiCollection&, CgiCollection&) {
  PutLine("</TD>");
  PutLine("</tr>");
  PutLine("  <tr>");
  Put("    <td width=\"100%\" bgcolor=\"#000080\" align=\"right\" colspan=\"2\"><font color=\"#FFFFFF\">"
      "Copyright &copy; 1998-2026 <a href=\"");
  Put(kMakerSite);
  PutLine("\"><font color=\"#FFFFFF\">Orlimar</font></a>. All rights reserved.</font></td>");
  PutLine("  </tr>");
  PutLine("</table>");
  PutLine("</body>");
  PutLine("</html>");
}
