// One challenge as a row of the gang achievement lists: its icon, name,
// description, gang rewards, completion date, up to four checkpoints with
// progress bars, reward items and personal prizes, laid out top to bottom.
// The row is collapsed to its heading (down to the date line) or expanded
// to its full height; its check box shows which.
#pragma once

#include <cstdint>

#include "GuildRecords.h"

#include "HUDPanel.h"

class CHUDCheckBox;
class CHUDLabel;
class CHUDListView;
class CHUDProgressBar;
class CHUDSlot;
struct GuildChallengeTemplate;

// The fields of a challenge entry the gang achievement windows read.
namespace gang_challenge {
enum : uint8_t { kStateCompleted = 1, kStateLeftOut = 2 };
inline uint32_t ChallengeId(const GuildChallengeInfoEntry& e) { return e.nChallengeId; }
inline uint32_t CompletionTime(const GuildChallengeInfoEntry& e) { return e.nTime; }
inline uint8_t Category(const GuildChallengeInfoEntry& e) { return e.byCategory; }
inline uint8_t State(const GuildChallengeInfoEntry& e) { return e.byState; }
// The template of a challenge, or null.
const GuildChallengeTemplate* FindTemplate(const GuildChallengeInfoEntry& e);
} // namespace gang_challenge

class PnlGangAchievementItem : public CHUDPanel {
public:
    static constexpr int32_t kCheckpoints = 4;
    static constexpr int32_t kRewardItems = 4;
    static constexpr int32_t kPrizes = 4;

    explicit PnlGangAchievementItem(CHUDContainer* parent) : CHUDPanel(parent) {}
    int OnInitPanel() override;

    // Lays the row out; a row filled as new starts collapsed, one that
    // keeps its size keeps its expansion too.
    void Fill(const GuildChallengeTemplate& challenge, const GuildChallengeInfoEntry& entry, bool keepSize);
    void ToggleExpand();

    void SetOwner(CHUDListView* owner) { m_pOwner = owner; }
    CHUDListView* GetOwner() const { return m_pOwner; }
    int32_t GetChallengeType() const { return m_nType; }
    uint32_t GetChallengeId() const { return m_nChallengeId; }
    bool IsExpanded() const { return m_bExpanded; }
    int32_t GetFullHeight() const { return m_nFullHeight; }
    // The height of the collapsed row: down to the date line.
    int32_t GetCollapsedHeight() const;

    CHUDCheckBox* GetRelateCheck() const { return m_pChkRelate; }
    CHUDLabel* GetDateLabel() const { return m_pLblDate; }
    CHUDLabel* GetDevotionLabel() const { return m_pLblDevotion; }
    CHUDLabel* GetMoneyLabel() const { return m_pLblMoney; }
    CHUDWindow* GetCover() const { return m_pFrmCover; }
    CHUDCheckBox* GetCheckpointBox(int32_t i) const { return i >= 0 && i < kCheckpoints ? m_pChkCheckPoint[i] : nullptr; }
    CHUDProgressBar* GetCheckpointBar(int32_t i) const { return i >= 0 && i < kCheckpoints ? m_pPbr[i] : nullptr; }
    CHUDLabel* GetPrizeHeading() const { return m_pLblTitlePrize; }
    CHUDSlot* GetRewardSlot(int32_t i) const { return i >= 0 && i < kRewardItems ? m_pSlots[i] : nullptr; }
    CHUDLabel* GetPrizeLabel(int32_t i) const { return i >= 0 && i < kPrizes ? m_pLblPrize[i] : nullptr; }

private:
    bool Bound() const { return m_pFrmCover != nullptr; }
    void Resize(int32_t height);

    bool m_bExpanded = true;
    CHUDListView* m_pOwner = nullptr;
    int32_t m_nFullHeight = 0;
    int32_t m_nType = 0;
    uint32_t m_nChallengeId = 0;
    CHUDCheckBox* m_pChkRelate = nullptr;
    CHUDWindow* m_pSlotIcon = nullptr;
    CHUDLabel* m_pLblTitle = nullptr;
    CHUDLabel* m_pLblTxt = nullptr;
    CHUDLabel* m_pLblDevotion = nullptr;
    CHUDLabel* m_pLblMoney = nullptr;
    CHUDLabel* m_pLblDate = nullptr;
    CHUDCheckBox* m_pChkCheckPoint[kCheckpoints] = {};
    CHUDProgressBar* m_pPbr[kCheckpoints] = {};
    CHUDLabel* m_pLblTitlePrize = nullptr;
    CHUDSlot* m_pSlots[kRewardItems] = {};
    CHUDLabel* m_pLblPrize[kPrizes] = {};
    CHUDWindow* m_pFrmCover = nullptr;
};
