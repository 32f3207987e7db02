// The client's console commands (tools for testing and tuning: camera,
// effects, materials, scripts, positions) and its console variables with
// their defaults, created at start-up; game code reads the variables through
// holders that answer the caller's default while unbound.
#pragma once

#include <cstdint>
#include <string>

#include "ltbasedefs.h"

class ILTClient;

// One console variable: bound by Init to the engine's variable of the name.
class ConsoleVariable {
public:
    // 1 when the variable exists afterwards. A missing variable is created
    // with the default text, or the number formatted with "%5f"; one that
    // exists already (from the engine's configuration) keeps its value.
    int Init(ILTClient* client, const char* name, const char* defaultText, float defaultNumber);
    float GetFloat(float defaultValue) const;
    // Runs "name value" ("%s %f") on the engine's console.
    void SetFloat(float value);
    bool IsBound() const { return m_pClient && m_hVariable; }
    const std::string& GetName() const { return m_strName; }

private:
    HCONSOLEVAR m_hVariable = nullptr;
    ILTClient* m_pClient = nullptr;
    std::string m_strName;
};

// Creates every variable of the client, in its order (start-up).
void RegisterClientConsoleVariables();
// Registers the client's commands once; the second call does nothing.
void RegisterConsoleCommands();
// Removes the commands again (with the client's game systems).
void UnregisterConsoleCommands();

bool IsShowHeightMapOn();
bool IsFlyPathOn();
// The render step's variables, read every frame: "RenderAStar" above 0,
// "ShowComposeTex" and "HUDWire" not 0. Held once start-up registered them,
// looked up by name before; a missing variable counts as 0.
bool IsRenderAStarOn();
bool IsShowComposeTexOn();
bool IsHUDWireOn();
// The variable's text; empty for an empty name, a variable the engine lacks
// or a null value.
std::string GetConsoleVariableText(const char* name);

// "ForceInputOnLevel" was run: the mouse handlers act on the world outside
// the playing state too.
bool IsInputForcedOnLevel();
// Forgets the commands' registration, the variable holders and the input
// override (module unload).
void ResetConsoleState();

// The highlight ambient colour of "SetHighlightAmbient" (red, green, blue,
// alpha).
struct HighlightAmbient {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};
HighlightAmbient GetHighlightAmbient();
