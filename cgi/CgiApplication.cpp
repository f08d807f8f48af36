/*
 * Carries a request from Run to the program's application object. Run gives stdout a large full
 * buffer, writes the content-type line, then calls WriteHeader, Dispatch and WriteFooter on
 * currentApplication. Dispatch either answers with an image chosen by two reserved query variables
 * or maps the action variable through actionTable to HandleAction. SendResourceImage purges the
 * still-buffered page text and writes straight to file descriptor 1, setting the flag that makes
 * Run skip the footer.
 */
#include "cgi/CgiApplication.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cgi/CgiMain.h"
#include "cgi/CgiParser.h"
#include "cgi/CgiRequest.h"
#include "cgi/HtmlText.h"
#include "objects/Allocation.h"

// Null until an application is constructed; Run returns 0 without writing anything while it is
// still null.
CgiApplication* currentApplication = nullptr;

namespace {

// Reserved query variables, looked up like any other query name; a non-empty number variable takes
// precedence over the name variable.
const char kImageNumberVariable[] = "_$Image$Int$_";
const char kImageNameVariable[] = "_$Image$Str$_";

// Large enough that the content-type line and the page header (a few KB even
// with long environment values) stay in the buffer until an image answer
// drops them.
constexpr std::size_t kTextBufferSize = 1 << 16;

// Lets a text that could not be duplicated behave as the empty text instead of a null pointer.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// write may accept fewer bytes than asked, so the loop resumes after them; an error or a zero-byte
// write ends the answer silently.
void WriteRaw(const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t written = write(STDOUT_FILENO, bytes, length);
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// The formatted text in a new buffer the caller frees with FreeBytes; null on failure.
char* FormatText(const char* format, va_list arguments) {
  // vsnprintf consumes its va_list, so the sizing pass runs on a copy and the second pass still
  // has the arguments; a 407-character result allocates 408 bytes.
  va_list sizing;
  va_copy(sizing, arguments);
  int length = std::vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  if (length < 0) return nullptr;
  char* text = static_cast<char*>(AllocateBytes(static_cast<std::size_t>(length) + 1));
  if (text != nullptr) std::vsnprintf(text, static_cast<std::size_t>(length) + 1, format, arguments);
  return text;
}

}  // namespace

CgiApplication::CgiApplication() noexcept
    : contentType(DuplicateText("text/html")), actionVariable(DuplicateText("Action")) {
  currentApplication = this;
}

CgiApplication::~CgiApplication() {
  FreeBytes(contentType);
  FreeBytes(actionVariable);
}

void CgiApplication::Dispatch(CgiCollection& form, CgiCollection& query, CgiCollection& cookies) {
  CgiVariable& imageNumber = FindVariable(query, kImageNumberVariable);
  // An empty number text falls through to the name variable, while a text that reads as 0, such as
  // abc, ends the request with no output at all.
  if (FirstText(imageNumber)[0] != '\0') {
    std::int32_t number = FirstInteger(imageNumber);
    if (number == 0) return;
    // Only the low 16 bits count: 65537 selects resource 1 and -1 selects 65535.
    SendResourceImage(CgiResourceId{static_cast<std::uint16_t>(number & 0xFFFF), nullptr}, nullptr);
    return;
  }
  const char* imageName = FirstText(FindVariable(query, kImageNameVariable));
  if (imageName[0] != '\0') {
    // The parser decoded the query once; a name is decoded once more.
    char* name = DuplicateText(imageName);
    if (name == nullptr) return;
    // In-place decoding works because decoded text is never longer than its source; LOGO%2541
    // arrives from the parser as LOGO%41 and becomes LOGOA here.
    DecodeUrl(name, name);
    SendResourceImage(CgiResourceId{0, name}, nullptr);
    FreeBytes(name);
    return;
  }
  const char* action = FirstText(FindVariable(query, OrEmpty(actionVariable)));
  // The first matching entry wins, so a duplicated name always gets its earlier number.
  for (const CgiAction* entry = actionTable; entry->name != nullptr; ++entry) {
    if (std::strcmp(entry->name, action) == 0) {
      HandleAction(entry->number, form, query, cookies);
      return;
    }
  }
  HandleAction(-1, form, query, cookies);
}

void CgiApplication::HandleAction(std::int32_t, CgiCollection&, CgiCollection&, CgiCollection&) {}

void CgiApplication::WriteHeader(CgiCollection&, CgiCollection&, CgiCollection&) {}

void CgiApplication::WriteFooter(CgiCollection&, CgiCollection&, CgiCollection&) {}

void CgiApplication::WriteActionLink(const char* action) {
  WriteHtmlText(stdout, std::getenv("SCRIPT_NAME"));
  std::fputc('?', stdout);
  WriteHtmlText(stdout, OrEmpty(actionVariable));
  std::fputc('=', stdout);
  WriteHtmlText(stdout, action);
}

void CgiApplication::WriteActionLinkWith(const char* action, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  char* extra = FormatText(format, arguments);
  va_end(arguments);
  WriteActionLink(action);
  std::fputc('&', stdout);
  WriteHtmlText(stdout, extra);
  FreeBytes(extra);
}

void CgiApplication::SendResourceImage(CgiResourceId resource, const char* module) {
  // The image is the whole answer: what the page wrote so far is dropped.
  __fpurge(stdout);
  imageAnswered = true;
  // A non-null module is never searched, so it always yields the empty image/gif answer.
  const CgiResource* found = module == nullptr ? FindResource(resourceTable, resource) : nullptr;
  if (found == nullptr) {
    static const char kEmptyImage[] = "Content-Type: image/gif\nContent-Length: 0\n\n";
    WriteRaw(kEmptyImage, sizeof kEmptyImage - 1);
    return;
  }
  CgiImageKind kind = ClassifyImage(*found);
  char header[96];
  int length = std::snprintf(header, sizeof header, "Content-Type: image/%s\nContent-Length: %lu\n\n", kind.type,
                             static_cast<unsigned long>(kind.length));
  WriteRaw(header, static_cast<std::size_t>(length));
  WriteRaw(reinterpret_cast<const char*>(found->bytes), kind.length);
}

void CgiApplication::WriteErrorPage(std::int32_t number) {
  const char* message = "Unknown error";
  // The first entry with the number wins; a number absent from errorTable keeps the fallback text.
  for (const CgiError* entry = errorTable; entry->message != nullptr; ++entry) {
    if (entry->number == number) {
      message = entry->message;
      break;
    }
  }
  std::printf("<html><body>An error #%d occured!<br>Error message: %s</body></html>", static_cast<int>(number),
              message);
}

std::int32_t Run(int argc, char** argv, char** envp, CgiCollection& form, CgiCollection& query,
                 CgiCollection& cookies) {
  static char textBuffer[kTextBufferSize];
  // setvbuf has to precede any output on stdout; the full 64 KB buffer keeps the page text
  // unflushed so that an image answer can still purge it.
  std::setvbuf(stdout, textBuffer, _IOFBF, sizeof textBuffer);
  CgiApplication* application = currentApplication;
  if (application == nullptr) return 0;
  application->argumentCount = argc;
  application->arguments = argv;
  application->environment = envp;
  std::printf("Content-Type: %s\n\n", OrEmpty(application->contentType));
  application->WriteHeader(form, query, cookies);
  application->Dispatch(form, query, cookies);
  // After an image answer the footer would follow the image bytes, so it is skipped.
  if (!application->AnsweredWithImage()) application->WriteFooter(form, query, cookies);
  return 0;
}
