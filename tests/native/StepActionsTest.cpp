// The buttons beside the rows: deletions, creations, the server switch, the
// installation folder and the single re-checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fakes/FakeSystem.h"
#include "profile/ProductProfile.h"
#include "ui/ErrorReport.h"

namespace velkor {
namespace {

using fakes::Harness;
using profile::RegRoot;
using ui::Ctl;

constexpr RegRoot HKLM = RegRoot::LocalMachine;
constexpr RegRoot HKCU = RegRoot::CurrentUser;
const char* const kZuv = profile::kZuvKey.path;
const char* const kVelkor = profile::kVelkorKey.path;
const char* const kKavriso = profile::kKavrisoKey.path;
const char* const kConfirmDelete = "Silme işlemini onaylıyor musunuz?";
const char* const kConfirmPath = "VELKOR ürününün çalıştığı klasörü değiştirmek istiyor musunuz?";

std::vector<std::string> Infos(Harness& h) { return h.view.infos; }

// The log entries from the first one that starts with `from` on.
std::vector<std::string> LogFrom(const std::vector<std::string>& log, const std::string& from) {
  const auto start = std::find_if(log.begin(), log.end(), [&](const std::string& e) {
    return e.rfind(from, 0) == 0;
  });
  return {start, log.end()};
}

// ---- Deletions -------------------------------------------------------------

struct DeletionCase {
  const char* name;
  ui::Ctl button;
  RegRoot root;
  const char* path;
  const char* info;
};

const DeletionCase kDeletions[] = {
    {"ZUV", ui::RowButton(1, 1), HKLM, kZuv, "ZUV-R Silindi"},
    {"VELKOR", ui::RowButton(2, 1), HKLM, kVelkor, "VELKOR-R Silindi"},
    {"KAVRISO", ui::RowButton(3, 1), HKCU, kKavriso, "KAVRISO-R Silindi"},
};

class Deletion : public ::testing::TestWithParam<DeletionCase> {
 protected:
  void SetUp() override {
    const auto& c = GetParam();
    h.registry.SetString(c.root, c.path, "SERVER", "1");
    h.registry.AddKey(c.root, std::string(c.path) + "\\Sub\\Deeper");
    // The same path under the other root is not touched.
    h.registry.AddKey(c.root == HKLM ? HKCU : HKLM, c.path);
  }
  Harness h;
};

TEST_P(Deletion, OkDeletesTheKeyWithItsSubkeysThenReports) {
  const auto& c = GetParam();
  h.view.confirm_answers = {true};
  h.Press(c.button);
  EXPECT_EQ(h.view.confirms, std::vector<std::string>{kConfirmDelete});
  EXPECT_FALSE(h.registry.KeyExists(c.root, c.path));
  EXPECT_TRUE(h.registry.KeyExists(c.root == HKLM ? HKCU : HKLM, c.path));
  EXPECT_EQ(Infos(h), std::vector<std::string>{c.info});
  EXPECT_EQ(h.view.log.back(), std::string("info ") + c.info);
  EXPECT_EQ(h.registry.open_handles(), 0);
  // No row is rewritten.
  for (const auto& entry : h.view.log) EXPECT_NE(entry.rfind("text ", 0), 0u) << entry;
}

TEST_P(Deletion, CancelChangesNothing) {
  const auto& c = GetParam();
  h.view.confirm_answers = {false};
  h.Press(c.button);
  EXPECT_EQ(h.view.confirms.size(), 1u);
  EXPECT_TRUE(h.registry.KeyExists(c.root, std::string(c.path) + "\\Sub\\Deeper"));
  EXPECT_EQ(h.registry.StringOf(c.root, c.path, "SERVER"), "1");
  EXPECT_TRUE(h.view.infos.empty());
}

TEST_P(Deletion, MissingKeyIsReportedAsDeletedToo) {
  const auto& c = GetParam();
  Harness empty;
  empty.view.confirm_answers = {true};
  empty.Press(c.button);
  EXPECT_EQ(empty.view.infos, std::vector<std::string>{c.info});
  EXPECT_TRUE(empty.view.errors.empty());
}

// A key the system would not delete, wholly or in part, is still there: the
// wizard says so, with why, and never that it was deleted.
TEST_P(Deletion, AKeyThatStaysIsNeverReportedAsDeleted) {
  const auto& c = GetParam();
  // The key as the system names it: its root's full name, then its path.
  const std::string name =
      std::string(c.root == HKLM ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER") +
      (c.path[0] == '\\' ? "" : "\\") + c.path;
  const std::string failed = std::string(c.info).replace(std::string(c.info).find("Silindi"), 7,
                                                         "Silinemedi");
  struct Refusal {
    const char* name;
    std::function<void(fakes::MemoryRegistry&)> refuse;
    std::string why;
  };
  const Refusal refusals[] = {
      {"a subkey refused",
       [&](fakes::MemoryRegistry& r) {
         r.RefuseDelete(c.root, std::string(c.path) + "\\Sub\\Deeper");
       },
       name + " kayıt defteri anahtarı hâlâ duruyor."},
      {"the key itself refused",
       [&](fakes::MemoryRegistry& r) { r.RefuseDelete(c.root, c.path); },
       name + " kayıt defteri anahtarı hâlâ duruyor."},
      {"the key refused, and reading it too",
       [&](fakes::MemoryRegistry& r) {
         r.RefuseDelete(c.root, c.path);
         r.RefuseAccess(c.root, c.path);
       },
       name + " kayıt defteri anahtarı silinemedi: " + fakes::MemoryRegistry::kAccessDenied},
      {"the key may only be read",
       [&](fakes::MemoryRegistry& r) { r.MakeReadOnly(c.root, c.path); },
       name + " kayıt defteri anahtarı silinemedi: " + fakes::MemoryRegistry::kAccessDenied},
      {"a subkey may only be read",
       [&](fakes::MemoryRegistry& r) {
         r.MakeReadOnly(c.root, std::string(c.path) + "\\Sub\\Deeper");
       },
       name + "\\Sub\\Deeper kayıt defteri anahtarı silinemedi: " +
           fakes::MemoryRegistry::kAccessDenied},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    Harness stays;
    stays.registry.AddKey(c.root, std::string(c.path) + "\\Sub\\Deeper");
    refusal.refuse(stays.registry);
    stays.view.confirm_answers = {true};
    stays.Press(c.button);
    EXPECT_TRUE(stays.registry.KeyExists(c.root, c.path));
    EXPECT_TRUE(stays.view.infos.empty());
    EXPECT_EQ(stays.view.errors, std::vector<std::string>{failed + ": " + refusal.why});
    EXPECT_EQ(stays.registry.open_handles(), 0);
  }
}

// The product key holding a link to another program's key, or being one
// (whoever can write HKCU can make one): the link goes, its target stays.
TEST_P(Deletion, LinksGoAsLinksAndWhatTheyPointAtStays) {
  const auto& c = GetParam();
  for (const bool key_is_link : {false, true}) {
    SCOPED_TRACE(key_is_link ? "the key itself a link" : "a link inside the key");
    Harness link;
    link.registry.SetString(HKLM, "SOFTWARE\\Other Vendor\\App", "Licence", "keep");
    link.registry.SetString(HKCU, "Software\\Other Vendor\\App", "Licence", "keep");
    const std::string at = key_is_link ? std::string(c.path) : std::string(c.path) + "\\Link";
    if (!key_is_link) link.registry.AddKey(c.root, std::string(c.path) + "\\Sub");
    link.registry.AddLink(c.root, at, c.root,
                          c.root == HKLM ? "SOFTWARE\\Other Vendor" : "Software\\Other Vendor");
    link.view.confirm_answers = {true};
    link.Press(c.button);
    EXPECT_FALSE(link.registry.KeyExists(c.root, c.path));
    EXPECT_EQ(link.registry.StringOf(HKLM, "SOFTWARE\\Other Vendor\\App", "Licence"), "keep");
    EXPECT_EQ(link.registry.StringOf(HKCU, "Software\\Other Vendor\\App", "Licence"), "keep");
    EXPECT_EQ(link.view.infos, std::vector<std::string>{c.info});
    EXPECT_EQ(link.registry.open_handles(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, Deletion, ::testing::ValuesIn(kDeletions),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Creations -------------------------------------------------------------

TEST(Create, ZuvKeyIsCreatedWithTheServerFlagWithoutConfirmation) {
  Harness h;
  h.Press(ui::RowButton(1, 2));
  EXPECT_TRUE(h.view.confirms.empty());
  const auto* value = h.registry.Find(HKLM, kZuv, "SERVER");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->type, platform::kRegSz);
  EXPECT_EQ(h.registry.StringOf(HKLM, kZuv, "Server"), "1");
  EXPECT_EQ(Infos(h), std::vector<std::string>{"ZUV-R Oluşturuldu"});
  EXPECT_EQ(h.registry.open_handles(), 0);
  ASSERT_EQ(h.registry.opens.size(), 1u);
  EXPECT_TRUE(h.registry.opens[0].create);

  // The next run shows the key found and the machine as the server.
  h.Press(ui::Ctl::StartButton);
  EXPECT_EQ(h.view.TextOf(ui::RowField(1)), "Bulundu");
  EXPECT_EQ(h.view.TextOf(ui::RowField(4)), "Server");
}

TEST(Create, ZuvOnAnExistingKeyOverwritesTheFlagAndKeepsTheRest) {
  Harness h;
  h.registry.SetString(HKLM, kZuv, "SERVER", "0");
  h.registry.SetString(HKLM, kZuv, "Other", "kept");
  h.Press(ui::RowButton(1, 2));
  EXPECT_EQ(h.registry.StringOf(HKLM, kZuv, "SERVER"), "1");
  EXPECT_EQ(h.registry.StringOf(HKLM, kZuv, "Other"), "kept");
}

TEST(Create, ZuvRefusedCreationRaisesTheWriteErrorInsteadOfTheMessage) {
  Harness h;
  h.registry.refuse_creates = true;
  h.Press(ui::RowButton(1, 2));
  EXPECT_EQ(h.view.errors, std::vector<std::string>{"Failed to set data for 'Server'"});
  EXPECT_TRUE(h.view.infos.empty());
  EXPECT_FALSE(h.registry.KeyExists(HKLM, kZuv));
}

TEST(Create, VelkorKeyIsCreatedEmpty) {
  Harness h;
  h.Press(ui::RowButton(2, 2));
  EXPECT_TRUE(h.view.confirms.empty());
  EXPECT_TRUE(h.registry.KeyExists(HKLM, kVelkor));
  EXPECT_EQ(h.registry.Find(HKLM, kVelkor, "PATH"), nullptr);
  EXPECT_EQ(Infos(h), std::vector<std::string>{"VELKOR-R Oluşturuldu"});
  EXPECT_EQ(h.registry.open_handles(), 0);

  h.Press(ui::Ctl::StartButton);
  EXPECT_EQ(h.view.TextOf(ui::RowField(2)), "Bulundu");
  EXPECT_EQ(h.view.TextOf(ui::RowField(5)), "Bulunamadı");
}

TEST(Create, VelkorOnAnExistingKeyChangesNothing) {
  Harness h;
  h.registry.SetString(HKLM, kVelkor, "Path", "C:\\VELKOR\\");
  h.Press(ui::RowButton(2, 2));
  EXPECT_EQ(h.registry.StringOf(HKLM, kVelkor, "Path"), "C:\\VELKOR\\");
  EXPECT_EQ(Infos(h), std::vector<std::string>{"VELKOR-R Oluşturuldu"});
}

// A key that is not there afterwards is never reported as created.
TEST(Create, VelkorNotCreatedIsNeverReportedAsCreated) {
  Harness h;
  h.registry.refuse_creates = true;
  h.Press(ui::RowButton(2, 2));
  EXPECT_FALSE(h.registry.KeyExists(HKLM, kVelkor));
  EXPECT_TRUE(h.view.infos.empty());
  EXPECT_EQ(h.view.errors,
            std::vector<std::string>{
                "VELKOR-R Oluşturulamadı: HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\"
                "CurrentVersion\\App Management\\ARPCache\\VELKOR kayıt defteri anahtarı "
                "oluşturulamadı: " +
                std::string(fakes::MemoryRegistry::kCannotCreate)});
}

// ---- Server switch ---------------------------------------------------------

struct SwitchCase {
  const char* name;
  bool key;
  const char* value;  // nullptr: no value
  const char* first;
  const char* second;
};

const SwitchCase kSwitches[] = {
    {"FromOne", true, "1", "0", "1"},
    {"FromZero", true, "0", "1", "0"},
    {"FromOneWithSpace", true, "1 ", "1", "0"},
    {"FromZeroOne", true, "01", "1", "0"},
    {"FromEmpty", true, "", "1", "0"},
    {"FromText", true, "Server", "1", "0"},
    {"WithoutValue", true, nullptr, "1", "0"},
    {"WithoutKey", false, nullptr, "1", "0"},
};

class ServerSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ServerSwitch, StoresTheOtherFlagAtEachPress) {
  const auto& c = GetParam();
  Harness h;
  if (c.value) h.registry.SetString(HKLM, kZuv, "Server", c.value);
  else if (c.key) h.registry.AddKey(HKLM, kZuv);

  h.Press(ui::RowButton(4, 1));
  EXPECT_TRUE(h.registry.KeyExists(HKLM, kZuv));
  const auto* value = h.registry.Find(HKLM, kZuv, "SERVER");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->type, platform::kRegSz);
  EXPECT_EQ(h.registry.StringOf(HKLM, kZuv, "SERVER"), c.first);
  EXPECT_EQ(Infos(h), std::vector<std::string>{"Server Bilgisi Değiştirildi"});

  h.Press(ui::RowButton(4, 1));
  EXPECT_EQ(h.registry.StringOf(HKLM, kZuv, "SERVER"), c.second);
  EXPECT_EQ(h.view.infos.size(), 2u);
  EXPECT_TRUE(h.view.confirms.empty());
  EXPECT_TRUE(h.view.errors.empty());
  EXPECT_EQ(h.registry.open_handles(), 0);
  for (const auto& open : h.registry.opens) {
    EXPECT_TRUE(open.create);
    EXPECT_EQ(open.access, platform::KeyAccess::Change);
  }
  // Row 4 changes only at the next run.
  EXPECT_EQ(h.view.TextOf(ui::RowField(4)), "");
}

INSTANTIATE_TEST_SUITE_P(Flags, ServerSwitch, ::testing::ValuesIn(kSwitches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServerSwitchFailure, WithoutKeyTheNextRunShowsServer) {
  Harness h;
  h.Press(ui::RowButton(4, 1));
  h.Press(ui::Ctl::StartButton);
  EXPECT_EQ(h.view.TextOf(ui::RowField(1)), "Bulundu");
  EXPECT_EQ(h.view.TextOf(ui::RowField(4)), "Server");
}

TEST(ServerSwitchFailure, RefusedWriteEndsTheHandlerInTheErrorReport) {
  Harness h;
  h.registry.SetString(HKLM, kZuv, "SERVER", "1");
  h.registry.refuse_writes = true;
  h.Press(ui::RowButton(4, 1));
  // The report adds no full stop after a closing apostrophe.
  EXPECT_EQ(h.view.errors, std::vector<std::string>{"Failed to set data for 'SERVER'"});
  EXPECT_TRUE(h.view.infos.empty());
  EXPECT_EQ(h.registry.StringOf(HKLM, kZuv, "SERVER"), "1");
  EXPECT_EQ(h.registry.open_handles(), 0);
}

TEST(ServerSwitchFailure, RefusedCreationRaisesTheWriteError) {
  Harness h;
  h.registry.refuse_creates = true;
  h.Press(ui::RowButton(4, 1));
  EXPECT_EQ(h.view.errors, std::vector<std::string>{"Failed to set data for 'SERVER'"});
  EXPECT_TRUE(h.view.infos.empty());
}

TEST(ServerSwitchFailure, NumericFlagRaisesTheReadErrorAndWritesNothing) {
  Harness h;
  h.registry.SetDword(HKLM, kZuv, "Server", 1);
  h.Press(ui::RowButton(4, 1));
  EXPECT_EQ(h.view.errors, std::vector<std::string>{"Invalid data type for 'Server'"});
  EXPECT_TRUE(h.view.infos.empty());
  const auto* value = h.registry.Find(HKLM, kZuv, "SERVER");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->type, platform::kRegDword);
}

// ---- Installation folder ---------------------------------------------------

class InstallFolder : public ::testing::Test {
 protected:
  void SetUp() override { h.registry.SetString(HKLM, kVelkor, "Path", "C:\\Old\\"); }
  std::string Recorded() { return h.registry.StringOf(HKLM, kVelkor, "PATH"); }
  Harness h;
};

TEST_F(InstallFolder, ChosenFileGivesItsFolderAfterConfirmation) {
  h.view.dialog_answers = {"D:\\Program Files\\VELKOR\\VELKOR.EXE"};
  h.view.confirm_answers = {true};
  h.Press(ui::RowButton(5, 1));
  ASSERT_EQ(h.view.dialogs.size(), 1u);
  const auto& request = h.view.dialogs[0];
  EXPECT_EQ(request.filter_name, "Exe Files (*.exe)");
  EXPECT_EQ(request.filter_pattern, "*.exe");
  EXPECT_EQ(request.initial_dir, "C:\\");
  EXPECT_EQ(request.file_name, "");
  EXPECT_EQ(h.view.TextOf(ui::RowField(5)), "D:\\Program Files\\VELKOR\\");
  EXPECT_EQ(h.view.confirms, std::vector<std::string>{kConfirmPath});
  EXPECT_EQ(Recorded(), "D:\\Program Files\\VELKOR\\");
  EXPECT_EQ(h.registry.Find(HKLM, kVelkor, "PATH")->type, platform::kRegSz);
  // The folder goes into the field before the question is asked; no message
  // follows and the field's colour stays.
  const auto tail = LogFrom(h.view.log, "text row5.field=");
  ASSERT_GE(tail.size(), 2u);
  EXPECT_EQ(tail[1], std::string("confirm ") + kConfirmPath);
  EXPECT_FALSE(h.view.at(ui::RowField(5)).color_set);
  EXPECT_TRUE(h.view.infos.empty());
  for (const auto& open : h.registry.opens) EXPECT_FALSE(open.create);
  EXPECT_EQ(h.registry.open_handles(), 0);
}

TEST_F(InstallFolder, CancelledDialogKeepsTheEarlierChoice) {
  h.view.dialog_answers = {"E:\\A\\B\\x.exe", ""};
  h.view.confirm_answers = {true, true};
  h.Press(ui::RowButton(5, 1));
  h.registry.SetString(HKLM, kVelkor, "PATH", "changed meanwhile");
  h.Press(ui::RowButton(5, 1));
  ASSERT_EQ(h.view.dialogs.size(), 2u);
  EXPECT_EQ(h.view.dialogs[1].file_name, "E:\\A\\B\\x.exe");
  EXPECT_EQ(h.window().chosen_file(), "E:\\A\\B\\x.exe");
  EXPECT_EQ(h.view.TextOf(ui::RowField(5)), "E:\\A\\B\\");
  EXPECT_EQ(Recorded(), "E:\\A\\B\\");
}

TEST_F(InstallFolder, CancelledDialogNeverUsedRecordsTheEmptyText) {
  h.view.controls[ui::RowField(5)].text = "C:\\Old\\";
  h.view.confirm_answers = {true};
  h.Press(ui::RowButton(5, 1));
  EXPECT_EQ(h.view.TextOf(ui::RowField(5)), "");
  const auto* value = h.registry.Find(HKLM, kVelkor, "PATH");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(Recorded(), "");
}

TEST_F(InstallFolder, FileNameWithoutBackslashGivesTheEmptyFolder) {
  h.view.dialog_answers = {"VELKOR.EXE"};
  h.view.confirm_answers = {true};
  h.Press(ui::RowButton(5, 1));
  EXPECT_EQ(h.view.TextOf(ui::RowField(5)), "");
  EXPECT_EQ(Recorded(), "");
}

TEST_F(InstallFolder, CancelledConfirmationLeavesTheFieldButWritesNothing) {
  h.view.dialog_answers = {"D:\\New\\VELKOR.EXE"};
  h.view.confirm_answers = {false};
  h.Press(ui::RowButton(5, 1));
  EXPECT_EQ(h.view.TextOf(ui::RowField(5)), "D:\\New\\");
  EXPECT_EQ(Recorded(), "C:\\Old\\");
  EXPECT_TRUE(h.registry.opens.empty());
}

TEST_F(InstallFolder, WithoutTheVelkorKeyNothingIsWrittenOrCreated) {
  Harness bare;
  bare.view.dialog_answers = {"D:\\New\\VELKOR.EXE"};
  bare.view.confirm_answers = {true};
  bare.Press(ui::RowButton(5, 1));
  EXPECT_FALSE(bare.registry.KeyExists(HKLM, kVelkor));
  EXPECT_TRUE(bare.view.infos.empty());
  EXPECT_TRUE(bare.view.errors.empty());
}

TEST_F(InstallFolder, RecordsTheFieldAsItReadsAfterTheQuestion) {
  // A view in which the user edits row 5's field while the question is open.
  struct EditingView : fakes::FakeView {
    bool Confirm(const std::string& text) override {
      const bool answer = FakeView::Confirm(text);
      controls[ui::RowField(5)].text = "F:\\Typed\\";
      return answer;
    }
  } view;
  view.dialog_answers = {"D:\\New\\VELKOR.EXE"};
  view.confirm_answers = {true};
  ui::WizardWindow window(view, h.platform);
  ui::RunHandler(view, [&] { window.OnPress(ui::RowButton(5, 1)); });
  EXPECT_EQ(Recorded(), "F:\\Typed\\");
}

TEST_F(InstallFolder, RefusedWriteRaises) {
  h.registry.refuse_writes = true;
  h.view.dialog_answers = {"D:\\New\\VELKOR.EXE"};
  h.view.confirm_answers = {true};
  h.Press(ui::RowButton(5, 1));
  EXPECT_EQ(h.view.errors, std::vector<std::string>{"Failed to set data for 'PATH'"});
}

// ---- Re-checks -------------------------------------------------------------

TEST(Recheck, Row6And7RunTheirPresentationAtOnce) {
  Harness h;
  h.registry.SetString(HKLM, kVelkor, "Path", "C:\\VELKOR\\");
  h.files.AddFile("C:\\VELKOR\\VELKOR.EXE");
  h.files.AddFile("C:\\VELKOR\\Data\\VELKOR_Data.mdf");
  h.Press(ui::RowButton(6, 1));
  h.Press(ui::RowButton(7, 1));
  EXPECT_EQ(h.view.TextOf(ui::RowField(6)), "Bulundu");
  EXPECT_EQ(h.view.at(ui::RowField(6)).color, ui::kWhite);
  EXPECT_EQ(h.view.TextOf(ui::RowField(7)), " ldf Bulunamadı  ");
  EXPECT_EQ(h.view.at(ui::RowField(7)).color, ui::kRed);
  EXPECT_EQ(h.view.events, 0);
  EXPECT_EQ(h.view.paused_ms, 0u);
  ASSERT_FALSE(h.view.log.empty());
  EXPECT_EQ(h.view.log.front(), "text row6.field=Bulundu");
  // No other row is touched.
  for (const auto& entry : h.view.log)
    EXPECT_TRUE(entry.find(" row6.field=") != std::string::npos ||
                entry.find(" row7.field=") != std::string::npos)
        << entry;
}

TEST(Recheck, Row6And7NumericPathRaisesAndLeavesTheRow) {
  for (auto button : {ui::RowButton(6, 1), ui::RowButton(7, 1)}) {
    Harness h;
    h.registry.SetDword(HKLM, kVelkor, "Path", 7);
    h.view.controls[ui::RowField(6)].text = "before";
    h.view.controls[ui::RowField(7)].text = "before";
    h.Press(button);
    EXPECT_EQ(h.view.errors, std::vector<std::string>{"Invalid data type for 'Path'"});
    EXPECT_EQ(h.view.TextOf(ui::RowField(6)), "before");
    EXPECT_EQ(h.view.TextOf(ui::RowField(7)), "before");
  }
}

struct SlowCase {
  const char* name;
  ui::Ctl button;
  int row;
};

const SlowCase kSlow[] = {
    {"Row10", ui::RowButton(10, 1), 10},
    {"Row11", ui::RowButton(11, 1), 11},
    {"Row12", ui::RowButton(12, 1), 12},
    {"Row13", ui::RowButton(13, 1), 13},
};

class SlowRecheck : public ::testing::TestWithParam<SlowCase> {
 protected:
  // A server on which every probe connects: sa to master and VELKOR, the
  // application login to VELKOR, and VELKOR listed.
  void Serve(Harness& h) {
    h.ServeEveryConnection();
    h.window().ReadConnectionServer();
    if (GetParam().row == 11) h.window().Connect(probes::Login::AdminToSystemDatabase);
  }
};

TEST_P(SlowRecheck, ClearsProcessesEventsPausesThenProbes) {
  const auto& c = GetParam();
  for (bool reachable : {true, false}) {
    Harness h;
    Serve(h);
    h.db.reachable = reachable;
    if (!reachable && c.row == 11) h.db.listing_fails = true;
    const std::string field = "row" + std::to_string(c.row) + ".field";
    h.view.controls[ui::RowField(c.row)].text = "old";
    h.view.controls[ui::RowField(c.row)].color = ui::kRed;
    h.view.on_events = [&] {
      // The emptied field is what the window shows during the pause.
      EXPECT_EQ(h.view.TextOf(ui::RowField(c.row)), "");
      EXPECT_EQ(h.view.at(ui::RowField(c.row)).color, ui::kRed);
    };
    const std::size_t db_before = h.db.log.size();
    h.Press(c.button);
    const auto& outcome = reachable ? ui::kConnected : ui::kNotConnected;
    const std::vector<std::string> expected{
        "text " + field + "=",
        "events",
        "pause 1500",
        "text " + field + "=" + outcome.text,
        "color " + field + (reachable ? "=255,255,255" : "=255,0,0"),
    };
    EXPECT_EQ(h.view.log, expected) << (reachable ? "reachable" : "unreachable");
    EXPECT_GT(h.db.log.size(), db_before);
    EXPECT_TRUE(h.view.errors.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SlowRecheck, ::testing::ValuesIn(kSlow),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Recheck, Row11RightAfterStartUpFailsWithoutAnyQuery) {
  Harness h;
  h.Press(ui::RowButton(11, 1));
  EXPECT_EQ(h.view.TextOf(ui::RowField(11)), "Bağlantı Sağlanamadı");
  EXPECT_EQ(h.view.at(ui::RowField(11)).color, ui::kRed);
  EXPECT_EQ(h.view.paused_ms, 1500u);
  EXPECT_EQ(h.db.queries, 0);
  EXPECT_TRUE(h.db.log.empty());
}

// ---- Input handled in the middle of a re-check or a run ---------------------

TEST(Reentry, ActionPressedDuringASlowRecheckRunsToItsEndFirst) {
  Harness h;
  h.registry.SetString(HKLM, kZuv, "SERVER", "1");
  h.view.confirm_answers = {true};
  bool pressed = false;
  h.view.on_events = [&] {
    if (pressed) return;
    pressed = true;
    h.Press(ui::RowButton(1, 1));
  };
  h.Press(ui::RowButton(10, 1));
  const std::vector<std::string> expected{
      "text row10.field=",         "events",     std::string("confirm ") + kConfirmDelete,
      "info ZUV-R Silindi",        "pause 1500", "text row10.field=Bağlantı Sağlanamadı",
      "color row10.field=255,0,0",
  };
  EXPECT_EQ(h.view.log, expected);
  EXPECT_FALSE(h.registry.KeyExists(HKLM, kZuv));
}

TEST(Reentry, SwitchPressedBetweenTwoStepsOfARunIsSeenByTheLaterStep) {
  Harness h;
  h.registry.SetString(HKLM, kZuv, "SERVER", "0");
  h.view.on_events = [&] {
    if (h.view.events == 1) h.Press(ui::RowButton(4, 1));
  };
  h.Press(ui::Ctl::StartButton);
  const auto tail = LogFrom(h.view.log, "events");
  ASSERT_GE(tail.size(), 3u);
  EXPECT_EQ(tail[1], "info Server Bilgisi Değiştirildi");
  EXPECT_EQ(tail[2].rfind("text row2.field=", 0), 0u);
  // Step 4 runs after the switch and sees its result.
  EXPECT_EQ(h.view.TextOf(ui::RowField(4)), "Server");
  EXPECT_EQ(h.view.log.back(), "show CloseButton");
}

}  // namespace
}  // namespace velkor
