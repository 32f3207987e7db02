// The dialog factory and the screens on the window test bed: LoadUi and its
// twins with their failures, the login screen's choice of login window, the
// world screen's table with the shortcut bar's choice and its failures, and
// the world-screen look-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "ClientAlertMgr.h"
#include "DlgDirectMall.h"
#include "ClientHUDBinding.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "DirectMallPanels.h"
#include "DirectMallTable.h"
#include "GuiScreens.h"
#include "GuideTestSupport.h"
#include "HUDClient.h"
#include "HUDDialog.h"
#include "HUDPanel.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "TussleStateMgr.h"
#include "WorldDialogs.h"
#include "login/DlgLogin.h"
#include "login/DlgServerList.h"

namespace {

// Tests that give no width run on an 800-wide bed, while the world-screen cases pass their own.
// The other options keep the test bed's defaults.
CHudTestBed::Options Bed(int32_t width = 800)
{
    CHudTestBed::Options options;
    options.width = width;
    return options;
}

// A dialog layout with only a name, an id and a size; 'extra' goes inside.
std::string Layout(const std::string& name, int32_t id = -1, const std::string& extra = "")
{
    // The default id of -1 can be used by several windows on one screen, as the tests below do
    // when they load one layout many times. A real id such as 700 can be taken once per screen.
    return "<HUDDialog id=\"" + std::to_string(id) + "\" name=\"" + name +
           "\"><Rect x=\"0\" y=\"0\" width=\"100\" height=\"50\"/>"
           "<Style color=\"10000\" background=\"10000\" split=\"1000\" font=\"10000\"/>" +
           extra + "</HUDDialog>";
}

// The layout file's name without ".xml".
std::string Stem(const std::string& file)
{
    // Cuts exactly four characters, so "DlgLogo.xml" gives "DlgLogo". The name must end in a
    // three-letter extension. The stem becomes the window's name in the plain layouts, so it is
    // also what Names() reports for them.
    return file.substr(0, file.size() - 4);
}

// Keeps the screen's own order of windows, and the tests compare whole lists, so a window made too
// early or too late fails as surely as a missing one.
std::vector<std::string> Names(const CHUDScreen* screen)
{
    std::vector<std::string> names;
    for (CHUDWindow* window : screen->GetTopWindows())
        names.push_back(window->GetWindowName());
    return names;
}

// Matches whole lines exactly, not parts of them. A count of 1 therefore shows both that the
// message was printed and that it was not repeated.
size_t CountLines(CHudTestBed& bed, const std::string& line)
{
    const std::vector<std::string> lines = bed.Engine().GetConsoleLines();
    return size_t(std::count(lines.begin(), lines.end(), line));
}

// Gives each test a fresh bed with an empty world screen registered in the window manager. The
// fixture keeps a plain pointer to the screen and does not delete it; the tests use it as the
// place to load dialogs into.
class DialogFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pBed = std::make_unique<CHudTestBed>(Bed());
        m_pScreen = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(m_pScreen);
    }
    // Ends the bed as part of the test itself, before the fixture object is destroyed.
    void TearDown() override { m_pBed.reset(); }

    std::unique_ptr<CHudTestBed> m_pBed;
    CHUDScreen* m_pScreen = nullptr;
};

// Counts its living objects, which lets a test see whether the factory destroyed a dialog it could
// not finish, since the null it returns does not show that. It has no Render of its own, which a
// static_assert further down relies on.
class CCountedDialog : public CHUDDialog {
public:
    // The factory builds the dialog without arguments, so the null parent, the id -1 and the empty
    // rectangle are just a start. Name, id and size come from the layout afterwards.
    CCountedDialog() : CHUDDialog(nullptr, -1, HUD_RECT()) { ++s_Live; }
    ~CCountedDialog() override { --s_Live; }
    static int s_Live;
};
int CCountedDialog::s_Live = 0;

// The same count for panels. A panel is built with its host dialog as parent, so a failed load has
// two things to undo: the object and its place among the host's children.
class CCountedPanel : public CHUDPanel {
public:
    explicit CCountedPanel(CHUDDialog* parent) : CHUDPanel(parent) { ++s_Live; }
    ~CCountedPanel() override { --s_Live; }
    static int s_Live;
};
int CCountedPanel::s_Live = 0;

TEST_F(DialogFactoryTest, LoadUiBuildsPlacesAndWiresADialogOrDestroysIt)
{
    // Both layouts carry the id 700. Whichever is loaded second is refused, and the case order
    // below makes that DlgSame.
    m_pBed->WriteFile("HUD/DlgGood.xml", Layout("DlgGood", 700));
    m_pBed->WriteFile("HUD/DlgSame.xml", Layout("DlgSame", 700));
    m_pBed->WriteFile("HUD/DlgSaved.xml",
                      Layout("DlgSaved", -1, "<PropDynamic name=\"SaveState\" datatype=\"1\" datavalue=\"1\"/>"));
    // Starts the console from nothing, so that the counts of 1 below cover the lines of these
    // loads alone.
    m_pBed->Engine().ClearConsoleLines();
    // The rows run in order on one screen and depend on each other: DlgSame fails because DlgGood
    // is already there. Moving the rows changes the results.
    struct Case {
        const char* layout;
        bool made;
        const char* line; // printed on failure
    } cases[] = {
        {"DlgGood.xml", true, nullptr},
        {"DlgMissing.xml", false, "LoadUi DlgMissing.xml failed"},
        {"DlgSame.xml", false, "Add DlgSame.xml To Screen failed"}, // the window id is taken
        {"DlgSaved.xml", true, nullptr},
    };
    for (const Case& c : cases) {
        // The count is compared with its value before the load because dialogs made by earlier
        // rows are still alive. For DlgSame the constructor adds 1 and the destructor takes it
        // back, so the difference is 0; for DlgGood it stays at 1.
        const int live = CCountedDialog::s_Live;
        CCountedDialog* dialog = LoadUi<CCountedDialog>(c.layout, m_pScreen);
        EXPECT_EQ(dialog != nullptr, c.made) << c.layout;
        EXPECT_EQ(CCountedDialog::s_Live, live + (c.made ? 1 : 0)) << c.layout;
        if (c.line) {
            EXPECT_EQ(CountLines(*m_pBed, c.line), 1u) << c.layout;
        }
    }
    // The refused dialogs leave no trace on the screen, and the made ones stand in the order they
    // were loaded.
    EXPECT_EQ(Names(m_pScreen), (std::vector<std::string>{"DlgGood", "DlgSaved"}));
    // Without a screen the window is refused too.
    EXPECT_EQ(LoadUi<CCountedDialog>("DlgGood.xml", nullptr), nullptr);
    // The layout is the one that loaded well above, so reading it succeeds and the failure comes
    // from the adding step. That is why the line starts with "Add" and not with "LoadUi".
    EXPECT_EQ(CountLines(*m_pBed, "Add DlgGood.xml To Screen failed"), 1u);

    // Shown and hidden reach the GUI root, which tells the guide system.
    CHUDWindow* good = FindWorldDialog("DlgGood");
    ASSERT_NE(good, nullptr);
    // The first number of a watch is the one Heard() gives back, and the third tells hidden (0)
    // from shown (1). The watches are set after loading, so what the load itself sends is not
    // counted.
    guidetest::CGuideEventProbes guides;
    guides.Watch(1, 20, 0, "&DlgGood"); // hidden
    guides.Watch(2, 20, 1, "&DlgGood"); // shown
    good->Show(false);
    EXPECT_EQ(guides.Heard(), std::vector<int32_t>{1});
    good->Show(true);
    // Heard() gives what came since it was last read: 2 alone, not 1 and 2. Each check thus covers
    // one Show call.
    EXPECT_EQ(guides.Heard(), std::vector<int32_t>{2});
}

TEST_F(DialogFactoryTest, SaveStateGivesTheDialogAPositionStore)
{
    // The two layouts differ, apart from the name, in the SaveState property alone, and both
    // dialogs are of the same class. A different answer from SavePosition must therefore come from
    // the layout.
    m_pBed->WriteFile("HUD/DlgPlain.xml", Layout("DlgPlain"));
    m_pBed->WriteFile("HUD/DlgSaved.xml",
                      Layout("DlgSaved", -1, "<PropDynamic name=\"SaveState\" datatype=\"1\" datavalue=\"1\"/>"));
    CHUDDialog* plain = LoadUi<CCountedDialog>("DlgPlain.xml", m_pScreen);
    CHUDDialog* saved = LoadUi<CCountedDialog>("DlgSaved.xml", m_pScreen);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(saved, nullptr);
    // Only a dialog with a store saves its place.
    EXPECT_EQ(plain->SavePosition(), 0);
    EXPECT_EQ(saved->SavePosition(), 1);
}

TEST_F(DialogFactoryTest, PanelsAndPlainDialogs)
{
    m_pBed->WriteFile("HUD/DlgHost.xml", Layout("DlgHost"));
    m_pBed->WriteFile("HUD/PnlGood.xml", "<HUDPanel id=\"-1\" name=\"PnlGood\"><Rect x=\"0\" y=\"0\" width=\"40\" "
                                         "height=\"20\"/><Style color=\"10000\" background=\"10000\" "
                                         "split=\"10000\" font=\"10000\"/></HUDPanel>");
    // A plain dialog needs no class from the caller; its name still comes from the layout, and a
    // missing layout gives null as with LoadUi.
    CHUDDialog* host = LoadPlainDialog("DlgHost.xml", m_pScreen);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetWindowName(), "DlgHost");
    EXPECT_EQ(LoadPlainDialog("DlgNone.xml", m_pScreen), nullptr);

    // The layout exists, so it is the missing host that makes this load fail.
    EXPECT_EQ(LoadPanelUi<CCountedPanel>("PnlGood.xml", nullptr), nullptr);
    // The count of living panels and the host's children are both noted before the failing load.
    // Together they show that the panel was destroyed and that no pointer to it was left in the
    // host's list.
    const int live = CCountedPanel::s_Live;
    const int32_t children = host->GetChildCount();
    EXPECT_EQ(LoadPanelUi<CCountedPanel>("PnlNone.xml", host), nullptr);
    EXPECT_EQ(CCountedPanel::s_Live, live);
    EXPECT_EQ(host->GetChildCount(), children);
    CCountedPanel* panel = LoadPanelUi<CCountedPanel>("PnlGood.xml", host);
    ASSERT_NE(panel, nullptr);
    // Compared with the count from before, not with 1, so the test does not depend on what
    // children the host had.
    EXPECT_EQ(host->GetChildCount(), children + 1);
    // The host is shown before the watches are set, so its own event cannot be taken for one of
    // the panel's.
    host->Show(true);
    guidetest::CGuideEventProbes guides;
    // The watched name is the host dialog's, not "PnlGood": the event for a shown panel carries
    // the name of the dialog that holds it.
    guides.Watch(1, 20, 1, "&DlgHost");
    guides.Watch(2, 20, 0, "&DlgHost");
    // A panel's shown state reaches the guide system, its hiding does not.
    panel->Show(false);
    EXPECT_TRUE(guides.Heard().empty());
    // The panel was hidden just above, so this is a real change from hidden to shown.
    panel->Show(true);
    EXPECT_EQ(guides.Heard(), std::vector<int32_t>{1});
}

TEST_F(DialogFactoryTest, WorldLookUpsSeeOnlyTopWindows)
{
    // The label is a child inside the dialog, not a window of the screen. Its name is valid and
    // loaded, so a look-up that went down into children would find it.
    m_pBed->WriteFile("HUD/DlgOuter.xml",
                      Layout("DlgOuter", -1,
                             "<Children><HUDLabel id=\"1\" name=\"DlgOuter_Lbl\"><Rect x=\"0\" y=\"0\" "
                             "width=\"10\" height=\"10\"/><Style color=\"10000\" background=\"10000\" "
                             "split=\"10000\" font=\"10000\"/></HUDLabel></Children>"));
    ASSERT_NE(LoadUi<CCountedDialog>("DlgOuter.xml", m_pScreen), nullptr);
    EXPECT_NE(FindWorldDialog("DlgOuter"), nullptr);
    EXPECT_EQ(FindWorldDialog("DlgOuter_Lbl"), nullptr);
    // A null name is accepted and finds nothing, so callers may pass one on without a check.
    EXPECT_EQ(FindWorldDialog(nullptr), nullptr);

    // The result says whether the dialog was found, not whether it is visible: hiding an existing
    // one gives true, and showing an unknown one gives false.
    EXPECT_TRUE(ShowWorldDialog("DlgOuter", false));
    EXPECT_FALSE(FindWorldDialog("DlgOuter")->IsVisible());
    EXPECT_FALSE(ShowWorldDialog("DlgNone", true));
    // Toggle answers differently from ShowWorldDialog: it returns the new shown state. From hidden
    // it gives true, and the next call gives false.
    EXPECT_TRUE(ToggleWorldDialog("DlgOuter"));
    EXPECT_TRUE(FindWorldDialog("DlgOuter")->IsVisible());
    EXPECT_FALSE(ToggleWorldDialog("DlgOuter"));
    // An unknown dialog also gives false, so a false from Toggle can mean either "now hidden" or
    // "not there".
    EXPECT_FALSE(ToggleWorldDialog("DlgNone"));
}

// Dialogs whose Render counts its calls, hidden or not.
class CRenderCounted : public CHUDDialog {
public:
    CRenderCounted() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
    int Render(CHUDRenderMessage* message) override
    {
        // Counts before passing the call on, so the number is of visits by the frame, whether or
        // not the toolkit's Render then draws something.
        ++m_nRenders;
        return CHUDDialog::Render(message);
    }
    int m_nRenders = 0;
};
// Says that its Render draws nothing while hidden (it does not: it counts).
class CSaysIdleWhileHidden : public CRenderCounted {
public:
    using DrawsNothingWhileHiddenClass = CSaysIdleWhileHidden;
    // The alias names the very class that declares it, which sets a saying of one's own apart from
    // an inherited one.
    int Render(CHUDRenderMessage* message) override { return CRenderCounted::Render(message); }
};
// Inherits the saying, not for itself.
class CInheritsTheSaying : public CSaysIdleWhileHidden {
public:
    // The alias it inherits still names CSaysIdleWhileHidden and not this class, so it does not
    // count here. This protects a derived class whose new Render does work while hidden from being
    // left out by its base's promise.
    int Render(CHUDRenderMessage* message) override { return CSaysIdleWhileHidden::Render(message); }
};

// A frame leaves a hidden dialog out only when its exact class keeps the
// toolkit's Render or says for itself that its Render draws nothing then;
// shown again, it is drawn from the next frame on. A dialog made by hand
// says the same through SetFrameWork.
TEST_F(DialogFactoryTest, HiddenDialogsAreLeftOutOnlyWhenTheirOwnClassSaysSo)
{
    m_pBed->WriteFile("HUD/DlgCounted.xml", Layout("DlgCounted"));
    // The frames below must draw this screen, or every count would stay at 0 and the rows that
    // expect visits would fail.
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    // Goes through the steps by hand instead of calling LoadUi: construct, set the frame work,
    // load the layout, add to the screen. It is added first, so it stands before the three dialogs
    // loaded in the table.
    auto* byHand = new CSaysIdleWhileHidden();
    dialog_factory::SetFrameWork(byHand);
    ASSERT_TRUE(GetFactoryMgr()->LoadDialogLayout(byHand, "DlgCounted.xml"));
    ASSERT_TRUE(m_pScreen->AddWindow(byHand));
    // The four rows share one layout, so they differ in class and in the way they were made, and
    // the expected visits follow from that alone.
    struct Case {
        const char* name;
        CRenderCounted* dialog;
        bool visitedWhileHidden;
    } cases[] = {
        {"own Render", LoadUi<CRenderCounted>("DlgCounted.xml", m_pScreen), true},
        {"says so", LoadUi<CSaysIdleWhileHidden>("DlgCounted.xml", m_pScreen), false},
        {"inherits the saying", LoadUi<CInheritsTheSaying>("DlgCounted.xml", m_pScreen), true},
        {"says so, made by hand", byHand, false},
    };
    // Covers the other way to qualify: CCountedDialog declares no alias but keeps the toolkit's
    // Render. The check runs at compile time and needs no frame.
    static_assert(dialog_factory::DrawsNothingWhileHidden<CCountedDialog>());
    // Every dialog is hidden before the first frame, so a count above 0 after the two frames can
    // come only from visits while hidden.
    for (const Case& c : cases) {
        ASSERT_NE(c.dialog, nullptr) << c.name;
        c.dialog->Show(false);
    }
    // Two frames, so a dialog visited while hidden reaches 2 and one that is left out stays at 0.
    m_pBed->Frame();
    m_pBed->Frame();
    for (const Case& c : cases)
        EXPECT_EQ(c.dialog->m_nRenders, c.visitedWhileHidden ? 2 : 0) << c.name;
    for (const Case& c : cases)
        c.dialog->Show(true);
    // One more frame with everything shown adds 1 to each: 2 becomes 3 and 0 becomes 1. Leaving a
    // dialog out while hidden must not keep it out once it is shown.
    m_pBed->Frame();
    for (const Case& c : cases)
        EXPECT_EQ(c.dialog->m_nRenders, c.visitedWhileHidden ? 3 : 1) << c.name;
}

// Says it draws nothing while hidden but for a countdown of frames, which
// its Render runs and ends, shown or not.
class CCountsDownWhileHidden : public CRenderCounted {
public:
    using DrawsNothingWhileHiddenClass = CCountsDownWhileHidden;
    int Render(CHUDRenderMessage* message) override
    {
        // Start(3) runs 3, 2, 1, 0 over three draws, and the third switches the hidden work off.
        // At 0 the first test fails, so later draws neither go below zero nor switch it off again.
        if (m_nLeft > 0 && --m_nLeft == 0)
            SetHiddenWork(false);
        if (m_pStarts && m_bStartOnce) {
            // Cleared before the other countdown is started, so later draws of this dialog do not
            // start it anew.
            m_bStartOnce = false;
            m_pStarts->Start(2);
        }
        return CRenderCounted::Render(message);
    }
    // Both steps are needed: without the switch a hidden dialog gets no draw and the count stands
    // still. Frames must be at least 1, because Render switches the work off only on the step from
    // 1 to 0.
    void Start(int frames)
    {
        m_nLeft = frames;
        SetHiddenWork(true);
    }
    int m_nLeft = 0;
    // Starts that one's countdown from its own next draw.
    CCountsDownWhileHidden* m_pStarts = nullptr;
    // Set by the test for a single start; Render takes it back.
    bool m_bStartOnce = false;
};

// A hidden dialog whose class draws nothing while hidden is visited while
// it has switched its hidden work on: from the next frame when an event
// starts it, in the same frame when an earlier window's draw does, and no
// more after the draw that switches it off.
TEST_F(DialogFactoryTest, HiddenDialogsAreVisitedWhileTheirHiddenWorkIsOn)
{
    m_pBed->WriteFile("HUD/DlgCounted.xml", Layout("DlgCounted"));
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    // The order of loading matters: the first dialog is drawn before the second, which is what
    // lets its draw start the second one's countdown in the same frame.
    auto* first = LoadUi<CCountsDownWhileHidden>("DlgCounted.xml", m_pScreen);
    auto* second = LoadUi<CCountsDownWhileHidden>("DlgCounted.xml", m_pScreen);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both stay hidden for the rest of the test, so every later visit is owed to the hidden work
    // and not to being shown.
    first->Show(false);
    second->Show(false);
    m_pBed->Frame();
    EXPECT_EQ(first->m_nRenders, 0);

    // An event between frames: three frames of countdown, then none.
    first->Start(3);
    for (int i = 0; i < 5; ++i)
        m_pBed->Frame();
    EXPECT_EQ(first->m_nLeft, 0);
    EXPECT_EQ(first->m_nRenders, 3);

    // The first one's draw starts the second one's countdown in that frame.
    // (The draw that switched the first one off had the rest of its walk
    // visit every window.)
    const int before = second->m_nRenders;
    first->m_pStarts = second;
    first->m_bStartOnce = true;
    // In the next frame the first dialog goes from 1 to 0, switches itself off and then calls
    // Start(2) on the second. The second is drawn later in that same frame and goes from 2 to 1.
    first->Start(1);
    m_pBed->Frame();
    EXPECT_EQ(second->m_nRenders - before, 1);
    // The first of these frames takes the second dialog from 1 to 0, its second draw. The other
    // two must add nothing, which leaves the difference at 2 and the first dialog at 3 + 1 = 4.
    for (int i = 0; i < 3; ++i)
        m_pBed->Frame();
    EXPECT_EQ(first->m_nRenders, 4);
    EXPECT_EQ(second->m_nRenders - before, 2);
    EXPECT_EQ(second->m_nLeft, 0);
}

// --- screens ---------------------------------------------------------------------

const char* const kLoginLayouts[] = {
    "DlgLogin.xml",    "DlgOdunaLogin.xml",         "DlgLogo.xml",          "DlgServerList.xml",
    "DlgChar_Sel.xml", "DlgChar_SelExit.xml",       "DlgChar_CreateIntro.xml", "DlgChar_Create.xml",
    "DlgChar_Rotate.xml", "DlgChar_IntroAndThread.xml", "DlgVrfyCode.xml",
};

// The product's layout of a window that is built (its controls are
// bound when it loads), else a plain one of that name.
std::string LoginLayout(const char* file)
{
    // Read as binary so the layout reaches the bed byte for byte. A file that cannot be opened is
    // no error: the plain layout takes its place. The world-screen tests use this for their
    // windows and panels too.
    std::ifstream in(std::string(KYV_DATA_SOURCE_DIR) + "/HUD/" + file, std::ios::binary);
    if (!in)
        return Layout(Stem(file));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ScreenLoginTest, PellixLoginChoosesTheLoginWindow)
{
    // The character windows' layouts name their dialogs after the classes.
    const std::vector<std::string> rest = {"DlgServerList", "DlgCharSel", "DlgChar_SelExit", "DlgChar_CreateIntro",
                                           "DlgCharCreate", "DlgCharRotate", "DlgChar_IntroAndThread",
                                           "DlgVrfyCode"};
    // The value of the variable settles just the head of the list; the eight windows in the common
    // list follow in every case.
    struct Case {
        const char* value; // null: the variable does not exist
        std::vector<std::string> first;
    } cases[] = {
        {nullptr, {"DlgLogin"}},
        {"0", {"DlgLogin"}},
        {"1", {"DlgLogin", "DlgLogo"}},
        {"3", {"DlgLogin", "DlgLogo"}},
        {"2", {"DlgOdunaLogin"}},
    };
    // Each case gets its own bed, so neither the variable nor the login windows of one case reach
    // the next.
    for (const Case& c : cases) {
        CHudTestBed bed(Bed());
        // All eleven layouts are written in every case. A login window that does not appear was
        // therefore not chosen, rather than not found.
        for (const char* file : kLoginLayouts)
            bed.WriteFile(std::string("HUD/") + file, LoginLayout(file));
        if (c.value)
            bed.Engine().GetClient()->SetConsoleVariable("PellixLogin", c.value);
        auto* screen = new ScreenLogin();
        GetWindowManager()->AddScreen(screen);
        EXPECT_EQ(screen->CreateDialogs(), 1) << (c.value ? c.value : "missing");
        // For "1" this gives DlgLogin, DlgLogo and then the eight others, ten in all; for "0" or a
        // missing variable it gives nine, without the logo.
        std::vector<std::string> want = c.first;
        want.insert(want.end(), rest.begin(), rest.end());
        EXPECT_EQ(Names(screen), want) << (c.value ? c.value : "missing");
        // Each of them is the one login window the script functions use.
        EXPECT_NE(DlgLogin::Instance(), nullptr);
        EXPECT_NE(DlgServerList::GetInstance(), nullptr);
    }
    // The last bed went out of scope with the loop, so the login windows must have cleared their
    // instance pointers when they were destroyed.
    EXPECT_EQ(DlgLogin::Instance(), nullptr);
    EXPECT_EQ(DlgServerList::GetInstance(), nullptr);
}

TEST(ScreenLoginTest, TheFirstMissingWindowEndsTheLoginScreen)
{
    // The variable is left unset, so DlgLogin alone heads the list. One layout from the middle is
    // held back, which leaves windows both before and after the gap.
    CHudTestBed bed(Bed());
    for (const char* file : kLoginLayouts)
        if (std::string(file) != "DlgChar_Create.xml")
            bed.WriteFile(std::string("HUD/") + file, LoginLayout(file));
    auto* screen = new ScreenLogin();
    GetWindowManager()->AddScreen(screen);
    bed.Engine().ClearConsoleLines();
    EXPECT_EQ(screen->CreateDialogs(), 0);
    // The five windows made before the gap stay on the screen, and those after it are not tried,
    // though their layouts exist. The world screen does the opposite and goes on past a missing
    // layout.
    EXPECT_EQ(Names(screen), (std::vector<std::string>{"DlgLogin", "DlgServerList", "DlgCharSel", "DlgChar_SelExit",
                                                       "DlgChar_CreateIntro"}));
    EXPECT_EQ(CountLines(bed, "LoadUi DlgChar_Create.xml failed"), 1u);
}

TEST(WorldDialogTableTest, TheTableHoldsTheWorldWindowsInOrder)
{
    std::set<std::string> layouts;
    for (size_t i = 0; i < kWorldDialogCount; ++i) {
        // Positions count from 1 while the array counts from 0, so row 0 holds position 1. A row
        // put in the middle means renumbering all that follow.
        EXPECT_EQ(kWorldDialogRows[i].nPosition, int32_t(i + 1));
        // The insert reports false for a name already in the set, so a layout listed twice fails
        // here and its name is printed.
        EXPECT_TRUE(layouts.insert(kWorldDialogRows[i].szLayout).second) << kWorldDialogRows[i].szLayout;
        EXPECT_NE(kWorldDialogRows[i].pLoad, nullptr);
    }
    // Pins a few rows from the start, the middle and the end, so rows swapped with their numbers
    // kept in order are still noticed there. The class need not match the layout's name:
    // DlgConsumptionGuide.xml belongs to DlgInsufGold.
    struct Golden {
        int32_t position;
        const char* layout;
        const char* cls;
    } golden[] = {
        {1, "DlgChat_Top.xml", "DlgChatView"},          {2, "DlgChat_Bottom.xml", "DlgChatView"},
        {7, "DlgSpell.xml", "DlgSpell"},                {21, "DlgShortcutBar.xml", "DlgShortcutBar"},
        {39, "DlgNPCShop_Buy.xml", "ShopBuyGuiProxy"},  {105, "DlgMessage_IDLink.xml", "DlgMessageIDLink"},
        {112, "DlgChat_SpeakerView.xml", "DlgChatSpeakerView"}, {118, "DlgVrfyCode.xml", "DlgVerifyCode"},
        {130, "DlgClosePlayers.xml", "DlgClosePlayers"}, {135, "DlgConsumptionGuide.xml", "DlgInsufGold"},
    };
    for (const Golden& g : golden) {
        // Turns the position back into an index, so position 135 reads element 134. A position put
        // in this list must lie within the table.
        const WorldDialogRow& row = kWorldDialogRows[g.position - 1];
        EXPECT_STREQ(row.szLayout, g.layout);
        EXPECT_STREQ(row.szClass, g.cls);
    }
}

// One run of the world screen: the bed's width, the layout held back, the number of top windows
// expected in the end and the name of the shortcut bar that must be among them.
struct WorldCase {
    int32_t width;
    const char* missing; // a layout left out, or null
    size_t made;
    const char* shortcutBar;
};

class ScreenWorldTest : public ::testing::TestWithParam<WorldCase> {};

TEST_P(ScreenWorldTest, TheWorldScreenMakesItsWindowsAndSkipsTheMissing)
{
    const WorldCase& c = GetParam();
    CHudTestBed bed(Bed(c.width));
    // The windows built so far bind controls of their own layouts (one a line).
    const std::set<std::string> built = {
        "DlgMissionTrack.xml",
        "DlgActivityTrack.xml",
        "DlgActivityInfo.xml",
        "DlgMessage_IDLink.xml",
        "DlgSystem.xml",
        "DlgIntonate.xml",
        "DlgPlayerHint.xml",
        "DlgClosePlayers.xml",
        "DlgChar_Head.xml",
        "Dlg_Equipment_Life.xml",
        "DlgMiddlePromptb.xml",
        "DlgChat_Top.xml",
        "DlgChat_Bottom.xml",
        "DlgSystem_Prompt.xml",
        "DlgMiddlePrompt.xml",
        "DlgBulletin.xml",
        "DlgChat_Input.xml",
        "DlgChat_Channel.xml",
        "DlgChat_Face.xml",
        "DlgChat_P2p_Mini.xml",
        "DlgChatItemTips.xml",
        "DlgChat_Speaker.xml",
        "DlgChat_SpeakerView.xml",
        "DlgAction.xml",
        "DlgVrfyCode.xml",
        "DlgVrfyPic.xml",
        "DlgChar_Buff.xml",
        "DlgPlayerView.xml",
        "DlgItemAlteration.xml",
        "DlgPVPRevenge.xml",
        "DlgMake.xml",
        "DlgItemPassword.xml",
        "DlgItemSplit.xml",
        "DlgPetShortcutBar.xml",
        "DlgRebirth.xml",
        "DlgTransport.xml",
        "DlgSystOpt.xml",
        "DlgShortcutBar.xml",
        "DlgTarget.xml",
        "DlgRide.xml",
        "DlgSpell.xml",
        "DlgSkillGet.xml",
        "DlgPackage.xml",
        "DlgAutoPickUp.xml",
        "DlgEquipCompare.xml",
        "DlgProperty.xml",
        "DlgVip_MiniBtn.xml",
        "DlgGuide.xml",
        "DlgGuide_MiniMapPrompt.xml",
        "DlgGrowAssist.xml",
        "DlgGrowAssist_MiniBtn.xml",
        "DlgOperationPlacard.xml",
        "DlgOperationPlacard_MiniBtn.xml",
        "DlgSaleAgent.xml",
        "DlgGoldTrade.xml",
        "DlgGoldTrade_EntrustBuy.xml",
        "DlgGoldTrade_EntrustSale.xml",
        "DlgGoldTrade_WithdrawDemandDone.xml",
        "DlgGoldTrade_WithdrawDemand.xml",
        "DlgGoldTrade_WithdrawDemandTimeout.xml",
        "DlgGoldTrade_WithdrawSaleDone.xml",
        "DlgGoldTrade_WithdrawSale.xml",
        "DlgGoldTrade_WithdrawSaleTimeout.xml",
        "DlgGoldTrade_Buy.xml",
        "DlgGoldTrade_Sale.xml",
        "DlgNPCShop.xml",
        "DlgNPCShop_Buy.xml",
        "DlgP2PTrade.xml",
        "DlgStorage.xml",
        "DlgBusiness.xml",
        "DlgBusiness_Buy.xml",
        "DlgGetItem.xml",
        "DlgJudge.xml",
        "DlgQuiz.xml",
        "DlgRank.xml",
        "DlgGuideDaily.xml",
        "DlgTreasureBox.xml",
        "DlgTreasurePrize.xml",
        "DlgRankReward.xml",
        "DlgOLReward.xml",
        "DlgReward_NewHand.xml",
        "DlgExpRecoup.xml",
        "DlgSalary.xml",
        "DlgQuit_Common.xml",
        "DlgQuit_First.xml",
        "DlgFellow.xml",
        "DlgFellow_List.xml",
        "DlgFellow_Note.xml",
        "DlgTrumpShortcutBar.xml",
        "DlgTrumpSynthesize.xml",
        "DlgTrumpSynthesize_InnateCheck.xml",
        "DlgTrumpSynthesize_SpellCheck.xml",
        "DlgMail.xml",
        "DlgMail_Open.xml",
        "DlgPVPNeedle.xml",
        "DlgGangBattle.xml",
        "DlgGangBattle_Choose.xml",
        "DlgGangBattle_Scoreboard.xml",
        "DlgPeaceDuelTime.xml",
        "DlgTussle_Result.xml",
        "DlgFriendPresent_Btn.xml",
        "DlgInstanceTeam.xml",
        "DlgPVPWait.xml",
        "DlgTussle_Scoreboard.xml",
        "DlgStallHost.xml",
        "DlgStall_SetUniPrice.xml",
        "DlgStallHost_Mode.xml",
        "DlgStall_Buy.xml",
        "DlgMall_Buy.xml",
        "DlgMallView.xml",
        "DlgMall.xml",
        "DlgCurrencyCharge.xml",
        "DlgCurrencyExchange.xml",
        "DlgConsumptionGuide.xml",
        "DlgSocial.xml",
        "DlgClan_Possie.xml",
        "DlgClan_Join.xml",
        "DlgGangStorage.xml",
        "DlgGangStorage_MoneyRightSet.xml",
        "DlgGangStorage_ItemRightSet.xml",
        "DlgGangAchievement.xml",
        "DlgTeammate.xml",
        "DlgNPCconverse.xml",
        "DlgMission.xml",
        "DlgGangManage.xml",
        "DlgGangAppoint.xml",
        "DlgGang_Monger.xml",
        "DlgGangBuilding.xml",
        "DlgGang_Technology.xml",
        "DlgGang_Activity.xml",
        "DlgGang_Dispatch.xml",
        "DlgGang_Inquire.xml",
        "DlgMiddlePromptState.xml",
        "DlgMissionMap.xml",
        "DlgMiniMap.xml",
    };
    // The panels and menus those windows load with them (one a line).
    for (const char* part : {
             "DlgBigMap_World.xml",
             "DlgBigMap_World.lua",
             "DlgStallHost_Sale.xml",
             "DlgStallBuyer_Sale.xml",
             "DlgChat_ChannelShortCut.xml",
             "MenuChatChannel.xml",
             "MenuChatRightClick.xml",
             "MenuChatP2pMin.xml",
             "MenuChatP2pMinOther.xml",
             "DlgChatItemTips_Panel.xml",
             "DlgAction_pnl.xml",
             "DlgItemAlteration_PanelDrill.xml",
             "DlgItemAlteration_PanelInlay.xml",
             "DlgItemAlteration_PanelUpgrade.xml",
             "DlgItemAlteration_StoneGetDown.xml",
             "DlgItemAlteration_StoneMake.xml",
             "DlgItemAlteration_PanelStarLevelInherit.xml",
             "DlgMake_Material.xml",
             "DlgItemSplit_SprPoint.xml",
             "DlgSystOpt_Video.xml",
             "DlgSystOpt_Video_Display.xml",
             "DlgSystOpt_Video_Effect.xml",
             "DlgSystOpt_Audio.xml",
             "DlgSystOpt_Audio_Voice.xml",
             "DlgSystOpt_Game.xml",
             "DlgSystOpt_Game_Social.xml",
             "DlgSystOpt_Game_OverHead.xml",
             "DlgSystOpt_Game_Others.xml",
             "DlgTypeSpell.xml",
             "DlgTarget_Normal.xml",
             "DlgTarget_Boss.xml",
             "DlgTarget_Elite.xml",
             "DlgTarget_Buff.xml",
             "DlgTarget_Btn.xml",
             "MenuTargetSameCamp.xml",
             "DlgSpell_PanelCharacter.xml",
             "DlgSpell_PanelBusiness.xml",
             "DlgSpell_PanelCharacter_Player.xml",
             "DlgPackage_PanelBottom.xml",
             "DlgPackage_PanelSlot1.xml",
             "DlgPackage_PanelSlot2.xml",
             "DlgPackage_PanelSlot3.xml",
             "DlgPackage_PanelSlot4.xml",
             "DlgProperty_PanelEquipment.xml",
             "DlgProperty_PanelProperty.xml",
             "DlgProperty_PanelReputation.xml",
             "DlgProperty_PanelTrump.xml",
             "DlgProperty_PnlHonor.xml",
             "DlgProperty_Assistant.xml",
             "DlgProperty_PanelTussle.xml",
             "DlgProperty_PanelVip.xml",
             "DlgGuide_Help.xml",
             "DlgGuide_Level.xml",
             "DlgGuide_Placard.xml",
             "DlgGuide_ActivityReward.xml",
             "DlgGuide_ActivityAssistant.xml",
             "DlgGuide_VipCard.xml",
             "DlgGuide_OnlineSurprise.xml",
             "DlgGuide_MiniBtn.xml",
             "DlgGuide_SurpriseMiniBtn.xml",
             "DlgSaleAgent_Sale.xml",
             "DlgSaleAgent_Buy.xml",
             "DlgGoldTrade_PnlGoldTrade.xml",
             "DlgMall_Hot.xml",
             "DlgNPCShop_Goods.xml",
             "DlgNPCShop_GetBack.xml",
             "DlgNPCShop_GetBack_Item.xml",
             "DlgFellow_Property.xml",
             "DlgFellow_Inherence.xml",
             "DlgFellow_InnateTree.xml",
             "DlgFellow_InnateTree_Node.xml",
             "DlgFellow_Property_State.xml",
             "DlgFellow_Property_Make.xml",
             "MenuFellowLog.xml",
             "DlgTrumpCard.xml",
             "DlgTrumpSynthesize_Item.xml",
             "DlgTrumpSynthesize_Innate.xml",
             "DlgTrumpSynthesize_Spell.xml",
             "DlgTrumpSynthesize_Avatar.xml",
             "DlgMail_Inbox.xml",
             "DlgMail_Outbox.xml",
             "DlgSocial_Friends.xml",
             "DlgFriendName.xml",
             "DlgSocial_BlackList.xml",
             "DlgSocial_Enemy.xml",
             "DlgSocial_Clan.xml",
             "DlgSocial_Gang.xml",
             "DlgSocial_PVPInfo.xml",
             "DlgTitle_Replace.xml",
             "MenuSocietyFriend.xml",
             "MenuSocietyBlacklist.xml",
             "MenuSocietyEnemy.xml",
             "MenuSocietyClan.xml",
             "MenuSocietyGang.xml",
             "MenuSocietyGangPossie.xml",
             "MenuSocietyGangPossieElite.xml",
             "MenuSocietyGangPossieMember.xml",
             "MenuSocietyGangPossieMonger.xml",
             "DlgGangStorage_Stor.xml",
             "DlgGangStorage_Piece.xml",
             "DlgGangStorage_Buy.xml",
             "DlgGangStorage_Note.xml",
             "DlgGangStorage_MoneyRightSet_Item.xml",
             "DlgGangStorage_ItemRightSet_Item.xml",
             "DlgGangAchievement_Lately.xml",
             "DlgGangAchievement_View.xml",
             "DlgGangAchievement_Item.xml",
             "DlgTeamMemberName.xml",
             "MenuTeamLeader.xml",
             "DlgGang_Technology_Tree.xml",
             "MenuGangInquire.xml",
             "MenuMapInst.xml",
             "MenuTussle.xml",
         })
        bed.WriteFile(std::string("HUD/") + part, LoginLayout(part));
    // Each row gets a layout, save the one held back. Windows in the built set need the real one
    // because they look for its controls; the others make do with a plain dialog named after the
    // file.
    for (const WorldDialogRow& row : kWorldDialogRows)
        if (!c.missing || std::string(row.szLayout) != c.missing)
            bed.WriteFile(std::string("HUD/") + row.szLayout,
                          built.count(row.szLayout) ? LoginLayout(row.szLayout) : Layout(Stem(row.szLayout)));
    // Five parts in two sizes make ten files, from DlgShortcutBar_Middle.xml to
    // DlgShortcutBar_Right_Top_8X6.xml.
    for (const char* part : {"Middle", "Left_Bottom", "Right_Bottom", "Left_Top", "Right_Top"})
        for (const char* size : {"", "_8X6"}) {
            const std::string layout = std::string("DlgShortcutBar_") + part + size + ".xml";
            bed.WriteFile("HUD/" + layout, LoginLayout(layout.c_str()));
        }
    bed.WriteFile(std::string("HUD/") + kNarrowShortcutBarLayout, LoginLayout(kNarrowShortcutBarLayout));
    // The player view's equipment page.
    bed.WriteFile("HUD/DlgPlayerView_Equipment.xml", LoginLayout("DlgPlayerView_Equipment.xml"));
    // Comes before CreateDialogs because the windows' layouts are loaded through this factory
    // manager.
    RegisterGuiFactories(*GetFactoryMgr());
    auto* screen = new ScreenWorld();
    GetWindowManager()->AddScreen(screen);
    bed.Engine().ClearConsoleLines();

    // The result is 1 in every case, also with a layout held back: a window that cannot be loaded
    // costs that window and not the screen.
    EXPECT_EQ(screen->CreateDialogs(), 1);
    const std::vector<std::string> names = Names(screen);
    EXPECT_EQ(names.size(), c.made);
    EXPECT_EQ(names[0], "DlgChat_Top");
    // This window stands at position 105, far behind the held-back position 7, so finding it shows
    // that the table was followed past the gap.
    EXPECT_NE(std::find(names.begin(), names.end(), "DlgMessage_IDLink"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), c.shortcutBar), names.end());
    if (c.missing) {
        EXPECT_EQ(CountLines(bed, std::string("LoadUi ") + c.missing + " failed"), 1u);
    }
    // The companions exist while the screen does.
    EXPECT_NE(g_pDirectMallPanels, nullptr);
    EXPECT_NE(g_pTussleStateMgr, nullptr);
    EXPECT_NE(g_pClientAlertMgr, nullptr);
    // Deletes the screens while the bed is still alive, so that the companions' pointers can be
    // seen to return to null with the screen.
    GetWindowManager()->DeleteAllScreens();
    EXPECT_EQ(g_pDirectMallPanels, nullptr);
    EXPECT_EQ(g_pTussleStateMgr, nullptr);
    EXPECT_EQ(g_pClientAlertMgr, nullptr);
}

// The full table gives 135 + 1 + 6 = 142 windows, at both widths. Holding back DlgSpell.xml takes
// away that one window and leaves 141.
INSTANTIATE_TEST_SUITE_P(Cases, ScreenWorldTest,
                         // The shortcut bar adds its pose-spell window to the 135, the
                         // guide book its six hint buttons.
                         ::testing::Values(WorldCase{1024, nullptr, 142, "DlgShortcutBar"},
                                           WorldCase{1023, nullptr, 142, "DlgShortcutBar"},
                                           // position 7: the 128 after it are still made
                                           WorldCase{1024, "DlgSpell.xml", 141, "DlgShortcutBar"}));

TEST(ScreenWorldNotifyTest, MovedWindowsAndHiddenDialogs)
{
    CHudTestBed bed(Bed());
    bed.WriteFile("HUD/DlgShrink.xml",
                  Layout("DlgShrink", -1, "<PropDynamic name=\"ShrinkToCtrl\" datatype=\"4\" datavalue=\"a/b\"/>"));
    bed.WriteFile("HUD/DlgStay.xml", Layout("DlgStay"));
    {
        // Unlike LoginLayout this has no plain layout to fall back on: a file that cannot be read
        // gives an empty layout. The path constant is joined to the name without a slash, so it
        // must end in one.
        std::ifstream in(std::string(KYV_DATA_HUD) + "DlgDirectMall.xml", std::ios::binary);
        bed.WriteFile("HUD/DlgDirectMall.xml",
                      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    RegisterGuiFactories(*GetFactoryMgr());
    // Names the two dialogs that are to have a side panel. The global points at this local object,
    // so it has to be put back to null before the test ends.
    CDirectMallTable table({"DlgStay", "DlgShrink"});
    g_pDataTemplate = &table;
    auto* screen = new ScreenWorld();
    GetWindowManager()->AddScreen(screen);
    // Declared after the bed and the table, so it is destroyed before both of them.
    CDirectMallPanels panels;
    CHUDDialog* shrink = LoadUi<CCountedDialog>("DlgShrink.xml", screen);
    CHUDDialog* stay = LoadUi<CCountedDialog>("DlgStay.xml", screen);
    ASSERT_NE(shrink, nullptr);
    ASSERT_NE(stay, nullptr);

    stay->Show(false);
    // Hidden and then shown, so this dialog ends visible with both notices sent, while the other
    // one ends hidden.
    shrink->Show(false);
    shrink->Show(true);
    // Its path names no control: no frame flies.
    EXPECT_TRUE(screen->m_ShrinkPanels.empty());
    // Shown and hidden dialogs reach the side panels through the GUI root:
    // the hidden ones' panels are made hidden, the shown one's docks.
    ASSERT_EQ(panels.GetPanels().size(), 2u);
    DlgDirectMall* stayPanel = panels.FindPanel("DlgStay");
    DlgDirectMall* shrinkPanel = panels.FindPanel("DlgShrink");
    ASSERT_TRUE(stayPanel && shrinkPanel);
    EXPECT_FALSE(stayPanel->IsVisible());
    // A docked panel stands to the left of its dialog, with its right edge on the dialog's left
    // edge. For a dialog at x = 0 the panel's x is minus its own width.
    EXPECT_EQ(shrinkPanel->GetPos().x, shrink->GetPos().x - shrinkPanel->GetSize().width);

    // A moved dialog (notice 128) takes its panel along; other notices do
    // nothing.
    stay->SetPos(HUD_POSITION(300, 40));
    shrink->SetPos(HUD_POSITION(500, 60));
    CHUDScreenMessage moved{kScreenWorld, 128, stay};
    screen->OnNotify(&moved);
    CHUDScreenMessage other{kScreenWorld, 1, shrink};
    screen->OnNotify(&other);
    // The hidden dialog's panel is placed too: its x is 300 less the panel's width, and its y is
    // the dialog's 40.
    EXPECT_EQ(stayPanel->GetPos().x, 300 - stayPanel->GetSize().width);
    EXPECT_EQ(stayPanel->GetPos().y, 40);
    // The dialog now stands at y = 60, but notice 1 did not dock its panel again, so the panel
    // still has its earlier y.
    EXPECT_NE(shrinkPanel->GetPos().y, 60);
    // The table is a local object that is about to be destroyed, and the global must not outlive
    // it.
    g_pDataTemplate = nullptr;
}

} // namespace
