// The restore window: the statement it sends, its own trusted connection to
// the local VELKOR instance, and what it reports.
#include <gtest/gtest.h>

#include "fakes/FakeSystem.h"
#include "ui/RestoreStatement.h"
#include "ui/Unit2.h"

namespace velkor {
namespace {

struct RecordingRestoreView : ui::RestoreView {
  std::vector<std::string> infos;
  void ShowInfo(const std::string& text) override { infos.push_back(text); }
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
  EXPECT_EQ(ui::RestoreStatement(c.exe_dir), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, RestoreStatement, ::testing::ValuesIn(kStatements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqlLiteral, DoublesEverySingleQuote) {
  EXPECT_EQ(ui::SqlLiteral(""), "N''");
  EXPECT_EQ(ui::SqlLiteral("'"), "N''''");
  EXPECT_EQ(ui::SqlLiteral("a''b"), "N'a''''b'");
}

// A local VELKOR instance that accepts the Windows user.
class RestoreWindow : public ::testing::Test {
 protected:
  RestoreWindow() {
    h.files.module_path = "D:\\Ali'nin CD\\Sihirbaz.exe";
    h.db.server = ".\\VELKOR";
    h.db.accounts[""] = {"", {}};
  }
  ui::TForm2& form() {
    if (!form_) form_ = std::make_unique<ui::TForm2>(view, h.platform);
    return *form_;
  }
  std::string Statement() { return ui::RestoreStatement("D:\\Ali'nin CD\\"); }
  std::string Open() { return std::string("open ") + ui::TForm2::kConnectionString; }

  fakes::Harness h;
  RecordingRestoreView view;
  std::unique_ptr<ui::TForm2> form_;
};

TEST_F(RestoreWindow, HasItsOwnClosedConnectionWithLongTimeouts) {
  const std::size_t before = h.db_factory.created.size();
  form();
  ASSERT_EQ(h.db_factory.created.size(), before + 1);
  EXPECT_EQ(h.db_factory.created.back()->connect_timeout, 180);
  EXPECT_EQ(h.db_factory.created.back()->command_timeout, 180);
  EXPECT_FALSE(form().ADOConnection1->IsOpen());
  EXPECT_TRUE(h.db.log.empty());
  EXPECT_EQ(std::string(ui::TForm2::kConnectionString),
            "Provider=SQLNCLI.1;Integrated Security=SSPI;Persist Security Info=False;"
            "Initial Catalog=master;Data Source=.\\VELKOR");
}

TEST_F(RestoreWindow, PressOpensOnceAndSendsTheStatementEachTime) {
  form().Button1Click();
  EXPECT_EQ(h.db.log, (std::vector<std::string>{Open(), "execute " + Statement()}));
  EXPECT_EQ(view.infos, std::vector<std::string>{"Attach Yapıldı"});
  EXPECT_EQ(form().attach_query_text, Statement());
  EXPECT_TRUE(form().ADOConnection1->IsOpen());

  form().Button1Click();
  EXPECT_EQ(h.db.log,
            (std::vector<std::string>{Open(), "execute " + Statement(), "execute " + Statement()}));
  EXPECT_EQ(view.infos, (std::vector<std::string>{"Attach Yapıldı", "Attach Yapıldı"}));
  EXPECT_TRUE(form().ADOConnection1->IsOpen());
}

TEST_F(RestoreWindow, UnreachableInstanceReportsTheErrorAndStaysClosed) {
  h.db.reachable = false;
  form().Button1Click();
  EXPECT_EQ(view.infos, std::vector<std::string>{"Hata Oluştu\rLogin failed for user ''."});
  EXPECT_FALSE(form().ADOConnection1->IsOpen());
  for (const auto& entry : h.db.log) EXPECT_EQ(entry.rfind("execute", 0), std::string::npos);

  // The window stays for another try, which opens once the instance answers.
  h.db.reachable = true;
  form().Button1Click();
  EXPECT_EQ(view.infos.back(), "Attach Yapıldı");
  EXPECT_TRUE(form().ADOConnection1->IsOpen());
}

TEST_F(RestoreWindow, FailedStatementReportsTheServerTextAndKeepsTheConnection) {
  h.db.execute_error = "Exclusive access could not be obtained because the database is in use.";
  form().Button1Click();
  ASSERT_EQ(view.infos.size(), 1u);
  EXPECT_EQ(view.infos[0],
            "Hata Oluştu\rExclusive access could not be obtained because the database is in use.");
  EXPECT_EQ(view.infos[0].find('\n'), std::string::npos);
  EXPECT_TRUE(form().ADOConnection1->IsOpen());

  h.db.execute_error.reset();
  form().Button1Click();
  EXPECT_EQ(view.infos.back(), "Attach Yapıldı");
  int opens = 0;
  for (const auto& entry : h.db.log) opens += entry.rfind("open ", 0) == 0;
  EXPECT_EQ(opens, 1);
}

TEST_F(RestoreWindow, WizardConnectionIsNotTouched) {
  auto& wizard = h.form();
  form().Button1Click();
  EXPECT_FALSE(wizard.ADOConnection1->IsOpen());
  EXPECT_NE(wizard.ADOConnection1.get(), form().ADOConnection1.get());
}

}  // namespace
}  // namespace velkor
