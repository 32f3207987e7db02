// The model picture on the world screen's bed: built from its layout
// element, rendered through the head-up display the module installs (camera,
// render target, the model with the effects on it), drawn as its picture,
// and kept by the registry through size changes, device loss and removed
// objects.
#include "WorldWindowTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDMessage.h"
#include "HUDModelPicture.h"
#include "WorldHUD.h"
#include "WorldHUDService.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "ltserverobj.h"

namespace {

using worldtest::WorldWindowTest;

// Fixture with one visible dialog on the world screen, the hero model and the world HUD bound. The
// tests build a picture through Build, give it a model, run RenderPass and then read one of three
// things: the control's own state, the engine's log of client calls, or the frame drawn on the
// screen. The log keeps growing until ClearClientCalls, so a test clears it just before the step
// whose calls it compares.
class HUDModelPictureTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        CModelDesc hero;
        // The socket's offset from the model. With the hero at (10, 0, 20) it lies at (10, 90,
        // -280) in the world, the point the rendering test expects the camera at.
        hero.m_Sockets = {{"Camera", LTVector(0, 90, -300)}};
        m_pBed->Engine().RegisterModel("Models\\hero.ltb", hero);
        m_pDialog = new CHUDDialog(nullptr, 900, HUD_RECT(0, 0, 800, 600));
        GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(m_pDialog);
        m_pDialog->Show(true);
        m_hHero = MakeModel(LTVector(10, 0, 20));
        // What the module's load does in the product.
        BindWorldHUD();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the binding ends before the base fixture's own
        // tear-down starts.
        UnbindWorldHUD();
        WorldWindowTest::TearDown();
    }

    // Uses the file name that SetUp registers, which gives the object the hero's Camera socket.
    // The caller keeps the handle; a case that makes an extra model removes it from the engine
    // itself.
    HOBJECT MakeModel(const LTVector& at)
    {
        ObjectCreateStruct record{};
        record.m_ObjectType = OT_MODEL;
        record.m_Pos = at;
        std::strcpy(record.m_Filename, "Models\\hero.ltb");
        return m_pBed->Engine().GetClient()->CreateObject(&record);
    }
    // A picture from its layout element.
    CHUDModelPicture* Build(const std::string& inner, int32_t width = 100, int32_t height = 80)
    {
        // The id is 7 and the place (20, 30) for each picture built here. A test that wants two
        // pictures side by side in the dialog has to give the first another id with SetID.
        const std::string xml = "<HUDModelPicture id=\"7\" name=\"Mpic\"><Rect x=\"20\" y=\"30\" width=\"" +
                                std::to_string(width) + "\" height=\"" + std::to_string(height) +
                                "\"/><Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>" +
                                inner + "</HUDModelPicture>";
        TiXmlDocument document;
        document.Parse(xml.c_str());
        // The document is a local and its elements go with it, so the control must have taken what
        // it needs from the layout by the time this returns. The cast gives null when the factory
        // makes nothing or a control of another type.
        return dynamic_cast<CHUDModelPicture*>(GetFactoryMgr()->CreateControl(document.RootElement(), m_pDialog));
    }
    // One 3-D pass of the shell.
    void RenderPass()
    {
        IWorldHUDService* hud = GetWorldHUDService();
        // A fatal assertion leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(hud, nullptr) << "the module's load installs the world HUD";
        hud->RenderModelPictures(0.016f);
    }
    // Returns the matching calls in the order they were made. Searching backwards from position 0
    // can match only at the start of the text, so this is a plain prefix test.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : m_pBed->Engine().GetClientCalls())
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }
    // Meant for handles kept from before a release: the engine is asked about the handle, and the
    // snapshot is read only if the engine still knows it.
    bool TextureAlive(HTEXTURE texture) const
    {
        CTextureSnapshot snapshot;
        return m_pBed->Engine().GetTexture(texture, &snapshot) && snapshot.m_bAlive;
    }
    // The control leaves its dialog and goes.
    void Drop(CHUDModelPicture* picture) { m_pDialog->DeleteChild(picture); }
    // The engine's number of the object as it appears in the log, for instance as an argument of
    // RenderObjects.
    std::string Id(HOBJECT object) const { return std::to_string(m_pBed->Engine().GetObjectId(object)); }
    // The texture drawn over the picture's rectangle on the screen (null:
    // none).
    HTEXTURE DrawnOver(CHUDModelPicture* picture)
    {
        // A quad counts only if both opposite corners match exactly. A 100 x 80 picture at (20,
        // 30) is looked for from (20, 30) to (120, 110). Quads drawn into a render target are
        // passed over, and the last match wins, so the result is what was drawn latest over that
        // place.
        const HUD_POSITION at = picture->GetScreenPos();
        const HUD_SIZE size = picture->GetSize();
        HTEXTURE found = nullptr;
        for (const CRecordedDraw& draw : m_pBed->Frame().m_Draws)
            for (const LT_POLYGT4& q : draw.m_Quads)
                if (draw.m_RenderTarget == -1 && q.verts[0].x == float(at.x) && q.verts[0].y == float(at.y) &&
                    q.verts[2].x == float(at.x + size.width) && q.verts[2].y == float(at.y + size.height))
                    found = draw.m_hTexture;
        return found;
    }

    CHUDDialog* m_pDialog = nullptr;
    HOBJECT m_hHero = nullptr;
};

TEST_F(HUDModelPictureTest, TheLayoutElementBuildsTheControlWithItsAnimationAndSocket)
{
    // Both "1" and "yes" switch the animation on, and a missing Animate leaves it off. A missing
    // CameraSocket and an empty one both give an empty name.
    const struct {
        const char* inner;
        bool animate;
        const char* socket;
    } cases[] = {
        {"<Animate>1</Animate><CameraSocket>Camera</CameraSocket>", true, "Camera"},
        {"<Animate>0</Animate><CameraSocket>Head</CameraSocket>", false, "Head"},
        {"<Animate>yes</Animate>", true, ""},
        {"<CameraSocket></CameraSocket>", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inner);
        CHUDModelPicture* picture = Build(c.inner);
        ASSERT_NE(picture, nullptr);
        EXPECT_STREQ(picture->GetClassName(), "CHUDModelPicture");
        EXPECT_EQ(picture->GetType(), kHUDTypeModelPicture);
        EXPECT_EQ(picture->GetAnimate(), c.animate);
        EXPECT_EQ(picture->GetCameraSocket(), c.socket);
        EXPECT_TRUE(picture->IsCameraLocked());
        EXPECT_EQ(picture->GetRenderWidth(), 100);
        EXPECT_EQ(picture->GetRenderHeight(), 80);
        EXPECT_EQ(picture->FindChildByName("Mpic"), nullptr);
        // Bound to the registry's live list, not a copy, so the second count below sees the
        // removal. After Drop the pointer is only compared, never followed.
        const auto& listed = CHUDModelPictureMgr::GetInstance()->GetControls();
        EXPECT_EQ(std::count(listed.begin(), listed.end(), picture), 1);
        Drop(picture);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), picture), 0) << "unregistered when it goes";
    }
}

TEST_F(HUDModelPictureTest, APassRendersTheModelAndItsEffectsIntoTheTextureThatThePictureDraws)
{
    CHUDModelPicture* picture = Build("<Animate>1</Animate><CameraSocket>Camera</CameraSocket>");
    ASSERT_NE(picture, nullptr);
    const HOBJECT spark = m_pBed->Engine().CreateTestObject("spark");
    // Makes the effects report the spark as belonging to the hero, so the pass has to render it
    // along with the model.
    m_Effects.m_EffectObjects = {{m_hHero, spark}};
    m_pBed->Engine().ClearClientCalls();
    picture->SetModel(m_hHero, true);

    // The model is shown to the picture's camera and loops its main
    // animation; the locked camera is made but not aimed yet.
    uint32_t flags = 0;
    // Only the lowest bit is looked at in each of the two flag words; the other bits are free to
    // differ.
    ASSERT_EQ(g_pLTCommon->GetObjectFlags(m_hHero, OFT_Client, &flags), LT_OK);
    EXPECT_EQ(flags & 1u, 1u);
    ASSERT_EQ(g_pLTCommon->GetObjectFlags(m_hHero, OFT_Flags, &flags), LT_OK);
    EXPECT_EQ(flags & 1u, 1u);
    EXPECT_EQ(m_pBed->Engine().GetModelClient()->IsAnimationLooping(m_hHero, MAIN_TRACKER), LT_YES);
    ASSERT_NE(picture->GetCamera(), nullptr);
    // The camera and its rectangle come with SetModel, before any pass, and the rectangle has the
    // size of the render target.
    EXPECT_EQ(CallsStartingWith("SetCameraRect"), std::vector<std::string>{"SetCameraRect 0 0 100 80"});
    float fovX = 0, fovY = 0;
    ASSERT_EQ(g_pLTClient->GetCameraFOV(picture->GetCamera(), &fovX, &fovY), LT_OK);
    EXPECT_NEAR(fovY, 0.15730870f, 1e-6f);
    // The horizontal angle is the vertical one scaled by the aspect ratio in degrees, not through
    // the tangent: 9.013124 x 100 / 80 = 11.266405 degrees, about 0.19664 radians.
    EXPECT_NEAR(fovX, 9.013124f * 100.0f / 80.0f * 3.14159265f / 180.0f, 1e-6f);

    // From here the log holds the pass alone, so the texture creation found below shows that the
    // texture is made by the first pass.
    m_pBed->Engine().ClearClientCalls();
    RenderPass();
    EXPECT_TRUE(picture->IsRendered());
    // The camera sits at the socket in the world with no turn.
    LTVector at;
    ASSERT_EQ(g_pLTClient->GetObjectPos(picture->GetCamera(), &at), LT_OK);
    // Hero position plus socket offset: 10 + 0, 0 + 90, 20 - 300.
    EXPECT_EQ(at, LTVector(10, 90, -280));
    LTRotation turn;
    ASSERT_EQ(g_pLTClient->GetObjectRotation(picture->GetCamera(), &turn), LT_OK);
    EXPECT_EQ(turn, LTRotation(0, 0, 0, 1));
    EXPECT_EQ(m_Effects.m_OwnerUpdates,
              (std::vector<std::pair<HOBJECT, HOBJECT>>{{m_hHero, picture->GetCamera()}}));
    EXPECT_EQ(CallsStartingWith("CreateEmptyTexture"), std::vector<std::string>{"CreateEmptyTexture 100 80 1"});
    // The model comes first in the list and its effect after it, in a single call between begin
    // and end.
    const std::vector<std::string> pass = {"BeginRenderTarget 100 80", "RenderObjects " + Id(m_hHero) + " " + Id(spark),
                                           "EndRenderTarget"};
    // Filters the log down to the three kinds of call but keeps their order, so a repeated,
    // missing or misplaced call makes the comparison fail.
    std::vector<std::string> seen;
    for (const std::string& call : m_pBed->Engine().GetClientCalls())
        if (call.rfind("BeginRenderTarget", 0) == 0 || call.rfind("RenderObjects", 0) == 0 ||
            call.rfind("EndRenderTarget", 0) == 0)
            seen.push_back(call);
    EXPECT_EQ(seen, pass);
    EXPECT_EQ(DrawnOver(picture), picture->GetTexture());
    // Needed beside the comparison above, which two null handles would also satisfy.
    ASSERT_NE(picture->GetTexture(), nullptr);

    // A second pass reuses camera and texture.
    m_pBed->Engine().ClearClientCalls();
    RenderPass();
    EXPECT_TRUE(CallsStartingWith("CreateEmptyTexture").empty());
    EXPECT_TRUE(CallsStartingWith("CreateObject").empty());

    // Turning the animation off stops the loop.
    picture->SetAnimate(false);
    // The change acts on the model at once, with no new pass and no second SetModel.
    EXPECT_EQ(m_pBed->Engine().GetModelClient()->IsAnimationLooping(m_hHero, MAIN_TRACKER), LT_NO);
}

TEST_F(HUDModelPictureTest, EdgeCasesOfTheControlAndItsRegistry)
{
    // Left without sockets, for the case in which the named socket can't be found.
    CModelDesc statue;
    m_pBed->Engine().RegisterModel("Models\\statue.ltb", statue);
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // The cases run one after another on the same fixture. Each one drops its pictures and undoes
    // engine settings it changed, because only the log and the list of effect updates are cleared
    // between them.
    const Case cases[] = {
        {"a control of size 0 x 0 never makes a camera or texture and never renders",
         [&] {
             CHUDModelPicture* picture = Build("<CameraSocket>Camera</CameraSocket>", 0, 0);
             picture->SetModel(m_hHero, true);
             RenderPass();
             EXPECT_EQ(picture->GetCamera(), nullptr);
             EXPECT_EQ(picture->GetTexture(), nullptr);
             EXPECT_FALSE(picture->IsRendered());
             EXPECT_TRUE(CallsStartingWith("CreateEmptyTexture").empty());
             Drop(picture);
         }},
        {"an empty socket name renders nothing and the picture stays empty",
         [&] {
             CHUDModelPicture* picture = Build("<CameraSocket></CameraSocket>");
             picture->SetModel(m_hHero, false);
             RenderPass();
             EXPECT_FALSE(picture->IsRendered());
             EXPECT_TRUE(CallsStartingWith("RenderObjects").empty());
             EXPECT_EQ(DrawnOver(picture), nullptr);
             Drop(picture);
         }},
        {"a model without the socket leaves the camera where it is, and still renders",
         [&] {
             ObjectCreateStruct record{};
             record.m_ObjectType = OT_MODEL;
             std::strcpy(record.m_Filename, "Models\\statue.ltb");
             HOBJECT statueObject = m_pBed->Engine().GetClient()->CreateObject(&record);
             CHUDModelPicture* picture = Build("<CameraSocket>Camera</CameraSocket>");
             picture->SetModel(statueObject, false);
             RenderPass();
             // Starts away from the origin, so reading (0, 0, 0) proves that the call filled it in
             // and that the camera was never moved.
             LTVector at(1, 1, 1);
             g_pLTClient->GetObjectPos(picture->GetCamera(), &at);
             EXPECT_EQ(at, LTVector(0, 0, 0));
             EXPECT_TRUE(picture->IsRendered());
             Drop(picture);
             g_pLTClient->RemoveObject(statueObject);
         }},
        {"two controls showing one model: only the first updates its effects",
         [&] {
             CHUDModelPicture* first = Build("<CameraSocket>Camera</CameraSocket>");
             CHUDModelPicture* second = Build("<CameraSocket>Camera</CameraSocket>");
             first->SetModel(m_hHero, false);
             second->SetModel(m_hHero, false);
             RenderPass();
             // Both controls render the hero, yet the list holds one pair, with the first
             // control's camera. A second update in the same pass would show up here as a second
             // pair.
             EXPECT_EQ(m_Effects.m_OwnerUpdates,
                       (std::vector<std::pair<HOBJECT, HOBJECT>>{{m_hHero, first->GetCamera()}}));
             EXPECT_TRUE(first->IsRendered());
             EXPECT_TRUE(second->IsRendered());
             Drop(first);
             Drop(second);
         }},
        {"SetSize (100, 80) gives a 200 x 160 texture and a blank picture until the model comes again",
         [&] {
             CHUDModelPicture* resized = Build("<CameraSocket>Camera</CameraSocket>", 40, 30);
             CHUDModelPicture* kept = Build("<CameraSocket>Camera</CameraSocket>", 40, 30);
             resized->SetModel(m_hHero, false);
             kept->SetModel(m_hHero, false);
             RenderPass();
             const HTEXTURE old = resized->GetTexture();
             // SetSize renders at twice the size given, so 100 x 80 becomes 200 x 160, while a
             // size from the layout is used as it is. It also drops model, camera and texture
             // together; the next pass therefore has nothing to render until SetModel is called
             // again.
             resized->SetSize(HUD_SIZE(100, 80));
             EXPECT_EQ(resized->GetModel(), nullptr);
             EXPECT_EQ(resized->GetCamera(), nullptr);
             EXPECT_EQ(resized->GetTexture(), nullptr);
             EXPECT_FALSE(TextureAlive(old));
             RenderPass();
             EXPECT_FALSE(resized->IsRendered());
             EXPECT_EQ(DrawnOver(resized), nullptr);
             m_pBed->Engine().ClearClientCalls();
             resized->SetModel(m_hHero, false);
             RenderPass();
             EXPECT_EQ(CallsStartingWith("CreateEmptyTexture"), std::vector<std::string>{"CreateEmptyTexture 200 160 1"});
             EXPECT_EQ(CallsStartingWith("SetCameraRect"), std::vector<std::string>{"SetCameraRect 0 0 200 160"});
             EXPECT_EQ(DrawnOver(resized), resized->GetTexture());
             // The other control keeps its 40 x 30: a resize touches only the control it is called
             // on.
             EXPECT_EQ(kept->GetRenderWidth(), 40);
             EXPECT_EQ(kept->GetRenderHeight(), 30);
             Drop(resized);
             Drop(kept);
         }},
        {"removing the model from the engine blanks every control showing it, cameras stay",
         [&] {
             HOBJECT other = MakeModel(LTVector());
             CHUDModelPicture* a = Build("<CameraSocket>Camera</CameraSocket>");
             CHUDModelPicture* b = Build("<CameraSocket>Camera</CameraSocket>");
             CHUDModelPicture* c = Build("<CameraSocket>Camera</CameraSocket>");
             a->SetModel(other, false);
             b->SetModel(other, false);
             c->SetModel(m_hHero, false);
             const HOBJECT cameraA = a->GetCamera();
             // Goes by the object: both controls showing it lose their model, while the one
             // showing the hero keeps its own.
             GetWorldHUDService()->DropModelObject(other);
             EXPECT_EQ(a->GetModel(), nullptr);
             EXPECT_EQ(b->GetModel(), nullptr);
             EXPECT_EQ(c->GetModel(), m_hHero);
             EXPECT_EQ(a->GetCamera(), cameraA);
             // The handle was saved earlier because the control can't be asked for it once it has
             // been dropped.
             EXPECT_TRUE(m_pBed->Engine().IsObjectAlive(cameraA));
             Drop(a);
             Drop(b);
             Drop(c);
             EXPECT_FALSE(m_pBed->Engine().IsObjectAlive(cameraA)) << "the camera goes with its control";
             g_pLTClient->RemoveObject(other);
         }},
        {"adding a control twice keeps one entry; removing it twice finds it once",
         [&] {
             CHUDModelPicture* picture = Build("<CameraSocket>Camera</CameraSocket>");
             CHUDModelPictureMgr* registry = CHUDModelPictureMgr::GetInstance();
             // Build has already registered the control, so this Add changes nothing and returns
             // 0. Both calls return 1 only when the list really changed.
             EXPECT_EQ(registry->Add(picture), 0);
             EXPECT_EQ(std::count(registry->GetControls().begin(), registry->GetControls().end(), picture), 1);
             EXPECT_EQ(registry->Remove(picture), 1);
             EXPECT_EQ(registry->Remove(picture), 0);
             // Registered again, so that Drop finds the control in the state the other cases leave
             // it in.
             EXPECT_EQ(registry->Add(picture), 1);
             Drop(picture);
         }},
        {"a lost device releases the texture, which comes back at the next pass",
         [&] {
             CHUDModelPicture* picture = Build("<CameraSocket>Camera</CameraSocket>");
             picture->SetModel(m_hHero, false);
             RenderPass();
             const HTEXTURE old = picture->GetTexture();
             // Unlike a resize, this takes only the texture. The model stays set, so the next pass
             // makes a new texture without another SetModel.
             GetWorldHUDService()->ReleaseModelPictureTextures();
             EXPECT_EQ(picture->GetTexture(), nullptr);
             EXPECT_FALSE(TextureAlive(old));
             EXPECT_EQ(picture->GetModel(), m_hHero);
             RenderPass();
             EXPECT_NE(picture->GetTexture(), nullptr);
             EXPECT_TRUE(picture->IsRendered());
             Drop(picture);
         }},
        {"a refused render target leaves the picture empty",
         [&] {
             CHUDModelPicture* picture = Build("<CameraSocket>Camera</CameraSocket>");
             picture->SetModel(m_hHero, false);
             m_pBed->Engine().SetBeginRenderTargetResult(LT_ERROR);
             RenderPass();
             // Put back at once, since the refusal would otherwise last into the cases that
             // follow.
             m_pBed->Engine().SetBeginRenderTargetResult(LT_OK);
             EXPECT_FALSE(picture->IsRendered());
             EXPECT_TRUE(CallsStartingWith("RenderObjects").empty());
             EXPECT_EQ(DrawnOver(picture), nullptr);
             Drop(picture);
         }},
        {"each pass follows the dialog hidden and shown again, and controls that come and go",
         [&] {
             // Pictures the dialog refused (a second one with id 7) stay in
             // it with the hero: they are counted before.
             const auto rendersOfAPass = [&] {
                 m_pBed->Engine().ClearClientCalls();
                 RenderPass();
                 const std::string hero = "RenderObjects " + Id(m_hHero);
                 const std::vector<std::string> renders = CallsStartingWith("RenderObjects");
                 // Accepts the hero alone or followed by its effects. The space after the number
                 // matters: without it, object 3 would also match a call for object 35.
                 return std::count_if(renders.begin(), renders.end(), [&](const std::string& call) {
                     return call == hero || call.rfind(hero + " ", 0) == 0;
                 });
             };
             // The later counts are relative to this one, except under the hidden dialog, where
             // the total itself must be 0.
             const auto before = rendersOfAPass();
             CHUDModelPicture* picture = Build("<CameraSocket>Camera</CameraSocket>");
             // Frees id 7 for the picture built later in this case, which would otherwise be the
             // second with that id in the dialog.
             picture->SetID(70);
             picture->SetModel(m_hHero, false);
             EXPECT_EQ(rendersOfAPass(), before + 1);
             m_pDialog->Show(false);
             EXPECT_EQ(rendersOfAPass(), 0);
             // Asked twice, to show that further passes under a hidden dialog stay without renders
             // as well.
             EXPECT_EQ(rendersOfAPass(), 0);
             m_pDialog->Show(true);
             EXPECT_EQ(rendersOfAPass(), before + 1);
             picture->Show(false);
             // Hiding the control itself takes away just its own render; the others under the
             // dialog go on.
             EXPECT_EQ(rendersOfAPass(), before);
             picture->Show(true);
             CHUDModelPicture* later = Build("<CameraSocket>Camera</CameraSocket>");
             later->SetModel(m_hHero, false);
             EXPECT_EQ(rendersOfAPass(), before + 2);
             Drop(picture);
             EXPECT_EQ(rendersOfAPass(), before + 1);
             EXPECT_TRUE(later->IsRendered());
             Drop(later);
         }},
        {"a control under a hidden dialog is not rendered; leaving the world forgets every model",
         [&] {
             CHUDModelPicture* picture = Build("<CameraSocket>Camera</CameraSocket>");
             picture->SetModel(m_hHero, false);
             m_pDialog->Show(false);
             RenderPass();
             // The picture's own visibility was not changed; its hidden parent is enough to keep
             // it out of the pass.
             EXPECT_FALSE(picture->IsRendered());
             m_pDialog->Show(true);
             // The control outlives the reset and only its model is forgotten, so it can still be
             // asked and dropped below.
             GetWorldHUDService()->ResetModelPictures();
             EXPECT_EQ(picture->GetModel(), nullptr);
             Drop(picture);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Effects.m_OwnerUpdates.clear();
        m_pBed->Engine().ClearClientCalls();
        c.run();
    }
}

// What the picture shows on the screen: the engine's figure of the model,
// seen from the camera at the socket, painted into the texture at each pass.
TEST_F(HUDModelPictureTest, ThePictureShowsTheModelsFigureFromItsCamera)
{
    CModelDesc walker;
    // Half sizes: 50 gives a figure 100 high, and 24 gives one 48 wide.
    walker.m_Dims = LTVector(24, 50, 24);
    // With the model at z = 500 the camera stands at z = -300, looking at the figure from 800
    // away.
    walker.m_Sockets = {{"Whole", LTVector(0, 0, -800)}};
    m_pBed->Engine().RegisterModel("Models\\walker.ltb", walker);
    ObjectCreateStruct record{};
    record.m_ObjectType = OT_MODEL;
    record.m_Pos = LTVector(0, 0, 500);
    std::strcpy(record.m_Filename, "Models\\walker.ltb");
    const HOBJECT model = m_pBed->Engine().GetClient()->CreateObject(&record);
    ASSERT_NE(model, nullptr);
    // 100 x 80 at 20, 30: a camera 800 before the figure sees about 126
    // units high, so the figure's 100 fill most of the picture's height.
    CHUDModelPicture* picture = Build("<CameraSocket>Whole</CameraSocket>");
    ASSERT_NE(picture, nullptr);
    picture->SetModel(model, true);
    RenderPass();
    ASSERT_TRUE(picture->IsRendered());
    const CHudImage shown = m_pBed->Rasterise(m_pBed->Frame());
    // Screen points worked out from the picture's centre (70, 70). About 126 units fill 80 pixels,
    // so the figure's 100 take some 63, from y = 38 to y = 102, and its 48 across take some 30,
    // from x = 55 to x = 85. That puts (25, 63) and (70, 31) outside it.
    const struct {
        int32_t x, y;
        uint32_t colour; // 0: none of the figure's
        const char* what;
    } points[] = {
        {70, 45, 0xFFE8C09Au, "the head"},  {70, 63, 0xFF3A6EA5u, "the body"}, {73, 88, 0xFF5A4632u, "a leg"},
        {25, 63, 0, "beside the body"},     {70, 31, 0, "above the head"},
    };
    // Has to list the same three colours as the table above, since the points outside the figure
    // are judged by it.
    auto figureColour = [](uint32_t pixel) {
        return pixel == 0xFFE8C09Au || pixel == 0xFF3A6EA5u || pixel == 0xFF5A4632u;
    };
    for (const auto& p : points) {
        const uint32_t pixel = shown.At(uint32_t(p.x), uint32_t(p.y));
        if (p.colour)
            EXPECT_EQ(pixel, p.colour) << p.what;
        else
            EXPECT_FALSE(figureColour(pixel)) << p.what << ": " << std::hex << pixel;
    }

    // The model steps aside, out of the camera's view: the next pass paints
    // the target afresh, and the picture shows no figure.
    const LTVector aside(400, 0, 500);
    g_pLTClient->SetObjectPos(model, &aside);
    // A locked camera would follow the socket to the model's new place and show the figure as
    // before. Left at x = 0 it sees about 79 units to each side at that distance, and the model
    // now stands 400 away.
    picture->SetCameraLocked(false); // the camera stays where it was
    RenderPass();
    const CHudImage empty = m_pBed->Rasterise(m_pBed->Frame());
    for (const auto& p : points)
        EXPECT_FALSE(figureColour(empty.At(uint32_t(p.x), uint32_t(p.y)))) << p.what;
}

TEST_F(HUDModelPictureTest, ClicksThatBeganOnTheControlReachItsHandlers)
{
    CHUDModelPicture* picture = Build("<CameraSocket>Camera</CameraSocket>");
    std::vector<int32_t> seen;
    // The handlers write into a local of this test, so no event may reach the picture after the
    // test's end.
    for (int32_t event : {10, 107})
        picture->AddEventHandler(&seen, event, [&seen](CHUDMessage* m) { seen.push_back(m->GetType()); });
    const HUD_POSITION in(picture->GetScreenPos().x + 5, picture->GetScreenPos().y + 5);
    m_pBed->MouseMove(in.x, in.y);
    m_pBed->Click(in.x, in.y);
    m_pBed->RightClick(in.x, in.y);
    // The left click gives 107 and the right click 10, once each. The order is that of the clicks,
    // not that in which the handlers were added.
    EXPECT_EQ(seen, (std::vector<int32_t>{107, 10}));
}

} // namespace
