#include "ui/win32/StartErrorOutput.h"

#include <windows.h>

#include "platform/win32/SystemErrorText.h"
#include "platform/win32/Wide.h"
#include "profile/Messages.h"
#include "ui/win32/CheckConsole.h"

namespace velkor::ui::win32 {

using platform::win32::Wide;

bool SystemStartErrorOutput::WriteStandardError(const std::string& text) {
  return win32::WriteStandardError(text);
}

bool SystemStartErrorOutput::WriteEventLog(const std::string& text) {
  // The source need not be registered: the viewer then shows the text with a
  // note that the source has no message file.
  const HANDLE source = RegisterEventSourceW(nullptr, L"Sihirbaz");
  if (!source) return false;
  const std::wstring wide = Wide(text);
  LPCWSTR strings[] = {wide.c_str()};
  const bool ok =
      ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr) != 0;
  DeregisterEventSource(source);
  return ok;
}

bool SystemStartErrorOutput::ShowErrorBox(const std::string& title, const std::string& text) {
  return MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(),
                     MB_OK | MB_ICONERROR | MB_SETFOREGROUND) != 0;
}

std::string StartErrorReason(unsigned long code) {
  // A window that failed without setting an error (seen under Wine when no
  // window driver could be loaded) would otherwise read "completed
  // successfully".
  if (code == 0) return profile::Say(profile::Msg::SystemGaveNoReason);
  return platform::win32::SystemErrorText(code);
}

}  // namespace velkor::ui::win32
