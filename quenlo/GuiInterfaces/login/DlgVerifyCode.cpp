/*
 * Shows the player a picture with a code, sends what he types to the server and acts on the
 * verdict. A require event arrives through OnGameEvent, stores the id and starts a worker thread
 * that downloads the picture. The thread leaves the raw bytes in one process-wide slot, and Render
 * polls for its end and turns them into a texture on its own thread. The typed code goes out in
 * Submit, and the answer comes back later as a second event. The destructor has to end the thread
 * before the window's members go, because the thread reads the window's cancel flag.
 */
#include "DlgVerifyCode.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "CharSelRecords.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "Datalayer.h"
#include "DlgCharSel.h"
#include "DlgLogin.h"
#include "DlgServerList.h"
#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDImage.h"
#include "HUDLabel.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "HttpRequest.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "SaleAgentSpec.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "iltmessage.h"
#include "ilttexinterface.h"

namespace {

constexpr int32_t kEventEnter = 101;
constexpr int32_t kEventClicked = 107;
constexpr DWORD kFetchDelivered = 0;
constexpr DWORD kFetchDropped = 1;

// The constructor and destructor both walk this table, so an event added here is registered and
// unregistered alike.
const uint32_t kVerifyEvents[] = {INLMSG_ON_CAPTCHA_VERIFY_REQUIRE, INLMSG_ON_CAPTCHA_VERIFY_RESULT,
                                  INLMSG_S2C_PLAYER_LOGOUT};

// The picture the fetch threads of both windows hand over. Its lock is never
// destroyed: a window going away must not take it from the other's thread.
struct PendingCodePicture {
    // Guards the three fields below. Hold it only briefly: a fetch thread needs it to deliver.
    std::mutex lock;
    char* block = nullptr;
    size_t size = 0;
    int32_t windows = 0; // the windows alive; the last one frees a block left
};

PendingCodePicture& Pending()
{
    static PendingCodePicture pending;
    return pending;
}

// Handed over on the heap, and the thread deletes it. The cancel flag belongs to the window, so
// the window must outlive the thread; JoinFetch in the destructor sees to that.
struct CodeFetchJob {
    std::string url;
    const std::atomic<bool>* cancel = nullptr;
};

// Runs on the worker thread and touches no window or control, only the job, the request and the
// pending slot. CollectPicture does not read the exit code; it goes by whether a block is there.
DWORD FetchCodePicture(void* parameter)
{
    auto* job = static_cast<CodeFetchJob*>(parameter);
    CHttpRequest request(job->url.c_str());
    request.SetCancelFlag(job->cancel);
    delete job;
    size_t size = 0;
    char* block = request.Perform(size, -1);
    if (!block)
        return kFetchDropped;
    PendingCodePicture& pending = Pending();
    std::lock_guard<std::mutex> guard(pending.lock);
    // There is one slot only. A block still waiting is kept and the new one is freed, so neither
    // leaks.
    if (pending.block) {
        std::free(block);
        return kFetchDropped;
    }
    pending.block = block;
    pending.size = size;
    return kFetchDelivered;
}

} // namespace

HTEXTURE MakeVerifyTexture(const char* block, size_t size)
{
    HTEXTURE texture = nullptr;
    // The size is narrowed to 32 bits below, so a larger one is refused rather than cut short.
    if (!g_pILTTexInterface || !block || size == 0 || size > UINT32_MAX)
        return nullptr;
    if (g_pILTTexInterface->FindTexture(&texture, block, uint32_t(size)) != LT_OK)
        return nullptr;
    return texture;
}

DlgVerifyCode::DlgVerifyCode() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    {
        PendingCodePicture& pending = Pending();
        std::lock_guard<std::mutex> guard(pending.lock);
        ++pending.windows;
    }
    Datalayer* events = Datalayer::GetInstance();
    // Events are registered before OnInitDialog has bound the controls, so the handlers must test
    // the m_ui pointers before using them.
    for (uint32_t eventId : kVerifyEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgVerifyCode::OnGameEvent));
}

DlgVerifyCode::~DlgVerifyCode()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kVerifyEvents)
            events->Unregister(eventId, this);
    // Must come before the lock is taken: a thread about to deliver waits for that lock, and
    // joining it with the lock held would never end. It must also precede the count below, so that
    // the last window frees a block delivered late.
    JoinFetch();
    PendingCodePicture& pending = Pending();
    std::lock_guard<std::mutex> guard(pending.lock);
    if (--pending.windows == 0) {
        std::free(pending.block);
        pending.block = nullptr;
        pending.size = 0;
    }
}

// Binds the controls in two passes, first by name and then by type, and returns 0 if either fails.
// The handlers are added only after both, so they can rely on the controls.
int DlgVerifyCode::OnInitDialog()
{
    struct Binding {
        const char* name;
        const char* member;
        CHUDWindow** slot;
    };
    CHUDWindow* image = nullptr;
    CHUDWindow* error = nullptr;
    CHUDWindow* edit = nullptr;
    CHUDWindow* hint = nullptr;
    CHUDWindow* submit = nullptr;
    CHUDWindow* cancel = nullptr;
    const Binding bindings[] = {
        {"DlgVrfyCode_ImgPassword", "m_ui.m_pImgPassword", &image},
        {"DlgVrfyCode_LblErrorl", "m_ui.m_pLblError", &error},
        {"DlgVrfyCode_FrmEdtInput", "m_ui.m_pFrmEdtInput", &m_ui.m_pFrmEdtInput},
        {"DlgVrfyCode_EdtInput", "m_ui.m_pEdtInput", &edit},
        {"DlgVrfyCode_LblHint", "m_ui.m_pLblHint", &hint},
        {"DlgVrfyCode_BtnSubmit", "m_ui.m_pBtnSubmit", &submit},
        {"DlgVrfyCode_BtnCancel", "m_ui.m_pBtnCancel", &cancel},
    };
    for (const Binding& b : bindings) {
        *b.slot = GetChildByName(b.name);
        if (!*b.slot) {
            LogLoadControlFailed(b.member, "DlgVerifyCode", __LINE__);
            return 0;
        }
    }
    m_ui.m_pImgPassword = dynamic_cast<CHUDImage*>(image);
    m_ui.m_pLblError = dynamic_cast<CHUDLabel*>(error);
    m_ui.m_pEdtInput = dynamic_cast<CHUDEditBox*>(edit);
    m_ui.m_pLblHint = dynamic_cast<CHUDLabel*>(hint);
    m_ui.m_pBtnSubmit = dynamic_cast<CHUDButton*>(submit);
    m_ui.m_pBtnCancel = dynamic_cast<CHUDButton*>(cancel);
    if (!m_ui.m_pImgPassword || !m_ui.m_pLblError || !m_ui.m_pEdtInput || !m_ui.m_pLblHint ||
        !m_ui.m_pBtnSubmit || !m_ui.m_pBtnCancel) {
        LogLoadControlFailed("m_ui", "DlgVerifyCode", __LINE__);
        return 0;
    }
    m_ui.m_pBtnSubmit->AddEventHandler(this, kEventClicked, [this](CHUDMessage*) { Submit(); });
    m_ui.m_pEdtInput->AddEventHandler(this, kEventEnter, [this](CHUDMessage*) { Submit(); });
    m_ui.m_pBtnCancel->AddEventHandler(this, kEventClicked, [this](CHUDMessage*) { OnCancelClicked(); });
    // A click only asks the server for another code. The picture changes when a new require event
    // reaches OnRequire.
    m_ui.m_pImgPassword->AddEventHandler(this, kEventClicked, [this](CHUDMessage*) {
        CShellRequest(INLMSG_SEND_CAPTCHA_REFRESH).ToServer(0);
        SetFocusChild(m_ui.m_pEdtInput);
    });
    return 1;
}

void DlgVerifyCode::OnShow()
{
    if (CHUDScreen* screen = GetScreen())
        screen->SetActiveWindow(this);
    if (m_ui.m_pEdtInput)
        SetFocusChild(m_ui.m_pEdtInput);
}

bool DlgVerifyCode::IsOnActiveScreen() const
{
    CHUDWindowManager* windows = GetWindowManager();
    return windows && GetScreen() && windows->GetActiveScreen() == GetScreen();
}

// The id is printed as a signed number: 7 ends the address in "c=7", 4294967295 in "c=-1".
std::string DlgVerifyCode::MakeCodeAddress(const char* base, uint32_t verifyId)
{
    return std::string(base ? base : "") + "/imageCreate.php?c=" + std::to_string(int32_t(verifyId));
}

// Clears the old picture first, so that it is not shown with a new id. At most one fetch runs per
// window; while one does, no second is started.
void DlgVerifyCode::RequestPicture()
{
    MoveToRandomPos();
    if (m_ui.m_pImgPassword)
        m_ui.m_pImgPassword->SetTexture(nullptr);
    if (m_hFetchThread)
        return;
    const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
    if (!base || !*base)
        return; // the server has named no web address yet
    // JoinFetch leaves the flag set, and it must be down before the thread starts or the new fetch
    // would see itself cancelled.
    m_bCancel = false;
    auto* job = new CodeFetchJob{MakeCodeAddress(base, m_nVerifyId), &m_bCancel};
    m_hFetchThread = StartThread(&FetchCodePicture, job, nullptr);
    // No thread took the job over, so it is still owned here.
    if (!m_hFetchThread)
        delete job;
    // The picture is collected when the fetch ends, the window shown or not.
    SetHiddenWork(m_hFetchThread != nullptr);
}

void DlgVerifyCode::CollectPicture()
{
    // The zero timeout makes this a poll that never holds up the frame.
    if (!m_hFetchThread || WaitForSingleObject(m_hFetchThread, 0) != WAIT_OBJECT_0)
        return;
    {
        PendingCodePicture& pending = Pending();
        std::lock_guard<std::mutex> guard(pending.lock);
        // After a failed download the slot is normally empty: no texture is made and the picture
        // stays cleared.
        if (HTEXTURE texture = MakeVerifyTexture(pending.block, pending.size)) {
            if (m_ui.m_pImgPassword)
                m_ui.m_pImgPassword->SetTexture(texture);
            else
                g_pILTTexInterface->ReleaseTextureB(texture);
        }
        std::free(pending.block);
        pending.block = nullptr;
        pending.size = 0;
    }
    CloseHandle(m_hFetchThread);
    m_hFetchThread = nullptr;
}

int DlgVerifyCode::Render(CHUDRenderMessage* message)
{
    const int result = CHUDDialog::Render(message);
    if (IsOnActiveScreen())
        CollectPicture();
    // Renewed after the collection, so the flag drops in the same frame in which the handle is
    // closed.
    SetHiddenWork(m_hFetchThread != nullptr);
    return result;
}

// Waits without cancelling and keeps the handle, so that CollectPicture can still take the result,
// unlike JoinFetch.
void DlgVerifyCode::WaitForFetch()
{
    if (m_hFetchThread)
        WaitForSingleObject(m_hFetchThread, INFINITE);
}

void DlgVerifyCode::JoinFetch()
{
    if (!m_hFetchThread)
        return;
    m_bCancel = true;
    WaitForSingleObject(m_hFetchThread, INFINITE);
    CloseHandle(m_hFetchThread);
    m_hFetchThread = nullptr;
}

// Serves the button and the enter key alike. An empty input sends nothing and leaves the window
// open.
void DlgVerifyCode::Submit()
{
    if (!m_ui.m_pEdtInput || m_ui.m_pEdtInput->GetText().empty())
        return;
    std::string code;
    WStringToMultiByte(m_ui.m_pEdtInput->GetText(), code, true);
    CShellRequest(INLMSG_SEND_CAPTCHA_RESULT).Text(code.c_str()).ToServer(0);
    Close();
}

void DlgVerifyCode::OnCancelClicked()
{
    Close();
    DisconnectFromServer();
    if (DlgServerList* list = DlgServerList::GetInstance())
        list->Show(true);
}

// The four fields are read in the order of the message, and the unused third must be read to reach
// the style. Styles 3 and 4 hide the error label; another one, such as 0, shows it with the
// caption it has.
void DlgVerifyCode::OnRequire(IMessageReader* reader)
{
    const uint32_t kind = uint32_t(reader->ReadBits(32));
    const uint32_t verifyId = uint32_t(reader->ReadBits(32));
    reader->ReadBits(32); // the time limit: the code has no countdown
    const uint32_t style = uint32_t(reader->ReadBits(32));
    if (kind != kKindCode)
        return;
    // Set before RequestPicture, which builds the address from it.
    m_nVerifyId = verifyId;
    if (m_ui.m_pLblError)
        m_ui.m_pLblError->Show(style != 3 && style != 4);
    if (m_ui.m_pEdtInput)
        m_ui.m_pEdtInput->SetText(u"");
    Open();
    RequestPicture();
}

// Submit has closed the window by now. Results 1 and 2 only change the caption and do not reopen
// it; the text is seen when a later OnRequire shows the label.
void DlgVerifyCode::OnResult(IMessageReader* reader)
{
    const uint32_t kind = uint32_t(reader->ReadBits(32));
    const uint32_t result = uint32_t(reader->ReadBits(32));
    if (kind != kKindCode)
        return;
    switch (result) {
    case 0:
        // The code asked before the world goes on into it; the world
        // screen's window has nothing more to do (the character is in the
        // world already, and a second pick would leave it).
        if (GetScreen() && GetScreen()->GetKey() == kScreenLogin)
            if (DlgCharSel* characters = DlgCharSel::Instance())
                characters->EnterWorld();
        break;
    case 1:
        if (m_ui.m_pLblError)
            m_ui.m_pLblError->SetCaption(GetHUDString("IDS_DLGVRFYCODE_ERROR"));
        break;
    case 2:
        if (m_ui.m_pLblError)
            m_ui.m_pLblError->SetCaption(GetHUDString("IDS_DLGVRFYCODE_TIMEOUT"));
        break;
    default:
        break;
    }
}

uint32_t DlgVerifyCode::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    // Every living window of this class is registered for these events; the one on the active
    // screen acts and the others pass.
    if (!IsOnActiveScreen())
        return 1;
    switch (eventId) {
    case INLMSG_ON_CAPTCHA_VERIFY_REQUIRE:
        if (reader)
            OnRequire(reader);
        break;
    case INLMSG_ON_CAPTCHA_VERIFY_RESULT:
        if (reader)
            OnResult(reader);
        break;
    case INLMSG_S2C_PLAYER_LOGOUT:
        Close();
        if (m_ui.m_pImgPassword)
            m_ui.m_pImgPassword->SetTexture(nullptr);
        break;
    default:
        break;
    }
    return 1;
}
