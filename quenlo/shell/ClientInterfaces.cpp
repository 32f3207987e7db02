// The client module's engine binding: holders' globals, result names, the
// fatal exit and the start-up check of the interfaces.
#include "ClientInterfaces.h"

#include "GameButeMgr.h"

#include "iltclient.h"

// Holds the client's engine interface pointers in two sets and carries them from one to the other.
// The g_pILT globals are filled from outside; CheckEngineInterfaces tests the required ones and,
// if none is missing, copies what the client works with into the g_pLT pointers, which
// ClearWorkingInterfaces nulls again. ShutdownWithError reports through g_pILTClient, so it can
// speak before the check has passed, and GetLTResultName turns its code into text.
ILTCommon* g_pILTCommon = nullptr;
ILTPhysics* g_pILTPhysics = nullptr;
ILTModelClient* g_pILTModel = nullptr;
ILTDrawPrim* g_pILTDrawPrim = nullptr;
ILTClientSoundMgr* g_pILTSoundMgr = nullptr;
ILTWidgetManager* g_pILTWidgetManager = nullptr;
ILTRenderMgr* g_pILTRenderMgr = nullptr;
ILTServer* g_pILTServer = nullptr;
ILTVideoMgr* g_pILTVideoMgr = nullptr;
ILTFontManager* g_pILTFontManager = nullptr;
ILTTexInterface* g_pILTTexInterface = nullptr;
ILTClient* g_pILTClient = nullptr;

ILTModelClient* g_pLTModelClient = nullptr;

namespace {

struct ResultName {
    LTRESULT code;
    const char* name;
};

// The codes have gaps, at 3 to 19 and at 33 and 34, so the table is searched by code and can't be
// indexed by it: LT_MISSINGFILE is code 22 but sits at index 5.
const ResultName kResultNames[] = {
    {0, "LT_OK"},
    {1, "LT_ERROR"},
    {2, "LT_FINISHED"},
    {20, "LT_TRIEDTOREMOVECLIENTOBJECT"},
    {21, "LT_NOTINWORLD"},
    {22, "LT_MISSINGFILE"},
    {23, "LT_MISSINGWORLDMODEL"},
    {24, "LT_INVALIDMODELFILE"},
    {25, "LT_OBJECTNOTINWORLD"},
    {26, "LT_CANTREMOVESERVEROBJECT"},
    {27, "LT_CANTLOADGAMERESOURCES"},
    {28, "LT_CANTINITIALIZEINPUT"},
    {29, "LT_MISSINGSHELLDLL"},
    {30, "LT_INVALIDSHELLDLL"},
    {31, "LT_INVALIDSHELLDLLVERSION"},
    {32, "LT_CANTCREATECLIENTSHELL"},
    {35, "LT_UNABLETOINITSOUND"},
    {36, "LT_MISSINGMUSICDLL"},
    {37, "LT_INVALIDMUSICDLL"},
    {38, "LT_UNABLETOINITMUSICDLL"},
    {39, "LT_CANTINITDIRECTPLAY"},
    {40, "LT_USERCANCELED"},
    {41, "LT_MISSINGWORLDFILE"},
    {42, "LT_INVALIDWORLDFILE"},
    {43, "LT_ERRORBINDINGWORLD"},
    {44, "LT_INVALIDSERVERPACKET"},
    {45, "LT_MISSINGSPRITEFILE"},
    {46, "LT_INVALIDSPRITEFILE"},
    {47, "LT_MISSINGMODELFILE"},
    {48, "LT_UNABLETORESTOREVIDEO"},
    {49, "LT_SERVERERROR"},
    {50, "LT_CANTCREATESERVER"},
    {51, "LT_ERRORLOADINGRENDERDLL"},
    {52, "LT_MISSINGCLASS"},
    {53, "LT_CANTCREATESERVERSHELL"},
    {54, "LT_INVALIDOBJECTDLL"},
    {55, "LT_INVALIDOBJECTDLLVERSION"},
    {56, "LT_ERRORINITTINGNETDRIVER"},
    {57, "LT_NOGAMERESOURCES"},
    {58, "LT_CANTRESTOREOBJECT"},
    {59, "LT_NODENOTFOUND"},
    {60, "LT_INVALIDPARAMS"},
    {61, "LT_NOTFOUND"},
    {62, "LT_ALREADYEXISTS"},
    {63, "LT_NOTCONNECTED"},
    {64, "LT_INSIDE"},
    {65, "LT_OUTSIDE"},
    {66, "LT_INVALIDDATA"},
    {67, "LT_OUTOFMEMORY"},
    {68, "LT_MISSINGPALETTE"},
    {69, "LT_INVALIDVERSION"},
    {70, "LT_NOCHANGE"},
    {71, "LT_INPUTBUFFEROVERFLOW"},
    {72, "LT_KEPTSAMEMODE"},
    {73, "LT_NOTINITIALIZED"},
    {74, "LT_ALREADYIN3D"},
    {75, "LT_NOTIN3D"},
    {76, "LT_ERRORCOPYINGFILE"},
    {77, "LT_INVALIDFILE"},
    {78, "LT_INVALIDNETVERSION"},
    {79, "LT_TIMEOUT"},
    {80, "LT_CANTBINDTOPORT"},
    {81, "LT_REJECTED"},
    {82, "LT_NOTSAMEGUID"},
    {83, "LT_UNSUPPORTED"},
    {84, "LT_INPROGRESS"},
    {85, "LT_NO3DSOUNDPROVIDER"},
    {86, "LT_YES"},
    {87, "LT_NO"},
    {88, "LT_MISSINGCURSORRESOURCE"},
    {89, "LT_ESCABORT"},
    {90, "LT_ERRORINITTINGMPM"},
    {91, "LT_BUFFERTOOSMALL"},
    {92, "LT_ALREADYINITIALIZED"},
    {93, "LT_RETRY"},
};

} // namespace

const char* GetLTResultName(LTRESULT code)
{
    for (const ResultName& entry : kResultNames)
        if (entry.code == code)
            return entry.name;
    // Every path answers a string literal, so the result is never null and the caller must not
    // free it.
    return "<unknown LTRESULT>";
}

LTRESULT ShutdownWithError(LTRESULT code, const char* text)
{
    // Success passes straight through, so a caller can hand over a result without testing it
    // first.
    if (code == LT_OK)
        return LT_OK;
    if (!text)
        text = "Unknown error, shutting down ...";
    // Tests the holder's global and not g_pLTClient, because the working pointer is still null
    // when the interface check itself fails. Without a client interface nothing is printed and no
    // shutdown is asked for, but the code still reaches the caller.
    if (g_pILTClient) {
        g_pILTClient->DebugPrint("%s", GetLTResultName(code));
        g_pILTClient->DebugPrint("%s", ": ");
        g_pILTClient->DebugPrint("%s", text);
        g_pILTClient->ShutdownWithMessage(text);
    }
    return code;
}

LTRESULT CheckEngineInterfaces()
{
    // Tested apart from the table because a missing interface is reported through this one;
    // without it the returned code is the only sign.
    if (!g_pILTClient)
        return LT_NOTINITIALIZED;
    // ILTServer, ILTDrawPrim and ILTTexInterface are not in the table, so the check passes without
    // them.
    const struct {
        const void* bound;
        const char* name;
    } required[] = {
        {g_pILTCommon, "ILTCommon"},
        {g_pILTPhysics, "ILTPhysics"},
        {g_pILTModel, "ILTModelClient"},
        {g_pILTSoundMgr, "ILTSoundMgr"},
        {g_pILTFontManager, "ILTFontManager"},
        {g_pILTWidgetManager, "ILTWidgetManager"},
        {g_pILTRenderMgr, "ILTRenderMgr"},
        {g_pILTVideoMgr, "ILTVideoMgr"},
    };
    // Stops at the first gap: with ILTPhysics and ILTVideoMgr both null, only ILTPhysics is named.
    // No working pointer has been written by then, so a failed check leaves them as they were.
    for (const auto& interface : required)
        if (!interface.bound) {
            g_pILTClient->DebugPrint("%s interface not properly initialized.\n", interface.name);
            return LT_NOTINITIALIZED;
        }
    // Reached only when no required pointer is null. The two server pointers take the same value,
    // which may be null because the table doesn't ask for ILTServer.
    g_pLTCommon = g_pILTCommon;
    g_pLTPhysics = g_pILTPhysics;
    g_pLTModelClient = g_pILTModel;
    g_pLTClient = g_pILTClient;
    g_pLTServer = g_pILTServer;
    g_pLTServerChecked = g_pILTServer;
    return LT_OK;
}

void ClearWorkingInterfaces()
{
    // These are the six pointers the check sets; a pointer added there must be cleared here too.
    // The holders' g_pILT globals are left alone.
    g_pLTCommon = nullptr;
    g_pLTPhysics = nullptr;
    g_pLTModelClient = nullptr;
    g_pLTClient = nullptr;
    g_pLTServer = nullptr;
    g_pLTServerChecked = nullptr;
}
