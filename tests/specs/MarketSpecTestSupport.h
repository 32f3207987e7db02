// What the market spec tests share: the item spec fixture (spec set, open
// game connection, local player 4711, tables filled per test), a messenger
// that also records the literal texts shown, the fitting room's object calls
// recorded against one GUI model, and a fixed time zone.
#pragma once

#include "ItemSpecTestSupport.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "SpecObjectCalls.h"

struct TextMessenger : CodeMessenger {
    void ShowSystemText(const char* text) override { m_Texts.push_back(text ? text : "(null)"); }
    std::vector<std::string> m_Texts;
};

// The GUI model slots and the model's operations, as the fitting room
// reaches them.
struct FittingCalls : CSpecObjectCalls {
    CGameObjectBase* CreateGuiModel(uint64_t id, uint64_t ownerId, const CHAR_DATA& record, int32_t slot,
                                    int32_t viewMode) override
    {
        m_Creations.push_back({id, ownerId, slot, viewMode});
        if (!m_bCanCreate)
            return nullptr;
        m_nId = id;
        m_Shown = record;
        m_bExists = true;
        return &m_Model;
    }
    CGameObjectBase* FindGuiModel(uint64_t id) override { return m_bExists && id == m_nId ? &m_Model : nullptr; }
    const CHAR_DATA* GetGuiModelCharData(uint64_t id) override
    {
        return m_bExists && id == m_nId ? &m_Shown : nullptr;
    }
    int32_t UpdateGuiModel(uint64_t id, uint64_t ownerId, const CHAR_DATA& record) override
    {
        if (!m_bExists || id != m_nId)
            return 0;
        m_Shown = record;
        m_Updates.push_back({ownerId, record});
        return 1;
    }
    void SetRideModel(CGameObjectBase* object, uint32_t modelId) override
    {
        if (object == &m_Model)
            m_Rides.push_back(modelId);
    }
    void SetAnimationLooping(CGameObjectBase* object, bool looping) override
    {
        if (object == &m_Model)
            m_Loops.push_back(looping);
    }

    // Back to a slot that never held a model.
    void Forget()
    {
        m_bCanCreate = true;
        m_bExists = false;
        m_nId = 0;
        m_Shown = CHAR_DATA{};
        m_Creations.clear();
        m_Updates.clear();
        m_Rides.clear();
        m_Loops.clear();
    }

    struct Creation {
        uint64_t id;
        uint64_t ownerId;
        int32_t slot;
        int32_t viewMode;
    };
    struct Update {
        uint64_t ownerId;
        CHAR_DATA record;
    };
    FakeObject m_Model{kObjectKindGuiPlayer};
    bool m_bCanCreate = true;
    bool m_bExists = false;
    uint64_t m_nId = 0;
    CHAR_DATA m_Shown{};
    std::vector<Creation> m_Creations;
    std::vector<Update> m_Updates;
    std::vector<uint32_t> m_Rides;
    std::vector<bool> m_Loops;
};

// Sets the process's time zone for as long as it lives, then puts the
// earlier one back.
class FixedTimeZone {
public:
    explicit FixedTimeZone(const char* zone)
    {
        if (const char* saved = std::getenv("TZ"))
            m_Saved = saved;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~FixedTimeZone()
    {
        if (m_Saved)
            ::setenv("TZ", m_Saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    FixedTimeZone(const FixedTimeZone&) = delete;
    FixedTimeZone& operator=(const FixedTimeZone&) = delete;

private:
    std::optional<std::string> m_Saved;
};

class MarketSpecTest : public ItemSpecTest {
public:
    void SetUp() override
    {
        ItemSpecTest::SetUp();
        SetSystemMessageSink(&m_Texts);
        SetSpecObjectCalls(&m_Calls);
    }
    void TearDown() override
    {
        SetSpecObjectCalls(nullptr);
        ItemSpecTest::TearDown();
    }

    // The one notice since the last clearing, of that event.
    Notice OnlyNotice(uint32_t eventId)
    {
        std::vector<Notice> notices = TakeNotices();
        EXPECT_EQ(EventsOf(notices), std::vector<uint32_t>{eventId});
        return notices.empty() ? Notice{} : notices.front();
    }

    TextMessenger m_Texts;
    FittingCalls m_Calls;
};
