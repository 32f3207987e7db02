// CHUDScreen: the root of one user-interface screen. It keeps the top
// windows (owned, back to front, "StayOnTop" ones last), the modal stack and
// the popups (borrowed), and a topmost layer (owned, drawn last, never hit);
// decides which window receives each mouse and key message; keeps focus,
// hover and capture; lets the user drag floating windows by their caption
// with edge snapping; and draws its windows in layer order.
#pragma once

#include <string>
#include <vector>

#include "HUDEventSource.h"
#include "HUDGeometry.h"
#include "HUDMessage.h"

class CHUDDialog;
class CHUDWindow;

// What the screen tells itself about a window (type 128: moved by a caption
// drag).
struct CHUDScreenMessage {
    int32_t key = 0;
    int32_t type = 0;
    CHUDWindow* window = nullptr;
};

class CHUDScreen : public CHUDEventSource {
public:
    CHUDScreen(int32_t key, const char* name);
    ~CHUDScreen() override;

    virtual int CreateDialogs();
    virtual CHUDWindow* FindWindowByName(const char* name);
    virtual CHUDWindow* FindWindowByID(int32_t id);
    virtual CHUDWindow* FindWindow(CHUDWindow* window);
    virtual void OnDeviceLost();
    virtual void OnDeviceReset();
    virtual void OnNotify(CHUDScreenMessage* message);
    virtual void OnDialogShow(CHUDWindow* window, int shown);

    int32_t GetKey() const { return m_Key; }
    const std::string& GetName() const { return m_Name; }

    // --- lists ----------------------------------------------------------------
    int AddWindow(CHUDWindow* window);
    void RemoveWindow(CHUDWindow* window, bool destroy);
    int AddTopmostWindow(CHUDWindow* window);
    int PushPopup(CHUDWindow* window, CHUDWindow* owner, bool closeOthers);
    void ClosePopups();
    int RemovePopup(CHUDWindow* window);
    int PushModal(CHUDWindow* window);
    int RemoveModal(CHUDWindow* window);
    void CancelModalDialogs();
    void EscapeOpenedDialogs();
    const std::vector<CHUDWindow*>& GetTopWindows() const { return m_TopWindows; }

    // --- queries --------------------------------------------------------------
    CHUDWindow* GetFocusWindow() const { return m_pFocusWindow; }
    CHUDWindow* GetLastFocusWindow() const { return m_pLastFocusWindow; }
    CHUDWindow* GetHoverWindow() const { return m_pHoverWindow; }
    CHUDWindow* GetPopupOwner() const { return m_pPopupOwner; }
    int HasModal() const { return m_ModalStack.empty() ? 0 : 1; }
    int IsModal(CHUDWindow* window) const;
    int IsPopup(CHUDWindow* window) const;
    int HasTopWindow(CHUDWindow* window) const;
    CHUDWindow* GetOpenedDialog() const;
    int IsInputBlocked() const;
    CHUDWindow* FindTopWindowByName(const char* name) const;
    CHUDWindow* FindTopWindowByID(int32_t id) const;
    CHUDWindow* FindTopWindowIf(bool (*predicate)(CHUDWindow*, void*), void* user, bool fromBack) const;
    void ForEachTopWindow(void (*function)(CHUDWindow*, void*), void* user);

    // --- focus and activation ---------------------------------------------------
    int SetFocusWindow(CHUDWindow* window);
    int SetActiveWindow(CHUDWindow* window);
    int BringToFront(CHUDWindow* window);
    int MoveToFront(CHUDWindow* window);
    int SetHoverWindow(CHUDWindow* window, CHUDMouseMessage* message);
    void ClearHover();

    // --- capture (the window manager's) ----------------------------------------
    void SetCaptureWindow(CHUDWindow* window) { m_pCaptureWindow = window; }
    CHUDWindow* GetCaptureWindow() const { return m_pCaptureWindow; }

    // --- hit testing -------------------------------------------------------------
    CHUDWindow* WindowFromPoint(const HUD_POSITION& point, HUD_POSITION& out);
    CHUDWindow* FindMouseTarget(const HUD_POSITION& point, HUD_POSITION& relative, int& kind);

    // --- input ------------------------------------------------------------------
    int OnLButtonDown(CHUDMouseMessage* message);
    int OnLButtonUp(CHUDMouseMessage* message);
    int OnRButtonDown(CHUDMouseMessage* message);
    int OnRButtonUp(CHUDMouseMessage* message);
    int OnMouseMove(CHUDMouseMessage* message);
    int OnMouseWheel(CHUDMouseMessage* message);
    int OnLButtonDblClk(CHUDMouseMessage* message);
    int OnKeyDown(CHUDKeyMessage* message);
    int OnKeyUp(CHUDKeyMessage* message);
    int OnChar(CHUDKeyMessage* message);

    // --- drawing and frames ----------------------------------------------------------
    void Render(CHUDRenderMessage* message);
    void Update();

    HUD_POSITION SnapPosition(CHUDWindow* window, const HUD_POSITION& proposed);
    void DragWindow(CHUDWindow* window, const HUD_POSITION& cursor);

    // Forgets a window that is being destroyed in every role and list.
    void ForgetWindow(CHUDWindow* window);

private:
    int DispatchCaptured(CHUDMouseMessage* message);
    int DispatchToWindow(CHUDMouseMessage* message, CHUDWindow* window);
    CHUDMouseMessage Prepare(const CHUDMouseMessage& message, CHUDWindow* target, const HUD_POSITION& relative);
    // What every button message does first: the capture window takes it, a
    // disabled target swallows it, a pop-up target (kind 3) gets it before
    // anything else. True when that settled it; else 'target' and 'copy'
    // (the message relative to the target) say where it goes on.
    bool RouteButton(CHUDMouseMessage* message, CHUDWindow*& target, HUD_POSITION& relative, int& kind,
                     CHUDMouseMessage& copy);
    void ClearFocus();
    void SortTopWindows();
    // The top windows or pop-ups changed: the frame's update list and the
    // input-blocked answer are made again before their next use.
    void ListsChanged() { ++m_nListChanges; }
    void MakeFrameUpdates();
    void LeaveIfHover(CHUDWindow* window);
    void UnfocusIfFocus(CHUDWindow* window);
    int ButtonDown(CHUDMouseMessage* message, bool left);
    int ButtonUp(CHUDMouseMessage* message, bool left);

    std::vector<CHUDWindow*> m_TopWindows;
    // The dialogs' deletion marks counted when the top windows were last
    // searched for marked ones; a window added since is searched too.
    uint32_t m_SweptDeleteMarks = 0;
    bool m_bDeleteSweepDue = true;
    uint32_t m_nListChanges = 0;
    // The dialogs among the top windows, then among the pop-ups, that update
    // every frame, in that order; made again after any change of the two
    // lists (ListsChanged), so it never holds a window the screen let go.
    std::vector<CHUDDialog*> m_FrameUpdates;
    uint32_t m_nFrameUpdatesMadeAt = ~0u;
    // The top windows a frame draws, kept until the lists change
    // (ListsChanged) or a shown state does.
    CHUDWindowDrawList m_DrawList;
    // Whether a top window is an opened, shown dialog (asked every frame: is
    // the game's input taken?), kept until a dialog's opened or shown state
    // changes or one is destroyed (CHUDDialog::GetOpenStateChanges), or the
    // top windows change.
    mutable bool m_bOpenedDialogShown = false;
    mutable uint32_t m_nOpenedCheckedAtList = ~0u;
    mutable uint32_t m_nOpenedCheckedAtDialogs = 0;
    std::vector<CHUDWindow*> m_ModalStack;
    std::vector<CHUDWindow*> m_Popups;
    std::vector<CHUDWindow*> m_Topmost;
    CHUDWindow* m_pHoverWindow = nullptr;
    CHUDWindow* m_pFocusBeforePopup = nullptr;
    CHUDWindow* m_pFocusWindow = nullptr;
    CHUDWindow* m_pLastFocusWindow = nullptr;
    CHUDWindow* m_pCaptureWindow = nullptr;
    CHUDWindow* m_pPopupOwner = nullptr;
    int32_t m_Key;
    std::string m_Name;
    HUD_POSITION m_DragOffset;
    int32_t m_bCaptionDrag = 0;
};

// The cursor in the game window's client area.
HUD_POSITION GetCursorClientPos();
