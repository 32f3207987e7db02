// The quit-time summary window: when the player asks to leave and it is not
// the character's first quit, it shows what the game still offers before
// the logout goes on: tomorrow's online surprise, today's activities and
// instances (recommended first), activities that open in the next levels,
// the talisman cultivation tip and the salaries still to earn. Continue
// goes on with the logout, resume returns to the game. The player carries
// status 1038 while it is shown.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "HUDDialog.h"
#include "QuitLabelScroller.h"

class CHUDButton;
class CHUDFrame;
class CHUDLabel;
class CHUDListView;
class CHUDRichLabel;
class IMessageReader;

class DlgQuitCommon;
inline DlgQuitCommon* g_pDlgQuitCommon = nullptr;

class DlgQuitCommon : public CHUDDialog {
public:
    static constexpr uint32_t kPlayerStatus = 1038;
    static constexpr uint64_t kGuiFlag = 0x100000000ull;

    DlgQuitCommon();
    ~DlgQuitCommon() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    void Fill();
    void FillSalary();
    void Layout();
    void OnContinue();

    struct Controls {
        CHUDFrame* m_pFrmOnlineSurprise = nullptr;
        CHUDFrame* m_pFrmDailyWonder = nullptr;
        CHUDLabel* m_pLblDailyWonder = nullptr;
        CHUDLabel* m_pLblOnlineSurprise = nullptr;
        CHUDLabel* m_pLblCommend = nullptr;
        CHUDLabel* m_pLblToday = nullptr;
        CHUDLabel* m_pLblMore = nullptr;
        CHUDListView* m_pLstvCommend = nullptr;
        CHUDListView* m_pLstvToday = nullptr;
        CHUDListView* m_pLstvMore = nullptr;
        CHUDButton* m_pBtnContinue = nullptr;
        CHUDButton* m_pBtnResume = nullptr;
        CHUDRichLabel* m_pRblTrump = nullptr;
        CHUDRichLabel* m_pRblSurprise = nullptr;
        CHUDLabel* m_pLblCommend1 = nullptr;
        CHUDLabel* m_pLblCommend2 = nullptr;
        CHUDLabel* m_pLblCommend3 = nullptr;
    };
    const Controls& GetControls() const { return m_ui; }
    CHUDScrollBar* GetScrollBar(int32_t index) const { return m_Scrollers[index].GetBar(); }
    bool GetConfirmFlag() const { return m_bConfirm; }
    bool HasSurprise() const { return m_bHasSurprise; }

private:
    void FillActivities();
    void FillInstances();
    void FillComing();
    void FillTrumpTip();
    void FillSurprise();

    Controls m_ui;
    CQuitLabelScroller m_Scrollers[2];
    bool m_bConfirm = true;
    int32_t m_nLevel = 0;
    bool m_bHasSurprise = false;
    // The controls' rectangles as the layout file placed them, and the
    // heights the lists share: H1 (with the surprise), H2 (without) and A
    // (the four titles).
    std::map<int32_t, HUD_RECT> m_LayoutRects;
    std::vector<CHUDWindow*> m_LayoutOrder;
    int32_t m_nHeightWithSurprise = 0;
    int32_t m_nHeightWithoutSurprise = 0;
    int32_t m_nTitlesHeight = 0;
};
