// What the engine's server and client interfaces have in common: console,
// strings, files, time and object links.
#pragma once

#include "iltmessage.h"
#include "iltstream.h"
#include "ltbasedefs.h"
#include "ltobjreflink.h"

#define LT_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))

// A segment query (ILTServer::IntersectSegment, ILTClient::IntersectSegment):
// from -> to. Boxes of the world always stop it; objects only with
// INTERSECT_OBJECTS, and then only those the filters accept (no filter
// accepts all) and that are not in the ignore list.
typedef bool (*ObjectFilterFn)(HOBJECT object, void* userData);
typedef bool (*IntersectObjectFn)(HOBJECT object);
typedef bool (*IntersectValueFn)(HOBJECT object, uint32_t value);

enum : uint32_t {
    INTERSECT_OBJECTS = 0x1,
    IGNORE_NONSOLID = 0x2,
    INTERSECT_HPOLY = 0x4,
};

struct IntersectQuery {
    LTVector m_From;
    LTVector m_To;
    LTVector m_Direction;
    uint32_t m_Flags = 0;
    // Whether an object may be hit at all, asked with the user data.
    ObjectFilterFn m_FilterFn = nullptr;
    void* m_pUserData = nullptr;
    // Asked of an object the segment actually crosses.
    IntersectObjectFn m_FilterActualIntersectFn = nullptr;
    // Asked with the object and the surface value where it is crossed.
    IntersectValueFn m_PolyFilterFn = nullptr;
    const HOBJECT* m_pIgnoreObjects = nullptr;
    uint32_t m_nIgnoreObjects = 0;
};

struct IntersectInfo {
    LTVector m_Point;
    LTVector m_PlaneNormal;
    HOBJECT m_hObject = nullptr; // null for the world
    uint32_t m_SurfaceFlags = 0;
    // The polygon hit, with INTERSECT_HPOLY; both all ones for none.
    uint32_t m_hPoly[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
};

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
    // How many variables exist. None is ever removed, so a name that was
    // not found stays unknown while this count stays the same: a caller
    // that reads a variable every frame need not look its name up again
    // until the count has grown. A host that does not count says so, and
    // such a caller looks the name up each time.
    virtual LTRESULT GetConsoleVariableCount(uint32_t* count)
    {
        (void)count;
        return LT_UNSUPPORTED;
    }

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
