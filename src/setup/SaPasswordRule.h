// The rule SQL Server 2005's setup applies to the sa password of an instance
// with SQL Server logins (its message 29552, "To continue you must provide a
// strong sa password"): not empty, not a reserved word, at least six
// characters, of at least three of the four kinds (upper-case letters,
// lower-case letters, digits, other characters), and not holding the
// computer's name or the name of the user running the setup. The password
// itself is only looked at: nothing here keeps, returns or writes it.
#pragma once
#include <string>
#include <vector>

namespace velkor::setup {

enum class PasswordWeakness {
  Empty,
  ReservedWord,  // "password", "admin", "administrator", "sa", "sysadmin"
  TooShort,      // fewer than six characters
  FewKinds,      // fewer than three of the four kinds
  HoldsComputerName,
  HoldsUserName,
};

inline constexpr std::size_t kShortestStrongPassword = 6;
inline constexpr int kKindsOfStrongPassword = 3;

// Every way the password falls short of the rule, in the order above; none:
// the setup takes it. A name shorter than three characters is not looked
// for (as Windows' own password policy does not).
std::vector<PasswordWeakness> WeaknessesOf(const std::string& password, const std::string& user,
                                           const std::string& computer);

}  // namespace velkor::setup
