// The bed of the small player windows (pet bar, rebirth, teleport records,
// memory items, actions): the world windows' bed with data tables of their
// own (maps, action records, open-slot prices) whose error records name
// every system message shown, so that a test reads the message ids back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>
#include <WorldRecords.h>

#include "HUDMessage.h"
#include "WorldWindowTestSupport.h"

namespace paneltest {

class CPanelData final : public CDataTemplate {
public:
    std::map<uint32_t, MapData> m_Maps;
    std::deque<ActionTemplate> m_Actions;
    RecordList<ActionTemplate> m_ActionList;
    std::vector<OpenSlotsCost> m_Costs;
    mutable std::vector<uint32_t> m_Messages;
    mutable std::map<uint32_t, Error> m_Errors;

    const MapData* GetMapData(uint32_t id) const override
    {
        auto it = m_Maps.find(id);
        return it == m_Maps.end() ? nullptr : &it->second;
    }
    const RecordList<ActionTemplate>& GetActionTemplateList() const override { return m_ActionList; }
    const OpenSlotsCost* GetOpenSlotsCost(int32_t container, int32_t slot) const override
    {
        for (const OpenSlotsCost& cost : m_Costs)
            if (cost.iContainerId == container && cost.iSlotNo == slot)
                return &cost;
        return nullptr;
    }
    // Every message id is a record whose text is "#id".
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        m_Messages.push_back(id);
        Error& record = m_Errors[id];
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.iID = id;
        std::snprintf(record.szChinese, sizeof(record.szChinese), "#%u", id);
        return &record;
    }

    MapData& AddMap(uint32_t id, const char* name, float axisX = 1000.0f, float axisY = 1000.0f)
    {
        MapData& map = m_Maps[id];
        std::memset(static_cast<void*>(&map), 0, sizeof(map));
        map.nMapId = id;
        std::strncpy(map.szName, name, sizeof(map.szName) - 1);
        map.fRealAxisX = axisX;
        map.fRealAxisY = axisY;
        return map;
    }
    const ActionTemplate& AddAction(uint32_t id, uint32_t type, uint32_t operate = 0, uint32_t icon = 1002)
    {
        ActionTemplate action;
        std::memset(static_cast<void*>(&action), 0, sizeof(action));
        action.nActId = id;
        action.nActType = type;
        action.nOperate = operate;
        action.nIconID = icon;
        m_Actions.push_back(action);
        m_ActionList.push_back(&m_Actions.back());
        return m_Actions.back();
    }
};

class CPanelObjects final : public CServerObjectMgr {
public:
    CHAR_DATA m_Player{};
    std::map<uint64_t, NpcInfoEntry> m_Npcs;
    std::map<uint64_t, CHAR_DATA> m_Others;
    const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
    const NpcInfoEntry* GetNpcData(uint64_t id) override
    {
        auto it = m_Npcs.find(id);
        return it == m_Npcs.end() ? nullptr : &it->second;
    }
    const CHAR_DATA* GetOtherPlayerCharData(uint64_t id) override
    {
        auto it = m_Others.find(id);
        return it == m_Others.end() ? nullptr : &it->second;
    }
    const CHAR_DATA* GetCharData(uint64_t id) override
    {
        return id == m_Player.GetCharId() ? &m_Player : GetOtherPlayerCharData(id);
    }
};

// The misc spec with a target chosen by the test.
class CPanelMisc final : public CMiscSpec {
public:
    uint64_t m_nTarget = 0;
    uint64_t GetSelectedTargetId() override { return m_nTarget; }
};

// Raises a control's event as the toolkit does, with the control as sender.
inline void Fire(CHUDWindow* window, int32_t eventId)
{
    window->RaiseEvent(eventId, [window, eventId] { return CHUDMessage(eventId, window, window->GetID()); });
}

class PlayerPanelTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        g_pDataTemplate = &m_Tables;
        m_World.m_Player = logintest::MakeChar(kPlayerId, "Own", 1, 10);
        g_pServerObjectMgr = &m_World;
        g_pMiscSpec = &m_PanelMisc;
    }
    // The system messages shown since the last call, oldest first.
    std::vector<uint32_t> TakeMessages()
    {
        std::vector<uint32_t> shown;
        shown.swap(m_Tables.m_Messages);
        return shown;
    }
    void WriteLayouts(std::initializer_list<const char*> layouts)
    {
        for (const char* layout : layouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    }

    static constexpr uint32_t kPlayerId = 7;
    CPanelData m_Tables;
    CPanelObjects m_World;
    CPanelMisc m_PanelMisc;
};

} // namespace paneltest
