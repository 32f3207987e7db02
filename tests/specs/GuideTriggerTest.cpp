// The guide's trigger points and check points: events offered through the
// guide spec against guide templates, the requests read back from the
// payloads sent.
#include "GuideSpecTestSupport.h"

namespace {

using Actions = std::vector<GuideAction>;

// --- trigger points ---------------------------------------------------------------------------

TEST_F(GuideSpecTest, TriggerPointsOfferEveryMatchingGuideNotActiveNorDone)
{
    m_Guides.Guide(10, 102, 500, 0);
    // A null record sits between two matching templates, so guide 11 is found only if the walk
    // goes on past it.
    m_Guides.NullRecord();
    m_Guides.Guide(11, 102, 500, 0); // a second template of the same trigger
    m_Guides.Guide(12, 102, 500, 0); // active
    m_Guides.Guide(13, 102, 500, 0); // done
    m_Guides.Guide(14, 102, 501, 0); // another NPC
    m_Guides.Guide(15, 102, 500, 1); // another second parameter
    m_Guides.Guide(16, 103, 500, 0); // another type
    // The list has to come before GuideDone: a full list clears the history, and the mark of guide
    // 13 would be lost in the other order.
    GuideInfo(0, {{12}});
    // Guide 13 is not in the list, but a done message marks the history for an unknown guide as
    // well.
    GuideDone(13);
    TakePayloads();

    struct Case {
        const char* what;
        int32_t type;
        uint32_t p1, p2;
        Actions offered;
    };
    // The offers come in the order of the template list, 10 before 11. Type 104 has a point and no
    // template here, while 999 has no point at all; the outcome is the same.
    const Case cases[] = {
        {"an NPC appears", 102, 500, 0, {{10, 0, 0}, {11, 0, 0}}},
        {"the second value compared too", 102, 500, 1, {{15, 0, 0}}},
        {"another NPC", 102, 501, 0, {{14, 0, 0}}},
        {"a conversation type", 103, 500, 0, {{16, 0, 0}}},
        {"nothing matches", 104, 500, 0, {}},
        {"a type without a point", 999, 500, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer is 1 whether or not a guide was offered, so the requests sent are what tells
        // the cases apart.
        EXPECT_EQ(Guide().FireTriggerPoints(c.type, c.p1, c.p2), 1);
        EXPECT_EQ(TakeActions(), c.offered);
    }
}

TEST_F(GuideSpecTest, TriggerPointsNeedTheTablesAndTheSpec)
{
    m_Guides.Guide(10, 51, 0, 0);
    // A point built by the test and not one of those the spec owns; it still reaches the tables
    // and the guide list through the global pointers.
    CDefaultTriggerPoint point(51);
    EXPECT_TRUE(point.IsTriggerType(51));
    EXPECT_FALSE(point.IsTriggerType(52));
    EXPECT_EQ(point.Trigger(0, 0, nullptr), 1);
    EXPECT_EQ(TakeActions(), (Actions{{10, 0, 0}}));

    // One pointer is taken away at a time and put back before the next step, so each 0 has a
    // single cause.
    g_pDataTemplate = nullptr;
    EXPECT_EQ(point.Trigger(0, 0, nullptr), 0);
    g_pDataTemplate = &m_Guides;
    CGuideManage* spec = g_pGuideManage;
    g_pGuideManage = nullptr;
    EXPECT_EQ(point.Trigger(0, 0, nullptr), 0);
    // Guide() dereferences this pointer, so it must be back before the fixture uses the spec
    // again.
    g_pGuideManage = spec;
    EXPECT_TRUE(TakePayloads().empty());
}

// --- check points -----------------------------------------------------------------------------

// One guide whose first check is of the given type with the given
// parameters; the event is offered through the spec.
TEST_F(GuideSpecTest, CheckPointsTestTheEventAgainstTheCheck)
{
    // The equip checks get an item id from the event and compare the slot of its template with the
    // check's first parameter. Item 502 is left without a template on purpose.
    m_Guides.Item(500).iEquipSlot = 4;
    m_Guides.Item(501).iEquipSlot = 5;
    struct Case {
        const char* what;
        uint32_t checkType;
        int32_t paramA;
        const char* paramB;
        int32_t eventType;
        uint32_t p1;
        const char* text;
        bool passes;
    };
    // Keys are compared without regard to case against the comma-separated items: 'E' matches
    // "q,e". The code is cut to 16 bits first, so 0x10041 becomes 0x41, which is 'A'. Code 0 fails
    // even against the empty item in "A,,W". For type 24 the parameters 9 and 1 differ and the
    // check still passes.
    const Case cases[] = {
        {"window shown", 20, 15, "1", 20, 15, "1", true},
        {"window hidden", 20, 15, "1", 20, 15, "0", false},
        {"another window", 20, 15, "1", 20, 16, "1", false},
        {"no text", 20, 15, "1", 20, 15, nullptr, false},
        {"text compared with case", 20, 15, "Open", 20, 15, "open", false},
        {"key a", 21, 0, "A,S,W", 21, 'a', nullptr, true},
        {"key A", 21, 0, "A,S,W", 21, 'A', nullptr, true},
        {"key w, the last item", 21, 0, "A,S,W", 21, 'w', nullptr, true},
        {"key d", 21, 0, "A,S,W", 21, 'd', nullptr, false},
        {"key code 0", 21, 0, "A,S,W", 21, 0, nullptr, false},
        {"key code 0 against an empty item", 21, 0, "A,,W", 21, 0, nullptr, false},
        {"lower-case items", 21, 0, "q,e", 21, 'E', nullptr, true},
        {"a key code above 16 bits is cut", 21, 0, "A", 21, 0x10041, nullptr, true},
        {"mouse kind", 22, 3, "", 22, 3, nullptr, true},
        {"another mouse kind", 22, 3, "", 22, 4, nullptr, false},
        {"icon: parameters not compared", 24, 9, "", 24, 1, nullptr, true},
        {"equipped into the slot", 3, 4, "", 3, 500, nullptr, true},
        {"equipped into another slot", 3, 4, "", 3, 501, nullptr, false},
        {"an unknown item", 3, 4, "", 3, 502, nullptr, false},
        {"item 0 never", 3, 0, "", 3, 0, nullptr, false},
        {"route finder", 23, 0, "", 23, 0, nullptr, true},
        {"selection", 25, 0, "", 25, 0, nullptr, true},
        {"the check's type differs from the event's", 22, 3, "", 24, 3, nullptr, false},
    };
    // A new template id per case, starting at 101, so no check parameters are carried over.
    uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        GuideTables::SetCheck(m_Guides.Guide(id), 0, c.paramA, c.paramB);
        // The full list drops the guide of the case before, which leaves one open check to report
        // on.
        GuideInfo(0, {{id, 0, 0, {{c.checkType, 0}}}});
        TakePayloads();
        EXPECT_EQ(Guide().FireCheckPoints(c.eventType, c.p1, 0, c.text), 1);
        // A passed check is reported as action 2, and the last number is the position of the check
        // counted from 1.
        const Actions expected = c.passes ? Actions{{id, 2, 1}} : Actions{};
        EXPECT_EQ(TakeActions(), expected);
    }
}

TEST_F(GuideSpecTest, EveryOpenCheckThatPassesIsReportedAndDoneChecksAreSkipped)
{
    GuideTemplate& first = m_Guides.Guide(1);
    GuideTables::SetCheck(first, 0, 3, "");
    GuideTables::SetCheck(first, 1, 3, "");
    GuideTables::SetCheck(first, 2, 3, "");
    GuideTables::SetCheck(first, 3, 4, "");
    // Guide 2 has its parameter on the third check, so the position must be reported as 3 although
    // it is the first of that guide to pass. The reference to the first template stays valid, as
    // the records are allocated one by one.
    GuideTables::SetCheck(m_Guides.Guide(2), 2, 3, "");
    GuideInfo(0, {{1, 0, 0, {{22, 0}, {22, 1}, {22, 0}, {22, 0}}}, {2, 0, 0, {{21, 0}, {0, 0}, {22, 0}}}});
    TakePayloads();
    Guide().FireCheckPoints(22, 3, 0);
    EXPECT_EQ(TakeActions(), (Actions{{1, 2, 1}, {1, 2, 3}, {2, 2, 3}}))
        << "check 2 is done, check 4 wants another kind";
    EXPECT_EQ(Guide().GetGuide(1)->stChecks[0].nDone, 0u) << "the server answers with an update";
}

TEST_F(GuideSpecTest, AGuideWithoutTemplatePassesOnlyTheDefaultChecks)
{
    // Guide 7 has no template. Its missing parameter reads as 0 and the events bring 0 too, so a
    // plain comparison would let the mouse check of type 22 pass. It must fail nevertheless, and
    // so must type 24, which compares no parameters.
    GuideInfo(0, {{7, 0, 0, {{23, 0}, {24, 0}, {22, 0}, {25, 0}}}});
    TakePayloads();
    for (int32_t type : {22, 23, 24, 25})
        Guide().FireCheckPoints(type, 0, 0);
    // Type 23 is the first check and type 25 the fourth, hence 1 and 4, in the order in which the
    // events are fired.
    EXPECT_EQ(TakeActions(), (Actions{{7, 2, 1}, {7, 2, 4}}));
}

TEST_F(GuideSpecTest, CheckParametersByIndex)
{
    // The four checks get the first parameters 10 to 13 and the texts "a" to "d"; the last two
    // texts are then overwritten.
    GuideTemplate& guide = m_Guides.Guide(1);
    for (int i = 0; i < 4; ++i)
        GuideTables::SetCheck(guide, i, 10 + i, std::string(1, char('a' + i)).c_str());
    std::memset(guide.szCheckParamB4, 'z', sizeof(guide.szCheckParamB4)); // no terminator
    guide.szCheckParamB3[0] = '\0';
    CDefaultTriggerCheckPoint point(23);
    struct Case {
        const GuideTemplate* guide;
        uint32_t index;
        int32_t a;
        std::string b;
    };
    // Index 3 is left out because its text has no terminator and cannot be turned into a string
    // here; the event at the end covers it. An index past the last check and a null guide both
    // give 0 and an empty text.
    const Case cases[] = {
        {&guide, 0, 10, "a"}, {&guide, 1, 11, "b"}, {&guide, 2, 12, ""},
        {&guide, 4, 0, ""},   {nullptr, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(point.GetCheckParamA(c.guide, c.index), c.a);
        // Building a std::string needs a real pointer, so the empty cases must return "" and not
        // null.
        EXPECT_EQ(std::string(point.GetCheckParamB(c.guide, c.index)), c.b);
    }
    // A full text field compares whole and without reading past it.
    GuideInfo(0, {{1, 0, 0, {{0, 0}, {0, 0}, {0, 0}, {20, 0}}}});
    TakePayloads();
    // 13 is 10 + 3, the first parameter of the fourth check, and the 64 characters match its
    // unterminated field.
    Guide().FireCheckPoints(20, 13, 0, std::string(64, 'z').c_str());
    EXPECT_EQ(TakeActions(), (Actions{{1, 2, 4}}));
}

TEST_F(GuideSpecTest, TheSpecBuildsItsPointsInOrder)
{
    std::vector<int32_t> triggers;
    for (ITriggerPoint* point : Guide().m_TriggerPoints)
        triggers.push_back(point->m_nType);
    // The types are compared in sequence, so adding or moving a point in the spec means changing
    // this list too.
    EXPECT_EQ(triggers, (std::vector<int32_t>{3, 102, 103, 104, 105, 87, 51}));
    std::vector<int32_t> checks;
    for (ITriggerCheckPoint* point : Guide().m_CheckPoints)
        checks.push_back(point->m_nType);
    EXPECT_EQ(checks, (std::vector<int32_t>{20, 21, 24, 22, 3, 23, 25}));
    // Type 21 stands second in the list above and has to be the class that compares keys, not a
    // default point that would pass on the type alone.
    EXPECT_NE(dynamic_cast<CWasdTriggerCheckPoint*>(Guide().m_CheckPoints[1]), nullptr);
}

} // namespace
