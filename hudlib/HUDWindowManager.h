// CHUDWindowManager: the toolkit's switchboard. It owns the screens, knows
// the active one, is the single entry for input and for the per-frame
// update and drawing, holds the mouse capture and runs the drag loop, during
// which clicks go to the drag message instead of the windows.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDGeometry.h"
#include "ilttexinterface.h"

class CHUDScreen;
class CHUDWindow;
class CHUDDragMessage;

struct HUDDragIcon {
    uint32_t reserved0 = 0;
    uint32_t reserved1 = 0;
    int32_t width = 0;
    int32_t height = 0;
    float u = 0.0f;
    float v = 0.0f;
    float uExtent = 0.0f;
    float vExtent = 0.0f;
    HTEXTURE texture = nullptr;
    uint32_t reserved2 = 0;
};

class CHUDWindowManager {
public:
    CHUDWindowManager() = default;
    ~CHUDWindowManager();
    CHUDWindowManager(const CHUDWindowManager&) = delete;
    CHUDWindowManager& operator=(const CHUDWindowManager&) = delete;

    int AddScreen(CHUDScreen* screen);
    CHUDScreen* FindScreen(int32_t key) const;
    CHUDScreen* SetActiveScreen(int32_t key);
    CHUDScreen* GetActiveScreen() const { return m_pActiveScreen; }
    int CreateAllDialogs();
    void DeleteAllScreens();
    CHUDWindow* FindWindowByName(const char* name) const;
    CHUDWindow* FindWindowByID(int32_t id) const;
    int IsTopWindow(CHUDWindow* window) const { return window ? 1 : 0; }

    int SetCapture(CHUDWindow* window);
    void ReleaseCapture();
    CHUDWindow* GetCapture() const;

    void SetDragData(const HUDDragIcon& icon);
    void ClearDragData() { m_bDragIconShown = 0; }
    void EndDrag();
    int IsInDragLoop() const { return m_pDragMessage ? 1 : 0; }
    int IsDragIconShown() const { return m_bDragIconShown; }
    int RunModal(CHUDDragMessage* message);

    void Update();
    void Render();
    void DrawDragIcon(const HUD_POSITION& position);
    void OnDeviceLost();
    void OnDeviceReset();

    int OnLButtonDown(const HUD_POSITION& cursor);
    int OnLButtonUp(const HUD_POSITION& cursor);
    int OnRButtonDown(const HUD_POSITION& cursor);
    int OnRButtonUp(const HUD_POSITION& cursor);
    int OnMouseMove(const HUD_POSITION& cursor);
    int OnMouseWheel(int32_t delta, const HUD_POSITION& cursor);
    int OnLButtonDblClk(const HUD_POSITION& cursor);
    int OnRButtonDblClk(const HUD_POSITION& cursor);
    int OnKeyDown(int32_t virtualKey);
    int OnKeyUp(int32_t virtualKey);
    int OnChar(char16_t character);

    // Every screen forgets a window that is being destroyed.
    void ForgetWindow(CHUDWindow* window);

private:
    bool InDragLoop() const;
    void StopDrag();

    std::vector<CHUDScreen*> m_Screens;
    CHUDScreen* m_pActiveScreen = nullptr;
    CHUDDragMessage* m_pDragMessage = nullptr;
    int32_t m_bDragIconShown = 0;
    HUDDragIcon m_DragIcon;
};

CHUDWindowManager* GetWindowManager();
// The manager when one exists, else null (never builds one).
CHUDWindowManager* PeekWindowManager();
void DestroyWindowManager();
