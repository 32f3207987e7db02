// The seams' state: the bound engine interfaces and the client shell.
#include "HUDClient.h"

namespace {

// Stands in while no client is set, so callers of GetHUDClient need no null test.
IHUDClient g_NullClient;
std::atomic<IHUDClient*> g_pClient{nullptr};

std::atomic<ILTClient*> g_pLTClient{nullptr};
std::atomic<ILTTexInterface*> g_pTexInterface{nullptr};
std::atomic<ILTDrawPrim*> g_pDrawPrim{nullptr};
// Counts bindings from 1, so that console variable holders notice a new engine.
std::atomic<uint32_t> g_EngineGeneration{1};

} // namespace

void IHUDClient::PlaySoundEx(int32_t, int32_t, int32_t, int32_t) {}

HWND IHUDClient::GetMainWindowHandle()
{
    return nullptr;
}

bool IHUDClient::CanOpenDialog(CHUDDialog*)
{
    return true;
}

void IHUDClient::OnDialogActivated(CHUDDialog*) {}

void SetHUDClient(IHUDClient* client)
{
    g_pClient.store(client);
}

IHUDClient* GetHUDClient()
{
    IHUDClient* client = g_pClient.load();
    return client ? client : &g_NullClient;
}

bool HasHUDClient()
{
    return g_pClient.load() != nullptr;
}

void SetHUDEngine(ILTClient* client, ILTTexInterface* textures, ILTDrawPrim* drawPrim)
{
    g_pLTClient.store(client);
    g_pTexInterface.store(textures);
    g_pDrawPrim.store(drawPrim);
    // Bumped after the pointers are stored, so a reader that sees the new generation also sees the
    // new client.
    g_EngineGeneration.fetch_add(1);
}

ILTClient* GetHUDLTClient() { return g_pLTClient.load(); }
ILTTexInterface* GetHUDTexInterface() { return g_pTexInterface.load(); }
ILTDrawPrim* GetHUDDrawPrim() { return g_pDrawPrim.load(); }

HCONSOLEVAR CHUDConsoleVariable::Find()
{
    // Read before the client pointer. If an engine is bound in between, the result is filed under
    // the old generation and the next call looks it up again.
    const uint32_t generation = g_EngineGeneration.load();
    if (m_Generation.load() == generation) {
        // A null handle does not count as cached, so a variable registered later is still found.
        if (HCONSOLEVAR known = m_hVariable.load())
            return known;
    }
    ILTClient* client = g_pLTClient.load();
    HCONSOLEVAR found = client ? client->FindConsoleVariable(m_pName) : nullptr;
    // The handle is stored before its generation, so a thread that finds the generation current
    // does not pick up the previous engine's handle.
    m_hVariable.store(found);
    m_Generation.store(generation);
    return found;
}

float CHUDConsoleVariable::GetFloat()
{
    HCONSOLEVAR variable = Find();
    ILTClient* client = g_pLTClient.load();
    // A missing variable and one holding 0 look alike here; Read tells them apart.
    return variable && client ? client->GetConsoleVariableFloat(variable) : 0.0f;
}

bool CHUDConsoleVariable::Read(float& value)
{
    HCONSOLEVAR variable = Find();
    ILTClient* client = g_pLTClient.load();
    // On failure the caller's value is left untouched, so it can hold a default beforehand.
    if (!variable || !client)
        return false;
    value = client->GetConsoleVariableFloat(variable);
    return true;
}
