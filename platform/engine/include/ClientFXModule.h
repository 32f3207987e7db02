// What the client shares with the engine's effect module "ClientFX.fxd": its
// entry points, the effect type record, the property object that one key of
// a group gets, the effect object that plays one key, and the two records
// that go to and come from the module. The module is a library of its own,
// built with the same compiler; the layouts here are the contract. Offsets
// noted "(32-bit: n)" are those of the module's original 32-bit build; they
// describe the order of the fields, which is kept. Virtual slots count in
// declaration order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FxRecords.h"
#include "ltbasedefs.h"

class ILTClient;
class FxEffectObject;

using FxProperty = FxPropRecord;
using FxKey = FxKeyRecord;

// Creates a new effect object of one type; null when it cannot.
using FxCreateEffectFn = FxEffectObject* (*)();

// One effect type as the module reports it (144 bytes): its name from byte
// 0, compared without regard to case, and its creation function at byte 132.
// The other bytes are the module's.
struct FxTypeEntry {
    static constexpr size_t kSize = 144;
    static constexpr size_t kNameSize = 132;
    static constexpr size_t kCreateOffset = 132;

    char m_szName[kNameSize];
    uint8_t m_Rest[kSize - kNameSize];

    FxCreateEffectFn GetCreateFunction() const
    {
        FxCreateEffectFn create = nullptr;
        static_assert(kCreateOffset - kNameSize + sizeof(create) <= sizeof(m_Rest));
        std::memcpy(&create, m_Rest + (kCreateOffset - kNameSize), sizeof(create));
        return create;
    }
    void SetCreateFunction(FxCreateEffectFn create)
    {
        std::memcpy(m_Rest + (kCreateOffset - kNameSize), &create, sizeof(create));
    }
};
static_assert(sizeof(FxTypeEntry) == FxTypeEntry::kSize);
using FxTypeRecord = FxTypeEntry;

// The module's object for the properties of one key. The client calls slots
// 1 and 2 and reads two fields: the length a looping key wraps on (byte 8)
// and the render layer of screen-space effects (byte 28).
class FxProps {
public:
    virtual ~FxProps() = default;                                            // slot 0
    virtual void SetTimes(float length, uint32_t extra) = 0;                 // slot 1
    virtual bool ParseProperties(const FxProperty* records, uint32_t count) = 0; // slot 2

    float m_fLoopLength = 0.0f; // byte 8
    uint8_t m_Module1[16] = {};
    uint8_t m_nRenderLayer = 0; // byte 28
};
using FxPropertyObject = FxProps;

// The request to play a group (176 bytes in the 32-bit layout); the module's
// creation callback delivers the same record.
struct FxCreateRecord {
    enum : uint32_t {
        kLoop = 0x1,
        kNoSmoothShutdown = 0x2,
        kScreenSpace = 0x4,
        kKeepRunning = 0x10000,
        kPassOn = 0x20000,
    };
    char m_szFxName[32] = {};    // 32-bit: 0
    uint32_t m_dwFlags = 0;      // 32-bit: 32
    LTVector m_vPos;             // 32-bit: 36
    LTRotation m_rRot{0.0f, 0.0f, 0.0f, 0.0f}; // 32-bit: 48
    HOBJECT m_hParent = nullptr; // 32-bit: 64
    uint8_t m_Unused[32] = {};   // 32-bit: 68-99
    HOBJECT m_hTarget = nullptr; // 32-bit: 100
    uint8_t m_bUseTargetData = 0; // 32-bit: 104
    LTVector m_vTargetPos;       // 32-bit: 108
    uint32_t m_PassThrough[3] = {}; // 32-bit: 120
    char m_szNodeName[32] = {};  // 32-bit: 132
    uint32_t m_NodeValues[2] = {}; // 32-bit: 164
    uint32_t m_nLastPassThrough = 0; // 32-bit: 172
};

// What the effect object of one key gets at Init (160 bytes in the 32-bit
// layout).
struct FxEffectCreateRecord {
    uint32_t m_nId = 0;
    uint32_t m_dwReserved1 = 0;
    uint32_t m_dwFlags = 0;
    // The module may set bits here during Init; 0x20000 keeps it from
    // playing the fallback group.
    uint32_t m_dwFlags2 = 0;
    LTVector m_vPos;
    LTRotation m_rRot{0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t m_bUseTargetData = 0;
    LTVector m_vTargetPos;
    uint32_t m_PassThrough[3] = {};
    HOBJECT m_hParent = nullptr;
    HOBJECT m_hTarget = nullptr;
    HOBJECT m_hCamera = nullptr;
    // A group the module asks to be played when Init fails.
    char m_szFallbackFx[32] = {};
    char m_szNodeName[32] = {};
    uint32_t m_NodeValues[2] = {};
    uint32_t m_nLastPassThrough = 0;
};

// State word bits of an effect object.
enum : uint32_t {
    FX_STATE_FRESH = 0x1,
    FX_STATE_ACTIVE = 0x2,
    FX_STATE_ENDING = 0x4,
    FX_STATE_SUSPENDED = 0x8,
    FX_STATE_REMOVE = 0x10,
};

// The module's object that plays one key. The manager calls the slots noted
// and reads or writes the fields.
class FxEffectObject {
public:
    virtual ~FxEffectObject() = default;                                          // slot 0
    virtual bool Init(ILTClient* client, FxEffectCreateRecord& record, const FxProps* props) = 0; // 1
    virtual void Term() = 0;                                                      // 2
    virtual void Reserved3() {}                                                   // 3
    virtual bool Update(float elapsed) = 0;                                       // 4
    virtual bool SuspendedUpdate(float elapsed) = 0;                              // 5
    virtual bool HandlesSuspend() = 0;                                            // 6
    virtual bool Render() = 0;                                                    // 7
    virtual bool IsFinished() = 0;                                                // 8
    virtual void Reserved9() {}                                                   // 9
    virtual void SetDetail(int32_t level) = 0;                                    // 10

    ILTClient* m_pLTClient = nullptr;   // 32-bit: 4
    HOBJECT m_hObject = nullptr;        // 32-bit: 8
    HOBJECT m_hParent = nullptr;        // 32-bit: 12
    HOBJECT m_hCamera = nullptr;        // 32-bit: 16
    uint32_t m_dwReserved20 = 0;        // 32-bit: 20
    uint32_t m_dwState = 0;             // 32-bit: 24
    uint32_t m_dwReserved28 = 0;        // 32-bit: 28
    float m_tmElapsed = 0.0f;           // 32-bit: 32
    uint8_t m_Module36[48] = {};        // 32-bit: 36-83
    LTVector m_vScreenPos;              // 32-bit: 84-95
    uint8_t m_Module96[12] = {};        // 32-bit: 96-107
    const FxProps* m_pProps = nullptr;  // 32-bit: 108

    bool IsState(uint32_t bits) const { return (m_dwState & bits) != 0; }
    void SetState(uint32_t bits) { m_dwState |= bits; }
    void ClearState(uint32_t bits) { m_dwState &= ~bits; }
};

// The creation callback the client registers (fxSetCreateFunction): the
// module hands over a record, a started flag and the user value given.
using FxCreateCallback = bool (*)(const FxCreateRecord* record, bool started, void* user);

// Entry points of the module, resolved by name, C convention.
extern "C" {
using FxGetNumFn = int32_t (*)();
using FxGetRefFn = FxTypeEntry (*)(int32_t index);
using FxSetPlayerFn = void (*)(HOBJECT player);
using FxSetDetailFn = void (*)(int32_t level);
using FxSetAppFocusFn = void (*)(bool focus);
using FxDeleteFn = void (*)(FxEffectObject* effect);
using FxSetCreateFunctionFn = bool (*)(FxCreateCallback callback, void* user);
using FxCreatePropListFn = FxProps* (*)(int32_t typeIndex);
using FxFreePropListFn = void (*)(FxProps* props);
using FxSetMasterDatabaseFn = void (*)(void* database);
}
