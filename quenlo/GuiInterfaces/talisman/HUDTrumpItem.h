// CHUDTrumpItem: one row of the talisman synthesis window's list: the
// talisman's icon (dragged from here onto a talisman card), its name in the
// grade colour, its level, the marks of the card roles it may take and two
// buttons that raise its level. Made by its control factory ("HUDTrumpItem")
// from "DlgTrumpSynthesize_Item.xml".
#pragma once

#include <cstdint>

#include "HUDPanel.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDLabel;
class CHUDMessage;
class CHUDSlot;
struct TrumpInfoEntry;
using TrumpDetail = TrumpInfoEntry;

class CHUDTrumpItem : public CHUDPanel {
public:
    static constexpr int32_t kWindowType = 51;
    // The container id its slot carries.
    static constexpr int32_t kSlotKind = 38;

    CHUDTrumpItem(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDTrumpItem() override;
    // Binds the layout's controls; 0 (without a message) when one is
    // missing.
    virtual int PostAttachXML();

    // 1 when the talisman is shown; 0 (the row empty) otherwise.
    int SetTrump(const TrumpDetail* talisman, const ItemImage* item);
    void SetEnabled(int flag);
    void SetSynthKind(int32_t kind);
    int32_t GetSynthKind() const { return m_nSynthKind; }

    CHUDSlot* GetSlot() const { return m_pSlot; }
    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDLabel* GetLevelLabel() const { return m_pLblLevel; }
    CHUDWindow* GetMainMark() const { return m_pPicMain; }
    CHUDWindow* GetSubMark() const { return m_pPicSub; }
    CHUDButton* GetBodyButton() const { return m_pBtnBody; }
    CHUDButton* GetBookButton() const { return m_pBtnBook; }

private:
    void Clear();
    void UpdateButtons();
    const ItemImage* FindItem() const;
    void OnDragTest(CHUDMessage* message);
    void OnDrop(CHUDMessage* message);

    CHUDSlot* m_pSlot = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDWindow* m_pPicMain = nullptr;
    CHUDWindow* m_pPicSub = nullptr;
    CHUDButton* m_pBtnBody = nullptr;
    CHUDButton* m_pBtnBook = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    int32_t m_nSynthKind = 0;
};
