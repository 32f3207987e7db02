// What the engine's server and client interfaces have in common: console,
// strings, files, time and object links.
#pragma once

#include "iltmessage.h"
#include "iltstream.h"
#include "ltbasedefs.h"
#include "ltobjreflink.h"

#define LT_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))

class ILTCSBase : public IBase {
public:
    // Console output, printf-style, one line each.
    virtual void PrintToConsole(const char* format, ...) LT_PRINTF_FORMAT(2, 3) = 0;
    virtual void DebugPrint(const char* format, ...) LT_PRINTF_FORMAT(2, 3) = 0;

    // Console variables: found by name (without regard to case), created or
    // set from a value text.
    virtual HCONSOLEVAR FindConsoleVariable(const char* name) = 0;
    virtual float GetConsoleVariableFloat(HCONSOLEVAR variable) = 0;
    virtual const char* GetConsoleVariableString(HCONSOLEVAR variable) = 0;
    virtual LTRESULT SetConsoleVariable(const char* name, const char* value) = 0;

    // Engine strings: created here, freed by the holder.
    virtual HSTRING CreateString(const char* text) = 0;
    virtual const char* GetStringData(HSTRING text) = 0;
    virtual void FreeString(HSTRING text) = 0;

    // A game file, opened for reading; LT_OK with the stream, or
    // LT_MISSINGFILE with null.
    virtual LTRESULT OpenFile(const char* name, ILTStream** stream) = 0;

    // Seconds since the engine started, and the length of the last frame.
    virtual float GetTime() = 0;
    virtual float GetFrameTime() = 0;

    // Puts a reference into the object's ring; the engine calls its
    // OnObjectRemoved when the object goes away.
    virtual LTRESULT AddObjectLink(HOBJECT object, LTObjRefLink* link) = 0;

    // Object placement.
    virtual LTRESULT GetObjectPos(HOBJECT object, LTVector* position) = 0;
    virtual LTRESULT SetObjectPos(HOBJECT object, const LTVector* position) = 0;
    virtual LTRESULT GetObjectRotation(HOBJECT object, LTRotation* rotation) = 0;
    virtual LTRESULT SetObjectRotation(HOBJECT object, const LTRotation* rotation) = 0;

protected:
    ~ILTCSBase() = default;
};
