// CItemInstanceHint: the tooltip of an item that exists (an entry of one of
// the player's containers, of another player's viewed equipment, of a trade
// or a mail). Besides the template it reads the entry's own values: upgrade
// and magic attributes, rolled attribute values, jewels and opened holes,
// durability, remaining lifetime and uses, the bind flag, the maker and the
// values of particular item kinds. It re-implements the lines those values
// change and joins everything in an order of its own. The talisman and the
// partner item tooltips derive from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ItemHint.h"
#include "SlotRecords.h"

class CItemInstanceHint : public CItemHint {
public:
    CItemInstanceHint() = default;
    ~CItemInstanceHint() override = default;

    std::string Build() override;
    std::vector<std::string> BuildLines() override;

    // Re-implemented lines.
    std::string ExistTimeLine() override;
    std::string BindLine() override;
    std::string FrayLine() override;
    std::string HpLevelLine() override;
    std::string SpRegenLine() override;
    std::string PhyAttackLevelLine() override;
    std::string MagAttackLevelLine() override;
    std::string PhyHitLine() override;
    std::string MagHitLine() override;
    std::string PhyDodgeLine() override;
    std::string MagDodgeLine() override;
    std::string PhyBigHitLine() override;
    std::string MagBigHitLine() override;
    std::string AttackSpeedLine() override;
    std::string PhyToughLine() override;
    std::string MagToughLine() override;
    std::string UseCountLine() override;
    std::string ItemLevelLine() override;
    std::string JudgeFeeLine() override;
    std::string PriceLine() override;
    std::string SpeakerTimeLine() override;
    std::string HangUpTimeLine() override;
    std::string EnergyLeftLines() override;
    // The stars of the entry's upgrade attribute (the template's stars are
    // not placed here).
    std::string UpgradeStarsLine() override;
    virtual std::string MemoryLine();

    // Stores the entry; a null entry or one without template sets nothing.
    // Equipment takes the entry's upgrade attribute into the bonus table.
    // Returns 0 either way.
    int SetEntry(const ItemImage* entry);
    void SetEquipped(int32_t equipped) { m_bEquipped = equipped; }
    // The durability is at most a tenth of the template's maximum.
    bool IsLowDurability() const;

    std::string EquippedLine();
    // The equipment power of the entry.
    std::string PowerLine();
    std::string TicketLine();
    std::string RepairPriceLine();
    std::string MagicLine();
    std::string JewelLines();
    std::string PetLines();
    std::string PartnerExpItemLine();
    std::string ForgerLine();

protected:
    // The rolled value of key 0..11 as an attribute line (equipment only).
    std::string RolledLine(size_t key, const char* lineKey, const char* percentKey, int32_t bonusIndex);

    const ItemImage* m_pEntry = nullptr;
};
