// PLACEHOLDERS for the windows the interface scripts drive through the
// client's script functions: the character selection, creation and rotation
// windows, the currency exchange and the mission map. Each is reached through
// its window pointer, null while the window does not exist; the operations
// record their calls and answer as a window without input would.
#pragma once

#include <cstdint>
#include <vector>

// The character selection window.
class DlgCharSel {
public:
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
    void Show(bool show) { m_bShown = show; }

    struct Selection {
        uint32_t nCharacterId;
        int32_t nNotify;
    };
    uint32_t m_nSelectedChar = 0;
    int32_t m_nEntered = 0;
    int32_t m_nFills = 0;
    std::vector<Selection> m_Selections;
    bool m_bShown = false;
};

// The character creation window.
class DlgCharCreate {
public:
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

// The character rotation window.
class DlgCharRotate {
public:
    static DlgCharRotate*& Instance()
    {
        static DlgCharRotate* window = nullptr;
        return window;
    }
    // PLACEHOLDER: turns the preview model back to no rotation.
    void ResetRotation() { ++m_nResets; }
    int32_t m_nResets = 0;
};

// The currency exchange window.
class DlgCurrencyExchange {
public:
    static DlgCurrencyExchange*& Instance()
    {
        static DlgCurrencyExchange* window = nullptr;
        return window;
    }
    // PLACEHOLDER: asks for confirmation, then sends the gold exchange.
    void ExchangeGold() { ++m_nGoldExchanges; }
    // PLACEHOLDER: the same for the gold tickets.
    void ExchangeGoldTicket() { ++m_nTicketExchanges; }
    int32_t m_nGoldExchanges = 0;
    int32_t m_nTicketExchanges = 0;
};

// The mission map window, the big-map window of the client's window table.
class DlgMissionMap {
public:
    static DlgMissionMap*& Instance()
    {
        static DlgMissionMap* window = nullptr;
        return window;
    }
    bool IsVisible() const { return m_bVisible; }
    void Show(bool show) { m_bVisible = show; }
    // PLACEHOLDER: shows the map with the id.
    void ShowMap(uint32_t mapId) { m_ShownMaps.push_back(mapId); }
    bool m_bVisible = false;
    std::vector<uint32_t> m_ShownMaps;
};
