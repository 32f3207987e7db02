// The special-effect data readers on hostile bytes: the bytes are an
// engine object's special-effect data handed to the manager (which reads
// the type id and the type's data, and keeps what it made for one update
// and an update message), or, chosen by the first byte, read straight into
// the create record of the water surface, the object alpha, snow, volume
// smoke or sprinkles. Nothing may read
// or write outside what it owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "EffectShaderMgr.h"
#include "KyvEngine.h"
#include "ModuleBinding.h"
#include "ObjectAlphaFX.h"
#include "SFXCreateStruct.h"
#include "SnowFX.h"
#include "SpecialFXMgr.h"
#include "VolumeEffectFX.h"
#include "WaterSurfaceFX.h"
#include "iltclient.h"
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
        // Snow and volume smoke read their data and cut their cells but
        // draw nothing: what a drawn cell does is the same for any data.
        m_Engine.GetClient()->RunConsoleCommand("DrawVolumeEffects 0");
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

// The first byte's choices: the manager, then the records read directly.
constexpr uint8_t kSpecialFXModes = 6;

inline bool FeedSpecialFXInput(SpecialFXWorld& world, const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return true;
    const uint8_t mode = data[0] % kSpecialFXModes;
    IMessageReader* reader = MakeReader(world.m_Engine, data + 1, size - 1);
    if (mode == 1) {
        // The surface itself would run the data's start steps on a grid of
        // the data's size; the record is what the bytes reach.
        WaterSurfaceCreateStruct record;
        record.Read(reader);
    } else if (mode == 2) {
        ObjectAlphaCreateStruct record;
        record.Read(reader);
    } else if (mode == 3) {
        SnowCreateStruct record;
        record.Read(reader);
    } else if (mode == 4) {
        VolumeEffectCreateStruct record;
        record.Read(reader);
    } else if (mode == 5) {
        // The sprinkles' strings belong to whoever read them.
        SPRINKLESCREATESTRUCT record;
        record.Read(reader);
        for (SPRINKLETYPECREATESTRUCT& type : record.m_Types)
            for (HSTRING text : {type.m_hFilename, type.m_hSkinName})
                if (text)
                    world.m_Engine.GetClient()->FreeString(text);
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
    // Snow: id 48, half extents 600 x 100 x 300, density 10, far 5000 and
    // the rest zero; the same bytes as a snow record.
    std::vector<uint8_t> snow = {0, 48};
    auto f32 = [](std::vector<uint8_t>& out, float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(bits >> (8 * i)));
    };
    for (float v : {600.0f, 100.0f, 300.0f, 10.0f, 1.0f, 50.0f, 90.0f, 3.0f, 5000.0f, 255.0f, 255.0f, 255.0f})
        f32(snow, v);
    snow.insert(snow.end(), {1, 1, 'S', 0});
    seeds.emplace_back("snow", snow);
    snow[0] = 3;
    snow.erase(snow.begin() + 1);
    seeds.emplace_back("snowrecord", snow);
    // Volume smoke: id 54, no world block.
    std::vector<uint8_t> volume = {0, 54};
    for (float v : {100.0f, 50.0f, 100.0f})
        f32(volume, v);
    volume.insert(volume.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    for (float v : {2.0f, 1.0f, 4.0f, 0.0f, 90.0f, 3.0f, 1000.0f})
        f32(volume, v);
    volume.insert(volume.end(), {'V', 0, 1});
    seeds.emplace_back("volume", volume);
    volume[0] = 4;
    volume.erase(volume.begin() + 1);
    seeds.emplace_back("volumerecord", volume);
    // Sprinkles: id 29, one sprite kind of 3.
    std::vector<uint8_t> sprinkles = {0, 29, 1, 0, 0, 0, 'd', '.', 'd', 't', 'x', 0, 0, 3, 0, 0, 0};
    for (float v : {1.0f, 8.0f, 10.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 255.0f, 255.0f, 255.0f})
        f32(sprinkles, v);
    seeds.emplace_back("sprinkles", sprinkles);
    sprinkles[0] = 5;
    sprinkles.erase(sprinkles.begin() + 1);
    seeds.emplace_back("sprinklesrecord", sprinkles);
    return seeds;
}

} // namespace fuzz
