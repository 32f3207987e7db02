// The partner and token sign-on windows on the login windows' bed, with the
// partner libraries' stand-ins loaded from beside the program: the ticket the
// partner hands back, posted to the client itself (also from the partner's
// thread) and turned into the login request field by field; the light
// sign-on; the failures and the way back to the server list; the token
// login, its failure texts and its fresh tokens; the logo window.
#include "LoginWindowTestSupport.h"
#include "FreedSecretWatch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DlgLogo.h"
#include "DlgOdunaLogin.h"
#include "DlgPellixLogin.h"
#include "DlgServerList.h"
#include "HUDPicture.h"
#include "InlMsg.h"
#include "PartnerLogin.h"
#include "PartnerSignOn.h"
#include "PartnerSignOnTestModule.h"
#include "kyvwin.h"

namespace partner_sign_on_test {

using logintest::CFields;
using logintest::LoginWindowTest;

// Base64 as the login server reads it (standard alphabet, "=" padding).
std::string Base64(const uint8_t* bytes, size_t length)
{
    // Six bits of input index this table, so the order of its 64 characters is the encoding
    // itself.
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < length; i += 3) {
        // Packs up to three bytes into 24 bits, first byte highest, with zero for bytes past the
        // end. A single byte 0x4D gives 0x4D0000, whose upper two six-bit groups are 19 and 16, so
        // the output is "TQ==".
        const uint32_t group = uint32_t(bytes[i]) << 16 | (i + 1 < length ? uint32_t(bytes[i + 1]) << 8 : 0) |
                               (i + 2 < length ? uint32_t(bytes[i + 2]) : 0);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        // The last two characters depend on bytes that may not exist, and "=" marks each absent
        // one. That keeps the output a multiple of four: 100 bytes make 34 groups and 136
        // characters, the last group ending in "==".
        out += i + 1 < length ? kAlphabet[(group >> 6) & 63] : '=';
        out += i + 2 < length ? kAlphabet[group & 63] : '=';
    }
    return out;
}

std::string ToUtf8(const std::u16string& text)
{
    // Each UTF-16 unit is narrowed to one char, which keeps ASCII text as it is. The result is
    // only used in a failure message.
    return std::string(text.begin(), text.end());
}

// The text up to its NUL.
std::string ReadText(CFields& read)
{
    std::string text;
    // The NUL is consumed along with the text, so the next read starts at the following field.
    // With fewer than 8 bits left the loop ends too, which returns an unterminated text instead of
    // reading past the message.
    while (read.Remaining() >= 8) {
        const char c = char(read.Bits(8));
        if (!c)
            break;
        text += c;
    }
    return text;
}

// One login request as LoginRequests() decodes it. The members stand in the order in which they
// travel: a 32-bit type, then four NUL-ended texts.
struct LoginRequest {
    uint32_t type = 0;
    std::string ip, port, account, password;
};

// Counts references without owning memory: FakeDevice holds the chain by value, so Release() never
// deletes. The count starts at 0, not 1, so it reads 0 again once a caller has given back what
// GetSwapChain() handed out.
class FakeSwapChain final : public IDirect3DSwapChain9 {
public:
    ULONG Release() override { return ULONG(--m_nRefs); }
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) override
    {
        *parameters = m_Parameters;
        return D3D_OK;
    }
    D3DPRESENT_PARAMETERS m_Parameters{};
    int m_nRefs = 0;
};

// A device with exactly one swap chain, which a test can take away through m_bNoChain. The fixture
// owns it, so its Release() only reports a constant count.
class FakeDevice final : public IDirect3DDevice9 {
public:
    ULONG Release() override { return 1; }
    HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9** swapChain) override
    {
        // A refusal leaves both the caller's pointer and the reference count untouched, so a
        // failed call owes no Release().
        if (index != 0 || m_bNoChain)
            return D3DERR_INVALIDCALL;
        // As COM requires, the returned pointer carries a reference that the caller must release.
        // Without this step a correct caller would drive the count to -1.
        ++m_Chain.m_nRefs;
        *swapChain = &m_Chain;
        return D3D_OK;
    }
    FakeSwapChain m_Chain;
    bool m_bNoChain = false;
};

// The tests only pass this handle along and compare it; no window is created for it here.
HWND const kGameWindow = reinterpret_cast<HWND>(uintptr_t(0x5150));

// Fixture for both sign-on windows. The fake libraries are loaded by the test and also by the code
// under test, and because a process maps a module once, both sides see the same state. A typical
// run picks the server, shows the window, lets a fake library answer through its function pointer,
// passes the posted message on with DeliverPosted() and reads the outcome with LoginRequests().
class PartnerSignOnTest : public LoginWindowTest {
protected:
    void SetUp() override
    {
        LoginWindowTest::SetUp();
        for (const char* layout : {"DlgLogo.xml", "DlgOdunaLogin.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_pPartner = OpenStandIn("qothLogin.dll");
        m_pLite = OpenStandIn("QothLoginLite.dll");
        ASSERT_TRUE(m_pPartner && m_pLite) << "the stand-ins sit beside the program, in " << GetPartnerLibraryFolder();
        // Recognisable values for the parameters: the width is looked for again in what the
        // partner library received.
        m_Device.m_Chain.m_Parameters.BackBufferWidth = 1024;
        m_Device.m_Chain.m_Parameters.BackBufferHeight = 768;
        m_pBed->Engine().SetEngineObject("d3ddevice", &m_Device);
        m_pBed->Engine().SetEngineObject("hwnd", kGameWindow);
        // The message box record is shared by the whole process, so boxes from an earlier test
        // would otherwise be counted in this one.
        KyvResetMessageBoxRecord();
    }
    void TearDown() override
    {
        // The command line is a singleton that outlives the fixture. Left filled, a "-g" or
        // "-token" argument would steer the next test.
        CCommandLine::GetInstance().Set(0, nullptr);
        // The base class has to finish first: the checks below look at globals that are cleared
        // when the windows end. The test's own library references go after that, so the fake state
        // stays mapped while windows shut down.
        LoginWindowTest::TearDown();
        EXPECT_EQ(g_pQothLoginInterfaceTable, nullptr) << "the partner window's end unloads the library";
        EXPECT_EQ(g_pDlgPellixLogin, nullptr);
        for (HMODULE module : m_Modules)
            FreeLibrary(module);
        UnloadLightSignOn();
    }

    // The stand-in's state, cleared; the test holds its own reference.
    FakePartnerState* OpenStandIn(const char* file)
    {
        const std::string path = std::string(GetPartnerLibraryFolder()) + "/" + file;
        // With this flag Windows looks for the library's own dependencies beside the library, not
        // beside the program. Loading a module that is already loaded just raises its reference
        // count.
        HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!module)
            return nullptr;
        // Recorded before the entry points are looked up, so that TearDown() frees the module even
        // if one of them is absent.
        m_Modules.push_back(module);
        auto getState = reinterpret_cast<FakePartnerGetStateFn>(GetProcAddress(module, "FakePartnerGetState"));
        auto answer = reinterpret_cast<FakePartnerAnswerFn>(GetProcAddress(module, "FakePartnerAnswer"));
        if (!getState || !answer)
            return nullptr;
        (std::string(file) == "qothLogin.dll" ? m_pfnPartnerAnswer : m_pfnLiteAnswer) = answer;
        *getState() = FakePartnerState();
        // The pointer leads into the library's own data and is valid only while the module stays
        // loaded, which the reference in m_Modules ensures until TearDown().
        return getState();
    }

    // The window ends inside this call, so a test can check the effects of its destruction
    // straight afterwards.
    static void Destroy(CHUDWindow* window)
    {
        GetWindowManager()->FindScreen(kScreenLogin)->RemoveWindow(window, true);
    }
    // Makes the list's single entry the chosen server: id 7 is what the partner's window must
    // receive, and the address and port must reappear in the login request. A failed ASSERT leaves
    // only this helper, not the calling test.
    void ChooseServer7()
    {
        m_pList = Load<DlgServerList>("DlgServerList.xml");
        ASSERT_TRUE(m_pList);
        ASSERT_EQ(m_pList->ParseServerList(
                      "<ServerList><ServerInfo id=\"7\" name=\"A\" ip=\"10.0.0.7\" port=\"9001\"/></ServerList>"),
                  1);
        m_pList->FillList();
    }
    void SetCommandLine(std::vector<const char*> args)
    {
        // The arguments are taken by value because the program name has to go in front of them,
        // where argv[0] belongs. An empty list therefore still gives an argument count of 1.
        args.insert(args.begin(), "game");
        CCommandLine::GetInstance().Set(int(args.size()), args.data());
    }
    DlgPellixLogin* PartnerWindow()
    {
        // The logo is loaded as well because showing and hiding the partner window does the same
        // to it. ASSERT cannot be used in a function that returns a value, so callers check the
        // result for null themselves.
        m_pLogo = Load<DlgLogo>("DlgLogo.xml");
        auto* window = Load<DlgPellixLogin>("DlgLogin.xml");
        EXPECT_TRUE(m_pLogo && window);
        return window;
    }

    // What went to the client itself since the last clear, delivered as the
    // engine delivers it; the posted messages are returned.
    std::vector<CRecordedMessage> DeliverPosted()
    {
        // The messages are copied out and the record is cleared before anything is dispatched.
        // Whatever is recorded afterwards was therefore sent by the handlers, which is what
        // LoginRequests() and ExpectBackToServerList() rely on.
        const std::vector<CRecordedMessage> posted = Sent(EMessageRoute::ToClient, 7);
        m_pBed->Engine().ClearRecordedMessages();
        for (const CRecordedMessage& m : posted) {
            IMessageWriter* writer = nullptr;
            EXPECT_EQ(m_pBed->Engine().GetCommon()->CreateMessage(&writer), LT_OK);
            // The writer and the reader are counted by hand: each AddRef() here is matched by a
            // Release() after the dispatch.
            writer->AddRef();
            writer->WriteData(m.m_Data.data(), m.m_SizeBits);
            IMessageReader* reader = writer->CreateReader();
            reader->AddRef();
            // Skips the leading message id, and the next read takes the event id, so the handler
            // starts at the payload. Of a 1072-bit ticket message, 1008 bits are left for it.
            reader->ReadBits(32);
            const uint32_t eventId = reader->ReadBits(32);
            Datalayer::GetInstance()->Dispatch(eventId, reader);
            reader->Release();
            writer->Release();
        }
        return posted;
    }
    std::vector<LoginRequest> LoginRequests() const
    {
        std::vector<LoginRequest> requests;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            CFields read(m);
            // The first word is the message id 6, already selected by Sent(). The second tells
            // login requests from the other events sent under that id.
            read.U32();
            if (read.U32() != INLMSG_CONNECT_TO_SERVER)
                continue;
            LoginRequest request;
            request.type = read.U32();
            request.ip = ReadText(read);
            request.port = ReadText(read);
            request.account = ReadText(read);
            request.password = ReadText(read);
            // Nothing may follow the password, so an extra or longer field fails here even when
            // the earlier ones read correctly.
            EXPECT_EQ(read.Remaining(), 0u);
            requests.push_back(request);
        }
        return requests;
    }
    // The server list shows and this went to the server: back to the list.
    void ExpectBackToServerList(CHUDWindow* window)
    {
        // The disconnect must have been sent exactly once since the record was last cleared.
        // Callers therefore clear it, directly or through DeliverPosted(), just before the step
        // they examine.
        EXPECT_FALSE(window->IsVisible());
        EXPECT_TRUE(m_pList->IsVisible());
        const std::vector<uint32_t> ids = RequestIds();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), uint32_t(INLMSG_DISCONNECT_FROM_SERVER)), 1);
    }

    // Both state pointers lead into the fake libraries' data. They stay null if a library did not
    // load, and must not be used once TearDown() has freed the modules.
    FakePartnerState* m_pPartner = nullptr;
    FakePartnerState* m_pLite = nullptr;
    // Calling one of these makes the matching library answer the client with the given data and
    // code.
    FakePartnerAnswerFn m_pfnPartnerAnswer = nullptr;
    FakePartnerAnswerFn m_pfnLiteAnswer = nullptr;
    std::vector<HMODULE> m_Modules;
    // The engine is given the address of this member, so it has to live as long as the windows
    // that look the device up.
    FakeDevice m_Device;
    // The window manager owns the list and the logo; these pointers only observe them.
    DlgServerList* m_pList = nullptr;
    DlgLogo* m_pLogo = nullptr;
};

// Follows one window through its whole life: loaded, shown, hidden, shown again and destroyed. The
// fake library's counters are never reset on the way, so each expected count is a total since
// SetUp().
TEST_F(PartnerSignOnTest, ShowingThePartnerWindowOpensThePartnersLoginWindow)
{
    ChooseServer7();
    DlgPellixLogin* window = PartnerWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(g_pDlgPellixLogin, window);
    EXPECT_EQ(window->GetLoginType(), 1u);
    EXPECT_EQ(DlgLogin::Instance(), window) << "the one login window";
    EXPECT_EQ(g_pQothLoginInterfaceTable, nullptr) << "nothing loads before the window shows";

    window->Show(true);
    ASSERT_NE(g_pQothLoginInterfaceTable, nullptr);
    EXPECT_EQ(m_pPartner->nVersion, 3u);
    EXPECT_TRUE(m_pPartner->bTableWasZero);
    // The device, once, with its swap chain's parameters (the chain given
    // back).
    EXPECT_EQ(m_pPartner->nStartLogins, 1);
    EXPECT_EQ(m_pPartner->pDevice, &m_Device);
    EXPECT_EQ(m_pPartner->Parameters.BackBufferWidth, 1024u);
    EXPECT_EQ(m_pPartner->nStartReserved, 0);
    // GetSwapChain() raised the count to 1, and 0 shows that the reference was released once the
    // parameters had been read.
    EXPECT_EQ(m_Device.m_Chain.m_nRefs, 0);
    EXPECT_TRUE(window->IsDeviceHandedOver());
    EXPECT_TRUE(window->IsPartnerWindowOpen());
    // The partner's window for the chosen server over the game window.
    EXPECT_EQ(m_pPartner->nShowMessages, 1);
    EXPECT_EQ(m_pPartner->hWindow, kGameWindow);
    EXPECT_EQ(m_pPartner->nServerId, 7);
    EXPECT_TRUE(m_pLogo->IsVisible());
    EXPECT_EQ(KyvGetMessageBoxRecord().count, 0);

    // Shown again: the library and the device are not handed over twice.
    window->Show(false);
    EXPECT_FALSE(m_pLogo->IsVisible());
    window->Show(true);
    // Still 1 after the second show: the interface table and the device handover are kept while
    // the window is hidden, and only the request to show the partner's window is repeated.
    EXPECT_EQ(m_pPartner->nGetInterfaces, 1);
    EXPECT_EQ(m_pPartner->nStartLogins, 1);
    EXPECT_EQ(m_pPartner->nShowMessages, 2);

    // The shell's window hook offers messages to the partner while the window
    // shows.
    FilterPartnerLoginMessage(kGameWindow, 0x0100, 65, 0);
    // The counter goes to 1 for the visible window. It stays at 1 for the next message, which
    // arrives after the window has been hidden.
    EXPECT_EQ(m_pPartner->nFiltered, 1);
    EXPECT_EQ(m_pPartner->nLastMessage, 0x0100u);
    window->Show(false);
    FilterPartnerLoginMessage(kGameWindow, 0x0101, 65, 0);
    EXPECT_EQ(m_pPartner->nFiltered, 1);

    // The window's end shuts the library down and unloads it.
    Destroy(window);
    // The state can still be read after the window has dropped the library, because the fixture
    // holds a reference of its own.
    EXPECT_EQ(m_pPartner->nShutdowns, 1);
    EXPECT_EQ(g_pQothLoginInterfaceTable, nullptr);
    EXPECT_EQ(g_pDlgPellixLogin, nullptr);
}

// Takes away one requirement at a time: first the server with a game window present, then the game
// window with a server chosen, and last the swap chain with both in place.
TEST_F(PartnerSignOnTest, WithoutServerOrWindowNothingLoads)
{
    DlgPellixLogin* window = PartnerWindow();
    ASSERT_TRUE(window);
    window->Show(true);
    EXPECT_EQ(g_pQothLoginInterfaceTable, nullptr) << "no server chosen";
    window->Show(false);

    ChooseServer7();
    // Only the window handle is absent now, so this step cannot pass merely because of the server
    // check before it.
    m_pBed->Engine().SetEngineObject("hwnd", nullptr);
    window->Show(true);
    EXPECT_EQ(g_pQothLoginInterfaceTable, nullptr) << "no game window";

    // Without a swap chain the device is not handed over and the partner's
    // window stays shut.
    m_pBed->Engine().SetEngineObject("hwnd", kGameWindow);
    // GetSwapChain() now fails with D3DERR_INVALIDCALL, so there are no parameters to hand over
    // with the device.
    m_Device.m_bNoChain = true;
    window->Show(false);
    window->Show(true);
    EXPECT_EQ(m_pPartner->nStartLogins, 0);
    EXPECT_EQ(m_pPartner->nShowMessages, 0);
    EXPECT_FALSE(window->IsDeviceHandedOver());
}

TEST_F(PartnerSignOnTest, MissingLibrariesAndEntryPointsFailWithABox)
{
    const std::string folder = GetPartnerLibraryFolder();
    struct Case {
        std::string folder;
        const char* text;
    } cases[] = {
        {folder + "/no_such_folder", "Load QothLogin.dll failed"},
        {folder + "/partner_no_entry", "Can't find GetInterfaces()"},
    };
    // The loader is called directly with a folder, without any login window. The record is reset
    // for each case, so a count of 1 means that this very failure raised one box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KyvResetMessageBoxRecord();
        EXPECT_FALSE(LoadQothLoginLibrary(kGameWindow, c.folder.c_str()));
        EXPECT_FALSE(IsQothLoginLibraryLoaded());
        EXPECT_EQ(g_pQothLoginInterfaceTable, nullptr);
        const KyvMessageBoxRecord box = KyvGetMessageBoxRecord();
        EXPECT_EQ(box.count, 1);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "QOTHLoginTest");
        EXPECT_EQ(box.window, kGameWindow);
    }
    // A library without a light entry point fails the light sign-on.
    EXPECT_FALSE(StartLightSignOn("x", (folder + "/partner_no_entry").c_str()));

    // A library whose table has no login window says so.
    m_pPartner->bWithoutLoginWindow = true;
    ChooseServer7();
    DlgPellixLogin* window = PartnerWindow();
    ASSERT_TRUE(window);
    // Clears the box left by the loop above, so that the text compared next can only come from
    // showing the window.
    KyvResetMessageBoxRecord();
    window->Show(true);
    EXPECT_EQ(KyvGetMessageBoxRecord().text, "LoginWnd function not initialized!");
    EXPECT_EQ(m_pPartner->nShowMessages, 0);
}

// Follows a ticket over both hops: the library's answer becomes a message posted to the client,
// and its delivery becomes the login request. Each hop is checked separately, so a failure shows
// which side cut or encoded a field wrongly.
TEST_F(PartnerSignOnTest, TheTicketBecomesTheLoginRequest)
{
    // Ticket data: the account (of 'length' bytes) then the credential text,
    // or, for lengths 0 and 1, the 122-byte ticket itself.
    std::vector<uint8_t> raw(kPartnerTicketSize);
    // A pattern of mostly non-text bytes, reduced to 8 bits: index 0 gives 11, index 1 gives 48
    // and index 7 gives 14, since 270 wraps. It proves that the credential is encoded as binary.
    for (size_t i = 0; i < kPartnerCredentialSize; ++i)
        raw[i] = uint8_t(i * 37 + 11);
    // Replaces the pattern's 211 with a NUL inside the credential. Code that handled these bytes
    // as text would stop after 40 of them and yield a shorter password.
    raw[40] = 0;
    const char rawAccount[] = "partner_account_name_22"; // 23 characters: the 22 bytes hold no NUL
    std::memcpy(raw.data() + kPartnerAccountOffset, rawAccount, kPartnerAccountSize);
    const std::string rawPassword = Base64(raw.data(), kPartnerCredentialSize);
    // 100 bytes fill 33 whole groups of three and one started group, so 34 * 4 = 136 characters.
    ASSERT_EQ(rawPassword.size(), 136u);

    // Lays out an answer the way the text form expects it: account, credential, NUL, then eight
    // filler bytes. "account1" with "secret-text" gives 8 + 11 + 1 + 8 = 28 bytes. Without the
    // filler, a read past the NUL could go unnoticed.
    auto join = [](const std::string& account, const std::string& credential) {
        std::vector<uint8_t> data(account.begin(), account.end());
        data.insert(data.end(), credential.begin(), credential.end());
        data.push_back(0);
        data.resize(data.size() + 8, 'z'); // what lies behind the text is never read
        return data;
    };
    const std::string longCredential(130, 'c');
    // The length has two jobs: above 1 it says where the credential starts, and otherwise it marks
    // a raw ticket. In the case with length 28 the account is cut to 22 characters, yet the
    // credential is still read from offset 28, giving "pw". In the case with length 5 the account
    // ends at its inner NUL, but the credential starts after all five bytes.
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        uint32_t length;
        uint32_t type;
        std::string account;
        std::string password;
    } cases[] = {
        {"length 8", join("account1", "secret-text"), 8, 0, "account1", "secret-text"},
        {"length 1", raw, 1, 1, std::string(rawAccount, 22), rawPassword},
        {"account cut at 22", join("averyveryverylongaccountname", "pw"), 28, 0, "averyveryverylongaccou", "pw"},
        {"account ends at its NUL", join(std::string("ab\0cd", 5), "pw2"), 5, 0, "ab", "pw2"},
        {"credential cut at 100", join("acc2", longCredential), 4, 0, "acc2", std::string(100, 'c')},
    };
    ChooseServer7();
    DlgPellixLogin* window = PartnerWindow();
    ASSERT_TRUE(window);
    window->Show(true);
    ASSERT_EQ(m_pPartner->nShowMessages, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pBed->Engine().ClearRecordedMessages();
        // The partner answers on its own thread.
        testing::internal::CaptureStdout();
        m_pfnPartnerAnswer(c.data.data(), c.length, 1);
        // The output is compared as soon as the answer call returns, so the callback must have
        // finished by then, even though it ran on another thread.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "LoginCallBack iRet=" + std::to_string(c.length) + "\n");
        // The callback only posts a message. The login request is built here, when the message is
        // dispatched on the test's own thread.
        const std::vector<CRecordedMessage> posted = DeliverPosted();
        ASSERT_EQ(posted.size(), 1u);
        // {7, 672, the 976-bit ticket, 32-bit length}, flags 1.
        EXPECT_EQ(posted[0].m_Flags, 1u);
        EXPECT_EQ(posted[0].m_SizeBits, 64u + 976u + 32u);
        CFields fields(posted[0]);
        EXPECT_EQ(fields.U32(), 7u);
        EXPECT_EQ(fields.U32(), uint32_t(INLMSG_PELLIX_LOGIN_SUCCESS));
        const std::vector<uint8_t> ticket = fields.Bytes(kPartnerTicketSize);
        EXPECT_EQ(fields.U32(), c.length);
        // In the text form the credential sits at the start of the ticket and the account at byte
        // 100. A 22-character account fills its field without a NUL, hence the bounded strnlen().
        if (c.length > 1) {
            const char* account = reinterpret_cast<const char*>(ticket.data()) + 100;
            EXPECT_EQ(std::string(account, strnlen(account, 22)), c.account);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(ticket.data()), c.password.size()), c.password);
        } else {
            // A raw ticket has to arrive byte for byte; the Base64 step belongs to the login
            // request, not to the posted message.
            EXPECT_EQ(ticket, raw);
        }

        const std::vector<LoginRequest> sent = LoginRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, c.type);
        EXPECT_EQ(sent[0].ip, "10.0.0.7");
        EXPECT_EQ(sent[0].port, "9001");
        EXPECT_EQ(sent[0].account, c.account);
        EXPECT_EQ(sent[0].password, c.password);
    }
    EXPECT_EQ(m_pBed->Engine().GetLiveStringCount(), 0) << "every engine string is freed";
}

// The ticket's credential becomes the login request's password: the text
// it is copied into and the engine strings it travels in are wiped before
// their memory goes back.
TEST_F(PartnerSignOnTest, TheTicketsPasswordLeavesNoCopyBehindTheLoginRequest)
{
    const std::string account = "ac";
    // With 24 characters the password does not fit the small-string buffer of the common standard
    // libraries, so a std::string holding it uses a heap block that can be examined when freed.
    const std::string password = "Credential-Text-0042-xyz";
    std::vector<uint8_t> data(account.begin(), account.end());
    data.insert(data.end(), password.begin(), password.end());
    // The nine zero bytes end the credential text, giving 2 + 24 + 9 = 35 bytes in all.
    data.resize(data.size() + 9, 0);
    ChooseServer7();
    DlgPellixLogin* window = PartnerWindow();
    ASSERT_TRUE(window);
    window->Show(true);
    m_pBed->Engine().ClearRecordedMessages();
    testing::internal::CaptureStdout();
    m_pfnPartnerAnswer(data.data(), uint32_t(account.size()), 1);
    testing::internal::GetCapturedStdout();
    // The posted ticket, delivered as the engine delivers it; the engine's
    // message that carries the ticket is made and released outside the
    // watch.
    std::vector<CRecordedMessage> posted = Sent(EMessageRoute::ToClient, 7);
    ASSERT_EQ(posted.size(), 1u);
    // Cleared before the dispatch, so the request read at the end can only come from it.
    m_pBed->Engine().ClearRecordedMessages();
    IMessageWriter* writer = nullptr;
    ASSERT_EQ(m_pBed->Engine().GetCommon()->CreateMessage(&writer), LT_OK);
    writer->AddRef();
    writer->WriteData(posted[0].m_Data.data(), posted[0].m_SizeBits);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    EXPECT_EQ(reader->ReadBits(32), 7u);
    const uint32_t eventId = reader->ReadBits(32);
    {
        CFreedSecretWatch watch(password);
        Datalayer::GetInstance()->Dispatch(eventId, reader);
        // Guards the next check: if no block had been freed during the watch, finding none with
        // the password would prove nothing.
        EXPECT_GT(watch.BlocksFreed(), 0u);
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }
    reader->Release();
    writer->Release();
    // The password must also arrive intact, which shows that wiping happens only after the request
    // has taken its copy.
    const std::vector<LoginRequest> sent = LoginRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].account, account);
    EXPECT_EQ(sent[0].password, password);
    EXPECT_EQ(m_pBed->Engine().GetLiveStringCount(), 0);
}

// In the partner's own window the code 0 is a refusal, whereas the light sign-on uses 0 for
// success. The data that comes with a refusal is not passed on.
TEST_F(PartnerSignOnTest, ARefusedPartnerLoginGoesBackToTheServerList)
{
    ChooseServer7();
    DlgPellixLogin* window = PartnerWindow();
    ASSERT_TRUE(window);
    window->Show(true);
    m_pBed->Engine().ClearRecordedMessages();
    testing::internal::CaptureStdout();
    m_pfnPartnerAnswer("ignored", 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LoginCallBack iRet=0\n");
    const std::vector<CRecordedMessage> posted = DeliverPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].GetEventId(), uint32_t(INLMSG_PELLIX_LOGIN_FAILED));
    // Just the message id and the event id, 32 bits each, with no ticket behind them.
    EXPECT_EQ(posted[0].m_SizeBits, 64u);
    ExpectBackToServerList(window);
    EXPECT_TRUE(LoginRequests().empty());
}

TEST_F(PartnerSignOnTest, AuthFailuresOfThePartnerWindow)
{
    ChooseServer7();
    DlgPellixLogin* window = PartnerWindow();
    ASSERT_TRUE(window);
    // Codes 3 and 4 lead back to the server list without a failure text, so they have no key.
    // Codes 5 and 7 keep the window open and explain themselves in a box.
    struct Case {
        int32_t code;
        bool back;
        const char* key;
    } cases[] = {
        {3, true, nullptr},
        {4, true, nullptr},
        {5, false, "IDS_DLG_LOGIN_AUTH_RESULT_TRYTOOMANY"},
        {7, false, "IDS_DLG_LOGIN_AUTH_RESULT_BANEDUSER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // An earlier case may have hidden the window and shown the list. Both are put back first,
        // because the outcome is judged by which of them is visible; boxes raised by showing the
        // window are closed as well.
        window->Show(true);
        m_pList->Show(false);
        CloseKyvBoxes();
        m_pBed->Engine().ClearRecordedMessages();
        Notify(INLMSG_AUTH_LOGIN_FAILED, [&](IMessageWriter& w) {
            w.WriteBits(uint32_t(c.code), 32);
            w.WriteBits(0, 32);
        });
        if (c.back) {
            ExpectBackToServerList(window);
            // No failure text: the server list's own boxes may come up.
            for (const std::u16string& text : OpenKyvTexts())
                EXPECT_NE(text, Text("IDS_DLG_LOGIN_AUTH_RESULT_WRONGACCOUNT_PASSWORD")) << ToUtf8(text);
        } else {
            EXPECT_TRUE(window->IsVisible());
            EXPECT_EQ(OpenKyvTexts(), std::vector<std::u16string>{Text(c.key)});
        }
    }
    // A return to the login with the light sign-on goes to the list too.
    SetCommandLine({"-g", "light"});
    window->Show(true);
    m_pBed->Engine().ClearRecordedMessages();
    Notify(INLMSG_RETURN_TO_LOGIN);
    ExpectBackToServerList(window);
}

TEST_F(PartnerSignOnTest, TheLightSignOnAndItsCodes)
{
    // Has to be set before the window is shown, because that is when the choice between the light
    // sign-on and the partner's window is made.
    SetCommandLine({"-g", "light-value-1"});
    ChooseServer7();
    DlgPellixLogin* window = PartnerWindow();
    ASSERT_TRUE(window);
    window->Show(true);
    EXPECT_EQ(m_pLite->nLoginActions, 1);
    EXPECT_STREQ(m_pLite->LightBlock, "light-value-1");
    EXPECT_EQ(g_pQothLoginInterfaceTable, nullptr) << "the light sign-on opens no partner window";

    // The account field is 22 bytes: "lightuser", its NUL and 12 remaining "k" bytes. Those would
    // turn up in the account if reading did not stop at the NUL.
    std::vector<uint8_t> ticket(kPartnerTicketSize, 'k');
    std::memcpy(ticket.data() + kPartnerAccountOffset, "lightuser\0", 10);
    struct Case {
        uint32_t code;
        uint32_t posted; // 0: nothing
        const char* key; // the box of a failure
    } cases[] = {
        {0, INLMSG_PELLIX_LOGIN_SUCCESS, nullptr},
        {1, INLMSG_PELLIX_TAVU_LOGIN_FAILED, "IDS_TAVU_LOGINFAILED_CONNECTIONFAILED"},
        {2, INLMSG_PELLIX_TAVU_LOGIN_FAILED, "IDS_TAVU_LOGINFAILED_NETWORKFAILURE"},
        {3, INLMSG_PELLIX_TAVU_LOGIN_FAILED, "IDS_TAVU_LOGINFAILED_SYSTEMERROR"},
        {4, INLMSG_PELLIX_TAVU_LOGIN_FAILED, "IDS_TAVU_LOGINFAILED_INCORRECTTAVU"},
        {5, INLMSG_PELLIX_TAVU_LOGIN_FAILED, "IDS_TAVU_LOGINFAILEDU_NKNOWFAILURE"},
        {6, 0, nullptr},
    };
    // The same ticket goes with every code, so only the code decides: 0 logs in, 1 to 5 each
    // report their own text, and 6 posts nothing at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CloseKyvBoxes();
        m_pBed->Engine().ClearRecordedMessages();
        m_pBed->Engine().ClearConsoleLines();
        m_pfnLiteAnswer(ticket.data(), c.code, 1);
        // The code is logged, never the data.
        EXPECT_TRUE(ConsoleHas("TAVULoginCallBack " + std::to_string(c.code)));
        // The ticket is almost entirely made of "k", so any logged part of its credential would
        // show up as this run.
        EXPECT_FALSE(ConsoleHas("kkkk"));
        const std::vector<CRecordedMessage> posted = DeliverPosted();
        if (!c.posted) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].GetEventId(), c.posted);
        if (c.key) {
            CFields fields(posted[0]);
            // Steps over the message id and the event id; a failure message carries its code as
            // the first payload word.
            fields.Bits(64);
            EXPECT_EQ(fields.U32(), c.code);
            EXPECT_EQ(OpenKyvTexts(), std::vector<std::u16string>{Text(c.key)});
        } else {
            // The ticket as it came, length 0: the Base64 credential.
            const std::vector<LoginRequest> sent = LoginRequests();
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].type, 1u);
            EXPECT_EQ(sent[0].account, "lightuser");
            EXPECT_EQ(sent[0].password, Base64(ticket.data(), 100));
            EXPECT_EQ(sent[0].password.size(), 136u);
        }
    }
    // Only codes 1 to 5 have a text. The values on either side of that range give null, so a
    // caller must be ready for it.
    EXPECT_EQ(GetTavuFailureTextKey(0), nullptr);
    EXPECT_EQ(GetTavuFailureTextKey(6), nullptr);

    // The failure box's OK goes back to the server list.
    CloseKyvBoxes();
    m_pfnLiteAnswer(ticket.data(), 2, 0);
    DeliverPosted();
    ASSERT_EQ(OpenKyvBoxes().size(), 1u);
    // Until OK is pressed only the box is up. DeliverPosted() has already cleared the record, so
    // the single disconnect expected next comes from this button.
    OpenKyvBoxes()[0]->PressButton(kKyvBoxOK);
    ExpectBackToServerList(window);
}

TEST_F(PartnerSignOnTest, TheLogoWindowBindsItsPicture)
{
    DlgLogo* logo = Load<DlgLogo>("DlgLogo.xml");
    ASSERT_TRUE(logo);
    EXPECT_EQ(DlgLogo::Instance(), logo);
    ASSERT_NE(logo->GetLogo(), nullptr);
    EXPECT_TRUE(logo->GetLogo()->IsVisible());

    std::string layout = logintest::ReadSourceFile("DlgLogo.xml");
    // Renames the control so that the window cannot find it. If the name were not in the layout,
    // find() would return npos and replace() would throw, so the test cannot pass on an unchanged
    // file.
    layout.replace(layout.find("DlgLogin_Picture_Logo"), 21, "DlgLogin_Picture_Xxxx");
    m_pBed->WriteFile("HUD/DlgLogo.xml", layout);
    // One control that cannot be bound fails the whole load: the caller gets null, not a window
    // with an empty picture pointer.
    EXPECT_EQ(Load<DlgLogo>("DlgLogo.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_pPicture_Logo, File DlgLogo, Line"));
}

// --- the token sign-on ------------------------------------------------------

class TokenSignOnTest : public PartnerSignOnTest {
protected:
    DlgOdunaLogin* TokenWindow() { return Load<DlgOdunaLogin>("DlgOdunaLogin.xml"); }
    // Sends a login failure with its two texts: the first describes the failure, the second may
    // bring a replacement token. Each engine string is freed as soon as it has been written, so
    // the tests can expect a live string count of 0.
    void Fail(int32_t code, const char* first, const char* second)
    {
        Notify(INLMSG_AUTH_LOGIN_FAILED, [&](IMessageWriter& w) {
            w.WriteBits(uint32_t(code), 32);
            w.WriteBits(0, 32);
            for (const char* text : {first, second}) {
                HSTRING handle = g_pLTClient->CreateString(text);
                w.WriteStringHandle(handle);
                g_pLTClient->FreeString(handle);
            }
        });
    }
};

TEST_F(TokenSignOnTest, LogsInWithTheCommandLinesAccountAndToken)
{
    // The account and token are read while the window loads, so the command line has to be in
    // place before TokenWindow() is called.
    SetCommandLine({"-acc", "user1", "-token", "tok-123"});
    ChooseServer7();
    DlgOdunaLogin* window = TokenWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetLoginType(), 2u);
    EXPECT_EQ(window->GetAccount(), "user1");
    m_pBed->Engine().ClearRecordedMessages();
    // Showing the window is enough to send the request; the user enters nothing and presses no
    // button.
    window->Show(true);
    std::vector<LoginRequest> sent = LoginRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 2u);
    EXPECT_EQ(sent[0].ip, "10.0.0.7");
    EXPECT_EQ(sent[0].port, "9001");
    EXPECT_EQ(sent[0].account, "user1");
    EXPECT_EQ(sent[0].password, "tok-123");
    EXPECT_EQ(OpenKyvTexts(), std::vector<std::u16string>{Text("IDS_DLG_LOGIN_LOGINGING")});
    window->Show(false);
    EXPECT_TRUE(OpenKyvTexts().empty()) << "the progress box closes with the window";

    // A successful login hands the next token.
    Notify(INLMSG_AUTH_LOGIN_OK, [](IMessageWriter& w) {
        HSTRING handle = g_pLTClient->CreateString("fresh-token");
        w.WriteStringHandle(handle);
        g_pLTClient->FreeString(handle);
    });
    // The server's token replaces the one from the command line. The next show therefore logs in
    // with it, as the second request confirms.
    EXPECT_EQ(window->GetToken(), "fresh-token");
    m_pBed->Engine().ClearRecordedMessages();
    window->Show(true);
    sent = LoginRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].password, "fresh-token");
    EXPECT_EQ(m_pBed->Engine().GetLiveStringCount(), 0);
}

// The window's copy of the sign-on token is wiped when a new token from the
// server replaces it and when the window goes.
TEST_F(TokenSignOnTest, ATokenIsWipedWhenItIsReplacedAndWhenTheWindowGoes)
{
    // 24 and 44 characters, both beyond the small-string buffer of the common standard libraries,
    // so strings holding them use heap blocks. The replacement is also the longer one, so it is
    // unlikely to fit in the old token's storage.
    const std::string first = "first-token-0123456789ab";
    const std::string fresh = "fresh-token-from-the-server-0123456789abcdef";
    SetCommandLine({"-acc", "user1", "-token", first.c_str()});
    ChooseServer7();
    DlgOdunaLogin* window = TokenWindow();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->GetToken(), first);
    {
        CFreedSecretWatch watch(first);
        // The watch looks for the old token only, so the engine strings that carry the new one
        // through this message do not disturb the result.
        Notify(INLMSG_AUTH_LOGIN_OK, [&](IMessageWriter& w) {
            HSTRING handle = g_pLTClient->CreateString(fresh.c_str());
            w.WriteStringHandle(handle);
            g_pLTClient->FreeString(handle);
        });
        EXPECT_EQ(window->GetToken(), fresh);
        EXPECT_GT(watch.BlocksFreed(), 0u);
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }
    {
        // Starts after the server's message has been handled, so it covers nothing but the
        // window's own destruction.
        CFreedSecretWatch watch(fresh);
        GetWindowManager()->FindScreen(kScreenLogin)->RemoveWindow(window, true);
        EXPECT_GT(watch.BlocksFreed(), 0u);
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }
}

TEST_F(TokenSignOnTest, AMissingAccountOrTokenEndsTheGame)
{
    // No arguments at all, an account without a token, and a token without an account: having one
    // of the two is not enough.
    const std::vector<std::vector<const char*>> lines = {{}, {"-acc", "user1"}, {"-token", "t"}};
    ChooseServer7();
    for (const auto& line : lines) {
        SCOPED_TRACE(line.size());
        SetCommandLine(line);
        DlgOdunaLogin* window = TokenWindow();
        ASSERT_TRUE(window);
        m_pBed->Engine().ClearRecordedMessages();
        // The engine's shutdown counter runs on through the loop, so each pass compares with its
        // own starting value.
        const uint32_t shutdowns = m_pBed->Engine().GetShutdownCount();
        window->Show(true);
        EXPECT_TRUE(LoginRequests().empty());
        // ASSERT is needed here because the next line takes the first box without checking that
        // there is one.
        ASSERT_EQ(OpenKyvTexts(), std::vector<std::u16string>{Text("IDS_INVALID_LOGIN_PARAM")});
        OpenKyvBoxes()[0]->PressButton(kKyvBoxOK);
        EXPECT_EQ(m_pBed->Engine().GetShutdownCount(), shutdowns + 1);
        // The next pass needs a new window, since this one has already taken its account and token
        // from the current command line.
        Destroy(window);
    }
}

TEST_F(TokenSignOnTest, TokenFailureTextsAndReplacementTokens)
{
    // The cases fit two rules. A first text containing a space is looked up by the part before it,
    // with a general text for unknown parts, so "Service closed" gives the general one; without a
    // space, as in "205" or "Maintenance", it is shown as it stands. A second text of four
    // characters replaces the token, while "abc" or an empty one leaves it alone.
    struct Case {
        const char* first;
        const char* second;
        const char* key;       // null: the first text itself
        const char* token;     // the token afterwards
    } cases[] = {
        {"205 token expired", "", "IDS_ODUNA_TOKEN_ERR", "tok-123"},
        {"205 ", "abc", "IDS_ODUNA_TOKEN_ERR", "tok-123"},
        {"101 x", "abcd", "IDS_ODUNA_CONNECT_ERROR", "abcd"},
        {"102 x", "", "IDS_ODUNA_CONNECT_FAILD", "tok-123"},
        {"103 x", "", "IDS_ODUNA_BUSY", "tok-123"},
        {"104 x", "", "IDS_ODUNA_FORMAT_ERR", "tok-123"},
        {"213 x", "", "IDS_ODUNA_TIMEOUT", "tok-123"},
        {"999 x", "", "IDS_TAVU_LOGINFAILEDU_NKNOWFAILURE", "tok-123"},
        {"Maintenance", "", nullptr, "tok-123"},
        {"Service closed", "", "IDS_TAVU_LOGINFAILEDU_NKNOWFAILURE", "tok-123"},
        {"205", "", nullptr, "tok-123"},
    };
    SetCommandLine({"-acc", "user1", "-token", "tok-123"});
    ChooseServer7();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // A fresh window for each case starts again from "tok-123". With a shared one, the "abcd"
        // from the third case would still be the token in the fourth.
        DlgOdunaLogin* window = TokenWindow();
        ASSERT_TRUE(window);
        Fail(29, c.first, c.second);
        std::u16string shown;
        if (c.key)
            shown = Text(c.key);
        else
            shown.assign(c.first, c.first + std::strlen(c.first));
        // The window is never shown in this loop, so no progress box opens and the failure text
        // must be the only one.
        EXPECT_EQ(OpenKyvTexts(), std::vector<std::u16string>{shown});
        EXPECT_EQ(window->GetToken(), c.token);
        CloseKyvBoxes();
        Destroy(window);
    }
    // Another code: the login window's text, and no token text box; the box's
    // OK goes back to the server list.
    DlgOdunaLogin* window = TokenWindow();
    ASSERT_TRUE(window);
    // Shown this time, because the return to the list is judged by the window becoming hidden. The
    // progress box this raises is closed before the failure arrives.
    window->Show(true);
    CloseKyvBoxes();
    // With code 5 the leading "205" is not looked up, but the second text still replaces the
    // token: the two are handled independently.
    Fail(5, "205 x", "wxyz");
    EXPECT_EQ(OpenKyvTexts(), std::vector<std::u16string>{Text("IDS_DLG_LOGIN_AUTH_RESULT_TRYTOOMANY")});
    EXPECT_EQ(window->GetToken(), "wxyz");
    m_pBed->Engine().ClearRecordedMessages();
    OpenKyvBoxes()[0]->PressButton(kKyvBoxOK);
    ExpectBackToServerList(window);
    EXPECT_EQ(m_pBed->Engine().GetLiveStringCount(), 0);
}

TEST_F(TokenSignOnTest, ReturnToLoginShowsTheServerList)
{
    SetCommandLine({"-acc", "user1", "-token", "tok-123"});
    ChooseServer7();
    DlgOdunaLogin* window = TokenWindow();
    ASSERT_TRUE(window);
    window->Show(true);
    // Leaves the login screen first, so the check below proves that the event switches back to it
    // and does not merely find it already active.
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    m_pBed->Engine().ClearRecordedMessages();
    Notify(INLMSG_RETURN_TO_LOGIN);
    EXPECT_EQ(GetWindowManager()->GetActiveScreen(), GetWindowManager()->FindScreen(kScreenLogin));
    ExpectBackToServerList(window);
}

} // namespace partner_sign_on_test
