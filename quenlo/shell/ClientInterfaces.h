// The client module's binding to the engine: the interface holders' globals,
// the four working interface pointers that the start-up check sets, the names
// of the engine's result codes, the fatal exit of the start-up and the
// module's instance-handle object.
#pragma once

#include <cstdint>

#include "MessageRef.h"
#include "iclientshell.h"
#include "ltbasedefs.h"

class ILTClient;
class ILTCommon;
class ILTPhysics;
class ILTModelClient;
class ILTDrawPrim;
class ILTClientSoundMgr;
class ILTWidgetManager;
class ILTRenderMgr;
class ILTServer;
class ILTVideoMgr;
class ILTFontManager;
class ILTTexInterface;

// Filled by the interface holders when the engine binds the module; null
// before, and for an interface the engine does not offer.
extern ILTCommon* g_pILTCommon;                 // "ILTCommon.Client" 4
extern ILTPhysics* g_pILTPhysics;               // "ILTPhysics.Client" 0
extern ILTModelClient* g_pILTModel;             // "ILTModelClient.Default" 0
extern ILTDrawPrim* g_pILTDrawPrim;             // "ILTDrawPrim.Default" 0
extern ILTClientSoundMgr* g_pILTSoundMgr;       // "ILTClientSoundMgr.Default" 0
extern ILTWidgetManager* g_pILTWidgetManager;   // "ILTWidgetManager.Default" 0
extern ILTRenderMgr* g_pILTRenderMgr;           // "ILTRenderMgr.Default" 0
extern ILTServer* g_pILTServer;                 // "ILTServer.Default" 404
extern ILTVideoMgr* g_pILTVideoMgr;             // "ILTVideoMgr.Default" 0
extern ILTFontManager* g_pILTFontManager;       // "ILTFontManager.Default" 0
extern ILTTexInterface* g_pILTTexInterface;     // "ILTTexInterface.Default" 0
extern ILTClient* g_pILTClient;                 // "ILTClient.Default" 404

// The working pointers: null until CheckEngineInterfaces passes, then the
// holders' interfaces, so that code reading them sees no engine before the
// check. g_pLTCommon (MessageRef.h), g_pLTClient, g_pLTPhysics and
// g_pLTServer carry the names that the sources both modules compile reach
// them by; they are defined with the module's exports. The attribute
// managers read their files through g_pLTServerChecked (GameButeMgr.h).
extern ILTClient* g_pLTClient;
extern ILTServer* g_pLTServer;
extern ILTPhysics* g_pLTPhysics;
extern ILTModelClient* g_pLTModelClient;

// "LT_OK" ... "LT_RETRY"; "<unknown LTRESULT>" for a code without a name.
const char* GetLTResultName(LTRESULT code);
// The start-up's fatal exit: for a nonzero code, prints the code's name, ": "
// and the text (by default "Unknown error, shutting down ...") to the
// engine's debug output and asks the host to end with the text. Answers the
// code.
LTRESULT ShutdownWithError(LTRESULT code, const char* text = nullptr);
// 0 when the engine offers every interface the client needs; 73 (with one
// line naming the first missing one) otherwise. Sets the working pointers.
LTRESULT CheckEngineInterfaces();
// Clears the working pointers (module unload).
void ClearWorkingInterfaces();

// The instance-handle object, published as "IInstanceHandleClient.Default".
class CInstanceHandleClient final : public IInstanceHandleClient {
public:
    const char* GetClassName() override { return "CInstanceHandleClient"; }
    void SetInstanceHandle(void* handle) override { m_hInstance = handle; }
    void* GetInstanceHandle() override { return m_hInstance; }

private:
    void* m_hInstance = nullptr;
};
