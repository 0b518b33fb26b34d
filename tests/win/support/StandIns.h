// Small stand-ins for the Windows tests that drive the wizard window with the
// real registry and file system; the services those tests do not look at
// (version query, database, installer) and the window are the in-memory fakes.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "fakes/FakeNetwork.h"
#include "fakes/FakeSystem.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Registry.h"
#include "ui/WizardWindow.h"

namespace velkor::wintest {

// The real files, but the wizard's own path is the one the test chooses, so
// that ExeDir points at a prepared folder without copying the program there.
class FilesWithModuleAt : public platform::FileSystem {
 public:
  explicit FilesWithModuleAt(std::string module_path) : module_path_(std::move(module_path)) {}
  bool FileExists(const std::string& path) override { return real_.FileExists(path); }
  platform::PathLook LookAt(const std::string& path) override { return real_.LookAt(path); }
  std::unique_ptr<platform::IniFile> OpenIni(const std::string& path) override {
    return real_.OpenIni(path);
  }
  std::optional<std::string> ReadBytes(const std::string& path, std::size_t limit) override {
    return real_.ReadBytes(path, limit);
  }
  std::optional<platform::FileHead> ReadHead(const std::string& path, std::size_t limit) override {
    return real_.ReadHead(path, limit);
  }
  std::string AnsiToUtf8(const std::string& bytes) override { return real_.AnsiToUtf8(bytes); }
  std::string ModulePath() override { return module_path_; }

 private:
  platform::win32::Win32Files real_;
  std::string module_path_;
};

// A wizard window over the real registry and file system. The version query
// is refused, no database server answers and no program can be started.
struct RealWizard {
  explicit RealWizard(const std::string& module_path);
  platform::win32::Win32Registry registry;
  FilesWithModuleAt files;
  fakes::FakeVersion version;
  fakes::FakeDbServer db;
  fakes::FakeDbFactory databases{db};
  fakes::FakeLauncher processes;
  fakes::FakeThreads threads;
  fakes::FakeNetwork network;
  platform::Platform platform{registry, files, version, databases, processes, threads, network};
  fakes::FakeView view;
  ui::WizardWindow window{view, platform};

  // Runs `action` as an event handler: an error goes to the error report.
  void Run(const std::function<void(ui::WizardWindow&)>& action);
  // Whether the run or an action wrote the control's text.
  bool Written(ui::Ctl control) const;
};

// UTF-8 <-> UTF-16 for test set-up.
std::wstring W(const std::string& utf8);
std::string U(const std::wstring& utf16);

// A scratch folder under the temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // The folder's path with its final backslash, as UTF-8.
  const std::string& path() const { return path_; }
  // Folders and files given relative to the scratch folder (any length).
  // Each is true when the folder or file is there afterwards.
  bool MakeFolder(const std::string& relative) const;
  bool MakeFile(const std::string& relative, const std::string& bytes = "") const;
  void Remove(const std::string& relative) const;

 private:
  std::string path_;
};

// The long-path form of an absolute path, for set-up at any length.
std::wstring Long(const std::string& absolute);

}  // namespace velkor::wintest
