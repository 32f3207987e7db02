// PLACEHOLDER for the server-line window, under its real name: a plain
// dialog that its layout fills, reached by the script functions through
// Instance() while it exists.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDDialog.h"

class IntroAndThreadDlg : public CHUDDialog {
public:
    IntroAndThreadDlg() : CHUDDialog(nullptr, -1, HUD_RECT()) { Instance() = this; }
    ~IntroAndThreadDlg() override
    {
        if (Instance() == this)
            Instance() = nullptr;
    }
    // The window while it exists, else null.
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
