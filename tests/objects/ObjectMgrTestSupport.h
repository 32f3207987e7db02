// A world with a server object manager of its own, and the reading of what the
// manager tells the client.
#pragma once

#include <cstdint>
#include <vector>

#include "CharData.h"
#include "ServerObjectMgr.h"
#include "WorldTestSupport.h"

class ObjectMgrTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_pMgr = new CServerObjectMgr();
    }
    void TearDown() override
    {
        delete m_pMgr;
        WorldTest::TearDown();
    }
    CHAR_DATA Record(uint32_t charId)
    {
        CHAR_DATA record{};
        record.SetWordAt(0, charId);
        return record;
    }
    CGameObjectBase* MakeMainPlayer(uint32_t charId = 501)
    {
        CGameObjectBase* player = m_pMgr->CreateMainPlayer(charId, Record(charId));
        m_Engine.ClearRecordedMessages();
        return player;
    }
    // The event ids of the notifications sent to the client, in order.
    std::vector<uint32_t> Events() const
    {
        std::vector<uint32_t> events;
        for (const CRecordedMessage& message : ToClient()) {
            BitCursor cursor(message);
            if (cursor.U() == 7)
                events.push_back(cursor.U());
        }
        return events;
    }

    CServerObjectMgr* m_pMgr = nullptr;
};
