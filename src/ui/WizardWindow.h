// The wizard window's logic: the run behind the Start button, the buttons
// beside the rows and the system information panel, with the state they share
// (the SQL Server host from the connection settings and the one database
// connection). It reaches its controls only through WizardView and the system
// only through the platform interfaces, so it runs the same in the program,
// in the unattended check and in tests.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "probes/DatabaseProbes.h"
#include "probes/FileProbes.h"
#include "probes/ServerSide.h"
#include "profile/ProductProfile.h"
#include "profile/Settings.h"
#include "ui/ResultRows.h"
#include "ui/WizardView.h"

namespace velkor::ui {

class WizardWindow {
 public:
  WizardWindow(WizardView& view, platform::Platform& platform);
  ~WizardWindow();
  WizardWindow(const WizardWindow&) = delete;
  WizardWindow& operator=(const WizardWindow&) = delete;

  // Events of the window. An error they raise is for the caller, which shows
  // it in the default error report (see RunHandler).
  // Fills the system information panel; each value is asked afresh.
  void OnCreate();
  // A button was pressed: Start, Close or a row's button. Buttons without an
  // action do nothing.
  void OnPress(Ctl button);
  // The hidden shortcut: shows the restore window modally.
  void OnRestoreShortcut();

  // The run behind the Start button: every checked row in step order, with
  // the window's pending events processed between two rows.
  void RunAllChecks();
  // Runs the check of `row` and shows its outcome in the row's field.
  void PresentRow(int row);

  // The actions of the buttons beside the rows.
  // After confirmation, deletes the key with everything under it and says
  // so, or shows `failed_message` with why when the key is still there.
  void DeleteKeyAfterConfirmation(const profile::RegKeyName& key, const char* done_message,
                                  const char* failed_message);
  // Creates the ZUV key with the server flag set, or sets the flag.
  void CreateServerKey();
  // Creates the VELKOR key, without values.
  void CreateProductKey();
  // Switches the server flag between "1" and "0".
  void SwitchServerFlag();
  // Records the folder of a chosen program as the installation folder,
  // showing it in `row` first.
  void ChooseInstallFolder(int row);
  // Empties the row's field, shows that, pauses and runs its check again.
  void SlowRecheck(int row);
  // Installs SQL Server Express from the setup program beside the wizard.
  void InstallSqlServer();
  // A repair the system refused for want of rights: says what failed and
  // why, and what to do. A wizard that is not elevated offers to start again
  // elevated, with the same arguments, and closes when that one started.
  void ReportRefusal(const std::string& failure, const std::string& why);
  // The same with the whole text of the box given (it says what failed and why).
  void OfferElevation(const std::string& text);

  // On the server: the line that says whether clients can connect (the
  // whole "Clients:" line as its tip), and "İstemcilere aç" beside it when
  // they cannot and something here can be changed for them. Hidden on other
  // machines, and during a run.
  void ShowClientsVerdict();
  void HideClientsVerdict();
  // "İstemcilere aç": looks at the server afresh, lists in one box exactly
  // what will change, and on Yes changes it (the window painted meanwhile),
  // looks again and says what each change did. A change refused for want of
  // rights goes through the offer to restart as administrator.
  void OpenToClients();

  // What the rows' checks and presentations use.
  platform::Platform& platform() { return platform_; }
  const profile::Settings& settings() const { return settings_; }
  // The folder of the running wizard, ending with a backslash; computed afresh.
  std::string ExeDir();
  probes::ProductDatabase& database() { return database_; }
  // Reads the connection settings afresh and keeps the host they name for
  // the connecting checks.
  const probes::ConnectionServer& ReadConnectionServer();
  const probes::ConnectionServer& connection_server() const { return connection_server_; }
  // Connects the one database connection as `login` to the kept host. In a
  // run, a row takes the connection the run began opening ahead for it.
  // When the settings file named no host, a failure says why it named none.
  probes::Finding Connect(probes::Login login);
  // The instance seen from this machine when it is the server (read only),
  // looked at once a run or re-check: in a run beside the logins, from the
  // first connecting row on; the window stays painted meanwhile.
  const probes::ServerSideLook& ServerSide();
  // Whether clients can reach the instance, as the last run found it; not
  // present when this machine is not the server.
  const probes::ClientsReach& clients() const { return clients_; }
  // Starts the instance's stopped service after the user's Yes, waits for
  // it, and says what went wrong; true when it runs.
  bool StartInstanceService();
  // Whether the product database is listed over the connection as it stands.
  probes::Finding ProductDatabaseListed();
  // Writing a row's field or turning it white clears its reason.
  void ShowText(int row, const std::string& text);
  void ShowColor(int row, Color color);
  void ShowOutcome(int row, const StepOutcome& outcome);
  std::string RowText(int row);
  // Keeps why the row failed beside its field and shows it as the field's
  // tip (one line, written as profile::VisibleText writes it); every password
  // of the settings is taken out first. `cause`: the reason's stable code,
  // for the rows that have one (empty for the others).
  void Explain(int row, const std::string& reason, const std::string& cause = {});
  // Why the row failed, as its check found it; empty for a row that passed,
  // was written since, or never failed.
  std::string Reason(int row) const;
  // The reasons of the rows that have one, by row number.
  const std::map<int, std::string>& reasons() const { return reasons_; }
  // The stable code of a row's reason, where it has one (connecting rows).
  std::string Cause(int row) const;
  const std::map<int, std::string>& causes() const { return causes_; }

  // Bit n-1 set: row n has shown a result of a check since the window was made.
  std::uint32_t rows_shown() const { return rows_shown_; }
  // The file last chosen in the installation folder dialog, kept between uses.
  const std::string& chosen_file() const { return chosen_file_; }

 private:
  WizardView& view_;
  platform::Platform& platform_;
  profile::Settings settings_;
  probes::ConnectionServer connection_server_;
  probes::ProductDatabase database_;
  std::string chosen_file_;
  std::uint32_t rows_shown_ = 0;
  std::map<int, std::string> reasons_;
  std::map<int, std::string> causes_;
  std::optional<probes::ServerSideLook> server_side_;
  // The look at the server while it runs on a thread of its own, beside a
  // run's logins; taken by ServerSide.
  struct LookAhead;
  std::shared_ptr<LookAhead> look_ahead_;
  // Starts the look at the server on a thread of its own when the settings
  // the rows read (and the server flag) make this machine the server;
  // otherwise only notes that it is not.
  void StartLookAhead();
  // Forgets the look taken, and one still running (which ends by itself).
  void ForgetServerSide();
  // Looks at this machine afresh as the server, on this thread, and keeps it.
  probes::ServerSideLook LookAtThisServer();
  // Whether row 4 would read "Server"; a flag of the wrong type marks none.
  bool ServerFlagged();
  probes::ClientsReach clients_;
  bool verdict_shown_ = false;
  // True only while the run itself presents a row, so that a row button
  // pressed between two rows connects as it always does.
  bool taking_ahead_ = false;
};

}  // namespace velkor::ui
