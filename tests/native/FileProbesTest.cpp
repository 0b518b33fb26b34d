// Rows 6 to 8: the product's files in the recorded folder and the server named
// in ACILIS.INI beside the wizard.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/FakeSystem.h"
#include "profile/ProductProfile.h"

namespace velkor {
namespace {

using fakes::Harness;
using profile::RegRoot;
using ui::Ctl;
using ui::WizardWindow;

constexpr RegRoot HKLM = RegRoot::LocalMachine;
const char* const kVelkor = profile::kVelkorKey.path;

struct FileCase {
  const char* name;
  const char* recorded;  // nullptr: no VELKOR key
  std::vector<const char*> files;
  std::vector<const char*> folders;
  const char* row6;
  const char* row7;
  std::vector<std::string> asked;  // every existence test, in order
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class InstallationFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(InstallationFiles, Rows6And7) {
  const FileCase& c = GetParam();
  Harness h;
  if (c.recorded) h.registry.SetString(HKLM, kVelkor, "Path", c.recorded);
  for (const char* f : c.files) h.files.AddFile(f);
  for (const char* f : c.folders) h.files.AddFolder(f);
  h.window();
  h.files.exists_asked.clear();  // the settings file looked up at creation
  h.Press(ui::RowButton(6, 1));
  h.Press(ui::RowButton(7, 1));
  const bool row6_found = std::string(c.row6) == "Bulundu";
  const bool row7_found = std::string(c.row7) == "Bulundu";
  EXPECT_EQ(h.view.TextOf(ui::RowField(6)), c.row6);
  EXPECT_EQ(h.view.at(ui::RowField(6)).color, row6_found ? ui::kWhite : ui::kRed);
  EXPECT_EQ(h.view.TextOf(ui::RowField(7)), c.row7);
  EXPECT_EQ(h.view.at(ui::RowField(7)).color, row7_found ? ui::kWhite : ui::kRed);
  EXPECT_EQ(h.files.exists_asked, c.asked);
  EXPECT_TRUE(h.view.errors.empty());
  EXPECT_EQ(h.registry.open_handles(), 0);
}

const char* const kExe = "C:\\App\\VELKOR.EXE";
const char* const kMdf = "C:\\App\\Data\\VELKOR_Data.mdf";
const char* const kLdf = "C:\\App\\Data\\VELKOR_Log.ldf";
const std::string kAskExe = "C:\\App\\VELKOR.EXE";
const std::string kAskMdf = "C:\\App\\\\Data\\VELKOR_Data.mdf";
const std::string kAskLdf = "C:\\App\\\\Data\\VELKOR_Log.ldf";

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallationFiles,
    ::testing::Values(
        FileCase{"all_present", "C:\\App\\", {kExe, kMdf, kLdf}, {}, "Bulundu", "Bulundu",
                 {kAskExe, kAskMdf, kAskLdf}},
        FileCase{"only_data_missing", "C:\\App\\", {kExe, kLdf}, {}, "Bulundu",
                 "mdf Bulunamadı  ", {kAskExe, kAskMdf, kAskMdf, kAskLdf}},
        FileCase{"only_log_missing", "C:\\App\\", {kExe, kMdf}, {}, "Bulundu",
                 " ldf Bulunamadı  ", {kAskExe, kAskMdf, kAskLdf, kAskMdf, kAskLdf}},
        FileCase{"both_missing", "C:\\App\\", {kExe}, {}, "Bulundu",
                 "mdf Bulunamadı   ldf Bulunamadı  ", {kAskExe, kAskMdf, kAskMdf, kAskLdf}},
        // Nothing is added between folder and name: only row 6 needs the backslash.
        FileCase{"folder_without_backslash", "C:\\App", {kExe, kMdf, kLdf}, {}, "Bulunamadı",
                 "Bulundu",
                 {"C:\\AppVELKOR.EXE", "C:\\App\\Data\\VELKOR_Data.mdf",
                  "C:\\App\\Data\\VELKOR_Log.ldf"}},
        FileCase{"exe_is_a_folder", "C:\\App\\", {kMdf, kLdf}, {kExe}, "Bulunamadı", "Bulundu",
                 {kAskExe, kAskMdf, kAskLdf}},
        FileCase{"path_kept_with_its_spaces", " C:\\App\\ ", {kExe, kMdf, kLdf}, {},
                 "Bulunamadı", "mdf Bulunamadı   ldf Bulunamadı  ",
                 {" C:\\App\\ VELKOR.EXE", " C:\\App\\ \\Data\\VELKOR_Data.mdf",
                  " C:\\App\\ \\Data\\VELKOR_Data.mdf", " C:\\App\\ \\Data\\VELKOR_Log.ldf"}},
        FileCase{"no_recorded_folder", nullptr, {"VELKOR.EXE"}, {}, "Bulundu",
                 "mdf Bulunamadı   ldf Bulunamadı  ",
                 {"VELKOR.EXE", "\\Data\\VELKOR_Data.mdf", "\\Data\\VELKOR_Data.mdf",
                  "\\Data\\VELKOR_Log.ldf"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InstallationFiles, PathOfAnotherTypeRaisesFromTheFileProbes) {
  for (int row : {6, 7}) {
    Harness h;
    h.registry.SetDword(HKLM, kVelkor, "Path", 1);
    h.view.SetText(ui::RowField(6), "before");
    h.view.SetText(ui::RowField(7), "before");
    h.Run([row](WizardWindow& w) { w.PresentRow(row); });
    EXPECT_EQ(h.view.errors, std::vector<std::string>{"Invalid data type for 'Path'"});
    EXPECT_EQ(h.view.TextOf(ui::RowField(6)), "before");
    EXPECT_EQ(h.view.TextOf(ui::RowField(7)), "before");
    EXPECT_EQ(h.registry.open_handles(), 0);
  }
}

// A file system whose data files change while row 7 looks at them: before the
// existence test numbered `at` (from 1, counting only row 7's tests) `change` runs.
class ChangingFiles : public fakes::MemoryFiles {
 public:
  int calls = 0;
  int at = 0;
  std::function<void(ChangingFiles&)> change;
  platform::PathLook LookAt(const std::string& path) override {
    if (++calls == at && change) change(*this);
    return MemoryFiles::LookAt(path);
  }
};

struct ChangeCase {
  const char* name;
  bool mdf, ldf;  // present at the start
  int at;
  bool add;  // add or remove
  const char* which;
  const char* expected;
  int calls;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class FilesChangingDuringRow7 : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(FilesChangingDuringRow7, TextFollowsEachEvaluationColourStaysRed) {
  const ChangeCase& c = GetParam();
  Harness h;
  h.registry.SetString(HKLM, kVelkor, "Path", "C:\\App\\");
  ChangingFiles files;
  if (c.mdf) files.AddFile(kMdf);
  if (c.ldf) files.AddFile(kLdf);
  platform::Platform platform{h.registry, files, h.version, h.db_factory, h.launcher, h.threads, h.network};
  WizardWindow window(h.view, platform);
  files.calls = 0;
  files.at = c.at;
  const std::string which = c.which;
  const bool add = c.add;
  files.change = [which, add](ChangingFiles& f) {
    if (add) f.AddFile(which);
    else f.RemoveFile(which);
  };
  window.PresentRow(7);
  EXPECT_EQ(h.view.TextOf(ui::RowField(7)), c.expected);
  EXPECT_EQ(h.view.at(ui::RowField(7)).color, ui::kRed);
  EXPECT_EQ(files.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilesChangingDuringRow7,
    ::testing::Values(
        // The log file appears after the first failed pair: nothing is missing any more.
        ChangeCase{"log_created", true, false, 3, true, kLdf, "", 4},
        // The data file appears before it is looked at again.
        ChangeCase{"data_created", false, true, 2, true, kMdf, "", 3},
        ChangeCase{"data_removed_after_pair", true, false, 3, false, kMdf,
                   "mdf Bulunamadı   ldf Bulunamadı  ", 4},
        ChangeCase{"log_removed_before_second_look", false, true, 3, false, kLdf,
                   "mdf Bulunamadı   ldf Bulunamadı  ", 3}),
    [](const auto& info) { return std::string(info.param.name); });

struct IniCase {
  const char* name;
  bool file;      // ACILIS.INI present as a file
  bool folder;    // a folder of that name
  const char* content;
  const char* field;
  bool found;
  const char* server;
};

void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

class ConnectionSettings : public ::testing::TestWithParam<IniCase> {};

TEST_P(ConnectionSettings, Row8) {
  const IniCase& c = GetParam();
  Harness h;
  h.files.module_path = "D:\\Kur 'Ali' Dosyaları\\Sihirbaz.exe";
  const std::string ini = "D:\\Kur 'Ali' Dosyaları\\ACILIS.INI";
  // An earlier run found a host; this one replaces what it kept.
  h.files.AddFile(ini, "[BAGLANTI_STRINGI]\nSERVER=EARLIER\n");
  h.window().ReadConnectionServer();
  h.files.RemoveFile(ini);
  h.files.ini_opened = 0;
  if (c.file) h.files.AddFile(ini, c.content);
  if (c.folder) h.files.AddFolder(ini);
  // An INI elsewhere (the current folder) is not the one beside the wizard.
  h.files.AddFile("ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=ELSEWHERE\n");
  h.files.exists_asked.clear();
  h.Run([](WizardWindow& w) { w.PresentRow(8); });
  EXPECT_EQ(h.view.TextOf(ui::RowField(8)), c.field);
  EXPECT_EQ(h.view.at(ui::RowField(8)).color, c.found ? ui::kWhite : ui::kRed);
  EXPECT_EQ(h.window().connection_server().found, c.found);
  EXPECT_EQ(h.window().connection_server().name, c.server);
  EXPECT_EQ(h.files.exists_asked, std::vector<std::string>{ini});
  // The reader exists only when the file does, and is gone when the row is shown.
  EXPECT_EQ(h.files.ini_opened, c.file ? 1 : 0);
  EXPECT_EQ(h.files.ini_alive, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionSettings,
    ::testing::Values(
        IniCase{"absent", false, false, "", "Dosya Bulunamadı", false, ""},
        IniCase{"a_folder", false, true, "", "Dosya Bulunamadı", false, ""},
        IniCase{"no_server_key", true, false, "[BAGLANTI_STRINGI]\nHOST=X\n", "", true, ""},
        IniCase{"empty_file", true, false, "", "", true, ""},
        IniCase{"server", true, false, "[BAGLANTI_STRINGI]\nSERVER=DBHOST\n", "DBHOST", true,
                "DBHOST"},
        IniCase{"quoted_with_spaces", true, false, "[BAGLANTI_STRINGI]\nSERVER =  \"DB 1\"  \n",
                "DB 1", true, "DB 1"},
        IniCase{"other_section", true, false, "[AYARLAR]\nSERVER=DBHOST\n", "", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionSettings, RunGoesOnAfterAMissingIni) {
  Harness h;
  h.Press(ui::Ctl::StartButton);
  EXPECT_EQ(h.view.TextOf(ui::RowField(8)), "Dosya Bulunamadı");
  EXPECT_EQ(h.view.TextOf(ui::RowField(9)), "Bulunamadı");
  // Steps 10, 12 and 13 address the instance on an empty host.
  bool asked_empty_host = false;
  for (const auto& entry : h.db.log)
    asked_empty_host |= entry.find("Data Source=\\VELKOR2010") != std::string::npos;
  EXPECT_TRUE(asked_empty_host);
}

}  // namespace
}  // namespace velkor
