/*
 * Drives an interactive scene model by polling: each update looks up its record and template
 * again, decides whether it can be operated, and switches the highlight when that answer changes.
 * Operating it either sends a request through the spec hooks or first walks the player into reach.
 * The model and contest effects are refreshed on call and remembered by name, because ending an
 * effect takes the name it was started with. The hooks are shared by the whole process, and an
 * unbound hook counts as a refusal.
 */
#include "ActiveModel.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "AnimationKeyFactory.h"
#include "AnimationKeys.h"
#include "CharRecords.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "FrameUtil.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "ServerPlayer.h"
#include "ServerUtilities.h"
#include "iltmessage.h"
#include "iltmodel.h"
#include "iltserver.h"

namespace {

ActiveModelSpecHooks g_ActiveModelHooks;

constexpr size_t kContestNameSize = 256;
constexpr int32_t kContestModeOpen = 2;
constexpr uint32_t kReachMargin = 100;

// The marker formats of the contest states 0 to 4.
const char* ContestFormat(int32_t state)
{
    // States 0 and 1 share the first marker, so the suffix runs one behind the state from 1 on:
    // state 3 gives "_02".
    static const char* const kFormats[] = {"%s_00", "%s_00", "%s_01", "%s_02", "%s_03"};
    return state >= 0 && state < 5 ? kFormats[state] : nullptr;
}

std::string AttachmentText(const char* field, size_t size)
{
    // The length is capped at the field's size, so a name that fills its array without a
    // terminator is not read past the end.
    return std::string(field, strnlen(field, size));
}

const Attachment* AttachmentOf(const ModelTemplate* model)
{
    return model && g_pDataTemplate ? g_pDataTemplate->GetAttachment(uint32_t(model->iAttachId)) : nullptr;
}

// Each of the six decimal digits of the check, highest first, asks one
// objective: 1 not done yet, 2 done, anything else no matter.
bool QuestAllows(uint32_t questId, int32_t check)
{
    uint32_t done[ActiveModelSpecHooks::kQuestObjectives] = {};
    // An unbound hook or a quest it cannot answer for refuses, whatever the check asks.
    if (!g_ActiveModelHooks.pGetQuestObjectives || !g_ActiveModelHooks.pGetQuestObjectives(questId, done))
        return false;
    int32_t rest = check;
    int32_t scale = 100000;
    for (int k = 0; k < ActiveModelSpecHooks::kQuestObjectives; ++k, scale /= 10) {
        // With check 120000 the first digit is 1 and leaves 20000, then scale 10000 gives 2:
        // objective 0 must be at 0 and objective 1 at exactly 1. The four zeros that follow ask
        // nothing.
        const int32_t digit = rest / scale;
        rest %= scale;
        if (digit == 1 && done[k] != 0)
            return false;
        if (digit == 2 && done[k] != 1)
            return false;
    }
    return true;
}

} // namespace

void SetActiveModelSpecHooks(const ActiveModelSpecHooks& hooks)
{
    // All four hooks are replaced together, so a member left null in the argument unbinds that
    // hook.
    g_ActiveModelHooks = hooks;
}

const ActiveModelSpecHooks& GetActiveModelSpecHooks()
{
    return g_ActiveModelHooks;
}

// The handler belongs to the factory and is only borrowed here, so the model must not delete it.
CActiveModelObject::CActiveModelObject()
    : m_pKeyHandler(CAnimationKeyFactory::GetInstance().Get(IAnimationKey::kActiveModel))
{
}

CActiveModelObject::~CActiveModelObject()
{
    StopModelEffect();
}

const ModelInfoEntry* CActiveModelObject::Record()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetActiveModelData(m_nObjectId) : nullptr;
}

const ModelTemplate* CActiveModelObject::Template()
{
    const ModelInfoEntry* record = Record();
    // The record's nValue3 is the template id. Null comes back when the record, the data manager
    // or the template is absent, and callers have to allow for it.
    return record && g_pDataTemplate ? g_pDataTemplate->GetModelTemplate(record->nValue3) : nullptr;
}

uint32_t CActiveModelObject::OnObjectInitialUpdate(float parameter)
{
    CGameObjectBase::OnObjectInitialUpdate(parameter);
    // Starts the polling that OnUpdate then keeps going by asking for its own next update.
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, kUpdateDelay);
    return 1;
}

uint32_t CActiveModelObject::OnUpdate()
{
    // Without its record the model stays idle until the manager removes it.
    if (!Record())
        return 1;
    const bool operable = IsOperable();
    // m_bHighlight remembers what was last sent, so the effect messages go out on a change of
    // state and not on every update.
    if (operable && !m_bHighlight) {
        PlayClientFXSimple(kHighlightEffect, m_hObject, nullptr, 1);
        m_bHighlight = 1;
    } else if (!operable && m_bHighlight) {
        SendObjectFxMessage(kHighlightEffect, m_hObject, nullptr, 1);
        m_bHighlight = 0;
    }
    // An update is scheduled for one time only, so it has to be asked for again here; the early
    // return above therefore ends the polling.
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, kUpdateDelay);
    return CGameObjectBase::OnUpdate();
}

uint32_t CActiveModelObject::OnModelStringKey(void* data, int32_t tracker)
{
    const auto* key = static_cast<const ModelStringKeyData*>(data);
    if (key && key->m_ppWords && key->m_nWords > 0 && key->m_ppWords[0] && key->m_ppWords[0][0])
        HandleModelStringKey(m_pKeyHandler, this, key, tracker);
    return 1;
}

int32_t CActiveModelObject::OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message)
{
    switch (messageId) {
    case kMessageOperate:
        Operate();
        return 1;
    // Answered as handled without any action, and so kept from the base class.
    case 104:
        return 1;
    case kMessageSetKey:
        PlayKeyFromMessage(message);
        return 1;
    default:
        return CGameObjectBase::OnObjectMessageId(messageId, sender, message);
    }
}

void CActiveModelObject::Operate()
{
    const ModelTemplate* model = Template();
    if (!model)
        return;
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
    // With no player object there is no distance to measure, so the request goes out directly.
    if (!player) {
        if (g_ActiveModelHooks.pRequestOperate)
            g_ActiveModelHooks.pRequestOperate(m_nObjectId);
        return;
    }
    // Kept unsigned: a distance below the margin reaches everywhere.
    const uint32_t reach = uint32_t(model->iOptDistance) - kReachMargin;
    LTVector own, at;
    GetPosition(own);
    player->GetPosition(at);
    const float dx = own.x - at.x, dy = own.y - at.y, dz = own.z - at.z;
    // An operate distance of 300 gives a reach of 200: at 199 the request is sent, at 200 the
    // player is made to walk, with the same reach passed on. No request is sent from the walking
    // branch.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < float(reach)) {
        if (g_ActiveModelHooks.pRequestOperate)
            g_ActiveModelHooks.pRequestOperate(m_nObjectId);
    } else if (auto* mainPlayer = dynamic_cast<CServerPlayer*>(player)) {
        mainPlayer->WalkToObject(m_nObjectId, own, reach);
    }
}

void CActiveModelObject::PlayKeyFromMessage(IMessageReader* message)
{
    if (!message || !g_pLTServer || !g_pLTModel)
        return;
    AnimationKeyRecord key;
    // The four words must be read in the order they were written; the second one, an interned name
    // id, picks the animation.
    key.nMode = message->ReadBits(32);
    key.nFirstName = message->ReadBits(32);
    key.nSecondName = message->ReadBits(32);
    key.nValue = int32_t(message->ReadBits(32));
    const char* name = GetInternedAnimationName(key.nFirstName);
    if (!name)
        return;
    const HMODELANIM animation = g_pLTServer->GetAnimationIndex(m_hObject, name);
    // A model without this animation keeps playing what it has.
    if (animation == INVALID_ANI)
        return;
    g_pLTModel->SetCurrentAnimation(m_hObject, MAIN_TRACKER, animation);
    g_pLTModel->SetTrackerLooping(m_hObject, MAIN_TRACKER, false);
}

void CActiveModelObject::RefreshSpecialFx()
{
    const Attachment* attachment = AttachmentOf(Template());
    if (!attachment)
        return;
    const std::string effect = AttachmentText(attachment->szSpecialFx, sizeof(attachment->szSpecialFx));
    // The same name means the effect is already running, and starting it again would double it. An
    // empty name leaves the old effect in place.
    if (effect.empty() || effect == m_ModelEffect)
        return;
    // Must come before m_ModelEffect is overwritten, since the stop message is built from the old
    // name.
    StopModelEffect();
    PlayClientFXSimple(effect.c_str(), m_hObject, nullptr, 1);
    m_ModelEffect = effect;
}

void CActiveModelObject::StopModelEffect()
{
    if (m_ModelEffect.empty())
        return;
    SendObjectFxMessage(m_ModelEffect.c_str(), m_hObject, nullptr, 1);
    m_ModelEffect.clear();
}

void CActiveModelObject::RefreshContestEffect()
{
    const ModelInfoEntry* record = Record();
    // nValue4 is the contest id, and 0 means the model belongs to no contest.
    if (!record || record->nValue4 == 0 || !g_ActiveModelHooks.pGetContestEntry)
        return;
    int32_t state = 0, mode = 0;
    if (!g_ActiveModelHooks.pGetContestEntry(record->nValue4, &state, &mode))
        return;
    const Attachment* attachment = AttachmentOf(Template());
    if (!attachment)
        return;
    const char* format = ContestFormat(state);
    if (!format)
        return;
    std::string base;
    const std::string model = AttachmentText(attachment->szModel, sizeof(attachment->szModel));
    GetFileBaseName(model.c_str(), base);
    // The old marker is ended only after every lookup has succeeded, so a failed refresh leaves it
    // showing.
    if (!m_ContestEffect.empty())
        SendObjectFxMessage(m_ContestEffect.c_str(), m_hObject, nullptr, 1);
    char name[kContestNameSize];
    // For a base name "gate" in state 2 this gives "gate_01"; longer results are cut to fit the
    // buffer.
    std::snprintf(name, sizeof(name), format, base.c_str());
    PlayClientFXSimple(name, m_hObject, nullptr, 1);
    m_ContestEffect = name;
}

bool CActiveModelObject::IsOperable()
{
    const ModelInfoEntry* record = Record();
    const ModelTemplate* model = Template();
    if (!record || !model || !model->isDefaultAccess)
        return false;
    // The first condition that applies decides alone: a linked quest hides the contest and the
    // spell, and a contest hides the spell. A model with none of them is open to operation.
    if (model->iLinkQuestId != 0)
        return QuestAllows(uint32_t(model->iLinkQuestId), model->iLinkQuestCheck);
    if (record->nValue4 != 0) {
        int32_t state = 0, mode = 0;
        return g_ActiveModelHooks.pGetContestEntry &&
               g_ActiveModelHooks.pGetContestEntry(record->nValue4, &state, &mode) && mode == kContestModeOpen;
    }
    if (model->nSpellId1 != 0)
        return g_ActiveModelHooks.pHasSpellNodeLevel &&
               g_ActiveModelHooks.pHasSpellNodeLevel(int32_t(model->nSpellId1), int32_t(model->nSpellId2));
    return true;
}
