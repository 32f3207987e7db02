// Appearance components on the headless engine: data tables with look
// parts, part sets and building levels, models with pieces and sockets, and
// readers for the effects the components start and end.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ObjectMgrTestSupport.h"
#include "ServerUtilities.h"

class PartsData : public FakeDataTemplate {
public:
    const ComponentRecord* GetComponentRecord(uint32_t id) const override
    {
        auto found = m_Components.find(id);
        return found == m_Components.end() ? nullptr : &found->second;
    }
    const GuildBuildingLevel* GetGuildBuildingLevel(uint32_t building, int32_t level) const override
    {
        auto found = m_Levels.find({building, level});
        return found == m_Levels.end() ? nullptr : &found->second;
    }

    ComponentRecord& AddComponent(uint32_t id, uint32_t type, const char* model = "part.ltb")
    {
        ComponentRecord& record = m_Components[id];
        std::memset(&record, 0, sizeof(record));
        record.nID = id;
        record.nType = type;
        record.nAdditionPieceID = 0xFFFFFFFFu;
        std::strncpy(record.szModelFile, model, sizeof(record.szModelFile) - 1);
        return record;
    }
    // A model attachment on a socket, with a child list and a looped effect.
    Attachment& AddModel(uint32_t id, const char* model, const char* socket = "", const char* children = "",
                         const char* effect = "")
    {
        Attachment& attachment = AddAttachment(id, model);
        std::strncpy(attachment.szSocket, socket, sizeof(attachment.szSocket) - 1);
        std::strncpy(attachment.szChildID, children, sizeof(attachment.szChildID) - 1);
        std::strncpy(attachment.szSpecialFx, effect, sizeof(attachment.szSpecialFx) - 1);
        return attachment;
    }
    void AddLevel(uint32_t building, int32_t level, uint32_t attachId)
    {
        GuildBuildingLevel& row = m_Levels[{building, level}];
        std::memset(&row, 0, sizeof(row));
        row.nBuildingId = building;
        row.iLevel = level;
        row.iAttachId = int32_t(attachId);
    }

    std::map<uint32_t, ComponentRecord> m_Components;
    std::map<std::pair<uint32_t, int32_t>, GuildBuildingLevel> m_Levels;
};

class ComponentTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        g_pDataTemplate = &m_Parts;
    }

    // A model file with these pieces and sockets.
    void RegisterModel(const char* file, std::vector<std::string> pieces, std::vector<std::string> sockets)
    {
        CModelDesc model;
        model.m_Animations = {{"stand", 0}};
        model.m_Pieces = std::move(pieces);
        for (const std::string& socket : sockets)
            model.m_Sockets.push_back({socket, LTVector()});
        model.m_Dims = LTVector(10.0f, 20.0f, 10.0f);
        m_Engine.RegisterModel(file, model);
    }
    // The names of the client effects started on an object, in order.
    std::vector<std::string> EffectsOn(HOBJECT object) const
    {
        std::vector<std::string> names;
        for (const CRecordedMessage& message : Sent(EMessageRoute::ToClient)) {
            BitCursor read(message);
            if (read.U() != kMsgClientFx || read.U() != m_Engine.GetObjectId(object))
                continue;
            names.push_back(read.S());
        }
        return names;
    }
    // The names of the effects ended on an object, in order.
    std::vector<std::string> EffectsEndedOn(HOBJECT object) const
    {
        std::vector<std::string> names;
        for (const CRecordedMessage& message : Sent(EMessageRoute::Positional)) {
            BitCursor read(message);
            if (read.U(8) != kFxObjectStop)
                continue;
            std::string name = read.S();
            if (read.U() == m_Engine.GetObjectId(object))
                names.push_back(name);
        }
        return names;
    }
    HOBJECT At(HOBJECT parent, const char* socket) const { return m_Engine.GetAttachedAt(parent, socket); }
    std::string ModelOf(HOBJECT object) const { return m_Engine.GetObjectModelFile(object); }

    PartsData m_Parts;
};
