// The module's code bound to the headless engine, with a game folder of
// attribute-file fixtures.
#pragma once

#include <string>
#include <vector>

#include "AttribTestFiles.h"
#include "KyvEngine.h"
#include "ModuleBinding.h"
#include "GameButeMgr.h"
#include "ModuleLoad.h"
#include "iltserver.h"
#include "kyvwin.h"

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);

class AttribEngine : public testing::Test {
protected:
    AttribEngine()
    {
        VarnisModuleLoad();
        SetMasterDatabase(engine.GetMasterDatabase());
        KyvSetGameFolder(folder.Root().c_str());
        SetDebugLevel("5");
    }
    ~AttribEngine() override
    {
        g_pLTServerChecked = nullptr;
        KyvSetGameFolder("");
        VarnisModuleUnload();
    }

    void SetDebugLevel(const char* level) { engine.GetServer()->SetConsoleVariable("DebugLevel", level); }
    // The server shell's interface check has passed: files come through the
    // engine from now on.
    void PassInterfaceCheck() { g_pLTServerChecked = engine.GetServer(); }
    std::vector<std::string> Console() const { return engine.GetConsoleLines(); }

    CKyvEngine engine;
    AttribTempFolder folder;
};
