// The attachment preview model: one object, reused.
#include <gtest/gtest.h>

#include <cstring>

#include "AttachmentModelCache.h"
#include "ShellTestSupport.h"

namespace shelltest {
namespace {

// Checks that previews of different attachments reuse one engine object, with effects started and
// stopped as the attachment changes. A fake template table stands behind the global data template
// pointer and serves two records, one without an effect name and one with. The tests ask for ids
// through the cache or the preview functions, then compare object handles, the recorded effects
// and the record count.
class AttachmentTemplates : public CFakeDataTemplate {
public:
    std::map<uint32_t, Attachment> m_Attachments;
    const Attachment* GetAttachment(uint32_t id) const override
    {
        auto it = m_Attachments.find(id);
        // Points into the map, whose nodes stay put when further records are added.
        return it == m_Attachments.end() ? nullptr : &it->second;
    }
};

class AttachmentModelCacheTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // Set after the base setup. The global borrows this member, which lives as long as the
        // fixture.
        g_pDataTemplate = &m_Attachments;
        Add(1, "Models\\a.ltb", "");
        Add(2, "Models\\b.ltb", "TalismanGlow");
    }
    void TearDown() override
    {
        // The singleton would otherwise carry its model over into the next test, so it goes before
        // the base fixture is torn down.
        CAttachmentModelCache::DestroyInstance();
        ClientTest::TearDown();
    }
    void Add(uint32_t id, const char* model, const char* effect)
    {
        Attachment record;
        std::memset(&record, 0, sizeof(record));
        record.nID = id;
        // With the record zeroed and one byte held back, a name that is too long is cut but still
        // terminated.
        std::strncpy(record.szModel, model, sizeof(record.szModel) - 1);
        std::strncpy(record.szSpecialFx, effect, sizeof(record.szSpecialFx) - 1);
        m_Attachments.m_Attachments[id] = record;
    }
    AttachmentTemplates m_Attachments;
};

TEST_F(AttachmentModelCacheTest, TwoAttachmentsShareOneObject)
{
    CAttachmentModelCache* cache = CAttachmentModelCache::GetInstance();
    HOBJECT first = cache->GetModel(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(m_Effects.m_Played.empty());
    HOBJECT second = cache->GetModel(2);
    EXPECT_EQ(second, first);
    // A reference, not a copy, so the later size check also sees effects started after this line.
    // Asking for id 2 again must not start a second one.
    const auto& started = m_Effects.m_Played;
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].strName, "TalismanGlow");
    EXPECT_EQ(started[0].nFlags, 1u);
    EXPECT_EQ(started[0].hParent, first);
    EXPECT_EQ(cache->GetModel(2), first);
    EXPECT_EQ(started.size(), 1u);

    // Back to an attachment without an effect: the old effect is stopped.
    EXPECT_EQ(cache->GetModel(1), first);
    EXPECT_EQ(m_Effects.m_Removed, (std::vector<HOBJECT>{first}));
    EXPECT_EQ(cache->GetRecordCount(), 1u);
}

TEST_F(AttachmentModelCacheTest, AnUnknownIdLeavesTheModelAndRemovalMakesANewOne)
{
    CAttachmentModelCache* cache = CAttachmentModelCache::GetInstance();
    HOBJECT first = cache->GetModel(1);
    // The failed lookup returns null, yet id 1 still gives the same handle afterwards, so the
    // current model was not dropped.
    EXPECT_EQ(cache->GetModel(99), nullptr);
    EXPECT_EQ(cache->GetModel(1), first);

    cache->RemoveModel();
    // The test reports the removal to the shell itself; the record count is checked after both
    // steps.
    GetLoadedClientShell()->OnObjectRemoved(first);
    EXPECT_EQ(cache->GetRecordCount(), 0u);
    HOBJECT again = cache->GetModel(2);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(cache->GetRecordCount(), 1u);
}

TEST_F(AttachmentModelCacheTest, ThePreviewModelIsTheCachedOne)
{
    HOBJECT preview = GetPreviewModel(2);
    ASSERT_NE(preview, nullptr);
    // Both routes must return the same handle, so the preview function may not create an object of
    // its own.
    EXPECT_EQ(CAttachmentModelCache::GetInstance()->GetModel(2), preview);
    EXPECT_EQ(GetPreviewModel(-1), nullptr); // no such attachment: the model stays
    RemovePreviewModel();
    GetLoadedClientShell()->OnObjectRemoved(preview);
    EXPECT_EQ(CAttachmentModelCache::GetInstance()->GetRecordCount(), 0u);
}

} // namespace
} // namespace shelltest
