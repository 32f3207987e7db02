// The engine's interface headers compile together and bind through the
// interface database.
#include <gtest/gtest.h>

#include "iclientshell.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltdrawprim.h"
#include "iltfontmanager.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "iltrendermgr.h"
#include "iltserver.h"
#include "iltsoundmgr.h"
#include "ilttexinterface.h"
#include "iltvideomgr.h"
#include "iltwidgetmanager.h"
#include "iservershell.h"

namespace {

// Overrides just enough to be instantiated; the global force alone is stored, so a call through
// the bound pointer leaves a trace to check.
class CFakePhysics final : public ILTPhysics {
public:
    const char* GetClassName() override { return "CFakePhysics"; }
    LTRESULT SetGlobalForce(const LTVector& force) override { m_Force = force; return LT_OK; }
    LTRESULT GetGlobalForce(LTVector* force) override { *force = m_Force; return LT_OK; }
    LTRESULT SetStepHeight(float) override { return LT_OK; }
    LTRESULT GetStepHeight(float* height) override { *height = 0; return LT_OK; }
    LTRESULT TestObject(HOBJECT) override { return LT_NO; }
    LTVector m_Force;
};

} // namespace

TEST(EngineHeaders, HolderReceivesAnImplementationFromADatabase)
{
    CInterfaceDatabase master;
    CFakePhysics physics;
    master.AddImplementation(&physics, "ILTPhysics.Server", 0);

    // Starts as a value other than null, so the check below proves that the holder cleared it.
    ILTPhysics* pointer = reinterpret_cast<ILTPhysics*>(0x1);
    {
        // The holder exists before any master is bound, so its pointer stays null until
        // BindMasterDatabase fills it.
        CAPIHolder<ILTPhysics> holder("ILTPhysics.Server", &pointer, 0);
        EXPECT_EQ(pointer, nullptr);
        BindMasterDatabase(&master);
        ASSERT_EQ(pointer, &physics);
        pointer->SetGlobalForce(LTVector(0, -2000, 0));
        EXPECT_EQ(physics.m_Force, LTVector(0, -2000, 0));
    }
    // Leaving the scope destroyed the holder, which cleared the pointer and, as the last holder,
    // let the module's interface state go.
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(ModuleInterfaceState::Peek(), nullptr);
    // physics is destroyed before master, so its entry is removed while both still exist.
    master.RemoveImplementation(&physics, "ILTPhysics.Server");
    EXPECT_TRUE(master.IsEmpty());
}
