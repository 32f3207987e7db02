// The world objects on the headless engine: the module loaded with its
// classes registered, a game folder for fixture files, data tables that a
// test fills, and a reader for the bits of recorded messages.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../attrib/AttribTestFiles.h"
#include "DataTemplate.h"
#include "GameButeMgr.h"
#include "ModuleFixture.h"
#include "kyvwin.h"
#include "ltserverobj.h"

// Provides the shared ground for world object tests: a fixture, fake data tables and a bit reader.
// WorldTest::SetUp fixes the game folder and the clock, registers the classes that ObjectDLLSetup
// returns, and points g_pDataTemplate at the fixture's FakeDataTemplate; TearDown undoes this. A
// test fills m_Data before the code that looks records up, moves time with Run, and examines the
// outcome through Sent, Logged and a BitCursor over one message. A record the test did not add is
// reported as null.
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

// Reads the fields of a recorded message in order, as the client would.
class BitCursor {
public:
    // A start of 32 steps over a leading 32-bit id.
    explicit BitCursor(const CRecordedMessage& message, uint32_t start = 0) : m_Message(message), m_Bit(start) {}

    // Up to 32 bits; more are passed over (the value keeps the first 32).
    uint32_t U(uint32_t bits = 32)
    {
        uint32_t value = 0;
        // Bits fill the value from the lowest up; message bit 10 is bit 2 of byte 1. Past the end
        // of the data bits read as 0 while the position still advances. The i < 32 test also keeps
        // the shift within the width of the type.
        for (uint32_t i = 0; i < bits; ++i, ++m_Bit)
            if (i < 32 && m_Bit / 8 < m_Message.m_Data.size() && ((m_Message.m_Data[m_Bit / 8] >> (m_Bit % 8)) & 1))
                value |= 1u << i;
        return value;
    }
    float F()
    {
        const uint32_t bits = U(32);
        float value;
        // Copies the bit pattern, since a cast would convert the number: 0x3F800000 must become
        // 1.0, not 1065353216.0.
        std::memcpy(&value, &bits, 4);
        return value;
    }
    LTVector V()
    {
        // x and y are read in their own statements because the order in which call arguments are
        // evaluated is unspecified; only one read may stay inside the call.
        const float x = F();
        const float y = F();
        return LTVector(x, y, F());
    }
    std::string S()
    {
        std::string text;
        // The closing zero byte is consumed but not stored. U gives 0 past the data, so a text
        // without one ends there too.
        while (uint32_t c = U(8))
            text.push_back(char(c));
        return text;
    }
    uint32_t Position() const { return m_Bit; }
    // Tests for equality, so a cursor that has read too far is not at the end either.
    bool AtEnd() const { return m_Bit == m_Message.m_SizeBits; }

private:
    // A copy, so the cursor outlives a clearing of the engine's recording.
    CRecordedMessage m_Message;
    uint32_t m_Bit;
};

// Data tables with only the records a test gives them.
class FakeDataTemplate : public CDataTemplate {
public:
    const ComponentSet* GetComponentSet(uint32_t id) const override
    {
        // find is used because operator[] would add an empty record for an unknown id.
        auto found = m_Sets.find(id);
        return found == m_Sets.end() ? nullptr : &found->second;
    }
    const MapData* GetMapData(uint32_t mapId) const override
    {
        auto found = m_Maps.find(mapId);
        return found == m_Maps.end() ? nullptr : &found->second;
    }
    const PartnerMoodTemplate* GetPartnerMoodByValue(int32_t moodValue) const override
    {
        // Both limits are included and the first match wins: with 0 to 50 before 50 to 100, the
        // value 50 gives the first.
        for (const PartnerMoodTemplate& mood : m_Moods)
            if (mood.iMoodRangeMin <= moodValue && mood.iMoodRangeMax >= moodValue)
                return &mood;
        return nullptr;
    }
    const NpcTemplate* GetNpcTemplate(uint32_t id) const override
    {
        auto found = m_NpcTemplates.find(id);
        return found == m_NpcTemplates.end() ? nullptr : &found->second;
    }
    const Attachment* GetAttachment(uint32_t id) const override
    {
        auto found = m_Attachments.find(id);
        return found == m_Attachments.end() ? nullptr : &found->second;
    }
    // An NPC template whose model is an attachment of the given name.
    void AddNpcTemplate(uint32_t id, uint32_t attachId, const char* name, float modelRate = 1.0f)
    {
        NpcTemplate& npc = m_NpcTemplates[id];
        std::memset(&npc, 0, sizeof(npc));
        npc.nTemplateId = id;
        npc.iAttachId = int32_t(attachId);
        npc.fModelRate = modelRate;
        // AddAttachment clears and fills the same map, so for one id only the later call's szName
        // or szModel remains.
        Attachment& attachment = m_Attachments[attachId];
        std::memset(&attachment, 0, sizeof(attachment));
        attachment.nID = attachId;
        // The last byte stays zero from the memset, so a long name is cut but still terminated.
        std::strncpy(attachment.szName, name, sizeof(attachment.szName) - 1);
    }
    MapData& AddMap(uint32_t id, const char* path, float extentX, float extentZ)
    {
        MapData& map = m_Maps[id];
        std::memset(&map, 0, sizeof(map));
        map.nMapId = id;
        std::strncpy(map.szPath, path, sizeof(map.szPath) - 1);
        map.fRealAxisX = extentX;
        // The record's Y axis field takes the Z extent, not a height.
        map.fRealAxisY = extentZ;
        // std::map does not move its elements, so the reference stays good while more maps are
        // added.
        return map;
    }

    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto found = m_ItemTemplates.find(id);
        return found == m_ItemTemplates.end() ? nullptr : &found->second;
    }
    const ModelTemplate* GetModelTemplate(uint32_t id) const override
    {
        auto found = m_ModelTemplates.find(id);
        return found == m_ModelTemplates.end() ? nullptr : &found->second;
    }
    // An attachment record of that model file.
    Attachment& AddAttachment(uint32_t id, const char* model)
    {
        Attachment& attachment = m_Attachments[id];
        std::memset(&attachment, 0, sizeof(attachment));
        attachment.nID = id;
        std::strncpy(attachment.szModel, model, sizeof(attachment.szModel) - 1);
        return attachment;
    }
    ItemTemplate& AddItemTemplate(uint32_t id)
    {
        ItemTemplate& item = m_ItemTemplates[id];
        std::memset(&item, 0, sizeof(item));
        item.nTemplateId = id;
        return item;
    }
    // An item whose component set (id = item id + 100000) holds the parts.
    ItemTemplate& AddItemWithParts(uint32_t itemId, std::vector<uint32_t> parts)
    {
        ItemTemplate& item = AddItemTemplate(itemId);
        // Item 7 gets set 100007; the id stored here and the one given to AddSet must agree.
        item.iAttachId = int32_t(itemId + 100000);
        AddSet(itemId + 100000, parts);
        return item;
    }
    void AddSet(uint32_t setId, const std::vector<uint32_t>& parts)
    {
        ComponentSet& set = m_Sets[setId];
        std::memset(&set, 0, sizeof(set));
        set.nID = setId;
        // The columns are separate fields, so their addresses are gathered for the loop. Three
        // parts fill the first three and leave the rest zero; parts after the sixteenth are
        // dropped.
        uint32_t* columns[16] = {&set.nComponentID1,  &set.nComponentID2,  &set.nComponentID3,  &set.nComponentID4,
                                 &set.nComponentID5,  &set.nComponentID6,  &set.nComponentID7,  &set.nComponentID8,
                                 &set.nComponentID9,  &set.nComponentID10, &set.nComponentID11, &set.nComponentID12,
                                 &set.nComponentID13, &set.nComponentID14, &set.nComponentID15, &set.nComponentID16};
        for (size_t i = 0; i < parts.size() && i < 16; ++i)
            *columns[i] = parts[i];
    }
    // Unlike AddNpcTemplate this creates no attachment; a test that needs one calls AddAttachment
    // with the same attachId.
    ModelTemplate& AddModelTemplate(uint32_t id, uint32_t attachId, float modelRate = 1.0f)
    {
        ModelTemplate& model = m_ModelTemplates[id];
        std::memset(&model, 0, sizeof(model));
        model.nTemplateId = id;
        model.iAttachId = int32_t(attachId);
        model.fModelRate = modelRate;
        return model;
    }

    std::map<uint32_t, MapData> m_Maps;
    std::vector<PartnerMoodTemplate> m_Moods;
    std::map<uint32_t, NpcTemplate> m_NpcTemplates;
    std::map<uint32_t, Attachment> m_Attachments;
    std::map<uint32_t, ItemTemplate> m_ItemTemplates;
    std::map<uint32_t, ComponentSet> m_Sets;
    std::map<uint32_t, ModelTemplate> m_ModelTemplates;
};

class WorldTest : public ModuleTest {
protected:
    void SetUp() override
    {
        // Folder and clock come before ModuleTest::SetUp, so whatever that starts already runs on
        // the fixed values.
        KyvSetGameFolder(m_Folder.Root().c_str());
        KyvClockSetManual(1000, 1700000000000ull);
        // Engine seconds follow the clock taken over: 1.0 now.
        m_Engine.RestartClock(1.0f);
        ModuleTest::SetUp();
        int32_t count = 0;
        int32_t value = 0;
        ClassDef** classes = ObjectDLLSetup(&count, Server(), &value);
        m_Engine.RegisterObjectClasses(classes, count);
        // Kept for TearDown: m_Data dies with the fixture, and the global must not go on pointing
        // at it.
        m_pSavedTemplate = g_pDataTemplate;
        g_pDataTemplate = &m_Data;
    }
    void TearDown() override
    {
        // The classes are released while the fake tables and the module are still in place.
        m_Engine.ReleaseObjectClasses();
        g_pDataTemplate = m_pSavedTemplate;
        ModuleTest::TearDown();
        g_pLTServerChecked = nullptr;
        KyvClockSetReal();
        KyvSetGameFolder("");
    }

    // The cast is not checked at run time, so the object must really derive from BaseClass.
    HOBJECT HandleOf(ILTBaseClass* object) const
    {
        return object ? static_cast<BaseClass*>(object)->m_hObject : nullptr;
    }
    // Frames until the clock has moved on by 'ms', in steps of 'step'.
    void Run(uint32_t ms, uint32_t step = 50)
    {
        // Only whole steps are made: Run(120) takes three steps of 50 and moves the clock by 150.
        // The clock advances before each frame, so the frame sees the new time. The step must be
        // above 0 for the loop to end.
        for (uint32_t done = 0; done < ms; done += step) {
            KyvClockAdvance(step);
            m_Engine.RunFrame();
        }
    }
    std::vector<CRecordedMessage> Sent(EMessageRoute route) const
    {
        std::vector<CRecordedMessage> sent;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages())
            if (message.m_Route == route)
                sent.push_back(message);
        return sent;
    }
    bool Logged(const std::string& line) const
    {
        for (const std::string& entry : m_Engine.GetObjectCallLog())
            if (entry == line)
                return true;
        return false;
    }
    uint32_t Flags(HOBJECT object, uint32_t kind)
    {
        // Starts at zero, so a call that writes nothing reads as no flags.
        uint32_t flags = 0;
        Common()->GetObjectFlags(object, kind, &flags);
        return flags;
    }
    std::string Id(HOBJECT object) const { return std::to_string(m_Engine.GetObjectId(object)); }
    // An object message of one field, as another object sends it.
    void SendObjectMessage(HOBJECT sender, HOBJECT target, uint32_t value, uint32_t bits)
    {
        IMessageWriter* writer = nullptr;
        // A failed ASSERT leaves this helper only, not the calling test, and it requires a void
        // return type.
        ASSERT_EQ(Common()->CreateMessage(&writer), LT_OK);
        writer->AddRef();
        writer->WriteBits(value, bits);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        Server()->SendToObject(reader, sender, target, 1);
        reader->Release();
        writer->Release();
    }

    AttribTempFolder m_Folder;
    FakeDataTemplate m_Data;
    CDataTemplate* m_pSavedTemplate = nullptr;
};
