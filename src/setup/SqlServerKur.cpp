// The "Kur" button of row 9: installs SQL Server 2005 Express from the setup
// program beside the wizard and reports whether it could be run.
#include "platform/AppError.h"
#include "setup/InstallerCommand.h"
#include "setup/ProcessRunner.h"
#include "ui/Unit1.h"

namespace velkor::ui {

namespace {

constexpr const char* kInstallDone = "Kurulum Başarıyla Yapıldı";
constexpr const char* kInstallFailed = "Kurulum Sırasında Hata Oluştu";

}  // namespace

bool Tfrm_SistemBilgileri::SQLServerKur() {
  try {
    const std::string commandLine =
        setup::InstallerCommandLine(ExeDir(), settings_.SaPassword());
    // The setup program's own exit code is not judged, except -1, which
    // cannot be told apart from a failed start.
    return setup::RunAndWait(platform_.processes, commandLine, setup::kShowNormal) !=
           setup::kNotStarted;
  } catch (const platform::AppError&) {
    return false;
  }
}

void Tfrm_SistemBilgileri::cxButton15Click() {
  // Row 9 is left as it is: the next run shows whether the instance is registered.
  view_.ShowInfo(SQLServerKur() ? kInstallDone : kInstallFailed);
}

}  // namespace velkor::ui
