// The guide book: one dialog with a row of tabs and seven pages (game help,
// the shared guide list of the teaching, level assistant and growth
// assistant guides, announcements, event rewards, the activity timetable,
// the VIP card and the online surprises). Every window's help button
// reaches it through ShowHelp; it opens itself on the announcements after
// the game version changed and on the VIP card when a card is opened. One
// instance, made with the world screen.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDDialog.h"

class CHUDButton;
class CHUDMessage;
class CHUDPanel;
class CHUDRadioButton;
class GuideHintGui;
class GuideLevelGui;
class IMessageReader;
class PanelGuideOnlineSurprise;
class PnlActivityAssistant;
class PnlActivityReward;
class PnlHelp;
class PnlPlacard;
class PnlVipCard;

class DlgGuideSystem;
inline DlgGuideSystem* g_pDlgGuideSystem = nullptr;

class DlgGuideSystem : public CHUDDialog {
public:
    // Guide kinds: the iType of a guide template, and this dialog's tab and
    // attention-mark indexes.
    enum : int32_t {
        kGuideTeaching = 0,
        kGuideLevelAssistant = 1,
        kGuideGrowthAssistant = 2,
        kGuideLabels = 3,
        kGuideOnlineSurprise = 4,
    };
    // The function bar's guide button.
    static constexpr int32_t kShortcutFuncGuide = 9;
    static constexpr const char* kMarkSprite = "HUD\\Sprite\\GuideSpr\\GuideSpr_3.spr";
    static constexpr const char* kNewHelpSprite = "HUD\\Sprite\\GuideSpr\\GuideSpr_4.spr";
    static constexpr const char* kShownSprite = "HUD\\Sprite\\GuideSpr\\GuideSpr_1.spr";
    static constexpr const char* kHiddenSprite = "HUD\\Sprite\\GuideSpr\\GuideSpr_2.spr";

    DlgGuideSystem();
    ~DlgGuideSystem() override;
    // Escape hides the dialog; other keys go to the container.
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // Shows the dialog on the help page at that topic; nothing without the
    // help page.
    void ShowHelp(int32_t topic);
    // Check that tab and select the pages; the visibility stays.
    void OpenTab(CHUDRadioButton* tab);
    void OpenHelpTab();
    void OpenLevelAssistantTab();
    void OpenGrowthAssistantTab();
    void OpenTeachingTab();
    void OpenOnlineTab();
    // Kinds 0, 1, 2 and 4; others change nothing.
    void SetAttentionMark(int32_t kind, bool on);
    uint32_t GetAttentionMarks() const { return m_AttentionMarks; }
    // 1 while the dialog is shown with that kind's tab checked.
    int32_t IsPageShown(int32_t kind);
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    PnlHelp* GetHelpPage() const { return m_ui.m_pPnlHelp; }
    GuideLevelGui* GetGuideLevelPage() const { return m_ui.m_pGuideLevelGui; }
    PnlPlacard* GetPlacardPage() const { return m_ui.m_pPnlPlacard; }
    PnlActivityReward* GetActivityRewardPage() const { return m_ui.m_pPnlActivityReward; }
    PnlActivityAssistant* GetActivityAssistantPage() const { return m_ui.m_pPnlActivityAssistant; }
    PnlVipCard* GetVipCardPage() const { return m_ui.m_pPnlVipCard; }
    PanelGuideOnlineSurprise* GetOnlineSurprisePage() const { return m_ui.m_pPnlOnlineSurprise; }
    CHUDButton* GetHelpButton() const { return m_ui.m_pBtnHelp; }
    CHUDButton* GetCloseButton() const { return m_ui.m_pBtnClose; }
    // The tab of a guide kind (0, 1, 2, 4), else null.
    CHUDRadioButton* GetKindTab(int32_t kind) const;
    CHUDRadioButton* GetHelpTab() const { return m_ui.m_pRadHelp; }
    CHUDRadioButton* GetPlacardTab() const { return m_ui.m_pRadPlacard; }
    CHUDRadioButton* GetVipCardTab() const { return m_ui.m_pRadVipCard; }
    CHUDRadioButton* GetActivityRewardTab() const { return m_ui.m_pRadActivityReward; }
    CHUDRadioButton* GetActivityAssistantTab() const { return m_ui.m_pRadActivityAssistant; }
    const std::vector<GuideHintGui*>& GetHintButtons() const { return m_HintButtons; }
    // A hint button that is being deleted leaves the row.
    void ForgetHintButton(GuideHintGui* button);

private:
    void SelectPages();
    void OnHelpButton();
    void CheckGameVersion();

    struct {
        CHUDButton* m_pBtnHelp = nullptr;
        CHUDButton* m_pBtnClose = nullptr;
        CHUDRadioButton* m_pRadActivityAssistant = nullptr;
        CHUDRadioButton* m_pRadDailyGuide = nullptr;
        CHUDRadioButton* m_pRadGrowlFamulus = nullptr;
        CHUDRadioButton* m_pRadHelp = nullptr;
        CHUDRadioButton* m_pRadLevelFamulus = nullptr;
        CHUDRadioButton* m_pRadActivityReward = nullptr;
        CHUDRadioButton* m_pRadPlacard = nullptr;
        CHUDRadioButton* m_pRadTeaching = nullptr;
        CHUDRadioButton* m_pRadVipCard = nullptr;
        CHUDRadioButton* m_pRadOnlineReward = nullptr;
        PnlHelp* m_pPnlHelp = nullptr;
        GuideLevelGui* m_pGuideLevelGui = nullptr;
        PnlPlacard* m_pPnlPlacard = nullptr;
        PnlActivityReward* m_pPnlActivityReward = nullptr;
        PnlActivityAssistant* m_pPnlActivityAssistant = nullptr;
        PnlVipCard* m_pPnlVipCard = nullptr;
        PanelGuideOnlineSurprise* m_pPnlOnlineSurprise = nullptr;
    } m_ui;
    uint32_t m_AttentionMarks = 0;
    std::vector<GuideHintGui*> m_HintButtons;
    bool m_bSelecting = false;
};

// A window's help button: the guide book at that help topic.
void ShowGuideBookHelp(int32_t topic);
