// The lately list of the gang achievement window: the completed
// challenges of the chosen category, newest first (at most ten
// achievements). A click on a row jumps to the challenge's type in the view
// list with that challenge expanded there.
#pragma once

#include <cstdint>

#include "GangAchievementList.h"

class PnlGangAchievementLately;
inline PnlGangAchievementLately* g_pPnlGangAchievementLately = nullptr;

class PnlGangAchievementLately : public GangAchievementList {
public:
    static constexpr size_t kAchievementRows = 10;

    explicit PnlGangAchievementLately(CHUDContainer* parent);
    ~PnlGangAchievementLately() override;

    void Fill(int32_t category);
    // The next fill starts from an empty list.
    void Forget() { m_nCategory = 0; }
    int32_t GetCategory() const { return m_nCategory; }

protected:
    void OnRowClick() override;

private:
    int32_t m_nCategory = 0;
};
