// A stand-in for the engine's effect module "ClientFX.fxd", built as a
// library of its own that the effect database loads as it loads the real
// one. Its types, its answers and what it records are reached through the
// extra entry point fxTestControl.
//
// Types (index: name): 0 "Sprite" (a plain effect), 1 "Sound", 2 "Spawner"
// (its Update plays the group named by its text property "Spawn" through
// the creation callback, once), 3 "Broken" (Init fails; it asks for the
// group named by its text property "Fallback" first). Every effect object
// makes an engine object at Init and removes it at Term. The property
// "Layer" (kind 1) sets the render layer of a property object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ClientFXModule.h"

struct FxTestParsedList {
    std::string strType;
    float fLength = 0.0f;
    uint32_t nExtra = 0;
    std::vector<FxProperty> Records;
};

struct FxTestControl {
    // Answers.
    bool bParseAnswer = true;
    bool bInitAnswer = true;
    bool bFinishedAnswer = true;
    bool bHandlesSuspend = false;
    uint32_t nTypeCount = 4;
    // Off: nothing is recorded (and nothing allocated for it).
    bool bRecordCalls = true;

    // What happened, in order: "Init <id> <type>", "Term <id>",
    // "Update <id> <seconds>", "Suspended <id> <seconds>", "Render <id>",
    // "Detail <id> <level>", "Delete <id>", "Focus <0|1>".
    std::vector<std::string> Calls;
    std::vector<FxTestParsedList> Parsed;
    uint32_t nLiveProps = 0;
    uint32_t nLiveEffects = 0;
    // The creation callback last given, and what the Spawner's callback
    // answered.
    FxCreateCallback pfnCallback = nullptr;
    void* pCallbackUser = nullptr;
    std::vector<bool> SpawnResults;
    // The records effects were initialised with.
    std::vector<FxEffectCreateRecord> InitRecords;
    std::vector<FxEffectObject*> Live;

    void Reset()
    {
        *this = FxTestControl();
    }
};

extern "C" {
using FxTestControlFn = FxTestControl* (*)();
}
