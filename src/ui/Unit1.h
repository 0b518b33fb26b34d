// The wizard window's logic: its event handlers, its probes and the fields
// they share. It reaches its controls only through WizardView and the system
// only through the platform interfaces, so it runs the same in the program and
// in tests.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Database.h"
#include "platform/Platform.h"
#include "probes/StepOutcome.h"
#include "profile/Settings.h"
#include "ui/WizardView.h"

namespace velkor::ui {

class Tfrm_SistemBilgileri {
 public:
  Tfrm_SistemBilgileri(WizardView& view, platform::Platform& platform);
  virtual ~Tfrm_SistemBilgileri();

  // Event handlers. An AppError they raise is for the caller (see RunHandler).
  void FormCreate();
  void btn_ileriClick();
  void btn_iptalClick();
  void cxButton1Click();
  void cxButton2Click();
  void cxButton3Click();
  void cxButton4Click();
  void cxButton5Click();
  void cxButton6Click();
  void cxButton7Click();
  void cxButton9Click();
  void cxButton10Click();
  void cxButton11Click();
  void cxButton12Click();
  void cxButton13Click();
  void cxButton14Click();
  void cxButton15Click();
  void Action1Execute();

  // Product registration probes.
  bool ZUVKontrol();
  bool VELKORKontrol();
  bool KAVRISOKontrol();
  void SERVERKontrol(std::string& text);
  void PATHKontrol(std::string& text);
  // Installation files and connection settings.
  bool ExeFileKontrol();
  bool MDFFileKontrol();
  bool LDFFileKontrol();
  void ServerName();
  // SQL Server installation.
  bool SQLServerKontrol();
  // Database connections.
  bool masterKontrol();
  bool AttachKontrol();
  bool saKontrol();
  bool DatabaseUSerKontrol();

  // Windows identification.
  void GetWindowsVersion(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& build,
                         std::uint32_t& platform, std::string& serviceText);
  void GetWindowsInfo(int& kind, int& platformCode, std::string& name, std::string& versionText);
  void GetWindowsLongInfo(std::string& text);
  void GetProductType(bool& isServer, std::string& productType, std::string& suite,
                      std::string& servicePack);

  // Step actions.
  void ZUVSil();
  void VELKORSil();
  void KAVRISOSil();
  void PathSec();
  bool SQLServerKur();

  // The folder of the running wizard, ending with a backslash; computed afresh.
  std::string ExeDir();

  // Row presentations, each writing its row's result field.
  void ShowRow1();
  void ShowRow2();
  void ShowRow3();
  void ShowRow4();
  void ShowRow5();
  void ShowRow6();
  void ShowRow7();
  void ShowRow8();
  void ShowRow9();
  void ShowRow10();
  void ShowRow11();
  void ShowRow12();
  void ShowRow13();

  // Shared state.
  std::string FServerName;
  bool FServerFound = false;
  std::unique_ptr<platform::DbConnection> ADOConnection1;
  static constexpr const char* kAttachQueryText = "EXEC sp_databases";
  // The file name of path_dialog, kept between uses.
  std::string path_dialog_file_name;

  const profile::Settings& settings() const { return settings_; }
  // Runs row `row`'s presentation (1 to 13) and notes that the row now shows
  // a result of this window's checks.
  void PresentRow(int row);
  // Bit n-1 set: row n has shown a result since the window was made.
  std::uint32_t rows_shown() const { return rows_shown_; }

 protected:
  void SetOutcome(Ctl field, const probes::StepOutcome& outcome);
  void SetOutcome(int row, bool good, const probes::StepOutcome& yes,
                  const probes::StepOutcome& no);
  // The slow re-check of rows 10 to 13.
  void SlowRecheck(int row, bool (Tfrm_SistemBilgileri::*probe)());
  bool ConnectWith(const std::string& password, const std::string& login,
                   const std::string& catalog);

  WizardView& view_;
  platform::Platform& platform_;
  profile::Settings settings_;
  // The listing of attach_query, discarded at each call of AttachKontrol.
  std::unique_ptr<platform::RowSet> attach_rows_;
  std::uint32_t rows_shown_ = 0;
};

}  // namespace velkor::ui
