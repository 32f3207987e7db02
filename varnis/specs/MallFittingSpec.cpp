// The fitting room.
#include "MallFittingSpec.h"

#include "CharData.h"
#include "ClientNotify.h"
#include "DataTemplate.h"
#include "GameObjectBase.h"
#include "GuiModelSlots.h"
#include "InlMsg.h"
#include "ServerObjectMgr.h"
#include "SpecObjectCalls.h"
#include "SystemMessageSink.h"

namespace {

// Shows items on a GUI model dressed from a copy of the player's record, so that trying them on
// leaves the player's own record alone. TryOn creates the model on first use, checks the item's
// school and sex limits, then branches by item type to the equipment, talisman or mount fitting.
// m_nModelId names the model, with 0 for none, and m_nLastFitting remembers the kind shown last,
// so that going back to equipment can undo the ride state. ResetFitting dresses the model from the
// player's record again.
constexpr uint32_t kMessageWrongSchool = 112;
constexpr uint32_t kMessageWrongSex = 165;

// The record word that shows the equipment of an equip slot; -1 for a slot
// without one.
uint32_t* DisplayItemOfSlot(CHAR_DATA& record, int32_t equipSlot)
{
    // Slots and array positions do not run in step: slot 1 is element 0, slot 2 is element 2 and
    // slot 7 is element 8. The pointer leads into the record passed in, so it lasts only as long
    // as that record. An unmapped slot such as 6 gives null.
    CharDataBlockC& look = record.stLook;
    switch (equipSlot) {
    case 0: return &look.nWeaponItemId;     // word 251
    case 1: return &look.dwEquipItems[0];   // word 252
    case 2: return &look.dwEquipItems[2];   // word 254
    case 3: return &look.dwEquipItems[3];   // word 255
    case 4: return &look.dwEquipItems[4];   // word 256
    case 5: return &look.dwEquipItems[5];   // word 257
    case 7: return &look.dwEquipItems[8];   // word 260
    case 8: return &look.dwEquipItems[9];   // word 261
    case 19: return &look.dwEquipItems[CharDataBlockC::kFashionItem];
    default: return nullptr;
    }
}

bool SchoolAllows(int32_t required, uint32_t school)
{
    // A requirement of 1 admits every school; otherwise it is a bit mask with one bit per school.
    // With 12, schools 2 and 3 pass and school 1 does not. The & 31 keeps the shift below 32,
    // beyond which it would be undefined.
    return required == 1 || (uint32_t(required) >> (school & 31)) & 1;
}

bool SexAllows(int32_t required, uint32_t sex)
{
    // 3 admits both; any other value must match exactly, so 2 admits only sex 2.
    return required == 3 || uint32_t(required) == sex;
}

} // namespace

std::span<const SpecRoute> CMallFittingSpec::Routes()
{
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_REMOVE_MALL_FIT_FX, &CMallFittingSpec::OnRemoveFitFx),
    };
    return kRoutes;
}

CMallFittingSpec::CMallFittingSpec()
{
    RegisterRoutes(Routes());
}

int CMallFittingSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    if (eventId == INLMSG_REMOVE_MALL_FIT_FX)
        return RouteRequest(Routes(), eventId, reader);
    return 1;
}

void CMallFittingSpec::Reset()
{
    // With the id at 0, the next TryOn creates a model again, and until then ResetFitting has
    // nothing to work on.
    m_nModelId = 0;
    m_nLastFitting = kFitEquipment;
}

void CMallFittingSpec::Clear()
{
    Reset();
}

int CMallFittingSpec::OnRemoveFitFx(IMessageReader*)
{
    // Having no model counts as done and gives 1, while an id that no longer leads to a model
    // gives 0.
    if (!m_nModelId)
        return 1;
    CGameObjectBase* model = SpecObjectCalls().FindGuiModel(m_nModelId);
    if (!model)
        return 0;
    SpecObjectCalls().SetRideModel(model, 0);
    return 1;
}

bool CMallFittingSpec::CreateFittingModel()
{
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!player)
        return false;
    CHAR_DATA copy = *player;
    copy.stLook.nFashionShown = 1;
    const uint64_t id = GetGuiModelId(kModelSlot);
    CGameObjectBase* model =
        SpecObjectCalls().CreateGuiModel(id, copy.GetCharId(), copy, kModelSlot, kModelViewMode);
    if (!model)
        return false;
    // Stored only after the creation worked: a failed attempt leaves 0, so the next TryOn tries
    // again.
    m_nModelId = id;
    // A new model shows the player as he is (riding, perhaps): the first
    // fitting of any kind switches its state.
    m_nLastFitting = kFitNone;
    CClientNotify(INLMSG_S2C_GUI_FITTINGVIEW).Object(model->GetHandle()).Send(0);
    return true;
}

int CMallFittingSpec::TryOn(uint32_t templateId)
{
    if (!m_nModelId && !CreateFittingModel())
        return 0;
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
    CGameObjectBase* model = SpecObjectCalls().FindGuiModel(m_nModelId);
    const CHAR_DATA* shown = SpecObjectCalls().GetGuiModelCharData(m_nModelId);
    // The model is created before the item is checked, so an unknown item gives 0 but leaves the
    // new model in place.
    if (!item || !model || !shown)
        return 0;
    // Starts from the model's current record, not the player's, so that pieces tried on one after
    // another can add up.
    CHAR_DATA copy = *shown;
    copy.stLook.nFashionShown = 1;
    if (!SchoolAllows(item->iReqRace, copy.nRace)) {
        ShowSystemMessage(kMessageWrongSchool);
        return 0;
    }
    if (!SexAllows(item->iReqSex, copy.nSex)) {
        ShowSystemMessage(kMessageWrongSex);
        return 0;
    }
    switch (item->nItemType) {
    case kFitEquipment:
        return FitEquipment(templateId, *item, model, copy);
    case kFitTalisman:
        return FitTalisman(templateId, *item, model);
    case kFitMount:
        return FitMount(*item, model);
    default:
        return 1;
    }
}

int CMallFittingSpec::FitEquipment(uint32_t templateId, const ItemTemplate& item, CGameObjectBase* model,
                                   CHAR_DATA& copy)
{
    int result = 1;
    // Coming from a talisman, a mount or a new model, the ride model is cleared and looping is
    // switched on. The result tells the two cases apart: a coat after a mount gives 2, a second
    // coat gives 1.
    if (m_nLastFitting != kFitEquipment) {
        SpecObjectCalls().SetRideModel(model, 0);
        SpecObjectCalls().SetAnimationLooping(model, true);
        result = 2;
    }
    uint32_t* shown = DisplayItemOfSlot(copy, item.iEquipSlot);
    if (shown && templateId != 0)
        *shown = templateId;
    SpecObjectCalls().UpdateGuiModel(m_nModelId, copy.GetCharId(), copy);
    m_nLastFitting = kFitEquipment;
    return result;
}

int CMallFittingSpec::FitTalisman(uint32_t templateId, const ItemTemplate& item, CGameObjectBase* model)
{
    // An appraised talisman shows nothing of its own.
    if (item.iJudgeFee != 0)
        return 1;
    const ItemTemplate* again = g_pDataTemplate->GetItemTemplate(templateId);
    if (!again)
        return 1;
    SpecObjectCalls().SetRideModel(model, uint32_t(again->iAttachId));
    SpecObjectCalls().SetAnimationLooping(model, false);
    m_nLastFitting = kFitTalisman;
    return 2;
}

int CMallFittingSpec::FitMount(const ItemTemplate& item, CGameObjectBase* model)
{
    // The item's iSpellObtain leads to a buff, and the buff's iModelId to the record that holds
    // the ride model. If either is missing, the result is 1 and the model stays as it was.
    // g_pDataTemplate needs no check because TryOn has already found the item through it.
    const BuffTemplate* buff = g_pDataTemplate->GetBuffTemplate(uint32_t(item.iSpellObtain));
    const BuffPresent* present = buff ? g_pDataTemplate->GetBuffPresent(uint32_t(buff->iModelId)) : nullptr;
    if (!present)
        return 1;
    SpecObjectCalls().SetRideModel(model, present->nModelId);
    SpecObjectCalls().SetAnimationLooping(model, true);
    m_nLastFitting = kFitMount;
    return 2;
}

int CMallFittingSpec::ResetFitting()
{
    if (!m_nModelId)
        return 0;
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!player)
        return 0;
    CHAR_DATA copy = *player;
    copy.stLook.nFashionShown = 1;
    // Only the record is replaced. The ride model and m_nLastFitting stay, so the next equipment
    // fitting still knows whether a mount has to be cleared.
    return SpecObjectCalls().UpdateGuiModel(m_nModelId, copy.GetCharId(), copy);
}
