// Drives the running wizard from outside, as a user or a screen reader would:
// finds windows by caption, finds the wizard's controls by their identifiers,
// reads and sets their texts, presses buttons, answers message boxes and
// sends keys. Every wait has a time limit; exit code 0 on success, 1 when
// something was not found or did not answer in time, 2 on bad usage.
//
//   driver find TITLE SECONDS              wait for a visible top-level window
//   driver gone TITLE SECONDS              wait until no such window exists
//   driver list TITLE                      the window and all its controls
//   driver click TITLE BUTTON [N]          BM_CLICK the Nth button with that text
//                                          (boxes and the restore window)
//   driver close TITLE                     the close box (SC_CLOSE)
//   driver key TITLE KEY...                keys to the window: RETURN SPACE TAB
//                                          ESCAPE or a chord like ctrl+alt+z
//   driver box TITLE SECONDS               wait for a message box; print it
//   driver answer TITLE BUTTON SECONDS     wait for a message box; press a button
//   driver count TITLE                     how many visible top-level windows
//                                          have that caption
//   driver enabled TITLE                   1 when the window takes input, else 0
//   driver ping TITLE                      milliseconds the window took to answer
//                                          WM_NULL; 1 when it did not within 1 s
//   driver run SECONDS EXITFILE PROGRAM [ARG...]
//                                          run PROGRAM with our standard
//                                          handles, wait for it and write its
//                                          whole exit code, in decimal, to
//                                          EXITFILE (a process's exit status
//                                          on Linux keeps only the low 8 bits);
//                                          Ctrl+C meanwhile reaches the program
//                                          and leaves the driver waiting
//
// The wizard's controls by name (StartButton, BusyText, row5.field,
// row9.button1, ...: ControlByName), found by their identifier among all the
// window's descendants:
//   driver text TITLE CONTROL              its text
//   driver settext TITLE CONTROL TEXT      set its text (WM_SETTEXT)
//   driver press TITLE CONTROL             press it (BM_CLICK); refused when
//                                          hidden, which no user could press
//   driver state TITLE CONTROL             "VISIBLE ENABLED", each 1 or 0
//   driver rect TITLE CONTROL              "LEFT TOP WIDTH HEIGHT" on the screen
//   driver visible TITLE CONTROL 0|1 SECONDS
//                                          wait until it is hidden (0) or shown (1)
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ui/Controls.h"
#include "ui/win32/WizardControls.h"

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring Wide(const char* text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
  out.resize(static_cast<std::size_t>(n > 0 ? n - 1 : 0));
  return out;
}

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::wstring ClassOf(HWND hwnd);

// Set once the program has let a text request time out: it is busy in a
// handler, so further requests are not sent until the next command.
bool g_program_busy = false;

// Static texts, buttons and captions are kept by the system and read without
// a message; fields keep their own text and must be asked, which a busy
// program answers only when it next handles messages.
std::wstring TextOf(HWND hwnd, bool* answered = nullptr) {
  if (answered) *answered = true;
  if (lstrcmpiW(ClassOf(hwnd).c_str(), L"Edit") != 0) {
    wchar_t buffer[4096] = {};
    const int length = InternalGetWindowText(hwnd, buffer, 4096);
    return std::wstring(buffer, static_cast<std::size_t>(length));
  }
  wchar_t buffer[4096] = {};
  DWORD_PTR copied = 0;
  const bool ok = !g_program_busy &&
                  SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer),
                                      SMTO_ABORTIFHUNG, 1000, &copied) != 0;
  if (!ok) g_program_busy = true;
  if (answered) *answered = ok;
  return ok ? std::wstring(buffer, copied) : std::wstring(L"<no answer>");
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return name;
}

// Texts go out on one line: the separator and line breaks are escaped.
std::string Field(const std::wstring& text) {
  std::string out;
  for (char c : Utf8(text)) {
    if (c == '|') out += "\\p";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

double Now() { return GetTickCount() / 1000.0; }

struct TopSearch {
  std::wstring title;
  std::wstring class_name;  // empty: any
  HWND found = nullptr;
};

BOOL CALLBACK FindTop(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<TopSearch*>(param);
  if (!IsWindowVisible(hwnd)) return TRUE;
  if (!search->class_name.empty() && ClassOf(hwnd) != search->class_name) return TRUE;
  wchar_t caption[512] = {};
  InternalGetWindowText(hwnd, caption, 512);
  if (search->title == caption) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND FindTopWindow(const std::wstring& title, const std::wstring& class_name = L"") {
  TopSearch search{title, class_name};
  EnumWindows(FindTop, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitTopWindow(const std::wstring& title, double seconds, const std::wstring& cls = L"") {
  const double end = Now() + seconds;
  do {
    if (HWND hwnd = FindTopWindow(title, cls)) return hwnd;
    Sleep(100);
  } while (Now() < end);
  return nullptr;
}

BOOL CALLBACK Collect(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

// All descendants, parents before children, in the system's order.
std::vector<HWND> Descendants(HWND top) {
  std::vector<HWND> all;
  EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(&all));
  return all;
}

RECT RectInParent(HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

// The wizard's name for a control, from its identifier; "-" for a window
// that is none of its controls (no identifier, or one past any row).
std::string NameOf(HWND hwnd) {
  using velkor::ui::Ctl;
  constexpr int kMostRows = 99;
  const int number = GetDlgCtrlID(hwnd) - velkor::ui::win32::WizardControls::kFirstId;
  if (number < 0 || number >= static_cast<int>(velkor::ui::RowCaption(kMostRows + 1))) return "-";
  return velkor::ui::ControlName(static_cast<Ctl>(number));
}

std::string ParentName(HWND top, HWND parent) { return parent == top ? "form" : NameOf(parent); }

int List(HWND top) {
  RECT client;
  GetClientRect(top, &client);
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  RECT outer;
  GetWindowRect(top, &outer);
  const LONG style = GetWindowLongW(top, GWL_STYLE);
  Print("window|" + Field(TextOf(top)) + "|" + std::to_string(outer.left) + "|" +
        std::to_string(outer.top) + "|" + std::to_string(client.right) + "|" +
        std::to_string(client.bottom) + "|" + std::to_string(origin.x) + "|" +
        std::to_string(origin.y) + "|max=" + std::to_string((style & WS_MAXIMIZEBOX) != 0) +
        "|min=" + std::to_string((style & WS_MINIMIZEBOX) != 0) +
        "|size=" + std::to_string((style & WS_THICKFRAME) != 0) +
        "|sysmenu=" + std::to_string((style & WS_SYSMENU) != 0));
  // name|parent|class|text|left|top|width|height|visible|enabled|screen-left|screen-top
  for (HWND hwnd : Descendants(top)) {
    const RECT rc = RectInParent(hwnd);
    RECT screen;
    GetWindowRect(hwnd, &screen);
    const bool visible = (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    Print(NameOf(hwnd) + "|" + ParentName(top, GetParent(hwnd)) + "|" + Field(ClassOf(hwnd)) + "|" +
          Field(TextOf(hwnd)) + "|" + std::to_string(rc.left) + "|" + std::to_string(rc.top) +
          "|" + std::to_string(rc.right - rc.left) + "|" + std::to_string(rc.bottom - rc.top) +
          "|" + std::to_string(visible) + "|" + std::to_string(IsWindowEnabled(hwnd) != 0) + "|" +
          std::to_string(screen.left) + "|" + std::to_string(screen.top));
  }
  return 0;
}

HWND FindChild(HWND top, const std::wstring& cls, const std::wstring& text, int nth) {
  for (HWND hwnd : Descendants(top)) {
    if (!cls.empty() && lstrcmpiW(ClassOf(hwnd).c_str(), cls.c_str()) != 0) continue;
    if (TextOf(hwnd) == text && --nth == 0) return hwnd;
  }
  return nullptr;
}

WORD KeyCode(const std::string& name) {
  if (name == "return") return VK_RETURN;
  if (name == "space") return VK_SPACE;
  if (name == "tab") return VK_TAB;
  if (name == "escape") return VK_ESCAPE;
  if (name == "ctrl") return VK_CONTROL;
  if (name == "alt") return VK_MENU;
  if (name == "shift") return VK_SHIFT;
  if (name == "f4") return VK_F4;
  if (name.size() == 1) return static_cast<WORD>(VkKeyScanW(static_cast<wchar_t>(name[0])) & 0xFF);
  return 0;
}

// A chord such as ctrl+alt+z: modifiers down, key down and up, modifiers up.
bool SendChord(std::string chord) {
  for (char& c : chord) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<WORD> keys;
  std::size_t start = 0;
  while (start <= chord.size()) {
    std::size_t plus = chord.find('+', start);
    if (plus == std::string::npos) plus = chord.size();
    const WORD key = KeyCode(chord.substr(start, plus - start));
    if (!key) return false;
    keys.push_back(key);
    start = plus + 1;
  }
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    inputs.push_back(in);
  }
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = *it;
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
         inputs.size();
}

int Usage() {
  std::fputs(
      "usage: driver find|gone|list|click|close|key|box|answer|count|enabled|text|settext|press|"
      "state|rect|visible ...\n",
      stderr);
  return 2;
}

BOOL CALLBACK CountTop(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<std::pair<std::wstring, int>*>(param);
  if (!IsWindowVisible(hwnd)) return TRUE;
  wchar_t caption[512] = {};
  InternalGetWindowText(hwnd, caption, 512);
  if (search->first == caption) ++search->second;
  return TRUE;
}

bool StyleVisible(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

// The wizard's control of that name among all descendants of `top`: the rows'
// controls sit inside the group box, the logo inside the heading panel.
HWND FindControl(HWND top, velkor::ui::Ctl control) {
  const int id = velkor::ui::win32::WizardControls::IdOf(control);
  for (HWND hwnd : Descendants(top)) {
    if (GetDlgCtrlID(hwnd) == id) return hwnd;
  }
  return nullptr;
}

// The commands that take a control name: text, settext, press, state, rect,
// visible. -1 for any other command.
int ControlCommand(const std::vector<std::string>& args) {
  const std::string& command = args[0];
  if (command != "text" && command != "settext" && command != "press" && command != "state" &&
      command != "rect" && command != "visible")
    return -1;
  if (args.size() < 3) return Usage();
  velkor::ui::Ctl control{};
  if (!velkor::ui::ControlByName(args[2], control)) {
    std::fprintf(stderr, "no control is named %s\n", args[2].c_str());
    return 2;
  }
  HWND top = WaitTopWindow(Wide(args[1].c_str()), 10);
  if (!top) {
    std::fprintf(stderr, "no window titled %s\n", args[1].c_str());
    return 1;
  }
  HWND hwnd = FindControl(top, control);
  if (!hwnd) {
    std::fprintf(stderr, "the window has no %s\n", args[2].c_str());
    return 1;
  }

  if (command == "text") {
    bool answered = false;
    Print(Utf8(TextOf(hwnd, &answered)));
    return answered ? 0 : 1;
  }
  if (command == "settext") {
    if (args.size() < 4) return Usage();
    const std::wstring text = Wide(args[3].c_str());
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                            SMTO_ABORTIFHUNG, 5000, &result))
      return 0;
    std::fprintf(stderr, "%s did not take its text in time\n", args[2].c_str());
    return 1;
  }
  if (command == "press") {
    if (!StyleVisible(hwnd)) {
      std::fprintf(stderr, "%s is hidden\n", args[2].c_str());
      return 1;
    }
    // Posted: a press that opens a box must not hold the driver.
    return PostMessageW(hwnd, BM_CLICK, 0, 0) ? 0 : 1;
  }
  if (command == "state") {
    // Both from the window's state, not from a message: a busy program
    // answers them too.
    Print(std::to_string(StyleVisible(hwnd)) + " " + std::to_string(IsWindowEnabled(hwnd) != 0));
    return 0;
  }
  if (command == "rect") {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    Print(std::to_string(rc.left) + " " + std::to_string(rc.top) + " " +
          std::to_string(rc.right - rc.left) + " " + std::to_string(rc.bottom - rc.top));
    return 0;
  }
  // visible
  if (args.size() < 4) return Usage();
  const bool want = args[3] == "1";
  const double end = Now() + (args.size() > 4 ? std::atof(args[4].c_str()) : 10.0);
  do {
    if (StyleVisible(hwnd) == want) return 0;
    Sleep(100);
  } while (Now() < end);
  return 1;
}

// A command line argument, quoted when it holds a space or a quote.
std::wstring QuotedArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

HANDLE InheritableStdHandle(DWORD which) {
  HANDLE copy = nullptr;
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  return copy;
}

// While the program it started runs, the driver outlives Ctrl+C and
// Ctrl+Break on their shared console, as cmd does while it waits for a
// program, so that it can still read the program's exit code.
BOOL WINAPI OutliveCtrlC(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

int RunProgram(const std::vector<std::string>& args) {
  if (args.size() < 4) return Usage();
  SetConsoleCtrlHandler(OutliveCtrlC, TRUE);
  const DWORD limit_ms = static_cast<DWORD>(std::atof(args[1].c_str()) * 1000);
  std::wstring line;
  for (std::size_t i = 3; i < args.size(); ++i)
    line += (line.empty() ? L"" : L" ") + QuotedArgument(Wide(args[i].c_str()));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = InheritableStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = InheritableStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = InheritableStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                      &pi)) {
    std::fprintf(stderr, "cannot start %s: error %lu\n", args[3].c_str(), GetLastError());
    return 1;
  }
  const bool ended = WaitForSingleObject(pi.hProcess, limit_ms) == WAIT_OBJECT_0;
  DWORD code = 0;
  if (!ended) {
    std::fprintf(stderr, "%s did not end within %s s\n", args[3].c_str(), args[1].c_str());
    TerminateProcess(pi.hProcess, 1);
  } else {
    GetExitCodeProcess(pi.hProcess, &code);
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  if (!ended) return 1;
  FILE* out = _wfopen(Wide(args[2].c_str()).c_str(), L"w");
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", args[2].c_str());
    return 1;
  }
  std::fprintf(out, "%lu\n", static_cast<unsigned long>(code));
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** wargv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8(wargv[i]));
  if (args.size() < 2) return Usage();
  if (args[0] == "run") return RunProgram(args);
  if (const int done = ControlCommand(args); done >= 0) return done;
  const std::string& command = args[0];
  const std::wstring title = Wide(args[1].c_str());
  auto seconds = [&](std::size_t index) {
    return index < args.size() ? std::atof(args[index].c_str()) : 10.0;
  };

  if (command == "find") return WaitTopWindow(title, seconds(2)) ? 0 : 1;
  if (command == "gone") {
    const double end = Now() + seconds(2);
    while (FindTopWindow(title)) {
      if (Now() >= end) return 1;
      Sleep(100);
    }
    return 0;
  }
  if (command == "count") {
    std::pair<std::wstring, int> search{title, 0};
    EnumWindows(CountTop, reinterpret_cast<LPARAM>(&search));
    Print(std::to_string(search.second));
    return 0;
  }
  if (command == "box" || command == "answer") {
    const double limit = seconds(command == "box" ? 2 : 3);
    HWND box = WaitTopWindow(title, limit, L"#32770");
    if (!box) {
      std::fprintf(stderr, "no message box titled %s\n", args[1].c_str());
      return 1;
    }
    if (command == "box") {
      std::string buttons;
      bool icon = false;
      for (HWND child : Descendants(box)) {
        const std::wstring cls = ClassOf(child);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (!(style & WS_VISIBLE)) continue;
        if (lstrcmpiW(cls.c_str(), L"Button") == 0) {
          buttons += (buttons.empty() ? "" : ",") + Field(TextOf(child));
        } else if (lstrcmpiW(cls.c_str(), L"Static") == 0) {
          // The box keeps its icon control even without an icon: only one
          // that holds an icon counts.
          if ((style & SS_TYPEMASK) == SS_ICON && SendMessageW(child, STM_GETICON, 0, 0))
            icon = true;
          else if (GetDlgCtrlID(child) == 0xFFFF) Print("text|" + Field(TextOf(child)));
        }
      }
      Print("buttons|" + buttons);
      Print(std::string("icon|") + (icon ? "1" : "0"));
      RECT rc;
      GetWindowRect(box, &rc);
      Print("rect|" + std::to_string(rc.left) + "|" + std::to_string(rc.top) + "|" +
            std::to_string(rc.right - rc.left) + "|" + std::to_string(rc.bottom - rc.top));
      return 0;
    }
    if (args.size() < 3) return Usage();
    HWND button = FindChild(box, L"Button", Wide(args[2].c_str()), 1);
    if (!button) {
      std::fprintf(stderr, "no button %s in the box\n", args[2].c_str());
      return 1;
    }
    PostMessageW(button, BM_CLICK, 0, 0);
    return 0;
  }

  HWND top = WaitTopWindow(title, 10);
  if (!top) {
    std::fprintf(stderr, "no window titled %s\n", args[1].c_str());
    return 1;
  }
  if (command == "list") return List(top);
  if (command == "enabled") {
    Print(IsWindowEnabled(top) ? "1" : "0");
    return 0;
  }
  if (command == "ping") {
    // What the system asks to tell a window that hangs: WM_NULL, answered or not.
    const DWORD before = GetTickCount();
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &result)) {
      Print("no answer");
      return 1;
    }
    Print(std::to_string(GetTickCount() - before));
    return 0;
  }
  if (command == "close") return PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
  if (command == "click") {
    if (args.size() < 3) return Usage();
    const int nth = args.size() > 3 ? std::atoi(args[3].c_str()) : 1;
    HWND button = FindChild(top, L"Button", Wide(args[2].c_str()), nth);
    if (!button) {
      std::fprintf(stderr, "no button %s\n", args[2].c_str());
      return 1;
    }
    return PostMessageW(button, BM_CLICK, 0, 0) ? 0 : 1;
  }
  if (command == "key") {
    SetForegroundWindow(top);
    Sleep(200);
    for (std::size_t i = 2; i < args.size(); ++i) {
      if (!SendChord(args[i])) {
        std::fprintf(stderr, "cannot send %s\n", args[i].c_str());
        return 1;
      }
      Sleep(100);
    }
    return 0;
  }
  return Usage();
}
