// A fixture with a game folder, the headless engine and the effect module
// stand-in, which the effect database loads from beside the test program.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ClientFXDB.h"
#include "ClientFXTestModule.h"
#include "FxfWriter.h"
#include "ShellTestSupport.h"
#include "TempGameFolder.h"
#include "kyvwin.h"

namespace fxtest {

// The stand-in module as the database loads it: from beside this program.
inline std::string ModulePath()
{
    char folder[512] = {};
    KyvGetModuleFolderOf(reinterpret_cast<const void*>(&ModulePath), folder, sizeof(folder));
    return std::string(folder) + "/ClientFX.fxd";
}

class FxTest : public shelltest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        m_hModule = LoadLibraryExA(ModulePath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(m_hModule, nullptr) << ModulePath();
        auto control = reinterpret_cast<FxTestControlFn>(GetProcAddress(m_hModule, "fxTestControl"));
        ASSERT_NE(control, nullptr);
        m_pControl = control();
        m_pControl->Reset();
    }
    void TearDown() override
    {
        ClientFXDB::GetInstance().Unload();
        if (m_pControl) {
            EXPECT_EQ(m_pControl->nLiveProps, 0u);
        }
        if (m_hModule)
            FreeLibrary(m_hModule);
        ClientTest::TearDown();
    }
    // Writes the file under "ClientFX" and loads the database.
    bool LoadGroups(const std::string& file, const std::string& bytes)
    {
        m_Folder.Write("ClientFX/" + file, bytes);
        return ClientFXDB::GetInstance().Load(g_pLTClient);
    }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> calls;
        for (const std::string& call : m_pControl->Calls)
            if (call.rfind(prefix, 0) == 0)
                calls.push_back(call);
        return calls;
    }

    TempGameFolder m_Folder;
    HMODULE m_hModule = nullptr;
    FxTestControl* m_pControl = nullptr;
};

} // namespace fxtest
