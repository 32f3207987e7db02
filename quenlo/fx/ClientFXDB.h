// The effect database: the binding of the engine's effect module
// "ClientFX.fxd" (its entry points and the effect types it reports) and the
// effect groups read from the ".fxf" files of the resource folder
// "ClientFX". One per process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "ClientFXModule.h"
#include "kyvwin.h"

class ILTClient;
class ILTStream;

// One named, timed list of keys.
struct FxGroup {
    char m_szName[128] = {};
    float m_tmTotalTime = 0.0f; // seconds
    FxKey* m_pKeys = nullptr;   // owned
    uint32_t m_nNumKeys = 0;
};

class ClientFXDB {
public:
    static constexpr uint32_t kMaxProperties = 512;

    static ClientFXDB& GetInstance();
    ~ClientFXDB();

    // Binds the module, then reads every ".fxf" file of "ClientFX".
    bool Load(ILTClient* client);
    bool LoadModule();
    void Unload();

    // Reads one ".fxf" file (text or binary form) into the group list.
    bool LoadFxfFile(const char* fileName);
    // Reads the groups of an open stream; false when a group could not be
    // kept. The groups read are appended either way.
    bool ReadGroups(ILTStream* stream, bool text);

    // First group of that name (without regard to case); null for none or
    // an empty name.
    const FxGroup* FindGroup(const char* name) const;
    const FxTypeEntry* FindType(const char* name) const;
    int32_t FindTypeIndex(const char* name) const;
    const std::list<FxGroup*>& GetGroups() const { return m_Groups; }
    uint32_t GetTypeCount() const { return m_nNumTypes; }
    bool IsModuleBound() const { return m_hModule != nullptr && m_pfnCreatePropList != nullptr; }

    void DeleteEffect(FxEffectObject* effect);
    void SetAppFocus(bool focus);
    bool SetCreateFunction(FxCreateCallback callback, void* user);

    // The path of the module beside the client module, and of the temporary
    // copy made when no module lies there (empty when there is none).
    static const char* GetTempModulePath();
    // Copies the game's "ClientFX.fxd" to a new file of the temporary folder
    // that no one else holds; its path, or false (nothing left behind).
    static bool CopyModuleToTemp(ILTClient* client, char* path, size_t size);

private:
    ClientFXDB() = default;

    bool ReadGroup(ILTStream* stream, bool text, FxGroup* group, FxProperty* scratch);
    void ReadKey(ILTStream* stream, bool text, const FxGroup& group, FxKey* key, FxProperty* scratch);
    void FreeModule();
    void FreeGroup(FxGroup* group);
    void FreeGroups();

    ILTClient* m_pClient = nullptr;
    HMODULE m_hModule = nullptr;
    FxSetPlayerFn m_pfnSetPlayer = nullptr;
    FxSetAppFocusFn m_pfnSetAppFocus = nullptr;
    FxDeleteFn m_pfnDelete = nullptr;
    FxSetCreateFunctionFn m_pfnSetCreateFunction = nullptr;
    FxCreatePropListFn m_pfnCreatePropList = nullptr;
    FxFreePropListFn m_pfnFreePropList = nullptr;
    FxTypeEntry* m_pTypes = nullptr;
    uint32_t m_nNumTypes = 0;
    std::list<FxGroup*> m_Groups;
    // How many scratch records the last key read.
    uint32_t m_nScratchUsed = 0;
};

// Case-insensitive comparison of ASCII texts, as the effect names use it.
bool FxNamesEqual(const char* a, const char* b);
// Changes a-z of the text to A-Z in place.
void ToUpperAscii(char* text);
