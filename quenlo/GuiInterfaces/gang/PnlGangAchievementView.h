// The view list of the gang achievement window: every counted challenge of
// the chosen category and type, completed ones first (by completion time,
// oldest first), then the open ones by challenge id. A click on a row
// expands or collapses it.
#pragma once

#include <cstdint>

#include "GangAchievementList.h"

class PnlGangAchievementView;
inline PnlGangAchievementView* g_pPnlGangAchievementView = nullptr;

class PnlGangAchievementView : public GangAchievementList {
public:
    explicit PnlGangAchievementView(CHUDContainer* parent);
    ~PnlGangAchievementView() override;

    void Fill(int32_t category, int32_t type);
    void Forget()
    {
        m_nCategory = 0;
        m_nType = -2;
    }
    // The first row showing that challenge, or null.
    PnlGangAchievementItem* FindUsedItem(uint32_t challengeId) const;
    int32_t GetCategory() const { return m_nCategory; }
    int32_t GetShownType() const { return m_nType; }

protected:
    void OnRowClick() override;

private:
    int32_t m_nCategory = 0;
    int32_t m_nType = -2;
};
