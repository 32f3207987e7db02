// The trump spec: the detail records of the talismans the client has seen
// (carried ones, and those attached to mail), the client's talisman commands
// (activation, nazarite, forgetting a spell, synthesis, experience
// injection), and the local player's talisman state values for the client.
#pragma once

#include "DataObject.h"
#include "ItemRecords.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CPacketBuffer;

// A talisman's record as the spec keeps it: the record the server sends
// (ItemRecords), with its fields by name.
using TrumpDetail = TrumpInfoEntry;

namespace talisman {

constexpr size_t kKeySize = sizeof(TrumpDetail::szKey);
constexpr int kAptitudes = 5; // physical and magic attack and defence, hit points
constexpr int kValues = 5;    // physical and magic attack and defence, hit-point regeneration
constexpr int kSpells = 3;    // active, passive, XP

// The key text within its 37 bytes (inline: the client module reads it too,
// and the shared module exports no member functions).
inline std::string_view Key(const TrumpDetail& detail) { return {detail.szKey, strnlen(detail.szKey, kKeySize)}; }

// Fields that windows name but that no description places in the record: no
// word holds them, so they read as nothing, and a window shows nothing of
// them (without the aptitudes no grade is computed). The talisman's template
// is not among them: it is found through the talisman's item, whose template
// id keys the talisman table.
inline std::optional<int32_t> Aptitude(const TrumpDetail&, int) { return std::nullopt; }
inline std::optional<int32_t> Attack(const TrumpDetail&) { return std::nullopt; }
inline std::optional<int32_t> Savvy(const TrumpDetail&) { return std::nullopt; } // the genius
inline std::optional<int32_t> Tao(const TrumpDetail&) { return std::nullopt; }
inline std::optional<int32_t> Value(const TrumpDetail&, int) { return std::nullopt; }
// The talisman's spells in the order active, passive, XP. The record's spell
// id is the first of them, the active spell; the passive and the XP spell
// have no word and read as nothing.
inline std::optional<uint32_t> Spell(const TrumpDetail& detail, int i)
{
    return i == 0 ? std::optional<uint32_t>(detail.nSpellId) : std::nullopt;
}
inline std::optional<uint32_t> LookItemId(const TrumpDetail&) { return std::nullopt; } // an item template
inline std::optional<uint32_t> AvatarTemplateId(const TrumpDetail&) { return std::nullopt; } // a talisman template
inline std::optional<int32_t> ComposeTimes(const TrumpDetail&) { return std::nullopt; }
inline std::optional<int32_t> RemainComposeTimes(const TrumpDetail&) { return std::nullopt; }
// The mixes the talisman took (the sum of its two mix counters).
inline std::optional<int32_t> MixCount(const TrumpDetail&) { return std::nullopt; }

} // namespace talisman

struct TrumpEntry {
    uint32_t nContainer = 0;
    uint32_t nSlot = 0;
    TrumpDetail stDetail;
};

class CTrumpSpec : public CDataObject {
public:
    static constexpr uint32_t kMailContainer = 20;
    static constexpr uint32_t kInitialMixTarget = 3;

    CTrumpSpec();

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Empties the carried list and the mail table; the mix target stays.
    void Reset() override;
    void Clear() override;

    // The first carried talisman with the key (in arrival order); an empty
    // or null key finds nothing.
    virtual const TrumpDetail* GetTrumpInfo(const char* key);
    virtual const TrumpDetail* FindTrumpAt(uint32_t ownerId, uint32_t container, uint32_t slot);
    // A talisman attached to mail.
    virtual const TrumpDetail* GetTrumpDetail(const char* key);

    // Asks the server for the detail of the talisman at a place; the send
    // result.
    int RequestTrumpDetail(uint32_t ownerId, uint32_t container, uint32_t slot);

    uint32_t GetMixTarget() const { return m_nMixTarget; }

private:
    static std::span<const SpecRoute> Routes();

    int OnRequestDetail(IMessageReader* reader);
    int OnActivateXp(IMessageReader* reader);
    int OnNazarite(IMessageReader* reader);
    int OnForgetSpell(IMessageReader* reader);
    int OnSynthesize(IMessageReader* reader);
    int OnInjectFromPool(IMessageReader* reader);
    int OnInjectFromItem(IMessageReader* reader);
    int OnDetail(CPacketBuffer* buffer);
    int OnSpState(CPacketBuffer* buffer);
    int OnTrumpState(CPacketBuffer* buffer);
    int OnNazariteState(CPacketBuffer* buffer);
    int OnMixResponse(CPacketBuffer* buffer);

    uint32_t m_nMixTarget = kInitialMixTarget;
    std::vector<TrumpEntry> m_Carried;
    std::unordered_map<std::string, TrumpDetail> m_Mail;
};
