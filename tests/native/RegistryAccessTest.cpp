#include <gtest/gtest.h>

#include "fakes/MemoryRegistry.h"
#include "platform/AppError.h"
#include "platform/RegistryAccess.h"

namespace velkor {
namespace {

using fakes::MemoryRegistry;
using platform::AppError;
using platform::KeyAccess;
using platform::RegistryAccess;
using profile::RegRoot;

constexpr RegRoot HKLM = RegRoot::LocalMachine;
constexpr RegRoot HKCU = RegRoot::CurrentUser;

TEST(RegistryAccess, StartsOnCurrentUserAndSameRootKeepsTheOpenKey) {
  MemoryRegistry reg;
  reg.SetString(HKCU, "A", "v", "from HKCU");
  reg.SetString(HKLM, "A", "v", "from HKLM");
  RegistryAccess access(reg);
  ASSERT_TRUE(access.OpenPath("A", false, KeyAccess::Read));
  EXPECT_EQ(access.ReadText("v"), "from HKCU");
  access.SelectRoot(HKCU);
  EXPECT_TRUE(access.HasOpenKey());
  EXPECT_EQ(access.ReadText("v"), "from HKCU");
  access.SelectRoot(HKLM);
  EXPECT_FALSE(access.HasOpenKey());
  EXPECT_EQ(access.ReadText("v"), "");
  EXPECT_EQ(reg.open_handles(), 0);
}

TEST(RegistryAccess, FailedOpenLeavesThePreviousKeyOpen) {
  MemoryRegistry reg;
  reg.SetString(HKLM, "First", "ProductName", "first");
  RegistryAccess access(reg);
  access.SelectRoot(HKLM);
  ASSERT_TRUE(access.OpenPath("\\First", false, KeyAccess::Read));
  EXPECT_FALSE(access.OpenPath("\\Missing", false, KeyAccess::Read));
  EXPECT_EQ(access.ReadText("ProductName"), "first");
  EXPECT_EQ(reg.open_handles(), 1);
}

TEST(RegistryAccess, LeadingBackslashIsFromTheRootAndCreateMakesEveryLevel) {
  MemoryRegistry reg;
  RegistryAccess access(reg);
  access.SelectRoot(HKLM);
  EXPECT_FALSE(access.OpenPath("\\X\\Y\\Z", false, KeyAccess::Read));
  EXPECT_TRUE(access.OpenPath("\\X\\Y\\Z", true, KeyAccess::Read));
  EXPECT_TRUE(reg.KeyExists(HKLM, "X"));
  EXPECT_TRUE(reg.KeyExists(HKLM, "X\\Y\\Z"));
  EXPECT_TRUE(access.OpenPath("X\\Y", false, KeyAccess::Read));
}

// What a program that is not elevated meets on the machine's keys: a key it
// may only read opens for reading, and is refused to whoever would change
// it or create a key under it; the refusal names the key that refused. A key
// that refuses access refuses reading too.
TEST(RegistryAccess, ReadOnlyKeysOpenForReadingAndRefuseEveryChange) {
  const struct {
    const char* name;
    const char* path;
    bool create;
    KeyAccess access;
    const char* refused_by;  // nullptr: opens
  } cases[] = {
      {"reading", "Locked", false, KeyAccess::Read, nullptr},
      {"reading, creation allowed", "Locked", true, KeyAccess::Read, nullptr},
      {"changing", "Locked", false, KeyAccess::Change, "Locked"},
      {"changing, creation allowed", "\\Locked", true, KeyAccess::Change, "Locked"},
      {"creating under it", "Locked\\New\\Deeper", true, KeyAccess::Read, "Locked"},
      {"a key under it that exists, changing", "Locked\\Open", false, KeyAccess::Change, nullptr},
      {"creating under a key beside it", "Beside\\New", true, KeyAccess::Change, nullptr},
      {"a key refusing access, reading", "Hidden", false, KeyAccess::Read, "Hidden"},
      {"creating under a key refusing access", "Hidden\\New", true, KeyAccess::Read, "Hidden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryRegistry reg;
    reg.SetString(HKLM, "Locked", "v", "1");
    reg.AddKey(HKLM, "Locked\\Open");
    reg.AddKey(HKLM, "Beside");
    reg.AddKey(HKLM, "Hidden");
    reg.MakeReadOnly(HKLM, "Locked");
    reg.RefuseAccess(HKLM, "Hidden");
    RegistryAccess access(reg);
    access.SelectRoot(HKLM);
    const platform::KeyOpening opened = access.Open(c.path, c.create, c.access);
    if (!c.refused_by) {
      EXPECT_NE(opened.key, platform::kNoKey);
      EXPECT_TRUE(reg.KeyExists(HKLM, c.path));
      continue;
    }
    EXPECT_EQ(opened.key, platform::kNoKey);
    EXPECT_TRUE(opened.denied);
    EXPECT_FALSE(opened.absent);
    EXPECT_EQ(opened.refused_by, c.refused_by);
    EXPECT_EQ(opened.error, MemoryRegistry::kAccessDenied);
    EXPECT_FALSE(access.HasOpenKey());
    EXPECT_FALSE(reg.KeyExists(HKLM, "Locked\\New"));
    EXPECT_EQ(reg.StringOf(HKLM, "Locked", "v"), "1");
  }
}

TEST(RegistryAccess, AbsenceAndOtherFailuresAreNoRefusal) {
  MemoryRegistry reg;
  reg.refuse_creates = true;
  RegistryAccess access(reg);
  access.SelectRoot(HKLM);
  const platform::KeyOpening absent = access.Open("Missing", false, KeyAccess::Change);
  EXPECT_TRUE(absent.absent);
  EXPECT_FALSE(absent.denied);
  const platform::KeyOpening not_created = access.Open("Missing", true, KeyAccess::Change);
  EXPECT_FALSE(not_created.absent);
  EXPECT_FALSE(not_created.denied);
  EXPECT_EQ(not_created.error, MemoryRegistry::kCannotCreate);
}

struct ReadCase {
  const char* label;
  std::uint32_t type;
  std::vector<std::uint8_t> bytes;
  const char* expected;  // nullptr: raises
  const char* error;
};

std::vector<std::uint8_t> Utf16(const std::u16string& s, bool terminate = true) {
  std::vector<std::uint8_t> out;
  for (char16_t c : s) {
    out.push_back(c & 0xFF);
    out.push_back(c >> 8);
  }
  if (terminate) out.insert(out.end(), {0, 0});
  return out;
}

class ReadTextTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTextTable, ReadsAsStoredOrRaises) {
  const ReadCase& c = GetParam();
  MemoryRegistry reg;
  reg.SetRaw(HKCU, "K", "Value", c.type, c.bytes);
  RegistryAccess access(reg);
  ASSERT_TRUE(access.OpenPath("K", false, KeyAccess::Read));
  if (c.expected) {
    EXPECT_EQ(access.ReadText("value"), c.expected);
  } else {
    try {
      access.ReadText("VALUE");
      FAIL() << "no error raised";
    } catch (const AppError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, ReadTextTable,
    ::testing::Values(
        ReadCase{"sz", platform::kRegSz, Utf16(u"C:\\Program Files\\"), "C:\\Program Files\\", ""},
        ReadCase{"expand_not_expanded", platform::kRegExpandSz, Utf16(u"%WINDIR%\\x"),
                 "%WINDIR%\\x", ""},
        ReadCase{"cut_at_first_nul", platform::kRegSz, Utf16(std::u16string(u"ab\0cd", 5)), "ab",
                 ""},
        ReadCase{"no_terminator", platform::kRegSz, Utf16(u"abc", false), "abc", ""},
        ReadCase{"odd_length", platform::kRegSz, {'a', 0, 'b', 0, 'c'}, "ab", ""},
        ReadCase{"turkish", platform::kRegSz, Utf16(u"Ça\u011f\u0131"), "Çağı", ""},
        ReadCase{"empty_sz", platform::kRegSz, {}, "", ""},
        ReadCase{"dword_without_data", platform::kRegDword, {}, "", ""},
        ReadCase{"binary_without_data", platform::kRegBinary, {}, "", ""},
        ReadCase{"dword", platform::kRegDword, {1, 0, 0, 0}, nullptr,
                 "Invalid data type for 'VALUE'"},
        ReadCase{"binary", platform::kRegBinary, {1, 2, 3}, nullptr,
                 "Invalid data type for 'VALUE'"},
        ReadCase{"multi_sz", platform::kRegMultiSz, Utf16(u"a"), nullptr,
                 "Invalid data type for 'VALUE'"},
        ReadCase{"qword", platform::kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}, nullptr,
                 "Invalid data type for 'VALUE'"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RegistryAccess, AbsentValueOrNoOpenKeyReadsEmpty) {
  MemoryRegistry reg;
  reg.AddKey(HKCU, "K");
  RegistryAccess access(reg);
  EXPECT_EQ(access.ReadText("x"), "");
  EXPECT_FALSE(access.HasValue("x"));
  ASSERT_TRUE(access.OpenPath("K", false, KeyAccess::Read));
  EXPECT_EQ(access.ReadText("x"), "");
  EXPECT_FALSE(access.HasValue("x"));
}

TEST(RegistryAccess, ValueThatGrowsOrGoesWhileReadRaisesGetDataError) {
  for (bool grow : {true, false}) {
    MemoryRegistry reg;
    reg.SetString(HKCU, "K", "Path", "short");
    reg.between_info_and_data = [&] {
      if (grow) reg.SetString(HKCU, "K", "Path", "a much longer text than before");
      else reg.SetRaw(HKCU, "K", "Other", platform::kRegSz, {});
      if (!grow) reg.DeleteLeaf(HKCU, "K");
    };
    RegistryAccess access(reg);
    ASSERT_TRUE(access.OpenPath("K", false, KeyAccess::Read));
    try {
      access.ReadText("Path");
      FAIL() << "no error, grow=" << grow;
    } catch (const AppError& e) {
      EXPECT_STREQ(e.what(), "Failed to get data for 'Path'");
    }
  }
}

TEST(RegistryAccess, WriteTextStoresRegSzWithTerminatorAndNamesMatchAnyCase) {
  MemoryRegistry reg;
  reg.SetString(HKLM, "Z", "Server", "0");
  RegistryAccess access(reg);
  access.SelectRoot(HKLM);
  ASSERT_TRUE(access.OpenPath("Z", false, KeyAccess::Change));
  EXPECT_TRUE(access.HasValue("SERVER"));
  access.WriteText("SERVER", "1");
  const auto* stored = reg.Find(HKLM, "Z", "server");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->type, platform::kRegSz);
  EXPECT_EQ(stored->bytes, (std::vector<std::uint8_t>{'1', 0, 0, 0}));
  EXPECT_EQ(access.ReadText("Server"), "1");
}

TEST(RegistryAccess, RefusedWriteRaisesSetDataError) {
  MemoryRegistry reg;
  reg.AddKey(HKLM, "Z");
  for (bool open_key : {false, true}) {
    RegistryAccess access(reg);
    access.SelectRoot(HKLM);
    if (open_key) {
      ASSERT_TRUE(access.OpenPath("Z", false, KeyAccess::Change));
      reg.refuse_writes = true;
    }
    try {
      access.WriteText("PATH", "C:\\");
      FAIL() << "no error, open_key=" << open_key;
    } catch (const AppError& e) {
      EXPECT_STREQ(e.what(), "Failed to set data for 'PATH'");
    }
  }
}

TEST(RegistryAccess, DeletePathRemovesNestedSubkeysAndReportsTheKeyItself) {
  MemoryRegistry reg;
  reg.SetString(HKLM, "Soft\\App\\A\\B\\C", "x", "1");
  reg.AddKey(HKLM, "Soft\\App\\D");
  reg.AddKey(HKLM, "Soft\\Other");
  RegistryAccess access(reg);
  access.SelectRoot(HKLM);
  EXPECT_TRUE(access.DeletePath("\\Soft\\App").deleted);
  EXPECT_FALSE(reg.KeyExists(HKLM, "Soft\\App"));
  EXPECT_FALSE(reg.KeyExists(HKLM, "Soft\\App\\A\\B"));
  EXPECT_TRUE(reg.KeyExists(HKLM, "Soft\\Other"));
  const platform::KeyDeletion again = access.DeletePath("\\Soft\\App");
  EXPECT_FALSE(again.deleted);
  EXPECT_EQ(again.refused_key, "");
  EXPECT_EQ(reg.open_handles(), 0);
}

// A key, or a key under it, that the system refuses to delete for want of
// rights stays, and the deletion names the first one refused; what could go
// went.
TEST(RegistryAccess, DeletePathNamesTheKeyRefusedForWantOfRights) {
  const struct {
    const char* read_only;
    const char* refused_key;
  } cases[] = {
      {"Soft\\App", "Soft\\App"},
      {"Soft\\App\\A\\B", "Soft\\App\\A\\B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read_only);
    MemoryRegistry reg;
    reg.SetString(HKLM, "Soft\\App\\A\\B\\C", "x", "1");
    reg.AddKey(HKLM, "Soft\\App\\D");
    reg.MakeReadOnly(HKLM, c.read_only);
    RegistryAccess access(reg);
    access.SelectRoot(HKLM);
    const platform::KeyDeletion deletion = access.DeletePath("\\Soft\\App");
    EXPECT_FALSE(deletion.deleted);
    EXPECT_EQ(deletion.refused_key, c.refused_key);
    EXPECT_EQ(deletion.error, MemoryRegistry::kAccessDenied);
    EXPECT_TRUE(reg.KeyExists(HKLM, c.read_only));
    EXPECT_EQ(reg.open_handles(), 0);
  }
}

// A link inside the key (or the key itself a link) goes as a link: the tree
// it points at, in any root, stays whole.
TEST(RegistryAccess, DeletePathRemovesLinksAndNeverWhatTheyPointAt) {
  const struct {
    const char* name;
    const char* link;  // under HKLM; the key deleted is Soft\App
    RegRoot target_root;
    const char* target;
  } cases[] = {
      {"subkey linking to another vendor's machine key", "Soft\\App\\L", HKLM, "Soft\\Victim"},
      {"subkey linking to a user key", "Soft\\App\\L", HKCU, "Software\\Victim"},
      {"deep subkey", "Soft\\App\\A\\B\\L", HKLM, "Soft\\Victim"},
      {"the key itself a link", "Soft\\App", HKLM, "Soft\\Victim"},
      {"link to the key's own parent", "Soft\\App\\L", HKLM, "Soft"},
      {"link to a link", "Soft\\App\\L", HKLM, "Soft\\Hop"},
      {"dangling link", "Soft\\App\\L", HKLM, "Soft\\Nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryRegistry reg;
    reg.SetString(HKLM, "Soft\\Victim\\Deep\\Er", "v", "1");
    reg.SetString(HKCU, "Software\\Victim\\Deep\\Er", "v", "1");
    reg.AddLink(HKLM, "Soft\\Hop", HKLM, "Soft\\Victim");
    if (std::string(c.link) != "Soft\\App") reg.SetString(HKLM, "Soft\\App\\A\\B", "x", "1");
    reg.AddLink(HKLM, c.link, c.target_root, c.target);
    const auto machine_before = reg.TreeOf(HKLM, "Soft\\Victim");
    const auto user_before = reg.TreeOf(HKCU, "Software\\Victim");
    ASSERT_EQ(machine_before.size(), 3u);
    RegistryAccess access(reg);
    access.SelectRoot(HKLM);
    EXPECT_TRUE(access.DeletePath("\\Soft\\App").deleted);
    EXPECT_FALSE(reg.KeyExists(HKLM, "Soft\\App"));
    EXPECT_TRUE(reg.TreeOf(HKLM, "Soft\\App").empty());
    EXPECT_EQ(reg.TreeOf(HKLM, "Soft\\Victim"), machine_before);
    EXPECT_EQ(reg.TreeOf(HKCU, "Software\\Victim"), user_before);
    EXPECT_EQ(reg.StringOf(HKLM, "Soft\\Victim\\Deep\\Er", "v"), "1");
    EXPECT_TRUE(reg.KeyExists(HKLM, "Soft\\Hop"));
    EXPECT_EQ(reg.open_handles(), 0);
  }
}

TEST(RegistryAccess, DeletePathNeverDeletesARoot) {
  MemoryRegistry reg;
  reg.AddKey(HKCU, "K");
  RegistryAccess access(reg);
  for (const char* path : {"", "\\", "\\\\"}) EXPECT_FALSE(access.DeletePath(path).deleted) << path;
  EXPECT_TRUE(reg.KeyExists(HKCU, "K"));
}

TEST(RegistryAccess, DestructorClosesTheOpenKey) {
  MemoryRegistry reg;
  reg.AddKey(HKCU, "K");
  {
    RegistryAccess access(reg);
    ASSERT_TRUE(access.OpenPath("K", false, KeyAccess::Read));
    EXPECT_EQ(reg.open_handles(), 1);
  }
  EXPECT_EQ(reg.open_handles(), 0);
}

}  // namespace
}  // namespace velkor
