/*
 * Implements what windows share: joining a parent, answering input, drawing the sprite, tip and
 * highlight, and finding the place on screen. Process-wide change counters tie these together:
 * SetShown and NoteHiddenDrawChange move the counts that CHUDWindowDrawList compares before it
 * reuses its visit list, and SetPos and SetClientOffset move the one that decides whether a kept
 * screen position still holds. Code that changes visibility or placement must go through those
 * methods, or the caches go stale. Event calls that run handlers watch for the window's deletion,
 * since a handler may destroy it.
 */
#include "HUDWindow.h"

#include <atomic>

#include "HUDContainer.h"
#include "HUDDrawBatcher.h"
#include "HUDRes.h"
#include "HUDSprite.h"
#include "HUDInput.h"
#include "HUDSystem.h"
#include "HUDTips.h"
#include "HUDWindowManager.h"

namespace {

HUDGlobalEventHook g_GlobalEventHook = nullptr;

// The type id is the index, so the order is fixed: 8 gives CHUDContainer, 27 CHUDPanel and 40
// CHUDTreeWindow. A name inserted in the middle would shift each id after it.
const char* const kToolkitClassNames[] = {
    "CHUDArrow", "CHUDBitLabel", "CHUDBlank", "CHUDBrowser", "CHUDButton", "CHUDCheckBox", "CHUDCircularBar",
    "CHUDComboBox", "CHUDContainer", "CHUDDialog", "CHUDEditBox", "CHUDFrame", "CHUDImage", "CHUDInputBox",
    "CHUDInputBoxNumber", "CHUDLabel", "CHUDLabelProgressBar", "CHUDList", "CHUDListView", "CHUDListWindow",
    "CHUDLVWindow", "CHUDMenu", "CHUDMultilineEditBox", "CHUDMultilineEditBoxView", "CHUDMultilineInputBox",
    "CHUDNumberEditBox", "CHUDPageNavigator", "CHUDPanel", "CHUDPasswordEditBox", "CHUDPicture",
    "CHUDProgressBar", "CHUDRadioButton", "CHUDResizeButton", "CHUDRoller", "CHUDScrollBar", "CHUDTicker",
    "CHUDTimerLabel", "CHUDTree", "CHUDTreeView", "CHUDTreeViewWindow", "CHUDTreeWindow", "TScrollBox",
};
// The client module's classes: a second table for ids 43 to 52.
const char* const kClientClassNames[] = {
    "CHUDMap", "CHUDMapFlag", "CHUDModelPicture", "CHUDMoneyInputBox", "CHUDRichEditBox",
    "CHUDRichLabel", "CHUDSlot", "CHUDTrumpCard", "CHUDTrumpItem", "CPnlShrink",
};

} // namespace

const char* GetClassNameByType(int32_t typeId)
{
    if (typeId >= 0 && typeId < int32_t(std::size(kToolkitClassNames)))
        return kToolkitClassNames[typeId];
    // The first table ends at 41, so id 42 matches neither range and gets the fallback name; id 45
    // reads entry 2, CHUDModelPicture.
    if (typeId >= 43 && typeId < 43 + int32_t(std::size(kClientClassNames)))
        return kClientClassNames[typeId - 43];
    return "CHUDWindow";
}

void SetGlobalEventHook(HUDGlobalEventHook hook)
{
    g_GlobalEventHook = hook;
}

HUDGlobalEventHook GetGlobalEventHook()
{
    return g_GlobalEventHook;
}

const HUDStylePiece* GetBGStateEntry(const HUDBGStyle* style, int32_t state)
{
    if (!style || state < 0 || state >= kStateCount)
        return nullptr;
    // Only the first set is consulted, whatever other sets the style holds.
    return &style->sets[0].states[state];
}

CHUDWindow::CHUDWindow(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : m_ID(id), m_TypeId(typeId), m_pParent(parent), m_Rect(rect)
{
    CHUDRes* res = GetHUDRes();
    m_pColorStyle = res->GetColorStyle(kHUDDefaultStyleId);
    m_pBGStyle = res->GetBGStyle(kHUDDefaultStyleId);
    m_pSplitStyle = res->GetSplitStyle(kHUDDefaultStyleId);
    m_pFontStyle = res->GetFontStyle(kHUDDefaultStyleId);
    // AddChild runs while only this base part of the object is built, so a virtual call made on
    // the window from there reaches CHUDWindow's version and not the derived class's.
    if (id == -1 && parent)
        m_ID = parent->NewChildID();
    // The id the constructor received: a window built with -1 is never refused.
    if (parent && !parent->AddChild(this, id))
        parent->KeepRefused(this);
}

CHUDWindow::~CHUDWindow()
{
    // No screen or capture may name a destroyed window.
    if (CHUDWindowManager* manager = PeekWindowManager())
        manager->ForgetWindow(this);
    if (m_pParent)
        m_pParent->ForgetRefused(this);
    if (m_pSprite)
        GetHUDSystem()->FreeSprite(m_pSprite);
    if (m_pTips)
        m_pTips->Release();
    m_pTips = nullptr;
    m_pContextMenu = nullptr;
}

void CHUDWindow::SetPos(const HUD_POSITION& position)
{
    // An unchanged position leaves the counter alone; otherwise a layout that sets the same place
    // repeatedly would make every window work out its screen position again.
    if (position.x == m_Rect.x && position.y == m_Rect.y)
        return;
    m_Rect.x = position.x;
    m_Rect.y = position.y;
    // The placement counter starts at 1 and only grows, so 0 never matches it and the next
    // GetScreenPos recalculates. A window that holds no others needs just this; one with windows
    // inside must also move the counter for their sake.
    m_nScreenPosAt = 0;
    if (m_bHoldsWindows)
        s_nPlacements.fetch_add(1, std::memory_order_relaxed);
}

void CHUDWindow::SetSize(const HUD_SIZE& size)
{
    // The screen position does not depend on the size, so no kept position is given up here.
    m_Rect.width = size.width;
    m_Rect.height = size.height;
}

void CHUDWindow::SetClientOffset(const HUD_POSITION& offset)
{
    if (offset.x == m_ClientOffset.x && offset.y == m_ClientOffset.y)
        return;
    m_ClientOffset = offset;
    // Only the windows inside move.
    if (m_bHoldsWindows)
        s_nPlacements.fetch_add(1, std::memory_order_relaxed);
}

CHUDWindow* CHUDWindow::FindChildByName(const char*) { return nullptr; }
CHUDWindow* CHUDWindow::FindChildByID(int32_t) { return nullptr; }
CHUDWindow* CHUDWindow::FindChild(CHUDWindow*) { return nullptr; }
void CHUDWindow::SetColorStyle(const HUDColorStyle* style) { m_pColorStyle = style; }
void CHUDWindow::SetBGStyle(const HUDBGStyle* style) { m_pBGStyle = style; }
void CHUDWindow::SetSplitStyle(const HUDSplitStyle* style) { m_pSplitStyle = style; }
void CHUDWindow::SetFontStyle(const HUDFontStyle* style) { m_pFontStyle = style; }

namespace {
std::atomic<uint32_t> g_ShownChanges{0};
} // namespace

uint32_t CHUDWindow::GetShownChanges()
{
    return g_ShownChanges.load(std::memory_order_relaxed);
}

void CHUDWindow::SetShown(bool shown)
{
    // Only a real change is counted, because each count makes every draw list rebuild its visits.
    if (shown == m_bVisible)
        return;
    m_bVisible = shown;
    g_ShownChanges.fetch_add(1, std::memory_order_relaxed);
}

namespace {
std::atomic<uint32_t> g_HiddenDrawChanges{0};
// Windows are drawn on the main thread only.
uint64_t g_HiddenVisits = 0;
} // namespace

uint64_t CHUDWindowDrawList::GetHiddenVisits()
{
    return g_HiddenVisits;
}

void CHUDWindowDrawList::NoteHiddenDrawChange()
{
    g_HiddenDrawChanges.fetch_add(1, std::memory_order_relaxed);
}

bool CHUDWindowDrawList::IsCurrent(uint32_t listChanges) const
{
    // The counts are compared for equality, not order, so any difference makes the kept list
    // outdated.
    return m_nMadeAt == listChanges && m_nShown == CHUDWindow::GetShownChanges() &&
           m_nHiddenDraw == g_HiddenDrawChanges.load(std::memory_order_relaxed);
}

// The visit list is rebuilt only when a count has moved, then walked in order. listChanges is a
// reference to the owner's counter, so a change made by a window's own draw is seen straight after
// that draw.
void CHUDWindowDrawList::Render(const std::vector<CHUDWindow*>& windows, const uint32_t& listChanges,
                                CHUDRenderMessage* message)
{
    if (!IsCurrent(listChanges)) {
        m_nMadeAt = listChanges;
        m_nShown = CHUDWindow::GetShownChanges();
        m_nHiddenDraw = g_HiddenDrawChanges.load(std::memory_order_relaxed);
        m_Visits.clear();
        m_Places.clear();
        // A hidden window stays in the list unless it says that it draws nothing while hidden,
        // since its Render may still have work to do.
        for (size_t index = 0; index < windows.size(); ++index)
            if (windows[index]->IsVisible() || !windows[index]->DrawsNothingWhileHidden()) {
                m_Visits.push_back(windows[index]);
                m_Places.push_back(uint32_t(index));
            }
    }
    const size_t count = m_Visits.size();
    for (size_t place = 0; place < count; ++place) {
        CHUDWindow* window = m_Visits[place];
        // The windows of a list lie apart in memory: the next one is fetched
        // while this one draws (its table pointer and the state bits its draw
        // reads first).
        if (place + 1 < count) {
            const char* next = reinterpret_cast<const char*>(m_Visits[place + 1]);
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
        }
        // The shown state is the first thing the window's draw reads too.
        g_HiddenVisits += !window->IsVisible();
        window->Render(message);
        // The place in the owner's list tells where to resume. With windows A, B, C and B left
        // out, the places are 0 and 2; if drawing A shows B, the walk goes on at index 1 and draws
        // B and C. The kept list stays outdated, so the next call rebuilds it.
        if (!IsCurrent(listChanges)) {
            for (size_t index = m_Places[place] + 1; index < windows.size(); ++index) {
                g_HiddenVisits += !windows[index]->IsVisible();
                windows[index]->Render(message);
            }
            return;
        }
    }
}

void CHUDWindow::Show(bool show)
{
    SetShown(show);
}

void CHUDWindow::SetFocus(bool focus)
{
    // Asking for focus on a disabled or through-over window clears the bit instead of leaving it
    // as it was.
    SetStateBits(kHUDStateFocus, focus && m_bEnabled && !m_bThroughOver);
}

int CHUDWindow::ShowModal() { return 0; }
void CHUDWindow::OnCancel() {}

// Defines the base mouse handlers. A through-over window changes no state and does not claim the
// message, so m_pHandler stays as the caller set it.
#define HUD_MOUSE_BASE(name, setBits, clearBits)                                                                  \
    void CHUDWindow::name(CHUDMouseMessage* message)                                                              \
    {                                                                                                             \
        if (m_bThroughOver)                                                                                       \
            return;                                                                                               \
        m_State = (m_State | (setBits)) & ~uint32_t(clearBits);                                                   \
        message->m_pHandler = this;                                                                               \
    }

// A press sets its button bit together with focus (0x40), and a release clears the button bit
// alone: state 0x80 becomes 0xC4 on a left press and 0xC0 after the release.
HUD_MOUSE_BASE(OnLButtonDown, 0x44, 0)
HUD_MOUSE_BASE(OnLButtonUp, 0, 0x04)
HUD_MOUSE_BASE(OnMButtonDown, 0x48, 0)
HUD_MOUSE_BASE(OnMButtonUp, 0, 0x08)
HUD_MOUSE_BASE(OnRButtonDown, 0x50, 0)
HUD_MOUSE_BASE(OnRButtonUp, 0, 0x10)
HUD_MOUSE_BASE(OnLButtonDblClk, 0x40, 0)
HUD_MOUSE_BASE(OnRButtonDblClk, 0x40, 0)
HUD_MOUSE_BASE(OnMouseMove, 0x20, 0)
HUD_MOUSE_BASE(OnMouseWheel, 0, 0)
#undef HUD_MOUSE_BASE

void CHUDWindow::OnMouseEnter(CHUDMouseMessage* message)
{
    // The qualified call sets the mouse-over bit without running a subclass's OnMouseMove.
    CHUDWindow::OnMouseMove(message);
}

void CHUDWindow::OnMouseLeave()
{
    // The mask covers the three button bits and mouse-over (0x04, 0x08, 0x10, 0x20); focus stays
    // when the pointer goes.
    if (!m_bThroughOver)
        m_State &= ~uint32_t(0x3C);
}

void CHUDWindow::OnKeyDown(CHUDKeyMessage* message)
{
    // The key input bit is off in a new window, so keys are not claimed until EnableKeyInput turns
    // it on.
    if (!m_bThroughOver && IsKeyInputEnabled())
        message->m_pHandler = this;
}

void CHUDWindow::OnKeyUp(CHUDKeyMessage* message)
{
    // Stays with the base version, so a subclass's OnKeyDown does not run a second time on
    // release.
    CHUDWindow::OnKeyDown(message);
}

void CHUDWindow::OnChar(CHUDKeyMessage* message)
{
    CHUDWindow::OnKeyDown(message);
}

bool CHUDWindow::PtInWindow(const HUD_POSITION& point)
{
    return m_bVisible && m_Rect.Contains(point);
}

bool CHUDWindow::PtInRect(const HUD_POSITION& point)
{
    // Bypasses overrides of PtInWindow: a subclass that changes its hit test there does not change
    // this answer.
    return CHUDWindow::PtInWindow(point);
}

int CHUDWindow::Render(CHUDRenderMessage* message)
{
    // Visibility is not tested here, so a subclass that must stay blank while hidden has to return
    // before calling this.
    DrawSprite(message->m_Origin, message->m_Clip);
    DrawTipsAtPointer();
    if (m_bHighlight) {
        HUD_RECT rect(GetScreenPos(), GetSize());
        if (CHUDDrawBatcher::IntersectClip(rect, message->m_Clip)) {
            HUDFlatQuad quad{rect.x, rect.y, rect.width, rect.height, m_HighlightColour};
            GetDrawBatcher()->AddQuads(&quad, 1);
        }
    }
    return 0;
}

int CHUDWindow::DrawOwnSprite(const HUD_POSITION& origin, const HUD_RECT& clip)
{
    // DrawSprite has already checked that the sprite exists; a direct caller must do the same.
    if (!m_pSprite->IsVisible())
        return 0;
    // The sprite is centred and not scaled: with origin 100, x 10, window width 50 and sprite
    // width 20 it lands at 100 + 10 + 15 = 125. A sprite wider than the window gives a negative
    // half and overhangs both sides.
    const HUD_SIZE size = m_pSprite->GetSize();
    // Worked out wide: a window may stand anywhere in the 32-bit range (a
    // layout's place, a map marker at a server's far position).
    const HUD_POSITION at(Clamp32(int64_t(origin.x) + m_Rect.x + (int64_t(m_Rect.width) - size.width) / 2),
                          Clamp32(int64_t(origin.y) + m_Rect.y + (int64_t(m_Rect.height) - size.height) / 2));
    m_pSprite->Draw(at, clip);
    return 0;
}

void CHUDWindow::ShowTips(const HUD_POSITION& position)
{
    m_pTips->Show(position);
}

void CHUDWindow::ShowTipsAtPointer()
{
    ShowTips(GetHUDCursorPos());
}

CHUDWindow* CHUDWindow::WindowFromPoint(const HUD_POSITION& point, HUD_POSITION& out)
{
    // The output is written even when the answer is null, and the point is not tested against the
    // rectangle; that is left to the caller.
    out = point;
    return m_bThroughOver ? nullptr : this;
}

void CHUDWindow::SetContextMenu(CHUDMenu* menu) { m_pContextMenu = menu; }
CHUDMenu* CHUDWindow::GetContextMenu() { return m_pContextMenu; }

int CHUDWindow::SetTips(IHUDTips* tips, bool show)
{
    // The new one first: giving a window its own tooltip again must not
    // free it on the way.
    if (tips)
        tips->AddRef();
    if (m_pTips)
        m_pTips->Release();
    // A null tooltip simply removes the present one.
    m_pTips = tips;
    if (tips)
        tips->SetEnabled(show);
    return 1;
}

int CHUDWindow::SetTipsText(const std::u16string& text, bool show)
{
    // On either failure the window keeps the tooltip it had, because SetTips is not reached.
    CHUDTips* tips = GetHUDSystem()->AllocTips();
    if (!tips)
        return 0;
    // An empty text would show an empty box: nothing is installed.
    if (!tips->SetText(text) || text.empty()) {
        tips->Release();
        return 0;
    }
    return SetTips(tips, show);
}

int CHUDWindow::RenewTipsText(const std::u16string& text, bool show)
{
    // The cast gives null without a tooltip or for another kind. The text is replaced in place
    // only if nobody else holds the tooltip, as another holder would see it change. SetText comes
    // last in the test, so it runs only once the other conditions hold.
    auto* own = dynamic_cast<CHUDTips*>(m_pTips);
    if (!own || own->GetRefCount() != 1 || text.empty() || !own->SetText(text))
        return SetTipsText(text, show);
    own->SetEnabled(show);
    return 1;
}

void CHUDWindow::OnDeviceLost() {}
void CHUDWindow::OnDeviceReset() {}
void CHUDWindow::SetAlpha(uint8_t) {}

void CHUDWindow::Enable(bool enable)
{
    m_bEnabled = enable;
    // Clears focus, mouse-over and the button bits but keeps drag (0x80) and key input (0x400).
    // Enabling again does not bring the cleared bits back.
    if (!enable)
        m_State &= ~uint32_t(0x7C);
}

int CHUDWindow::IsVisibleInTree() const
{
    // A shown window inside a hidden parent counts as hidden.
    for (const CHUDWindow* window = this; window; window = window->m_pParent)
        if (!window->m_bVisible)
            return 0;
    return 1;
}

namespace {

// The sum of a window's chain of placements, from the screen down, with
// every step clamped to 32 bits. Summed in one walk up the chain: the steps'
// clamps change nothing while the terms' magnitudes add up to no more than
// 32 bits can hold, since no partial sum can leave the range then; only
// beyond that is the chain summed again step by step from the top.
struct HUDChainSum {
    int64_t sum = 0;
    // The sum of magnitudes bounds each partial sum in whatever order the terms are added, which
    // is why a walk from the bottom up can stand in for one from the top down.
    int64_t reach = 0;
    void Add(int64_t term)
    {
        sum += term;
        reach += term < 0 ? -term : term;
    }
    bool Exact() const { return reach <= INT32_MAX; }
};

} // namespace

HUD_POSITION CHUDWindow::GetOriginScreenPos() const
{
    HUDChainSum x, y;
    // Starts at the parent, so the window's own position is left out and a window without a parent
    // gets 0, 0.
    for (const CHUDWindow* parent = m_pParent; parent; parent = parent->m_pParent) {
        x.Add(int64_t(parent->m_Rect.x) + parent->m_ClientOffset.x);
        y.Add(int64_t(parent->m_Rect.y) + parent->m_ClientOffset.y);
    }
    if (x.Exact() && y.Exact())
        return HUD_POSITION(int32_t(x.sum), int32_t(y.sum));
    return GetOriginScreenPosStepwise();
}

HUD_POSITION CHUDWindow::GetOriginScreenPosStepwise() const
{
    if (!m_pParent)
        return HUD_POSITION(0, 0);
    // Recursion reaches the topmost window first and adds on the way back, because clamping
    // depends on the order. Steps of 2000000000, 1000000000 and -1500000000 clamp to 2147483647
    // and end at 647483647, where the plain sum would be 1500000000.
    const HUD_POSITION origin = m_pParent->GetOriginScreenPosStepwise();
    return HUD_POSITION(
        Clamp32(int64_t(origin.x) + m_pParent->m_Rect.x + m_pParent->m_ClientOffset.x),
        Clamp32(int64_t(origin.y) + m_pParent->m_Rect.y + m_pParent->m_ClientOffset.y));
}

HUD_POSITION CHUDWindow::PlaceOnScreen() const
{
    // The count is taken before the walk: a placement counted meanwhile leaves this value marked
    // with the older count, so the next GetScreenPos works it out anew.
    m_nScreenPosAt = s_nPlacements.load(std::memory_order_relaxed);
    HUDChainSum x, y;
    // The window's own client offset is not added, as it shifts only what lies inside.
    x.Add(m_Rect.x);
    y.Add(m_Rect.y);
    for (const CHUDWindow* parent = m_pParent; parent; parent = parent->m_pParent) {
        x.Add(int64_t(parent->m_Rect.x) + parent->m_ClientOffset.x);
        y.Add(int64_t(parent->m_Rect.y) + parent->m_ClientOffset.y);
    }
    if (x.Exact() && y.Exact()) {
        m_ScreenPos = HUD_POSITION(int32_t(x.sum), int32_t(y.sum));
        return m_ScreenPos;
    }
    const HUD_POSITION origin = GetOriginScreenPosStepwise();
    m_ScreenPos = HUD_POSITION(Clamp32(int64_t(origin.x) + m_Rect.x), Clamp32(int64_t(origin.y) + m_Rect.y));
    return m_ScreenPos;
}

HUD_RECT CHUDWindow::GetScreenRect()
{
    return HUD_RECT(GetScreenPos(), GetSize());
}

HUD_SIZE CHUDWindow::GetParentSize()
{
    if (m_pParent)
        return m_pParent->GetSize();
    return GetHUDSystem()->GetScreenSize();
}

int32_t CHUDWindow::GetRightMargin()
{
    // In a parent 800 wide, a window at x 100 with width 200 has a right margin of 500.
    return GetParentSize().width - m_Rect.x - m_Rect.width;
}

int32_t CHUDWindow::GetBottomMargin()
{
    return GetParentSize().height - m_Rect.y - m_Rect.height;
}

void CHUDWindow::SetRightMargin(int32_t margin)
{
    // Resizes and does not move: margin 500 in a parent 800 wide with x 100 gives width 200.
    // Without a parent nothing happens, although the getter then measures against the screen.
    if (m_pParent)
        SetSize(HUD_SIZE(m_pParent->GetSize().width - m_Rect.x - margin, m_Rect.height));
}

void CHUDWindow::SetBottomMargin(int32_t margin)
{
    if (m_pParent)
        SetSize(HUD_SIZE(m_Rect.width, m_pParent->GetSize().height - m_Rect.y - margin));
}

int CHUDWindow::SetSprite(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    // Setting the same file again keeps the sprite object, and with it the loop and show settings
    // made on it.
    if (m_pSprite && m_pSprite->GetFile() == name)
        return 1;
    CHUDSystem* system = GetHUDSystem();
    if (m_pSprite)
        system->FreeSprite(m_pSprite);
    // If no sprite can be had the pointer is left null, which the draw and the setters below
    // accept.
    m_pSprite = system->AllocSprite();
    if (!m_pSprite)
        return 0;
    m_pSprite->SetFile(name.c_str());
    return 1;
}

void CHUDWindow::SetSpriteLoop(bool loop)
{
    // The setting belongs to the present sprite and is not remembered by the window, so it must
    // come after SetSprite.
    if (m_pSprite)
        m_pSprite->SetLoop(loop);
}

void CHUDWindow::ShowSprite(bool show)
{
    if (m_pSprite)
        m_pSprite->Show(show);
}

void CHUDWindow::CallGlobalEventHook(int32_t eventId)
{
    if (g_GlobalEventHook)
        g_GlobalEventHook(this, eventId);
}

bool CHUDWindow::RaisePlainEvent(int32_t eventId, bool guarded)
{
    // The lambda reads m_ID when RaiseEvent calls it, not when it is made.
    return RaiseEvent(eventId, [this, eventId] { return CHUDMessage(eventId, this, m_ID); }, guarded);
}

int CHUDWindow::AskCharFilter(char16_t character)
{
    HUD_EVENT_HANDLER* record = GetEventHandler(kHUDEventCharFilter);
    if (!record)
        return 1;
    // Word 0 carries the character and word 1 the accept flag. The sender is null here, unlike in
    // RaisePlainEvent.
    auto make = [this, character] {
        CHUDNotifyMessage message(kHUDEventCharFilter, nullptr, m_ID);
        message.SetWord(0, character);
        message.SetWord(1, 1);
        return message;
    };
    // The watch must exist before the first handler runs, since it is what tells afterwards
    // whether this object may still be touched.
    CHUDSourceWatch watch(this);
    int verdict = 1;
    if (record->HasNative()) {
        auto message = make();
        auto method = record->method; // a handler may replace its record
        method(&message);
        if (!watch.Alive())
            return 0;
        verdict = message.GetWord(1) != 0;
    }
    // Looked up again because the native handler may have removed or replaced the record.
    record = GetEventHandler(kHUDEventCharFilter);
    if (record && record->HasScript()) {
        auto message = make();
        record->scriptOwner->CallScriptHandler(record->scriptFunction, &message);
        if (!watch.Alive())
            return 0;
        // Overwrites the native verdict: if the native handler refuses with 0 and the script
        // leaves its flag at 1, the character is accepted.
        verdict = message.GetWord(1) != 0;
    }
    return verdict;
}
