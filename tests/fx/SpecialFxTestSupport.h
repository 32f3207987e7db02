// The client effects on the headless engine: the shell tests' fixture with
// a special-effect manager, and effect data written as the server writes it.
#pragma once

#include <cstring>
#include <functional>

#include "ShellTestSupport.h"
#include "SpecialFXMgr.h"

namespace sfxtest {

class FxTest : public shelltest::ClientTest {
public:
    static void WriteFloat(IMessageWriter& w, float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        w.WriteBits(bits, 32);
    }
    static void WriteVector(IMessageWriter& w, const LTVector& v)
    {
        WriteFloat(w, v.x);
        WriteFloat(w, v.y);
        WriteFloat(w, v.z);
    }

protected:
    void SetUp() override
    {
        shelltest::ClientTest::SetUp();
        m_pManager = new CSpecialFXMgr();
    }
    void TearDown() override
    {
        delete m_pManager;
        m_pManager = nullptr;
        shelltest::ClientTest::TearDown();
    }

    // Hands the manager an object's special-effect data built by 'fields'.
    CSpecialFX* Create(HOBJECT object, const std::function<void(IMessageWriter&)>& fields)
    {
        IMessageWriter* writer = nullptr;
        m_Engine.GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        fields(*writer);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        CSpecialFX* effect = m_pManager->CreateFromMessage(object, reader);
        m_nReadPastEnd = m_Engine.GetReadPastEndCount();
        reader->Release();
        writer->Release();
        return effect;
    }

    CSpecialFXMgr* m_pManager = nullptr;
    uint64_t m_nReadPastEnd = 0;
};

} // namespace sfxtest
