// The shared module loaded on the headless engine with a fixture game folder
// that holds the attribute files the server shell reads at start-up.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../attrib/AttribTestFiles.h"
#include "KyvEngine.h"
#include "GameButeMgr.h"
#include "KyvServerShell.h"
#include "ModuleLoad.h"
#include "LoginMessages.h"
#include "MessageQueue.h"
#include "NetSession.h"
#include "PacketBuffer.h"
#include "SpecDispatcher.h"
#include "kyvwin.h"

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);

// The attribute files of a minimal game folder.
inline const char* const kShellAttributeFiles[] = {
    "Attributes/SoundFilters.txt",
    "Attributes/SoundButes.txt",
    "Attributes/ServerSnd.txt",
    "Attributes/Skills.txt",
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest()
    {
        KyvSetGameFolder(m_Folder.Root().c_str());
        VarnisModuleLoad();
        SetMasterDatabase(m_Engine.GetMasterDatabase());
    }
    ~ShellTest() override
    {
        VarnisModuleUnload();
        g_pLTServerChecked = nullptr;
        KyvSetGameFolder("");
    }

    void WriteGameFolder(const char* skip = nullptr)
    {
        for (const char* file : kShellAttributeFiles)
            if (!skip || std::string(file) != skip)
                m_Folder.Write(file, "[Section]\nValue = 1\n");
    }
    CKyvServerShell& Shell() { return *g_pServerShell; }
    std::vector<CRecordedMessage> Sent(EMessageRoute route) const
    {
        std::vector<CRecordedMessage> sent;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages())
            if (message.m_Route == route)
                sent.push_back(message);
        return sent;
    }

    AttribTempFolder m_Folder;
    CKyvEngine m_Engine;
};

inline uint32_t RecordedBits(const CRecordedMessage& message, uint32_t bit, uint32_t count = 32)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = bit + i;
        if (at / 8 < message.m_Data.size() && (message.m_Data[at / 8] >> (at % 8)) & 1)
            value |= 1u << i;
    }
    return value;
}

// A plain text as the engine's writer stores it, read back from a bit offset
// (one byte per character up to the terminator).
inline std::string RecordedText(const CRecordedMessage& message, uint32_t bit)
{
    std::string text;
    for (;; bit += 8) {
        const uint32_t c = RecordedBits(message, bit, 8);
        if (c == 0 || bit / 8 >= message.m_Data.size())
            break;
        text.push_back(char(c));
    }
    return text;
}

// Opens the game connection the way the network worker reports it, with the
// worker held so that the tests read the outgoing queue themselves.
inline void OpenGameConnectionForTest()
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    dispatcher->GetSession()->StopThread();
    dispatcher->HoldWorker(true);
    auto* opened = new CPacketBuffer();
    opened->InitForSend(PACKET_HEADER_SIZE, OpenConnectResult::kId, 0);
    dispatcher->GetSession()->GetIncomingQueue()->Push(opened);
    dispatcher->PumpPackets();
}

// The messages queued for the servers since the last call, as (message id,
// payload), the protocol version requests left out.
inline std::vector<std::pair<uint16_t, std::vector<uint8_t>>> TakeSentPayloads()
{
    std::vector<CPacketBuffer*> sent;
    GetSpecDispatcher()->GetSession()->GetOutgoingQueue()->TakeAll(sent);
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> payloads;
    for (CPacketBuffer* buffer : sent) {
        const uint8_t* data = buffer->GetData();
        if (buffer->GetMessageId() != RequestProtocolVersion::kId)
            payloads.push_back(
                {buffer->GetMessageId(), std::vector<uint8_t>(data + PACKET_HEADER_SIZE, data + buffer->GetLength())});
        CPacketBuffer::Free(buffer);
    }
    return payloads;
}
