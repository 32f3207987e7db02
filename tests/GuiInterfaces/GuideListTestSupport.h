// The bed of the guide lists and hints: the guide book on its layouts on the
// world screen with its hint-button row, the guide prompts' and learner
// window's layouts, a data table of guide templates, a recording guide spec
// and the list styles the windows choose.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "WorldWindowTestSupport.h"

#include "ActivityDAO.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "DlgGuideSystem.h"
#include "GuideInfoGui.h"
#include "GuideManage.h"
#include "SpecPointers.h"

namespace guidelisttest {

// Stands up the guide book dialog over fake data, so that tests can drive it and read back what it
// asked for. The fixture writes the layouts and style records into the bed, points the global
// data, activity, guide and object pointers at its own members, and then loads the book, which has
// them from the start. Tests fill the template table and the spec's entries, act on the windows,
// and read the recorded actions or the messages the client sent to itself.
inline const char* const kGuideListLayouts[] = {
    "DlgGuide.xml",          "DlgGuide_Help.xml",           "DlgGuide_Level.xml",
    "DlgGuide_Placard.xml",  "DlgGuide_ActivityReward.xml", "DlgGuide_ActivityAssistant.xml",
    "DlgGuide_VipCard.xml",  "DlgGuide_OnlineSurprise.xml", "DlgGuide_MiniBtn.xml",
    "DlgGuide_SurpriseMiniBtn.xml", "DlgGuide_Prompt.xml", "DlgLearner.xml",
};

// Colour styles of the list's titles, background styles of its marks and
// of the prompts' signs and icons.
inline const int32_t kGuideListColours[] = {1204, 1205};
// WriteBootFiles gives these ids one and the same white texture, so a test tells them apart by id,
// through StyleOf.
inline const int32_t kGuideListBackgrounds[] = {2183, 2184, 2185, 2186, 2187, 1000421, 1000422, 501, 502};

class CGuideListData final : public CDataTemplate {
public:
    std::vector<GuideTemplate> m_Guides;
    // Points into m_Guides instead of holding copies, so it is stale after that vector grows until
    // Index has run.
    RecordList<GuideTemplate> m_GuideList;

    const GuideTemplate* GetGuideTemplate(uint32_t id) const override
    {
        for (const GuideTemplate& guide : m_Guides)
            if (guide.nGuideId == id)
                return &guide;
        return nullptr;
    }
    const RecordList<GuideTemplate>& GetGuideTemplateList() const override { return m_GuideList; }
    // A guide of the kind for race 1 (or race 2 only), titled "Guide N".
    GuideTemplate& Add(uint32_t id, int32_t kind, bool race1 = true)
    {
        GuideTemplate guide{};
        guide.nGuideId = id;
        guide.iType = kind;
        guide.isRace1 = race1 ? 1 : 0;
        guide.isRace2 = race1 ? 0 : 1;
        std::snprintf(guide.szTitle, sizeof(guide.szTitle), "Guide %u", id);
        std::snprintf(guide.szBrief, sizeof(guide.szBrief), "Brief %u", id);
        m_Guides.push_back(guide);
        // push_back may have moved the guides already stored, so the whole pointer list is
        // rebuilt, not just extended.
        Index();
        // This reference lasts until the next Add, which may move the storage; use Find to reach
        // an earlier guide again.
        return m_Guides.back();
    }
    GuideTemplate& Find(uint32_t id)
    {
        for (GuideTemplate& guide : m_Guides)
            if (guide.nGuideId == id)
                return guide;
        // An unknown id yields the first guide, and there must be one: front() on an empty vector
        // is undefined.
        return m_Guides.front();
    }
    void Index()
    {
        m_GuideList.clear();
        for (const GuideTemplate& guide : m_Guides)
            m_GuideList.push_back(&guide);
    }
};

class CGuideListSpec final : public CGuideManage {
public:
    struct Action {
        uint32_t guideId;
        uint8_t action;
        uint32_t param;
        // Memberwise equality lets a test compare a whole list of recorded actions with an
        // expected one.
        bool operator==(const Action&) const = default;
    };
    std::vector<Action> m_Actions;
    int RequestGuideAction(uint32_t guideId, uint8_t action, uint32_t param) override
    {
        m_Actions.push_back({guideId, action, param});
        // The request is recorded and answered with 1, but the entries keep their states; a test
        // that needs a changed state sets it itself.
        return 1;
    }
    // Entries keep the order they were added in (the order key).
    GuideEntry& AddEntry(uint32_t id, uint32_t state, uint32_t actionFlag, uint32_t prize)
    {
        GuideEntry entry;
        entry.nGuideId = id;
        // Taken before the push, so the first entry gets 0 and the second 1.
        entry.nOrder = uint32_t(m_Guides.size());
        entry.nState = state;
        entry.nValueB = actionFlag;
        entry.nValueC = prize;
        m_Guides.push_back(entry);
        return m_Guides.back();
    }
};

class GuideListTest : public worldtest::WorldWindowTest {
protected:
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    void WriteBootFiles() override
    {
        AddRecords("HUD/ColorStyle.xml", [](int32_t id) {
            return "<ColorStyle id=\"" + std::to_string(id) +
                   "\"><ItemColor><Normal color=\"0xFFFFFFFF\"/></ItemColor></ColorStyle>";
        }, kGuideListColours);
        AddRecords("HUD/BGStyle.xml", [](int32_t id) {
            return HudFixtures::BGStyle(id, "HUD\\Textures\\white.png", 16, 12);
        }, kGuideListBackgrounds);
    }
    // N is deduced from the array, so a new id in one of the lists needs no other change here.
    template <typename Make, size_t N>
    void AddRecords(const char* sheetFile, Make make, const int32_t (&ids)[N])
    {
        std::string extra;
        for (int32_t id : ids)
            extra += make(id);
        // On failure ASSERT_TRUE leaves just this function; WriteBootFiles still goes on to its
        // next sheet.
        ASSERT_TRUE(m_pBed->AppendToSheet(sheetFile, extra));
    }
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // The layouts must be in the bed before LoadWorld below reads DlgGuide.xml.
        for (const char* layout : kGuideListLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_pBed->WriteFile("HUD/TreeHelp.xml", logintest::ReadSourceFile("TreeHelp.xml"));
        g_pDataTemplate = &m_Guides;
        g_pActivityDao = &m_Activities;
        g_pGuideManage = &m_Spec;
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(4242, "Hero");
        g_pServerObjectMgr = &m_Objects;
        m_pBook = LoadWorld<DlgGuideSystem>("DlgGuide.xml");
        ASSERT_NE(m_pBook, nullptr);
        // Messages sent while the book loaded are dropped, so a test sees those its own steps
        // cause.
        ClearSent();
    }
    void TearDown() override
    {
        // Goes first, while the guide and activity pointers still lead to the fixture's objects.
        GuidePromptList::DestroyInstance();
        g_pGuideManage = nullptr;
        g_pActivityDao = nullptr;
        WorldWindowTest::TearDown();
    }
    // The notifications the client sent itself: {event id, fields ...}.
    std::vector<std::vector<uint32_t>> SelfNotices() const
    {
        std::vector<std::vector<uint32_t>> notices;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToClient, 7)) {
            logintest::CFields read(m);
            std::vector<uint32_t> words;
            // Takes whole 32-bit words and leaves out a shorter tail: 70 bits give two words.
            while (read.Remaining() >= 32)
                words.push_back(read.U32());
            notices.push_back(words);
        }
        return notices;
    }
    int32_t StyleOf(CHUDWindow* window) const
    {
        // The result -1 stands both for a missing window and for a window without a style.
        const HUDBGStyle* style = window ? window->GetBGStyle() : nullptr;
        return style ? style->id : -1;
    }

    CGuideListData m_Guides;
    CGuideListSpec m_Spec;
    CActivityDAO m_Activities;
    logintest::CFakeObjects m_Objects;
    DlgGuideSystem* m_pBook = nullptr;
};

} // namespace guidelisttest
