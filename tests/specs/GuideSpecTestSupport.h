// What the guide spec tests share: the item spec fixture with guide
// templates put in by the tests, guide messages built as bytes and the guide
// action requests read back from the payloads sent.
#pragma once

#include "ItemSpecTestSupport.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GuideEmotionMessages.h"
#include "GuideManage.h"
#include "GuideTrigger.h"

// Item templates and guide templates, the guides in the order added.
class GuideTables : public ItemTables {
public:
    const GuideTemplate* GetGuideTemplate(uint32_t id) const override
    {
        auto it = m_ById.find(id);
        return it == m_ById.end() ? nullptr : it->second;
    }
    const RecordList<GuideTemplate>& GetGuideTemplateList() const override { return m_List; }

    GuideTemplate& Guide(uint32_t id, int32_t triggerType = 0, int32_t p1 = 0, int32_t p2 = 0)
    {
        auto record = std::make_unique<GuideTemplate>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof(GuideTemplate));
        record->nGuideId = id;
        record->iTriggerType = triggerType;
        record->iTriggerParam1 = p1;
        record->iTriggerParam2 = p2;
        GuideTemplate& guide = *record;
        m_ById[id] = record.get();
        m_List.push_back(record.get());
        m_Records.push_back(std::move(record));
        return guide;
    }
    // Check index 0..3 of a guide: its first parameter and its text.
    static void SetCheck(GuideTemplate& guide, int index, int32_t a, const char* b)
    {
        int32_t* params[] = {&guide.iCheckParamA1, &guide.iCheckParamA2, &guide.iCheckParamA3, &guide.iCheckParamA4};
        char* texts[] = {guide.szCheckParamB1, guide.szCheckParamB2, guide.szCheckParamB3, guide.szCheckParamB4};
        *params[index] = a;
        std::strncpy(texts[index], b, sizeof(guide.szCheckParamB1) - 1);
    }
    // A null record among the guides, which every walk skips.
    void NullRecord() { m_List.push_back(nullptr); }

private:
    std::vector<std::unique_ptr<GuideTemplate>> m_Records;
    std::map<uint32_t, const GuideTemplate*> m_ById;
    RecordList<GuideTemplate> m_List;
};

// A guide as the server lists it.
struct GuideRow {
    GuideRow(uint32_t id_, uint32_t state_ = 0, uint32_t order_ = 0,
             std::vector<std::pair<uint32_t, uint32_t>> checks_ = {})
        : id(id_), state(state_), order(order_), checks(std::move(checks_))
    {
    }
    uint32_t id = 0;
    uint32_t state = 0;
    uint32_t order = 0;
    std::vector<std::pair<uint32_t, uint32_t>> checks; // (check type, done)
};

// A guide action request: guide id, action, parameter.
struct GuideAction {
    uint32_t id;
    uint8_t action;
    uint32_t param;
    bool operator==(const GuideAction&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const GuideAction& a)
{
    return out << "{" << a.id << ", " << int(a.action) << ", " << a.param << "}";
}

class GuideSpecTest : public ItemSpecTest {
public:
    void SetUp() override
    {
        ItemSpecTest::SetUp();
        g_pDataTemplate = &m_Guides;
    }

    CGuideManage& Guide() { return *g_pGuideManage; }

    static Bytes GuideInfoBytes(uint8_t kind, uint32_t createDays, const std::vector<GuideRow>& rows)
    {
        wire::Builder b;
        b.u8(kind).u32(77).u32(createDays).u16(uint16_t(rows.size()));
        for (const GuideRow& row : rows) {
            b.u32(0xA0 + row.id).u32(row.id).u32(row.order).u32(row.state).u32(0xB0).u32(0xC0);
            b.u16(uint16_t(row.checks.size()));
            for (const auto& check : row.checks)
                b.u32(check.first).u32(check.second);
        }
        return b.bytes();
    }
    void GuideInfo(uint8_t kind, const std::vector<GuideRow>& rows, uint32_t createDays = 3)
    {
        ReceiveBytes(GuideInfoNotify::kId, GuideInfoBytes(kind, createDays, rows));
    }
    void GuideDone(uint32_t id, uint8_t result = 0)
    {
        ReceiveBytes(GuideOperateNotify::kId, wire::Builder().u32(id).u8(result).bytes());
    }
    // The guide action requests sent since the last call; any other payload
    // fails the test.
    std::vector<GuideAction> TakeActions()
    {
        std::vector<GuideAction> actions;
        for (const auto& [id, payload] : TakePayloads()) {
            EXPECT_EQ(id, RequestGuideAction::kId);
            if (id != RequestGuideAction::kId || payload.size() != 9)
                continue;
            GuideAction action{};
            std::memcpy(&action.id, payload.data(), 4);
            action.action = payload[4];
            std::memcpy(&action.param, payload.data() + 5, 4);
            actions.push_back(action);
        }
        return actions;
    }
    // Each notice since the last clearing as its event and, when it has
    // one, its first 32-bit value; then clears them.
    std::vector<std::pair<uint32_t, uint32_t>> TakeGuideNotices()
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const Notice& notice : TakeNotices()) {
            Notice::Reader reader = notice.Payload();
            out.push_back({notice.nEvent, reader.AtEnd() ? 0u : reader.U32()});
        }
        return out;
    }

    GuideTables m_Guides;
};
