// CHUDSlot: the icon box of the game windows (bag and equipment cells,
// shortcut bars, skill books, buff rows, attachments, rewards). It shows one
// slot object over a background, with an optional caption; raises the click
// events; shows the object's tooltip; lets the user drag the object away
// through the window manager's modal drag loop, whose drop the owning window
// decides (native handlers of events 1, 2 and 3 on the slot); and sends an
// item link to the chat on Ctrl-click.
#pragma once

#include <cstdint>
#include <string>

#include "HUDBGImage.h"
#include "HUDControlFactory.h"
#include "HUDMessage.h"
#include "HUDWindow.h"

class CHUDText;
class CSlotObject;
class CHUDTips;

constexpr int32_t kHUDTypeSlot = 49;

// Slot events.
constexpr int32_t kSlotEventRightClick = 1017;
constexpr int32_t kSlotEventShiftClick = 1018;
// Cursors of the drag.
constexpr int32_t kSlotDragCursor = 9;

// The drag payload of a slot (101): the drag message names the source.
class CSlotDragData : public CHUDDragData {
public:
    CSlotDragData() : CHUDDragData(101) {}
};

// The package window's item actions (102 to 105), with one item reference
// (none for 105).
class CItemActionDragData : public CHUDDragData {
public:
    CItemActionDragData(int32_t payloadId, uint32_t itemReference = 0)
        : CHUDDragData(payloadId), m_ItemReference(itemReference)
    {
    }
    uint32_t m_ItemReference;
};

// The Shift-click message (1018): a handler that takes the click sets the
// handled flag, and the drag does not start.
class CHUDSlotClickMessage : public CHUDMessage {
public:
    explicit CHUDSlotClickMessage(CHUDWindow* sender, int32_t senderId)
        : CHUDMessage(kSlotEventShiftClick, sender, senderId)
    {
    }
    int32_t m_Handled = 0;
};

class CHUDSlot : public CHUDWindow {
public:
    CHUDSlot(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDSlot() override;

    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    bool DrawsNothingWhileHidden() const override;
    void SetAlpha(uint8_t alpha) override;

    // Takes a reference to the new object before releasing the old one.
    // Null installs the default tips. 1.
    int SetObject(CSlotObject* object);
    CSlotObject* GetObject() const { return m_pObject; }
    void SetDragEnable(bool enable) { m_bActive = enable; }
    // The active flag while the window is enabled, else 0.
    int CanDrag() const { return m_bEnabled ? m_bActive : 0; }
    bool IsActive() const { return m_bActive; }
    void SetSelected(bool selected) { m_bSelected = selected; }
    bool IsSelected() const { return m_bSelected; }
    void AddObjectState(int32_t bits);
    void RemoveObjectState(int32_t bits);
    int32_t GetObjectState() const;
    void SetDefaultTips(const std::u16string& text, bool enabled);
    CHUDTips* GetDefaultTips() const { return m_pDefaultTips; }
    void RefreshTips() { BuildTips(); }
    void SetCaption(const std::u16string& text, int32_t fontStyleId, uint32_t colour);
    void AddCaptionFormat(uint32_t flags);
    CHUDText* GetCaption() const { return m_pCaption; }
    // The held object's item link to the chat (loudspeaker input, focused
    // private chat, else the chat input).
    void SendObjectLink();

    void SetTipsMode(int32_t mode) { m_TipsMode = mode; }
    void SetTipsRefresh(bool refresh) { m_bTipsRefresh = refresh; }
    bool GetTipsRefresh() const { return m_bTipsRefresh; }
    // The owner's kind of the slot (2 bag, 6 skill book, 7 shortcut bar ...)
    // and its index there, which drag and drop read from the other end.
    void SetSlotKind(int32_t kind) { m_SlotKind = kind; }
    int32_t GetSlotKind() const { return m_SlotKind; }
    void SetSlotIndex(int32_t index) { m_SlotIndex = index; }
    int32_t GetSlotIndex() const { return m_SlotIndex; }
    void SetTag(int32_t tag) { m_Tag = tag; }
    int32_t GetTag() const { return m_Tag; }
    const CHUDBGImage& GetBackground() const { return m_Background; }

private:
    void BuildTips();
    void ReleaseContents();
    void RunDrag();
    int32_t DrawStateOf(const CHUDRenderMessage* message) const;

    CHUDText* m_pCaption = nullptr;
    CHUDBGImage m_Background;
    CSlotObject* m_pObject = nullptr;
    CHUDTips* m_pDefaultTips = nullptr;
    int32_t m_TipsMode = 0;
    int32_t m_Tag = -1;
    int32_t m_SlotKind = 0;
    int32_t m_SlotIndex = 0;
    bool m_bActive = true;
    bool m_bTipsRefresh = true;
    bool m_bSelected = false;
};
