// PLACEHOLDER for the character selection window, under its real name: a
// plain dialog that its layout fills, reached by the script functions
// through Instance() while it exists.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDDialog.h"

class DlgCharSel : public CHUDDialog {
public:
    DlgCharSel() : CHUDDialog(nullptr, -1, HUD_RECT()) { Instance() = this; }
    ~DlgCharSel() override
    {
        if (Instance() == this)
            Instance() = nullptr;
    }
    // The window while it exists, else null.
    static DlgCharSel*& Instance()
    {
        static DlgCharSel* window = nullptr;
        return window;
    }
    // PLACEHOLDER: passes the selected character on; 1 when sent, 0 without
    // one.
    int32_t EnterWorld()
    {
        if (!m_nSelectedChar)
            return 0;
        ++m_nEntered;
        return 1;
    }
    // PLACEHOLDER: rebuilds the slots from the character list.
    void FillSlots() { ++m_nFills; }
    uint32_t GetSelectedChar() const { return m_nSelectedChar; }
    // PLACEHOLDER: selects the character, with its notification when
    // 'notify' is set.
    void SelectChar(uint32_t characterId, int32_t notify)
    {
        m_nSelectedChar = characterId;
        m_Selections.push_back({characterId, notify});
    }

    struct Selection {
        uint32_t nCharacterId;
        int32_t nNotify;
    };
    uint32_t m_nSelectedChar = 0;
    int32_t m_nEntered = 0;
    int32_t m_nFills = 0;
    std::vector<Selection> m_Selections;
};
