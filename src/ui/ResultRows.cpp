#include "ui/ResultRows.h"

#include <stdexcept>

#include "probes/FileProbes.h"
#include "probes/RegistrationProbes.h"
#include "probes/SqlServerProbe.h"
#include "profile/Messages.h"
#include "profile/Text.h"
#include "ui/WizardWindow.h"

namespace velkor::ui {

namespace {

using probes::Login;

// ---- Checks and presentations ------------------------------------------------

probes::Finding ZuvKeyFound(WizardWindow& w) {
  return probes::LookForKey(w.platform().registry, profile::kZuvKey);
}

probes::Finding ProductKeyFound(WizardWindow& w) {
  return probes::LookForKey(w.platform().registry, profile::kVelkorKey);
}

probes::Finding KavrisoKeyFound(WizardWindow& w) {
  return probes::LookForKey(w.platform().registry, profile::kKavrisoKey);
}

// Text only: the row informs and keeps whatever colour it has. Only an exact
// "1" marks the server.
void ShowServerOrClient(WizardWindow& w, int row) {
  const bool server = probes::ReadServerFlag(w.platform().registry) == profile::kServerFlagOn;
  w.ShowText(row, server ? "Server" : "Client");
}

// The folder is read once to judge it and again to show it, untrimmed.
void ShowInstallFolder(WizardWindow& w, int row) {
  const probes::ValueText folder = probes::LookUpInstallFolder(w.platform().registry);
  if (profile::TrimText(folder.text).empty()) {
    w.ShowOutcome(row, kNotFound);
    w.Explain(row, folder.text.empty()
                       ? folder.why_empty
                       : profile::Say(profile::Msg::ValueOnlySpaces, profile::kPathValueRead,
                                      probes::KeyText(profile::kVelkorKey)));
    return;
  }
  w.ShowText(row, probes::ReadInstallFolder(w.platform().registry));
  w.ShowColor(row, kWhite);
}

probes::Finding InstalledFile(WizardWindow& w, const char* relative) {
  return probes::LookForInstalledFile(w.platform().registry, w.platform().files, relative);
}

probes::Finding ExeFound(WizardWindow& w) { return InstalledFile(w, profile::kExeFile); }

// Both files found: found. Otherwise each missing one is named, each looked
// at afresh, and the row turns red whatever those second looks gave. The
// reason tells what the looks that named the files found (the first looks',
// should the second find both).
void ShowDataFiles(WizardWindow& w, int row) {
  const probes::Finding first_data = InstalledFile(w, profile::kDataFileRel);
  probes::Finding first_log;
  if (first_data.ok) first_log = InstalledFile(w, profile::kLogFileRel);
  if (first_data.ok && first_log.ok) {
    w.ShowOutcome(row, kFound);
    return;
  }
  w.ShowText(row, "");
  std::string reason;
  const probes::Finding data = InstalledFile(w, profile::kDataFileRel);
  if (!data.ok) {
    w.ShowText(row, "mdf Bulunamadı  ");
    reason = "mdf: " + data.reason;
  }
  const probes::Finding log = InstalledFile(w, profile::kLogFileRel);
  if (!log.ok) {
    w.ShowText(row, w.RowText(row) + " ldf Bulunamadı  ");
    reason += (reason.empty() ? "" : "; ") + std::string("ldf: ") + log.reason;
  }
  if (reason.empty()) reason = first_data.ok ? "ldf: " + first_log.reason : "mdf: " + first_data.reason;
  w.ShowColor(row, kRed);
  w.Explain(row, reason);
}

// The host the connecting checks use; empty on white when the file names none.
void ShowConnectionServer(WizardWindow& w, int row) {
  const probes::ConnectionServer& server = w.ReadConnectionServer();
  if (server.found) {
    w.ShowText(row, server.name);
    w.ShowColor(row, kWhite);
  } else {
    w.ShowText(row, "Dosya Bulunamadı");
    w.ShowColor(row, kRed);
    w.Explain(row, server.problem);
  }
}

probes::Finding SqlServerFound(WizardWindow& w) {
  return probes::LookForSqlServerExpress(w.platform().registry);
}

probes::Finding ProductDatabaseListed(WizardWindow& w) { return w.ProductDatabaseListed(); }

// ---- Button actions ----------------------------------------------------------

void DeleteZuvKey(WizardWindow& w, int) {
  w.DeleteKeyAfterConfirmation(profile::kZuvKey, "ZUV-R Silindi", "ZUV-R Silinemedi");
}
void DeleteProductKey(WizardWindow& w, int) {
  w.DeleteKeyAfterConfirmation(profile::kVelkorKey, "VELKOR-R Silindi", "VELKOR-R Silinemedi");
}
void DeleteKavrisoKey(WizardWindow& w, int) {
  w.DeleteKeyAfterConfirmation(profile::kKavrisoKey, "KAVRISO-R Silindi", "KAVRISO-R Silinemedi");
}
void CreateServerKey(WizardWindow& w, int) { w.CreateServerKey(); }
void CreateProductKey(WizardWindow& w, int) { w.CreateProductKey(); }
void SwitchServerFlag(WizardWindow& w, int) { w.SwitchServerFlag(); }
void ChooseInstallFolder(WizardWindow& w, int row) { w.ChooseInstallFolder(row); }
void Recheck(WizardWindow& w, int row) { w.PresentRow(row); }
void SlowRecheck(WizardWindow& w, int row) { w.SlowRecheck(row); }
void InstallSqlServer(WizardWindow& w, int) { w.InstallSqlServer(); }

// ---- The table ---------------------------------------------------------------

RowButtonSpec Button(const char* caption, int left, int top, int width, int height,
                     int tab_position, RowAction action) {
  RowButtonSpec b;
  b.caption = caption;
  b.left = left;
  b.top = top;
  b.width = width;
  b.height = height;
  b.tab_position = tab_position;
  b.action = action;
  return b;
}

RowButtonSpec Hidden(RowButtonSpec b) {
  b.visible = false;
  return b;
}

RowButtonSpec Disabled(RowButtonSpec b) {
  b.enabled = false;
  return b;
}

// A row with only its number, caption and kind set; the helpers below add
// the rest field by field.
ResultRow Row(int number, const char* caption, RowKind kind = RowKind::Check) {
  ResultRow r;
  r.number = number;
  r.caption = caption;
  r.kind = kind;
  return r;
}

ResultRow Found(int number, const char* caption, RowCheck check) {
  ResultRow r = Row(number, caption);
  r.check = check;
  r.pass = kFound;
  r.fail = kNotFound;
  return r;
}

ResultRow Connected(int number, const char* caption, RowCheck check) {
  ResultRow r = Row(number, caption);
  r.check = check;
  r.pass = kConnected;
  r.fail = kNotConnected;
  return r;
}

// A row whose check is a connection as `login`.
ResultRow Connects(int number, const char* caption, Login login) {
  ResultRow r = Connected(number, caption, nullptr);
  r.login = login;
  return r;
}

ResultRow Presented(int number, const char* caption, RowPresentation present,
                    RowKind kind = RowKind::Check) {
  ResultRow r = Row(number, caption, kind);
  r.present = present;
  return r;
}

ResultRow With(ResultRow r, RowButtonSpec first, RowButtonSpec second = {}) {
  r.buttons[0] = first;
  r.buttons[1] = second;
  return r;
}

std::vector<ResultRow> BuildRows() {
  // The spacing after each number is part of the caption.
  return {
      With(Found(1, "1.    ZUV-R Control", ZuvKeyFound),
           Button("Sil", 407, 23, 26, 19, 1, DeleteZuvKey),
           Button("Olustur", 436, 23, 45, 19, 12, CreateServerKey)),
      With(Found(2, "2.    VELKOR-R Control", ProductKeyFound),
           Button("Sil", 406, 47, 27, 19, 2, DeleteProductKey),
           Button("Olustur", 436, 47, 45, 19, 13, CreateProductKey)),
      With(Found(3, "3.    KAVRISO-R Control", KavrisoKeyFound),
           Button("Sil", 406, 72, 75, 18, 3, DeleteKavrisoKey)),
      With(Presented(4, "4.    Server / Client", ShowServerOrClient, RowKind::Informs),
           Button("Degistir", 406, 95, 75, 19, 4, SwitchServerFlag)),
      With(Presented(5, "5.    Path", ShowInstallFolder),
           Button("Onar", 406, 119, 75, 19, 5, ChooseInstallFolder)),
      With(Found(6, "6.    Exe File Control", ExeFound),
           Button("Kontrol Et", 406, 143, 75, 19, 6, Recheck)),
      With(Presented(7, "7.    Data File Control", ShowDataFiles),
           Button("Kontrol Et", 406, 167, 75, 19, 7, Recheck)),
      With(Presented(8, "8.    Server Name", ShowConnectionServer),
           Hidden(Button("Degistir", 406, 191, 75, 19, 8, nullptr))),
      With(Found(9, "9.    SQL Server", SqlServerFound),
           Button("Kur", 406, 215, 27, 19, 15, InstallSqlServer),
           Disabled(Button("Kaldir", 436, 215, 45, 19, 16, nullptr))),
      With(Connects(10, "10.  \"master\" Control", Login::AdminToSystemDatabase),
           Button("Kontrol Et", 406, 239, 75, 19, 9, SlowRecheck)),
      With(Connected(11, "11.   Attach Control", ProductDatabaseListed),
           Button("Kontrol Et", 406, 263, 75, 19, 10, SlowRecheck)),
      With(Connects(12, "12.  \"admin\" Control", Login::AdminToProductDatabase),
           Button("Kontrol Et", 406, 287, 75, 19, 11, SlowRecheck)),
      With(Connects(13, "13.  Database User Control", Login::Application),
           Button("Kontrol Et", 406, 311, 75, 19, 14, SlowRecheck)),
      // Laid out for a user list that is never filled.
      Row(14, "14.  User List", RowKind::Hidden),
  };
}

}  // namespace

const std::vector<ResultRow>& ResultRows() {
  static const std::vector<ResultRow> rows = BuildRows();
  return rows;
}

const ResultRow& RowSpec(int row) {
  const auto& rows = ResultRows();
  if (row < 1 || row > static_cast<int>(rows.size())) throw std::out_of_range("no such row");
  return rows[static_cast<std::size_t>(row - 1)];
}

int LastCheckedRow() {
  int last = 0;
  for (const auto& row : ResultRows())
    if (row.kind != RowKind::Hidden) last = row.number;
  return last;
}

}  // namespace velkor::ui
