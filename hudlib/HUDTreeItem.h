// CHUDTreeItem: one node of a tree control (item kind 3): a caption with an
// expand button, owned child items, hover and selection highlight, and
// recursive measuring, drawing and hit testing. It is no window: the tree
// window that owns it draws and hit-tests it.
#pragma once

#include <string>
#include <vector>

#include "HUDBGImage.h"
#include "HUDItem.h"
#include "HUDSplitFrame.h"

class CHUDText;

class CHUDTreeItem : public CHUDItem {
public:
    static constexpr int32_t kIndent = 20;
    static constexpr int32_t kButtonGap = 3;

    // The caption in the owner's font, format 8; the button from the owner's
    // BG style, first texture set.
    CHUDTreeItem(const std::u16string& caption, CHUDTreeItem* parent, CHUDWindow* owner);
    ~CHUDTreeItem() override;

    // A change of the expanded bit measures the item and its ancestors again.
    void SetState(uint32_t bits, bool on) override;
    void Draw(const HUD_POSITION& origin, const HUD_RECT& clip, int32_t renderState) override;

    // 1, or 0 when index < 0 or index > child count; the child goes before
    // the one at index.
    int InsertChild(CHUDTreeItem* child, int32_t index);
    // 1 when it was a child (it is deleted), else 0.
    int RemoveChild(CHUDTreeItem* child);
    void RemoveAllChildren();
    CHUDTreeItem* GetChild(int32_t index) const;
    int32_t GetChildCount() const { return int32_t(m_Children.size()); }
    // By address only: the item is not followed.
    bool HasChild(const CHUDItem* child) const;
    int HasGrandChildren() const;
    CHUDTreeItem* GetParentItem() const { return m_pParentItem; }
    // Whether the item is this one or lies below it.
    bool Contains(const CHUDTreeItem* item) const;

    // The expanded bit on every descendant, not on the item itself.
    void ExpandAll();
    void CollapseAll();

    // The point relative to the item's top-left; onButton tells whether it
    // lies on the expand button.
    CHUDTreeItem* HitTest(const HUD_POSITION& point, bool& onButton);
    // Records the caption origins of the item and its descendants.
    void PlaceCaption(const HUD_POSITION& origin);
    const HUD_POSITION& GetCaptionOrigin() const { return m_CaptionOrigin; }

    const std::u16string& GetCaption() const;
    void SetCaptionColor(uint32_t argb);
    // The invisible root: size and caption box (0, 0).
    void HideCaption(bool hide);
    HUD_SIZE GetButtonSize() const { return m_Button.GetSize(); }

private:
    void Measure();
    // The item, then each ancestor.
    void Remeasure();
    void SetExpandedBelow(bool on);
    HUD_SIZE CaptionSize() const;

    CHUDTreeItem* m_pParentItem;
    CHUDText* m_pCaption = nullptr;
    std::vector<CHUDTreeItem*> m_Children;
    CHUDBGImage m_Button;
    CHUDSplitFrame m_Highlight;
    HUD_POSITION m_CaptionOrigin;
    bool m_bHidden = false;
};
