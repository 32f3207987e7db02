// The first-quit offer window: when a character leaves the game for the
// first time, it offers help to stay (a free buff, a rebirth when dead, a
// transfer), the reward still waiting and the rewards of the day. Opens on
// the quit question's answer of kind 0; the player carries status 1038
// while it is shown.
#pragma once

#include <cstdint>

#include "HUDDialog.h"
#include "QuitLabelScroller.h"

class CHUDButton;
class CHUDPicture;
class CHUDRichLabel;
class CHUDScrollBar;
class IMessageReader;

class DlgQuitFirst;
inline DlgQuitFirst* g_pDlgQuitFirst = nullptr;

class DlgQuitFirst : public CHUDDialog {
public:
    static constexpr uint32_t kPlayerStatus = 1038;
    static constexpr uint32_t kOfferedBuff = 402110;
    static constexpr uint64_t kGuiFlag = 0x100000000ull;
    static constexpr int32_t kRichLabels = 4;

    DlgQuitFirst();
    ~DlgQuitFirst() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    void Refresh();
    void OnBuff();
    void OnRebirth();
    void OnTransfer();

    struct Controls {
        CHUDPicture* m_pPicBuff = nullptr;
        CHUDButton* m_pBtnResume = nullptr;
        CHUDButton* m_pBtnBuff = nullptr;
        CHUDButton* m_pBtnRebirth = nullptr;
        CHUDButton* m_pBtnTransport = nullptr;
        CHUDRichLabel* m_pRblBuff = nullptr;
        CHUDRichLabel* m_pRblMission = nullptr;
        CHUDRichLabel* m_pRblFishReward = nullptr;
        CHUDRichLabel* m_pRblTodayReward = nullptr;
    };
    const Controls& GetControls() const { return m_ui; }
    CHUDScrollBar* GetScrollBar(int32_t index) const { return m_Scrollers[index].GetBar(); }
    int32_t GetLeftReward() const { return m_nLeftReward; }

private:
    CHUDRichLabel* RichLabel(int32_t index) const;

    Controls m_ui;
    CQuitLabelScroller m_Scrollers[kRichLabels];
    uint32_t m_nBuffId = kOfferedBuff;
    int32_t m_nLeftReward = 0;
};
