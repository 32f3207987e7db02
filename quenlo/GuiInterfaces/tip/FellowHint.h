// CFellowHint: the tooltip of a partner item. It is the item instance's
// tooltip with the partner's live state on top: the partner's own name in
// the item's grade colour, its level, experience, energy, status, mood,
// stoves and slots from its partner record, and the four pieces of
// equipment it wears. The tip creators build it (AppendFellowItemHint,
// TipWindows.h).
#pragma once

#include <string>
#include <vector>

#include "ItemInstanceHint.h"

struct PartnerRecord;

class CFellowHint : public CItemInstanceHint {
public:
    CFellowHint() = default;
    ~CFellowHint() override = default;

    // Empty without a partner record.
    std::string Build() override;
    std::vector<std::string> BuildLines() override;

    std::string NameLine() override;
    std::string PartnerLevelLine() override;
    std::string PartnerExpLine() override;
    std::string PartnerUpgradeExpLine() override;
    std::string PartnerEnergyLine() override;
    std::string PartnerStatusLine() override;
    std::string PartnerMoodLine() override;
    std::string PartnerStovesLine() override;
    std::string PartnerSlotsALine() override;
    std::string PartnerSlotsBLine() override;
    std::string PartnerSlotsCLine() override;
    std::string HeadEquipLine();
    std::string BackEquipLine();
    std::string UpperLimbsEquipLine();
    std::string LowerLimbsEquipLine();

    // Stores the record (not owned) and takes the partner template of its
    // partner id; null clears both.
    void SetRecord(const PartnerRecord* record);
    const PartnerRecord* GetRecord() const { return m_pRecord; }

private:
    std::string EquipLine(const char* key, uint32_t itemId);

    const PartnerRecord* m_pRecord = nullptr;
};
