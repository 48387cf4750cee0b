// UTF-8 <-> UTF-16 at the Win32 edge.
#pragma once
#include <windows.h>

#include <string>

namespace zir {

std::wstring Wide(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
std::string Narrow(const wchar_t* wide);
// Installs the ANSI converter for code pages other than the built-in ones and sets the process code page.
void InstallAnsiCodePage();
std::string LastErrorText();

}  // namespace zir
