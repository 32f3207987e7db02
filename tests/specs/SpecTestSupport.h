// The shared module's code on the headless engine for the spec tests, with a
// spec that records what reaches it and helpers to read recorded messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DataObject.h"
#include "InlMsg.h"
#include "KyvEngine.h"
#include "ModuleLoad.h"
#include "PacketBuffer.h"

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);

class SpecModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VarnisModuleLoad();
        SetMasterDatabase(m_Engine.GetMasterDatabase());
    }
    void TearDown() override { VarnisModuleUnload(); }

    std::vector<CRecordedMessage> Sent(EMessageRoute route) const
    {
        std::vector<CRecordedMessage> sent;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages())
            if (message.m_Route == route)
                sent.push_back(message);
        return sent;
    }

    CKyvEngine m_Engine;
};

// The 32 bits at a bit offset of a recorded message (low bit first).
inline uint32_t RecordedU32(const CRecordedMessage& message, uint32_t bit)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < 32; ++i) {
        const uint32_t at = bit + i;
        if (at / 8 < message.m_Data.size() && (message.m_Data[at / 8] >> (at % 8)) & 1)
            value |= 1u << i;
    }
    return value;
}

// A received message as the network worker hands it over: header only.
inline CPacketBuffer* MakeReceived(uint16_t messageId, int32_t slot = 0)
{
    auto* buffer = new CPacketBuffer();
    buffer->InitForSend(PACKET_HEADER_SIZE, messageId, slot);
    return buffer;
}

// Records every call in one shared log; answers `m_Keep` for packets.
class RecordingSpec : public CDataObject {
public:
    RecordingSpec(std::string name, std::vector<std::string>& log) : m_Name(std::move(name)), m_Log(log) {}
    ~RecordingSpec() override
    {
        for (CPacketBuffer* buffer : m_Kept)
            CPacketBuffer::Free(buffer);
    }

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override
    {
        m_Log.push_back(m_Name + " raw " + std::to_string(messageId));
        return Keep(buffer);
    }
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override
    {
        m_Log.push_back(m_Name + " packet " + std::to_string(eventId));
        return Keep(buffer);
    }
    int OnRequest(uint32_t eventId, IMessageReader* reader) override
    {
        m_Log.push_back(m_Name + " request " + std::to_string(eventId) + (reader ? " reader" : " none"));
        return 7;
    }
    void Reset() override { m_Log.push_back(m_Name + " reset"); }

    int m_Keep = 0;

private:
    int Keep(CPacketBuffer* buffer)
    {
        if (m_Keep)
            m_Kept.push_back(buffer);
        return m_Keep;
    }

    std::string m_Name;
    std::vector<std::string>& m_Log;
    std::vector<CPacketBuffer*> m_Kept;
};
