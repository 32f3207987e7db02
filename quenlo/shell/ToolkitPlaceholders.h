// PLACEHOLDER for what the client shell calls of the toolkit's object banks,
// under its real name. It does the least its callers rely on and keeps no
// state.
//
// It lives in its own namespace and reaches the shell through a
// using-declaration: a translation unit that also sees the real one fails to
// compile instead of linking two different classes under one name.
#pragma once

namespace shell_placeholder {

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

using shell_placeholder::CObjectBankMgr;
