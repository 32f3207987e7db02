// The tooltip of an item link clicked in chat, with the player's items
// equipped at the same place beside it for comparison: up to four tip
// panels side by side in a window dragged by its body.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class ChatItemTipPanel;
class CHUDButton;
class IMessageReader;

class DlgChatItemTips : public CHUDDialog {
public:
    static constexpr int32_t kPanels = 4;
    static constexpr size_t kRecordBytes = 1340;
    static constexpr size_t kEntryBytes = 236;

    DlgChatItemTips();
    ~DlgChatItemTips() override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    bool PtInWindow(const HUD_POSITION& point) override;
    bool PtInRect(const HUD_POSITION& point) override;
    int OnCreate() override;
    int OnInitDialog() override;

    void ShowItem(int32_t kind, const uint8_t* record);
    // The item template id shown, or 0 (the panel stays hidden).
    uint32_t FillPanel(int32_t panel, int32_t kind, const uint8_t* record);
    void FillEquipped(uint32_t templateId);
    void Layout();

    ChatItemTipPanel* GetPanel(int32_t i) const { return m_pPanels[i]; }
    void SetShowEquipped(bool show) { m_bShowEquipped = show; }

private:
    uint32_t OnItemUpdate(uint32_t eventId, IMessageReader* reader);
    void Refresh();
    bool OverPanel(const HUD_POSITION& point);
    bool OverClose(const CHUDMouseMessage* message) const;

    ChatItemTipPanel* m_pPanels[kPanels] = {};
    CHUDButton* m_pBtnClose = nullptr;
    HUD_POSITION m_CloseFromEdge;
    HUD_RECT m_Initial;
    bool m_bShowEquipped = true;
    int32_t m_Kind = 0;
    uint8_t m_Record[kRecordBytes] = {};
};

// Shows the item of a chat link (kind 1 to 6, 1340-byte record) in the
// chat item tips window, when there is one.
void ShowChatItemTips(int32_t kind, const uint8_t* record);
// The template id of a chat item record of that kind.
uint32_t ChatItemTemplateId(int32_t kind, const uint8_t* record);
