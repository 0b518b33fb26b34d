// Identifies the Windows version of the Wine prefix it runs in, through the
// real version query, and compares it with the texts given on the command line:
//   version_probe [--wine-version NAME] KIND PLATFORM NAME VERSION LONGTEXT
// With --wine-version it first writes HKCU\Software\Wine\Version (which Wine
// reads when a process starts, and which reaches the versions that winecfg
// refuses in a 64-bit prefix) and runs itself again without the option.
// Exit code 0 when everything matches, 1 on a mismatch, 2 on a usage error.
#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "platform/Platform.h"
#include "platform/win32/Wide.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Version.h"
#include "sysinfo/SystemIdentification.h"
#include "ui/ErrorReport.h"
#include "ui/WizardWindow.h"

namespace {

using namespace velkor;

// One argument quoted for CommandLineToArgvW.
std::wstring Quote(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

int RunAgainAs(const std::wstring& version, const std::vector<std::wstring>& rest) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return 2;
  const LONG set = RegSetValueExW(key, L"Version", 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(version.c_str()),
                                  static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (set != ERROR_SUCCESS) return 2;

  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = Quote(self);
  for (const auto& arg : rest) command += L" " + Quote(arg);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return 2;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 2;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

int failures = 0;

void Check(const char* what, const std::string& got, const std::string& want) {
  const bool ok = got == want;
  if (!ok) ++failures;
  std::printf("%s %s: [%s]%s\n", ok ? "ok  " : "FAIL", what, got.c_str(),
              ok ? "" : (" expected [" + want + "]").c_str());
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args(argv + 1, argv + argc);
  LocalFree(argv);
  if (args.size() == 7 && args[0] == L"--wine-version") {
    return RunAgainAs(args[1], std::vector<std::wstring>(args.begin() + 2, args.end()));
  }
  if (args.size() != 5) {
    std::fprintf(stderr, "usage: version_probe [--wine-version NAME] KIND PLATFORM NAME VERSION LONGTEXT\n");
    return 2;
  }
  std::vector<std::string> want;
  for (const auto& arg : args) want.push_back(platform::win32::Narrow(arg));

  // Only the registry and the version query are real; the window's other
  // services are inert, as identification never touches them.
  platform::win32::Win32Registry registry;
  fakes::MemoryFiles files;
  platform::win32::Win32Version version;
  fakes::FakeDbServer db;
  fakes::FakeDbFactory databases{db};
  fakes::FakeLauncher processes;
  fakes::FakeThreads threads;
  fakes::FakeNetwork network;
  platform::Platform services{registry, files, version, databases, processes, threads, network};
  fakes::FakeView view;
  ui::WizardWindow window(view, services);

  const sysinfo::WindowsInfo info = sysinfo::ReadWindowsInfo(version, registry);
  Check("kind", std::to_string(info.kind), want[0]);
  Check("platform", std::to_string(info.platformCode), want[1]);
  Check("name", info.name, want[2]);
  Check("version", info.versionText, want[3]);
  Check("long text", sysinfo::ReadWindowsLongInfo(version, registry), want[4]);

  ui::RunHandler(view, [&] { window.OnCreate(); });
  Check("error reports", std::to_string(view.errors.size()), "0");
  Check("description", view.TextOf(ui::Ctl::SystemDescription), want[4]);
  Check("version name", view.TextOf(ui::Ctl::WindowsVersionValue), " " + want[2]);
  Check("version text", view.TextOf(ui::Ctl::VersionTextValue), " " + want[3]);
  return failures == 0 ? 0 : 1;
}
