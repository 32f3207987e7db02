// The player spec.
#include "PlayerSpec.h"

#include <cstring>

#include "BuffSpec.h"
#include "CharMiscMessages.h"
#include "ClientNotify.h"
#include "DataUpdateMessages.h"
#include "GuiModelSlots.h"
#include "InlMsg.h"
#include "ItemUseMessages.h"
#include "LocalPlayer.h"
#include "MiscSpec.h"
#include "MoveCommand.h"
#include "MovementMessages.h"
#include "NewSpellCast.h"
#include "SpecDispatcher.h"
#include "SpecObjectCalls.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "SpellMessages.h"
#include "SystemMessageSink.h"

namespace {

// The cast request's action type.
constexpr uint8_t kCastAction = 6;
// GUI model slot of the local player's preview.
constexpr int32_t kPlayerModelSlot = 1;

// False while the object manager does not exist, so SetCharacterData needs its own check of the
// manager before it treats a record as another player's.
bool IsLocalPlayer(uint64_t id)
{
    return g_pServerObjectMgr && id == uint64_t(g_pServerObjectMgr->GetPlayerId());
}

} // namespace

// One table serves the constructor's registration and both dispatch calls, so a row added here
// reaches all three. Packet rows carry a message id beside the event id, while request rows have
// the event id alone.
std::span<const SpecRoute> CPlayerSpec::Routes()
{
    using S = CPlayerSpec;
    // Static because the returned span only points at the array; an automatic array would be gone
    // once the function returned.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(1039, INLMSG_CHAR_DATA, &S::OnCharData),
        SpecRoute::Packet(DataUpdateMessage::kId, INLMSG_CHAR_DATA_UPDATE, &S::OnDataUpdate),
        SpecRoute::Packet(NotifyDeleteObject::kId, INLMSG_NOTIFY_DELETEOBJECT, &S::OnDeleteObject),
        SpecRoute::Packet(FindPathNotify::kId, INLMSG_NOTIFY_FIND_PATH, &S::OnFindPath),
        SpecRoute::Packet(1380, INLMSG_NOTIFY_PVP_CONFIRM, &S::OnPvpConfirmNotice),
        SpecRoute::Packet(1383, INLMSG_PVP_CONFIRM_RESPONSE, &S::OnPvpConfirmResponse),
        SpecRoute::Packet(PickActionResponse::kId, INLMSG_PICK_ITEM_RESPONSE, &S::OnPickResponse),
        SpecRoute::Packet(HangUpTicketUseRes::kId, INLMSG_HANGUP_RESPONSE, &S::OnHangUpResponse),
        SpecRoute::Request(INLMSG_PLAYER_FOLLOWSTART, &S::OnFollowStart),
        SpecRoute::Request(INLMSG_PLAYER_FOLLOWSTOP, &S::OnFollowStop),
        SpecRoute::Request(INLMSG_C2S_PVP_CONFIRM, &S::OnPvpConfirm),
    };
    return kRoutes;
}

CPlayerSpec::CPlayerSpec()
{
    RegisterRoutes(Routes());
}

int CPlayerSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CPlayerSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// ---- client requests -----------------------------------------------------------------

int CPlayerSpec::OnFollowStart(IMessageReader* reader)
{
    // The 64-bit target arrives as two words, low one first. Separate statements fix the order of
    // the reads, which the operands of one expression would not.
    const uint32_t low = ReadRequestU32(reader);
    const uint32_t high = ReadRequestU32(reader);
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Low 5 and high 1 give 0x100000005.
    if (CGameObjectBase* player = GetLocalPlayerObject())
        SpecObjectCalls().SetFollowTarget(player, uint64_t(high) << 32 | low);
    return 1;
}

int CPlayerSpec::OnFollowStop(IMessageReader*)
{
    // Zero stands for following nobody; the quiz spec tests the follow target against it in the
    // same way.
    if (CGameObjectBase* player = GetLocalPlayerObject())
        SpecObjectCalls().SetFollowTarget(player, 0);
    return 1;
}

int CPlayerSpec::OnPvpConfirm(IMessageReader* reader)
{
    // Only 8 bits are read for the answer, so the narrowing cast loses nothing.
    PvpEnterConfirmRequest message(0, uint8_t(ReadRequestU32(reader, 8)));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// Called directly, with no row in the route table. The message class has the same name as this
// method, hence the leading :: in the body. The caller gets the result of the send, where
// OnPvpConfirm above drops it.
int CPlayerSpec::RequestCastSpell(uint32_t spellNodeId, uint64_t targetId, float facing)
{
    ::RequestCastSpell message(0, kCastAction, spellNodeId, targetId, facing);
    return GetSpecDispatcher()->SendToGame(message);
}

// ---- server messages ------------------------------------------------------------------

int CPlayerSpec::OnCharData(CPacketBuffer*)
{
    // The buffer is left unread and the result is 0, as in the two PVP notices further down;
    // handlers that apply their message return 1.
    return 0;
}

// Handles two forms of one message. A full image is expanded into a fresh record and goes through
// SetCharacterData, while a partial update is passed on to the owner of the data it targets. An
// update whose owner does not exist is dropped, and the result is still 1.
int CPlayerSpec::OnDataUpdate(CPacketBuffer* buffer)
{
    DataUpdateMessage update(buffer);
    if (update.bFullImage) {
        // Zeroed first, so any word that Expand does not write reads as zero and not as stack
        // garbage.
        CHAR_DATA record{};
        update.Expand(reinterpret_cast<uint32_t*>(&record), CHAR_DATA::kWordCount);
        SetCharacterData(&record);
        return 1;
    }
    switch (update.nTarget) {
    case DataUpdateMessage::TARGET_CHAR: {
        if (!g_pServerObjectMgr)
            break;
        const CHAR_DATA* own = g_pServerObjectMgr->GetPlayerCharData();
        // The character id has 32 bits, so only the low half of the object id is compared:
        // 0x100000005 would match character 5. While no own record exists, the update takes the
        // other-player branch.
        if (own && own->GetCharId() == uint32_t(update.nObjectId)) {
            // Updates of the own record wait for the full record.
            if (m_bOwnData)
                g_pServerObjectMgr->UpdateMainPlayerCharData(update);
        } else {
            g_pServerObjectMgr->UpdateOtherPlayerCharData(update.nObjectId, update);
        }
        break;
    }
    case DataUpdateMessage::TARGET_GUILD:
        if (g_pGangSpec)
            g_pGangSpec->ApplyGuildDataUpdate(update);
        break;
    case DataUpdateMessage::TARGET_PARTNER:
        // Partner records are addressed by a 32-bit id, so the upper half of the object id is cut
        // off here.
        if (g_pDaoFellow)
            g_pDaoFellow->ApplyPartnerDataUpdate(uint32_t(update.nObjectId), update);
        break;
    case DataUpdateMessage::TARGET_CLAN:
        if (g_pClanSpec)
            g_pClanSpec->ApplyClanDataUpdate(update);
        break;
    default:
        break;
    }
    return 1;
}

// Another player's record is only stored. The local player's record is stored, used to place the
// object, turned into a preview model and then announced. Without a record or an object manager
// nothing happens.
void CPlayerSpec::SetCharacterData(const CHAR_DATA* record)
{
    if (!record || !g_pServerObjectMgr)
        return;
    const uint64_t charId = record->GetCharId();
    if (!IsLocalPlayer(charId)) {
        g_pServerObjectMgr->AddOtherPlayer(charId, *record);
        return;
    }
    // From here on OnDataUpdate lets partial updates through to the own record; before this they
    // had no full record to apply to.
    m_bOwnData = 1;
    g_pServerObjectMgr->SetMainPlayerData(charId, *record, true);
    // A missing object skips only the placement; the model and the notifications below still
    // follow.
    if (CGameObjectBase* player = g_pServerObjectMgr->FindGameObject(charId)) {
        const LTVector position(record->fPosX, record->fPosY, record->fPosZ);
        CMoveCommand command;
        command.SetStartFromPosition();
        command.SetMoveType(kMoveTransmit);
        // Start and target are the same point, so the command covers no distance and holds the
        // object at the record's position: a record at (10, 0, 20) gives (10, 0, 20) for both.
        command.m_StartPosition = position;
        command.m_TargetPosition = position;
        player->StartMove(command);
    }
    CreatePlayerModel(charId, *record);
    // Sent last, when the record is stored and the object has been placed, so that a listener can
    // read both.
    CSpecDispatcher::NotifyClient(INLMSG_CHAR_DATA_INIT);
    CClientNotify(INLMSG_SWITCH_SCREEN_INTO_WORLD).Send();
}

void CPlayerSpec::CreatePlayerModel(uint64_t charId, const CHAR_DATA& record)
{
    CGuiModelSlots* slots = GetGuiModelSlots();
    if (!slots)
        return;
    // The slot constant is used twice, to look up the model id and as the slot argument, and the
    // two must agree. The client is told only when a model comes back.
    CGameObjectBase* model =
        slots->CreateModel(GetGuiModelId(kPlayerModelSlot), charId, 0, &record, kPlayerModelSlot, 1);
    if (model)
        CClientNotify(INLMSG_S2C_GUI_SERVER_PLAYER).Object(model->GetHandle()).Send(0);
}

// Everything that refers to the id is dealt with around the removal: the misc spec and the spell
// cast before the manager drops the object, the buffs after it. Each step has its own null check,
// so a missing part does not stop the others.
int CPlayerSpec::OnDeleteObject(CPacketBuffer* buffer)
{
    NotifyDeleteObject message(buffer);
    const uint64_t id = message.nObjectId;
    if (g_pMiscSpec)
        g_pMiscSpec->OnObjectDeleted(id);
    if (CPlayer* player = GetLocalPlayer()) {
        INewSpellCast* caster = player->GetSpellCaster();
        CCommonSpellCasterData* data = caster ? caster->GetCasterData() : nullptr;
        // A cast aimed at the vanished object is stopped while that object is still registered.
        // Casts at other targets go on.
        if (data && data->m_nCurrentTarget == id)
            player->StopSpellCast();
    }
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->RemoveGameObject(id);
    if (g_pBuffSpec)
        g_pBuffSpec->RemoveObjectBuffs(id);
    return 1;
}

int CPlayerSpec::OnFindPath(CPacketBuffer* buffer)
{
    FindPathNotify message(buffer);
    CClientNotify(INLMSG_NOTIFY_FIND_PATH).U32(message.nValue).Send();
    return 1;
}

int CPlayerSpec::OnPvpConfirmNotice(CPacketBuffer*)
{
    CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_PVP_CONFIRM);
    return 0;
}

int CPlayerSpec::OnPvpConfirmResponse(CPacketBuffer*)
{
    CSpecDispatcher::NotifyClient(INLMSG_PVP_CONFIRM_RESPONSE);
    return 0;
}

int CPlayerSpec::OnPickResponse(CPacketBuffer* buffer)
{
    PickActionResponse message(buffer);
    // Read as signed so that codes from 0x80000000 up count as negative and show no text:
    // 0xFFFFFFFF becomes -1. Zero shows none either. The client gets the raw value in each case.
    const int32_t result = int32_t(message.nResult);
    CClientNotify(INLMSG_PICK_ITEM_RESPONSE).U64(message.nObjectId).U32(message.nResult).Send();
    // The server picks the code; its text is shown with no arguments.
    if (result > 0)
        ShowSystemMessage(uint32_t(result));
    return 1;
}

int CPlayerSpec::OnHangUpResponse(CPacketBuffer* buffer)
{
    HangUpTicketUseRes message(buffer);
    CClientNotify(INLMSG_HANGUP_RESPONSE).Text(message.strText.c_str()).U32(message.nResult).Send();
    return 1;
}
