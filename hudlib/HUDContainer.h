// CHUDContainer: a window that owns child windows, in creation order. It
// hands out automatic child ids, finds children, routes mouse messages to
// the child under the pointer and key messages to its focused child, tracks
// the hovered child and draws its children inside its own rectangle. The
// client offset shifts every child (scrolling).
#pragma once

#include <vector>

#include "HUDWindow.h"

class CHUDContainer : public CHUDWindow {
public:
    CHUDContainer(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    CHUDContainer(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDContainer() override;

    CHUDWindow* FindChildByName(const char* name) override;
    CHUDWindow* FindChildByID(int32_t id) override;
    CHUDWindow* FindChild(CHUDWindow* window) override;
    void SetFocus(bool focus) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnMButtonDown(CHUDMouseMessage* message) override;
    void OnMButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    void OnRButtonDblClk(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    void OnKeyUp(CHUDKeyMessage* message) override;
    void OnChar(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    CHUDWindow* WindowFromPoint(const HUD_POSITION& point, HUD_POSITION& out) override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;

    virtual int AddChild(CHUDWindow* window, int32_t id);
    virtual void DeleteAllChildren();
    virtual void DeleteChild(CHUDWindow* window);
    virtual CHUDWindow* GetChildByID(int32_t id);
    virtual CHUDWindow* GetChildByName(const char* name);
    virtual int HasChild(CHUDWindow* window);
    virtual const std::vector<CHUDWindow*>& GetChildren();
    virtual int32_t GetChildCount();
    virtual int32_t NewChildID();
    virtual CHUDWindow* ChildFromPoint(const HUD_POSITION& point, HUD_POSITION& out);

    int SetFocusChild(CHUDWindow* child);
    CHUDWindow* GetFocusChild() const { return m_pFocusChild; }
    CHUDWindow* GetHoverChild() const { return m_pHoverChild; }
    int SetHoverChild(CHUDWindow* child, CHUDMouseMessage* message);
    CHUDWindow* FindChildIf(bool (*predicate)(CHUDWindow*, void*), void* user);
    int BringChildToFront(CHUDWindow* child);
    int SendChildToBack(CHUDWindow* child);
    void RenderChildren(CHUDRenderMessage* message);
    // Puts the children (draw order: later on top) in the relation's order;
    // equal children keep no defined order.
    void SortChildren(bool (*before)(CHUDWindow*, CHUDWindow*));
    // Moves one child to its place in the relation's order among the others
    // (after the ones equal to it), when the others are in that order; else
    // sorts them all. One child changed or added costs a pass, not a sort.
    void PlaceChildInOrder(CHUDWindow* child, bool (*before)(CHUDWindow*, CHUDWindow*));

    // A window whose id the container refused keeps its parent link but is
    // no child; the container still deletes it with itself, so that it is
    // not lost.
    void KeepRefused(CHUDWindow* window) { m_Refused.push_back(window); }
    void ForgetRefused(CHUDWindow* window);

private:
    enum class EPress { kPress, kRelease };
    void ForwardButton(CHUDMouseMessage* message, EPress kind, void (CHUDWindow::*slot)(CHUDMouseMessage*));
    CHUDMouseMessage MakeChildMessage(const CHUDMouseMessage& message, CHUDWindow* child, const HUD_POSITION& point);
    void ChildrenChanged() { ++m_nChildChanges; }

    std::vector<CHUDWindow*> m_Children;
    uint32_t m_nChildChanges = 0;
    // The children a draw visits, kept until the children change
    // (ChildrenChanged) or a shown state does.
    CHUDWindowDrawList m_DrawList;
    CHUDWindow* m_pHoverChild = nullptr;
    CHUDWindow* m_pFocusChild = nullptr;
    int32_t m_NextChildId = 40000;
    std::vector<CHUDWindow*> m_Refused;
};
