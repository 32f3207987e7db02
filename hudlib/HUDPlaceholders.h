// PLACEHOLDERS for the widget toolkit's classes and functions that the client
// shell calls, under their real names. Each
// does the least its callers rely on: windows carry an id, a visible and an
// enabled flag and a split style and are found by id; the HUD is always ready;
// drawing and resources do nothing; every string-table text is empty.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The toolkit's event-source base.
class CHUDEventSource {
public:
    virtual ~CHUDEventSource() = default;
};

class CHUDWindow;

// The window manager: the windows of every screen, the top window, the
// modal stack and the per-frame work.
class CHUDWindowManager {
public:
    void Update() {}
    void Render() {}
    void OnDeviceLost() {}
    void OnDeviceReset() {}

    CHUDWindow* GetTopWindow() const { return m_pTopWindow; }
    void SetTopWindow(CHUDWindow* window) { m_pTopWindow = window; }
    bool IsModalDialogOpen() const { return m_bModalOpen; }
    void SetModalDialogOpen(bool open) { m_bModalOpen = open; }
    // Whether the active screen takes the game's input: a modal dialog is
    // open or a visible top window takes it.
    bool IsGameInputTaken() const;

    // The first window with the id; null for -1 or when none has it.
    CHUDWindow* FindWindow(int32_t id) const;

    void AddWindow(CHUDWindow* window) { m_Windows.push_back(window); }
    void RemoveWindow(CHUDWindow* window)
    {
        m_Windows.erase(std::remove(m_Windows.begin(), m_Windows.end(), window), m_Windows.end());
        if (m_pTopWindow == window)
            m_pTopWindow = nullptr;
    }

private:
    std::vector<CHUDWindow*> m_Windows;
    CHUDWindow* m_pTopWindow = nullptr;
    bool m_bModalOpen = false;
};

inline CHUDWindowManager* GetWindowManager()
{
    static CHUDWindowManager manager;
    return &manager;
}

class CHUDWindow : public CHUDEventSource {
public:
    explicit CHUDWindow(int32_t id = -1) : m_nID(id) { GetWindowManager()->AddWindow(this); }
    ~CHUDWindow() override { GetWindowManager()->RemoveWindow(this); }
    CHUDWindow(const CHUDWindow&) = delete;
    CHUDWindow& operator=(const CHUDWindow&) = delete;

    int32_t GetID() const { return m_nID; }
    virtual void Show(int32_t show) { m_bVisible = show != 0; }
    bool IsVisible() const { return m_bVisible; }
    void Enable(int32_t enable) { m_bEnabled = enable != 0; }
    bool IsEnabled() const { return m_bEnabled; }
    int32_t GetSplitStyle() const { return m_nSplitStyle; }
    void SetSplitStyle(int32_t style) { m_nSplitStyle = style; }
    // The window's flag that it takes the game's input while shown on top.
    bool TakesGameInput() const { return m_bTakesGameInput; }
    void SetTakesGameInput(bool takes) { m_bTakesGameInput = takes; }

private:
    int32_t m_nID;
    bool m_bVisible = false;
    bool m_bEnabled = true;
    bool m_bTakesGameInput = false;
    int32_t m_nSplitStyle = 0;
};

inline bool CHUDWindowManager::IsGameInputTaken() const
{
    return m_bModalOpen || (m_pTopWindow && m_pTopWindow->IsVisible() && m_pTopWindow->TakesGameInput());
}

inline CHUDWindow* CHUDWindowManager::FindWindow(int32_t id) const
{
    if (id == -1)
        return nullptr;
    for (CHUDWindow* window : m_Windows)
        if (window->GetID() == id)
            return window;
    return nullptr;
}

// The HUD system: its first member is the input-method flag, which blocks
// the player's movement input while set.
class CHUDSystem {
public:
    bool IsIMEEnabled() const { return m_bIMEEnabled; }
    void SetIMEEnabled(bool enabled) { m_bIMEEnabled = enabled; }
    void Update() {}
    void Shutdown() {}

private:
    bool m_bIMEEnabled = false;
};

inline CHUDSystem* GetHUDSystem()
{
    static CHUDSystem system;
    return &system;
}

// The HUD resources ("HUD\\HUDRes.xml").
class CHUDRes {
public:
    bool Load(const char* fileName)
    {
        (void)fileName;
        return true;
    }
    void Update() {}
    void OnWorldExit() {}
};

inline CHUDRes* GetHUDRes()
{
    static CHUDRes resources;
    return &resources;
}

// The display text of a string-table key; empty while there are no tables.
inline std::u16string GetHUDString(const char* key)
{
    (void)key;
    return std::u16string();
}

// The HUD's draw batcher.
class CHUDDrawBatcher {
public:
    void BeginBatch() {}
    void StepDepth() {}
    void Flush() {}
    void SetDepth(float depth) { (void)depth; }
};

inline CHUDDrawBatcher* GetDrawBatcher()
{
    static CHUDDrawBatcher batcher;
    return &batcher;
}

inline void HideAllLoginDialogs(CHUDWindow* except)
{
    (void)except;
}

// Creates the toolkit's input-method context and detaches the main window
// from the input method.
inline void DetachInputMethod() {}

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
    void Shutdown() {}
};
