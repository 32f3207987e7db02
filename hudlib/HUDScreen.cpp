/*
 * Routes mouse and keyboard input, drawing and per-frame updates of one screen to its windows. Top
 * windows, popups, the modal stack and topmost windows are kept in separate lists whose later
 * entries lie in front, so hit tests run backwards. A mouse message goes to the capture window if
 * there is one, otherwise to the choice of FindMouseTarget, rebased by Prepare; the result tells
 * the caller whether the screen used the input. The destructor deletes top and topmost windows,
 * while popups and modal entries are only references. ListsChanged must follow changes to the top
 * windows and popups, because cached answers depend on it.
 */
#include "HUDScreen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "HUDDialog.h"
#include "HUDInput.h"
#include "HUDSystem.h"
#include "HUDWindow.h"

namespace {

// Compares addresses without touching the window, so it can also be asked about a pointer whose
// window is gone. Null is never contained.
bool Contains(const std::vector<CHUDWindow*>& list, const CHUDWindow* window)
{
    return window && std::find(list.begin(), list.end(), window) != list.end();
}

// Takes out the first match only and keeps the order of the rest, which is their stacking order.
bool Erase(std::vector<CHUDWindow*>& list, const CHUDWindow* window)
{
    auto found = std::find(list.begin(), list.end(), window);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

// Every top window is a dialog; a window of another class (which nothing
// should add) simply has no dialog part.
CHUDDialog* AsDialog(CHUDWindow* window)
{
    return window ? window->AsDialog() : nullptr;
}

void Activate(CHUDWindow* window)
{
    if (CHUDDialog* dialog = AsDialog(window))
        dialog->OnActivate();
}

void Deliver(CHUDWindow* window, CHUDMouseMessage* message)
{
    switch (message->m_MouseType) {
    case kMouseLDown: window->OnLButtonDown(message); break;
    case kMouseLUp: window->OnLButtonUp(message); break;
    case kMouseMDown: window->OnMButtonDown(message); break;
    case kMouseMUp: window->OnMButtonUp(message); break;
    case kMouseRDown: window->OnRButtonDown(message); break;
    case kMouseRUp: window->OnRButtonUp(message); break;
    case kMouseMove: window->OnMouseMove(message); break;
    case kMouseWheel: window->OnMouseWheel(message); break;
    case kMouseLDblClk: window->OnLButtonDblClk(message); break;
    default: break;
    }
}

} // namespace

HUD_POSITION GetCursorClientPos()
{
    // The platform offers no cursor query of its own: the toolkit's pointer,
    // which the window hook keeps in client pixels, stands for it.
    return GetHUDCursorPos();
}

CHUDScreen::CHUDScreen(int32_t key, const char* name) : m_Key(key), m_Name(name ? name : "") {}

CHUDScreen::~CHUDScreen()
{
    // All lists and pointers are emptied before the first delete, so a call back into the screen
    // from a dying window finds no entry to use or delete again.
    m_ModalStack.clear();
    m_Popups.clear();
    m_pHoverWindow = m_pFocusBeforePopup = m_pFocusWindow = m_pLastFocusWindow = nullptr;
    m_pCaptureWindow = m_pPopupOwner = nullptr;
    std::vector<CHUDWindow*> top;
    top.swap(m_TopWindows);
    ListsChanged();
    for (CHUDWindow* window : top)
        delete window;
    std::vector<CHUDWindow*> topmost;
    topmost.swap(m_Topmost);
    for (CHUDWindow* window : topmost)
        delete window;
}

int CHUDScreen::CreateDialogs() { return 1; }

CHUDWindow* CHUDScreen::FindWindowByName(const char* name)
{
    if (!name)
        return nullptr;
    // Top windows are compared first, so a top window's name wins over an equally named child of
    // an earlier window. Popups and topmost windows are not searched.
    if (CHUDWindow* top = FindTopWindowByName(name))
        return top;
    for (CHUDWindow* window : m_TopWindows)
        if (CHUDWindow* found = window->FindChildByName(name))
            return found;
    return nullptr;
}

CHUDWindow* CHUDScreen::FindWindowByID(int32_t id)
{
    for (CHUDWindow* window : m_TopWindows)
        if (window->GetID() == id)
            return window;
    for (CHUDWindow* window : m_TopWindows)
        if (CHUDWindow* found = window->FindChildByID(id))
            return found;
    return nullptr;
}

CHUDWindow* CHUDScreen::FindWindow(CHUDWindow* window)
{
    if (!window)
        return nullptr;
    if (HasTopWindow(window))
        return window;
    for (CHUDWindow* top : m_TopWindows)
        if (CHUDWindow* found = top->FindChild(window))
            return found;
    return nullptr;
}

void CHUDScreen::OnDeviceLost()
{
    // Indexes stay usable when a handler changes the list, where iterators would become invalid.
    for (size_t index = 0; index < m_TopWindows.size(); ++index)
        m_TopWindows[index]->OnDeviceLost();
    for (size_t index = 0; index < m_ModalStack.size(); ++index)
        m_ModalStack[index]->OnDeviceLost();
}

void CHUDScreen::OnDeviceReset()
{
    for (size_t index = 0; index < m_TopWindows.size(); ++index)
        m_TopWindows[index]->OnDeviceReset();
    for (size_t index = 0; index < m_ModalStack.size(); ++index)
        m_ModalStack[index]->OnDeviceReset();
}

void CHUDScreen::OnNotify(CHUDScreenMessage*) {}
void CHUDScreen::OnDialogShow(CHUDWindow*, int) {}

void CHUDScreen::SortTopWindows()
{
    // The partition must be stable, as the order within both groups is the stacking order: with A
    // and C staying on top, A B C D becomes B D A C.
    std::stable_partition(m_TopWindows.begin(), m_TopWindows.end(),
                          [](CHUDWindow* window) { return !window->IsStayOnTop(); });
    ListsChanged();
}

int CHUDScreen::AddWindow(CHUDWindow* window)
{
    if (!window || HasTopWindow(window))
        return 0;
    // Ids are unique among the top windows except for -1, which several may share. A refused
    // window is not stored and stays with the caller.
    if (window->GetID() != -1)
        for (CHUDWindow* top : m_TopWindows)
            if (top->GetID() == window->GetID())
                return 0;
    window->SetScreen(this);
    m_TopWindows.push_back(window);
    // The window may have been marked for deletion before it came here, and the mark count Update
    // compares would not show that.
    m_bDeleteSweepDue = true;
    ListsChanged();
    SortTopWindows();
    return 1;
}

void CHUDScreen::LeaveIfHover(CHUDWindow* window)
{
    if (window && window == m_pHoverWindow) {
        // Cleared before the call, so that a handler which comes back here does not cause a second
        // leave.
        m_pHoverWindow = nullptr;
        window->OnMouseLeave();
    }
}

void CHUDScreen::UnfocusIfFocus(CHUDWindow* window)
{
    if (window && window == m_pFocusWindow) {
        m_pLastFocusWindow = window;
        m_pFocusWindow = nullptr;
        window->SetFocus(false);
    }
}

void CHUDScreen::RemoveWindow(CHUDWindow* window, bool destroy)
{
    if (!HasTopWindow(window))
        return;
    // Hover and focus are withdrawn while the window still belongs to this screen and is still
    // alive; the delete has to come last.
    LeaveIfHover(window);
    UnfocusIfFocus(window);
    window->SetScreen(nullptr);
    Erase(m_TopWindows, window);
    // A dialog that leaves while its modal loop runs leaves the modal stack
    // too (its loop ends without touching it once it is destroyed).
    Erase(m_ModalStack, window);
    ListsChanged();
    if (destroy)
        delete window;
}

int CHUDScreen::AddTopmostWindow(CHUDWindow* window)
{
    if (!window)
        return 0;
    // The screen takes ownership and its destructor deletes each entry, so a window must be added
    // only once.
    m_Topmost.push_back(window);
    return 1;
}

int CHUDScreen::PushPopup(CHUDWindow* window, CHUDWindow* owner, bool closeOthers)
{
    if (closeOthers)
        ClosePopups();
    // A null window with closeOthers set is a plain request to close the popups and counts as
    // success.
    if (!window)
        return 1;
    window->SetScreen(this);
    m_Popups.push_back(window);
    ListsChanged();
    // Saved before the popup takes the focus. When others were closed just above, ClosePopups has
    // already handed the focus back, so the window behind them is saved and not an old popup.
    m_pFocusBeforePopup = m_pFocusWindow;
    SetFocusWindow(window);
    m_pPopupOwner = owner;
    return 1;
}

void CHUDScreen::ClearFocus()
{
    // The last focus is recorded even when it is null. The member is cleared before
    // SetFocus(false), so a handler that asks for the focus finds none.
    m_pLastFocusWindow = m_pFocusWindow;
    CHUDWindow* old = m_pFocusWindow;
    m_pFocusWindow = nullptr;
    if (old)
        old->SetFocus(false);
}

void CHUDScreen::ClosePopups()
{
    if (m_Popups.empty())
        return;
    // Popups only leave the list here and are not deleted; whoever made them keeps them.
    m_Popups.clear();
    ListsChanged();
    // The saved window may have left the screen while the popup was open, so it gets the focus
    // only if it is still a top window.
    if (m_pFocusBeforePopup && HasTopWindow(m_pFocusBeforePopup))
        SetFocusWindow(m_pFocusBeforePopup);
    else
        ClearFocus();
    m_pFocusBeforePopup = nullptr;
    m_pPopupOwner = nullptr;
}

int CHUDScreen::RemovePopup(CHUDWindow* window)
{
    // Removes a single popup. Unlike ClosePopups it hands the focus to no other window and leaves
    // the saved focus and the owner alone.
    if (!Erase(m_Popups, window))
        return 0;
    ListsChanged();
    LeaveIfHover(window);
    UnfocusIfFocus(window);
    return 1;
}

int CHUDScreen::PushModal(CHUDWindow* window)
{
    if (!window)
        return 0;
    m_ModalStack.push_back(window);
    Activate(window);
    if (window->IsMoveable())
        MoveToFront(window);
    // Popups are hit before modal windows, so one left open would take the mouse from the new
    // dialog.
    ClosePopups();
    return 1;
}

int CHUDScreen::RemoveModal(CHUDWindow* window)
{
    if (!Erase(m_ModalStack, window))
        return 0;
    LeaveIfHover(window);
    UnfocusIfFocus(window);
    return 1;
}

void CHUDScreen::CancelModalDialogs()
{
    // OnCancel may remove entries from the stack, hence the copy; IsModal then skips those that an
    // earlier cancel has already taken out.
    const std::vector<CHUDWindow*> copy = m_ModalStack;
    for (CHUDWindow* window : copy)
        if (IsModal(window))
            window->OnCancel();
}

void CHUDScreen::EscapeOpenedDialogs()
{
    const std::vector<CHUDWindow*> copy = m_TopWindows;
    for (CHUDWindow* window : copy) {
        CHUDDialog* dialog = AsDialog(window);
        if (dialog && HasTopWindow(window) && dialog->IsOpened()) {
            // 27 is the Escape key code. It goes straight to the dialog, whichever window has the
            // focus.
            CHUDKeyMessage escape(27, 0);
            window->OnKeyDown(&escape);
        }
    }
}

int CHUDScreen::IsModal(CHUDWindow* window) const { return Contains(m_ModalStack, window); }
int CHUDScreen::IsPopup(CHUDWindow* window) const { return Contains(m_Popups, window); }
int CHUDScreen::HasTopWindow(CHUDWindow* window) const { return Contains(m_TopWindows, window); }

CHUDWindow* CHUDScreen::GetOpenedDialog() const
{
    // Asked on every frame (is the game's input taken?): with no dialog
    // opened anywhere there is nothing to look for.
    if (!CHUDDialog::AnyOpened())
        return nullptr;
    // Walks from the front, so of several dialogs that are both visible and opened the foremost is
    // returned.
    for (auto window = m_TopWindows.rbegin(); window != m_TopWindows.rend(); ++window) {
        CHUDDialog* dialog = AsDialog(*window);
        if (dialog && dialog->IsVisible() && dialog->IsOpened())
            return dialog;
    }
    return nullptr;
}

int CHUDScreen::IsInputBlocked() const
{
    if (!m_ModalStack.empty())
        return 1;
    const uint32_t dialogs = CHUDDialog::GetOpenStateChanges();
    // The remembered answer holds while neither the window lists nor the open state of the dialogs
    // has changed; either counter moving forces a new search.
    if (m_nOpenedCheckedAtList != m_nListChanges || m_nOpenedCheckedAtDialogs != dialogs) {
        m_bOpenedDialogShown = GetOpenedDialog() != nullptr;
        m_nOpenedCheckedAtList = m_nListChanges;
        m_nOpenedCheckedAtDialogs = dialogs;
    }
    return m_bOpenedDialogShown ? 1 : 0;
}

CHUDWindow* CHUDScreen::FindTopWindowByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (CHUDWindow* window : m_TopWindows)
        if (window->GetWindowName() == name)
            return window;
    return nullptr;
}

CHUDWindow* CHUDScreen::FindTopWindowByID(int32_t id) const
{
    // Several windows may carry -1, so it identifies none of them.
    if (id == -1)
        return nullptr;
    for (CHUDWindow* window : m_TopWindows)
        if (window->GetID() == id)
            return window;
    return nullptr;
}

CHUDWindow* CHUDScreen::FindTopWindowIf(bool (*predicate)(CHUDWindow*, void*), void* user, bool fromBack) const
{
    // The end of the list is the front of the screen, so fromBack yields the foremost match and
    // the other direction the rearmost.
    if (fromBack) {
        for (auto window = m_TopWindows.rbegin(); window != m_TopWindows.rend(); ++window)
            if (predicate(*window, user))
                return *window;
    } else {
        for (CHUDWindow* window : m_TopWindows)
            if (predicate(window, user))
                return window;
    }
    return nullptr;
}

void CHUDScreen::ForEachTopWindow(void (*function)(CHUDWindow*, void*), void* user)
{
    // The copy lets the function reorder or add windows. Entries are not checked again, so it must
    // not destroy a window that is still to be visited.
    const std::vector<CHUDWindow*> copy = m_TopWindows;
    for (CHUDWindow* window : copy)
        function(window, user);
}

int CHUDScreen::SetFocusWindow(CHUDWindow* window)
{
    m_pLastFocusWindow = m_pFocusWindow;
    CHUDWindow* old = m_pFocusWindow;
    // The old window loses the focus first. Setting the window that already has it therefore sends
    // it false and then true.
    if (old)
        old->SetFocus(false);
    m_pFocusWindow = window;
    if (window)
        window->SetFocus(true);
    return 1;
}

int CHUDScreen::SetActiveWindow(CHUDWindow* window)
{
    if (!window) {
        ClearFocus();
        return 1;
    }
    // Differs from BringToFront only in moving the focus too; a window that cannot be moved is
    // activated but keeps its place.
    SetFocusWindow(window);
    Activate(window);
    if (window->IsMoveable())
        MoveToFront(window);
    return 1;
}

int CHUDScreen::BringToFront(CHUDWindow* window)
{
    if (!window)
        return 0;
    Activate(window);
    return window->IsMoveable() ? MoveToFront(window) : 0;
}

int CHUDScreen::MoveToFront(CHUDWindow* window)
{
    const bool found = Erase(m_TopWindows, window);
    if (found)
        m_TopWindows.push_back(window);
    // The window was put at the very end, so sorting must bring it back behind the stay-on-top
    // ones: moving A in A B T, with T on top, gives B T A and then B A T.
    SortTopWindows(); // the lists changed
    return found ? 1 : 0;
}

int CHUDScreen::SetHoverWindow(CHUDWindow* window, CHUDMouseMessage* message)
{
    if (window == m_pHoverWindow)
        return 1;
    CHUDWindow* old = m_pHoverWindow;
    // Stored before either handler runs, so both see the new hover window. Without a message the
    // old window is left but the new one gets no enter call.
    m_pHoverWindow = window;
    if (old)
        old->OnMouseLeave();
    if (window && message)
        window->OnMouseEnter(message);
    return 1;
}

void CHUDScreen::ClearHover()
{
    LeaveIfHover(m_pHoverWindow);
}

CHUDWindow* CHUDScreen::WindowFromPoint(const HUD_POSITION& point, HUD_POSITION& out)
{
    // Converts to the window's own coordinates: for a window at (100, 50) the point (130, 70)
    // becomes (30, 20). The window's search then looks for the part under it.
    auto test = [&point, &out](CHUDWindow* window) {
        const HUD_POSITION at = window->GetPos();
        return window->WindowFromPoint(HUD_POSITION(point.x - at.x, point.y - at.y), out);
    };
    // The foremost popup under the point settles the search, even if its own test finds nothing.
    for (auto popup = m_Popups.rbegin(); popup != m_Popups.rend(); ++popup)
        if ((*popup)->PtInWindow(point))
            return test(*popup);
    out = point;
    // While a modal window exists nothing behind it can be found, even where the point misses it.
    if (!m_ModalStack.empty()) {
        CHUDWindow* modal = m_ModalStack.back();
        if (modal->PtInWindow(point))
            return test(modal);
        out = point;
        return nullptr;
    }
    for (auto window = m_TopWindows.rbegin(); window != m_TopWindows.rend(); ++window)
        if ((*window)->PtInWindow(point))
            if (CHUDWindow* found = test(*window))
                return found;
    // A window's failed test may have changed out, so the original point is put back.
    out = point;
    return nullptr;
}

// Chooses the whole window that gets a mouse message, never a child. The kind is 3 for a popup, 2
// for a modal window, 1 for a top window and 0 for none; callers use 3 to give popups the first
// chance.
CHUDWindow* CHUDScreen::FindMouseTarget(const HUD_POSITION& point, HUD_POSITION& relative, int& kind)
{
    CHUDWindow* target = nullptr;
    kind = 0;
    HUD_POSITION ignored;
    // Lying inside the rectangle is not enough: a window whose own search finds nothing at the
    // point lets the mouse through to those behind it.
    auto hits = [&point, &ignored](CHUDWindow* window) {
        const HUD_POSITION at = window->GetPos();
        return window->PtInWindow(point) &&
               window->WindowFromPoint(HUD_POSITION(point.x - at.x, point.y - at.y), ignored) != nullptr;
    };
    for (auto popup = m_Popups.rbegin(); popup != m_Popups.rend() && !target; ++popup)
        if ((*popup)->PtInWindow(point)) {
            target = *popup;
            kind = 3;
        }
    // The branch depends on an opened dialog existing, not on its being hit. A miss therefore ends
    // with no target and does not fall through to the modal stack or the other windows, and opened
    // dialogs go before modal ones.
    if (!target && GetOpenedDialog()) {
        for (auto window = m_TopWindows.rbegin(); window != m_TopWindows.rend(); ++window) {
            CHUDDialog* dialog = AsDialog(*window);
            if (dialog && dialog->IsVisible() && dialog->IsOpened() && hits(dialog)) {
                target = dialog;
                kind = 1;
                break;
            }
        }
    } else if (!target && !m_ModalStack.empty()) {
        if (m_ModalStack.back()->PtInWindow(point)) {
            target = m_ModalStack.back();
            kind = 2;
        }
    } else if (!target) {
        for (auto window = m_TopWindows.rbegin(); window != m_TopWindows.rend(); ++window)
            if (hits(*window)) {
                target = *window;
                kind = 1;
                break;
            }
    }
    if (target) {
        const HUD_POSITION at = target->GetPos();
        relative = HUD_POSITION(point.x - at.x, point.y - at.y);
    } else {
        relative = point;
    }
    return target;
}

int CHUDScreen::DispatchCaptured(CHUDMouseMessage* message)
{
    CHUDWindow* capture = m_pCaptureWindow;
    if (!capture)
        return 0;
    // The captured window may be a child, so its screen position is used. The pointer may lie
    // outside it: at (190, 130) a window at (200, 100) is given (-10, 30).
    const HUD_POSITION at = capture->GetScreenPos();
    CHUDMouseMessage copy = *message;
    copy.m_Pos = HUD_POSITION(message->m_Pos.x - at.x, message->m_Pos.y - at.y);
    copy.m_Origin = at;
    Deliver(capture, &copy);
    // The window worked on a copy, so the handler is carried back for the caller to see.
    message->m_pHandler = copy.m_pHandler;
    return 1;
}

int CHUDScreen::DispatchToWindow(CHUDMouseMessage* message, CHUDWindow* window)
{
    Deliver(window, message);
    // Success means that some window recorded itself as the handler, not merely that the message
    // was delivered.
    return message->GetHandlerWindow() ? 1 : 0;
}

CHUDMouseMessage CHUDScreen::Prepare(const CHUDMouseMessage& message, CHUDWindow* target, const HUD_POSITION& relative)
{
    CHUDMouseMessage copy = message;
    copy.m_Pos = relative;
    if (target) {
        // The origin grows by what the position lost, so their sum still gives the pointer's place
        // on the screen.
        const HUD_POSITION at = target->GetPos();
        copy.m_Origin = HUD_POSITION(message.m_Origin.x + at.x, message.m_Origin.y + at.y);
    }
    return copy;
}

// True means the message is finished and the caller returns 1: it was captured, its target is
// disabled and swallows it, or a popup handled it. On false the target, relative position, kind
// and copy are ready for use, and the target may still be a popup that did not handle the message.
bool CHUDScreen::RouteButton(CHUDMouseMessage* message, CHUDWindow*& target, HUD_POSITION& relative, int& kind,
                             CHUDMouseMessage& copy)
{
    if (DispatchCaptured(message))
        return true;
    target = FindMouseTarget(message->m_Pos, relative, kind);
    if (target && !target->IsEnable())
        return true;
    copy = Prepare(*message, target, relative);
    return kind == 3 && DispatchToWindow(&copy, target);
}

int CHUDScreen::ButtonDown(CHUDMouseMessage* message, bool left)
{
    const HUD_POSITION cursor = message->m_Pos;
    if (left)
        m_bCaptionDrag = 0;
    CHUDWindow* target = nullptr;
    HUD_POSITION relative;
    int kind = 0;
    CHUDMouseMessage copy;
    if (RouteButton(message, target, relative, kind, copy))
        return 1;
    if (!m_Popups.empty()) {
        HUD_POSITION ignored;
        // A press on the owner only closes its popup and is not passed on, otherwise the owner
        // could open it again with the same press.
        if (m_pPopupOwner && WindowFromPoint(cursor, ignored) == m_pPopupOwner) {
            ClosePopups();
            return 1;
        }
        ClosePopups();
        // The first target may have been one of the popups just closed, so the search is repeated
        // for what now lies under the cursor.
        target = FindMouseTarget(cursor, relative, kind);
        copy = Prepare(*message, target, relative);
        if (target && !target->IsEnable())
            return 1;
    }
    auto activate = [&] {
        SetFocusWindow(target);
        BringToFront(target);
        if (left) {
            // Only a left press can arm dragging, and only where PtInRect accepts the cursor. The
            // offset keeps the grabbed spot under the pointer: a window at (100, 50) pressed at
            // (130, 60) stores (-30, -10), which DragWindow adds to each later cursor position.
            m_bCaptionDrag = target->PtInRect(cursor) ? 1 : 0;
            const HUD_POSITION at = target->GetPos();
            m_DragOffset = HUD_POSITION(at.x - cursor.x, at.y - cursor.y);
            target->OnLButtonDown(&copy);
        } else {
            target->OnRButtonDown(&copy);
        }
    };
    // With a modal window or an opened dialog the press always counts as used, even when it hits
    // nothing, so it does not get through to the caller's own handling.
    if (!m_ModalStack.empty() || GetOpenedDialog()) {
        if (target)
            activate();
        return 1;
    }
    if (target) {
        activate();
        return copy.GetHandlerWindow() ? 1 : 0;
    }
    ClearFocus();
    return 0;
}

int CHUDScreen::ButtonUp(CHUDMouseMessage* message, bool left)
{
    if (left)
        m_bCaptionDrag = 0;
    CHUDWindow* target = nullptr;
    HUD_POSITION relative;
    int kind = 0;
    CHUDMouseMessage copy;
    if (RouteButton(message, target, relative, kind, copy))
        return 1;
    // Read before the handler runs, because the release may close the very dialog that blocked the
    // input and must still count as used.
    const bool blocked = !m_ModalStack.empty() || GetOpenedDialog();
    if (target) {
        if (left)
            target->OnLButtonUp(&copy);
        else
            target->OnRButtonUp(&copy);
    }
    if (blocked)
        return 1;
    return copy.GetHandlerWindow() ? 1 : 0;
}

int CHUDScreen::OnLButtonDown(CHUDMouseMessage* message) { return ButtonDown(message, true); }
int CHUDScreen::OnRButtonDown(CHUDMouseMessage* message) { return ButtonDown(message, false); }
int CHUDScreen::OnLButtonUp(CHUDMouseMessage* message) { return ButtonUp(message, true); }
int CHUDScreen::OnRButtonUp(CHUDMouseMessage* message) { return ButtonUp(message, false); }

int CHUDScreen::OnLButtonDblClk(CHUDMouseMessage* message)
{
    const HUD_POSITION cursor = message->m_Pos;
    CHUDWindow* target = nullptr;
    HUD_POSITION relative;
    int kind = 0;
    CHUDMouseMessage copy;
    if (RouteButton(message, target, relative, kind, copy))
        return 1;
    // A double click that no popup handled stops here. Unlike a single press it closes the popups
    // only when it falls on their owner.
    if (!m_Popups.empty()) {
        HUD_POSITION ignored;
        if (m_pPopupOwner && WindowFromPoint(cursor, ignored) == m_pPopupOwner)
            ClosePopups();
        return 1;
    }
    if (target) {
        SetFocusWindow(target);
        BringToFront(target);
        target->OnLButtonDblClk(&copy);
        // Asked after the handler, so a modal window opened by this double click also makes it
        // count as used.
        if (!m_ModalStack.empty())
            return 1;
        return copy.GetHandlerWindow() ? 1 : 0;
    }
    if (!m_ModalStack.empty())
        return 1;
    ClearFocus();
    return 0;
}

int CHUDScreen::OnMouseMove(CHUDMouseMessage* message)
{
    const HUD_POSITION cursor = message->m_Pos;
    if (DispatchCaptured(message))
        return 1;
    HUD_POSITION relative;
    int kind = 0;
    CHUDWindow* target = FindMouseTarget(cursor, relative, kind);
    CHUDMouseMessage copy = Prepare(*message, target, relative);
    if (kind == 3 && DispatchToWindow(&copy, target)) {
        SetHoverWindow(target, &copy);
        return 1;
    }
    // The hover window is dragged, not the one under the cursor, so a fast pointer that slips off
    // it does not stop the drag. While dragging, no move message is sent.
    if (m_pHoverWindow && m_bCaptionDrag && m_pHoverWindow->IsLButtonPressed() && m_pHoverWindow->IsMoveable()) {
        DragWindow(m_pHoverWindow, cursor);
        return 1;
    }
    if (!m_ModalStack.empty()) {
        SetHoverWindow(target, &copy);
        if (target)
            target->OnMouseMove(&copy);
        return 1;
    }
    if (!target) {
        // Over empty space the old hover window is told of the leave, and the move is reported as
        // unused.
        LeaveIfHover(m_pHoverWindow);
        return 0;
    }
    SetHoverWindow(target, &copy);
    target->OnMouseMove(&copy);
    return 1;
}

int CHUDScreen::OnMouseWheel(CHUDMouseMessage* message)
{
    if (DispatchCaptured(message))
        return 1;
    // Without an enabled target the wheel still counts as used while a modal window or opened
    // dialog blocks the input.
    const int fallback = IsInputBlocked();
    HUD_POSITION relative;
    int kind = 0;
    CHUDWindow* target = FindMouseTarget(message->m_Pos, relative, kind);
    if (!target || !target->IsEnable())
        return fallback;
    CHUDMouseMessage copy = Prepare(*message, target, relative);
    target->OnMouseWheel(&copy);
    return 1;
}

int CHUDScreen::OnKeyDown(CHUDKeyMessage* message)
{
    const int blocked = HasModal();
    // Read before the key is delivered, so a key that closes the dialog still counts as used.
    CHUDWindow* opened = GetOpenedDialog();
    // Escape closes open popups before the focus window can see it, so one press does not also
    // close the dialog behind them.
    if (message->m_Key == 27 && !m_Popups.empty()) {
        ClosePopups();
        return 1;
    }
    // While a dialog is opened, keys reach the focus window only if it is that dialog; otherwise
    // they are swallowed.
    if (!m_pFocusWindow || (opened && opened != m_pFocusWindow) || !m_pFocusWindow->IsEnable())
        return (opened || blocked) ? 1 : 0;
    m_pFocusWindow->OnKeyDown(message);
    return (opened || message->GetHandlerWindow() || blocked) ? 1 : 0;
}

int CHUDScreen::OnChar(CHUDKeyMessage* message)
{
    const int blocked = HasModal();
    CHUDWindow* opened = GetOpenedDialog();
    if (!m_pFocusWindow || (opened && opened != m_pFocusWindow) || !m_pFocusWindow->IsEnable())
        return (opened || blocked) ? 1 : 0;
    m_pFocusWindow->OnChar(message);
    return (opened || message->GetHandlerWindow() || blocked) ? 1 : 0;
}

int CHUDScreen::OnKeyUp(CHUDKeyMessage* message)
{
    const int blocked = HasModal();
    // No opened dialog is asked for here, so a release reaches the focus window even where
    // OnKeyDown would have held back the press.
    if (m_pFocusWindow && m_pFocusWindow->IsEnable()) {
        m_pFocusWindow->OnKeyUp(message);
        return (message->GetHandlerWindow() || blocked) ? 1 : 0;
    }
    return blocked;
}

void CHUDScreen::Render(CHUDRenderMessage* message)
{
    // What is drawn later covers what came before: top windows, then popups, then topmost ones.
    // The modal stack has no pass of its own.
    m_DrawList.Render(m_TopWindows, m_nListChanges, message);
    for (size_t index = 0; index < m_Popups.size(); ++index)
        m_Popups[index]->Render(message);
    for (size_t index = 0; index < m_Topmost.size(); ++index)
        m_Topmost[index]->Render(message);
}

void CHUDScreen::Update()
{
    // Only a mark made (or a window added) since the last search can have
    // left a marked dialog among the top windows.
    const uint32_t marks = CHUDDialog::GetPendingDeleteMarks();
    if (marks != m_SweptDeleteMarks || m_bDeleteSweepDue) {
        // Stored before the sweep, so a mark made while a dialog is being destroyed differs from
        // it and starts another sweep at the next update.
        m_SweptDeleteMarks = marks;
        m_bDeleteSweepDue = false;
        // The index advances only past a window that stays, since a removal moves the next one
        // into the same slot.
        for (size_t index = 0; index < m_TopWindows.size();) {
            CHUDDialog* dialog = AsDialog(m_TopWindows[index]);
            if (dialog && dialog->IsPendingDelete())
                RemoveWindow(dialog, true);
            else
                ++index;
        }
    }
    // Indexes, not iterators: an update may add or remove windows, and the
    // list is then made again before the next one is looked at.
    MakeFrameUpdates();
    for (size_t index = 0; index < m_FrameUpdates.size(); ++index) {
        m_FrameUpdates[index]->OnUpdate();
        MakeFrameUpdates();
    }
}

void CHUDScreen::MakeFrameUpdates()
{
    // The list is remade only when the window lists change, so a dialog whose UpdatesEveryFrame
    // answer changes in between is not noticed until then.
    if (m_nFrameUpdatesMadeAt == m_nListChanges)
        return;
    m_nFrameUpdatesMadeAt = m_nListChanges;
    m_FrameUpdates.clear();
    for (const std::vector<CHUDWindow*>* list : {&m_TopWindows, &m_Popups})
        for (CHUDWindow* window : *list)
            if (window->GetType() == kHUDTypeDialog)
                if (CHUDDialog* dialog = AsDialog(window); dialog && dialog->UpdatesEveryFrame())
                    m_FrameUpdates.push_back(dialog);
}

HUD_POSITION CHUDScreen::SnapPosition(CHUDWindow* window, const HUD_POSITION& proposed)
{
    const HUD_SIZE size = window->GetSize();
    const int32_t left = proposed.x, right = left + size.width;
    const int32_t top = proposed.y, bottom = top + size.height;
    // Each edge keeps its nearest line less than 15 pixels away; a distance of exactly 15 does not
    // snap, and on a tie the first line stays. An edge at 103 offered 110 and then 100 ends at
    // 100.
    struct Edge {
        int32_t best = 15;
        bool snapped = false;
        int32_t to = 0;
        void Try(int32_t edge, int32_t candidate)
        {
            const int32_t distance = std::abs(edge - candidate);
            if (distance < 15 && distance < best) {
                best = distance;
                snapped = true;
                to = candidate;
            }
        }
    } eLeft, eRight, eTop, eBottom;
    auto consider = [&](int32_t cLeft, int32_t cTop, int32_t cRight, int32_t cBottom) {
        // Horizontal lines count only when the two ranges of x meet, and vertical ones only when
        // those of y do, so distant windows do not attract. Ranges that merely touch are enough.
        if (std::min(right, cRight) >= std::max(left, cLeft)) {
            eTop.Try(top, cTop);
            eTop.Try(top, cBottom);
            eBottom.Try(bottom, cTop);
            eBottom.Try(bottom, cBottom);
        }
        if (std::min(bottom, cBottom) >= std::max(top, cTop)) {
            eLeft.Try(left, cLeft);
            eLeft.Try(left, cRight);
            eRight.Try(right, cLeft);
            eRight.Try(right, cRight);
        }
    };
    const HUD_RECT screen = GetHUDSystem()->GetScreenRect();
    consider(screen.x, screen.y, screen.x + screen.width, screen.y + screen.height);
    for (auto other = m_TopWindows.rbegin(); other != m_TopWindows.rend(); ++other) {
        CHUDWindow* candidate = *other;
        // Hidden, fixed and through-over windows offer no edges, and neither does the window
        // itself.
        if (candidate == window || !candidate->IsVisible() || !candidate->IsMoveable() || candidate->IsThroughOver())
            continue;
        const HUD_RECT r = candidate->GetRect();
        consider(r.x, r.y, r.x + r.width, r.y + r.height);
    }
    HUD_POSITION result = proposed;
    // The closer of two opposite edges wins, the top or left one on a tie; an edge that did not
    // snap still holds 15 and loses. For a height of 200 at y 405 and a screen bottom of 600, the
    // bottom edge is 5 off and y becomes 400.
    if (eTop.snapped && eTop.best <= eBottom.best)
        result.y = eTop.to;
    else if (eBottom.snapped && eBottom.best <= eTop.best)
        result.y = proposed.y + (eBottom.to - bottom);
    if (eLeft.snapped && eLeft.best <= eRight.best)
        result.x = eLeft.to;
    else if (eRight.snapped && eRight.best <= eLeft.best)
        result.x = proposed.x + (eRight.to - right);
    return result;
}

void CHUDScreen::DragWindow(CHUDWindow* window, const HUD_POSITION& cursor)
{
    const HUD_POSITION proposed(cursor.x + m_DragOffset.x, cursor.y + m_DragOffset.y);
    // The second pass starts from the first result, because a shift along one axis can bring the
    // window level with a neighbour that was not considered before.
    HUD_POSITION snapped = SnapPosition(window, SnapPosition(window, proposed));
    const HUD_SIZE size = window->GetSize();
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    // Snapping can push the window wholly off the screen, for instance its right edge onto the
    // left border; that axis then goes back to the unsnapped value.
    if (snapped.x + size.width < 1 || snapped.x >= screen.width)
        snapped.x = proposed.x;
    if (snapped.y + size.height < 1 || snapped.y >= screen.height)
        snapped.y = proposed.y;
    window->SetPos(snapped);
    // Sent after SetPos, so the receiver finds the window at its final place.
    CHUDScreenMessage notice{m_Key, 128, window};
    OnNotify(&notice);
}

// Drops every reference without calling the window or deleting it, unlike RemoveWindow, which
// sends leave and focus calls. A new member or list that keeps a window pointer has to be cleared
// here as well, or it would outlive its window.
void CHUDScreen::ForgetWindow(CHUDWindow* window)
{
    if (!window)
        return;
    if (m_pHoverWindow == window)
        m_pHoverWindow = nullptr;
    if (m_pFocusWindow == window)
        m_pFocusWindow = nullptr;
    if (m_pLastFocusWindow == window)
        m_pLastFocusWindow = nullptr;
    if (m_pFocusBeforePopup == window)
        m_pFocusBeforePopup = nullptr;
    if (m_pPopupOwner == window)
        m_pPopupOwner = nullptr;
    if (m_pCaptureWindow == window)
        m_pCaptureWindow = nullptr;
    Erase(m_Popups, window);
    Erase(m_ModalStack, window);
    Erase(m_TopWindows, window);
    Erase(m_Topmost, window);
    ListsChanged();
}
