// Whether a path names one of Windows' devices rather than a file: the
// report's /out target is written to such a device directly, where a file is
// written beside its name and renamed over it (a device takes no rename).
#pragma once
#include <string>

namespace velkor::profile {

// True for a path (WTF-8) that Windows opens as a device:
//   - anything in the device namespace, `\\.\NAME` (`\\.\NUL`, `\\.\COM1`,
//     a named pipe `\\.\pipe\NAME`);
//   - a reserved DOS device name as the last part of a path, by the rule of
//     the system's own RtlIsDosDeviceName_U (Windows XP to 10): the part after
//     the last `\` or `/` (and after a drive's `X:`), cut at its first `.` or
//     `:` and stripped of the spaces before that, is, in any letter case, CON,
//     PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9 (also COM¹, COM², COM³,
//     LPT¹, LPT², LPT³). So `NUL`, `nul:`, `NUL.txt`, `con .log`,
//     `C:\Logs\nul.txt` and `lpt1.` are devices; `NULL`, `COM0`, `COM10`,
//     `xnul`, `\\server\share\nul` (a UNC path) are not.
// Windows 11 no longer takes `nul.txt` or a device name inside a folder for
// the device; the caller opens the name as a device only when the system
// agrees (the handle it gets is not a disk file) and treats it as a file
// otherwise.
bool IsDeviceName(const std::string& path);

}  // namespace velkor::profile
