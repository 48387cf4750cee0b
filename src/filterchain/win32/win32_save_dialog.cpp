#include "filterchain/win32/win32_save_dialog.h"

#include <commdlg.h>

#include <vector>

#include "platform/win32/win32_text.h"

namespace zir {

namespace {

enum class DialogKind { Save, Open };

// The common dialogs' library (and the printing libraries it pulls in) is loaded when a dialog is first
// shown, not at the start of a tray program that may never show one.
using FileDialogCall = BOOL(WINAPI*)(LPOPENFILENAMEW);
FileDialogCall CommonDialog(const char* name) {
  static HMODULE library = LoadLibraryW(L"comdlg32.dll");
  return library ? reinterpret_cast<FileDialogCall>(reinterpret_cast<void*>(GetProcAddress(library, name)))
                 : nullptr;
}

bool ShowFileDialog(HWND owner, DialogKind kind, const SaveDialogRequest& request, std::string& file) {
  // "name|masks|..." becomes the dialog's list of NUL-separated strings ending in two NULs.
  std::wstring filter = Wide(request.filter);
  for (wchar_t& c : filter)
    if (c == L'|') c = L'\0';
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  const std::wstring title = Wide(request.title);
  const std::wstring folder = Wide(request.initialFolder);
  std::vector<wchar_t> name(32768, L'\0');

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (kind == DialogKind::Save) {
    // A name typed without an extension still makes a script AviSynth opens; an existing file is only
    // replaced when the user says so.
    ofn.lpstrDefExt = L"avs";
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    const FileDialogCall save = CommonDialog("GetSaveFileNameW");
    if (!save || !save(&ofn)) return false;
  } else {
    // The player is given only a file that is there.
    ofn.Flags |= OFN_FILEMUSTEXIST;
    const FileDialogCall open = CommonDialog("GetOpenFileNameW");
    if (!open || !open(&ofn)) return false;
  }
  file = Narrow(name.data());
  return true;
}

}  // namespace

bool Win32SaveDialog::Choose(const SaveDialogRequest& request, std::string& file) {
  return ShowFileDialog(owner_, DialogKind::Save, request, file);
}

bool Win32OpenDialog::Choose(const OpenDialogRequest& request, std::string& file) {
  return ShowFileDialog(owner_, DialogKind::Open, request, file);
}

}  // namespace zir
