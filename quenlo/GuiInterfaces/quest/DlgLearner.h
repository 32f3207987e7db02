// The learner window: a small window for one teaching guide with its title,
// description and first check point, a button that collects the prize and
// one that opens the guide in the guide book. The learner manager keeps one
// per guide on the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDFrame;
class CHUDLabel;
class CHUDRichLabel;
class CHUDScreen;
struct GuideTemplate;

class DlgLearner : public CHUDDialog {
public:
    static constexpr const char* kPrizeSprite = "HUD\\Sprite\\GuideSpr\\GuideSpr_101.spr";
    static constexpr const char* kCheckSprite = "HUD\\Sprite\\GuideSpr\\GuideSpr_100.spr";
    static constexpr uint32_t kCheckMessage = 13904;

    DlgLearner();
    ~DlgLearner() override;
    // Escape hides the window; other keys go to the container.
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;

    // Fills the window for a guide of the teaching kind.
    void ShowGuide(uint32_t guideId);
    uint32_t GetGuideId() const { return m_nGuideId; }
    static bool HasPrize(const GuideTemplate& guide);

    CHUDButton* GetCloseButton() const { return m_pBtnClose; }
    CHUDButton* GetPrizeButton() const { return m_pBtnReward; }
    CHUDButton* GetGuideButton() const { return m_pBtn2Guide; }
    CHUDLabel* GetTitleLabel() const { return m_pLblTitle; }
    CHUDRichLabel* GetInfoLabel() const { return m_pRblInfo; }
    CHUDRichLabel* GetCheckPointLabel() const { return m_pRblCheckPoint; }

private:
    void OnPrize();
    void OnGuide();

    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDFrame* m_pFrm = nullptr;
    CHUDFrame* m_pFrm1 = nullptr;
    CHUDButton* m_pBtnReward = nullptr;
    CHUDButton* m_pBtn2Guide = nullptr;
    CHUDLabel* m_pLblTitle = nullptr;
    CHUDRichLabel* m_pRblInfo = nullptr;
    CHUDRichLabel* m_pRblCheckPoint = nullptr;
    uint32_t m_nGuideId = 0;
};

// The standard dialog loading for this class; null when it fails.
DlgLearner* LoadLearnerDialog(const char* layout, CHUDScreen* screen);
