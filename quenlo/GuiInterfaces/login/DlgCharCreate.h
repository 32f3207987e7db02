// PLACEHOLDER for the character creation window, under its real name: a
// plain dialog that its layout fills, reached by the script functions
// through Instance() while it exists.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDDialog.h"

class DlgCharCreate : public CHUDDialog {
public:
    DlgCharCreate() : CHUDDialog(nullptr, -1, HUD_RECT()) { Instance() = this; }
    ~DlgCharCreate() override
    {
        if (Instance() == this)
            Instance() = nullptr;
    }
    // The window while it exists, else null.
    static DlgCharCreate*& Instance()
    {
        static DlgCharCreate* window = nullptr;
        return window;
    }
    // PLACEHOLDER: sends the preview request with the event id and the five
    // appearance choices.
    void SendPreview(uint32_t eventId) { m_Previews.push_back(eventId); }
    // PLACEHOLDER: checks the name and sends the creation request; 1 when
    // sent.
    int32_t CreateChar()
    {
        ++m_nCreates;
        return m_nCreateAnswer;
    }
    // PLACEHOLDER: resets the province and city choice.
    void ResetProvinceAndCity() { ++m_nPlaceResets; }
    std::vector<uint32_t> m_Previews;
    int32_t m_nCreates = 0;
    int32_t m_nCreateAnswer = 0;
    int32_t m_nPlaceResets = 0;
};
