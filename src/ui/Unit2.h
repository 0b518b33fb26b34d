// The restore window's logic: one button that restores the product's database
// over a trusted connection of its own to the local VELKOR instance.
#pragma once
#include <memory>
#include <string>

#include "platform/Database.h"
#include "platform/Platform.h"
#include "ui/RestoreView.h"

namespace velkor::ui {

class TForm2 {
 public:
  static constexpr const char* kConnectionString =
      "Provider=SQLNCLI.1;Integrated Security=SSPI;Persist Security Info=False;"
      "Initial Catalog=master;Data Source=.\\VELKOR";
  // A restore of a large database may take minutes.
  static constexpr int kTimeoutSeconds = 180;

  TForm2(RestoreView& view, platform::Platform& platform);
  ~TForm2();

  void Button1Click();

  // The folder of the running wizard, ending with a backslash; computed afresh.
  std::string ExeDir();

  std::unique_ptr<platform::DbConnection> ADOConnection1;
  // The text of attach_query, set at each press.
  std::string attach_query_text;

 private:
  RestoreView& view_;
  platform::Platform& platform_;
};

}  // namespace velkor::ui
