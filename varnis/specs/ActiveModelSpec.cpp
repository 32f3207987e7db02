// The active model spec.
#include "ActiveModelSpec.h"

#include "GuideEmotionMessages.h"
#include "InlMsg.h"
#include "LocalPlayer.h"
#include "SpecDispatcher.h"
#include "SpecObjectCalls.h"

namespace {

// The record field that a model update changes, and the update kinds that
// change it.
constexpr size_t kStateValue = 1;
// Both kinds write the same record field, so in one message the later pair wins: (1, 5) followed
// by (2, 7) leaves 7.
constexpr uint32_t kUpdateState1 = 1;
constexpr uint32_t kUpdateState2 = 2;

} // namespace

std::span<const SpecRoute> CActiveModelSpec::Routes()
{
    using S = CActiveModelSpec;
    // Static, because the returned span only points at the table; the constructor registers it and
    // OnPacket routes by it.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(ModelInfo::kId, INLMSG_GS2C_MODEL_INFO, &S::OnModelInfo),
        SpecRoute::Packet(NotifyModelUpdate::kId, INLMSG_GS2C_MODEL_UPDATE, &S::OnModelUpdate),
        SpecRoute::Packet(ModelStringUpdate::kId, INLMSG_GS2C_MODEL_STRING_UPDATE, &S::OnModelStringUpdate),
    };
    return kRoutes;
}

CActiveModelSpec::CActiveModelSpec()
{
    RegisterRoutes(Routes());
}

int CActiveModelSpec::OnRequest(uint32_t, IMessageReader*)
{
    // The table has no request rows, so there is nothing to route.
    return 0;
}

int CActiveModelSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

int CActiveModelSpec::OnModelInfo(CPacketBuffer* buffer)
{
    ModelInfo message(buffer);
    // The model's nValue1 serves as its registry key; later updates find the entry by their object
    // id.
    SpecObjectCalls().AddActiveModel(message.stModel.nValue1, message.stModel);
    return 1;
}

int CActiveModelSpec::OnModelUpdate(CPacketBuffer* buffer)
{
    NotifyModelUpdate message(buffer);
    CSpecObjectCalls& objects = SpecObjectCalls();
    // An update for a model that was never added is dropped but still counts as handled.
    if (!objects.FindActiveModelEntry(message.nObjectId))
        return 1;
    for (const IdValuePair& pair : message.vValues) {
        if (pair.nId != kUpdateState1 && pair.nId != kUpdateState2)
            continue;
        // The registry entry may be replaced by the update: look it up anew.
        const ModelInfoEntry* entry = objects.FindActiveModelEntry(message.nObjectId);
        if (!entry)
            break;
        // Changes a copy and hands it over whole, so the record's other values are kept and the
        // registry makes the change itself.
        ModelInfoEntry record = *entry;
        record.dwValues[kStateValue] = pair.nValue;
        objects.UpdateActiveModel(message.nObjectId, record);
    }
    return 1;
}

int CActiveModelSpec::OnModelStringUpdate(CPacketBuffer* buffer)
{
    // Read and dropped: nothing shows the text.
    ModelStringUpdate message(buffer);
    return 1;
}

int CActiveModelSpec::RequestModelAction(uint64_t modelId)
{
    CGameObjectBase* player = GetLocalPlayerObject();
    if (!player)
        return 0;
    // The queued spell is dropped before the request goes out. The leading colons below pick the
    // message type, which this method's own name would otherwise hide.
    SpecObjectCalls().ClearQueuedSpell(player);
    ::RequestModelAction message(0, player->GetObjectId(), modelId);
    return GetSpecDispatcher()->SendToGame(message);
}
