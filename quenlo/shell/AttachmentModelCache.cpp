// The attachment preview model.
#include "AttachmentModelCache.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "ClientFXService.h"
#include "ClientInterfaces.h"
#include "ClientUtilities.h"
#include "DataTemplate.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "ltserverobj.h"

namespace {

// The cache lives in a function-local static, so it exists from the first call on, whatever order
// the program's globals are built in. GetInstance and DestroyInstance share it.
std::unique_ptr<CAttachmentModelCache>& Slot()
{
    static std::unique_ptr<CAttachmentModelCache> cache;
    return cache;
}

// An effect name of the record, at most 31 characters.
std::string EffectName(const Attachment& attachment)
{
    // The length is bounded by the field's size, so a name that fills the field without a
    // terminating zero is not read past its end.
    const size_t length = strnlen(attachment.szSpecialFx, sizeof(attachment.szSpecialFx));
    return std::string(attachment.szSpecialFx, std::min<size_t>(length, 31));
}

void StartEffect(const Attachment& attachment, HOBJECT object)
{
    const std::string name = EffectName(attachment);
    if (!name.empty())
        if (IClientFXService* effects = GetClientFXService())
            effects->PlayFx(name.c_str(), 1, object, LTVector(), LTRotation(0.0f, 0.0f, 0.0f, 1.0f));
}

} // namespace

CAttachmentModelCache* CAttachmentModelCache::GetInstance()
{
    std::unique_ptr<CAttachmentModelCache>& slot = Slot();
    if (!slot)
        slot = std::make_unique<CAttachmentModelCache>();
    return slot.get();
}

// Drops the cache with its record but leaves the engine object alone; RemoveModel has to run
// before this if the object should go too. The next GetInstance starts with an empty cache.
void CAttachmentModelCache::DestroyInstance()
{
    Slot().reset();
}

// m_Records holds one record at most, because one is added only while the list is empty. The same
// id answers the stored object, and another id changes that object in place.
HOBJECT CAttachmentModelCache::GetModel(uint32_t attachmentId)
{
    if (!m_Records.empty()) {
        Record& record = m_Records.front();
        if (record.nAttachmentId != attachmentId)
            return ChangeModel(record, attachmentId);
        return record.hObject;
    }
    HOBJECT object = CreateModel(attachmentId);
    m_Records.push_back({1, object, attachmentId});
    return object;
}

HOBJECT CAttachmentModelCache::CreateModel(uint32_t attachmentId)
{
    const Attachment* attachment = g_pDataTemplate ? g_pDataTemplate->GetAttachment(attachmentId) : nullptr;
    if (!attachment || !g_pLTClient)
        return nullptr;
    ObjectCreateStruct info{};
    info.m_ObjectType = 1;
    FillCreateInfoFromAttachment(&info, attachment);
    HOBJECT object = g_pLTClient->CreateObject(&info);
    if (object)
        StartEffect(*attachment, object);
    return object;
}

HOBJECT CAttachmentModelCache::ChangeModel(Record& record, uint32_t attachmentId)
{
    if (!g_pDataTemplate)
        return nullptr;
    // The old record is looked up through the id still stored, so nAttachmentId may be overwritten
    // only at the end.
    const Attachment* old = g_pDataTemplate->GetAttachment(record.nAttachmentId);
    const Attachment* next = g_pDataTemplate->GetAttachment(attachmentId);
    if (!next)
        return nullptr;
    ObjectCreateStruct info{};
    info.m_ObjectType = 1;
    FillCreateInfoFromAttachment(&info, next);
    if (record.hObject && g_pILTCommon)
        g_pILTCommon->SetObjectFilenames(record.hObject, &info);
    // The old effect goes before the new one starts, because the removal works by object and could
    // otherwise take the new effect along.
    if (old && !EffectName(*old).empty())
        if (IClientFXService* effects = GetClientFXService())
            effects->RemoveFxOfObject(record.hObject);
    if (record.hObject)
        StartEffect(*next, record.hObject);
    record.nAttachmentId = attachmentId;
    return record.hObject;
}

void CAttachmentModelCache::RemoveModel()
{
    if (!m_Records.empty() && m_Records.front().hObject && g_pLTClient)
        g_pLTClient->RemoveObject(m_Records.front().hObject);
}

void CAttachmentModelCache::OnObjectRemoved(HOBJECT object)
{
    // Matching is by handle, so a report about some other object leaves the record in place.
    std::erase_if(m_Records, [object](const Record& record) { return record.hObject == object; });
}
