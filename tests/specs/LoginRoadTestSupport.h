// The shared module on the headless engine with the full spec set, for the
// tests of the login road: requests go in as engine readers, received
// messages through the dispatcher's queue, and what the specs sent is read
// back from the outgoing queue and from the engine's recorded notifications.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DataObject.h"
#include "InlMsg.h"
#include "GameStatusManage.h"
#include "KyvEngine.h"
#include "EngineInterfaces.h"
#include "ModuleLoad.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "LoginMessages.h"
#include "MessageCodec.h"
#include "NetSession.h"
#include "PacketBuffer.h"
#include "MessageQueue.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);

// A notification as the client shell would read it: {7, event, payload}.
struct Notice {
    uint32_t nEvent = 0;
    uint32_t nFlags = 0;
    CRecordedMessage message;

    // A reader over the payload, bit by bit, low bit first.
    struct Reader {
        CRecordedMessage m; // a copy: notices are often read from a temporary list
        uint32_t bit = 64;
        uint64_t Bits(uint32_t n)
        {
            uint64_t value = 0;
            for (uint32_t i = 0; i < n; ++i, ++bit)
                if (bit / 8 < m.m_Data.size() && (m.m_Data[bit / 8] >> (bit % 8)) & 1)
                    value |= uint64_t(1) << i;
            return value;
        }
        uint32_t U32() { return uint32_t(Bits(32)); }
        bool AtEnd() const { return bit >= m.m_SizeBits; }
    };
    Reader Payload() const { return Reader{message}; }
};

// The payload's 32-bit words.
inline std::vector<uint32_t> Words(const Notice& notice)
{
    std::vector<uint32_t> words;
    auto reader = notice.Payload();
    while (!reader.AtEnd())
        words.push_back(reader.U32());
    return words;
}

class LoginRoadTest : public ::testing::Test {
public:
    void SetUp() override
    {
        VarnisModuleLoad();
        SetMasterDatabase(m_Engine.GetMasterDatabase());
        if (!g_pGameStatusSpec) {
            g_pGameStatusSpec = new CGameStatusManage();
            m_bOwnStatus = true;
        }
        m_pDispatcher = GetSpecDispatcher();
        // The tests read the outgoing queue themselves.
        m_pDispatcher->GetSession()->StopThread();
        m_pDispatcher->HoldWorker(true);
        // The server shell's start-up makes the object manager before the
        // specs.
        m_pObjectMgr = new CServerObjectMgr();
        CreateDataObjects();
    }
    void TearDown() override
    {
        DestroyDataObjects();
        delete m_pObjectMgr;
        m_pObjectMgr = nullptr;
        DestroySpecDispatcher();
        if (m_bOwnStatus) {
            delete g_pGameStatusSpec;
            g_pGameStatusSpec = nullptr;
        }
        VarnisModuleUnload();
    }

    // Runs a request with the fields the writer callback writes.
    int Request(uint32_t eventId, const std::function<void(IMessageWriter&)>& fields = nullptr)
    {
        IMessageWriter* writer = nullptr;
        if (m_Engine.GetCommon()->CreateMessage(&writer) != LT_OK || !writer)
            return -1;
        writer->AddRef();
        if (fields)
            fields(*writer);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        const int result = m_pDispatcher->HandleRequest(eventId, reader);
        reader->Release();
        writer->Release();
        return result;
    }

    // A received message with these payload fields, as the network worker
    // hands it over: header size fixed, reading from the payload.
    template <class... F>
    static CPacketBuffer* MakeMessage(uint16_t messageId, int32_t slot, const F&... fields)
    {
        auto* buffer = new CPacketBuffer();
        buffer->InitForSend(PACKET_HEADER_SIZE + 256, messageId, slot);
        Codec::PutFields(*buffer, fields...);
        StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
        buffer->Rewind();
        buffer->Skip(PACKET_HEADER_SIZE);
        return buffer;
    }
    void Deliver(CPacketBuffer* buffer)
    {
        m_pDispatcher->GetSession()->GetIncomingQueue()->Push(buffer);
        m_pDispatcher->PumpPackets();
    }
    template <class... F>
    void Receive(uint16_t messageId, int32_t slot, const F&... fields)
    {
        Deliver(MakeMessage(messageId, slot, fields...));
    }
    void OpenSlot(int slot, uint32_t kind, uint32_t result = 0)
    {
        Receive(OpenConnectResult::kId, slot, kind, result);
    }

    // Everything queued for sending since the last call, by message id.
    std::vector<CPacketBuffer*> TakeSent()
    {
        std::vector<CPacketBuffer*> out;
        m_pDispatcher->GetSession()->GetOutgoingQueue()->TakeAll(out);
        m_Owned.insert(m_Owned.end(), out.begin(), out.end());
        return out;
    }
    std::vector<uint16_t> TakeSentIds()
    {
        std::vector<uint16_t> ids;
        for (CPacketBuffer* buffer : TakeSent())
            ids.push_back(buffer->GetMessageId());
        return ids;
    }

    std::vector<Notice> Notices() const
    {
        std::vector<Notice> notices;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages())
            if (message.m_Route == EMessageRoute::ToClient && message.GetGroup() == 7)
                notices.push_back({message.GetEventId(), message.m_Flags, message});
        return notices;
    }
    std::vector<uint32_t> NoticeEvents() const
    {
        std::vector<uint32_t> events;
        for (const Notice& notice : Notices())
            events.push_back(notice.nEvent);
        return events;
    }
    void ClearNotices() { m_Engine.ClearRecordedMessages(); }

    uint32_t Status() const { return g_pGameStatusSpec->GetStatus(); }

    ~LoginRoadTest() override
    {
        for (CPacketBuffer* buffer : m_Owned)
            CPacketBuffer::Free(buffer);
    }

    CKyvEngine m_Engine;
    CSpecDispatcher* m_pDispatcher = nullptr;
    CServerObjectMgr* m_pObjectMgr = nullptr;
    bool m_bOwnStatus = false;
    std::vector<CPacketBuffer*> m_Owned;
};

// A copy of a sent message that reads from its payload, as a receiver would.
inline CPacketBuffer* AsReceived(const CPacketBuffer* sent)
{
    CPacketBuffer* copy = sent->Clone();
    copy->Rewind();
    copy->Skip(PACKET_HEADER_SIZE);
    return copy;
}

// Reads a sent message's fields back from its payload.
template <class... F>
void ReadSent(CPacketBuffer* buffer, F&... fields)
{
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    Codec::GetFields(*buffer, fields...);
}
