// The item tips that windows and slot objects show: the document writers
// (an item's tooltip as a whole Content document appended to the caller's
// text, which other windows put into rich labels of their own), the tip
// creators built on them, the equipment comparison group, and the tip of an
// activity text record with its live count.
//
// Writers return 1 after appending a document, 0 when they refuse; on 0 the
// caller discards its text, which may hold the document's opening.
// Creators return a tip owned by the caller, or null.
#pragma once

#include <cstdint>
#include <string>

#include "ItemDAO.h"

class CHUDRichTips;
class CSlotObject;
class IHUDTips;
struct ItemTemplate;
struct PartnerRecord;
struct QuestRewardInfo;
struct TrumpInfoEntry;
using TrumpDetail = TrumpInfoEntry;

// The item entry's tooltip; refused for a null entry, template id 0, no
// template or an empty tooltip.
int AppendItemEntryHint(std::string& out, const ITEM_INSTANCE* entry, int32_t equipped, int32_t viewedPlayer);
// A talisman item's tooltip from its talisman record (132-byte image);
// refused without the record, its talisman template or that template's item.
int AppendTalismanItemHint(std::string& out, const ITEM_INSTANCE* entry, const uint8_t* talisman, int32_t equipped);
// A partner item's tooltip from its partner record (140-byte image); refused
// without the record, its partner template or its item template.
int AppendFellowItemHint(std::string& out, const ITEM_INSTANCE* entry, const uint8_t* partner, int32_t equipped);
// An item template's tooltip, with its reward record or null.
int AppendItemTemplateHint(std::string& out, const ItemTemplate* item, const QuestRewardInfo* reward);
// NPC shop goods (item template id in the second word) and mall goods
// (item template id at byte 40).
int AppendItemRecordHintB(std::string& out, const uint8_t* record);
int AppendItemRecordHintC(std::string& out, const uint8_t* record);

// The activity text record's document: its description (flag set) or its
// tips text (flag clear) replacing whatever out held; 0 without the record.
int BuildTableText(std::string& out, uint32_t infoId, uint32_t typeId, int32_t description);

namespace tips {
CHUDRichTips* CreateItemTip(const ITEM_INSTANCE* entry, int32_t equipped, int32_t viewedPlayer);
CHUDRichTips* CreateSlotItemTip(const ITEM_INSTANCE* entry, const TrumpDetail* talisman, int32_t equipped);
CHUDRichTips* CreateFellowItemTip(const ITEM_INSTANCE* entry, const PartnerRecord* partner, int32_t equipped);
CHUDRichTips* CreateItemTemplateTip(const ItemTemplate* item, const QuestRewardInfo* reward);
CHUDRichTips* CreateItemRecordTipB(const uint8_t* record);
CHUDRichTips* CreateItemRecordTipC(const uint8_t* record);
// The slot object's own tip beside the tips of the items worn at the
// positions of the equipment slot type; null when the group holds no tip.
IHUDTips* CreateEquipCompareTip(CSlotObject* object, int32_t equipSlotType);
// The activity text record's tips text; its "remain_count" element, when
// there is one, shows (total - elapsed, total).
CHUDRichTips* CreateTableTextTip(uint32_t infoId, uint32_t typeId, float elapsed, float total);
} // namespace tips
