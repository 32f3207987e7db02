// The verification windows on their layouts against an HTTP fixture: the
// typed code on the login and world screens, and the picture choice with
// its question, answer pictures, retries, circle and refresh; both
// windows destroyed while a download runs.
#include "WorldWindowTestSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "DlgServerList.h"
#include "DlgVerifyCode.h"
#include "DlgVerifyPic.h"
#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDImage.h"
#include "HUDLabel.h"
#include "DeepXml.h"
#include "HttpFixtureServer.h"
#include "SaleAgentSpec.h"
#include "SpecPointers.h"

namespace {

using logintest::CFields;
using worldtest::WorldWindowTest;

// Hands the windows the fixture server's address in place of the real agent's. The returned
// pointer is into m_Url, so it goes stale when Serve assigns a new address.
class CFakeSaleAgent final : public CSaleAgentSpec {
public:
    std::string m_Url;
    const char* GetUrlAddress() override { return m_Url.c_str(); }
};

// The path of a request line ("GET /path HTTP/1.1").
std::string PathOf(const std::string& request)
{
    // Without a space, start is npos and start + 1 wraps to 0, so the second search finds nothing
    // either. The check below covers both cases and gives an empty path.
    const size_t start = request.find(' ');
    const size_t end = request.find(' ', start + 1);
    return start == std::string::npos || end == std::string::npos ? std::string()
                                                                   : request.substr(start + 1, end - start - 1);
}

// The text field of a request, after its two words.
std::string ReadText(CFields& read)
{
    // Collects bytes up to the terminating zero, or until fewer than 8 bits are left, so a text
    // sent without its terminator still ends the loop.
    std::string text;
    while (read.Remaining() >= 8) {
        const char c = char(read.Bits(8));
        if (!c)
            break;
        text += c;
    }
    return text;
}

// Common ground of both windows: their layouts, a small picture to serve, a server started on
// demand and helpers that send the notifications and read back the requests. A test that needs no
// download can leave the server out.
class DlgVerifyTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgVrfyCode.xml", "DlgVrfyPic.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // The picture is written as a file and read back as bytes, so m_Png holds a complete
        // encoded image that can serve as a reply body.
        m_pBed->WriteImage("answer.png", 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
        m_Png = m_pBed->ReadFile("answer.png");
        // The global points at a member of this fixture, so TearDown has to clear it before the
        // fixture goes.
        g_pSaleAgentSpec = &m_Agent;
        m_Objects.m_bHasPlayer = true;
        // Word 1 of the player's record ends up in the picture addresses, as c=77 in the expected
        // paths below.
        m_Objects.m_Player.SetWordAt(1, 77);
    }
    void TearDown() override
    {
        g_pSaleAgentSpec = nullptr;
        // The server is still up while the base tears down. It is then reset by hand because
        // handlers also use members of derived fixtures, and those are destroyed before m_pServer,
        // a member of this class.
        WorldWindowTest::TearDown();
        // Before the replies its handler reads go with the fixture.
        m_pServer.reset();
    }
    // Starts a new server and points the agent at its port. A server from an earlier call is
    // replaced along with its recorded requests, so a test that serves in a loop counts from zero
    // in each pass.
    void Serve(HttpFixtureServer::Handler handler)
    {
        m_pServer = std::make_unique<HttpFixtureServer>(std::move(handler));
        m_Agent.m_Url = "http://127.0.0.1:" + std::to_string(m_pServer->Port());
    }
    // Needs a server, so Serve has to come first.
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const std::string& request : m_pServer->Requests())
            paths.push_back(PathOf(request));
        return paths;
    }
    // Kind 0 is meant for the typed code window and kind 1 for the picture window. The id comes
    // back in the address of the code picture or question, and the style decides whether the error
    // line shows.
    void Require(uint32_t kind, uint32_t id, uint32_t limit = 60, uint32_t style = 0)
    {
        Notify(INLMSG_ON_CAPTCHA_VERIFY_REQUIRE, [&](IMessageWriter& w) {
            w.WriteBits(kind, 32);
            w.WriteBits(id, 32);
            w.WriteBits(limit, 32);
            w.WriteBits(style, 32);
        });
    }
    void Result(uint32_t kind, uint32_t result)
    {
        Notify(INLMSG_ON_CAPTCHA_VERIFY_RESULT, [&](IMessageWriter& w) {
            w.WriteBits(kind, 32);
            w.WriteBits(result, 32);
        });
    }
    // The answer requests sent: {6, 698, text}.
    std::vector<std::string> Answers() const
    {
        std::vector<std::string> answers;
        // Word 6 opens other requests too, such as the refresh, so the second word is what picks
        // out the answers.
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            CFields read(m);
            read.U32();
            if (read.U32() == uint32_t(INLMSG_SEND_CAPTCHA_RESULT))
                answers.push_back(ReadText(read));
        }
        return answers;
    }
    size_t Refreshes() const
    {
        size_t count = 0;
        for (uint32_t id : RequestIds())
            count += id == uint32_t(INLMSG_SEND_CAPTCHA_REFRESH);
        return count;
    }
    // Runs the picture window's frames until its downloads are over.
    void Settle(DlgVerifyPic* window)
    {
        // One round is not enough: collecting a question starts its picture downloads, and
        // collecting a failed one asks again. Seven askings and the pictures fit well within 50
        // rounds, and the limit keeps a window that never finishes from hanging the test.
        for (int i = 0; i < 50 && (window->IsQuestionRunning() || window->RunningPictureDownloads() > 0); ++i) {
            window->WaitForDownloads();
            window->CollectDownloads();
        }
    }

    CFakeSaleAgent m_Agent;
    std::unique_ptr<HttpFixtureServer> m_pServer;
    std::string m_Png;
};

// --- the typed code -----------------------------------------------------------------

class DlgVerifyCodeTest : public DlgVerifyTest {
protected:
    void SetUp() override
    {
        DlgVerifyTest::SetUp();
        // The login screen has to be the active one, since a window on another screen ignores the
        // notifications.
        GetWindowManager()->SetActiveScreen(kScreenLogin);
        m_pCode = LoadUi<DlgVerifyCode>("DlgVrfyCode.xml", GetWindowManager()->FindScreen(kScreenLogin));
        ASSERT_NE(m_pCode, nullptr);
        ClearSent();
    }
    void ServeCode()
    {
        Serve([this](const std::string& request) {
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // leaves the query string open.
            return PathOf(request).rfind("/imageCreate.php", 0) == 0 ? FixtureReply{200, m_Png}
                                                                      : FixtureReply{404, "missing"};
        });
    }
    DlgVerifyCode* m_pCode = nullptr;
};

TEST_F(DlgVerifyCodeTest, TheLayoutHoldsEveryControl)
{
    // Pairs each control with the member named in the console line, so a control bound to the
    // wrong member fails as well as one that is not checked at all.
    const struct {
        const char* control;
        const char* member;
    } cases[] = {
        {"DlgVrfyCode_ImgPassword", "m_ui.m_pImgPassword"}, {"DlgVrfyCode_LblErrorl", "m_ui.m_pLblError"},
        {"DlgVrfyCode_FrmEdtInput", "m_ui.m_pFrmEdtInput"}, {"DlgVrfyCode_EdtInput", "m_ui.m_pEdtInput"},
        {"DlgVrfyCode_LblHint", "m_ui.m_pLblHint"},         {"DlgVrfyCode_BtnSubmit", "m_ui.m_pBtnSubmit"},
        {"DlgVrfyCode_BtnCancel", "m_ui.m_pBtnCancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgVrfyCode.xml", c.control));
        EXPECT_EQ(LoadWorld<DlgVerifyCode>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgVerifyCode, Line "));
    }
}

TEST_F(DlgVerifyCodeTest, ARequireOpensTheWindowAndFetchesTheCodePicture)
{
    ServeCode();
    // Text left from an earlier code, to see that the next require clears it.
    m_pCode->GetControls().m_pEdtInput->SetText(u"old");
    Require(1, 5); // the picture window's kind
    EXPECT_FALSE(m_pCode->IsVisible());
    EXPECT_FALSE(m_pCode->IsFetchRunning());

    Require(0, 1234, 60, 0);
    EXPECT_TRUE(m_pCode->IsVisible());
    EXPECT_TRUE(m_pCode->GetControls().m_pEdtInput->GetText().empty());
    EXPECT_EQ(m_pCode->GetVerifyId(), 1234u);
    // Waiting only lets the transfer end. The picture reaches the control when the window collects
    // it on a frame.
    m_pCode->WaitForFetch();
    m_pBed->Frame(); // the frame takes the picture
    EXPECT_FALSE(m_pCode->IsFetchRunning());
    EXPECT_NE(m_pCode->GetControls().m_pImgPassword->GetTexture(), nullptr);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/imageCreate.php?c=1234"}));
}

TEST_F(DlgVerifyCodeTest, TheStyleHidesTheErrorLine)
{
    // Only 3 and 4 hide the line; 2 and 5 are the neighbours on both sides. The 5 after the 4 also
    // shows that a hidden line comes back with the next require.
    const struct {
        uint32_t style;
        bool shown;
    } cases[] = {{0, true}, {2, true}, {3, false}, {4, false}, {5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Require(0, 1, 60, c.style);
        EXPECT_EQ(m_pCode->GetControls().m_pLblError->IsVisible(), c.shown);
    }
}

TEST_F(DlgVerifyCodeTest, ABrokenPictureLeavesThePictureEmpty)
{
    // The transfer succeeds with status 200 and only the decoding fails, which must still end the
    // fetch and leave no texture.
    Serve([](const std::string&) { return FixtureReply{200, "<html>not an image</html>"}; });
    Require(0, 9);
    m_pCode->WaitForFetch();
    // Collects directly, without running a frame.
    m_pCode->CollectPicture();
    EXPECT_FALSE(m_pCode->IsFetchRunning());
    EXPECT_EQ(m_pCode->GetControls().m_pImgPassword->GetTexture(), nullptr);
}

TEST_F(DlgVerifyCodeTest, SubmitSendsTheTypedCodeAndCloses)
{
    Require(0, 1);
    // Empty: nothing.
    m_pCode->GetControls().m_pBtnSubmit->Click();
    EXPECT_TRUE(Answers().empty());
    EXPECT_TRUE(m_pCode->IsVisible());
    // The last character, U+00E9, becomes the two UTF-8 bytes C3 A9, so four typed characters make
    // five bytes and, with the closing zero, the six read below.
    m_pCode->GetControls().m_pEdtInput->SetText(u"Ab3\u00e9");
    m_pCode->GetControls().m_pBtnSubmit->Click();
    EXPECT_EQ(Answers(), (std::vector<std::string>{"Ab3\xc3\xa9"}));
    EXPECT_FALSE(m_pCode->IsVisible());
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    CFields read(sent[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_SEND_CAPTCHA_RESULT));
    EXPECT_EQ(read.Bytes(6), (std::vector<uint8_t>{'A', 'b', '3', 0xC3, 0xA9, 0}));
    // Nothing follows the terminator.
    EXPECT_EQ(read.Remaining(), 0u);
}

// Submitted before its picture came, the window takes the picture on a
// hidden frame when the fetch ends; then it is left out of the frames.
TEST_F(DlgVerifyCodeTest, APictureThatComesAfterTheWindowClosedIsStillTaken)
{
    Serve([this](const std::string&) { return FixtureReply{200, m_Png, "", 300}; });
    // Other hidden windows may be visited too, so the test compares with this count instead of
    // with zero.
    const uint64_t idle = HiddenVisitsOfAFrame();
    Require(0, 1);
    // The reply is held back so that the window can be submitted and closed while the fetch still
    // runs. Without the delay the picture could arrive first and the hidden path would go
    // untested.
    ASSERT_TRUE(m_pCode->IsFetchRunning());
    m_pCode->GetControls().m_pEdtInput->SetText(u"Ab3");
    m_pCode->GetControls().m_pBtnSubmit->Click();
    ASSERT_FALSE(m_pCode->IsVisible());
    EXPECT_EQ(HiddenVisitsOfAFrame(), idle + 1);
    m_pCode->WaitForFetch();
    // This frame takes the picture, so the window is still visited once more. It drops out from
    // the following frame on, which the last check sees.
    EXPECT_EQ(HiddenVisitsOfAFrame(), idle + 1);
    EXPECT_FALSE(m_pCode->IsFetchRunning());
    EXPECT_NE(m_pCode->GetControls().m_pImgPassword->GetTexture(), nullptr);
    EXPECT_EQ(HiddenVisitsOfAFrame(), idle);
}

TEST_F(DlgVerifyCodeTest, ClickingThePictureAsksForAnotherCode)
{
    Require(0, 1);
    // The refresh request carries only its two header words: the verify id is not sent along.
    m_pCode->GetControls().m_pImgPassword->Click();
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    CFields read(sent[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_SEND_CAPTCHA_REFRESH));
    EXPECT_EQ(read.Remaining(), 0u);
}

TEST_F(DlgVerifyCodeTest, CancelLeavesTheServerForTheServerList)
{
    auto* list = Load<DlgServerList>("DlgServerList.xml");
    ASSERT_NE(list, nullptr);
    // Hidden first, so that its being visible later can only come from the cancel.
    list->Show(false);
    Require(0, 1);
    // Leaves the disconnect as the only message expected, so anything else the click sent would
    // fail the comparison.
    ClearSent();
    m_pCode->GetControls().m_pBtnCancel->Click();
    EXPECT_FALSE(m_pCode->IsVisible());
    EXPECT_TRUE(list->IsVisible());
    EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{uint32_t(INLMSG_DISCONNECT_FROM_SERVER)}));
}

TEST_F(DlgVerifyCodeTest, TheVerdictShowsItsLine)
{
    // Results 1 and 2 have a line of their own. Results 0 and 3 change nothing, and neither does
    // result 1 under kind 1, which belongs to the picture window.
    const struct {
        uint32_t kind;
        uint32_t result;
        const char* key; // null: the line keeps its text
    } cases[] = {{0, 1, "IDS_DLGVRFYCODE_ERROR"}, {0, 2, "IDS_DLGVRFYCODE_TIMEOUT"}, {0, 3, nullptr},
                 {1, 1, nullptr}, {0, 0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // Set anew in each pass, or the text of the pass before could pass for a line left alone.
        m_pCode->GetControls().m_pLblError->SetCaption(u"before");
        Result(c.kind, c.result);
        EXPECT_EQ(m_pCode->GetControls().m_pLblError->GetCaption(), c.key ? Text(c.key) : u"before");
    }
    // If a key were absent from the table, window and test could both come up with an empty text
    // and agree. These two checks rule that out.
    EXPECT_FALSE(Text("IDS_DLGVRFYCODE_ERROR").empty());
    EXPECT_FALSE(Text("IDS_DLGVRFYCODE_TIMEOUT").empty());
}

TEST_F(DlgVerifyCodeTest, OnlyTheActiveScreensWindowActs)
{
    // A second window from the same layout, on the world screen. Both are loaded when the
    // notifications go out, and the active screen decides which of them acts.
    auto* world = LoadWorld<DlgVerifyCode>("DlgVrfyCode.xml");
    ASSERT_NE(world, nullptr);
    Require(0, 3);
    EXPECT_TRUE(m_pCode->IsVisible());
    EXPECT_FALSE(world->IsVisible());
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    // The login window stays open on this logout because its screen is no longer active.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(m_pCode->IsVisible());
    Require(0, 4);
    EXPECT_TRUE(world->IsVisible());
    EXPECT_EQ(world->GetVerifyId(), 4u);
    // The second require went to the world window alone, so the login window keeps the id of the
    // first.
    EXPECT_EQ(m_pCode->GetVerifyId(), 3u);
}

TEST_F(DlgVerifyCodeTest, ALogoutClosesTheWindowAndDropsThePicture)
{
    ServeCode();
    Require(0, 1);
    // The picture has to be in place first, otherwise the null texture after the logout would
    // prove nothing.
    m_pCode->WaitForFetch();
    m_pCode->CollectPicture();
    ASSERT_NE(m_pCode->GetControls().m_pImgPassword->GetTexture(), nullptr);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pCode->IsVisible());
    EXPECT_EQ(m_pCode->GetControls().m_pImgPassword->GetTexture(), nullptr);
}

TEST_F(DlgVerifyCodeTest, AWindowDestroyedMidDownloadWaitsForItsThread)
{
    // The reply is held back longer than the 15 seconds allowed below, so a window that waited out
    // the transfer would fail.
    Serve([this](const std::string&) { return FixtureReply{200, m_Png, "", 20000}; });
    Require(0, 1);
    // Makes sure the window really goes during the transfer and not before or after it.
    ASSERT_TRUE(m_pCode->IsFetchRunning());
    const auto start = std::chrono::steady_clock::now();
    GetWindowManager()->FindScreen(kScreenLogin)->RemoveWindow(m_pCode, true);
    // The window is destroyed by now, so the pointer is cleared to keep it from being used again.
    m_pCode = nullptr;
    // The transfer was cut short, not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

// --- the picture choice ---------------------------------------------------------------

class DlgVerifyPicTest : public DlgVerifyTest {
protected:
    void SetUp() override
    {
        DlgVerifyTest::SetUp();
        m_pPic = LoadWorld<DlgVerifyPic>("DlgVrfyPic.xml");
        ASSERT_NE(m_pPic, nullptr);
        ClearSent();
    }
    // The question reply and a picture for every answer; answers named in
    // m_Failing get a page that is no image.
    void ServeQuestion(std::string reply)
    {
        Serve([this, reply](const std::string& request) {
            const std::string path = PathOf(request);
            if (path.rfind("/imageCreate.php", 0) == 0)
                return FixtureReply{200, reply};
            std::lock_guard<std::mutex> guard(m_Lock);
            // Compares the end of the path: "o=dog" matches "/imageGet.php?c=77&o=dog". The size
            // check comes first, since the subtraction would wrap for a path shorter than the
            // name.
            for (const std::string& failing : m_Failing)
                if (path.size() >= failing.size() && path.compare(path.size() - failing.size(), failing.size(),
                                                                  failing) == 0)
                    return FixtureReply{404, "missing"};
            return FixtureReply{200, m_Png};
        });
    }
    size_t QuestionRequests() const
    {
        size_t count = 0;
        for (const std::string& path : Paths())
            count += path.rfind("/imageCreate.php", 0) == 0;
        return count;
    }
    // A picture counts as shown when it has the answer property at all. The value does not matter,
    // because a row without an answer gives a picture whose answer is empty.
    std::vector<CHUDImage*> Shown() const
    {
        std::vector<CHUDImage*> shown;
        for (CHUDImage* picture : m_pPic->GetPictures())
            if (picture->GetProperties().Find(DlgVerifyPic::kAnswerProperty))
                shown.push_back(picture);
        return shown;
    }
    static std::string AnswerOf(CHUDImage* picture)
    {
        std::string answer;
        picture->GetProperties().GetString(DlgVerifyPic::kAnswerProperty, answer);
        return answer;
    }

    DlgVerifyPic* m_pPic = nullptr;
    // Guards m_Failing, which the server's handler reads while a test may be changing it.
    std::mutex m_Lock;
    std::vector<std::string> m_Failing;
};

TEST_F(DlgVerifyPicTest, TheLayoutHoldsEveryControl)
{
    EXPECT_EQ(g_pDlgVerifyPic, m_pPic);
    EXPECT_EQ(m_pPic->GetPictures().size(), 3u);
    // The mark sets the geometry: its height is the side of the square pictures and, in the circle
    // test, its width is the radius.
    EXPECT_EQ(m_pPic->GetPictureSize(), m_pPic->GetControls().m_pBnk->GetSize().height);
    const struct {
        const char* control;
        const char* member;
    } cases[] = {
        {"DlgVrfyPic_Img", "m_ui.m_pImg"},           {"DlgVrfyPic_Img1", "m_ui.m_pImg1"},
        {"DlgVrfyPic_Img2", "m_ui.m_pImg2"},         {"DlgVrfyPic_LblHint", "m_ui.m_pLblHint"},
        {"DlgVrfyPic_LblError", "m_ui.m_pLblError"}, {"DlgVrfyPic_Bnk", "m_ui.m_pBnk"},
        {"DlgVrfyPic_LblTimer", "m_ui.m_pLblTimer"}, {"DlgVrfyPic_BtnRefresh", "m_ui.m_pBtnRefresh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgVrfyPic.xml", c.control));
        EXPECT_EQ(LoadWorld<DlgVerifyPic>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgVerifyPic, Line "));
        // The failed window went; the first stays the instance.
        EXPECT_EQ(g_pDlgVerifyPic, m_pPic);
    }
}

TEST_F(DlgVerifyPicTest, FourAnswersStandNinetyDegreesApart)
{
    // The third answer mixes what an address cannot carry as it is: a space, an ampersand (written
    // as an XML entity), a slash and the UTF-8 bytes of U+732B. The last row has no answer
    // attribute and still counts as an answer, an empty one.
    ServeQuestion("<query question=\"Which one is \xe7\x8c\xab?\"><row answer=\"cat\"/><row answer=\"dog\"/>"
                  "<row answer=\"a b&amp;c/\xe7\x8c\xab\"/><row/></query>");
    Require(1, 42, 30, 0);
    EXPECT_TRUE(m_pPic->IsVisible());
    // Refresh stays off while the downloads run and comes on once they are over.
    EXPECT_FALSE(m_pPic->GetControls().m_pBtnRefresh->IsEnable());
    Settle(m_pPic);
    EXPECT_TRUE(m_pPic->GetControls().m_pBtnRefresh->IsEnable());
    EXPECT_EQ(m_pPic->GetControls().m_pLblHint->GetCaption(), u"Which one is \u732b?");

    // The three layout pictures and one made for the fourth answer.
    ASSERT_EQ(m_pPic->GetPictures().size(), 4u);
    CHUDImage* made = m_pPic->GetPictures()[3];
    EXPECT_EQ(made->GetSize().width, m_pPic->GetPictureSize());
    EXPECT_EQ(made->GetSize().height, m_pPic->GetPictureSize());
    // A multiset, so the answers may stand on the pictures in any order while a double or a lost
    // one still shows.
    std::multiset<std::string> answers;
    for (CHUDImage* picture : Shown()) {
        answers.insert(AnswerOf(picture));
        EXPECT_NE(picture->GetTexture(), nullptr);
    }
    EXPECT_EQ(answers, (std::multiset<std::string>{"cat", "dog", "a b&c/\xe7\x8c\xab", ""}));

    // Each k-th shown picture on the circle round the mark at 2 pi k / 4
    // plus the rotation.
    const std::vector<CHUDImage*> shown = Shown();
    ASSERT_EQ(shown.size(), 4u);
    const HUD_POSITION centre = m_pPic->GetControls().m_pBnk->GetPos();
    const double radius = m_pPic->GetControls().m_pBnk->GetSize().width;
    for (size_t k = 0; k < shown.size(); ++k) {
        SCOPED_TRACE(k);
        // acos(-1) is pi. With no rotation, k = 1 gives pi / 2 and stands at (centre.x, centre.y +
        // radius), a quarter turn on from k = 0.
        const double angle = 2.0 * std::acos(-1.0) * double(k) / 4.0 + double(m_pPic->GetRotation());
        // The cast cuts off the fraction, so the expected value has to be computed and cut in the
        // same way.
        EXPECT_EQ(shown[k]->GetPos().x, int32_t(centre.x + radius * std::cos(angle)));
        EXPECT_EQ(shown[k]->GetPos().y, int32_t(centre.y + radius * std::sin(angle)));
        const double dx = shown[k]->GetPos().x - centre.x, dy = shown[k]->GetPos().y - centre.y;
        // Cutting the fractions moves each coordinate by less than 1, so the distance is off by
        // less than the square root of 2, about 1.41, which 1.5 allows for.
        EXPECT_NEAR(std::hypot(dx, dy), radius, 1.5);
    }

    // The addresses: the question by id, each answer percent-encoded under
    // word 1 of the player's record.
    std::multiset<std::string> paths;
    for (const std::string& path : Paths())
        paths.insert(path);
    // One question and four pictures make five requests. The ampersand has to go out as %26, since
    // a bare one would end the o parameter and lose the rest of the answer.
    EXPECT_EQ(paths, (std::multiset<std::string>{"/imageCreate.php?c=42", "/imageGet.php?c=77&o=cat",
                                                 "/imageGet.php?c=77&o=dog",
                                                 "/imageGet.php?c=77&o=a%20b%26c%2F%E7%8C%AB",
                                                 "/imageGet.php?c=77&o="}));
}

TEST_F(DlgVerifyPicTest, AClickAnswersWithThePicturesText)
{
    // Two answers for three layout pictures, which leaves the third without one for the last
    // check.
    ServeQuestion("<query question=\"q\"><row answer=\"cat\"/><row answer=\"dog\"/></query>");
    Require(1, 1);
    Settle(m_pPic);
    for (CHUDImage* picture : Shown()) {
        // Cleared before each click, so the comparison sees the answer of this picture alone.
        ClearSent();
        picture->Click();
        EXPECT_EQ(Answers(), (std::vector<std::string>{AnswerOf(picture)}));
    }
    // A picture without an answer sends nothing.
    ClearSent();
    m_pPic->GetPictures()[2]->Click();
    EXPECT_TRUE(Answers().empty());
}

TEST_F(DlgVerifyPicTest, AFailedQuestionIsAskedAgainAtMostSixTimes)
{
    // Four ways to fail: no text at all, a tag left open, a wrong root element, and a query
    // without its question attribute.
    const char* replies[] = {"", "<query", "<other question=\"q\"><row answer=\"a\"/></other>",
                             "<query><row answer=\"a\"/></query>"};
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        ServeQuestion(reply);
        Require(1, 8);
        Settle(m_pPic);
        // One asking and six retries make 7 requests, while the retry count holds only the 6. Each
        // pass expects the same numbers, so a new require has to start the count again.
        EXPECT_EQ(QuestionRequests(), 7u);
        EXPECT_EQ(m_pPic->GetRetryCount(), 6);
        EXPECT_EQ(Paths().back(), "/imageCreate.php?c=8");
        EXPECT_TRUE(Shown().empty());
        // Refresh fetches missing pictures, and without a question there are none to fetch, so the
        // button stays off.
        EXPECT_FALSE(m_pPic->GetControls().m_pBtnRefresh->IsEnable());
    }
}

// A question nested deeper than the parser's stack can take, however the
// nesting is disguised, fails like a broken one: asked again (the asking
// again gets a broken reply), no pictures.
TEST_F(DlgVerifyPicTest, ADeeplyNestedQuestionFailsLikeABrokenOne)
{
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments("<query question=\"q\">")) {
        SCOPED_TRACE(deep.name);
        // True for the first request only: exchange returns the old value and stores false in one
        // step. The flag is shared through a pointer because an atomic cannot be copied, and the
        // lambda would then not be copyable either.
        auto first = std::make_shared<std::atomic<bool>>(true);
        Serve([first, &deep](const std::string&) {
            return FixtureReply{200, first->exchange(false) ? deep.text : std::string("<query")};
        });
        Require(1, 8);
        Settle(m_pPic);
        // The deep reply uses up the first asking, and the six retries all get the broken text, so
        // the count reaches its limit just as for a plain broken question.
        EXPECT_EQ(m_pPic->GetRetryCount(), 6);
        EXPECT_TRUE(Shown().empty());
    }
}

TEST_F(DlgVerifyPicTest, TheQuestionReplyIsRead)
{
    // An empty question attribute is accepted but a missing one is not. Elements other than row
    // are skipped and a row without an answer counts, so the sixth case gives 2 answers.
    const struct {
        const char* text;
        bool ok;
        const char* question;
        size_t answers;
    } cases[] = {
        {"", false, "", 0},
        {"<query question=\"q\"", false, "", 0},
        {"<row answer=\"a\"/>", false, "", 0},
        {"<query><row answer=\"a\"/></query>", false, "", 0},
        {"<query question=\"\"/>", true, "", 0},
        {"<query question=\"q\"><row answer=\"a\"/><other/><row/></query>", true, "q", 2},
        {"<?xml version=\"1.0\"?><query question=\"x\"><row answer=\"1\"/></query>", true, "x", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DlgVerifyPic::Question question;
        EXPECT_EQ(DlgVerifyPic::ParseQuestion(c.text, question), c.ok);
        // After a failed parse the contents of question are left unchecked; a caller should look
        // only at the result.
        if (c.ok) {
            EXPECT_EQ(question.text, c.question);
            EXPECT_EQ(question.answers.size(), c.answers);
        }
    }
}

TEST_F(DlgVerifyPicTest, AFailedPictureComesWithTheRefreshButton)
{
    // Set before the server starts, so no request can be running yet and the lock is not needed
    // here.
    m_Failing = {"o=dog"};
    ServeQuestion("<query question=\"q\"><row answer=\"cat\"/><row answer=\"dog\"/></query>");
    Require(1, 1);
    Settle(m_pPic);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(AnswerOf(Shown()[0]), "cat");
    {
        // The braces release the lock before the refresh. Held any longer, it would block the
        // handler while Settle waits for that same handler's reply, and neither would go on.
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Failing.clear();
    }
    m_pPic->GetControls().m_pBtnRefresh->Click();
    Settle(m_pPic);
    ASSERT_EQ(Shown().size(), 2u);
    // Only the missing picture was fetched again.
    size_t dogs = 0, cats = 0;
    for (const std::string& path : Paths()) {
        dogs += path == "/imageGet.php?c=77&o=dog";
        cats += path == "/imageGet.php?c=77&o=cat";
    }
    // The dog was asked for twice, once failing and once after the refresh; the cat's picture was
    // kept.
    EXPECT_EQ(dogs, 2u);
    EXPECT_EQ(cats, 1u);
}

TEST_F(DlgVerifyPicTest, KindAndStyleChooseWhatARequireDoes)
{
    ServeQuestion("<query question=\"q\"/>");
    // Kind 0 belongs to the typed code window, so this one neither opens nor asks for a question.
    Require(0, 1);
    EXPECT_FALSE(m_pPic->IsVisible());
    EXPECT_FALSE(m_pPic->IsQuestionRunning());
    const struct {
        uint32_t style;
        bool shown;
    } cases[] = {{0, true}, {3, false}, {4, false}, {7, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Require(1, 2, 30, c.style);
        EXPECT_EQ(m_pPic->GetControls().m_pLblError->IsVisible(), c.shown);
        EXPECT_EQ(m_pPic->GetVerifyId(), 2u);
        // Lets the downloads end, so that the next require starts with none running.
        Settle(m_pPic);
    }
}

// Closed by the verdict while its downloads run, the window's hidden frames
// still collect the question and the pictures; then it is left out of them.
TEST_F(DlgVerifyPicTest, DownloadsThatEndAfterTheVerdictAreCollectedWhileHidden)
{
    ServeQuestion("<query question=\"q\"><row answer=\"cat\"/><row answer=\"dog\"/></query>");
    EXPECT_EQ(HiddenVisitsOf(m_pPic), 0u);
    Require(1, 1);
    // The verdict has to come while the question is on its way, or nothing would be left to
    // collect while hidden.
    ASSERT_TRUE(m_pPic->IsQuestionRunning());
    Result(1, 0);
    ASSERT_FALSE(m_pPic->IsVisible());
    // Runs real frames instead of Settle, which would collect directly and bypass the visits to
    // hidden windows. 1000 rounds of 5 ms give the downloads at least 5 seconds.
    for (int i = 0; i < 1000 && (m_pPic->IsQuestionRunning() || m_pPic->RunningPictureDownloads() > 0); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m_pBed->Frame();
    }
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(HiddenVisitsOf(m_pPic), 0u);
}

TEST_F(DlgVerifyPicTest, TheVerdictAndALogout)
{
    ServeQuestion("<query question=\"q\"><row answer=\"cat\"/></query>");
    // Result 0 closes the window, but only under kind 1: the same result under kind 0 leaves it
    // open. Result 5 has no line and changes nothing.
    const struct {
        uint32_t kind;
        uint32_t result;
        bool visible;
        const char* key; // null: the line keeps its text
    } cases[] = {{1, 1, true, "IDS_DLGVRFYPIC_ERROR"}, {1, 2, true, "IDS_DLGVRFYPIC_TIMEOUT"},
                 {1, 5, true, nullptr},                  {0, 0, true, nullptr},
                 {1, 0, false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // Shown again in each pass, so the visibility checked below depends on that pass's result
        // alone.
        m_pPic->Show(true);
        m_pPic->GetControls().m_pLblError->SetCaption(u"before");
        Result(c.kind, c.result);
        EXPECT_EQ(m_pPic->IsVisible(), c.visible);
        EXPECT_EQ(m_pPic->GetControls().m_pLblError->GetCaption(), c.key ? Text(c.key) : u"before");
    }
    // Opens the window again after result 0 closed it, with one picture in place for the logout to
    // take away.
    Require(1, 1);
    Settle(m_pPic);
    ASSERT_EQ(Shown().size(), 1u);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pPic->IsVisible());
    // The logout removes the answer property as well as the texture, so a later click on the
    // picture has nothing to send.
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(m_pPic->GetPictures()[0]->GetTexture(), nullptr);
}

// The window destroyed while the question, or once it came the pictures,
// are on their way: the transfers are cut short and joined.
TEST_F(DlgVerifyPicTest, AWindowDestroyedMidQuestionWaitsForItsThread)
{
    Serve([](const std::string&) { return FixtureReply{200, "<query question=\"q\"/>", "", 20000}; });
    Require(1, 1);
    ASSERT_TRUE(m_pPic->IsQuestionRunning());
    const auto start = std::chrono::steady_clock::now();
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pPic, true);
    m_pPic = nullptr;
    // The destroyed window has cleared the global pointer, so nobody can reach it there any more.
    EXPECT_EQ(g_pDlgVerifyPic, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST_F(DlgVerifyPicTest, AWindowDestroyedMidPicturesWaitsForItsThreads)
{
    // The question comes at once and only the pictures are held back, so the window is destroyed
    // in the second stage of its downloads.
    Serve([this](const std::string& request) {
        if (PathOf(request).rfind("/imageCreate.php", 0) == 0)
            return FixtureReply{200, "<query question=\"q\"><row answer=\"a\"/><row answer=\"b\"/></query>"};
        return FixtureReply{200, m_Png, "", 20000};
    });
    Require(1, 1);
    // The wait ends the question's transfer, and collecting it starts one download for each of the
    // two answers.
    m_pPic->WaitForDownloads();
    m_pPic->CollectDownloads();
    ASSERT_EQ(m_pPic->RunningPictureDownloads(), 2);
    const auto start = std::chrono::steady_clock::now();
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pPic, true);
    m_pPic = nullptr;
    EXPECT_EQ(g_pDlgVerifyPic, nullptr);
    // Both transfers have to be cut short: waiting out even one of them would go past the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

} // namespace
