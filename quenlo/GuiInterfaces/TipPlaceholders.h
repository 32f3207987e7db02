// PLACEHOLDERS, under their real names, for what the chat item tips use of
// work built later: the tooltip document writers ("Tooltips: hint builders,
// item, talisman, goods, action, buff, spell, partner, team and guild
// science tips") and the equipment look-ups of the item helpers ("Item
// windows: inventory, bag actions, item helpers ..."). Each writer refuses
// what the real one refuses for a missing record or template and otherwise
// appends a one-line document naming the item; the look-ups follow the
// equipment positions.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "DataTemplate.h"
#include "ItemDAO.h"
#include "SpecPointers.h"

namespace tip_placeholder {
inline int WriteNamed(std::string& out, const ItemTemplate* item, const char* kind)
{
    if (!item)
        return 0;
    out += "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content><Paragraph><String>";
    out += kind;
    out += std::to_string(item->nTemplateId);
    out += "</String></Paragraph></Content>";
    return 1;
}
inline const ItemTemplate* Template(uint32_t id)
{
    return id && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(id) : nullptr;
}
inline uint32_t Word(const uint8_t* record, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, record + offset, 4);
    return value;
}
} // namespace tip_placeholder

// PLACEHOLDER: the item instance's tooltip document.
inline int AppendItemEntryHint(std::string& out, const ITEM_INSTANCE* entry, int equipped, int viewedPlayer)
{
    (void)equipped;
    (void)viewedPlayer;
    return entry ? tip_placeholder::WriteNamed(out, tip_placeholder::Template(entry->nTemplateId), "entry ") : 0;
}
// PLACEHOLDER: the item template's tooltip document (reward record or null).
inline int AppendItemTemplateHint(std::string& out, const ItemTemplate* item, const void* reward)
{
    (void)reward;
    return tip_placeholder::WriteNamed(out, item, "template ");
}
// PLACEHOLDER: a talisman item's document (its 132-byte talisman record).
inline int AppendTalismanItemHint(std::string& out, const ITEM_INSTANCE* entry, const uint8_t* talisman, int equipped)
{
    (void)equipped;
    if (!entry || !talisman)
        return 0;
    return tip_placeholder::WriteNamed(out, tip_placeholder::Template(entry->nTemplateId), "talisman ");
}
// PLACEHOLDER: a partner item's document (its 140-byte partner record).
inline int AppendFellowItemHint(std::string& out, const ITEM_INSTANCE* entry, const uint8_t* partner, int equipped)
{
    (void)entry;
    (void)equipped;
    if (!partner)
        return 0;
    return tip_placeholder::WriteNamed(out, tip_placeholder::Template(tip_placeholder::Word(partner, 4)), "partner ");
}
// PLACEHOLDER: an NPC shop goods record's document (template id in its
// second 32-bit field).
inline int AppendItemRecordHintB(std::string& out, const uint8_t* record)
{
    return record ? tip_placeholder::WriteNamed(out, tip_placeholder::Template(tip_placeholder::Word(record, 4)),
                                                "goods ")
                  : 0;
}
// PLACEHOLDER: a mall goods record's document (template id at byte 40).
inline int AppendItemRecordHintC(std::string& out, const uint8_t* record)
{
    return record ? tip_placeholder::WriteNamed(out, tip_placeholder::Template(tip_placeholder::Word(record, 40)),
                                                "mall ")
                  : 0;
}

// PLACEHOLDER: how many equipment places the position has.
inline int32_t GetEquipSlotCount(int32_t position)
{
    switch (position) {
    case 9:
    case 10:
    case 16:
    case 17:
        return 2;
    case 11:
    case 12:
    case 13:
        return 3;
    default:
        return 1;
    }
}
// PLACEHOLDER: the player's item equipped at the kind's n-th place.
inline const ITEM_INSTANCE* GetEquippedItem(int32_t kind, int32_t n)
{
    if (!g_pItemDAO)
        return nullptr;
    int32_t position = kind;
    if (kind == 9 || kind == 10)
        position = 9 + n;
    else if (kind >= 11 && kind <= 13)
        position = 11 + n;
    else if (kind == 14)
        position = 14;
    else if (kind == 16 || kind == 17)
        position = 16 + n;
    return g_pItemDAO->GetItem(1, uint32_t(position));
}

