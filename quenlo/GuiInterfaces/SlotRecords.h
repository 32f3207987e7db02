// The records the slot objects and item links read, as byte images: the
// shared module's item entry and talisman record (ItemBlock 236,
// TrumpInfoBlock 132 bytes) and partner record (its first 140 bytes are the
// PartnerInfoBlock), and the records of the mall, the sale agent and the
// shortcut bar, read through the views below by their owners' declarations.
// Every read is bounded by the record's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "ActivityEntry.h"
#include "ItemDAO.h"
#include "MallGoods.h"
#include "SaleAgentSpec.h"
#include "TrumpSpec.h"

using ItemImage = ITEM_INSTANCE;

inline int32_t RecordInt(const void* record, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, 4);
    return value;
}

// A text field of fixed size: up to its first NUL, never past its end.
inline std::string_view RecordText(const void* record, size_t offset, size_t size)
{
    const char* text = reinterpret_cast<const char*>(static_cast<const uint8_t*>(record) + offset);
    return {text, strnlen(text, size)};
}

// The item entry (236 bytes).
struct ItemView {
    static constexpr size_t kSize = 236;
    static constexpr size_t kKeyOffset = offsetof(ItemEntry, szGuid);
    static constexpr size_t kKeySize = sizeof(ItemEntry::szGuid);
    static constexpr uint32_t kFlagBound = 0x2;
    static constexpr uint32_t kFlagSecondMark = 0x8;

    const void* record;
    uint32_t TemplateId() const { return uint32_t(RecordInt(record, offsetof(ItemEntry, nTemplateId))); }
    int32_t StackCount() const { return RecordInt(record, offsetof(ItemEntry, nStackCount)); }
    uint32_t Flags() const { return uint32_t(RecordInt(record, offsetof(ItemEntry, dwFlags))); }
    // The equipment attribute record that gives the item its star level.
    uint32_t EquipAttrId() const { return uint32_t(RecordInt(record, offsetof(ItemEntry, nStarAttrId))); }
    uint8_t Container() const { return static_cast<const uint8_t*>(record)[offsetof(ItemEntry, byContainer)]; }
    uint8_t Slot() const { return static_cast<const uint8_t*>(record)[offsetof(ItemEntry, bySlot)]; }
    std::string_view Key() const { return RecordText(record, offsetof(ItemEntry, szGuid), kKeySize); }
};

// How the windows read a talisman record (TrumpDetail, 132 bytes): its
// named fields, and through the talisman:: accessors its spells (the
// record's spell id is the active one) and what no description places,
// which reads as nothing. A spell or look item that the record does not hold
// reads as 0, which means none to every reader. The talisman's template
// comes from its item (GetTalismanTemplate).
struct TalismanView {
    static constexpr size_t kSize = sizeof(TrumpDetail);
    const TrumpDetail* record;

    uint32_t OwnerId() const { return record->nOwnerId; }
    // The character level needed to use it.
    int32_t Level() const { return int32_t(record->nLevel); }
    int32_t RequiredLevel() const { return Level(); }
    int32_t Experience() const { return int32_t(record->nExperience); }
    int32_t MutationExperience() const { return int32_t(record->nMutationExperience); }
    int32_t MutationCount() const { return int32_t(record->nMutationCount); }
    std::string_view Key() const { return talisman::Key(*record); }

    uint32_t Spell(int i) const { return talisman::Spell(*record, i).value_or(0); }
    uint32_t ActiveSpell() const { return Spell(0); }
    uint32_t XpSpell() const { return Spell(2); }
    // The item template whose icon replaces the item's.
    uint32_t IconItemId() const { return talisman::LookItemId(*record).value_or(0); }
    // The talisman template whose card face replaces the talisman's.
    uint32_t AvatarTemplateId() const { return talisman::AvatarTemplateId(*record).value_or(0); }

    std::optional<int32_t> Aptitude(int i) const { return talisman::Aptitude(*record, i); }
    std::optional<int32_t> Attack() const { return talisman::Attack(*record); }
    std::optional<int32_t> Savvy() const { return talisman::Savvy(*record); }
    std::optional<int32_t> Tao() const { return talisman::Tao(*record); }
    std::optional<int32_t> Value(int i) const { return talisman::Value(*record, i); }
    std::optional<int32_t> ComposeTimes() const { return talisman::ComposeTimes(*record); }
    std::optional<int32_t> RemainComposeTimes() const { return talisman::RemainComposeTimes(*record); }
    // Whether the talisman may be synthesised no more: only a count the
    // record holds can say so; the server decides when it holds none.
    bool OutOfComposeTimes() const
    {
        const std::optional<int32_t> remaining = RemainComposeTimes();
        return remaining && *remaining <= 0;
    }
};

// The partner record's PartnerInfoBlock image.
constexpr size_t kPartnerImageSize = 140;

// The sale agent's record of one consigned item (SaleAgentItemRecord), read
// from a copy: the slot objects keep its bytes unaligned.
struct SaleAgentView {
    static constexpr size_t kSize = sizeof(SaleAgentItemRecord);
    const void* record;

    SaleAgentItemRecord Record() const
    {
        SaleAgentItemRecord copy;
        std::memcpy(&copy, record, kSize);
        return copy;
    }
    uint32_t TemplateId() const { return Record().nTemplateId; }
    std::optional<int32_t> Count() const { return Record().Count(); }
};

// The mall's and gold trade's goods record (MallGoods): the item template,
// the purchase limit and the current amount.
struct GoodsView {
    static constexpr size_t kSize = sizeof(MallGoods);
    const void* record;
    uint32_t TemplateId() const { return uint32_t(RecordInt(record, offsetof(MallGoods, nTemplateId))); }
    int32_t Quantity() const { return RecordInt(record, offsetof(MallGoods, nLimit)); }
    int32_t Count() const { return RecordInt(record, offsetof(MallGoods, nCurAmount)); }
};

// A shortcut-bar function: an activity entry (ActivityEntry, 304 bytes),
// read from a copy by its fields.
struct ShortcutFuncView {
    static constexpr size_t kSize = sizeof(ActivityEntry);
    const void* record;

    ActivityEntry Entry() const
    {
        ActivityEntry copy;
        std::memcpy(&copy, record, kSize);
        return copy;
    }
    // The nInfoID of its type-1 ActivityTypeTemplate.
    uint32_t Type() const { return ActivityField::InfoId(Entry()); }
    float Elapsed() const { return float(ActivityField::TimesDone(Entry())); }
    float Total() const { return float(ActivityField::TimesAllowed(Entry())); }
};

// The partner list record {owner character id, id, value}.
struct PartnerListView {
    const uint32_t* record;
    uint32_t OwnerId() const { return record[0]; }
    uint32_t Id() const { return record[1]; }
    uint32_t Value() const { return record[2]; }
};
