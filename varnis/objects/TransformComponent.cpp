// The transform component: a shape model on the owner, its children and its
// looped effect.
#include "TransformComponent.h"

#include <string>
#include <vector>

#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "GameObjectBase.h"
#include "ServerUtilities.h"
#include "WorldPoints.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "iltserver.h"

namespace {

const Attachment* FindAttachmentRecord(uint32_t id)
{
    return g_pDataTemplate ? g_pDataTemplate->GetAttachment(id) : nullptr;
}

} // namespace

void CTransformComponent::Refresh()
{
    // Without an owner there is nothing to show the model on, and the requested id stays stored
    // for a later call.
    if (!m_pOwner)
        return;
    // Children are rebuilt only after a model change, while the buff render styles are reapplied
    // on each call, after ApplyModel may have set the attachment's own styles.
    if (ApplyModel(m_nRequestedModelId))
        RebuildChildren();
    ApplyBuffRenderStyles(this);
}

int32_t CTransformComponent::ApplyModel(uint32_t modelId)
{
    if (modelId == m_nAppliedModelId)
        return 0;
    const Attachment* attachment = FindAttachmentRecord(modelId);
    if (!attachment || !m_pOwner || !g_pLTCommon)
        return 0;
    ObjectCreateStruct create;
    InitCreateRecord(&create);
    if (g_pLTModel)
        g_pLTModel->ApplyModelRecord(m_hOwner, &create);
    FillCreateInfoFromAttachment(&create, *attachment);
    const LTRESULT set = g_pLTCommon->SetObjectFilenames(m_hOwner, &create);
    // The style names are copied out because the create record is released before they are handed
    // to the owner.
    const std::string styles[2] = {create.m_RenderStyleNames[0], create.m_RenderStyleNames[1]};
    ReleaseCreateRecord(&create);
    // A failed change leaves the applied id as it was, so the next Refresh tries the same model
    // again.
    if (set != LT_OK)
        return 0;
    m_pOwner->RefreshStateAnimation();
    m_pOwner->SetRequestedRenderStyles(styles[0].c_str(), styles[1].c_str());
    // The dimensions belong to the animation now playing, so they are read after
    // RefreshStateAnimation.
    LTVector dims(0.0f, 0.0f, 0.0f);
    if (g_pLTServer)
        g_pLTCommon->GetModelAnimUserDims(m_hOwner, &dims, g_pLTServer->GetObjectAnimation(m_hOwner));
    if (g_pLTPhysics)
        g_pLTPhysics->SetObjectDims(m_hOwner, &dims, 0);
    // The new box can differ in height, so an owner that is not flying is set on the ground again
    // with the new dimensions.
    if (!IsOwnerFlying(m_pOwner)) {
        LTVector position;
        m_pOwner->GetPosition(position);
        MoveObjectToGround(m_hOwner, position, dims);
    }
    uint32_t pieces = 0;
    if (g_pLTModel && g_pLTModel->GetPieceCount(m_hOwner, &pieces) == LT_OK)
        for (uint32_t piece = 0; piece < pieces; ++piece)
            g_pLTModel->SetPieceHidden(m_hOwner, piece, false);
    PlayClientFXSimple(RecordText(attachment->szSpecialFx).c_str(), m_hOwner, nullptr, 1);
    m_nAppliedModelId = modelId;
    return 1;
}

int32_t CTransformComponent::RebuildChildren()
{
    const Attachment* attachment = FindAttachmentRecord(m_nAppliedModelId);
    if (!attachment)
        return 0;
    std::set<uint32_t> wanted;
    ParseIdList(RecordText(attachment->szChildID).c_str(), wanted);
    // Ids are gathered first because erasing from m_Children while looping over it would
    // invalidate the iterator. With children {3, 5} and a wanted list {5, 8}, 3 is detached, then
    // 5 and 8 go to AttachChild.
    std::vector<uint32_t> unwanted;
    for (uint32_t id : m_Children)
        if (!wanted.count(id))
            unwanted.push_back(id);
    for (uint32_t id : unwanted) {
        DetachChild(m_hOwner, m_Children, id, false);
        m_Children.erase(id);
    }
    for (uint32_t id : wanted)
        AttachChild(m_pOwner, m_hOwner, m_Children, id);
    return 1;
}

void CTransformComponent::NotifyOwnerChanged()
{
    TComponentBase::NotifyOwnerChanged();
    // The effect name is found through the applied id, so this must run before the ids are cleared
    // below.
    if (const Attachment* attachment = FindAttachmentRecord(m_nAppliedModelId))
        SendObjectFxMessage(RecordText(attachment->szSpecialFx).c_str(), m_hOwner, nullptr, 1);
    for (uint32_t id : m_Children)
        DetachChild(m_hOwner, m_Children, id, false);
    // Clearing the applied id lets the same model be applied again later; otherwise ApplyModel
    // would take it as already shown and return 0.
    m_nRequestedModelId = 0;
    m_nAppliedModelId = 0;
    m_Children.clear();
}
