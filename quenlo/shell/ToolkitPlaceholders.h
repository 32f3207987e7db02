// PLACEHOLDERS for what the client shell calls of the login screens, the
// camera distance and the toolkit's object banks, under their real names.
// Each does the least its callers rely on and keeps no state.
//
// They live in their own namespace and reach the shell through
// using-declarations: a translation unit that also sees the real one of a
// name fails to compile instead of linking two different ones under one
// name.
#pragma once

class CHUDWindow;

namespace shell_placeholder {

// Hides every login dialog but the one given.
inline void HideAllLoginDialogs(CHUDWindow* except)
{
    (void)except;
}

// Adjusts the camera distance when the game status allows it.
inline void AdjustCameraDist() {}

// The object banks of rich text and slots.
class CObjectBankMgr {
public:
    static CObjectBankMgr* GetInstance()
    {
        static CObjectBankMgr banks;
        return &banks;
    }
    // Resets the per-kind pools when the engine shuts the game down.
    void ResetBanks() {}
};

} // namespace shell_placeholder

using shell_placeholder::AdjustCameraDist;
using shell_placeholder::CObjectBankMgr;
using shell_placeholder::HideAllLoginDialogs;
