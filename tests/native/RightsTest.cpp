// What the wizard does with the rights it has. On Windows with User Account
// Control a wizard that is not elevated may read the machine's keys but not
// change them: every check still sees what is there, and a repair the system
// refuses says so, changes nothing, and offers to start the wizard again
// elevated. A setup program that asks for elevation is started through the
// shell, which can ask for it.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/FakeSystem.h"
#include "profile/ProductProfile.h"

namespace velkor {
namespace {

using fakes::Harness;
using fakes::MemoryRegistry;
using platform::Elevation;
using platform::KeyAccess;
using profile::RegRoot;

constexpr RegRoot HKLM = RegRoot::LocalMachine;
constexpr RegRoot HKCU = RegRoot::CurrentUser;
constexpr RegRoot HKCR = RegRoot::ClassesRoot;
const char* const kZuv = profile::kZuvKey.path;
const char* const kVelkor = profile::kVelkorKey.path;
const char* const kKavriso = profile::kKavrisoKey.path;
const char* const kArpCache =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache";
const char* const kSqlCache =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache\\Microsoft SQL "
    "Server 2005";
const std::string kZuvName = std::string("HKEY_LOCAL_MACHINE") + kZuv;
const std::string kVelkorName = std::string("HKEY_LOCAL_MACHINE") + kVelkor;
const std::string kKavrisoName = std::string("HKEY_CURRENT_USER") + kKavriso;
const std::string kArpCacheName = std::string("HKEY_LOCAL_MACHINE\\") + kArpCache;
const std::string kDenied = MemoryRegistry::kAccessDenied;

const char* const kNeedsAdministrator =
    "Bu işlem yönetici hakları gerektiriyor: sihirbazı yönetici olarak çalıştırın.";
const char* const kOfferRestart =
    "Bu işlem yönetici hakları gerektiriyor. Sihirbaz yönetici olarak yeniden başlatılsın mı?";

// The product installed: its three keys, the server flag, the folder, and
// SQL Server Express registered.
void Installed(MemoryRegistry& r) {
  r.SetString(HKLM, kZuv, "SERVER", "1");
  r.SetString(HKLM, kVelkor, "Path", "C:\\VELKOR\\");
  r.AddKey(HKCU, kKavriso);
  r.AddKey(HKLM, kSqlCache);
}

// Every key the wizard looks at may be read, and none changed.
void AllReadOnly(MemoryRegistry& r) {
  for (const char* path : {kZuv, kVelkor, kArpCache, kSqlCache}) r.MakeReadOnly(HKLM, path);
  r.MakeReadOnly(HKCU, kKavriso);
}

// ---- The checks --------------------------------------------------------------

TEST(Checks, SeeWhatIsThereWhenTheKeysMayOnlyBeRead) {
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "keys that may only be read" : "keys as an administrator has them");
    Harness h;
    Installed(h.registry);
    if (read_only) AllReadOnly(h.registry);
    h.Press(ui::Ctl::StartButton);
    const struct {
      int row;
      const char* text;
    } rows[] = {{1, "Bulundu"}, {2, "Bulundu"}, {3, "Bulundu"},
                {4, "Server"},  {5, "C:\\VELKOR\\"}, {9, "Bulundu"}};
    for (const auto& r : rows) {
      EXPECT_EQ(h.view.TextOf(ui::RowField(r.row)), r.text) << "row " << r.row;
      EXPECT_EQ(h.window().Reason(r.row), "") << "row " << r.row;
    }
    EXPECT_TRUE(h.view.errors.empty());
    ASSERT_FALSE(h.registry.opens.empty());
    for (const auto& open : h.registry.opens) {
      EXPECT_EQ(open.access, KeyAccess::Read) << open.path;
      EXPECT_FALSE(open.create) << open.path;
    }
  }
}

// ---- The repairs -------------------------------------------------------------

struct RefusedRepair {
  const char* name;
  ui::Ctl button;
  std::function<void(Harness&)> prepare;  // besides the product installed, read only
  std::string box;                        // the box's text before what to do
  std::function<void(Harness&)> unchanged;
};

std::vector<RefusedRepair> RefusedRepairs() {
  const auto zuv_flag_stays = [](Harness& h) {
    EXPECT_EQ(h.registry.StringOf(HKLM, kZuv, "SERVER"), "1");
  };
  return {
      {"delete ZUV", ui::RowButton(1, 1), [](Harness& h) { h.view.confirm_answers = {true}; },
       "ZUV-R Silinemedi: " + kZuvName + " kayıt defteri anahtarı silinemedi: " + kDenied,
       zuv_flag_stays},
      {"delete VELKOR", ui::RowButton(2, 1), [](Harness& h) { h.view.confirm_answers = {true}; },
       "VELKOR-R Silinemedi: " + kVelkorName + " kayıt defteri anahtarı silinemedi: " + kDenied,
       [](Harness& h) { EXPECT_TRUE(h.registry.KeyExists(HKLM, kVelkor)); }},
      {"delete KAVRISO", ui::RowButton(3, 1), [](Harness& h) { h.view.confirm_answers = {true}; },
       "KAVRISO-R Silinemedi: " + kKavrisoName + " kayıt defteri anahtarı silinemedi: " + kDenied,
       [](Harness& h) { EXPECT_TRUE(h.registry.KeyExists(HKCU, kKavriso)); }},
      {"create ZUV on the key", ui::RowButton(1, 2), [](Harness&) {},
       "Failed to set data for 'Server': " + kZuvName +
           " kayıt defteri anahtarı değiştirilmek üzere açılamadı: " + kDenied,
       zuv_flag_stays},
      {"create ZUV under its parent", ui::RowButton(1, 2),
       [](Harness& h) { h.registry.DeleteLeaf(HKLM, kZuv); },
       "Failed to set data for 'Server': " + kZuvName + " kayıt defteri anahtarı " +
           kArpCacheName + " altında oluşturulamadı: " + kDenied,
       [](Harness& h) { EXPECT_FALSE(h.registry.KeyExists(HKLM, kZuv)); }},
      {"create VELKOR under its parent", ui::RowButton(2, 2),
       [](Harness& h) {
         h.registry.DeleteLeaf(HKLM, kVelkor);
       },
       "VELKOR-R Oluşturulamadı: " + kVelkorName + " kayıt defteri anahtarı " + kArpCacheName +
           " altında oluşturulamadı: " + kDenied,
       [](Harness& h) { EXPECT_FALSE(h.registry.KeyExists(HKLM, kVelkor)); }},
      {"switch the server flag", ui::RowButton(4, 1), [](Harness&) {},
       "Failed to set data for 'SERVER': " + kZuvName +
           " kayıt defteri anahtarı değiştirilmek üzere açılamadı: " + kDenied,
       zuv_flag_stays},
      {"record the installation folder", ui::RowButton(5, 1),
       [](Harness& h) {
         h.view.dialog_answers = {"D:\\New\\VELKOR.EXE"};
         h.view.confirm_answers = {true};
       },
       "Failed to set data for 'PATH': " + kVelkorName +
           " kayıt defteri anahtarı değiştirilmek üzere açılamadı: " + kDenied,
       [](Harness& h) {
         EXPECT_EQ(h.registry.StringOf(HKLM, kVelkor, "Path"), "C:\\VELKOR\\");
       }},
  };
}

// On a Windows without User Account Control there is nothing to ask for: the
// box says what failed, why, and what to do. Nothing changes, and no row is
// written (the folder's row shows again what it showed).
TEST(RefusedRepairs, SayWhyAndWhatToDoAndChangeNothing) {
  for (const auto& c : RefusedRepairs()) {
    SCOPED_TRACE(c.name);
    Harness h;
    Installed(h.registry);
    c.prepare(h);
    AllReadOnly(h.registry);
    h.launcher.elevation = Elevation::Unknown;
    h.view.controls[ui::RowField(5)].text = "shown before";
    h.Press(c.button);
    EXPECT_EQ(h.view.errors, std::vector<std::string>{c.box + "\r\n" + kNeedsAdministrator});
    EXPECT_TRUE(h.view.infos.empty());
    EXPECT_TRUE(h.view.questions.empty());
    c.unchanged(h);
    EXPECT_TRUE(h.registry.KeyExists(HKLM, kArpCache));
    EXPECT_EQ(h.view.TextOf(ui::RowField(5)), "shown before");
    EXPECT_EQ(h.registry.open_handles(), 0);
    EXPECT_EQ(h.launcher.restarts, 0);
  }
}

// The same keys as an elevated wizard (or one started by an installer) has
// them: each repair does what it always did.
TEST(RefusedRepairs, WithTheRightsEachRepairActs) {
  const struct {
    ui::Ctl button;
    const char* info;
  } repairs[] = {{ui::RowButton(1, 2), "ZUV-R Oluşturuldu"},
                 {ui::RowButton(4, 1), "Server Bilgisi Değiştirildi"},
                 {ui::RowButton(1, 1), "ZUV-R Silindi"}};
  for (const auto& r : repairs) {
    Harness h;
    Installed(h.registry);
    h.view.confirm_answers = {true};
    h.Press(r.button);
    EXPECT_EQ(h.view.infos, std::vector<std::string>{r.info});
    EXPECT_TRUE(h.view.errors.empty());
  }
}

// A wizard that is not elevated offers to start again elevated: on Yes the
// elevated one starts and this one closes; on No, or when the system's
// prompt is refused, nothing changes; a start that fails says why. An
// elevated wizard that is refused all the same says what and why only.
TEST(RefusedRepairs, TheOfferToStartAgainElevated) {
  const std::string box = "Failed to set data for 'SERVER': " + kZuvName +
                          " kayıt defteri anahtarı değiştirilmek üzere açılamadı: " + kDenied;
  const struct {
    const char* name;
    Elevation elevation;
    std::deque<bool> answers;
    std::deque<platform::Launch> restart;
    bool asked;
    int restarts;
    bool closed;
    std::vector<std::string> errors;
  } cases[] = {
      {"elevated already", Elevation::Elevated, {}, {}, false, 0, false, {box}},
      {"not elevated, No", Elevation::NotElevated, {false}, {}, true, 0, false, {}},
      {"not elevated, Yes", Elevation::NotElevated, {true}, {}, true, 1, true, {}},
      {"not elevated, Yes, the prompt refused", Elevation::NotElevated, {true},
       {fakes::FailedStart(platform::kErrorCancelled)}, true, 1, false, {}},
      {"not elevated, Yes, the start failed", Elevation::NotElevated, {true},
       {fakes::FailedStart(2, "The system cannot find the file specified. (error 2)")}, true, 1,
       false,
       {"Sihirbaz yönetici olarak yeniden başlatılamadı: The system cannot find the file "
        "specified. (error 2)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    Installed(h.registry);
    AllReadOnly(h.registry);
    h.launcher.elevation = c.elevation;
    h.view.yes_no_answers = c.answers;
    h.launcher.restart_answers = c.restart;
    h.Press(ui::RowButton(4, 1));
    EXPECT_EQ(h.view.questions, c.asked ? std::vector<std::string>{box + "\r\n" + kOfferRestart}
                                        : std::vector<std::string>{});
    EXPECT_EQ(h.launcher.restarts, c.restarts);
    EXPECT_EQ(h.view.closed, c.closed);
    EXPECT_EQ(h.view.errors, c.errors);
    EXPECT_TRUE(h.view.infos.empty());
    EXPECT_EQ(h.registry.StringOf(HKLM, kZuv, "SERVER"), "1");
  }
}

// ---- The setup program -------------------------------------------------------

// A setup program asks for elevation, so an unelevated CreateProcess refuses
// it (740): the same program and arguments are then started through the
// shell, with the same show state, waited for, and its exit code read.
TEST(SetupProgram, AskingForElevationIsStartedThroughTheShell) {
  const std::string program = "C:\\Setup\\SQLServer\\SQLEXPR.EXE";
  const std::string failed = "Kurulum Sırasında Hata Oluştu\r\nKurulum programı başlatılamadı: ";
  const struct {
    const char* name;
    std::uint32_t direct_error;
    std::deque<platform::Launch> elevated;
    std::size_t elevated_runs;
    std::string message;
  } cases[] = {
      {"started through the shell", platform::kErrorElevationRequired, {}, 1,
       "Kurulum Başarıyla Yapıldı"},
      {"the prompt refused", platform::kErrorElevationRequired,
       {fakes::FailedStart(platform::kErrorCancelled)}, 1,
       failed + "kurulum programı yönetici hakları istiyor ve bu izin isteği reddedildi"},
      {"the shell could not start it", platform::kErrorElevationRequired,
       {fakes::FailedStart(5, "Erişim engellendi. (error 5)")}, 1,
       failed + "kurulum programı yönetici hakları istiyor, ama bu haklarla başlatılamadı: "
                "Erişim engellendi. (error 5)"},
      {"gone meanwhile: not tried again", 2, {}, 0, failed + "error 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.ReadyForSetup("p w'd-X1");
    h.SetupRegistersInstance();
    h.launcher.exit_code = std::nullopt;
    h.launcher.start_error = c.direct_error;
    h.launcher.elevated_answers = c.elevated;
    h.Press(ui::RowButton(9, 1));
    ASSERT_EQ(h.launcher.runs.size(), 1u);
    ASSERT_EQ(h.launcher.elevated_runs.size(), c.elevated_runs);
    if (c.elevated_runs) {
      const auto& run = h.launcher.elevated_runs[0];
      EXPECT_EQ(run.program, program);
      EXPECT_EQ("\"" + run.program + "\" " + run.parameters, h.launcher.runs[0].first);
      EXPECT_EQ(run.show_state, h.launcher.runs[0].second);
    }
    EXPECT_EQ(h.view.infos, std::vector<std::string>{c.message});
    EXPECT_TRUE(h.view.errors.empty());
  }
}

// The shell's exit code is the setup program's, judged as a direct one.
TEST(SetupProgram, TheExitCodeThroughTheShellCountsAsADirectOne) {
  const struct {
    std::uint32_t code;
    const char* message;
  } cases[] = {
      {0u, "Kurulum Başarıyla Yapıldı"},
      {3010u,
       "Kurulum Başarıyla Yapıldı\r\nKurulumun tamamlanması için Windows yeniden başlatılmalı."},
      {0xFFFFFFFFu, "Kurulum Sırasında Hata Oluştu\r\nKurulum programı -1 koduyla bitti: kurulum "
                    "programının çıkış kodu okunamadı.\r\nKurulum bu çalıştırmada özet günlüğü "
                    "yazmadı (C:\\Program Files\\Microsoft SQL Server\\90\\Setup "
                    "Bootstrap\\LOG\\Summary.txt yok)."},
  };
  for (const auto& c : cases) {
    Harness h;
    h.ReadyForSetup();
    h.launcher.exit_code = std::nullopt;
    h.launcher.start_error = platform::kErrorElevationRequired;
    platform::Launch started;
    started.started = true;
    started.exit_code = c.code;
    h.launcher.elevated_answers = {started};
    if (c.code != 0xFFFFFFFFu) h.SetupRegistersInstance();
    h.Press(ui::RowButton(9, 1));
    EXPECT_EQ(h.view.infos, std::vector<std::string>{c.message}) << c.code;
  }
}

// The program's name split off a command line as the system splits it.
TEST(SplitProgram, AsTheSystemSplitsTheNameOff) {
  const struct {
    const char* line;
    const char* program;
    const char* arguments;
  } cases[] = {
      {"\"C:\\A B\\x.exe\" /qb SAPWD=\"p w\" ", "C:\\A B\\x.exe", "/qb SAPWD=\"p w\" "},
      {"C:\\x.exe  \t/check", "C:\\x.exe", "/check"},
      {"\"C:\\x.exe\"", "C:\\x.exe", ""},
      {"C:\\x.exe", "C:\\x.exe", ""},
      {"\"C:\\no end", "C:\\no end", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const platform::ProgramAndArguments split = platform::SplitProgram(c.line);
    EXPECT_EQ(split.program, c.program);
    EXPECT_EQ(split.arguments, c.arguments);
  }
}

}  // namespace
}  // namespace velkor
