// The newbie online reward window: one slot with the next reward item, a
// timer while it is not yet due and a highlight once it can be taken; a
// click on the slot asks for the reward.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDPicture;
class CHUDSlot;
class CHUDTimerLabel;
class IMessageReader;

class DlgTyroReward : public CHUDDialog {
public:
    static constexpr uint32_t kMessageNotYet = 18818;

    DlgTyroReward();
    ~DlgTyroReward() override;
    int OnInitDialog() override;

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    void OnReward(int32_t state, uint32_t total, uint32_t remaining, uint32_t itemId, uint32_t count);
    void OnSlotClick();

    int32_t GetState() const { return m_nState; }
    CHUDSlot* GetSlot() const { return m_ui.m_pSlot; }
    CHUDTimerLabel* GetLabel() const { return m_ui.m_pLbl; }
    CHUDPicture* GetPicture() const { return m_ui.m_pPic; }

private:
    struct Controls {
        CHUDSlot* m_pSlot = nullptr;
        CHUDTimerLabel* m_pLbl = nullptr;
        CHUDPicture* m_pPic = nullptr;
    } m_ui;
    int32_t m_nState = -1;
    uint32_t m_nItemId = 0;
};
