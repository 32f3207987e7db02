/*
 * Runs the NPC models shown in windows. The constructor makes a look component and an animator,
 * the initial update attaches both to the object, and each later update advances the animator and
 * asks for the next one. Object messages refresh the look or play an animation key. The partner
 * variant adds a single effect chosen by the mood of its owner's partner, which it reads through
 * the shared hooks.
 */
#include "GuiNpc.h"

#include "ActionNames.h"
#include "Animator.h"
#include "EngineInterfaces.h"
#include "GameBase.h"
#include "NpcComponents.h"
#include "ServerUtilities.h"
#include "iltmessage.h"
#include "iltserver.h"

namespace {

GuiNpcSpecHooks g_GuiNpcHooks;

constexpr uint32_t kActionCodeFollowUp = 3;

} // namespace

void SetGuiNpcSpecHooks(const GuiNpcSpecHooks& hooks)
{
    g_GuiNpcHooks = hooks;
}

const GuiNpcSpecHooks& GetGuiNpcSpecHooks()
{
    return g_GuiNpcHooks;
}

CGuiNpc::CGuiNpc() : m_pNpcComponent(new CGuiNpcComponent()), m_pAnimator(new CNpcAnimator())
{
    m_pComponent = m_pNpcComponent;
}

CGuiNpc::~CGuiNpc()
{
    // m_pComponent is a second pointer to m_pNpcComponent: the component is notified through it
    // while still alive, then deleted once through the other.
    if (m_pComponent)
        m_pComponent->NotifyOwnerChanged();
    m_pComponent = nullptr;
    delete m_pNpcComponent;
    m_pNpcComponent = nullptr;
    delete m_pAnimator;
    m_pAnimator = nullptr;
}

IAnimator* CGuiNpc::GetAnimator() const
{
    return m_pAnimator;
}

uint32_t CGuiNpc::OnObjectInitialUpdate(float)
{
    // No buff handler to attach: the base step has nothing to do here.
    if (m_pComponent)
        m_pComponent->Attach(this);
    m_pAnimator->Attach(this);
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, 0.0f);
    return 1;
}

uint32_t CGuiNpc::OnObjectUpdate()
{
    m_pAnimator->Update();
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, kUpdateDelay);
    return 1;
}

int32_t CGuiNpc::PlayAnimationKeys(const std::vector<AnimationKeyRecord>& keys)
{
    // An empty list leaves the animator as it is and still returns 1.
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i == 0)
            m_pAnimator->PlayKey(keys[0], 0);
        else
            m_pAnimator->PlayKeys(&keys[i], 1);
    }
    return 1;
}

int32_t CGuiNpc::OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message)
{
    switch (messageId) {
    case kMessageRefresh:
        if (m_pComponent)
            m_pComponent->Refresh();
        return 1;
    case kMessagePlayKey: {
        if (!message)
            return 1;
        // ObjectMessageFn has already read the id, so the next four words are the key, in this
        // fixed order. The follow-up keys go behind it: with two of them the list has three
        // entries, and the key from the message restarts the animator.
        std::vector<AnimationKeyRecord> keys(1);
        AnimationKeyRecord& key = keys[0];
        key.nMode = uint32_t(message->ReadBits(32));
        key.nFirstName = uint32_t(message->ReadBits(32));
        key.nSecondName = uint32_t(message->ReadBits(32));
        key.nValue = int32_t(message->ReadBits(32));
        const std::vector<AnimationKeyRecord> followUp = GetActionKeys(kActionCodeFollowUp);
        keys.insert(keys.end(), followUp.begin(), followUp.end());
        return PlayAnimationKeys(keys);
    }
    default:
        return CGameObjectBase::OnObjectMessageId(messageId, sender, message);
    }
}

// --- partners ---------------------------------------------------------------------

void CGuiNpcPartner::SetVisible(bool visible)
{
    CGuiNpc::SetVisible(visible);
    if (visible)
        RefreshPartnerEffect();
}

int32_t CGuiNpcPartner::OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message)
{
    const int32_t result = CGuiNpc::OnObjectMessageId(messageId, sender, message);
    // The base class has refreshed the look by now; for this message its result gives way to that
    // of the effect.
    if (messageId == kMessageRefresh)
        return RefreshPartnerEffect();
    return result;
}

int32_t CGuiNpcPartner::RefreshPartnerEffect()
{
    int32_t mood = 0, badState = 0;
    // Without a bound hook or a partner record the effect already playing is left alone.
    if (!g_GuiNpcHooks.pGetPartnerMood || !g_GuiNpcHooks.pGetPartnerMood(GetOwnerId(), mood, badState))
        return 0;
    // A null name means that this mood has no effect, so the current one ends.
    if (const char* name = GetPartnerMoodEffectName(mood, badState))
        SetPartnerEffect(name);
    else
        StopPartnerEffect();
    return 1;
}

void CGuiNpcPartner::SetPartnerEffect(const std::string& name)
{
    // Returning here keeps a running loop from being restarted by each refresh.
    if (name == m_PartnerEffect)
        return;
    StopPartnerEffect();
    PlayClientFXSimple(name.c_str(), m_hObject, nullptr, 1);
    m_PartnerEffect = name;
}

void CGuiNpcPartner::StopPartnerEffect()
{
    if (m_PartnerEffect.empty())
        return;
    SendObjectFxMessage(m_PartnerEffect.c_str(), m_hObject, nullptr, 1);
    m_PartnerEffect.clear();
}
