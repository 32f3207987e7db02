/*
 * Runs the character models shown in windows. One of three components is current at a time: the
 * plain appearance, a transform or a fashion model. While a transform is current, fashion changes
 * are only noted and weapon changes reported by field are skipped. RefreshAppearance works from
 * the whole character record held by the object manager, while OnCharDataChanged passes on one
 * changed word at a time. The parts are made in the constructor and attached in the initial
 * update.
 */
#include "GuiPlayer.h"

#include <vector>

#include "AppearanceTables.h"
#include "BuffHandlers.h"
#include "CharData.h"
#include "Component.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "Player.h"
#include "PlayerComponent.h"
#include "PlayerWeapon.h"
#include "ServerObjectMgr.h"
#include "TransformComponent.h"
#include "iltcommon.h"
#include "iltserver.h"
#include "kyvwin.h"

namespace {

// The character record's look fields whose change the window model takes
// up, by the words that report them.
constexpr uint32_t kFieldEquipFirst = CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook));
constexpr uint32_t kFieldWeapon = CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.nWeaponItemId));
// Adds the index of the fashion item within dwEquipItems to the word where that array starts.
constexpr uint32_t kFieldFashionItem =
    uint32_t(CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.dwEquipItems)) + CharDataBlockC::kFashionItem);
constexpr uint32_t kFieldAttachments = CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.nAttachmentState));
constexpr uint32_t kFieldFashionShown = CHAR_DATA::WordOf(offsetof(CHAR_DATA, stLook.nFashionShown));
// Upper end of the range that OnCharDataChanged lets through; a look field placed behind this one
// would be ignored until the bound moves.
constexpr uint32_t kFieldEquipLast = kFieldFashionShown;
constexpr uint32_t kSexFemale = 2;
// User flag of the child models of a window model.
constexpr uint32_t kFlagsUser = 2;
constexpr uint32_t kUserGuiModel = 0x2000;

// Turns milliseconds into seconds: 1500 becomes 1.5.
float NowSeconds()
{
    return float(timeGetTime()) * 0.001f;
}

// Returns 0 without a data table or item record, which ApplyFashion takes as no fashion.
uint32_t FashionAttachId(uint32_t itemId)
{
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(itemId) : nullptr;
    return item ? uint32_t(item->iAttachId) : 0;
}

} // namespace

CGuiPlayer::CGuiPlayer()
    : m_pAppearance(new CGuiPlayerComponent()), m_pTransform(new CTransformComponent()),
      m_pFashion(new CTransformComponent()), m_pWeapon(new CPlayerWeapon()), m_fLastRefresh(NowSeconds())
{
    // Transform and fashion share one class, so the component type tells them apart.
    m_pFashion->SetComponentType(kTransformComponentAlt);
    SetBuffHandler(new CPlayerBuff());
    m_pComponent = m_pAppearance;
}

CGuiPlayer::~CGuiPlayer()
{
    // The current component is one of the three deleted below, so it is notified first, while it
    // still exists. The buff handler is not deleted here because the IBattleObj destructor does
    // that.
    if (m_pComponent)
        m_pComponent->NotifyOwnerChanged();
    m_pComponent = nullptr;
    delete m_pAppearance;
    delete m_pTransform;
    delete m_pFashion;
    delete m_pWeapon;
    m_pAppearance = nullptr;
    m_pTransform = m_pFashion = nullptr;
    m_pWeapon = nullptr;
}

IComponent* CGuiPlayer::GetAppearanceComponent() const
{
    return m_pAppearance;
}

void CGuiPlayer::SwitchTo(IComponent* next)
{
    SwitchComponent(this, m_pComponent, next);
}

bool CGuiPlayer::IsTransformCurrent() const
{
    return m_pComponent == m_pTransform;
}

// The record belongs to the manager. It is null when there is no manager or no record for this id,
// so callers must check it.
const CHAR_DATA* CGuiPlayer::GetRecord()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetGuiPlayerCharData(m_nObjectId) : nullptr;
}

uint32_t CGuiPlayer::OnObjectInitialUpdate(float parameter)
{
    // The base step attaches the buff handler made in the constructor.
    CGameObjectBase::OnObjectInitialUpdate(parameter);
    m_pAppearance->Attach(this);
    m_pTransform->Attach(this);
    m_pFashion->Attach(this);
    m_pWeapon->Attach(this);
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, kFirstUpdateDelay);
    return 1;
}

uint32_t CGuiPlayer::OnUpdate()
{
    // A window model has no buff effects and no view metrics.
    const float now = NowSeconds();
    // Updates may come more often than the look needs rebuilding, so the work waits until
    // kRefreshInterval has passed since the last run, counted at first from construction.
    if (now - m_fLastRefresh >= kRefreshInterval) {
        if (m_pComponent)
            m_pComponent->Build();
        m_pWeapon->Update();
        MarkAttachments();
        m_fLastRefresh = now;
    }
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, kUpdateDelay);
    return 1;
}

bool CGuiPlayer::IsFemale()
{
    const CHAR_DATA* record = GetRecord();
    return record && record->nSex == kSexFemale;
}

int32_t CGuiPlayer::OnObjectMessageId(uint32_t messageId, HOBJECT, IMessageReader*)
{
    if (messageId == kMessageRefresh)
        RefreshAppearance();
    return 1;
}

// Id 0 goes back to the plain appearance, with a refresh only if another component was current.
// Any other id makes the transform current and shows that model, unless the transform already has
// the id.
void CGuiPlayer::SetTransformModel(uint32_t modelId)
{
    if (modelId == 0) {
        if (!m_pComponent || m_pComponent->GetComponentType() != kGuiPlayerComponent) {
            SwitchTo(m_pAppearance);
            m_pAppearance->Refresh();
        }
        return;
    }
    if (modelId == m_pTransform->GetModelId())
        return;
    // With the transform already current there is no component to switch to, so it is just
    // notified before its model changes.
    if (IsTransformCurrent())
        m_pTransform->NotifyOwnerChanged();
    else
        SwitchTo(m_pTransform);
    // The id must be set before the refresh, which would otherwise work with the former model.
    m_pTransform->SetModelId(modelId);
    if (m_pComponent)
        m_pComponent->Refresh();
}

void CGuiPlayer::SetFashionModel(uint32_t attachmentId)
{
    if (!m_pFashion)
        return;
    SwitchTo(m_pFashion);
    m_pFashion->SetModelId(attachmentId);
    m_pFashion->Refresh();
}

// False means that a fashion was asked for but cannot be shown; the plain appearance has then been
// restored already. Id 0 asks for no fashion and counts as success.
bool CGuiPlayer::ApplyFashion(uint32_t attachmentId)
{
    // A transform hides the fashion; it shows when the transform ends.
    if (IsTransformCurrent()) {
        m_pFashion->SetModelId(attachmentId);
        return true;
    }
    if (attachmentId) {
        if (CanShowFashion(attachmentId)) {
            SetFashionModel(attachmentId);
            return true;
        }
        SwitchTo(m_pAppearance);
        m_pAppearance->Refresh();
        return false;
    }
    // Nothing is refreshed when the plain appearance is already current.
    if (m_pComponent != m_pAppearance) {
        SwitchTo(m_pAppearance);
        m_pAppearance->Refresh();
    }
    return true;
}

void CGuiPlayer::RefreshAppearance()
{
    const CHAR_DATA* found = GetRecord();
    if (!found)
        return;
    // A copy: the steps below may replace the manager's record.
    const CHAR_DATA record = *found;
    // The weapon is set first because the fashion branch below may return early.
    m_pWeapon->SetWeapon(record.stLook.nWeaponItemId);
    const uint32_t fashionItem = record.stLook.GetFashionItemId();
    if (fashionItem && record.stLook.nFashionShown && ApplyFashion(FashionAttachId(fashionItem)))
        return;
    SwitchTo(m_pAppearance);
    m_pAppearance->Refresh();
}

// Words outside the look fields are ignored. For the others, the old and new values are read from
// the two records by the same word number.
void CGuiPlayer::OnCharDataChanged(const CHAR_DATA& before, const CHAR_DATA& after, uint32_t field)
{
    if (field < kFieldEquipFirst || field > kFieldEquipLast)
        return;
    OnCharDataField(before, after, GetCharParamValue(before, int32_t(field)),
                    GetCharParamValue(after, int32_t(field)), field);
}

void CGuiPlayer::OnCharDataField(const CHAR_DATA& before, const CHAR_DATA& after, int32_t oldValue,
                                 int32_t newValue, uint32_t field)
{
    switch (field) {
    case kFieldWeapon:
        // A transformed model leaves its weapon as it is; otherwise the old weapon is cleared
        // before the new item is set.
        if (!IsTransformCurrent()) {
            m_pWeapon->ClearWeapon();
            m_pWeapon->SetWeapon(uint32_t(newValue));
        }
        return;
    case kFieldFashionItem: {
        const uint32_t attachmentId = FashionAttachId(uint32_t(newValue));
        // The new item comes from the changed word and the shown flag from the record. A new item
        // with the flag at 0 gives ApplyFashion(0), so the fashion stays off.
        ApplyFashion(after.stLook.nFashionShown ? attachmentId : 0);
        return;
    }
    case kFieldAttachments:
        if (!IsTransformCurrent())
            m_pWeapon->RefreshAttachments();
        return;
    case kFieldFashionShown:
        // The reverse of the item case: here the changed word is the flag, and the item comes from
        // the record.
        ApplyFashion(newValue ? FashionAttachId(after.stLook.GetFashionItemId()) : 0);
        return;
    default:
        // The remaining look words reach the appearance only while it is the current component.
        if (m_pComponent == m_pAppearance)
            m_pAppearance->OnCharParamChanged(before, after, oldValue, newValue, int32_t(field));
        return;
    }
}

// Sets the window model bit on the engine objects of all attachments found for this owner. It runs
// again at each refresh, so attachments made since the last one are marked too; an id whose object
// is not found is skipped.
void CGuiPlayer::MarkAttachments()
{
    std::vector<uint64_t> ids;
    if (!g_pServerObjectMgr || !g_pLTCommon || !g_pServerObjectMgr->FindAttachmentsOfOwner(ids, m_nObjectId))
        return;
    for (uint64_t id : ids)
        if (CGameObjectBase* attachment = g_pServerObjectMgr->FindAttachment(id))
            g_pLTCommon->SetObjectFlags(attachment->GetHandle(), kFlagsUser, kUserGuiModel, kUserGuiModel);
}
