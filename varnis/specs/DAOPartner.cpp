// The partner spec.
#include "DAOPartner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "AnimationKeys.h"
#include "CharData.h"
#include "ClientNotify.h"
#include "DAORefine.h"
#include "DataTemplate.h"
#include "DataUpdateMessages.h"
#include "GameObjectBase.h"
#include "GuiModelSlots.h"
#include "GuildRefineMessages.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ObjectMessage.h"
#include "PartnerRefineMessages.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "UpdateNotifier.h"
#include "WorldRecords.h"

namespace {

// Engine object messages to partner NPCs and preview models.
enum : uint32_t { kMsgRefresh = 104, kMsgPlayAnimation = 112 };

// A key may fill all kKeySize bytes without a terminator, so the length search stops there. A null
// key becomes an empty view, which the lookups handle like any other key.
std::string_view BoundedKey(const char* key)
{
    return key ? std::string_view(key, strnlen(key, PartnerRecord::kKeySize)) : std::string_view();
}

// The owner's partner NPC: the first NPC of the partner kind owned by (owner, 0).
CGameObjectBase* FindPartnerNpc(uint32_t owner)
{
    if (!g_pServerObjectMgr)
        return nullptr;
    for (const NpcEntry& entry : g_pServerObjectMgr->GetNpcTable())
        if (entry.pData && entry.pData->byKind == CDAOPartner::kPartnerNpcKind &&
            entry.pData->nOwnerId == uint64_t(owner))
            return entry.pObject;
    return nullptr;
}

// The partner window's preview model (GUI model slot 5) when it belongs to
// the owner; null otherwise.
CGameObjectBase* FindPreviewModel(uint32_t owner)
{
    CGuiModelSlots* slots = GetGuiModelSlots();
    GuiNpcEntry* entry = slots ? slots->GetNpcEntry(CDAOPartner::kPreviewSlot) : nullptr;
    if (!entry || !entry->pObject || entry->pObject->GetOwnerId() != uint64_t(owner))
        return nullptr;
    return entry->pObject;
}

void PlayAnimationOn(CGameObjectBase* object, const AnimationKeyRecord& record)
{
    CObjectMessage message(kMsgPlayAnimation);
    if (message.Writer())
        record.WriteTo(*message.Writer());
    // Addressed by handle, so the same helper serves the partner NPC and the preview model.
    message.SendToHandle(object->GetHandle());
}

PartnerRecord MakeRecord(const PartnerDetailEntry& detail)
{
    PartnerRecord record;
    // The wire words have no names, only positions, so this list of assignments is the layout. The
    // assert after it stops the build when the number of words is no longer 17.
    const auto& words = detail.stPartner.dwValues;
    record.nOwner = words[0];
    record.nItemTemplate = words[1];
    record.nExperience = words[2];
    record.nValue4 = words[3];
    record.nLevel = words[4];
    record.nStatus = words[5];
    record.nEnergy = words[6];
    record.nMood = words[7];
    record.nHeadEquip = words[8];
    record.nBackEquip = words[9];
    record.nUpperLimbEquip = words[10];
    record.nLowerLimbEquip = words[11];
    record.nValue13 = words[12];
    record.nSlotsA = words[13];
    record.nSlotsB = words[14];
    record.nSlotsC = words[15];
    record.nStoves = words[16];
    static_assert(std::tuple_size_v<std::decay_t<decltype(words)>> == 17);
    std::memcpy(record.szName, detail.stPartner.szText1, sizeof(record.szName));
    std::memcpy(record.szItemKey, detail.stPartner.szText2, sizeof(record.szItemKey));
    // The location words come from the stTalent part of the detail, not from stPartner with the
    // rest.
    std::copy(detail.stTalent.dwValues.begin(), detail.stTalent.dwValues.end(), record.dwLocation);
    return record;
}

TalentRecord MakeTalent(const TalentEntry& entry)
{
    return {entry.dwValues[0], entry.dwValues[1], entry.dwValues[2], entry.dwValues[3], entry.dwValues[4]};
}

} // namespace

std::string_view PartnerRecord::GetItemKey() const
{
    // The view points into this record and ends with it; code that keeps the key copies it into a
    // string.
    return {szItemKey, strnlen(szItemKey, kKeySize)};
}

std::span<const SpecRoute> CDAOPartner::Routes()
{
    using S = CDAOPartner;
    // Packets are routed raw, by message id and without a client event in the route, so each
    // packet handler sends its own notification. Requests are routed by client event id.
    static const SpecRoute kRoutes[] = {
        SpecRoute::RawPacket(PartnerDetailMessage::kId, &S::OnDetail),
        SpecRoute::RawPacket(PartnerOpRecordNotify::kId, &S::OnOpRecords),
        SpecRoute::RawPacket(CharTalentDetailMessage::kId, &S::OnCharTalents),
        SpecRoute::RawPacket(TalentDetailMessage::kId, &S::OnTalentDetail),
        SpecRoute::RawPacket(FriendPartnerBriefEntryNotify::kId, &S::OnFriendBrief),
        SpecRoute::RawPacket(NotifyOperatePartnerReward::kId, &S::OnPartnerReward),
        SpecRoute::Request(INLMSG_C2D_PARTNER_SETNAME, &S::OnSetName),
        SpecRoute::Request(INLMSG_C2D_PARTNER_FREE, &S::OnFree),
        SpecRoute::Request(INLMSG_C2D_PARTNER_CREATE_GUI_OBJ, &S::OnCreateGuiObject),
        SpecRoute::Request(INLMSG_C2D_PARTNER_CLEAR_BADSTATUS, &S::OnClearBadStatus),
        SpecRoute::Request(INLMSG_C2D_TALENT_NAZARITE, &S::OnTalentNazarite),
        SpecRoute::Request(INLMSG_C2D_TALENT_EQUIP, &S::OnTalentEquip),
        SpecRoute::Request(INLMSG_C2D_TALENT_OPENSLOT, &S::OnTalentOpenSlot),
        SpecRoute::Request(INLMSG_C2S_REQUEST_FRIEND_PARTNER_BRIEF, &S::OnFriendBriefRequest),
    };
    return kRoutes;
}

CDAOPartner::CDAOPartner()
{
    RegisterRoutes(Routes());
}

int CDAOPartner::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CDAOPartner::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

void CDAOPartner::Reset()
{
    // All held data goes together: the equipped links are keys into m_Partners and would lead
    // nowhere if they stayed behind.
    m_Partners.clear();
    m_MailPartners.clear();
    m_OpLogs.clear();
    m_Briefs.clear();
    m_Equipped.clear();
    m_Talents.clear();
}

// Leaves everything in place; Reset is the call that empties the containers.
void CDAOPartner::Clear() {}

// --- getters ---------------------------------------------------------------------------

PartnerRecord* CDAOPartner::FindPartner(std::string_view key)
{
    // Uses find rather than operator[], so asking for an unknown key does not create an empty
    // record.
    auto it = m_Partners.find(std::string(key));
    return it == m_Partners.end() ? nullptr : &it->second;
}

const PartnerRecord* CDAOPartner::GetPartnerByItemGuid(const char* key)
{
    return FindPartner(BoundedKey(key));
}

const PartnerRecord* CDAOPartner::GetPartnerDetail(uint64_t charId)
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!data)
        return nullptr;
    // The player's own partner is found through the equipped item, anyone else's through the key
    // in m_Equipped. An id with bits above the low 32 cannot be the player's own, so 0x100000005
    // is not taken for character 5.
    if ((charId >> 32) != 0 || uint32_t(charId) != data->GetCharId()) {
        auto it = m_Equipped.find(charId);
        return it == m_Equipped.end() ? nullptr : FindPartner(it->second);
    }
    for (const auto& [key, record] : m_Partners) {
        const ITEM_INSTANCE* item = g_pItemDAO ? g_pItemDAO->GetItem(kEquipContainer, kPartnerSlot) : nullptr;
        if (!item)
            return nullptr;
        // Both the owner and the item key must match. If the worn item has no record yet, the loop
        // ends and the result is null, even when the player owns other partners.
        if (record.nOwner == uint32_t(charId) && record.GetItemKey() == CItemDAO::ItemKeyText(*item))
            return &record;
    }
    return nullptr;
}

const PartnerRecord* CDAOPartner::GetPartnerDetailByGuid(const char* key)
{
    // Looks only among the partners seen in mails, which OnDetail keeps apart;
    // GetPartnerByItemGuid searches the others.
    auto it = m_MailPartners.find(std::string(BoundedKey(key)));
    return it == m_MailPartners.end() ? nullptr : &it->second;
}

const std::vector<PartnerOpLogEntry>* CDAOPartner::GetPartnerOpLog(uint32_t ownerId)
{
    auto it = m_OpLogs.find(ownerId);
    // Null means that no record message for this owner has come since the last reset. The vector
    // grows with later messages, so pointers to its entries must not be kept.
    return it == m_OpLogs.end() ? nullptr : &it->second;
}

const std::vector<TalentRecord>& CDAOPartner::GetTalentList()
{
    return m_Talents;
}

// The pointer leads into m_Talents, which OnCharTalents empties and OnTalentDetail may move when
// it adds a talent.
const TalentRecord* CDAOPartner::FindTalent(uint32_t talentId)
{
    for (const TalentRecord& talent : m_Talents)
        if (talent.nTalentId == talentId)
            return &talent;
    return nullptr;
}

const FriendPartnerBrief* CDAOPartner::GetFriendPartnerBrief(uint32_t charId)
{
    auto it = m_Briefs.find(charId);
    return it == m_Briefs.end() ? nullptr : &it->second;
}

void CDAOPartner::RequestEquipTalents(const std::vector<TalentEquipEntry>& talents)
{
    // An empty choice sends nothing at all; otherwise all talents go out in a single message with
    // their count.
    if (talents.empty())
        return;
    std::vector<EquipTalentEntry> entries;
    entries.reserve(talents.size());
    for (const TalentEquipEntry& talent : talents) {
        EquipTalentEntry entry;
        entry.dwValues = {talent.nSlotGroup, talent.nSlot, talent.nTalentId};
        entries.push_back(entry);
    }
    EquipTalentInfoRequest message(CSpecDispatcher::kSlotGame, uint32_t(entries.size()), entries);
    GetSpecDispatcher()->SendToGame(message);
}

// --- for the other specs ------------------------------------------------------------------

int CDAOPartner::RequestPartnerDetail(uint32_t container, uint32_t slot)
{
    ::RequestPartnerDetail message(CSpecDispatcher::kSlotGame, container, slot);
    // The leading :: in the declaration above picks the message type, whose name this method would
    // otherwise hide.
    return GetSpecDispatcher()->SendToGame(message);
}

size_t CDAOPartner::ApplyPartnerDataUpdate(uint32_t charId, const DataUpdateMessage& update)
{
    const PartnerRecord* kept = GetPartnerDetail(charId);
    if (!kept)
        return 0;
    // The update is applied to a copy because UpdatePartner compares the new record with the
    // stored one. Changed in place, both would be equal and no animation or level effect would
    // play.
    PartnerRecord record = *kept;
    const size_t applied = ApplyMaskedUpdate(update, &record, PartnerRecord::kWordCount, nullptr);
    // When no word was applied, nothing is stored, refreshed or announced.
    if (applied)
        UpdatePartner(record);
    return applied;
}

void CDAOPartner::ForgetCharacterPartner(uint32_t charId)
{
    // Drops the brief and the equipped link, but the records in m_Partners stay and can still be
    // found by item key.
    m_Briefs.erase(charId);
    m_Equipped.erase(charId);
    if (g_pDaoFellowRefine) {
        g_pDaoFellowRefine->RemoveRefineStates(charId);
        g_pDaoFellowRefine->RemoveRefineProducts(charId);
    }
    CClientNotify(INLMSG_O2C_PARTNER_UPDATE).U32(charId).Send();
}

// Both OnDetail and ApplyPartnerDataUpdate end here. The steps are: remember the old record,
// settle which partner the owner has equipped, store the new record, refresh the models, then tell
// the client.
void CDAOPartner::UpdatePartner(const PartnerRecord& record)
{
    const std::string key(record.GetItemKey());
    // Creates an entry for a key not seen before, in which case the copy taken next holds only
    // initial values. That copy must be made before the entry is overwritten below.
    PartnerRecord& entry = m_Partners[key];
    const PartnerRecord before = entry;
    const uint32_t owner = record.nOwner;
    const bool equipped = record.GetContainer() == kEquipContainer && record.GetSlot() == kPartnerSlot;
    const bool unplaced = record.GetContainer() == 0 && record.GetSlot() == 0;
    if (equipped) {
        std::string& equippedKey = m_Equipped[owner];
        // A different key means that the owner changed partners, so no effects are played: the
        // change is not one in the same partner. For the player's own character the refine states
        // and products held for the owner are dropped too.
        if (equippedKey != key) {
            equippedKey = key;
            if (g_pServerObjectMgr && owner == g_pServerObjectMgr->GetPlayerId() && g_pDaoFellowRefine) {
                g_pDaoFellowRefine->RemoveRefineStates(owner);
                g_pDaoFellowRefine->RemoveRefineProducts(owner);
            }
        } else {
            // Still the same partner, so differences in status or level are real changes and may
            // be shown.
            PlayPartnerEffects(owner, record, before);
        }
    } else if (unplaced) {
        // A record at container 0, slot 0 is also linked as the owner's equipped partner, but
        // without effects. A record in any other place leaves the link as it was.
        m_Equipped[owner] = key;
    }
    // Must come before the refresh messages and notices below, as whoever receives them may read
    // the record back.
    entry = record;

    if (CGameObjectBase* npc = FindPartnerNpc(owner))
        CObjectMessage(kMsgRefresh).SendToHandle(npc->GetHandle());
    if (CGameObjectBase* preview = FindPreviewModel(owner))
        CObjectMessage(kMsgRefresh).SendToHandle(preview->GetHandle());

    CClientNotify(INLMSG_O2C_PARTNER_UPDATE).U32(owner).Send();
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    // The place of the partner is sent only for the player's own character; for others the owner
    // id above is all the client gets.
    if (data && data->GetCharId() == owner)
        CClientNotify(INLMSG_O2C_PARTNER_UPDATE4PACK).U32(record.GetContainer()).U32(record.GetSlot()).Send();
}

void CDAOPartner::PlayPartnerEffects(uint32_t owner, const PartnerRecord& now, const PartnerRecord& before)
{
    static const char* const kCleanAnimations[] = {
        "partner_badstate_clean1", "partner_badstate_clean2", "partner_badstate_clean3", "partner_badstate_clean4"};
    CGameObjectBase* npc = FindPartnerNpc(owner);
    // Only a return to 0 from status 1 to 4 is animated. The range check also guards the array:
    // going from 3 to 0 uses index 2, partner_badstate_clean3.
    if (now.nStatus != before.nStatus && now.nStatus == 0 && before.nStatus >= 1 && before.nStatus <= 4) {
        AnimationKeyRecord record;
        if (npc && BuildAnimationKey(record, kCleanAnimations[before.nStatus - 1], false, npc->GetHandle()))
            PlayAnimationOn(npc, record);
        // The preview gets its own animation and does not depend on the NPC, so it also plays when
        // the partner is not present in the world.
        if (CGameObjectBase* preview = FindPreviewModel(owner)) {
            AnimationKeyRecord run;
            if (BuildAnimationKey(run, "run", false, preview->GetHandle()))
                PlayAnimationOn(preview, run);
        }
    }
    // The effect hangs on the NPC's handle, so without an NPC a level change shows nothing here.
    if (now.nLevel != before.nLevel && npc)
        PlayClientFXSimple("player_levelup", npc->GetHandle(), nullptr, 0);
}

void CDAOPartner::CreateGuiPartner(uint32_t charId)
{
    const PartnerRecord* record = GetPartnerDetail(charId);
    if (!record || !g_pDataTemplate)
        return;
    const ItemTemplate* itemTemplate = g_pDataTemplate->GetItemTemplate(record->nItemTemplate);
    // The preview needs a model id, which for this use is read from iReuseA; zero or less means
    // there is none to build.
    if (!itemTemplate || itemTemplate->iReuseA <= 0)
        return;
    const int32_t model = itemTemplate->iReuseA;
    NpcInfoEntry appear;
    appear.nObjectId = GetGuiModelId(kPreviewSlot);
    appear.nTemplateId = uint32_t(model);
    appear.nHp = 100;
    appear.nMaxHp = 100;
    appear.nOwnerId = charId;
    appear.byKind = kPartnerNpcKind;
    CGuiModelSlots* slots = GetGuiModelSlots();
    // The owner id and the slot given here are what FindPreviewModel checks later, so
    // UpdatePartner can refresh this model when the character's partner changes.
    CGameObjectBase* preview = slots ? slots->CreateNpcModel(uint64_t(model), uint64_t(charId), &appear, kPreviewSlot) : nullptr;
    if (!preview)
        return;
    // A missing standing animation is no reason to stop: the model exists and the client is still
    // told.
    if (const AnimationKeyRecord* stand = GetStandardAnimKey(3, false))
        PlayAnimationOn(preview, *stand);
    // Comes last because the notification carries the handle of the finished model.
    CClientNotify(INLMSG_D2C_PARTNER_GUI_OBJ_CREATED).Object(preview->GetHandle()).Send();
}

// --- requests ------------------------------------------------------------------------------

int CDAOPartner::OnFriendBriefRequest(IMessageReader*)
{
    FriendPartnerBriefEntryRequest message(CSpecDispatcher::kSlotGame);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CDAOPartner::OnCreateGuiObject(IMessageReader* reader)
{
    CreateGuiPartner(ReadRequestU32(reader));
    return 1;
}

int CDAOPartner::OnClearBadStatus(IMessageReader* reader)
{
    // The three fields are read in separate statements to fix their order; inside the constructor
    // call C++ would leave it open.
    const uint32_t a = ReadRequestU32(reader);
    const uint32_t b = ReadRequestU32(reader);
    const uint32_t c = ReadRequestU32(reader);
    RequestClearBadStatus message(CSpecDispatcher::kSlotGame, a, b, uint8_t(c));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CDAOPartner::OnSetName(IMessageReader* reader)
{
    std::string name = ReadRequestText(reader);
    // A name that would fill the buffer or more is cut to one byte less, which leaves room for a
    // terminator. A shorter name goes out as it was read.
    if (name.size() >= kNameBufferSize)
        name.resize(kNameBufferSize - 1);
    ChangePartnerNameRequest message(CSpecDispatcher::kSlotGame, name);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CDAOPartner::OnFree(IMessageReader*)
{
    PartnerFreeRequest message(CSpecDispatcher::kSlotGame);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CDAOPartner::OnTalentEquip(IMessageReader*)
{
    // Talents are equipped through RequestEquipTalents.
    return 1;
}

int CDAOPartner::OnTalentOpenSlot(IMessageReader* reader)
{
    // Read into locals for the same reason as in OnClearBadStatus: the first field must become the
    // first argument.
    const uint32_t a = ReadRequestU32(reader);
    const uint32_t b = ReadRequestU32(reader);
    TalentOpenSlotRequest message(CSpecDispatcher::kSlotGame, a, b);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CDAOPartner::OnTalentNazarite(IMessageReader* reader)
{
    TalentNazariteRequest message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// --- received messages ---------------------------------------------------------------------

int CDAOPartner::OnDetail(CPacketBuffer* buffer)
{
    PartnerDetailMessage message(buffer);
    const PartnerRecord record = MakeRecord(message.stDetail);
    // Partners lying in mails go into a map of their own. Passing them to UpdatePartner would put
    // them among the normal partners and refresh models for something that is only attached to a
    // mail.
    if (record.GetContainer() == kMailContainer) {
        m_MailPartners[std::string(record.GetItemKey())] = record;
        CClientNotify(INLMSG_O2C_MAIL_PARTNER_UPDATE).U32(record.GetContainer()).U32(record.GetSlot()).Send();
    } else {
        UpdatePartner(record);
    }
    return 1;
}

int CDAOPartner::OnOpRecords(CPacketBuffer* buffer)
{
    PartnerOpRecordNotify message(buffer);
    // Starts an empty log for a new owner. Later messages are added behind the earlier records, so
    // the log keeps the order of arrival until Reset.
    std::vector<PartnerOpLogEntry>& log = m_OpLogs[message.nOwnerId];
    for (const PartnerOpRecordEntry& entry : message.vRecords) {
        PartnerOpLogEntry& logged = log.emplace_back();
        logged.nOwner = message.nOwnerId;
        logged.stRecord.nValue1 = entry.nValue1;
        std::memcpy(logged.stRecord.szText1, entry.szName, sizeof(logged.stRecord.szText1));
        // The numbering differs between the two types: the second wire value goes into nValue3,
        // not nValue2.
        logged.stRecord.nValue3 = entry.nValue2;
        std::memcpy(logged.stRecord.szText2, entry.szText, sizeof(logged.stRecord.szText2));
    }
    CSpecDispatcher::NotifyClient(INLMSG_S2C_PARTNER_OPERATE_LOG);
    return 1;
}

int CDAOPartner::OnTalentDetail(CPacketBuffer* buffer)
{
    TalentDetailMessage message(buffer);
    const TalentRecord talent = MakeTalent(message.stTalent);
    auto it = std::find_if(m_Talents.begin(), m_Talents.end(),
                           [&](const TalentRecord& kept) { return kept.nTalentId == talent.nTalentId; });
    // A known talent is replaced where it stands, so the list keeps its order and holds no id
    // twice through this path; a new one goes to the end.
    if (it != m_Talents.end())
        *it = talent;
    else
        m_Talents.push_back(talent);
    CClientNotify(INLMSG_S2C_TALENT_ONEDETAIL).U32(talent.nTalentId).Send();
    return 1;
}

int CDAOPartner::OnCharTalents(CPacketBuffer* buffer)
{
    CharTalentDetailMessage message(buffer);
    // This message replaces the whole list, so a talent not in it is gone, while OnTalentDetail
    // only changes or adds one.
    m_Talents.clear();
    for (const TalentEntry& entry : message.vTalents)
        m_Talents.push_back(MakeTalent(entry));
    CSpecDispatcher::NotifyClient(INLMSG_S2C_TALENT_ALLDETAIL);
    return 1;
}

int CDAOPartner::OnFriendBrief(CPacketBuffer* buffer)
{
    FriendPartnerBriefEntryNotify message(buffer);
    const uint32_t charId = message.nKey;
    // Kept for every character, whether or not a full record is held for it, and replaced by the
    // next brief.
    m_Briefs[charId] = {message.stBrief.nValue1, message.stBrief.nValue2, message.stBrief.nValue3};
    // If a full record is held, its level and status follow the brief, so both getters agree. The
    // cast is allowed because the record lives in the non-const m_Partners. UpdatePartner is not
    // called, so no effect plays and no model is refreshed.
    if (auto* record = const_cast<PartnerRecord*>(GetPartnerDetail(charId))) {
        record->nLevel = message.stBrief.nValue1;
        record->nStatus = message.stBrief.nValue2;
    }
    CClientNotify(INLMSG_FRIEND_PARTNER_BRIEF).U32(charId).Send();
    return 1;
}

int CDAOPartner::OnPartnerReward(CPacketBuffer* buffer)
{
    NotifyOperatePartnerReward message(buffer);
    CClientNotify(INLMSG_PARTNER_EXP_NTFY).U32(message.nValue1).U32(message.nValue2).Send();
    return 1;
}
