// What the two bodies of the stall window share: the owner's panel
// (PnlStallHost) and the visitor's (PnlStallGuest) are driven through these
// operations by DlgStallHost, and both keep the 28-slot goods grid, the
// message board with its scroll bar, the owner's own message with its
// scroll bar, and the board's text for a stall message record.
#pragma once

#include <cstdint>
#include <string>

#include "HUDPanel.h"

class CHUDDialog;
class CHUDLabel;
class CHUDRichLabel;
class CHUDScrollBar;
class CHUDSlot;
class CSlotObject;
struct ItemTemplate;
struct STALL_MESSAGE;

// The grid's slots carry this container id (drag and drop and item actions
// read it).
constexpr int32_t kStallGridContainer = 19;
constexpr int32_t kStallGridRows = 4;
constexpr int32_t kStallGridColumns = 7;
constexpr int32_t kStallGridSlots = kStallGridRows * kStallGridColumns;
constexpr uint32_t kStallBoardParagraphs = 50;
// Price edits take five digits of ding at most, so a price stays within its
// 32 bits.
constexpr int32_t kStallMaxDing = 99999;
// The bag's container id.
constexpr uint32_t kStallBagContainer = 2;

class PnlStallBase : public CHUDPanel {
public:
    explicit PnlStallBase(CHUDDialog* parent);
    ~PnlStallBase() override;

    // --- what the stall window drives, in slot order ---------------------------
    virtual void Refresh() {}
    virtual void SetTotalMoney(uint64_t amount) { (void)amount; }
    virtual void RefreshGrid() {}
    virtual void UpdateSlot(uint32_t index) { (void)index; }
    virtual void AddTemplate(uint32_t templateId, uint32_t index)
    {
        (void)templateId;
        (void)index;
    }
    // The item of a bag slot (its index in the bag): put on the own stall,
    // or sold to the visited one.
    virtual void AddItem(uint32_t bagIndex, uint32_t index)
    {
        (void)bagIndex;
        (void)index;
    }
    virtual void ClearMessages();
    virtual void Reset() {}

    // Selects every grid slot with the control id (0 selects none).
    void SelectSlot(int32_t controlId);
    // Slots below the count enabled, the others disabled; counts outside
    // 0 .. 28 change nothing.
    void EnableSlots(int32_t count);
    int32_t GetSelectedSlot() const { return m_nSelectedSlot; }
    CHUDSlot* GetGridSlot(int32_t index) const;
    CHUDRichLabel* GetBoard() const { return m_pBoard; }
    CHUDLabel* GetOwnerMessageLabel() const { return m_pOwnerMessage; }
    CHUDScrollBar* GetBoardBar() const { return m_pBoardBar; }

protected:
    // Binds the 28 slots named by the format (row, then column); false when
    // one is missing.
    bool InitGrid(const char* format);
    // The board and the owner message label with a scroll bar each.
    bool InitMessages(CHUDRichLabel* board, CHUDLabel* ownerMessage);
    void AppendBoardEntry(const std::string& markup);
    void UpdateBoardScroll();
    void SetOwnerMessage(const std::u16string& text);
    void UpdateOwnerMessageScroll();
    // Every slot emptied and unselected, none selected.
    void EmptyGrid();
    // A grid slot was pressed (left) or right-clicked.
    virtual void OnSlotPressed(CHUDSlot* slot) { SelectSlot(slot ? slotId(slot) : 0); }
    virtual void OnSlotRightClicked(CHUDSlot* slot) { (void)slot; }

    static int32_t slotId(const CHUDSlot* slot);

    CHUDSlot* m_pSlots[kStallGridSlots] = {};
    int32_t m_nSelectedSlot = -1;
    CHUDRichLabel* m_pBoard = nullptr;
    CHUDScrollBar* m_pBoardBar = nullptr;
    CHUDLabel* m_pOwnerMessage = nullptr;
    CHUDScrollBar* m_pOwnerBar = nullptr;
};

// The board's markup of one stall message record: a trade entry when the
// record carries an item, else the written message with the time, the
// writer's name and a colon in front. Only the elements a rich edit box
// writes (String, Item, ChatFace) are kept of a written message, and names
// enter as text, so a writer cannot put a link of his own on the board.
// Empty when a written message does not parse.
std::string FormatStallMessage(const STALL_MESSAGE& record);

// 8-bit game text as the toolkit's text.
std::u16string StallWide(const char* text);
// A stall name of more than 20 characters: its first 20 and "..".
std::u16string StallBillboardText(const char* name, size_t size);
// The item template a slot object stands for (its item's, or the template
// id the stall windows store as the object's id), or null.
const ItemTemplate* StallItemTemplateOf(const CSlotObject* object);
// A template slot object that remembers its template.
CSlotObject* MakeStallTemplateObject(uint32_t templateId);
