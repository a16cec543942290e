// The application title: the executable's file name after the last "\", cut
// at its first ".", every character after the first lower-cased. It is the
// caption of the application window (the taskbar entry) and titles every
// error box.
//
//   L"D:\\Work\\ROOTS.EXE"  -> L"Roots"
//   L"D:\\calc.old.exe"     -> L"calc"
//   L"C:\\bin\\roots.exe"   -> L"roots"   (the first character keeps its case)
//   L"C:\\ЭТЮД.EXE"         -> L"Этюд"
#pragma once

#include <string>
#include <string_view>

namespace roots::win32 {

std::wstring ApplicationTitleFromPath(std::wstring_view path);

// The title of the running executable. Its path is read into a buffer of 256
// characters; a longer path is cut there, so the title still comes from the
// start of what was read and nothing outside the buffer.
std::wstring ApplicationTitle();

}  // namespace roots::win32
