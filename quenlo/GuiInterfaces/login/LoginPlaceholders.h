// PLACEHOLDERS, under their real names, for what the character windows use
// of the login windows and the GUI framework built alongside them: the
// non-blocking message boxes (ShowNoticeBox, ShowMessageBoxOK), the chosen
// server (DlgServerList::GetSelectedServer), the account profile
// (g_ProfileAccount) and the character screen's exit bar (DlgCharSelExit).
// Each records what it was asked, so that the character windows can be
// driven and read back until the real ones replace them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class UserProfile;

namespace login_placeholder {

// The boxes that were opened, oldest first, and the OK callbacks of those
// made by ShowMessageBoxOK (empty for a notice).
struct OpenedBox {
    std::string strTextKey;
    std::function<void()> onOK;
};
std::vector<OpenedBox>& OpenedBoxes();

// PLACEHOLDER: a notice of the string-table key with an OK button.
void ShowNoticeBox(const char* textKey);
// PLACEHOLDER: a box of the key's text whose OK runs the callback.
void ShowMessageBoxOK(std::function<void()> onOK, const char* textKey);

// PLACEHOLDER: the id of the server chosen in the server list; 0 for none.
uint32_t& SelectedServerId();
// PLACEHOLDER: the account's profile (the server list loads it at login).
UserProfile& AccountProfile();
// PLACEHOLDER: how often the exit bar was enabled.
int32_t& CharSelExitEnables();

} // namespace login_placeholder
