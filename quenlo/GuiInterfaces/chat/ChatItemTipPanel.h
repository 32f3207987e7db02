// The body of the chat item tips window: the item's tooltip document in a
// rich label and its icon in a picture; the panel sizes itself to the text.
#pragma once

#include <cstdint>
#include <string>

#include "HUDPanel.h"
#include "ItemDAO.h"

class CHUDPicture;
class CHUDRichLabel;

class ChatItemTipPanel : public CHUDPanel {
public:
    explicit ChatItemTipPanel(CHUDContainer* parent) : CHUDPanel(parent) {}
    int OnInitPanel() override;

    bool ShowEntry(const ITEM_INSTANCE& entry);
    bool ShowTemplate(uint32_t templateId);
    // The talisman record is 132 bytes, the partner record 140.
    bool ShowTalisman(const ITEM_INSTANCE& entry, const uint8_t* talisman);
    bool ShowRecordB(const uint8_t* record);
    bool ShowRecordC(const uint8_t* record);
    bool ShowPartner(const ITEM_INSTANCE& entry, const uint8_t* partner);
    bool SetTip(const std::string& document, uint32_t itemId);

    void SetTipFlag(int32_t flag) { m_TipFlag = flag; }
    int32_t GetTipFlag() const { return m_TipFlag; }
    CHUDRichLabel* GetLabel() const { return m_pLabel; }
    CHUDPicture* GetPicture() const { return m_pPicture; }

private:
    CHUDRichLabel* m_pLabel = nullptr;
    CHUDPicture* m_pPicture = nullptr;
    int32_t m_MarginX = 0;
    int32_t m_MarginY = 0;
    int32_t m_TipFlag = 1;
};
