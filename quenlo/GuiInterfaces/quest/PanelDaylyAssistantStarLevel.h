// The small panel in each row of the daily assistant: two rows of five
// stars rating an activity's experience and item rewards, or a medal in
// their place for the leading rows. It reads no game state; the daily
// assistant sets its values.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDLabel;
class CHUDPicture;
class CHUDWindow;

class PanelDaylyAssistantStarLevel : public CHUDPanel {
public:
    static constexpr const char* kLayout = "DlgGuideDaily_Level.xml";
    static constexpr int32_t kStars = 5;
    static constexpr int32_t kFirstExpStarId = 30003;
    static constexpr int32_t kFirstItemStarId = 30008;

    explicit PanelDaylyAssistantStarLevel(CHUDContainer* parent);
    ~PanelDaylyAssistantStarLevel() override;
    int OnInitPanel() override;

    // Clamped to 0..5; star i is lit exactly when i is below it.
    void SetExpStars(int32_t count);
    void SetItemStars(int32_t count);
    // A medal style in place of the captions; 0 shows the captions again.
    void SetMedal(int32_t bgStyleId);

    int32_t GetExpLevel() const { return m_nExpLevel; }
    int32_t GetItemLevel() const { return m_nItemLevel; }
    int32_t GetMedal() const { return m_nMedal; }
    CHUDWindow* GetExpStar(int32_t i) const { return m_pExpStars[i]; }
    CHUDWindow* GetItemStar(int32_t i) const { return m_pItemStars[i]; }
    CHUDPicture* GetMedalPicture() const { return m_pPicMedal; }
    CHUDLabel* GetExpCaption() const { return m_pLblExp; }
    CHUDLabel* GetItemCaption() const { return m_pLblItem; }
    // Lit stars of a row (0 experience, 1 item).
    int32_t CountLitStars(int32_t row) const;

private:
    static void LightStars(CHUDWindow* const* stars, int32_t count);

    CHUDWindow* m_pExpStars[kStars] = {};
    CHUDWindow* m_pItemStars[kStars] = {};
    CHUDPicture* m_pPicMedal = nullptr;
    CHUDLabel* m_pLblExp = nullptr;
    CHUDLabel* m_pLblItem = nullptr;
    int32_t m_nExpLevel = 0;
    int32_t m_nItemLevel = 0;
    int32_t m_nMedal = 0;
};

// The panel loader: the panel inside that parent, built from its layout;
// null (and nothing left in the parent) when the layout does not load.
PanelDaylyAssistantStarLevel* LoadDaylyAssistantStarLevel(CHUDContainer* parent);
