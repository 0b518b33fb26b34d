// The restore window: the statement it sends, its own trusted connection to
// the local VELKOR instance, and what it reports.
#include <gtest/gtest.h>

#include "fakes/FakeSystem.h"
#include "setup/RestoreStatement.h"
#include "ui/RestoreWindow.h"

namespace velkor {
namespace {

struct RecordingRestoreView : ui::RestoreView {
  std::vector<std::string> infos;
  int waits = 0;
  void ShowInfo(const std::string& text) override { infos.push_back(text); }
  // The fake threads run the restore at once: it has ended when this is asked.
  bool WaitUntil(const std::function<bool()>& done, std::uint32_t) override {
    ++waits;
    return done();
  }
};

struct StatementCase {
  const char* name;
  const char* exe_dir;
  const char* expected;
};

const StatementCase kStatements[] = {
    {"Plain", "C:\\Setup\\",
     "RESTORE DATABASE [VELKOR] FROM DISK = N'C:\\Setup\\Data\\VELKOR_Backup.bak' WITH "
     "MOVE N'VELKOR_Data' TO N'C:\\Setup\\Data\\VELKOR_Data.mdf', "
     "MOVE N'VELKOR_Log' TO N'C:\\Setup\\Data\\VELKOR_log.LDF'"},
    {"SpacesAndApostrophes", "D:\\Ali'nin Kurulum CD'si\\",
     "RESTORE DATABASE [VELKOR] FROM DISK = N'D:\\Ali''nin Kurulum CD''si\\Data\\"
     "VELKOR_Backup.bak' WITH MOVE N'VELKOR_Data' TO N'D:\\Ali''nin Kurulum CD''si\\Data\\"
     "VELKOR_Data.mdf', MOVE N'VELKOR_Log' TO N'D:\\Ali''nin Kurulum CD''si\\Data\\"
     "VELKOR_log.LDF'"},
    {"QuoteAttemptStaysInsideTheLiteral", "C:\\x'; DROP DATABASE master; --\\",
     "RESTORE DATABASE [VELKOR] FROM DISK = N'C:\\x''; DROP DATABASE master; --\\Data\\"
     "VELKOR_Backup.bak' WITH MOVE N'VELKOR_Data' TO N'C:\\x''; DROP DATABASE master; "
     "--\\Data\\VELKOR_Data.mdf', MOVE N'VELKOR_Log' TO N'C:\\x''; DROP DATABASE master; "
     "--\\Data\\VELKOR_log.LDF'"},
    {"TurkishFolder", "C:\\Şirket Çalışma\\",
     "RESTORE DATABASE [VELKOR] FROM DISK = N'C:\\Şirket Çalışma\\Data\\VELKOR_Backup.bak' "
     "WITH MOVE N'VELKOR_Data' TO N'C:\\Şirket Çalışma\\Data\\VELKOR_Data.mdf', "
     "MOVE N'VELKOR_Log' TO N'C:\\Şirket Çalışma\\Data\\VELKOR_log.LDF'"},
};

class RestoreStatement : public ::testing::TestWithParam<StatementCase> {};

TEST_P(RestoreStatement, IsBuiltFromTheWizardFolder) {
  const auto& c = GetParam();
  EXPECT_EQ(setup::RestoreStatement(c.exe_dir), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, RestoreStatement, ::testing::ValuesIn(kStatements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqlLiteral, DoublesEverySingleQuote) {
  EXPECT_EQ(setup::SqlLiteral(""), "N''");
  EXPECT_EQ(setup::SqlLiteral("'"), "N''''");
  EXPECT_EQ(setup::SqlLiteral("a''b"), "N'a''''b'");
}

// A local VELKOR instance that accepts the Windows user.
class RestoreWindow : public ::testing::Test {
 protected:
  RestoreWindow() {
    h.files.module_path = "D:\\Ali'nin CD\\Sihirbaz.exe";
    h.db.server = ".\\VELKOR";
    h.db.accounts[""] = {"", {}};
  }
  ui::RestoreWindow& window() {
    if (!window_) window_ = std::make_unique<ui::RestoreWindow>(view, h.platform);
    return *window_;
  }
  std::string Statement() { return setup::RestoreStatement("D:\\Ali'nin CD\\"); }
  std::string Open() { return std::string("open ") + setup::DatabaseRestore::kConnectionString; }

  fakes::Harness h;
  RecordingRestoreView view;
  std::unique_ptr<ui::RestoreWindow> window_;
};

TEST_F(RestoreWindow, HasItsOwnClosedConnectionWithLongTimeouts) {
  const std::size_t before = h.db_factory.created.size();
  window();
  ASSERT_EQ(h.db_factory.created.size(), before + 1);
  EXPECT_EQ(h.db_factory.created.back()->connect_timeout, 180);
  EXPECT_EQ(h.db_factory.created.back()->command_timeout, 180);
  EXPECT_FALSE(window().restore().connection().IsOpen());
  EXPECT_TRUE(h.db.log.empty());
  EXPECT_EQ(std::string(setup::DatabaseRestore::kConnectionString),
            "Provider=SQLNCLI.1;Integrated Security=SSPI;Persist Security Info=False;"
            "Initial Catalog=master;Data Source=.\\VELKOR");
}

TEST_F(RestoreWindow, PressOpensOnceAndSendsTheStatementEachTime) {
  window().OnRestorePressed();
  EXPECT_EQ(h.db.log, (std::vector<std::string>{Open(), "execute " + Statement()}));
  EXPECT_EQ(view.infos, std::vector<std::string>{"Attach Yapıldı"});
  EXPECT_EQ(window().restore().statement(), Statement());
  EXPECT_TRUE(window().restore().connection().IsOpen());

  window().OnRestorePressed();
  EXPECT_EQ(h.db.log,
            (std::vector<std::string>{Open(), "execute " + Statement(), "execute " + Statement()}));
  EXPECT_EQ(view.infos, (std::vector<std::string>{"Attach Yapıldı", "Attach Yapıldı"}));
  EXPECT_TRUE(window().restore().connection().IsOpen());
}

TEST_F(RestoreWindow, UnreachableInstanceReportsTheErrorAndStaysClosed) {
  h.db.reachable = false;
  window().OnRestorePressed();
  EXPECT_EQ(view.infos, std::vector<std::string>{"Hata Oluştu\rLogin failed for user ''."});
  EXPECT_FALSE(window().restore().connection().IsOpen());
  for (const auto& entry : h.db.log) EXPECT_EQ(entry.rfind("execute", 0), std::string::npos);

  // The window stays for another try, which opens once the instance answers.
  h.db.reachable = true;
  window().OnRestorePressed();
  EXPECT_EQ(view.infos.back(), "Attach Yapıldı");
  EXPECT_TRUE(window().restore().connection().IsOpen());
}

TEST_F(RestoreWindow, FailedStatementReportsTheServerTextAndKeepsTheConnection) {
  h.db.execute_error = "Exclusive access could not be obtained because the database is in use.";
  window().OnRestorePressed();
  ASSERT_EQ(view.infos.size(), 1u);
  EXPECT_EQ(view.infos[0],
            "Hata Oluştu\rExclusive access could not be obtained because the database is in use.");
  EXPECT_EQ(view.infos[0].find('\n'), std::string::npos);
  EXPECT_TRUE(window().restore().connection().IsOpen());

  h.db.execute_error.reset();
  window().OnRestorePressed();
  EXPECT_EQ(view.infos.back(), "Attach Yapıldı");
  int opens = 0;
  for (const auto& entry : h.db.log) opens += entry.rfind("open ", 0) == 0;
  EXPECT_EQ(opens, 1);
}

TEST_F(RestoreWindow, WizardConnectionIsNotTouched) {
  auto& wizard = h.window();
  window().OnRestorePressed();
  EXPECT_FALSE(wizard.database().connection().IsOpen());
  EXPECT_NE(&wizard.database().connection(), &window().restore().connection());
}

}  // namespace
}  // namespace velkor
