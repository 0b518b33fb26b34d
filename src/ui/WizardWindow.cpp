#include "ui/WizardWindow.h"

#include "platform/SettingsFile.h"
#include "probes/RegistrationProbes.h"
#include "profile/ExeDir.h"
#include "profile/Messages.h"
#include "profile/Text.h"

namespace velkor::ui {

WizardWindow::WizardWindow(WizardView& view, platform::Platform& platform)
    : view_(view), platform_(platform), database_(platform.databases, platform.threads, platform.network) {
  settings_ = platform::LoadSettings(platform_.files, ExeDir());
}

std::string WizardWindow::ExeDir() { return profile::ExeDirOf(platform_.files.ModulePath()); }

void WizardWindow::OnPress(Ctl button) {
  if (button == Ctl::StartButton) return RunAllChecks();
  if (button == Ctl::CloseButton) return view_.CloseWindow();
  if (button == Ctl::OpenToClientsButton) return OpenToClients();
  const int row = RowOf(button);
  const int index = ButtonIndexOf(button);
  if (row < 1 || row > static_cast<int>(ResultRows().size()) || index == 0) return;
  const RowButtonSpec& spec = RowSpec(row).buttons[index - 1];
  if (spec.action) spec.action(*this, row);
}

void WizardWindow::OnRestoreShortcut() { view_.ShowRestoreWindowModal(); }

void WizardWindow::RunAllChecks() {
  view_.SetVisible(Ctl::BusyText, true);
  view_.SetVisible(Ctl::StartButton, false);
  view_.SetVisible(Ctl::CloseButton, false);
  // Connections opened ahead and not taken are given up when the run ends,
  // however it ends.
  struct AheadOfTheRun {
    probes::ProductDatabase& database;
    ~AheadOfTheRun() { database.DropAhead(); }
  } ahead{database_};
  HideClientsVerdict();
  ForgetServerSide();
  clients_ = {};
  bool opened_ahead = false;
  const int last = LastCheckedRow();
  const auto& rows = ResultRows();
  for (auto row = rows.begin(); row != rows.end(); ++row) {
    if (row->kind == RowKind::Hidden) continue;
    view_.CheckingRow(row->number);
    if (row->login && !opened_ahead) {
      // On the server, its own services and settings are looked at beside
      // the logins, from the settings the rows read, so that the look costs
      // the run nothing.
      StartLookAhead();
      // The first connecting row starts every connection of the run, so that
      // a server that does not answer costs one time-out, not one a row.
      std::vector<std::string> strings;
      for (auto later = row; later != rows.end(); ++later) {
        if (later->login)
          strings.push_back(probes::ConnectionStringFor(*later->login, settings_,
                                                        connection_server_.name));
      }
      database_.OpenAhead(strings);
      opened_ahead = true;
    }
    {
      taking_ahead_ = true;
      struct Taking {
        bool& flag;
        ~Taking() { flag = false; }
      } taking{taking_ahead_};
      PresentRow(row->number);
    }
    // Between rows the window repaints and handles queued input; an error
    // raised by a row leaves the window in its running state.
    if (row->number < last) view_.ProcessMessages();
  }
  // On the server, whether clients reach the instance, even when every row passed.
  clients_ = probes::ClientsReachOf(ServerSide());
  ShowClientsVerdict();
  view_.SetVisible(Ctl::BusyText, false);
  view_.SetVisible(Ctl::StartButton, true);
  view_.SetVisible(Ctl::CloseButton, true);
}

void WizardWindow::PresentRow(int row) {
  const ResultRow& spec = RowSpec(row);
  if (spec.present) {
    spec.present(*this, row);
  } else if (spec.login || spec.check) {
    const probes::Finding found = spec.login ? Connect(*spec.login) : spec.check(*this);
    ShowOutcome(row, found.ok ? spec.pass : spec.fail);
    if (!found.ok) Explain(row, found.reason, found.cause);
  } else {
    return;
  }
  rows_shown_ |= 1u << (row - 1);
}

const probes::ConnectionServer& WizardWindow::ReadConnectionServer() {
  connection_server_ = probes::ReadConnectionServer(platform_.files, ExeDir());
  return connection_server_;
}

probes::Finding WizardWindow::Connect(probes::Login login) {
  // The host as the last run's connection settings gave it, whatever it was.
  const std::string text = probes::ConnectionStringFor(login, settings_, connection_server_.name);
  probes::Finding found =
      taking_ahead_ ? database_.ConnectAhead(text, view_) : database_.Connect(text, view_);
  if (!found.ok && connection_server_.name.empty() && !connection_server_.problem.empty())
    found.reason += " " + profile::Say(profile::Msg::NoServerNameNote, connection_server_.problem);
  if (!found.ok) {
    // On the server itself, what its own services and settings say comes first.
    const probes::LocalCause local = probes::LocalCauseOf(ServerSide(), found.cause);
    if (!local.code.empty()) {
      found.reason = local.sentences + " " + found.reason;
      found.cause = local.code;
      database_.NoteCause(local.code, local.sentences);
    }
  }
  return found;
}

probes::Finding WizardWindow::ProductDatabaseListed() {
  return database_.ListsProductDatabase(view_);
}

void WizardWindow::ShowText(int row, const std::string& text) {
  view_.SetText(RowField(row), text);
  Explain(row, "");
}

void WizardWindow::ShowColor(int row, Color color) {
  view_.SetColor(RowField(row), color);
  if (color != kRed) Explain(row, "");
}

void WizardWindow::Explain(int row, const std::string& reason, const std::string& cause) {
  const auto kept = reasons_.find(row);
  if (cause.empty() || reason.empty())
    causes_.erase(row);
  else
    causes_[row] = cause;
  if (reason.empty()) {
    // Nothing to clear: the view is not asked, so a row never explained
    // costs nothing.
    if (kept == reasons_.end()) return;
    reasons_.erase(kept);
    view_.SetTip(RowField(row), "");
    return;
  }
  const std::string safe =
      profile::WithoutSecrets(reason, {settings_.SaPassword(), settings_.AppPassword()});
  reasons_[row] = safe;
  // The tip is one line that shows what the reason holds, as the reports
  // write it: a value from the system cannot break it or reorder it.
  view_.SetTip(RowField(row), profile::VisibleText(safe));
}

std::string WizardWindow::Cause(int row) const {
  const auto kept = causes_.find(row);
  return kept == causes_.end() ? std::string() : kept->second;
}

std::string WizardWindow::Reason(int row) const {
  const auto kept = reasons_.find(row);
  return kept == reasons_.end() ? std::string() : kept->second;
}

void WizardWindow::ShowOutcome(int row, const StepOutcome& outcome) {
  ShowText(row, outcome.text);
  ShowColor(row, outcome.color);
}

std::string WizardWindow::RowText(int row) { return view_.GetText(RowField(row)); }

}  // namespace velkor::ui
