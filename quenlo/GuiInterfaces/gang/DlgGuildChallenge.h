// The gang achievement window: the gang's challenges by category (daily
// and weekly challenges, daily and weekly inspirations, achievements) with
// their progress. Without a chosen challenge type it shows the recently
// completed challenges of the category and one progress bar per top-level
// type; with one, every challenge of that type. The gang's achievement
// points and count stand at the top. The challenge information is asked
// for once after each login, logout or loss of the gang.
#pragma once

#include <cstdint>
#include <map>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDProgressBar;
class CHUDRadioButton;
class CHUDTreeView;
class CHUDTreeViewItem;
class IMessageReader;
class PnlGangAchievementLately;
class PnlGangAchievementView;

class DlgGuildChallenge;
inline DlgGuildChallenge* g_pDlgGuildChallenge = nullptr;

class DlgGuildChallenge : public CHUDDialog {
public:
    static constexpr int32_t kCategories = 5;
    static constexpr int32_t kPairs = 6;

    DlgGuildChallenge();
    ~DlgGuildChallenge() override;
    int OnInitDialog() override;
    void OnShow() override;

    // Selects the type's tree node and shows its challenges; nothing for a
    // type without a node.
    void SelectType(int32_t typeId);
    void Refresh();
    // {6, 676} when the information is needed; then it is not.
    void RequestInfo();

    int32_t GetCategory() const { return m_nCategory; }
    int32_t GetSelectedType() const { return m_nType; }
    bool IsRequestNeeded() const { return m_bRequestNeeded; }
    CHUDRadioButton* GetCategoryRadio(int32_t i) const { return i >= 0 && i < kCategories ? m_pRad[i] : nullptr; }
    CHUDTreeView* GetTree() const { return m_pTrev; }
    CHUDTreeViewItem* FindNode(int32_t typeId) const;
    CHUDLabel* GetPointLabel() const { return m_pLblPoint; }
    CHUDLabel* GetCountLabel() const { return m_pLblCount; }
    CHUDProgressBar* GetPairBar(int32_t i) const { return i >= 0 && i < kPairs ? m_Pairs[i].bar : nullptr; }
    CHUDLabel* GetPairLabel(int32_t i) const { return i >= 0 && i < kPairs ? m_Pairs[i].label : nullptr; }
    int32_t GetPairType(int32_t i) const { return i >= 0 && i < kPairs ? m_Pairs[i].type : 0; }
    PnlGangAchievementLately* GetLatelyPanel() const { return m_pLately; }
    PnlGangAchievementView* GetViewPanel() const { return m_pView; }

private:
    struct Pair {
        bool used = false;
        CHUDLabel* label = nullptr;
        CHUDProgressBar* bar = nullptr;
        int32_t type = 0;
    };

    bool Bound() const { return m_pTrev != nullptr; }
    void BuildTree();
    void UpdateProgress();
    void OnCategoryChange();
    void OnTypeSelected();
    void ShowHelp();
    void Reset();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    int32_t m_nCategory = 1;
    int32_t m_nType = 0;
    bool m_bRequestNeeded = true;
    std::map<int32_t, CHUDTreeViewItem*> m_Nodes;
    Pair m_Pairs[kPairs];
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDRadioButton* m_pRad[kCategories] = {};
    CHUDTreeView* m_pTrev = nullptr;
    CHUDLabel* m_pLblPoint = nullptr;
    CHUDLabel* m_pLblCount = nullptr;
    CHUDLabel* m_pTrevRoot = nullptr;
    CHUDLabel* m_pTrevChild = nullptr;
    PnlGangAchievementLately* m_pLately = nullptr;
    PnlGangAchievementView* m_pView = nullptr;
};
