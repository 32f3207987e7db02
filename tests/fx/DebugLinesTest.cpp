// The debug lines: the list's add-or-replace and removal, and which lines
// are drawn in front of the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CameraMgr.h"
#include "DebugLineList.h"
#include "DebugLines.h"
#include "ShellTestSupport.h"

namespace {

// Places one active camera at the origin and starts with an empty line list, so a point's distance
// from the camera is simply its length. The camera looks along +z, as the cases below show.
class DebugLinesTest : public shelltest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        m_hCamera = m_Engine.CreateTestObject("camera");
        // The controller list is filled before the camera is made, and TearDown undoes this in
        // reverse: cameras first, then controllers.
        CCameraControllerList::Fill();
        CCamera* camera = new CCamera();
        camera->m_hObject = m_hCamera;
        camera->SetActive(true);
        CCameraMgr::GetInstance()->AddCamera(camera);
        const LTVector origin;
        m_Engine.GetClient()->SetObjectPos(m_hCamera, &origin);
        // The list is shared by the whole program, so lines from an earlier test are dropped here;
        // GetInstance supplies a list again afterwards.
        CDebugLineList::Destroy();
    }
    void TearDown() override
    {
        CDebugLineList::Destroy();
        CCameraMgr::GetInstance()->DestroyCameras();
        CCameraControllerList::Destroy();
        ClientTest::TearDown();
    }
    // Returns everything recorded since the last clear, so a test that counts draws clears the
    // record before it draws.
    std::vector<CRecordedDraw> Lines() const
    {
        std::vector<CRecordedDraw> lines;
        for (const CRecordedDraw& draw : m_Engine.GetRecordedDraws())
            if (draw.m_Kind == EDrawKind::Lines)
                lines.push_back(draw);
        return lines;
    }

    HOBJECT m_hCamera = nullptr;
};

TEST_F(DebugLinesTest, ARecordWithAKnownIdReplacesItAndRemovalTakesOnlyThatId)
{
    CDebugLineList* list = CDebugLineList::GetInstance();
    list->AddOrReplace(DebugLineRecord(LTVector(1, 1, 1), LTVector(2, 2, 2), 1, 2, 3, 255, 7));
    list->AddOrReplace(DebugLineRecord(LTVector(3, 3, 3), LTVector(4, 4, 4), 4, 5, 6, 128, 8));
    list->AddOrReplace(DebugLineRecord(LTVector(5, 5, 5), LTVector(6, 6, 6), 7, 8, 9, 64, 7));
    ASSERT_EQ(list->GetLines().size(), 2u);
    // The new record takes the place of the old one with id 7 at index 0; it is not appended
    // behind id 8.
    EXPECT_EQ(list->GetLines()[0].m_Start, LTVector(5, 5, 5));
    EXPECT_EQ(list->GetLines()[0].m_End, LTVector(6, 6, 6));
    // Alpha sits in the top byte, then red, green and blue: 64, 7, 8, 9 give 0x40, 0x07, 0x08,
    // 0x09.
    EXPECT_EQ(list->GetLines()[0].GetColour(), 0x40070809u);
    // An id that is not in the list changes nothing.
    list->RemoveById(99);
    list->RemoveById(7);
    ASSERT_EQ(list->GetLines().size(), 1u);
    EXPECT_EQ(list->GetLines()[0].m_nId, 8u);
}

TEST_F(DebugLinesTest, OnlyNearLinesInTheViewAreDrawn)
{
    const float pi = 3.14159265f;
    // Gives a point in the horizontal plane, turned away from straight ahead by the angle: 59
    // degrees at 100 is about (85.7, 0, 51.5).
    auto off = [&](float degrees, float distance) {
        return LTVector(std::sin(degrees * pi / 180.0f) * distance, 0, std::cos(degrees * pi / 180.0f) * distance);
    };
    // The limit of 4000 is inclusive and holds for each end's distance from the camera, not for
    // the line's length: 100 to 4001 is only 3901 long and is still left out. The pair at 59 and
    // 61 degrees brackets the edge of the view, and a second point straight ahead does not save a
    // line whose first point is outside it.
    const struct {
        const char* name;
        LTVector first, second;
        bool drawn;
    } cases[] = {
        {"ahead", LTVector(0, 0, 100), LTVector(0, 0, 200), true},
        {"far end at 4000", LTVector(0, 0, 100), LTVector(0, 0, 4000), true},
        {"far end at 4001", LTVector(0, 0, 100), LTVector(0, 0, 4001), false},
        {"first point at 4001", LTVector(0, 0, 4001), LTVector(0, 0, 100), false},
        {"59 degrees off", off(59, 100), LTVector(0, 0, 100), true},
        {"61 degrees off", off(61, 100), LTVector(0, 0, 100), false},
        // Only the first point must be in view.
        {"second point behind", LTVector(0, 0, 100), LTVector(0, 0, -100), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDebugLineList::GetInstance()->Clear();
        CDebugLineList::GetInstance()->AddOrReplace(DebugLineRecord(c.first, c.second, 0x11, 0x22, 0x33, 0x44, 1));
        // Both records are emptied after the list is filled, so what they hold afterwards comes
        // from this one DrawDebugLines call.
        m_Engine.ClearRecordedDraws();
        m_Engine.ClearClientCalls();
        DrawDebugLines();
        const std::vector<CRecordedDraw> lines = Lines();
        if (!c.drawn) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].m_Lines.size(), 1u);
        const LT_LINEF& line = lines[0].m_Lines[0];
        EXPECT_EQ(line.rgba, 0x44112233u);
        EXPECT_EQ(LTVector(line.verts[0].x, line.verts[0].y, line.verts[0].z), c.first);
        EXPECT_EQ(LTVector(line.verts[1].x, line.verts[1].y, line.verts[1].z), c.second);
        std::vector<std::string> states;
        for (const std::string& call : m_Engine.GetClientCalls())
            if (call.rfind("SetPrimState", 0) == 0)
                states.push_back(call);
        // Comparing whole lists also fixes the order of the states and that each is set just once
        // per draw.
        EXPECT_EQ(states, (std::vector<std::string>{"SetPrimStateA 2", "SetPrimStateB 0", "SetPrimStateC 0",
                                                    "SetPrimStateD 0", "SetPrimStateE 0", "SetPrimStateF 1",
                                                    "SetPrimStateG 1"}));
    }
}

TEST_F(DebugLinesTest, NothingIsDrawnWithoutACamera)
{
    CCameraMgr::GetInstance()->DestroyCameras();
    // This line starts 100 straight ahead and would be drawn if there were a camera, so the empty
    // result can only come from its absence.
    CDebugLineList::GetInstance()->AddOrReplace(DebugLineRecord(LTVector(0, 0, 100), LTVector(), 1, 1, 1, 255, 1));
    DrawDebugLines();
    EXPECT_TRUE(Lines().empty());
}

} // namespace
