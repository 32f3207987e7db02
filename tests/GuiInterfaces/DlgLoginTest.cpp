// The login window on the window test bed: its layout, the input rules, the
// login request on the wire, the failure texts and the saved account.
#include "GuiTestSupport.h"
#include "FreedSecretWatch.h"

#include <fstream>
#include <sstream>

#include "ClientInterfaces.h"
#include "DlgLogin.h"
#include "DlgServerList.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDEditBox.h"
#include "HUDFactoryMgr.h"
#include "HUDMessage.h"
#include "InlMsg.h"
#include "MessageRef.h"
#include "iltclient.h"

namespace {

std::string ReadDataFile(const char* relative)
{
    std::ifstream file(std::string(KYV_DATA_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class DlgLoginTest : public guitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        g_pLTClient = m_pBed->Engine().GetClient();
        g_pLTCommon = m_pBed->Engine().GetCommon();
        m_pBed->Engine().ClearRecordedMessages();
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/DlgLogin.xml", ReadDataFile("HUD/DlgLogin.xml"));
    }
    void TearDown() override
    {
        m_pLogin.reset();
        m_pList.reset();
        g_pLTClient = nullptr;
        g_pLTCommon = nullptr;
        GuiTest::TearDown();
    }
    DlgLogin& Login()
    {
        m_pLogin = std::make_unique<DlgLogin>(nullptr, 30110, HUD_RECT());
        EXPECT_TRUE(GetFactoryMgr()->LoadDialogLayout(m_pLogin.get(), "DlgLogin.xml"));
        return *m_pLogin;
    }
    // A server list whose selected row is the server 10.0.0.7:9001.
    void ChooseServer()
    {
        m_pBed->WriteFile("HUD/DlgServerList.xml", ReadDataFile("HUD/DlgServerList.xml"));
        m_pList = std::make_unique<DlgServerList>(nullptr, 30100, HUD_RECT());
        ASSERT_TRUE(GetFactoryMgr()->LoadDialogLayout(m_pList.get(), "DlgServerList.xml"));
        ASSERT_EQ(m_pList->ParseServerList(
                      "<ServerList><ServerInfo id=\"7\" name=\"A\" ip=\"10.0.0.7\" port=\"9001\"/></ServerList>"),
                  1);
        m_pList->FillList();
    }
    // Types into the box as the player does (the character filter applies).
    static void Type(CHUDEditBox* box, const std::u16string& text)
    {
        for (char16_t c : text) {
            CHUDKeyMessage key(0, c);
            box->OnChar(&key);
        }
    }
    std::vector<CRecordedMessage> Requests() const
    {
        std::vector<CRecordedMessage> sent;
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages())
            if (m.m_Route == EMessageRoute::ToServer)
                sent.push_back(m);
        return sent;
    }
    std::unique_ptr<DlgLogin> m_pLogin;
    std::unique_ptr<DlgServerList> m_pList;
};

TEST_F(DlgLoginTest, TheLayoutBindsEveryControl)
{
    DlgLogin& login = Login();
    EXPECT_TRUE(login.IsLoaded());
    ASSERT_NE(login.GetAccountBox(), nullptr);
    ASSERT_NE(login.GetPasswordBox(), nullptr);
    EXPECT_EQ(DlgLogin::Instance(), &login);

    // Without the save box the window does not initialise, and says which
    // control is missing.
    std::string layout = ReadDataFile("HUD/DlgLogin.xml");
    layout.replace(layout.find("DlgLogin_SaveAccount"), 20, "DlgLogin_SaveXxxxxxx");
    m_pBed->WriteFile("HUD/DlgLogin.xml", layout);
    m_pLogin.reset();
    EXPECT_EQ(DlgLogin::Instance(), nullptr);
    DlgLogin broken(nullptr, 30110, HUD_RECT());
    EXPECT_FALSE(GetFactoryMgr()->LoadDialogLayout(&broken, "DlgLogin.xml"));
    bool logged = false;
    for (const std::string& line : m_pBed->Engine().GetConsoleLines())
        logged |= line.find("Load Control Failed m_ui.m_pChkSaveAccount, File DlgLogin, Line") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(DlgLoginTest, InputRulesAndLengths)
{
    EXPECT_TRUE(IsAccountChar(u'a'));
    EXPECT_TRUE(IsAccountChar(u'Z'));
    EXPECT_TRUE(IsAccountChar(u'_'));
    EXPECT_TRUE(IsAccountChar(u'7'));
    EXPECT_FALSE(IsAccountChar(u'-'));
    EXPECT_FALSE(IsAccountChar(u'\u00e9'));
    EXPECT_FALSE(IsPasswordChar(u' '));
    EXPECT_TRUE(IsPasswordChar(u'-'));

    struct Case {
        const char16_t* account;
        const char16_t* password;
        bool enabled;
    } cases[] = {
        {u"abc", u"secret", false},         {u"abcd", u"secret", true},  {u"abcd", u"secre", false},
        {u"abcd", u"secretsecretsecret12", true}, {u"abcd", u"secretsecretsecret123", false},
        {u"abcdefghijklmnopqrst", u"secret", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account, c.account + std::char_traits<char16_t>::length(c.account)));
        DlgLogin& login = Login();
        login.GetAccountBox()->SetMaxLength(-1);
        login.GetPasswordBox()->SetMaxLength(-1);
        Type(login.GetAccountBox(), c.account);
        Type(login.GetPasswordBox(), c.password);
        EXPECT_EQ(login.GetLoginButton()->IsEnable(), c.enabled);
        EXPECT_EQ(AreLoginLengthsValid(c.account, c.password), c.enabled);
    }

    DlgLogin& login = Login();
    Type(login.GetAccountBox(), u"a-b\u00e9c d_1");
    EXPECT_EQ(login.GetAccountBox()->GetText(), u"abcd_1");
    Type(login.GetPasswordBox(), u"pa ss-w");
    EXPECT_EQ(login.GetPasswordBox()->GetText(), u"pass-w");
}

TEST_F(DlgLoginTest, TheLoginRequestOnTheWire)
{
    DlgLogin::SendLoginRequest(LOGIN_TYPE_ACCOUNT, "10.0.0.7", "9001", "user", "pw");
    const std::vector<CRecordedMessage> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // 6, 8, type 0, then each text zero-terminated.
    const std::vector<uint8_t> bytes = {6,   0,   0,   0,   8,   0,   0,   0,   0,   0,   0,   0,   '1', '0',
                                        '.', '0', '.', '0', '.', '7', 0,   '9', '0', '0', '1', 0,   'u', 's',
                                        'e', 'r', 0,   'p', 'w', 0};
    EXPECT_EQ(sent[0].m_Data, bytes);
    EXPECT_EQ(sent[0].m_SizeBits, bytes.size() * 8);
    EXPECT_EQ(sent[0].m_Flags, 0u);
    EXPECT_EQ(m_pBed->Engine().GetLiveStringCount(), 0) << "every engine string is freed";
}

TEST_F(DlgLoginTest, TryLoginNeedsAServerAndValidTexts)
{
    DlgLogin& login = Login();
    Type(login.GetAccountBox(), u"player1");
    Type(login.GetPasswordBox(), u"Secret9");
    EXPECT_EQ(login.TryLogin(), 0) << "no server chosen";
    EXPECT_TRUE(Requests().empty());

    ChooseServer();
    EXPECT_EQ(login.TryLogin(), 1);
    const std::vector<CRecordedMessage> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    const std::string payload(sent[0].m_Data.begin() + 12, sent[0].m_Data.end());
    EXPECT_EQ(payload, std::string("10.0.0.7\0" "9001\0" "player1\0" "Secret9\0", 30));
    EXPECT_TRUE(login.GetPasswordBox()->GetText().empty());
    EXPECT_FALSE(login.GetLoginButton()->IsEnable());
    EXPECT_EQ(login.TryLogin(), 0) << "the password box is empty now";
}

// The login request's texts travel in engine strings; the window wipes
// them before they go back, so the password is in none of the memory
// returned on the way (a short password keeps its other copies inside
// their strings).
TEST_F(DlgLoginTest, TheEngineStringsOfTheLoginRequestAreWiped)
{
    const std::string password = "Qm-8142";
    DlgLogin& login = Login();
    ChooseServer();
    Type(login.GetAccountBox(), u"player1");
    Type(login.GetPasswordBox(), std::u16string(password.begin(), password.end()));
    {
        CFreedSecretWatch watch(password);
        EXPECT_EQ(login.TryLogin(), 1);
        EXPECT_GT(watch.BlocksFreed(), 0u);
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }
    const std::vector<CRecordedMessage> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    const std::string payload(sent[0].m_Data.begin(), sent[0].m_Data.end());
    EXPECT_NE(payload.find(password + '\0'), std::string::npos);
    EXPECT_EQ(m_pBed->Engine().GetLiveStringCount(), 0);
}

// A longer password is turned into the ANSI code page through a wide and a
// narrow copy of its own: both are wiped before they go back to the heap.
TEST_F(DlgLoginTest, ALongPasswordLeavesNoCopyBehindTheLoginRequest)
{
    const std::string password = "Quill-Marsh-8142-Ln"; // 19 of the box's 20
    const std::u16string wide(password.begin(), password.end());
    DlgLogin& login = Login();
    ChooseServer();
    Type(login.GetAccountBox(), u"player1");
    Type(login.GetPasswordBox(), wide);
    {
        CFreedSecretWatch narrowCopies(password);
        CFreedSecretWatch wideCopies(
            std::string_view(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t)));
        EXPECT_EQ(login.TryLogin(), 1);
        EXPECT_EQ(narrowCopies.BlocksHoldingTheSecret(), 0u);
        EXPECT_EQ(wideCopies.BlocksHoldingTheSecret(), 0u);
    }
    ASSERT_EQ(Requests().size(), 1u);
}

TEST_F(DlgLoginTest, AuthFailureTexts)
{
    m_pBed->WriteFile("HUD/LoginStrings.xml",
                      "<StringTable><String id=\"IDS_AUTH_RESULT_SESSION_ALREADY_ACTIVITY\" data=\"wait %d\"/>"
                      "<String id=\"IDS_DLG_LOGIN_AUTH_RESULT_WRONGACCOUNT_PASSWORD\" data=\"wrong\"/>"
                      "<String id=\"IDS_DLG_LOGIN_AUTH_RESULT_UNKNOWN\" data=\"?\"/></StringTable>");
    LoadStringTable("HUD\\LoginStrings.xml");
    struct Case {
        int32_t code;
        const char* key;
        const char16_t* text;
    } cases[] = {
        {31, "IDS_AUTH_RESULT_SESSION_ALREADY_ACTIVITY", u"wait 5"},
        {29, nullptr, u""},
        {3, "IDS_DLG_LOGIN_AUTH_RESULT_WRONGACCOUNT_PASSWORD", u"wrong"},
        {4, "IDS_DLG_LOGIN_AUTH_RESULT_WRONGACCOUNT_PASSWORD", u"wrong"},
        {33, "IDS_DLG_LOGIN_AUTH_RESULT_UNKNOWN", u"?"},
        {0, nullptr, u""},
        {10, nullptr, u""},
        {16, nullptr, u""},
        {34, nullptr, u""},
        {30, "IDS_DLG_LOGIN_RESULT_WALLOW", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const char* key = GetAuthFailureTextKey(c.code);
        EXPECT_EQ(key ? std::string(key) : "", c.key ? std::string(c.key) : "");
        EXPECT_EQ(GetAuthFailureText(c.code, 5), c.text);
    }
}

TEST_F(DlgLoginTest, LogoutRequestsAndNotice)
{
    SendReturnToLogin();
    DisconnectFromServer();
    PostPlayerLogout();
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages()) {
        seen.push_back({m.GetGroup(), m.GetEventId()});
        EXPECT_EQ(m.m_SizeBits, 64u);
    }
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {6, INLMSG_RETURN_TO_LOGIN}, {6, INLMSG_DISCONNECT_FROM_SERVER}};
    EXPECT_EQ(seen, expected) << "the self notice needs the server interface, which this bed does not bind";
}

} // namespace
