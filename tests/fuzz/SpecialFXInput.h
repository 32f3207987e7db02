// The special-effect data readers on hostile bytes: the bytes are an
// engine object's special-effect data handed to the manager (which reads
// the type id and the type's data, and keeps what it made for one update
// and an update message), or, chosen by the first byte, read straight into
// the water surface's or the object alpha's create record. Nothing may read
// or write outside what it owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "EffectShaderMgr.h"
#include "KyvEngine.h"
#include "ModuleBinding.h"
#include "ObjectAlphaFX.h"
#include "SpecialFXMgr.h"
#include "WaterSurfaceFX.h"
#include "iltcommon.h"
#include "iltmessage.h"

namespace fuzz {

class SpecialFXWorld {
public:
    SpecialFXWorld()
    {
        QuenloModuleLoad();
        BindMasterDatabase(m_Engine.GetMasterDatabase());
        CheckEngineInterfaces();
        m_pManager = new CSpecialFXMgr();
        m_hObject = m_Engine.CreateTestObject("sfx");
        m_Engine.SetObjectKind(m_hObject, 1);
    }
    ~SpecialFXWorld()
    {
        delete m_pManager;
        QuenloModuleUnload();
    }
    CKyvEngine m_Engine;
    CSpecialFXMgr* m_pManager = nullptr;
    HOBJECT m_hObject = nullptr;
};

inline IMessageReader* MakeReader(CKyvEngine& engine, const uint8_t* data, size_t size)
{
    IMessageWriter* writer = nullptr;
    engine.GetCommon()->CreateMessage(&writer);
    writer->AddRef();
    if (size)
        writer->WriteData(data, uint32_t(size) * 8);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    writer->Release();
    return reader;
}

inline bool FeedSpecialFXInput(SpecialFXWorld& world, const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return true;
    const uint8_t mode = data[0] % 3;
    IMessageReader* reader = MakeReader(world.m_Engine, data + 1, size - 1);
    if (mode == 1) {
        // The surface itself would run the data's start steps on a grid of
        // the data's size; the record is what the bytes reach.
        WaterSurfaceCreateStruct record;
        record.Read(reader);
    } else if (mode == 2) {
        ObjectAlphaCreateStruct record;
        record.Read(reader);
    } else {
        world.m_pManager->CreateFromMessage(world.m_hObject, reader);
        world.m_pManager->Update();
        reader->SeekTo(0);
        world.m_pManager->ReadUpdate(world.m_hObject, reader);
        world.m_pManager->Clear();
    }
    reader->Release();
    return true;
}

// Starting inputs: one of each type's data.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> SpecialFXSeeds()
{
    auto bytes = [](std::initializer_list<uint8_t> list) { return std::vector<uint8_t>(list); };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    // Floating number: id 59, position, value 1234, kind 1.
    std::vector<uint8_t> floating = {0, 59};
    floating.resize(2 + 12, 0);
    for (uint8_t b : {0xD2, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00})
        floating.push_back(b);
    seeds.emplace_back("floating", floating);
    // Near switch: id 53, two handles, one code.
    seeds.emplace_back("switch", bytes({0, 53, 2, 7, 0, 0, 0, 8, 0, 0, 0, 1, 3}));
    // Model key: id 24 and no object.
    seeds.emplace_back("modelkey", bytes({0, 24, 0, 0, 0, 0}));
    // Object alpha: id 11, zeros and an alpha of 0.5 at the end.
    std::vector<uint8_t> alpha(1 + 1 + 64, 0);
    alpha[1] = 11;
    seeds.emplace_back("alpha", alpha);
    // A water record of zeros, and an alpha record read directly.
    seeds.emplace_back("water", std::vector<uint8_t>(200, 0));
    seeds.back().second[0] = 1;
    seeds.emplace_back("alpharecord", std::vector<uint8_t>(70, 0x11));
    seeds.back().second[0] = 2;
    return seeds;
}

} // namespace fuzz
