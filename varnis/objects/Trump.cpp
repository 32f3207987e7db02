/*
 * Moves a talisman along with its owner and keeps its look in step with the item that owner wears.
 * Updates form a chain: the first is requested at creation, and each later one by the update
 * before it, often while the object is visible and rarely while hidden. A visible update first
 * steers the object towards the owner's socket, then works out grade and attribute from the item's
 * data. The last applied pair is remembered, so effects, scale and render style change only when
 * that pair does, and the old look is removed before the new one is set.
 */
#include "Trump.h"

#include <cmath>
#include <cstring>

#include "CharData.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "iltcommon.h"
#include "iltphysics.h"
#include "iltserver.h"

namespace {

constexpr const char* kGlowEffect = "test_fabao_005";
constexpr const char* kTrumpSocket = "talisman";
constexpr uint32_t kRenderStyleFile = 2;
constexpr uint32_t kFlagVisible = 0x1;
constexpr float kVisibleUpdate = 0.06f;
constexpr float kHiddenUpdate = 1.0f;
constexpr float kFirstUpdate = 0.001f;

// Not owned here: whoever sets the source must keep it alive until it is replaced or set to null.
ITrumpInfoSource* g_pTrumpInfoSource = nullptr;

// A name field of a data record, which need not be terminated in its field.
template <size_t N>
std::string FieldText(const char (&field)[N])
{
    // strnlen stops at the field's end, so a name that fills the whole field is not read past it.
    return std::string(field, strnlen(field, N));
}

struct FacadeNames {
    std::string effect;
    std::string renderStyle;
};

// The effect and render style a facade gives an attribute index 0 to 4.
FacadeNames FacadeFor(const TrumpFacade& facade, int32_t attribute)
{
    switch (attribute) {
    case 0: return {FieldText(facade.szPHYATKFx), FieldText(facade.szPHYATKRs)};
    case 1: return {FieldText(facade.szMAGATKFx), FieldText(facade.szMAGATKRs)};
    case 2: return {FieldText(facade.szPHYDEFFx), FieldText(facade.szPHYDEFRs)};
    case 3: return {FieldText(facade.szMAGDEFFx), FieldText(facade.szMAGDEFRs)};
    case 4: return {FieldText(facade.szHPFx), FieldText(facade.szHPRs)};
    // An attribute outside 0 to 4, such as -1 for none, gives empty names, which ApplyLook and
    // ClearLook skip.
    default: return {};
    }
}

const TrumpFacade* FacadeOfGrade(int32_t grade)
{
    return g_pDataTemplate ? g_pDataTemplate->GetTrumpFacade(uint32_t(grade)) : nullptr;
}

void SetRenderStyle(HOBJECT object, const std::string& style)
{
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFile(object, kRenderStyleFile, 0, style.c_str());
}

} // namespace

void SetTrumpInfoSource(ITrumpInfoSource* source)
{
    g_pTrumpInfoSource = source;
}

ITrumpInfoSource* GetTrumpInfoSource()
{
    return g_pTrumpInfoSource;
}

// Each aptitude becomes a factor of 0.8 plus 0.0002 per point, so 1000 is neutral, and the
// logarithm of their product sets the grade. Five aptitudes of 2000 give 1.2 to the fifth power,
// about 2.488; its logarithm 0.912 gives raw about -6.51, cut to -6, hence grade 7. Five of 1000
// give raw 0 and grade 1.
int32_t ComputeTrumpGrade(const int32_t (&aptitudes)[ITrumpInfoSource::kAptitudeCount])
{
    // Single-precision constants, carried out in extended precision.
    long double product = 1.0L;
    for (int32_t aptitude : aptitudes)
        product *= (long double)aptitude * (long double)0.0002f + (long double)0.8f;
    const long double raw = std::log(product) * (long double)35.714283f * (long double)-0.2f;
    // A negative product has no logarithm and gives NaN, which counts as the lowest grade.
    if (std::isnan(raw))
        return 1;
    // These two limits also catch an infinite value, as from a product of zero, before the cast to
    // int32_t, which would be undefined for it.
    if (raw >= 8.0L)
        return 1;
    if (raw <= -8.0L)
        return 9;
    // The cast cuts towards zero, so raw -0.9 still gives grade 1 and -1.0 gives 2. Positive raw
    // values give less than 1 and are raised to 1.
    const int32_t grade = 1 - int32_t(raw);
    return grade < 1 ? 1 : grade > 9 ? 9 : grade;
}

int32_t LowestAttributeBit(int32_t mask)
{
    // Mask 12 has bits 2 and 3 set and gives 2; mask 32 has only bit 5 and gives -1.
    for (int32_t bit = 0; bit < 5; ++bit)
        if (mask & (1 << bit))
            return bit;
    return -1;
}

uint32_t CTrump::OnObjectInitialUpdate(float)
{
    // Starts the update chain; from then on OnUpdate requests its own next call.
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, kFirstUpdate);
    return 1;
}

uint32_t CTrump::OnUpdate()
{
    CPlayer* owner = g_pServerObjectMgr ? g_pServerObjectMgr->GetAnyPlayer(m_nOwnerId) : nullptr;
    if (!owner)
        return 1;
    // The flags stay 0 if they cannot be read, so the object is then treated as hidden and only
    // looks again after a second.
    uint32_t flags = 0;
    if (g_pLTCommon)
        g_pLTCommon->GetObjectFlags(m_hObject, 0, &flags);
    float delay = kHiddenUpdate;
    if (flags & kFlagVisible) {
        FollowOwner(owner);
        UpdateLook();
        delay = kVisibleUpdate;
    }
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, delay);
    return 1;
}

void CTrump::SetGlow(int32_t state)
{
    m_nGlow = state;
    // Any state other than kGlowOn takes the other branch, which uses the same call as ClearLook
    // does for an effect it drops.
    if (state == kGlowOn)
        PlayClientFXSimple(kGlowEffect, m_hObject, nullptr, 1);
    else
        SendObjectFxMessage(kGlowEffect, m_hObject, nullptr, 1);
}

void CTrump::SetScaleFactor(float factor)
{
    m_fScaleFactor = factor;
    // The factor is applied to the base scale, not the current one, so repeated calls do not add
    // up: 0.5 set twice is still half size.
    const float scale = GetBaseScale() * factor;
    const LTVector scales(scale, scale, scale);
    if (g_pLTServer)
        g_pLTServer->SetObjectScale(m_hObject, &scales);
}

bool CTrump::GetSocketPosition(HOBJECT owner, LTVector& position)
{
    // The leading :: picks the free function; without it the name would resolve to this method.
    return ::GetSocketPosition(&position, owner, kTrumpSocket);
}

const ItemTemplate* CTrump::GetItemTemplate(uint64_t ownerId)
{
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetCharData(ownerId) : nullptr;
    // Item id 0 means no talisman is worn, and a missing character record is treated the same way.
    const uint32_t itemId = record ? record->stLook.GetTalismanItemId() : 0;
    if (itemId == 0 || !g_pDataTemplate)
        return nullptr;
    return g_pDataTemplate->GetItemTemplate(itemId);
}

void CTrump::FollowOwner(CPlayer* owner)
{
    LTVector position;
    GetPosition(position);
    LTVector socket;
    // Without the socket the talisman keeps both its place and its rotation for this update.
    if (!GetSocketPosition(owner->GetHandle(), socket))
        return;
    const LTVector offset(socket.x - position.x, socket.y - position.y, socket.z - position.z);
    const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // Beyond kJumpDistance the spring is bypassed and the talisman is put straight on the socket.
    if (distance > kJumpDistance) {
        SetPosition(socket);
    } else if (distance < kRestRadius) {
        const LTVector still;
        if (g_pLTPhysics)
            g_pLTPhysics->SetAcceleration(m_hObject, &still);
    } else if (g_pLTPhysics) {
        // The distance is at least kRestRadius here, so the division cannot be by zero.
        const float inverse = 1.0f / distance;
        const LTVector direction(offset.x * inverse, offset.y * inverse, offset.z * inverse);
        LTVector velocity;
        g_pLTPhysics->GetVelocity(m_hObject, &velocity);
        // The spring rests at m_fRestDistance, not at the socket. With the default values,
        // distance 37 gives (37 - 12) * 40 = 1000 towards the socket, while 11 gives -40, a push
        // away. Damping then subtracts ten times the velocity, which keeps the motion from
        // swinging on.
        const float pull = (distance - m_fRestDistance) * m_fStiffness;
        const LTVector acceleration(direction.x * pull - velocity.x * m_fDamping,
                                    direction.y * pull - velocity.y * m_fDamping,
                                    direction.z * pull - velocity.z * m_fDamping);
        g_pLTPhysics->SetAcceleration(m_hObject, &acceleration);
    }
    LTRotation rotation;
    owner->GetRotation(rotation);
    SetRotation(rotation);
}

bool CTrump::GetTrumpInfo(int32_t (&aptitudes)[ITrumpInfoSource::kAptitudeCount])
{
    if (!g_pTrumpInfoSource || !g_pServerObjectMgr)
        return false;
    // The main player's item is read from the own store; for others the player id must first be
    // turned into a character id through the character record.
    if (uint32_t(m_nOwnerId) == g_pServerObjectMgr->GetPlayerId())
        return g_pTrumpInfoSource->GetOwnTrumpInfo(kTrumpContainer, kTrumpSlot, aptitudes);
    const CHAR_DATA* record = g_pServerObjectMgr->GetCharData(m_nOwnerId);
    return record && g_pTrumpInfoSource->GetOtherTrumpInfo(record->GetCharId(), kTrumpContainer, kTrumpSlot, aptitudes);
}

void CTrump::UpdateLook()
{
    const ItemTemplate* item = GetItemTemplate(m_nOwnerId);
    if (!item)
        return;
    // Done before the aptitudes are read, so the item's own effect plays even when no talisman
    // record is available.
    if (item->iAttachId)
        PlaySpecialEffect(item->iAttachId);
    int32_t aptitudes[ITrumpInfoSource::kAptitudeCount] = {};
    if (!GetTrumpInfo(aptitudes))
        return;
    const TrumpTemplate* trump = g_pDataTemplate ? g_pDataTemplate->GetTrumpTemplate(item->nTemplateId) : nullptr;
    if (!trump)
        return;
    const int32_t grade = ComputeTrumpGrade(aptitudes);
    const int32_t attribute = LowestAttributeBit(trump->iMainCapacity);
    // Runs on each visible update, so without this test the effects would be restarted about every
    // 0.06 seconds.
    if (grade == m_nGrade && attribute == m_nAttribute)
        return;
    // The old look goes first: ClearLook resets scale and render style, and would undo the new
    // look if it ran after ApplyLook.
    ClearLook(m_nGrade, m_nAttribute);
    ApplyLook(grade, attribute);
    m_nGrade = grade;
    m_nAttribute = attribute;
}

void CTrump::PlaySpecialEffect(int32_t attachId)
{
    // A stored name means the effect was already started, so repeated calls from UpdateLook do not
    // start it again.
    if (!m_SpecialEffect.empty() || !g_pDataTemplate)
        return;
    const Attachment* attachment = g_pDataTemplate->GetAttachment(uint32_t(attachId));
    if (!attachment)
        return;
    const std::string effect = FieldText(attachment->szSpecialFx);
    if (effect.empty())
        return;
    PlayClientFXSimple(effect.c_str(), m_hObject, nullptr, 1);
    m_SpecialEffect = effect;
}

void CTrump::ApplyLook(int32_t grade, int32_t attribute)
{
    const TrumpFacade* facade = FacadeOfGrade(grade);
    if (!facade)
        return;
    // The record holds the scale in percent: 150 becomes a factor of 1.5.
    SetScaleFactor(float(facade->nScale) * 0.01f);
    const FacadeNames names = FacadeFor(*facade, attribute);
    if (!names.effect.empty())
        PlayClientFXSimple(names.effect.c_str(), m_hObject, nullptr, 1);
    if (!names.renderStyle.empty())
        SetRenderStyle(m_hObject, names.renderStyle);
}

void CTrump::ClearLook(int32_t grade, int32_t attribute)
{
    // -1 is the starting value of both members, so the first ApplyLook has no earlier look to
    // remove.
    if (grade == -1 || attribute == -1)
        return;
    const TrumpFacade* facade = FacadeOfGrade(grade);
    if (!facade)
        return;
    SetScaleFactor(1.0f);
    const FacadeNames names = FacadeFor(*facade, attribute);
    if (!names.effect.empty())
        SendObjectFxMessage(names.effect.c_str(), m_hObject, nullptr, 1);
    // Without a style of its own the facade never replaced the render style, so there is nothing
    // to put back.
    if (names.renderStyle.empty())
        return;
    // The style put back comes from the attachment of the item worn now, looked up afresh rather
    // than remembered.
    const ItemTemplate* item = GetItemTemplate(m_nOwnerId);
    const Attachment* attachment =
        item && g_pDataTemplate ? g_pDataTemplate->GetAttachment(uint32_t(item->iAttachId)) : nullptr;
    if (attachment)
        SetRenderStyle(m_hObject, FieldText(attachment->szRenderStyle));
}
