// The built module in the host: the engine learns the module's classes from
// ObjectDLLSetup and makes objects of them; unloading takes them away first.
#include <gtest/gtest.h>

#include "KyvEngine.h"
#include "KyvHost.h"
#include "iltserver.h"
#include "kyvwin.h"
#include "ltserverobj.h"

// Loads the built module into a host, looks its classes up through the engine's server interface,
// makes objects of two of them and unloads the module again. The inner scope destroys the host
// while the engine still lives, so the closing string count is taken after both the unload and the
// host's destructor.
TEST(HostObjects, ModuleClassesBecomeEngineClasses)
{
    CKyvEngine engine;
    {
        CKyvHost host(engine);
        std::string error;
        ASSERT_TRUE(host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
        EXPECT_EQ(host.GetReports().at(0).m_ClassCount, 82);
        ILTServer* server = engine.GetServer();
        ASSERT_NE(server->GetClass("VolumeEffect"), nullptr);
        EXPECT_EQ(server->IsKindOf(server->GetClass("COtherPlayer"), server->GetClass("CGameObjectBase")), LT_YES);

        ObjectCreateStruct record{};
        ILTBaseClass* sound = server->CreateObject(server->GetClass("Sound"), &record);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(engine.GetRecordedSounds().size(), 1u);

        ILTBaseClass* kept = engine.CreateWorldObject("Brush", {CWorldProp::Text("Name", "Wall")});
        ASSERT_NE(kept, nullptr);
        // The handle is copied out before the unload, because kept must not be followed once its
        // object is taken away.
        HOBJECT wall = static_cast<BaseClass*>(kept)->m_hObject;
        EXPECT_TRUE(engine.IsObjectAlive(wall));
        host.UnloadModules();
        EXPECT_FALSE(engine.IsObjectAlive(wall));
        EXPECT_EQ(server->GetClass("Brush"), nullptr);
    }
    EXPECT_EQ(engine.GetLiveStringCount(), 0);
}
