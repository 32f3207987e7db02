/*
 * Asks the player a picture question when the game server demands one. A require notification
 * shows the window and starts a worker thread for the question; its reply starts one worker per
 * answer, and a click sends the chosen answer's text to the server. Workers write only into
 * SharedState, under its locks. The main thread polls them from Render through CollectDownloads,
 * and there alone are replies turned into captions, textures and positions. The destructor joins
 * the workers, since they hold a raw pointer to the shared state.
 */
#include "DlgVerifyPic.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <tinyxml.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDImage.h"
#include "HUDLabel.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "HttpRequest.h"
#include "InlMsg.h"
#include "DlgVerifyCode.h"
#include "KyvText.h"
#include "SaleAgentSpec.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "iltmessage.h"
#include "ilttexinterface.h"
#include "XmlText.h"

namespace {

constexpr int32_t kEventClicked = 107;
// Exit codes of the two workers. CollectDownloads reads the question's code, while a picture's
// success shows only in the block left in its entry.
constexpr DWORD kDownloadDelivered = 0;
constexpr DWORD kDownloadFailed = 1;
// A reply naming more answers than a window can show starts no more
// downloads than this.
constexpr size_t kMaxAnswers = 32;

// The constructor and the destructor both walk this list, so an event added here is also
// unregistered. It still needs its own case in OnGameEvent.
const uint32_t kVerifyEvents[] = {INLMSG_ON_CAPTCHA_VERIFY_REQUIRE, INLMSG_ON_CAPTCHA_VERIFY_RESULT,
                                  INLMSG_S2C_PLAYER_LOGOUT};

// One answer's picture: its download thread (null when none runs), what
// the thread delivered, and whether the picture is shown.
struct AnswerEntry {
    std::string answer;
    void* thread = nullptr;
    DWORD threadId = 0;
    // Owned by the entry after the handover and released with std::free, wherever the entry is
    // emptied.
    char* block = nullptr;
    size_t size = 0;
    // Set only when a texture was made. A failed download or an unreadable picture leaves it
    // false, which is what RefreshPictures looks for.
    bool done = false;
};

// Works on bytes, not characters, so a multi-byte character becomes several escapes. The unsigned
// type keeps both hex digits within the table: byte 0xE4 gives 14 and 4, hence "%E4", and a space
// gives "%20".
std::string PercentEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

const char* WebBase()
{
    // A missing agent spec and a missing address both end as an empty string, which
    // RequestQuestion takes as "do not start".
    const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
    return base ? base : "";
}

// Word 1 of the player's record, which the answer addresses carry.
uint32_t PlayerWord()
{
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    return record ? record->nVerifyCode : 0;
}

} // namespace

// Owned by the window but used by the workers through a raw pointer, so it must outlive them. Each
// lock guards the member declared after it.
struct DlgVerifyPic::SharedState {
    // Handed to each request. JoinDownloads raises it, and both RequestQuestion and
    // RefreshPictures lower it before they start new work.
    std::atomic<bool> cancel{false};
    std::mutex questionLock;
    Question question;
    std::mutex pictureLock;
    std::vector<AnswerEntry> entries;
    // Threads of answers emptied while they ran: closed once ended, joined
    // before the window goes. Main thread only.
    std::vector<void*> orphans;
};

namespace {

// Belongs to the worker once its thread runs, and the worker deletes it. If the thread can't be
// started, the starter deletes it instead.
struct DownloadJob {
    std::string url;
    DlgVerifyPic::SharedState* shared = nullptr;
};

// Parses into a local question and takes the lock only to move the finished result over, so a
// failed request or a malformed reply leaves the shared question as it was.
DWORD FetchQuestion(void* parameter)
{
    auto* job = static_cast<DownloadJob*>(parameter);
    DlgVerifyPic::SharedState* shared = job->shared;
    CHttpRequest request(job->url.c_str());
    request.SetCancelFlag(&shared->cancel);
    delete job;
    std::string body;
    DlgVerifyPic::Question question;
    if (!request.GetBody(body, -1) || !DlgVerifyPic::ParseQuestion(body, question))
        return kDownloadFailed;
    std::lock_guard<std::mutex> guard(shared->questionLock);
    shared->question = std::move(question);
    return kDownloadDelivered;
}

// Hands the picture to the entry of this thread, which exists before the
// thread starts.
DWORD FetchPicture(void* parameter)
{
    auto* job = static_cast<DownloadJob*>(parameter);
    DlgVerifyPic::SharedState* shared = job->shared;
    CHttpRequest request(job->url.c_str());
    request.SetCancelFlag(&shared->cancel);
    delete job;
    size_t size = 0;
    char* block = request.Perform(size, -1);
    if (!block)
        return kDownloadFailed;
    // The thread recognises its entry by its own id instead of holding a pointer, because a new
    // question may clear the entries while the download runs.
    const DWORD me = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(shared->pictureLock);
    for (AnswerEntry& entry : shared->entries) {
        if (entry.thread && entry.threadId == me && !entry.block) {
            entry.block = block;
            entry.size = size;
            return kDownloadDelivered;
        }
    }
    // No entry claims this picture any more: a newer question replaced the entries, or
    // JoinDownloads took the thread handle out. The block has no other owner then, so it is
    // released here.
    std::free(block);
    return kDownloadFailed;
}

// Starts the entry's download; the caller holds the picture lock, so the
// thread finds its entry complete.
void StartPictureDownload(DlgVerifyPic::SharedState& shared, AnswerEntry& entry)
{
    auto* job = new DownloadJob{DlgVerifyPic::MakeAnswerAddress(WebBase(), PlayerWord(), entry.answer), &shared};
    DWORD threadId = 0;
    void* thread = StartThread(&FetchPicture, job, &threadId);
    // The entry keeps a null thread and stays not done, so the next refresh tries this answer
    // again.
    if (!thread) {
        delete job;
        return;
    }
    entry.thread = thread;
    entry.threadId = threadId;
}

} // namespace

DlgVerifyPic::DlgVerifyPic()
    : CHUDDialog(nullptr, -1, HUD_RECT()), m_pShared(std::make_unique<SharedState>())
{
    ClaimWindowGlobal(g_pDlgVerifyPic, this);
    Datalayer* events = Datalayer::GetInstance();
    // Registered from construction on, not from OnShow, because the require notification has to
    // reach a hidden window: OnRequire is what shows it.
    for (uint32_t eventId : kVerifyEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgVerifyPic::OnGameEvent));
}

DlgVerifyPic::~DlgVerifyPic()
{
    // Cleared only if it still points here, so another instance that has taken the global keeps
    // it.
    if (g_pDlgVerifyPic == this)
        g_pDlgVerifyPic = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kVerifyEvents)
            events->Unregister(eventId, this);
    // Has to happen in the destructor body: m_pShared is destroyed right after it, and a worker
    // still running would then use freed memory.
    JoinDownloads();
}

// Raises the cancel flag, gathers the question, picture and orphan handles in one list, waits for
// each and closes it, and frees the undelivered blocks last, when no worker can add another.
void DlgVerifyPic::JoinDownloads()
{
    SharedState& shared = *m_pShared;
    shared.cancel = true;
    std::vector<void*> threads;
    if (m_hQuestionThread)
        threads.push_back(m_hQuestionThread);
    m_hQuestionThread = nullptr;
    {
        std::lock_guard<std::mutex> guard(shared.pictureLock);
        for (AnswerEntry& entry : shared.entries)
            if (entry.thread) {
                threads.push_back(entry.thread);
                // With the handle gone, a worker that finishes from now on finds no matching entry
                // in FetchPicture and frees its picture itself.
                entry.thread = nullptr;
            }
    }
    threads.insert(threads.end(), shared.orphans.begin(), shared.orphans.end());
    shared.orphans.clear();
    // Waited for without the lock, which the threads take to hand over.
    for (void* thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    // What is left are blocks handed over before the handles were taken out above.
    std::lock_guard<std::mutex> guard(shared.pictureLock);
    for (AnswerEntry& entry : shared.entries)
        std::free(entry.block);
    shared.entries.clear();
}

// Looks up all children before it sets any control, so a missing child returns 0 with m_ui still
// empty. A child of the wrong class also returns 0, but the controls that did match stay set.
int DlgVerifyPic::OnInitDialog()
{
    struct Binding {
        const char* name;
        const char* member;
        CHUDWindow* window;
    };
    // The order of the rows matters: the casts below pick the windows by index, so a new row
    // belongs at the end.
    Binding bindings[] = {
        {"DlgVrfyPic_Img", "m_ui.m_pImg", nullptr},
        {"DlgVrfyPic_Img1", "m_ui.m_pImg1", nullptr},
        {"DlgVrfyPic_Img2", "m_ui.m_pImg2", nullptr},
        {"DlgVrfyPic_LblHint", "m_ui.m_pLblHint", nullptr},
        {"DlgVrfyPic_LblError", "m_ui.m_pLblError", nullptr},
        {"DlgVrfyPic_Bnk", "m_ui.m_pBnk", nullptr},
        {"DlgVrfyPic_LblTimer", "m_ui.m_pLblTimer", nullptr},
        {"DlgVrfyPic_BtnRefresh", "m_ui.m_pBtnRefresh", nullptr},
    };
    for (Binding& b : bindings) {
        b.window = GetChildByName(b.name);
        if (!b.window) {
            LogLoadControlFailed(b.member, "DlgVerifyPic", __LINE__);
            return 0;
        }
    }
    m_ui.m_pImg = dynamic_cast<CHUDImage*>(bindings[0].window);
    m_ui.m_pImg1 = dynamic_cast<CHUDImage*>(bindings[1].window);
    m_ui.m_pImg2 = dynamic_cast<CHUDImage*>(bindings[2].window);
    m_ui.m_pLblHint = dynamic_cast<CHUDLabel*>(bindings[3].window);
    m_ui.m_pLblError = dynamic_cast<CHUDLabel*>(bindings[4].window);
    m_ui.m_pBnk = bindings[5].window;
    m_ui.m_pLblTimer = dynamic_cast<CHUDTimerLabel*>(bindings[6].window);
    m_ui.m_pBtnRefresh = dynamic_cast<CHUDButton*>(bindings[7].window);
    if (!m_ui.m_pImg || !m_ui.m_pImg1 || !m_ui.m_pImg2 || !m_ui.m_pLblHint || !m_ui.m_pLblError ||
        !m_ui.m_pLblTimer || !m_ui.m_pBtnRefresh) {
        LogLoadControlFailed("m_ui", "DlgVerifyPic", __LINE__);
        return 0;
    }
    // One control gives two measures: its height is the side of each extra picture, and its width
    // is the circle's radius in ArrangePictures.
    m_nPictureSize = m_ui.m_pBnk->GetSize().height;
    // The three pictures of the layout come first, so FreePicture hands them out before it makes
    // new ones.
    m_Pictures = {m_ui.m_pImg, m_ui.m_pImg1, m_ui.m_pImg2};
    // The handler captures the picture by value, so each click reports its own picture and not the
    // last one of the loop.
    for (CHUDImage* picture : m_Pictures)
        picture->AddEventHandler(this, kEventClicked, [this, picture](CHUDMessage*) { OnPictureClicked(picture); });
    m_ui.m_pBtnRefresh->AddEventHandler(this, kEventClicked, [this](CHUDMessage*) { RefreshPictures(); });
    return 1;
}

void DlgVerifyPic::OnShow()
{
    // Disabled until OnQuestionEnded has built the entries of the new question, as a refresh works
    // on those entries.
    if (m_ui.m_pBtnRefresh)
        m_ui.m_pBtnRefresh->Enable(false);
}

int DlgVerifyPic::Render(CHUDRenderMessage* message)
{
    const int result = CHUDDialog::Render(message);
    // Polled after the base class has drawn, so a picture collected in this frame is first drawn
    // in the next one.
    CollectDownloads();
    return result;
}

bool DlgVerifyPic::ParseQuestion(const std::string& text, Question& question)
{
    if (text.empty())
        return false;
    TiXmlDocument document;
    ParseXmlText(document, text);
    if (document.Error())
        return false;
    const TiXmlElement* query = document.FirstChildElement("query");
    if (!query)
        return false;
    const char* asked = query->Attribute("question");
    if (!asked)
        return false;
    // The output is touched only once the reply has passed all checks, so a false return leaves
    // the caller's question unchanged.
    question.text = asked;
    question.answers.clear();
    for (const TiXmlElement* row = query->FirstChildElement("row"); row; row = row->NextSiblingElement("row")) {
        const char* answer = row->Attribute("answer");
        // A row without the attribute still counts, as an empty answer. A question "Q" with one
        // row "a" and one bare row gives the answers "a" and "".
        question.answers.push_back(answer ? answer : "");
    }
    return true;
}

// The id is printed as a signed number: 5 gives "c=5", while 0xFFFFFFFF gives "c=-1".
std::string DlgVerifyPic::MakeQuestionAddress(const char* base, uint32_t verifyId)
{
    return std::string(base ? base : "") + "/imageCreate.php?c=" + std::to_string(int32_t(verifyId));
}

// The answer is encoded so that characters such as "&" can't split the query. Player word 5 and
// answer "a b" give "/imageGet.php?c=5&o=a%20b" after the base.
std::string DlgVerifyPic::MakeAnswerAddress(const char* base, uint32_t playerWord, const std::string& answer)
{
    return std::string(base ? base : "") + "/imageGet.php?c=" + std::to_string(int32_t(playerWord)) +
           "&o=" + PercentEncode(answer);
}

void DlgVerifyPic::RequestQuestion(uint32_t verifyId)
{
    // ArrangePictures adds this to every angle as radians, so it only turns the circle as a whole.
    m_nRotation = RandomRange(0, 0x7FFF, true); // the generator seeded with the time
    MoveToRandomPos();
    if (m_hQuestionThread)
        return;
    const char* base = WebBase();
    // No thread starts here, so no failure is reported later and the retry count stays as it is.
    if (!*base)
        return; // the server has named no web address yet
    // Lowered before the thread starts, or the new request would begin with a raised cancel flag.
    m_pShared->cancel = false;
    auto* job = new DownloadJob{MakeQuestionAddress(base, verifyId), m_pShared.get()};
    m_hQuestionThread = StartThread(&FetchQuestion, job, nullptr);
    if (!m_hQuestionThread)
        delete job;
    NoteDownloads();
}

void DlgVerifyPic::CollectDownloads()
{
    // A timeout of zero only asks whether the thread has ended, so the frame never waits for the
    // network.
    if (m_hQuestionThread && WaitForSingleObject(m_hQuestionThread, 0) == WAIT_OBJECT_0) {
        DWORD code = kDownloadFailed;
        GetExitCodeThread(m_hQuestionThread, &code);
        CloseHandle(m_hQuestionThread);
        // Must be null before OnQuestionEnded runs: a retry from there calls RequestQuestion,
        // which returns without a download while a handle is set.
        m_hQuestionThread = nullptr;
        OnQuestionEnded(code);
    }
    CollectPictures();
    NoteDownloads();
}

// Has to run after each change to the running downloads. It takes the picture lock through
// RunningPictureDownloads, so a caller must not hold that lock.
void DlgVerifyPic::NoteDownloads()
{
    SetHiddenWork(m_hQuestionThread || !m_pShared->orphans.empty() || RunningPictureDownloads() > 0);
}

void DlgVerifyPic::OnQuestionEnded(unsigned long exitCode)
{
    SharedState& shared = *m_pShared;
    if (exitCode != kDownloadDelivered) {
        // The count starts at 0 and is tested before it grows, so the values 0 to 5 each allow one
        // more request: seven requests in all, counting the first. Each retry also moves the
        // window and picks a new rotation.
        if (m_nRetries <= kMaxRetryIndex) {
            RequestQuestion(m_nVerifyId);
            ++m_nRetries;
        }
        return;
    }
    // Copied out so that the question lock isn't held while the caption is set and the threads are
    // started.
    Question question;
    {
        std::lock_guard<std::mutex> guard(shared.questionLock);
        question = shared.question;
    }
    if (m_ui.m_pLblHint) {
        std::u16string text;
        MultiByteToWide(question.text.c_str(), text, true);
        m_ui.m_pLblHint->SetCaption(text);
    }
    if (question.answers.size() > kMaxAnswers)
        question.answers.resize(kMaxAnswers);
    {
        std::lock_guard<std::mutex> guard(shared.pictureLock);
        // Threads still busy with the old question become orphans: their handles are kept for
        // closing later, and their pictures are dropped because no entry matches them any more.
        for (AnswerEntry& entry : shared.entries) {
            if (entry.thread)
                shared.orphans.push_back(entry.thread);
            std::free(entry.block);
        }
        shared.entries.clear();
        shared.entries.reserve(question.answers.size());
        for (const std::string& answer : question.answers) {
            // The lock is held over the whole loop, so a fast worker can't search the entries
            // while the list is still growing.
            shared.entries.push_back(AnswerEntry{answer});
            StartPictureDownload(shared, shared.entries.back());
        }
    }
    if (m_ui.m_pBtnRefresh)
        m_ui.m_pBtnRefresh->Enable(true);
}

void DlgVerifyPic::CollectPictures()
{
    SharedState& shared = *m_pShared;
    bool anyEnded = false;
    {
        std::lock_guard<std::mutex> guard(shared.pictureLock);
        for (AnswerEntry& entry : shared.entries) {
            // Must stay a zero timeout. A worker needs the picture lock to hand over, so waiting
            // for it here with the lock held would block both threads for good.
            if (!entry.thread || WaitForSingleObject(entry.thread, 0) != WAIT_OBJECT_0)
                continue;
            if (HTEXTURE texture = MakeVerifyTexture(entry.block, entry.size)) {
                CHUDImage* picture = FreePicture();
                // Marks the picture as taken at once, so the next entry of this loop gets a
                // different one from FreePicture.
                picture->GetProperties().SetString(kAnswerProperty, entry.answer);
                picture->SetTexture(texture);
                entry.done = true;
            }
            CloseHandle(entry.thread);
            // A null thread together with a false done flag is the state from which a refresh
            // fetches the picture again.
            entry.thread = nullptr;
            entry.threadId = 0;
            std::free(entry.block);
            entry.block = nullptr;
            entry.size = 0;
            anyEnded = true;
        }
    }
    // The index moves on only when nothing was erased, because erasing shifts the next handle into
    // the same place.
    for (size_t i = 0; i < shared.orphans.size();) {
        if (WaitForSingleObject(shared.orphans[i], 0) == WAIT_OBJECT_0) {
            CloseHandle(shared.orphans[i]);
            shared.orphans.erase(shared.orphans.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    if (anyEnded)
        ArrangePictures();
}

CHUDImage* DlgVerifyPic::FreePicture()
{
    for (CHUDImage* picture : m_Pictures)
        if (!picture->GetProperties().Find(kAnswerProperty))
            return picture;
    // Subtracting the picture's side keeps it inside the window: a width of 400 and a side of 80
    // scale the random number by 320. A window smaller than the picture gives 0.
    const HUD_SIZE window = GetSize();
    const int32_t s = m_nPictureSize;
    const int32_t x = int32_t(NextHUDRandom() * double(window.width > s ? window.width - s : 0));
    const int32_t y = int32_t(NextHUDRandom() * double(window.height > s ? window.height - s : 0));
    auto* picture = new CHUDImage(this, -1, HUD_RECT(x, y, s, s));
    picture->AddEventHandler(this, kEventClicked, [this, picture](CHUDMessage*) { OnPictureClicked(picture); });
    // Kept for later questions too: ClearPictures empties a picture but leaves it in the list.
    m_Pictures.push_back(picture);
    return picture;
}

void DlgVerifyPic::ArrangePictures()
{
    if (!m_ui.m_pBnk)
        return;
    std::vector<CHUDImage*> shown;
    for (CHUDImage* picture : m_Pictures)
        if (picture->GetProperties().Find(kAnswerProperty))
            shown.push_back(picture);
    const double radius = double(m_ui.m_pBnk->GetSize().width);
    const HUD_POSITION centre = m_ui.m_pBnk->GetPos();
    const double pi = std::acos(-1.0);
    for (size_t k = 0; k < shown.size(); ++k) {
        // Spreads the shown pictures evenly: four of them stand a quarter turn apart. With none
        // shown the loop doesn't run, so nothing is divided by zero.
        const double angle = 2.0 * pi * double(k) / double(shown.size()) + double(m_nRotation);
        shown[k]->SetPos(HUD_POSITION(int32_t(centre.x + radius * std::cos(angle)),
                                      int32_t(centre.y + radius * std::sin(angle))));
    }
}

void DlgVerifyPic::ClearPictures()
{
    for (CHUDImage* picture : m_Pictures) {
        picture->SetTexture(nullptr);
        // Removing the property is what frees a picture: FreePicture, ArrangePictures and the
        // click handler all test it, not the texture.
        picture->GetProperties().Remove(kAnswerProperty);
    }
}

void DlgVerifyPic::RefreshPictures()
{
    SharedState& shared = *m_pShared;
    shared.cancel = false;
    {
        std::lock_guard<std::mutex> guard(shared.pictureLock);
        for (AnswerEntry& entry : shared.entries)
            if (!entry.done && !entry.thread)
                StartPictureDownload(shared, entry);
    }
    NoteDownloads();
}

void DlgVerifyPic::OnPictureClicked(CHUDImage* picture)
{
    std::string answer;
    // A picture without an answer ignores the click. Otherwise the answer's text is sent, not its
    // position, and the window stays open until OnResult closes it.
    if (!picture->GetProperties().GetString(kAnswerProperty, answer))
        return;
    CShellRequest(INLMSG_SEND_CAPTCHA_RESULT).Text(answer.c_str()).ToServer(0);
}

int32_t DlgVerifyPic::RunningPictureDownloads() const
{
    std::lock_guard<std::mutex> guard(m_pShared->pictureLock);
    int32_t running = 0;
    for (const AnswerEntry& entry : m_pShared->entries)
        if (entry.thread)
            ++running;
    return running;
}

// Neither closes handles nor takes results; CollectDownloads still has to follow. That call is
// also what starts the pictures of a finished question, so waiting for those takes a second call.
void DlgVerifyPic::WaitForDownloads()
{
    if (m_hQuestionThread)
        WaitForSingleObject(m_hQuestionThread, INFINITE);
    std::vector<void*> threads;
    {
        std::lock_guard<std::mutex> guard(m_pShared->pictureLock);
        for (const AnswerEntry& entry : m_pShared->entries)
            if (entry.thread)
                threads.push_back(entry.thread);
    }
    for (void* thread : threads)
        WaitForSingleObject(thread, INFINITE);
}

void DlgVerifyPic::OnRequire(IMessageReader* reader)
{
    const uint32_t kind = uint32_t(reader->ReadBits(32));
    const uint32_t verifyId = uint32_t(reader->ReadBits(32));
    const uint32_t limit = uint32_t(reader->ReadBits(32));
    const uint32_t style = uint32_t(reader->ReadBits(32));
    // Tested after all four words are read, so a notification for another kind changes nothing in
    // this window.
    if (kind != kKindPicture)
        return;
    if (m_ui.m_pLblError)
        m_ui.m_pLblError->Show(style != 3 && style != 4);
    if (m_ui.m_pLblTimer)
        m_ui.m_pLblTimer->SetTime(limit);
    ClearPictures();
    Show(true);
    RequestQuestion(verifyId);
    // Kept for the retries in OnQuestionEnded, which ask for the same id again. The first request
    // gets the id as its argument.
    m_nVerifyId = verifyId;
    m_nRetries = 0;
}

void DlgVerifyPic::OnResult(IMessageReader* reader)
{
    const uint32_t kind = uint32_t(reader->ReadBits(32));
    const uint32_t result = uint32_t(reader->ReadBits(32));
    if (kind != kKindPicture)
        return;
    // Only 0 closes the window. 1 and 2 change the error text and leave the pictures in place for
    // another click, and other values do nothing.
    switch (result) {
    case 0:
        Show(false);
        break;
    case 1:
        if (m_ui.m_pLblError)
            m_ui.m_pLblError->SetCaption(GetHUDString("IDS_DLGVRFYPIC_ERROR"));
        break;
    case 2:
        if (m_ui.m_pLblError)
            m_ui.m_pLblError->SetCaption(GetHUDString("IDS_DLGVRFYPIC_TIMEOUT"));
        break;
    default:
        break;
    }
}

uint32_t DlgVerifyPic::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_ON_CAPTCHA_VERIFY_REQUIRE:
        if (reader)
            OnRequire(reader);
        break;
    case INLMSG_ON_CAPTCHA_VERIFY_RESULT:
        if (reader)
            OnResult(reader);
        break;
    // Needs nothing from the message, so it runs without a reader, unlike the two cases above.
    case INLMSG_S2C_PLAYER_LOGOUT:
        Show(false);
        ClearPictures();
        break;
    default:
        break;
    }
    return 1;
}
