// The one client-side model that shows an attachment record (a talisman
// look in the synthesis window): reused for the next attachment instead of
// a new engine object each time.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

class CAttachmentModelCache {
public:
    static CAttachmentModelCache* GetInstance();
    static void DestroyInstance();

    // The object showing the attachment, or null (an unknown id while a
    // model exists leaves it as it was).
    HOBJECT GetModel(uint32_t attachmentId);
    // Removes the model's object; the record goes with the engine's report.
    void RemoveModel();
    void OnObjectRemoved(HOBJECT object);

    size_t GetRecordCount() const { return m_Records.size(); }

private:
    struct Record {
        int32_t bInUse = 1;
        HOBJECT hObject = nullptr;
        uint32_t nAttachmentId = 0;
    };
    HOBJECT CreateModel(uint32_t attachmentId);
    HOBJECT ChangeModel(Record& record, uint32_t attachmentId);

    std::vector<Record> m_Records;
};

// The client's single preview model of an attachment, made on first request
// and reused (remade for another id); and its removal from the engine.
inline HOBJECT GetPreviewModel(int32_t attachId)
{
    return CAttachmentModelCache::GetInstance()->GetModel(uint32_t(attachId));
}
inline void RemovePreviewModel()
{
    CAttachmentModelCache::GetInstance()->RemoveModel();
}
