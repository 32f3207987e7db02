/*
 * Owns a list of child windows and passes input, drawing and device events on to them. The vector
 * order is the stacking order: hit tests walk it from the end, so the last child is in front.
 * Button, move, wheel and enter messages go to the child found by ChildFromPoint, in a message
 * using that child's coordinates, while keys follow m_pFocusChild. Handlers can delete windows, so
 * hover and focus pointers are cleared before a child is destroyed, and some paths ask HasChild
 * again after a call. Code that adds, removes or reorders children reports it through
 * ChildrenChanged.
 */
#include "HUDContainer.h"

#include <algorithm>
#include <cstring>

#include "HUDDrawBatcher.h"

CHUDContainer::CHUDContainer(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeContainer, parent, id, rect)
{
    m_bHoldsWindows = true;
}

CHUDContainer::CHUDContainer(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(typeId, parent, id, rect)
{
    m_bHoldsWindows = true;
}

CHUDContainer::~CHUDContainer()
{
    DeleteAllChildren();
    std::vector<CHUDWindow*> refused;
    // The windows in m_Refused are owned here too. They are moved to a local vector so that a
    // ForgetRefused call during the deletes meets an empty list and cannot disturb the loop.
    refused.swap(m_Refused);
    for (CHUDWindow* window : refused)
        delete window;
}

// Gives up the entry without deleting the window; a window that is not listed is ignored.
void CHUDContainer::ForgetRefused(CHUDWindow* window)
{
    auto found = std::find(m_Refused.begin(), m_Refused.end(), window);
    if (found != m_Refused.end())
        m_Refused.erase(found);
}

CHUDWindow* CHUDContainer::FindChildByName(const char* name)
{
    if (!name)
        return nullptr;
    // Direct children are tried before deeper ones, so a direct child wins over a grandchild of
    // the same name even when the grandchild's parent stands earlier in the list.
    for (CHUDWindow* child : m_Children)
        if (child->GetWindowName() == name)
            return child;
    for (CHUDWindow* child : m_Children)
        if (CHUDWindow* found = child->FindChildByName(name))
            return found;
    return nullptr;
}

CHUDWindow* CHUDContainer::FindChildByID(int32_t id)
{
    // AddChild lets several children share -1, so it cannot identify a window.
    if (id == -1)
        return nullptr;
    for (CHUDWindow* child : m_Children)
        if (child->GetID() == id)
            return child;
    for (CHUDWindow* child : m_Children)
        if (CHUDWindow* found = child->FindChildByID(id))
            return found;
    return nullptr;
}

CHUDWindow* CHUDContainer::FindChild(CHUDWindow* window)
{
    if (!window)
        return nullptr;
    if (HasChild(window))
        return window;
    for (CHUDWindow* child : m_Children)
        if (CHUDWindow* found = child->FindChild(window))
            return found;
    return nullptr;
}

void CHUDContainer::SetFocus(bool focus)
{
    // The focused child is released before the container, so focus leaves from the inside out.
    // Gaining focus does not choose a child.
    if (!focus && m_pFocusChild) {
        m_pFocusChild->SetFocus(false);
        m_pFocusChild = nullptr;
    }
    CHUDWindow::SetFocus(focus);
}

CHUDMouseMessage CHUDContainer::MakeChildMessage(const CHUDMouseMessage& message, CHUDWindow* child,
                                                 const HUD_POSITION& point)
{
    CHUDMouseMessage copy(message.m_MouseType, point, message.m_WheelDelta);
    copy.m_pHandler = message.m_pHandler;
    const HUD_POSITION at = child->GetPos();
    // The origin moves along with the change of coordinates: origin (100, 50), child at (20, 10)
    // and client offset (0, 5) give (120, 65). The sums are made in 64 bits and clamped because
    // positions may lie near the ends of the 32-bit range.
    copy.m_Origin = HUD_POSITION(Clamp32(int64_t(message.m_Origin.x) + at.x + m_ClientOffset.x),
                                 Clamp32(int64_t(message.m_Origin.y) + at.y + m_ClientOffset.y));
    return copy;
}

// Shared route of the eight button slots. An enabled child under the point gets the message, a
// disabled one swallows it, and with no child there the container acts as a plain window. With
// m_bThroughOver set, children are reached even if the container is disabled, but a press on its
// bare area does not move the focus to it. The slot is called virtually on the child; the fallback
// spells out CHUDWindow's versions because a call through the slot on this object would come back
// here without end.
void CHUDContainer::ForwardButton(CHUDMouseMessage* message, EPress kind, void (CHUDWindow::*slot)(CHUDMouseMessage*))
{
    if (m_bThroughOver || m_bEnabled) {
        HUD_POSITION point;
        CHUDWindow* child = ChildFromPoint(message->m_Pos, point);
        if (child && child->IsEnable()) {
            CHUDMouseMessage copy = MakeChildMessage(*message, child, point);
            // The child's handler may run a blocking box, in whose frames
            // this container may go: then nothing of it is touched.
            CHUDSourceWatch watch(this);
            (child->*slot)(&copy);
            // The message belongs to the caller and outlives this container, so the handler can
            // still be reported through it.
            if (!watch.Alive()) {
                message->m_pHandler = copy.m_pHandler;
                return;
            }
            // Focus follows a press that the child has handled, not a release. An enabled child
            // that leaves the message unhandled still ends the routing, so the container's own
            // behaviour does not run beneath it.
            if (copy.m_pHandler) {
                // A handler may have deleted the child.
                if (kind == EPress::kPress && HasChild(child))
                    SetFocusChild(child);
                message->m_pHandler = copy.m_pHandler;
            }
            return;
        }
        if (child) {
            // A disabled child absorbs the press.
            message->m_pHandler = child;
            return;
        }
        if (!m_bThroughOver && kind == EPress::kPress) {
            // A press on the bare area takes the focus from the child and gives it to the
            // container itself, so later keys stay here.
            if (m_pFocusChild) {
                m_pFocusChild->SetFocus(false);
                m_pFocusChild = nullptr;
            }
            if (!GetFocus())
                CHUDWindow::SetFocus(true);
        }
    }
    // The window behaviour of the same slot.
    if (slot == &CHUDWindow::OnLButtonDown)
        CHUDWindow::OnLButtonDown(message);
    else if (slot == &CHUDWindow::OnLButtonUp)
        CHUDWindow::OnLButtonUp(message);
    else if (slot == &CHUDWindow::OnMButtonDown)
        CHUDWindow::OnMButtonDown(message);
    else if (slot == &CHUDWindow::OnMButtonUp)
        CHUDWindow::OnMButtonUp(message);
    else if (slot == &CHUDWindow::OnRButtonDown)
        CHUDWindow::OnRButtonDown(message);
    else if (slot == &CHUDWindow::OnRButtonUp)
        CHUDWindow::OnRButtonUp(message);
    else if (slot == &CHUDWindow::OnLButtonDblClk)
        CHUDWindow::OnLButtonDblClk(message);
    else if (slot == &CHUDWindow::OnRButtonDblClk)
        CHUDWindow::OnRButtonDblClk(message);
}

void CHUDContainer::OnLButtonDown(CHUDMouseMessage* m) { ForwardButton(m, EPress::kPress, &CHUDWindow::OnLButtonDown); }
void CHUDContainer::OnLButtonUp(CHUDMouseMessage* m) { ForwardButton(m, EPress::kRelease, &CHUDWindow::OnLButtonUp); }
void CHUDContainer::OnMButtonDown(CHUDMouseMessage* m) { ForwardButton(m, EPress::kPress, &CHUDWindow::OnMButtonDown); }
void CHUDContainer::OnMButtonUp(CHUDMouseMessage* m) { ForwardButton(m, EPress::kRelease, &CHUDWindow::OnMButtonUp); }
void CHUDContainer::OnRButtonDown(CHUDMouseMessage* m) { ForwardButton(m, EPress::kPress, &CHUDWindow::OnRButtonDown); }
void CHUDContainer::OnRButtonUp(CHUDMouseMessage* m) { ForwardButton(m, EPress::kRelease, &CHUDWindow::OnRButtonUp); }
// A double click counts as a press, so it moves the focus as well.
void CHUDContainer::OnLButtonDblClk(CHUDMouseMessage* m) { ForwardButton(m, EPress::kPress, &CHUDWindow::OnLButtonDblClk); }
void CHUDContainer::OnRButtonDblClk(CHUDMouseMessage* m) { ForwardButton(m, EPress::kPress, &CHUDWindow::OnRButtonDblClk); }

void CHUDContainer::OnMouseMove(CHUDMouseMessage* message)
{
    if (m_bThroughOver || m_bEnabled) {
        HUD_POSITION point;
        CHUDWindow* child = ChildFromPoint(message->m_Pos, point);
        if (child) {
            CHUDMouseMessage copy = MakeChildMessage(*message, child, point);
            // Hover changes before the move is passed on, so a newly reached child gets its enter
            // call before its first move.
            SetHoverChild(child, &copy);
            // The hover child may have been deleted by its enter handler.
            if (!HasChild(child))
                return;
            // The enter handler may have filled this in; it is cleared so that the test after the
            // move speaks for the move alone.
            copy.m_pHandler = nullptr;
            child->OnMouseMove(&copy);
            if (copy.m_pHandler) {
                // A disabled child still gets hover and move calls, but it is not reported as the
                // handler.
                if (child->IsEnable())
                    message->m_pHandler = child;
            } else if (IsMouseOver()) {
                CHUDWindow::OnMouseLeave();
            }
            return;
        }
        if (!m_bThroughOver) {
            if (m_pHoverChild) {
                // The member is cleared before the call, so a leave handler that comes back into
                // this container finds no hover child and the leave is not sent twice.
                CHUDWindow* old = m_pHoverChild;
                m_pHoverChild = nullptr;
                old->OnMouseLeave();
            }
            CHUDWindow::OnMouseMove(message);
        }
    }
    CHUDWindow::OnMouseMove(message);
}

void CHUDContainer::OnMouseWheel(CHUDMouseMessage* message)
{
    HUD_POSITION point;
    CHUDWindow* child = ChildFromPoint(message->m_Pos, point);
    // Unlike the button and move routes, this one does not look at the container's own enabled
    // state.
    if (!child || !child->IsEnable()) {
        CHUDWindow::OnMouseWheel(message);
        return;
    }
    CHUDMouseMessage copy = MakeChildMessage(*message, child, point);
    child->OnMouseWheel(&copy);
    // The child that was hit is reported as the handler whether or not it used the wheel.
    message->m_pHandler = child;
}

void CHUDContainer::OnMouseEnter(CHUDMouseMessage* message)
{
    HUD_POSITION point;
    CHUDWindow* child = ChildFromPoint(message->m_Pos, point);
    if (child && child->IsEnable()) {
        // Enter starts a new message with just the position and origin filled in, the origin
        // worked out as in MakeChildMessage. SetHoverChild passes it on only if the child was not
        // the hover child already.
        CHUDMouseMessage fresh;
        fresh.m_Pos = point;
        const HUD_POSITION at = child->GetPos();
        fresh.m_Origin = HUD_POSITION(Clamp32(int64_t(message->m_Origin.x) + at.x + m_ClientOffset.x),
                                      Clamp32(int64_t(message->m_Origin.y) + at.y + m_ClientOffset.y));
        SetHoverChild(child, &fresh);
        message->m_pHandler = fresh.m_pHandler;
        return;
    }
    if (m_pHoverChild) {
        CHUDWindow* old = m_pHoverChild;
        m_pHoverChild = nullptr;
        old->OnMouseLeave();
    }
    CHUDWindow::OnMouseMove(message);
}

void CHUDContainer::OnMouseLeave()
{
    // The child hears of the leave before the container does, from the inside out.
    if (m_pHoverChild) {
        CHUDWindow* old = m_pHoverChild;
        m_pHoverChild = nullptr;
        old->OnMouseLeave();
    }
    CHUDWindow::OnMouseLeave();
}

void CHUDContainer::OnKeyDown(CHUDKeyMessage* message)
{
    // A focused child that is itself a container repeats this step, so a key travels down the
    // chain of focus children. Where the chain ends or the next child is disabled, that container
    // handles the key as a plain window.
    if (m_pFocusChild && m_pFocusChild->IsEnable())
        m_pFocusChild->OnKeyDown(message);
    else
        CHUDWindow::OnKeyDown(message);
}

void CHUDContainer::OnKeyUp(CHUDKeyMessage* message)
{
    if (m_pFocusChild && m_pFocusChild->IsEnable())
        m_pFocusChild->OnKeyUp(message);
    else
        CHUDWindow::OnKeyUp(message);
}

void CHUDContainer::OnChar(CHUDKeyMessage* message)
{
    if (m_pFocusChild && m_pFocusChild->IsEnable())
        m_pFocusChild->OnChar(message);
    else
        CHUDWindow::OnChar(message);
}

int CHUDContainer::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    // State 3 is put on a copy, so a disabled container affects its own children and not whatever
    // the caller draws next with the same message.
    CHUDRenderMessage copy = *message;
    if (!m_bEnabled)
        copy.m_State = 3;
    RenderChildren(&copy);
    return 0;
}

void CHUDContainer::RenderChildren(CHUDRenderMessage* message)
{
    const HUD_POSITION at = GetScreenPos();
    // Children are cut to the part of this container that its parent's clip leaves visible. A
    // container from x 100 to 300 under a clip ending at 250 lets its children draw from 100 to
    // 250.
    HUD_RECT clip(at, GetSize());
    CHUDDrawBatcher::IntersectClip(clip, message->m_Clip);
    // The position handed down is absolute, taken from the screen position and not from the
    // incoming message; the client offset shifts the children but not the clip.
    CHUDRenderMessage inner(HUD_POSITION(at.x + m_ClientOffset.x, at.y + m_ClientOffset.y), clip, message->m_State);
    m_DrawList.Render(m_Children, m_nChildChanges, &inner);
}

// Finds the deepest window under a point given relative to this container. PtInWindow expects the
// parent's client coordinates, while the recursive call expects coordinates relative to the child:
// point (30, 40) with offset (0, -10) is client (30, 50), and for a child at (20, 20) it becomes
// (10, 30). A child that returns null lets the search go on to those behind it, and finally to the
// container itself.
CHUDWindow* CHUDContainer::WindowFromPoint(const HUD_POSITION& point, HUD_POSITION& out)
{
    const HUD_POSITION client(point.x - m_ClientOffset.x, point.y - m_ClientOffset.y);
    for (auto child = m_Children.rbegin(); child != m_Children.rend(); ++child) {
        if (!(*child)->PtInWindow(client))
            continue;
        const HUD_POSITION at = (*child)->GetPos();
        if (CHUDWindow* found = (*child)->WindowFromPoint(HUD_POSITION(client.x - at.x, client.y - at.y), out))
            return found;
    }
    return CHUDWindow::WindowFromPoint(point, out);
}

void CHUDContainer::OnDeviceLost()
{
    for (CHUDWindow* child : m_Children)
        child->OnDeviceLost();
}

void CHUDContainer::OnDeviceReset()
{
    for (CHUDWindow* child : m_Children)
        child->OnDeviceReset();
}

int CHUDContainer::AddChild(CHUDWindow* window, int32_t id)
{
    if (!window)
        return 0;
    // An id other than -1 must be unique among the direct children; on a clash the window is not
    // added and 0 is returned. Deeper levels are not checked. A new child goes to the end, in
    // front of the others.
    if (id != -1)
        for (CHUDWindow* child : m_Children)
            if (child->GetID() == id)
                return 0;
    m_Children.push_back(window);
    ChildrenChanged();
    return 1;
}

void CHUDContainer::DeleteAllChildren()
{
    // Cleared first, so that handlers run during the deletes cannot reach a dead child through
    // these pointers.
    m_pHoverChild = nullptr;
    m_pFocusChild = nullptr;
    // Taken out first: a child's destructor must find no list to walk.
    std::vector<CHUDWindow*> children;
    children.swap(m_Children);
    ChildrenChanged();
    for (CHUDWindow* child : children)
        delete child;
}

void CHUDContainer::DeleteChild(CHUDWindow* window)
{
    auto found = std::find(m_Children.begin(), m_Children.end(), window);
    // A window that is not a direct child is left alone, not deleted.
    if (found == m_Children.end())
        return;
    // The pointers are simply dropped: a child about to be destroyed gets no leave or focus-loss
    // call from here. It also leaves the list before the delete, so its destructor runs when the
    // container no longer knows it.
    if (m_pHoverChild == window)
        m_pHoverChild = nullptr;
    if (m_pFocusChild == window)
        m_pFocusChild = nullptr;
    m_Children.erase(found);
    ChildrenChanged();
    delete window;
}

// Looks at direct children only, unlike FindChildByID, which also searches below them.
CHUDWindow* CHUDContainer::GetChildByID(int32_t id)
{
    if (id == -1)
        return nullptr;
    for (CHUDWindow* child : m_Children)
        if (child->GetID() == id)
            return child;
    return nullptr;
}

CHUDWindow* CHUDContainer::GetChildByName(const char* name)
{
    if (!name)
        return nullptr;
    for (CHUDWindow* child : m_Children)
        if (child->GetWindowName() == name)
            return child;
    return nullptr;
}

int CHUDContainer::HasChild(CHUDWindow* window)
{
    // Compares addresses and does not touch the window, so callers can ask about a child that a
    // handler may just have deleted.
    return window && std::find(m_Children.begin(), m_Children.end(), window) != m_Children.end();
}

const std::vector<CHUDWindow*>& CHUDContainer::GetChildren() { return m_Children; }
int32_t CHUDContainer::GetChildCount() { return int32_t(m_Children.size()); }
// Counts upward, so the id of a deleted child is not handed out again.
int32_t CHUDContainer::NewChildID() { return m_NextChildId++; }

// Returns the frontmost direct child under the point, not the deepest window; the position found
// further down is discarded. The child must contain the point and also answer WindowFromPoint, so
// one that declines lets the child behind it be hit. On success out is relative to the child,
// otherwise it is the unchanged input point.
CHUDWindow* CHUDContainer::ChildFromPoint(const HUD_POSITION& point, HUD_POSITION& out)
{
    // Worked out wide: a child may stand anywhere in the 32-bit range (a
    // layout's place, a map marker at a server's position).
    const HUD_POSITION client(Clamp32(int64_t(point.x) - m_ClientOffset.x), Clamp32(int64_t(point.y) - m_ClientOffset.y));
    for (auto child = m_Children.rbegin(); child != m_Children.rend(); ++child) {
        const HUD_POSITION at = (*child)->GetPos();
        // With the client x at 10 and a child at -2147483648 the difference is 2147483658, which
        // is clamped to 2147483647 instead of overflowing.
        const HUD_POSITION relative(Clamp32(int64_t(client.x) - at.x), Clamp32(int64_t(client.y) - at.y));
        HUD_POSITION ignored;
        if ((*child)->PtInWindow(client) && (*child)->WindowFromPoint(relative, ignored)) {
            out = relative;
            return *child;
        }
    }
    out = point;
    return nullptr;
}

int CHUDContainer::SetFocusChild(CHUDWindow* child)
{
    // The old child loses focus before the new one gains it. Passing the child that already has
    // the focus therefore sends it a loss and then a gain.
    if (m_pFocusChild)
        m_pFocusChild->SetFocus(false);
    if (child) {
        child->SetFocus(true);
        m_pFocusChild = child;
    } else {
        m_pFocusChild = nullptr;
    }
    return 1;
}

int CHUDContainer::SetHoverChild(CHUDWindow* child, CHUDMouseMessage* message)
{
    // Staying on the same child makes no calls, so enter and leave come once per change.
    if (child == m_pHoverChild)
        return 1;
    CHUDWindow* old = m_pHoverChild;
    // Stored before the handlers run, so the leave and enter handlers already see the new hover
    // child, and a DeleteChild of it from the enter handler resets the member.
    m_pHoverChild = child;
    if (old)
        old->OnMouseLeave();
    // Without a message the hover child changes but gets no enter call.
    if (child && message)
        child->OnMouseEnter(message);
    return 1;
}

CHUDWindow* CHUDContainer::FindChildIf(bool (*predicate)(CHUDWindow*, void*), void* user)
{
    for (CHUDWindow* child : m_Children)
        if (predicate(child, user))
            return child;
    return nullptr;
}

int CHUDContainer::BringChildToFront(CHUDWindow* child)
{
    auto found = std::find(m_Children.begin(), m_Children.end(), child);
    if (found == m_Children.end())
        return 0;
    // Moves one child and keeps the order of the others: bringing B forward turns A B C D into A C
    // D B.
    std::rotate(found, found + 1, m_Children.end());
    ChildrenChanged();
    return 1;
}

void CHUDContainer::SortChildren(bool (*before)(CHUDWindow*, CHUDWindow*))
{
    // The predicate must be a strict ordering, false for equal children. std::sort is not stable,
    // so children that compare equal may change places.
    std::sort(m_Children.begin(), m_Children.end(), before);
    ChildrenChanged();
}

void CHUDContainer::PlaceChildInOrder(CHUDWindow* child, bool (*before)(CHUDWindow*, CHUDWindow*))
{
    auto found = std::find(m_Children.begin(), m_Children.end(), child);
    if (found == m_Children.end())
        return;
    m_Children.erase(found);
    ChildrenChanged();
    // The others are checked without the child. If they are in order, one binary search places it;
    // if not, upper_bound could not be relied on, so the child is put back and the whole list
    // sorted.
    if (!std::is_sorted(m_Children.begin(), m_Children.end(), before)) {
        m_Children.push_back(child);
        SortChildren(before);
        return;
    }
    // upper_bound puts the child after its equals: a child of rank 2 among ranks 1, 2, 2, 5 lands
    // just before the 5, in front of the other twos.
    m_Children.insert(std::upper_bound(m_Children.begin(), m_Children.end(), child, before), child);
}

int CHUDContainer::SendChildToBack(CHUDWindow* child)
{
    auto found = std::find(m_Children.begin(), m_Children.end(), child);
    if (found == m_Children.end())
        return 0;
    // The mirror of BringChildToFront: sending C back turns A B C D into C A B D.
    std::rotate(m_Children.begin(), found, found + 1);
    ChildrenChanged();
    return 1;
}
