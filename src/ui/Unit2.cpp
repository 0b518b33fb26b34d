#include "ui/Unit2.h"

#include <exception>

#include "profile/ExeDir.h"
#include "ui/RestoreStatement.h"

namespace velkor::ui {

namespace {

constexpr const char* kRestoreDone = "Attach Yapıldı";
constexpr const char* kRestoreFailed = "Hata Oluştu";

}  // namespace

TForm2::TForm2(RestoreView& view, platform::Platform& platform)
    : ADOConnection1(platform.databases.Create()), view_(view), platform_(platform) {
  ADOConnection1->SetTimeouts(kTimeoutSeconds, kTimeoutSeconds);
}

TForm2::~TForm2() = default;

std::string TForm2::ExeDir() { return profile::ExeDirOf(platform_.files.ModulePath()); }

void TForm2::Button1Click() {
  const std::string statement = RestoreStatement(ExeDir());
  try {
    // A connection left open by an earlier press already has this string and is reused.
    if (!ADOConnection1->IsOpen()) {
      ADOConnection1->SetConnectionString(kConnectionString);
      ADOConnection1->Open();
    }
    attach_query_text = statement;
    ADOConnection1->Execute(attach_query_text);
  } catch (const std::exception& error) {
    // The two parts are joined by a carriage return alone, without a line feed.
    view_.ShowInfo(std::string(kRestoreFailed) + "\r" + error.what());
    return;
  }
  // The connection stays open for the next press, whatever the outcome.
  view_.ShowInfo(kRestoreDone);
}

}  // namespace velkor::ui
