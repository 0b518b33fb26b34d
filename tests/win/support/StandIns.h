// Small stand-ins for the Windows tests that drive the wizard window with the
// real registry and file system: a recording window, and the services those
// tests do not look at (version query, database, installer).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Registry.h"
#include "ui/Unit1.h"
#include "ui/WizardView.h"

namespace velkor::wintest {

// Keeps each field's text and colour and the error reports; answers every box
// with Cancel.
class RecordingView : public ui::WizardView {
 public:
  std::map<ui::Ctl, std::string> texts;
  std::map<ui::Ctl, ui::Color> colors;
  std::vector<std::string> errors;

  void SetText(ui::Ctl control, const std::string& text) override { texts[control] = text; }
  std::string GetText(ui::Ctl control) override { return texts[control]; }
  void SetColor(ui::Ctl control, ui::Color color) override { colors[control] = color; }
  ui::Color GetColor(ui::Ctl control) override {
    const auto found = colors.find(control);
    return found == colors.end() ? ui::kWhite : found->second;
  }
  void SetVisible(ui::Ctl, bool) override {}
  void ProcessMessages() override {}
  void Pause(unsigned) override {}
  void ShowInfo(const std::string&) override {}
  bool Confirm(const std::string&) override { return false; }
  void ShowErrorReport(const std::string& message) override { errors.push_back(message); }
  bool OpenFileDialog(ui::FileDialogRequest&) override { return false; }
  void ShowRestoreWindowModal() override {}
  void CloseWindow() override {}
};

// The real files, but the wizard's own path is the one the test chooses, so
// that ExeDir points at a prepared folder without copying the program there.
class FilesWithModuleAt : public platform::FileSystem {
 public:
  explicit FilesWithModuleAt(std::string module_path) : module_path_(std::move(module_path)) {}
  bool FileExists(const std::string& path) override { return real_.FileExists(path); }
  std::unique_ptr<platform::IniFile> OpenIni(const std::string& path) override {
    return real_.OpenIni(path);
  }
  std::string ModulePath() override { return module_path_; }

 private:
  platform::win32::Win32Files real_;
  std::string module_path_;
};

class NoVersion : public platform::VersionQuery {
 public:
  bool Basic(platform::OsVersionInfo&) override { return false; }
  bool Extended(platform::OsVersionInfoEx&) override { return false; }
};

// Every connection fails to open, as on a machine without the server.
class NoDatabases : public platform::DbConnectionFactory {
 public:
  std::unique_ptr<platform::DbConnection> Create() override;
};

class NoProcesses : public platform::ProcessLauncher {
 public:
  std::optional<std::uint32_t> RunAndWait(const std::string&, std::uint16_t) override {
    return std::nullopt;
  }
};

// A wizard window over the real registry and file system.
struct RealWizard {
  explicit RealWizard(const std::string& module_path) : files(module_path) {}
  platform::win32::Win32Registry registry;
  FilesWithModuleAt files;
  NoVersion version;
  NoDatabases databases;
  NoProcesses processes;
  platform::Platform platform{registry, files, version, databases, processes};
  RecordingView view;
  ui::Tfrm_SistemBilgileri form{view, platform};

  // Runs a handler as the window system does: an error goes to the report.
  void Run(void (ui::Tfrm_SistemBilgileri::*handler)());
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
