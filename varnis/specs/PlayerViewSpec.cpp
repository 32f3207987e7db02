// The player view spec.
#include "PlayerViewSpec.h"

#include <bit>
#include <cstring>

#include "CharData.h"
#include "CharMiscMessages.h"
#include "ClientNotify.h"
#include "GameObjectBase.h"
#include "GuiModelSlots.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"
#include "iltmessage.h"

namespace {

// Lets the player look at another character by name and builds a preview model of that character.
// A request sends the name to the game server; two packets come back, one with the character's
// values, which is only stored, and one with the item and partner lists. The second one triggers
// the model, which is filled from the stored values, so these must have arrived first and belong
// to the same character. The lists stay in members for later lookups until the next response
// replaces them.
constexpr uint32_t kNameSize = 64;
constexpr int32_t kViewModelSlot = 4;
constexpr int32_t kViewModelMode = 3;

// The record is filled partly by word position in CreateViewModel, so a change of its layout
// should stop the build here.
static_assert(sizeof(CHAR_DATA) == 1328);

// At most 'count' characters of a fixed text field (which a full field
// leaves unterminated), NUL-terminated after them.
template <size_t N, size_t M>
void PutText(char (&out)[M], const char (&text)[N], size_t count)
{
    // With M at 0, M - 1 below would wrap round to a huge size.
    static_assert(M > 0);
    // Leaves room for the terminator: a count of 35 stays 35 in a buffer of 64, while a count of
    // 64 becomes 63.
    count = count < M ? count : M - 1;
    const size_t length = strnlen(text, count < N ? count : N);
    std::memcpy(out, text, length);
    // The terminator goes to count, not to the end of the copied text, so the buffer must be
    // zeroed beforehand. For "abc" with a count of 35, bytes 3 to 34 keep what they held.
    out[count] = 0;
}

} // namespace

std::span<const SpecRoute> CPlayerViewSpec::Routes()
{
    using S = CPlayerViewSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(ObserverResponseMessage::kId, INLMSG_OBSERVER_RESPONSE, &S::OnObserverResponse),
        SpecRoute::Packet(ObserverCharInfoPacket::kId, INLMSG_OBSERVER_CHARINFO_RESPONSE, &S::OnObserverCharInfo),
        SpecRoute::Request(INLMSG_OBSERVER_REQUEST, &S::OnObserveRequest),
    };
    return kRoutes;
}

CPlayerViewSpec::CPlayerViewSpec()
{
    RegisterRoutes(Routes());
}

int CPlayerViewSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CPlayerViewSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

void CPlayerViewSpec::Reset()
{
    m_Equipment.clear();
    m_Trumps.clear();
    m_TrumpItems.clear();
    m_nViewedCharId = 0;
}

int CPlayerViewSpec::OnObserveRequest(IMessageReader* reader)
{
    // Zeroed, so without a reader the request goes out with an empty name.
    char name[kNameSize] = {};
    if (reader)
        reader->ReadString(name, sizeof(name));
    ObserverRequestMessage message(0, name);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CPlayerViewSpec::OnObserverResponse(CPacketBuffer* buffer)
{
    ObserverResponseMessage message(buffer);
    // The lists are moved out of the local message, which spares a copy; they are not read from it
    // afterwards.
    m_Equipment = std::move(message.vEquipment);
    m_Trumps = std::move(message.vTrumps);
    m_TrumpItems = std::move(message.vItems);
    m_Partners = std::move(message.vPartners);
    m_PartnerItems = std::move(message.vItems2);
    m_nViewedCharId = uint32_t(message.nValue3);
    CreateViewModel(m_nViewedCharId);
    CSpecDispatcher::NotifyClient(INLMSG_OBSERVER_RESPONSE);
    return 1;
}

// Stores the values and tells nobody; they come into use when OnObserverResponse builds the model.
int CPlayerViewSpec::OnObserverCharInfo(CPacketBuffer* buffer)
{
    ObserverCharInfoPacket message(buffer);
    m_CharInfo = message.stInfo;
    return 1;
}

// Gives the first entry with this template id, or null. The pointer leads into m_Equipment, so it
// must not be kept across the next response or a Reset.
const ItemEntry* CPlayerViewSpec::FindViewedItem(uint32_t key)
{
    for (const ItemEntry& item : m_Equipment)
        if (item.nTemplateId == key)
            return &item;
    return nullptr;
}

void CPlayerViewSpec::CreateViewModel(uint32_t charId)
{
    const ObserverCharInfoEntry& info = m_CharInfo;
    // Values left from an earlier character must not dress up this one. No model is made then, but
    // OnObserverResponse still announces its lists.
    if (info.nObjectId != uint64_t(charId))
        return;
    CHAR_DATA data{};
    data.nCharId = uint32_t(info.nObjectId);
    data.nOpenTalismanSlots = info.nValue;
    PutText(data.szUnplaced54, info.szText1, 35);
    PutText(data.szGangName, info.szText2, 35);
    const ObservedCombatValues combat = ObservedCombatValues::From(info);
    const ObservedCharValues character = ObservedCharValues::From(info);
    data.nAttack = uint32_t(combat.nTotalAttack);
    data.nPhyAttackMin = uint32_t(combat.nPhyAttack[0]);
    data.nPhyAttackMax = uint32_t(combat.nPhyAttack[1]);
    data.nMgcAttackMin = uint32_t(combat.nMagicAttack[0]);
    data.nMgcAttackMax = uint32_t(combat.nMagicAttack[1]);
    // The six base rates, which the character record keeps among words it
    // leaves unnamed (290 to 295).
    static constexpr size_t kRateWords[] = {5, 4, 1, 0, 3, 2};
    // Rate i goes to word 290 + kRateWords[i]: rate 0 to word 295, rate 3 to word 290. The bit
    // cast keeps the float's bit pattern, so 1.0 is stored as 0x3F800000 and not as the integer 1.
    for (size_t i = 0; i < std::size(kRateWords); ++i)
        data.dwUnplaced290[kRateWords[i]] = std::bit_cast<uint32_t>(combat.fBaseRates[i]);
    PutText(data.szName, info.szText3, 63);
    data.nRace = uint32_t(character.nRace);
    data.nLevel = uint32_t(character.nLevel);
    data.nSex = uint32_t(character.nSex);
    data.stLook = info.stBlockC;

    CGuiModelSlots* slots = GetGuiModelSlots();
    CGameObjectBase* model = slots ? slots->CreateModel(GetGuiModelId(kViewModelSlot), charId, 0, &data,
                                                        kViewModelSlot, kViewModelMode)
                                   : nullptr;
    if (model)
        CClientNotify(INLMSG_S2C_GUI_PLAYERVIEW).Object(model->GetHandle()).Send(0);
}
