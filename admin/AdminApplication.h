#pragma once
// The application object of the administration tool: finds the filter's
// configuration file through the registry at start-up, writes every answer
// as one page (banner, menu with login panel, content cell) and hands the
// request's action to its page or form handler.
//
// Form handlers (actions below 200) change the registry or the configuration
// file and report one line in statusMessage; the other actions show a page.

#include <cstdint>

#include "cgi/CgiApplication.h"
#include "config/ConfigFile.h"

class AdminApplication : public CgiApplication {
 public:
  // Reads the registry and loads the configuration (see errorNumber).
  AdminApplication() noexcept;
  ~AdminApplication();

  void HandleAction(std::int32_t action, CgiCollection& form, CgiCollection& query,
                    CgiCollection& cookies) override;
  // Everything before the content cell's content.
  void WriteHeader(CgiCollection& form, CgiCollection& query, CgiCollection& cookies) override;
  // Everything after it.
  void WriteFooter(CgiCollection& form, CgiCollection& query, CgiCollection& cookies) override;
  void WriteLoginPanel();
  void WriteStatus();

  // The start page and its handler: where the configuration file is.
  void ShowRegistryPage();
  void DoConfig(CgiCollection& form);
  // The options of section MAIN.
  void ShowGeneralPage();
  void DoGeneral(CgiCollection& form);
  // The rules of section COMPURLS.
  void ShowRuleForm(CgiCollection& form, CgiCollection& query);
  void DoAddURL(CgiCollection& form, CgiCollection& query);
  void ShowRuleList();
  void DoRemoveURL(CgiCollection& form);
  // A rule's parsing scheme and its options.
  void ShowSchemeOptions(const char* ruleName);
  void DoSchemeOptions(CgiCollection& form);

  // statusMessage becomes message (cut to what fits).
  void SetStatus(const char* message);
  // ready; otherwise the status says the handler cannot change anything.
  bool ReadyForChange();

  static constexpr int kStatusSize = 260;

  bool ready = false;
  ConfigFile* config = nullptr;  // owned
  // 0: none; 1: no configuration location in the registry; 2: the file
  // cannot be loaded.
  std::int32_t errorNumber = 0;
  char statusMessage[kStatusSize] = {};

 private:
  // Section COMPURLS of config, made when the file lacks it (or null when it
  // cannot be).
  ConfigSection* RuleSection(bool create);
  // Saves config; false when the file could not be replaced.
  bool SaveConfig();
  // The scheme 2 list operation of DoSchemeOptions; false when it stopped
  // without a change to save.
  bool EditVariableList(ConfigSection& rule, CgiCollection& form);
};

// The registry key and value that hold the configuration file's path.
extern const char kVelkoraKey[];
extern const char kConfigurationValue[];
