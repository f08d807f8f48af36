#pragma once
// The skeleton of a CGI program: one static application object, an action
// table and an error table supplied by the program. Run writes the
// content-type line, then asks the application for the page header, the work
// of the request (Dispatch) and the footer.
//
// Two output channels: the text channel is stdout, fully buffered; the raw
// channel is file descriptor 1, written directly and only by
// SendResourceImage. An image answer replaces the page: the buffered text is
// dropped and nothing of the page follows it.

#include <cstdint>

#include "cgi/CgiResource.h"

class CgiCollection;

struct CgiAction {
  const char* name;  // null ends the table
  std::int32_t number;
};

struct CgiError {
  const char* message;  // null ends the table
  std::int32_t number;
};

// Supplied by the program.
extern const CgiAction actionTable[];
extern const CgiError errorTable[];

class CgiApplication {
 public:
  // Makes this object currentApplication. The texts are private copies; a copy
  // that cannot be made reads as the empty text.
  CgiApplication() noexcept;
  // Not virtual: the one application object is static and never deleted
  // through this class.
  ~CgiApplication();
  CgiApplication(const CgiApplication&) = delete;
  CgiApplication& operator=(const CgiApplication&) = delete;

  // Virtual operations in table order.

  // An image request goes to SendResourceImage; otherwise the query variable
  // named by actionVariable is looked up in actionTable (case-sensitive) and
  // its number, or -1, handed to HandleAction. Only the query is consulted.
  virtual void Dispatch(CgiCollection& form, CgiCollection& query, CgiCollection& cookies);
  virtual void HandleAction(std::int32_t action, CgiCollection& form, CgiCollection& query,
                            CgiCollection& cookies);
  virtual void WriteHeader(CgiCollection& form, CgiCollection& query, CgiCollection& cookies);
  virtual void WriteFooter(CgiCollection& form, CgiCollection& query, CgiCollection& cookies);

  // SCRIPT_NAME "?" actionVariable "=" action on the text channel, HTML-escaped,
  // without a line end.
  void WriteActionLink(const char* action);
  // The same followed by "&" and the formatted extra text (escaped, any length).
  void WriteActionLinkWith(const char* action, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
  // The image answer for a resource of this program's resourceTable; module
  // names another file to search, which this platform does not offer (null is
  // the program itself). A missing resource answers an empty image/gif.
  void SendResourceImage(CgiResourceId resource, const char* module);
  // The small error document of errorTable's entry for number.
  void WriteErrorPage(std::int32_t number);

  // True once SendResourceImage answered; Run then writes nothing more.
  bool AnsweredWithImage() const { return imageAnswered; }

  std::int32_t argumentCount = 0;
  char** arguments = nullptr;
  char** environment = nullptr;
  char* contentType;     // owned
  char* actionVariable;  // owned

 private:
  bool imageAnswered = false;
};

// The application object under construction or in use; set by every
// constructor.
extern CgiApplication* currentApplication;
