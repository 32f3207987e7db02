// The player view spec.
#include "PlayerViewSpec.h"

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

constexpr uint32_t kNameSize = 64;
constexpr int32_t kViewModelSlot = 4;
constexpr int32_t kViewModelMode = 3;

static_assert(sizeof(CHAR_DATA) == 1328);

void PutWord(CHAR_DATA& data, size_t byte, uint32_t value)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&data) + byte, &value, sizeof(value));
}

// At most 'count' characters of a fixed text field (which a full field
// leaves unterminated), NUL-terminated at byte + count.
template <size_t N>
void PutText(CHAR_DATA& data, size_t byte, const char (&text)[N], size_t count)
{
    uint8_t* out = reinterpret_cast<uint8_t*>(&data) + byte;
    const size_t length = strnlen(text, count < N ? count : N);
    std::memcpy(out, text, length);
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

int CPlayerViewSpec::OnObserverCharInfo(CPacketBuffer* buffer)
{
    ObserverCharInfoPacket message(buffer);
    m_CharInfo = message.stInfo;
    return 1;
}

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
    if (info.nObjectId != uint64_t(charId))
        return;
    CHAR_DATA data{};
    PutWord(data, 0, uint32_t(info.nObjectId));
    PutWord(data, 104, info.nValue);
    PutText(data, 216, info.szText1, 35);
    PutText(data, 252, info.szText2, 35);
    // The attribute words in their record order.
    static constexpr size_t kAttributeBytes[] = {708, 1132, 1136, 1140, 1144, 1180, 1176, 1164, 1160, 1172, 1168};
    for (size_t i = 0; i < std::size(kAttributeBytes); ++i)
        PutWord(data, kAttributeBytes[i], info.dwValues1[i]);
    PutText(data, 16, info.szText3, 63);
    PutWord(data, 80, info.dwValues2[0]);
    PutWord(data, 136, info.dwValues2[1]);
    PutWord(data, 84, info.dwValues2[2]);
    static_assert(sizeof(info.stBlockC) == 120);
    std::memcpy(reinterpret_cast<uint8_t*>(&data) + 992, &info.stBlockC, sizeof(info.stBlockC));

    CGuiModelSlots* slots = GetGuiModelSlots();
    CGameObjectBase* model = slots ? slots->CreateModel(GetGuiModelId(kViewModelSlot), charId, 0, &data,
                                                        kViewModelSlot, kViewModelMode)
                                   : nullptr;
    if (model)
        CClientNotify(INLMSG_S2C_GUI_PLAYERVIEW).Object(model->GetHandle()).Send(0);
}
