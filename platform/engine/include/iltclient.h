// The engine's client interface ("ILTClient.Default", version 404).
#pragma once

#include "iltcsbase.h"
#include "ilttexinterface.h"
#include "ltbasedefs.h"

struct LTSurfaceHandle;
typedef LTSurfaceHandle* HSURFACE;

class ILTClient : public ILTCSBase {
public:
    // Delivery to the server shell.
    virtual LTRESULT SendToServer(IMessageReader* message, uint32_t flags) = 0;
    // LT_ALREADYEXISTS when the name is taken.
    virtual LTRESULT RegisterConsoleCommand(const char* name, LTCommandFn command) = 0;
    virtual LTRESULT UnregisterConsoleCommand(const char* name) = 0;
    // Runs a console line: "name value" sets a variable, a command name runs
    // the command with the rest as its arguments.
    virtual LTRESULT RunConsoleCommand(const char* line) = 0;

    // What the widget toolkit calls.
    // Lets the client shell run once before a modal or drag loop starts.
    virtual void RefreshClientShell() = 0;
    // Asked once per pass of a modal or drag loop; input and frames reach the
    // client shell meanwhile. Non-zero: the program is ending.
    virtual LTBOOL IsShutdownRequested() = 0;
    // Game keys off while a text control has the focus.
    virtual LTRESULT SetGameInputEnabled(bool enabled) = 0;
    // The screen and its size in pixels.
    virtual HSURFACE GetScreenSurface() = 0;
    virtual LTRESULT GetSurfaceDims(HSURFACE surface, uint32_t* width, uint32_t* height) = 0;
    // A client object from a creation record; null when the engine cannot
    // make it. The animated image kind (OT_SPRITE) reads its file name.
    virtual HOBJECT CreateObject(ObjectCreateStruct* record) = 0;
    // The frames of an animated image object; LT_NOTFOUND (and null) for
    // any other object.
    virtual LTRESULT QueryTextureInfo(HOBJECT object, ILTTextureInfo** info) = 0;
    virtual LTRESULT RemoveObject(HOBJECT object) = 0;

protected:
    ~ILTClient() = default;
};
