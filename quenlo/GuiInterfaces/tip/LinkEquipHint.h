// The linked-equipment bonus: ten equipment positions that, all worn, give
// a bonus by the lowest upgrade level; the lowest required level of the
// worn items and the bonus rows of the equipment fight table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HintBase.h"
#include "SlotRecords.h"

// {lowest required level of the worn linked items, lowest upgrade level}.
struct LinkEquipLevels {
    int32_t nReqMinLevel = 0;
    int32_t nAttrLevel = 0;
};

class CLinkEquipHint : public CHintBase {
public:
    void SetLevels(const LinkEquipLevels* levels) { m_pLevels = levels; }
    std::string Build() override;

private:
    const LinkEquipLevels* m_pLevels = nullptr;
};

int IsLinkEquipPos(int32_t position);
// 10 x ((level - 1) / 10) + 5; 5 below level 1.
int32_t LinkEquipFactor(int32_t level);
// The first level goes out whenever a worn linked item counts; true (and
// the second level) only when all ten positions hold one that counts.
bool GetLinkEquipLevels(const std::vector<const ItemImage*>& worn, LinkEquipLevels& out);
namespace tips {
CHUDRichTips* CreateLinkEquipTip(const LinkEquipLevels* levels);
} // namespace tips
