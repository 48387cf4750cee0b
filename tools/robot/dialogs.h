// Message boxes and other standard dialogs (class "#32770"): their texts and their buttons.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace zir::robot {

// Non-empty texts of the dialog's static controls, in child order.
std::vector<std::string> DialogTexts(HWND dialog);
// Buttons as (control id, caption).
std::vector<std::pair<int, std::string>> DialogButtons(HWND dialog);
// Presses the button whose caption (without "&") equals `caption`, or whose id equals `id` when the
// caption is empty. False when there is no such button.
bool PressDialogButton(HWND dialog, const std::string& caption, int id);
// Types `text` into the dialog's first edit field (the file name of a file dialog, inside its combo box
// or not). False when the dialog has none.
bool SetDialogEditText(HWND dialog, const std::string& text);
// Sets the text of the control with that id (an edit field).
bool SetDialogItemText(HWND dialog, int id, const std::string& text);
// Selects items of a list box (all those given) or of a combo box (the first), and tells the dialog.
bool SelectDialogItems(HWND dialog, int id, const std::vector<int>& indexes);

}  // namespace zir::robot
