// CHUDWindow: the base of every toolkit window. It holds identity, geometry
// relative to the parent's client area, flags, mouse and focus state bits,
// the four style entries, an optional sprite, a tooltip, a context menu, a
// property map and a user word, and defines the virtual operations through
// which containers, screens and the window manager talk to windows. Its
// base handlers only keep the state bits and mark themselves as the handler
// of the message.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "HUDEventSource.h"
#include "HUDGeometry.h"
#include "HUDMessage.h"
#include "HUDPropertyMap.h"

class CHUDContainer;
class CHUDScreen;
class CHUDSprite;
class IHUDTips;
class CHUDMenu;
class CHUDDialog;
struct HUDColorStyle;
struct HUDBGStyle;
struct HUDSplitStyle;
struct HUDFontStyle;
struct HUDStylePiece;

// Window type ids (script class names: GetClassNameByType).
enum EHUDWindowType : int32_t {
    kHUDTypeContainer = 8,
    kHUDTypeDialog = 9,
    kHUDTypeLabel = 15,
    kHUDTypePanel = 27,
};

// State bits.
constexpr uint32_t kHUDStateLButton = 0x04;
constexpr uint32_t kHUDStateMButton = 0x08;
constexpr uint32_t kHUDStateRButton = 0x10;
constexpr uint32_t kHUDStateMouseOver = 0x20;
constexpr uint32_t kHUDStateFocus = 0x40;
constexpr uint32_t kHUDStateDrag = 0x80;
constexpr uint32_t kHUDStateKeyInput = 0x400;

// The character filter event of the text inputs.
constexpr int32_t kHUDEventCharFilter = 114;

const char* GetClassNameByType(int32_t typeId);

class CHUDWindow : public CHUDEventSource {
public:
    CHUDWindow(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDWindow() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void SetPos(const HUD_POSITION& position);
    virtual void SetSize(const HUD_SIZE& size);
    // The getters below are no window's to override (final): the draws call
    // them for every window every frame, and so pay no table call for them.
    virtual HUD_SIZE GetSize() final { return m_Rect.GetSize(); }
    virtual void SetClientOffset(const HUD_POSITION& offset);
    virtual CHUDWindow* FindChildByName(const char* name);
    virtual CHUDWindow* FindChildByID(int32_t id);
    virtual CHUDWindow* FindChild(CHUDWindow* window);
    virtual void SetColorStyle(const HUDColorStyle* style);
    virtual const HUDColorStyle* GetColorStyle() final { return m_pColorStyle; }
    virtual void SetBGStyle(const HUDBGStyle* style);
    virtual const HUDBGStyle* GetBGStyle() final { return m_pBGStyle; }
    virtual void SetSplitStyle(const HUDSplitStyle* style);
    virtual const HUDSplitStyle* GetSplitStyle() final { return m_pSplitStyle; }
    virtual void SetFontStyle(const HUDFontStyle* style);
    virtual const HUDFontStyle* GetFontStyle() final { return m_pFontStyle; }
    virtual void Show(bool show);
    virtual void SetFocus(bool focus);
    virtual bool GetFocus() final { return (m_State & kHUDStateFocus) != 0; }
    virtual int ShowModal();
    virtual void OnCancel();
    virtual void OnLButtonDown(CHUDMouseMessage* message);
    virtual void OnLButtonUp(CHUDMouseMessage* message);
    virtual void OnMButtonDown(CHUDMouseMessage* message);
    virtual void OnMButtonUp(CHUDMouseMessage* message);
    virtual void OnRButtonDown(CHUDMouseMessage* message);
    virtual void OnRButtonUp(CHUDMouseMessage* message);
    virtual void OnLButtonDblClk(CHUDMouseMessage* message);
    virtual void OnRButtonDblClk(CHUDMouseMessage* message);
    virtual void OnMouseMove(CHUDMouseMessage* message);
    virtual void OnMouseWheel(CHUDMouseMessage* message);
    virtual void OnMouseEnter(CHUDMouseMessage* message);
    virtual void OnMouseLeave();
    virtual void OnKeyDown(CHUDKeyMessage* message);
    virtual void OnKeyUp(CHUDKeyMessage* message);
    virtual void OnChar(CHUDKeyMessage* message);
    // The point in the parent's client coordinates.
    virtual bool PtInWindow(const HUD_POSITION& point);
    virtual bool PtInRect(const HUD_POSITION& point);
    virtual int Render(CHUDRenderMessage* message);
    virtual int DrawSprite(const HUD_POSITION& origin, const HUD_RECT& clip) final
    {
        return m_pSprite ? DrawOwnSprite(origin, clip) : 0;
    }
    virtual void DrawTips(const HUD_POSITION& position) final
    {
        if (m_bTipsEnabled && m_pTips && IsMouseOver())
            ShowTips(position);
    }
    virtual CHUDWindow* WindowFromPoint(const HUD_POSITION& point, HUD_POSITION& out);
    virtual void SetContextMenu(CHUDMenu* menu);
    virtual CHUDMenu* GetContextMenu();
    virtual int SetTips(IHUDTips* tips, bool show);
    virtual int SetTipsText(const std::u16string& text, bool show);
    // SetTipsText for a window that renews its tip often (every frame, every
    // second): a text tooltip the window alone holds takes the new text in
    // place, so that no tooltip is taken and laid out from nothing.
    int RenewTipsText(const std::u16string& text, bool show);
    virtual void OnDeviceLost();
    virtual void OnDeviceReset();
    virtual void SetAlpha(uint8_t alpha);
    // Whether this window's draw does nothing at all while it is hidden, so
    // that its container need not visit it then. A class whose own Render
    // returns at once when hidden says so for itself alone (its exact type):
    // a subclass with a Render of its own may draw or count while hidden.
    virtual bool DrawsNothingWhileHidden() const { return false; }
    // The dialog this window is, or null: what a cast to CHUDDialog gives,
    // without the cost of one (screens ask for every top window each frame).
    virtual CHUDDialog* AsDialog() { return nullptr; }

    // --- plain operations -----------------------------------------------------
    int32_t GetID() const { return m_ID; }
    void SetID(int32_t id) { m_ID = id; }
    int32_t GetType() const { return m_TypeId; }
    void SetWindowName(const char* name) { m_Name = name ? name : ""; }
    const std::string& GetWindowName() const { return m_Name; }
    CHUDContainer* GetParent() const { return m_pParent; }
    void SetScreen(CHUDScreen* screen) { m_pScreen = screen; }
    CHUDScreen* GetScreen() const { return m_pScreen; }
    bool IsVisible() const { return m_bVisible; }
    // Counts the changes of any window's shown state, process-wide, so that
    // a list drawn from them can be kept until the next one.
    static uint32_t GetShownChanges();
    bool IsEnable() const { return m_bEnabled; }
    void Enable(bool enable);
    void SetMoveable(bool moveable) { m_bMoveable = moveable; }
    bool IsMoveable() const { return m_bMoveable; }
    void SetStayOnTop(bool stay) { m_bStayOnTop = stay; }
    bool IsStayOnTop() const { return m_bStayOnTop; }
    void SetThroughOver(bool through) { m_bThroughOver = through; }
    bool IsThroughOver() const { return m_bThroughOver; }
    void SetCanFocus(bool canFocus) { m_bCanFocus = canFocus; }
    bool CanFocus() const { return m_bCanFocus; }
    bool IsMouseOver() const { return (m_State & kHUDStateMouseOver) != 0; }
    bool IsLButtonPressed() const { return (m_State & kHUDStateLButton) != 0; }
    bool IsRButtonPressed() const { return (m_State & kHUDStateRButton) != 0; }
    void EnableDrag(bool enable) { SetStateBits(kHUDStateDrag, enable); }
    bool IsDragEnabled() const { return (m_State & kHUDStateDrag) != 0; }
    void EnableKeyInput(bool enable) { SetStateBits(kHUDStateKeyInput, enable); }
    bool IsKeyInputEnabled() const { return (m_State & kHUDStateKeyInput) != 0; }
    uint32_t GetState() const { return m_State; }
    void SetWindowData(uint32_t data) { m_WindowData = data; }
    uint32_t GetWindowData() const { return m_WindowData; }
    CHUDPropertyMap& GetProperties() { return m_Properties; }
    IHUDTips* GetTips() const { return m_pTips; }
    const char* GetClassName() const { return GetClassNameByType(m_TypeId); }
    void SetHighlight(bool on, uint32_t colour = 0x778800FF)
    {
        m_bHighlight = on;
        m_HighlightColour = colour;
    }
    void EnableTips(bool enable) { m_bTipsEnabled = enable; }

    const HUD_RECT& GetRect() const { return m_Rect; }
    HUD_POSITION GetPos() const { return m_Rect.GetPos(); }
    int IsVisibleInTree() const;
    const HUD_POSITION& GetClientOffset() const { return m_ClientOffset; }
    HUD_POSITION GetOriginScreenPos() const;
    // Kept from the last call until a window that holds windows moves or
    // shifts its client area (which moves the windows inside it), or this
    // window moves.
    HUD_POSITION GetScreenPos() const
    {
        if (m_nScreenPosAt == s_nPlacements.load(std::memory_order_relaxed))
            return m_ScreenPos;
        return PlaceOnScreen();
    }
    HUD_RECT GetScreenRect();
    int32_t GetRightMargin();
    int32_t GetBottomMargin();
    void SetRightMargin(int32_t margin);
    void SetBottomMargin(int32_t margin);

    int SetSprite(const char* fileName);
    CHUDSprite* GetSprite() const { return m_pSprite; }
    void SetSpriteLoop(bool loop);
    void ShowSprite(bool show);

    void CallGlobalEventHook(int32_t eventId);
    // The plain message (sender this, its id, the event id). False when a
    // handler deleted this window.
    bool RaisePlainEvent(int32_t eventId, bool guarded = false);
    // The character filter (event 114): the native handler, then the script
    // handler, each with a fresh message whose accept flag starts at 1; the
    // last one's flag is the verdict (1 accept, 0 refuse). 1 without
    // handlers; 0 when a handler deleted this window, which must not be
    // touched then.
    int AskCharFilter(char16_t character);

private:
    // The halves of DrawSprite and DrawTips past their cheap tests.
    int DrawOwnSprite(const HUD_POSITION& origin, const HUD_RECT& clip);
    void ShowTips(const HUD_POSITION& position);
    void ShowTipsAtPointer();
    // GetScreenPos worked out from the chain of parents, and kept.
    HUD_POSITION PlaceOnScreen() const;

    // Counts the placement changes of windows that hold windows, process-wide.
    // Atomic: the main thread can move windows while the loading thread draws
    // the loading screen.
    static inline std::atomic<uint64_t> s_nPlacements{1};

protected:
    // DrawTips at the pointer's position, which is only read when a tip may
    // show.
    void DrawTipsAtPointer()
    {
        if (m_bTipsEnabled && m_pTips && IsMouseOver())
            ShowTipsAtPointer();
    }
    void SetStateBits(uint32_t bits, bool on) { m_State = on ? (m_State | bits) : (m_State & ~bits); }
    // GetOriginScreenPos summed from the top, a clamped step at a time.
    HUD_POSITION GetOriginScreenPosStepwise() const;
    // The one writer of m_bVisible: counts a change (GetShownChanges).
    void SetShown(bool shown);
    HUD_SIZE GetParentSize();

    int32_t m_ID;
    bool m_bVisible = true;
    std::string m_Name;
    int32_t m_TypeId;
    bool m_bMoveable = true;
    bool m_bEnabled = true;
    bool m_bStayOnTop = false;
    bool m_bThroughOver = false;
    bool m_bCanFocus = true;
    CHUDContainer* m_pParent;
    CHUDScreen* m_pScreen = nullptr;
    HUD_RECT m_Rect;
    HUD_POSITION m_ClientOffset;
    // GetScreenPos as of the placement count m_nScreenPosAt (0: not kept).
    mutable uint64_t m_nScreenPosAt = 0;
    mutable HUD_POSITION m_ScreenPos;
    // Set by containers: moving this window moves others.
    bool m_bHoldsWindows = false;
    const HUDColorStyle* m_pColorStyle = nullptr;
    const HUDBGStyle* m_pBGStyle = nullptr;
    const HUDSplitStyle* m_pSplitStyle = nullptr;
    const HUDFontStyle* m_pFontStyle = nullptr;
    uint32_t m_State = kHUDStateDrag;
    CHUDSprite* m_pSprite = nullptr;
    IHUDTips* m_pTips = nullptr; // one reference held
    CHUDMenu* m_pContextMenu = nullptr;
    uint32_t m_WindowData = 0;
    CHUDPropertyMap m_Properties;
    bool m_bTipsEnabled = true;
    bool m_bHighlight = false;
    uint32_t m_HighlightColour = 0x778800FF;
};

// Draws a list of windows in order, leaving out the hidden ones whose draw
// does nothing while hidden. The places to visit are kept until the list's
// own change count, any window's shown state (CHUDWindow::GetShownChanges)
// or any window's answer to DrawsNothingWhileHidden (NoteHiddenDrawChange)
// moves. When a draw changes one of them, the rest of that walk visits every
// window as the list stands then.
class CHUDWindowDrawList {
public:
    // windows and listChanges are the owner's own, read again after each draw.
    void Render(const std::vector<CHUDWindow*>& windows, const uint32_t& listChanges, CHUDRenderMessage* message);
    // A window whose answer to DrawsNothingWhileHidden changes says so here,
    // process-wide, so that every list looks at its windows again.
    static void NoteHiddenDrawChange();
    // How many times a list has drawn a window that was hidden then,
    // process-wide: what hidden windows cost the frames.
    static uint64_t GetHiddenVisits();

private:
    bool IsCurrent(uint32_t listChanges) const;

    // The windows to visit, and their places in the owner's list (read only
    // when a draw changed the list).
    std::vector<CHUDWindow*> m_Visits;
    std::vector<uint32_t> m_Places;
    uint32_t m_nMadeAt = ~0u;
    uint32_t m_nShown = 0;
    uint32_t m_nHiddenDraw = 0;
};

// The style's texture entry of a state (0 to 6), null for other states.
const HUDStylePiece* GetBGStateEntry(const HUDBGStyle* style, int32_t state);

// The process-wide window-event hook: clickable controls call it on every
// click. Null removes it.
using HUDGlobalEventHook = void (*)(CHUDWindow* window, int32_t eventId);
void SetGlobalEventHook(HUDGlobalEventHook hook);
HUDGlobalEventHook GetGlobalEventHook();
