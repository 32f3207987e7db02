// The shared module's code on the headless engine: loaded, bound to the
// engine's master database, unloaded after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "KyvEngine.h"
#include "ModuleLoad.h"
#include "iltcommon.h"
#include "iltserver.h"

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VarnisModuleLoad();
        SetMasterDatabase(m_Engine.GetMasterDatabase());
    }
    void TearDown() override { VarnisModuleUnload(); }

    ILTServer* Server() { return m_Engine.GetServer(); }
    ILTCommon* Common() { return m_Engine.GetCommon(); }

    // The messages sent to the client side, in order.
    std::vector<CRecordedMessage> ToClient() const
    {
        std::vector<CRecordedMessage> sent;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages())
            if (message.m_Route == EMessageRoute::ToClient)
                sent.push_back(message);
        return sent;
    }

    CKyvEngine m_Engine;
};

// Little-endian bytes of a sequence of floats, as a message carries them.
inline std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes;
    for (float value : values) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
    }
    return bytes;
}
