#pragma once
// Support for the tests that run the built VelkoraConfig as a web server does:
// a scratch registry stand-in and configuration folder per case, requests as
// Apache builds them, and the pages the tool is expected to answer with.

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cgi/CgiProgramRunner.h"
#include "config/ConfigFile.h"
#include "config/ConfigTestSupport.h"
#include "platform/Registry.h"
#include "platform/ScratchRegistry.h"

namespace admin_test {

using cgi_test::CgiAnswer;

inline constexpr char kScript[] = "/cgi-bin/VelkoraConfig";
inline constexpr char kRegistryValue[] = "HKEY_LOCAL_MACHINE/Software/Quillan soft/Velkora/Configuration file";

// A configuration as the tool writes it, so that a save that changes nothing
// leaves the same bytes.
inline constexpr char kRules[] =
    "{ MAIN:\n"
    "    (int)Disable=0\n"
    "    (string)Log=/var/log/velkora.log\n"
    "    (int)MatchURLExactly=1\n"
    "} MAIN;\n"
    "{ COMPURLS:\n"
    "    { myhost/shop:\n"
    "        (string)Script=/scripts/shop.asp\n"
    "        (int)Scheme=1\n"
    "        (int)MatchURLExactly=0\n"
    "    } myhost/shop;\n"
    "    { myhost|81/catalog:\n"
    "        (string)Script=/scripts/list.asp\n"
    "        (int)Scheme=3\n"
    "        (int)MatchURLExactly=2\n"
    "        (string)SubURLVar=path\n"
    "    } myhost|81/catalog;\n"
    "    { lists:\n"
    "        (string)Script=/l.asp\n"
    "        (int)Scheme=2\n"
    "        (int)MatchURLExactly=1\n"
    "        (string)Vars=a\n"
    "        (string)Vars=b\n"
    "        (string)Vars=c\n"
    "    } lists;\n"
    "} COMPURLS;\n";

inline constexpr char kEmptyConfig[] = "{ MAIN:\n} MAIN;\n{ COMPURLS:\n} COMPURLS;\n";

// Markup, quotes and ampersands, one already escaped, so that a double escape shows.
inline constexpr char kHostile[] = "<i>\"q\"&amp;'</i>";
inline constexpr char kHostileEscaped[] = "&lt;i&gt;&quot;q&quot;&amp;amp;'&lt;/i&gt;";

inline std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// As a browser encodes a form: letters and digits as they are, space as "+",
// everything else as %XX.
inline std::string FormEncoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

inline std::string FormBody(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += FormEncoded(name) + "=" + FormEncoded(value);
  }
  return body;
}

inline std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

inline std::string HtmlUnescaped(std::string text) {
  const std::pair<const char*, const char*> references[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [reference, character] : references) {
      if (text.compare(i, std::strlen(reference), reference) == 0) {
        out += character;
        i += std::strlen(reference);
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

inline std::string HostName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// The login panel's four values as they stand on the page.
struct Login {
  std::string user;
  std::string account;
  std::string computer = Escaped(HostName());
  std::string type;
};

// Bytes of the frame that the tool chooses: the banner row with the logo and
// the title, the opening of the second row, and the footer's cell.
inline constexpr char kBanner[] =
    "  <tr>\n"
    "    <td colspan=\"2\" width=\"100%\" bgcolor=\"#000080\">\n"
    "    <table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">\n"
    "      <tr>\n"
    "        <td valign=\"middle\" align=\"center\" bgcolor=\"#D6E2E9\" class=\"outset\" width=\"200\">\n"
    "        <a href=\"https://orlimar.example/\"><img src=\"Orlimar-logo.gif\" width=\"200\" height=\"26\" "
    "border=\"0\" alt=\"Orlimar\"></a></td>\n"
    "        <td valign=\"middle\" align=\"center\" width=\"100%\"><font color=\"#FFFFFF\"><strong>ISAPI\n"
    "        Velkora filter</strong></font></td>\n"
    "      </tr>\n"
    "    </table>\n"
    "    </td>\n"
    "  </tr>\n"
    "  <tr>\n";
inline constexpr char kFooterCell[] =
    "    <td width=\"100%\" bgcolor=\"#000080\" align=\"right\" colspan=\"2\"><font color=\"#FFFFFF\">"
    "Copyright &copy; 1998-2026 <a href=\"https://orlimar.example/\"><font color=\"#FFFFFF\">Orlimar</font></a>. "
    "All rights reserved.</font></td>\n";

inline std::string LoginPanel(const Login& login) {
  std::string panel =
      "\t<DIV ALIGN=\"CENTER\"><CENTER>\n"
      "\t<TABLE BORDER=0 class=\"inset\" WIDTH=\"95%\">\n"
      "\t  <TR>\n\t    <TH>Login information</TH>\n\t  </TR>\n";
  const std::pair<const char*, const std::string*> rows[] = {{"User", &login.user},
                                                             {"NT Account used", &login.account},
                                                             {"Computer name", &login.computer},
                                                             {"Authentication type", &login.type}};
  for (const auto& [label, value] : rows) {
    panel += std::string("\t  <TR>\n\t\t<TD>") + label + "</TD>\n\t  </TR>\n";
    panel += "\t  <TR>\n\t\t<TD><I>" + *value + "</I></TD>\n\t  </TR>\n";
  }
  panel +=
      "\t  <TR>\n\t\t<TD><HR size=1 color=\"#000000\"></TD>\n\t  </TR>\n"
      "\t</TABLE>\t\t\n"
      "\t</CENTER></DIV>\n"
      "\t";
  return panel;
}

// The whole answer of a page request: content-type line, frame and content.
// script is SCRIPT_NAME as it stands on the page.
inline std::string Page(const std::string& content, const Login& login = Login(),
                        const std::string& script = kScript) {
  const std::string row = "<tr><td bgcolor=\"#F0F0F0\" nowrap class=\"inset\"> ";
  return std::string("Content-Type: text/html\n\n") +
         "<html>\n<head>\n<title>ISAPI Velkora filter</title>\n<STYLE>\n<!--\n"
         "body { font-family: Arial; font-size: 10pt }\n"
         "td { font-family: Arial; font-size: 10pt }\n"
         "H1 { font-family: Arial; font-size: 16pt }\n"
         "H2 { font-family: Arial; font-size: 14pt }\n"
         "H3 { font-family: Arial; font-size: 12pt }\n"
         ".outset { border-left: 1px solid rgb(255,255,255); border-right: 1px solid rgb(0,0,0); "
         "border-top: 1px solid rgb(255,255,255); border-bottom: 1px solid rgb(0,0,0) }\n"
         ".inset { border-left: 1px solid rgb(0,0,0); border-right: 1px solid rgb(255,255,255); "
         "border-top: 1px solid rgb(0,0,0); border-bottom: 1px solid rgb(255,255,255) }\n"
         "-->\n</STYLE>\n</head>\n"
         "<body bgcolor=\"#FFFFFF\" topmargin=\"0\" leftmargin=\"0\">\n"
         "<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">\n" +
         kBanner + "<TD valign=\"top\" width=\"200\" bgcolor=\"#8AADBF\" class=\"outset\">\n" +
         "<TABLE border=\"0\" width=\"100%\">\n" + row + "<b>Menu</b><BR> </td></TR>\n" + row + "<a href=\"" + script +
         "?Action=\">Registry configuration</a> </td></TR>\n" + row + "<a href=\"" + script +
         "?Action=General\">General options</a></td></TR>\n" + row + "<a href=\"" + script +
         "?Action=AddURL\">Add URL to parse</a></td></TR>\n" + row + "<a href=\"" + script +
         "?Action=RemoveURL\">Remove URL</a></td></TR>\n" + "</TABLE>\n" + LoginPanel(login) + "</TD>\n" +
         "<TD valign=\"top\" bgcolor=\"#F0F0F0\" width=\"100%\">\n" + content + "</TD>\n</tr>\n  <tr>\n" +
         kFooterCell + "  </tr>\n</table>\n</body>\n</html>\n";
}

inline constexpr char kImageAnswer[] = "Content-Type: image/gif\nContent-Length: 0\n\n";

inline std::string ErrorDocument(int number) {
  const char* message = number == 1
                            ? "No registry configuration available! Run Registry configuration from the menu."
                            : "The specifiled CFG file can't be loaded.";
  return "<html><body>An error #" + std::to_string(number) + " occured!<br>Error message: " + message +
         "</body></html>";
}

// The third line of the start page's warning, whose wording the tool chooses.
inline constexpr char kWarningThirdLine[] =
    "configuration file). Look at the left side for logon information - if there is no";

// path as it stands on the page.
inline std::string RegistryPage(const std::string& path) {
  return std::string(
             "This is main administration tool for ISAPI Velkora filter.<BR>\n"
             "The filter uses text file for storing its configuration options.<br>\n"
             "Location of the configuration file was specified in the Windows NT registry:<BR>\n"
             "\\HKEY_LOCAL_MACHINE\\Software\\Quillan soft\\Velkora<BR>\n"
             "string value: Configuration file<BR>\n"
             "Look in the product documentation for more information.\n"
             "You can configure these parameters here:\n"
             "<form method=\"POST\" action=\"") +
         kScript +
         "?Action=DoConfig\">\n"
         "\t<p>Configuration file:\n"
         "\t\t<input type=\"text\" name=\"Config\" size=\"40\" value=\"" +
         path +
         "\">\n"
         "\t</p>\n"
         "\t<p><input type=\"submit\" value=\"Submit\" name=\"B1\"></p>\n"
         "</form>\n"
         "<P><FONT COLOR=\"#C00000\">\n"
         "<B>Warning!</B>This tool must be executed with administrative rights by the WEB server.\n"
         "If you are running it with less permissions it will not be able to update the registry (change the\n" +
         kWarningThirdLine +
         "\n"
         "user information or username is a non-administrative account - please use MMC to configure Web server to "
         "ask for authentication\n"
         "when running the CGI.\n"
         "</FONT></P>\n";
}

// Around each checkbox line: a tab before, one more line end and a tab after,
// which only shape the page's source.
inline constexpr char kBeforeCheckbox[] = "\t";
inline constexpr char kAfterCheckbox[] = "\n\t";

// log as it stands on the page.
inline std::string GeneralPage(bool disable, bool exact, const std::string& log) {
  return std::string("<p><b>General options:</b></p>\n<form method=\"POST\" action=\"") + kScript +
         "?Action=DoGeneral\">\n"
         "  <p>\n" +
         kBeforeCheckbox + "\t\t<input type=\"checkbox\" name=\"Disable\" value=\"ON\"" + (disable ? " checked" : "") +
         ">\n" + kAfterCheckbox +
         "\tDisable filter (filter will not make any modification on the URL)\n"
         "  </p>\n"
         "  <p>\n" +
         kBeforeCheckbox + "\t\t<input type=\"checkbox\" name=\"Exact\" value=\"1\"" + (exact ? " checked" : "") +
         ">\n" + kAfterCheckbox +
         "\tMatch URLs exactly.<BR>\n"
         "\t<I>\n"
         "\t\tThis is the default policy - local policy for every URL configured in the filter overrides this "
         "one.<BR>\n"
         "\t</I>\n"
         "  </p>\n"
         "  <p>Log file (leave it empty to disable logging): \n"
         "\t<input type=\"text\" name=\"LogFile\" size=\"47\"\n"
         "\t\tvalue=\"" +
         log +
         "\"\n"
         "\t>\n"
         "  </p>\n"
         "  <p><input type=\"submit\" value=\"Submit\" name=\"B1\"></p>\n"
         "</form>";
}

// The sample host of the help line under the URL field, as the tool chooses it.
inline constexpr char kSampleHost[] = "www.example.com";

// The rule form; every text as it stands on the page. scheme 0 marks neither
// scheme button.
struct RuleForm {
  std::string address = std::string(kScript) + "?Action=DoAddURL&OldURL=";
  std::string url;
  std::string port = "80";
  std::string script;
  int scheme = 1;
  int exact = 0;
};

inline std::string RuleFormPage(const RuleForm& form) {
  auto checked = [](bool on) { return std::string(on ? "CHECKED" : ""); };
  return "<p><b>URL options:</b></p>\n<form method=\"POST\" action=\"" + form.address +
         "\">\n"
         "  <p><B>Constant URL part:</B>\n"
         "\t<input type=\"text\" name=\"URL\" size=\"47\" value=\"" +
         form.url +
         "\">\n"
         "\t<br>That is the beggining of the URL you want to parse (without HTTP port). That part is not changed, it "
         "is used as \n"
         "\tidentification for the parsing operation.<BR>\n"
         "\tSample value: <I>" +
         kSampleHost +
         "/keyword_of_your_choice</I>\n"
         "\t<BR>\n"
         "\t<B>Server port:</B>\n"
         "\t<input type=\"text\" name=\"PORT\" size=\"47\" value=\"" +
         form.port +
         "\"><BR>If empty string is present for server port rule will be applied\n"
         "\tto default HTTP server port - 80. If port present - rule will apply to site responding on the port "
         "specified.\n"
         "  </p>\n"
         "  <p><B>Script:</B>\n"
         "\t<input type=\"text\" name=\"Script\" size=\"47\" value=\"" +
         form.script +
         "\">\n"
         "\t<br>Type here the location (without hostname) and name of the script that will be called to process "
         "the\n"
         "\tvariables from the parsed URL.<BR>\n"
         "\tSample value: <I>/scripts/myscript.asp</I>\n"
         "  </p>\n"
         "  <p><B>Parsing scheme:</B><br>\n"
         "\t<input type=\"radio\" name=\"Scheme\" value=\"1\" " +
         checked(form.scheme == 1) +
         ">Scheme 1\n"
         "\t&nbsp;<input type=\"radio\" name=\"Scheme\" value=\"3\" " +
         checked(form.scheme == 3) +
         ">Scheme 3&nbsp;&nbsp;\n"
         "\t<input type=\"submit\" value=\">>\" name=\"B1\"></p>  \n"
         "\t<p>\n"
         "\tMatch URLs: \n"
         "\t\t<input type=\"radio\" name=\"Exact\" value=\"0\" " +
         checked(form.exact == 0) +
         ">Use default policy\n"
         "\t\t<input type=\"radio\" name=\"Exact\" value=\"1\" " +
         checked(form.exact == 1) +
         ">Exactly\n"
         "\t\t<input type=\"radio\" name=\"Exact\" value=\"2\" " +
         checked(form.exact == 2) +
         ">Partialy\n"
         "\t</p>\n"
         "</form>\n"
         "\t";
}

// names as they stand on the page.
inline std::string RuleListPage(const std::vector<std::string>& names) {
  std::string page = std::string(
                         "\t<p><b>List of URLs handled by the filter:</b></p>\n"
                         "\t<form method=\"POST\" action=\"") +
                     kScript + "?Action=DoRemoveURL\">\n\t<p><select name=\"URLList\" size=\"8\">\n\t";
  for (std::size_t i = 0; i < names.size(); ++i) {
    page += "<option value=\"" + names[i] + "\" " + (i == 0 ? "selected" : "") + ">\n\t\t\t" + names[i] +
            "\n\t\t</option>";
  }
  page += "\t</select>\n\t";
  if (!names.empty()) {
    page += std::string("\n\t&nbsp;<input type=\"submit\" name=\"B1\" value=\"Remove\"> ") +
            "<input type=\"submit\" name=\"B2\" value=\"Edit\" formaction=\"" + kScript +
            "?Action=AddURL&amp;URL=GetSelected\">";
  }
  return page + "\n\t</p>\n\t</form>\n";
}

// name and subUrlVar as they stand on the page.
inline std::string SchemePage(int scheme, const std::string& name = "", const std::string& subUrlVar = "") {
  std::string number = std::to_string(scheme);
  std::string page = "<p><b>Options for scheme " + number + ":</b></p>\n<img src=\"scheme" + number +
                     ".gif\" border=\"0\">\n";
  if (scheme == 1) page += "\t<p> There are no options for Scheme 1. </p>\n\t";
  if (scheme == 3) {
    page += std::string("\t    <form method=\"POST\" action=\"") + kScript +
            "?Action=DoSchemeOptions\">\t\n"
            "\t\t\t<input type=\"hidden\" name=\"URL\" value=\"" +
            name +
            "\">\n"
            "\t\t\tVariable name:&nbsp;\n"
            "\t\t\t<input type=\"text\" name=\"VarName\" size=\"47\" \n"
            "\t\t\t\tvalue=\"" +
            subUrlVar +
            "\"><br>\n"
            "\t\t\t<input type=\"submit\" name=\"B1\" value=\"Submit\">\n"
            "\t\t</form>\n"
            "\t";
  }
  return page;
}

// One request as Apache hands it to a CGI program.
struct Request {
  std::string query;
  bool hasQuery = true;
  std::string body;
  std::vector<std::string> environment;  // extra "NAME=value" entries
  bool post = false;                     // also when the body is not empty
};

// A registry stand-in and a folder for configuration files, both removed at the end.
class AdminWorld {
 public:
  AdminWorld() : configPath(folder.File("velkora.cfg")), store(registry.folder) {}

  // Writes the configuration file and points the registry at it.
  void UseConfig(const std::string& text) {
    config_test::WriteFile(configPath, text);
    SetRegistry(configPath);
  }
  void SetRegistry(const std::string& path) const { registry.Put(kRegistryValue, path); }

  // The registry value as the filter would read it; "<absent>" when it is missing.
  std::string RegistryText() const {
    setenv("VELKORA_REGISTRY", store.c_str(), 1);
    std::string text = "<absent>";
    RegistryHandle key = RegistryOpenKey(HKEY_LOCAL_MACHINE, "Software\\Quillan soft\\Velkora", false);
    if (key == registryNoKey) return text;
    std::size_t size = RegistryValueSize(key, "Configuration File");
    if (size > 0) {
      std::string buffer(size, '\0');
      if (RegistryReadValue(key, "Configuration File", buffer.data(), size) == size) text = buffer.substr(0, size - 1);
    }
    RegistryCloseKey(key);
    return text;
  }

  std::string ConfigText() const { return config_test::ReadFile(configPath); }

  CgiAnswer Run(const Request& request) const {
    std::vector<std::string> environment = {
        "GATEWAY_INTERFACE=CGI/1.1", "SERVER_PROTOCOL=HTTP/1.1",      "SERVER_SOFTWARE=Apache",
        "SERVER_NAME=localhost",     "SERVER_PORT=8080",              "REMOTE_ADDR=127.0.0.1",
        "PATH=/usr/bin:/bin",        std::string("SCRIPT_NAME=") + kScript,
        "VELKORA_REGISTRY=" + store,
    };
    if (request.hasQuery) environment.push_back("QUERY_STRING=" + request.query);
    if (!request.post && request.body.empty()) {
      environment.push_back("REQUEST_METHOD=GET");
    } else {
      environment.push_back("REQUEST_METHOD=POST");
      environment.push_back("CONTENT_TYPE=application/x-www-form-urlencoded");
      environment.push_back("CONTENT_LENGTH=" + std::to_string(request.body.size()));
    }
    // Later entries of the same name replace earlier ones, as a server sets each once.
    for (const std::string& entry : request.environment) {
      std::string name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (std::string& existing : environment) {
        if (!name.empty() && existing.compare(0, name.size(), name) == 0) {
          existing = entry;
          replaced = true;
        }
      }
      if (!replaced) environment.push_back(entry);
    }
    return cgi_test::RunCgiProgram(VELKORA_CONFIG_PATH, environment, request.body);
  }
  CgiAnswer Get(const std::string& query) const { return Run({query, true, "", {}}); }
  CgiAnswer Post(const std::string& query, const Fields& fields) const {
    return Run({query, true, FormBody(fields), {}, true});
  }

  ScratchRegistry registry;
  config_test::ScratchDirectory folder;
  std::string configPath;
  std::string store;  // VELKORA_REGISTRY as the program gets it
};

// How a case's world starts.
enum class Start {
  ready,            // the registry names a file holding kRules
  noStore,          // no registry stand-in at all
  keyWithoutValue,  // the key exists, the value does not
  missingFile,      // the value names a file that does not exist
  emptyPath,        // the value is empty text
  brokenStore,      // the store lies below a plain file, so no key can be made
  valueIsFolder,    // a folder stands where the value would be written
};

inline void Prepare(AdminWorld& world, Start start) {
  switch (start) {
    case Start::ready: world.UseConfig(kRules); break;
    case Start::noStore: break;
    case Start::keyWithoutValue:
      world.registry.Put("HKEY_LOCAL_MACHINE/Software/Quillan soft/Velkora/Other", "x");
      break;
    case Start::missingFile: world.SetRegistry(world.folder.File("missing.cfg")); break;
    case Start::emptyPath: world.SetRegistry(""); break;
    case Start::brokenStore:
      config_test::WriteFile(world.folder.File("plain"), "");
      world.store = world.folder.File("plain/store");
      break;
    case Start::valueIsFolder: world.registry.Put(std::string(kRegistryValue) + "/x", "x"); break;
  }
}

// A path whose file can be read but never replaced: the temporary file that a
// save writes beside it would need a name longer than the file system allows.
inline std::string UnreplaceablePath(const AdminWorld& world) { return world.folder.File(std::string(250, 'c')); }

// The loaded file described one line per item (config/ConfigTestSupport.h), or
// "<not loaded>".
inline std::string Tree(const std::string& path) {
  ConfigFile file(path.c_str(), 1);
  if (file.Load() == 0) return "<not loaded>";
  return config_test::Describe(file);
}

// One section of the loaded file, by a path of names from the root.
inline std::string SectionTree(const std::string& path, const std::vector<std::string>& names) {
  ConfigFile file(path.c_str(), 1);
  if (file.Load() == 0) return "<not loaded>";
  const ConfigSection* section = &file;
  for (const std::string& name : names) section = section->SectionByName(name.c_str());
  if (section->IsAbsent()) return "<absent>";
  return config_test::Describe(*section);
}

inline std::string RuleTree(const std::string& path, const std::string& name) {
  return SectionTree(path, {"COMPURLS", name});
}

// Names of the rules in file order, joined by "|".
inline std::string RuleNames(const std::string& path) {
  ConfigFile file(path.c_str(), 1);
  if (file.Load() == 0) return "<not loaded>";
  const ConfigSection* rules = file.SectionByName("COMPURLS");
  std::string names;
  for (std::int32_t position = 1; position <= rules->Count(); ++position) {
    const ConfigSection* rule = rules->SectionAt(position);
    if (rule->IsAbsent()) continue;
    if (!names.empty()) names += "|";
    names += rule->GetName() != nullptr ? rule->GetName() : "<unnamed>";
  }
  return names;
}

}  // namespace admin_test
