// PLACEHOLDERS, under their real names, for what the GUI root and the
// screens call of windows and managers built later: the direct-mall side
// panels, and the invitation, learner, NPC-talk and transport managers that
// PostInitHUD starts. Each does the least its callers rely on and records
// what it was asked.
#pragma once

#include <vector>

class CHUDWindow;

// The direct-mall side panels docked to windows.
class CDirectMallPanels;
inline CDirectMallPanels* g_pDirectMallPanels = nullptr;
class CDirectMallPanels {
public:
    CDirectMallPanels() { g_pDirectMallPanels = this; }
    ~CDirectMallPanels()
    {
        if (g_pDirectMallPanels == this)
            g_pDirectMallPanels = nullptr;
    }
    CDirectMallPanels(const CDirectMallPanels&) = delete;
    CDirectMallPanels& operator=(const CDirectMallPanels&) = delete;

    void Attach(CHUDWindow* window) { m_Attached.push_back(window); }
    void Detach(CHUDWindow* window) { m_Detached.push_back(window); }
    void BringToFront(CHUDWindow* window) { m_Fronted.push_back(window); }
    // Keeps the moved window's side panel docked to it.
    void FollowDialog(CHUDWindow* window) { m_Followed.push_back(window); }

    std::vector<CHUDWindow*> m_Attached;
    std::vector<CHUDWindow*> m_Detached;
    std::vector<CHUDWindow*> m_Fronted;
    std::vector<CHUDWindow*> m_Followed;
};

// The managers that only register their Datalayer handlers.
class CInviteMgr {
public:
    static bool Init() { return true; }
};
class CLearnerDlgMgr {
public:
    static bool Init() { return true; }
};
class CNpcTalkHandler {
public:
    static bool Init() { return true; }
};
class CTransportBeeHandler {
public:
    static bool Init() { return true; }
};
