// PLACEHOLDERS for the windows the interface scripts drive through the
// client's script functions: the login window, the server-line window, the
// currency exchange and the mission map. Each is reached through its window pointer, null
// while the window does not exist; the operations record their calls and
// answer as a window without input would.
#pragma once

#include <cstdint>
#include <vector>

// The login window.
class DlgLogin {
public:
    static DlgLogin*& Instance()
    {
        static DlgLogin* window = nullptr;
        return window;
    }
    // PLACEHOLDER: checks the account and password and sends the login
    // request; 1 when it was sent.
    int32_t TryLogin()
    {
        ++m_nTries;
        return m_nTryAnswer;
    }
    int32_t m_nTries = 0;
    int32_t m_nTryAnswer = 0;
};

// The server-line window of the client's server-list holder.
class IntroAndThreadDlg {
public:
    static IntroAndThreadDlg*& Instance()
    {
        static IntroAndThreadDlg* window = nullptr;
        return window;
    }
    // PLACEHOLDER: rebuilds the rows from the login spec's line records.
    void FillLines() { ++m_nFills; }
    // PLACEHOLDER: the line id of the selected row, 0 when none is.
    uint32_t GetSelectedLine() const { return m_nSelectedLine; }
    // PLACEHOLDER: whether the selected line takes players (not full).
    bool IsSelectedLineOpen() const { return m_bSelectedLineOpen; }
    // PLACEHOLDER: sends the chosen line; 0 without one.
    int32_t SendSelectedLine()
    {
        if (!m_nSelectedLine)
            return 0;
        m_SentLines.push_back(m_nSelectedLine);
        return 1;
    }
    int32_t m_nFills = 0;
    uint32_t m_nSelectedLine = 0;
    bool m_bSelectedLineOpen = true;
    std::vector<uint32_t> m_SentLines;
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
