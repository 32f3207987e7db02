/*
 * Fetches a URL's body with libcurl, in the calling thread or in a worker that its owner polls,
 * and reads the header of an XML reply. CHttpRequest::Perform drives one transfer on its own multi
 * handle, which lets a cancel flag together with CHttpWakeup end it from another thread. In
 * CWebQueryThread, Start launches Run, Poll reports the outcome once, TakeResult then hands over
 * the body, and Stop cancels and waits. The worker holds the lock during its whole transfer, so
 * the owner touches the result only when no thread handle is open.
 */
#include "HttpRequest.h"

#include "KyvTime.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <mutex>
#include <tinyxml.h>

namespace {

void GlobalInit()
{
    static std::once_flag once;
    // Requests may start on several threads at once; call_once makes the later ones wait until
    // libcurl is set up.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int OnProgress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
    // A nonzero answer makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK. Without a
    // flag the transfer runs on.
    return (flag && flag->load()) ? 1 : 0;
}

// Runs the transfer that the multi handle holds to its end, reading the cancel
// flag before every wait for data. The transfer's result, or
// CURLE_ABORTED_BY_CALLBACK once cancelled.
CURLcode RunTransfer(CURLM* multi, const std::atomic<bool>* cancel)
{
    // Stays a failure until a finished message brings the real result, so an error of the multi
    // handle is never taken for success.
    CURLcode result = CURLE_FAILED_INIT;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return result;
        bool done = false;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            return result;
        // A wake-up that comes between this check and the poll is not lost: libcurl then lets the
        // next poll return at once. Without one, the flag is read again after a second at the
        // latest.
        if (cancel && cancel->load())
            return CURLE_ABORTED_BY_CALLBACK;
        // Returns early for data, for libcurl's own timers and for a wake-up.
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
            return result;
    }
}

} // namespace

CHttpWakeup::CHttpWakeup() : m_pLock(CreateLock()) {}

CHttpWakeup::~CHttpWakeup()
{
    DestroyLock(m_pLock);
}

void CHttpWakeup::Wake()
{
    // Under the lock: the transfer cannot release its handle meanwhile.
    Lock(m_pLock);
    // Null before Attach and after Detach; the wake-up then does nothing and the cancel flag alone
    // has to stop the transfer.
    if (m_pMulti)
        curl_multi_wakeup(static_cast<CURLM*>(m_pMulti));
    Unlock(m_pLock);
}

void CHttpWakeup::Attach(void* multi)
{
    Lock(m_pLock);
    m_pMulti = multi;
    Unlock(m_pLock);
}

void CHttpWakeup::Detach()
{
    Lock(m_pLock);
    m_pMulti = nullptr;
    Unlock(m_pLock);
}

CHttpRequest::CHttpRequest(const char* url) : m_strUrl(url ? url : "") {}

void CHttpRequest::SetUrl(const char* url)
{
    m_strUrl.clear();
    // The old code belongs to the former address.
    m_nResponseCode = 0;
    m_strUrl = url ? url : "";
}

size_t CHttpRequest::WriteCallback(char* bytes, size_t size, size_t count, void* buffer)
{
    auto* b = static_cast<HttpReceiveBuffer*>(buffer);
    // Checks the product before it is formed. Returning fewer bytes than were offered makes
    // libcurl end the transfer with a write error.
    if (count && size > SIZE_MAX / count)
        return 0;
    const size_t n = size * count;
    if (n > SIZE_MAX - b->used)
        return 0;
    if (b->capacity < b->used + n) {
        // The room at least doubles, so a long reply arriving in many small
        // pieces is copied a bounded number of times, not once per piece.
        size_t capacity = b->capacity < 1024 ? 1024 : b->capacity;
        // With 1024 bytes of room, 1000 used and 3000 arriving, the room goes to 2048 and then
        // 4096. Where doubling would overflow, the exact need is taken.
        while (capacity < b->used + n)
            capacity = capacity > SIZE_MAX / 2 ? b->used + n : capacity * 2;
        char* grown = static_cast<char*>(std::realloc(b->data, capacity));
        // realloc leaves the old block alone when it fails; b->data still points to it and Perform
        // frees it.
        if (!grown)
            return 0; // out of memory ends the transfer as a failure
        b->data = grown;
        b->capacity = capacity;
    }
    if (n)
        std::memcpy(b->data + b->used, bytes, n);
    b->used += n;
    return n;
}

// The bytes come from realloc, carry no terminator and belong to the caller, who releases them
// with free.
char* CHttpRequest::Perform(size_t& length, int timeoutSeconds)
{
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl)
        return nullptr;
    HttpReceiveBuffer buffer;
    curl_easy_setopt(curl, CURLOPT_URL, m_strUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CHttpRequest::WriteCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &buffer);
    // The second list covers redirects, so a server cannot send the request on to another scheme
    // such as file.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Both checks are needed: the first that the certificate chain holds, the second that the
    // certificate names this host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, KYV_HTTP_MAX_REDIRECTS);
    // Keeps libcurl from using signals for its timeouts, which does not work with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Progress calls are off by default; without this OnProgress would never run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, m_pCancel);
    // With -1 libcurl's default stays, which sets no limit on the whole transfer.
    if (timeoutSeconds != -1)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    // A multi handle of its own, so that a wake-up from another thread ends
    // the wait for data at once.
    CURLcode result = CURLE_OUT_OF_MEMORY;
    if (CURLM* multi = curl_multi_init()) {
        if (curl_multi_add_handle(multi, curl) == CURLM_OK) {
            if (m_pWakeup)
                m_pWakeup->Attach(multi);
            result = RunTransfer(multi, m_pCancel);
            // Detached before the cleanup below, so that Wake cannot reach a multi handle already
            // released.
            if (m_pWakeup)
                m_pWakeup->Detach();
            curl_multi_remove_handle(multi, curl);
        }
        curl_multi_cleanup(multi);
    }
    long code = 0;
    // Must be read before the easy handle is cleaned up; it stays 0 when no response came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    m_nResponseCode = static_cast<int>(code);
    curl_easy_cleanup(curl);
    // The test is on the transfer, not on the HTTP status: a 404 page counts as success here, and
    // its code is in m_nResponseCode. The partial body of a failed transfer is dropped.
    if (result != CURLE_OK) {
        length = 0;
        std::free(buffer.data);
        return nullptr;
    }
    length = buffer.used;
    return buffer.data;
}

int CHttpRequest::GetBody(std::string& body, int timeoutSeconds)
{
    size_t length = 0;
    char* data = Perform(length, timeoutSeconds);
    if (!data)
        return 0;
    // Appends, so a caller's earlier text stays; on failure body is left untouched.
    body.append(data, length);
    std::free(data);
    return 1;
}

HANDLE StartUrlThread(const std::string& url, LPTHREAD_START_ROUTINE function, DWORD* threadId)
{
    // The started thread owns this copy and has to delete it.
    auto* copy = new std::string(url);
    HANDLE thread = CreateThread(nullptr, 0, function, copy, 0, threadId);
    if (!thread) {
        GetLastError();
        delete copy; // the thread that would have owned it never ran
    }
    return thread;
}

HANDLE StartThread(LPTHREAD_START_ROUTINE function, void* parameter, DWORD* threadId)
{
    HANDLE thread = CreateThread(nullptr, 0, function, parameter, 0, threadId);
    if (!thread)
        GetLastError();
    return thread;
}

bool ParseQueryHeader(const TiXmlDocument& document, QueryHeader& header)
{
    if (document.Error())
        return false;
    const TiXmlElement* query = document.FirstChildElement("query");
    if (!query)
        return false;
    const char* date = query->Attribute("date");
    header.date = date ? std::atoi(date) : 0;
    // A missing or non-numeric page, limit or amount leaves the header's former value, while date
    // and order are reset to 0 and "".
    int v = 0;
    if (query->QueryIntAttribute("page", &v) == TIXML_SUCCESS)
        header.page = v;
    if (query->QueryIntAttribute("limit", &v) == TIXML_SUCCESS)
        header.limit = v;
    if (query->QueryIntAttribute("amount", &v) == TIXML_SUCCESS)
        header.amount = v;
    const char* order = query->Attribute("order");
    header.order = order ? order : "";
    return true;
}

// --- CWebQueryThread -------------------------------------------------------------

CWebQueryThread::CWebQueryThread() : m_pLock(CreateLock()) {}

CWebQueryThread::~CWebQueryThread()
{
    // The worker uses this object and its lock, so it has to end before either goes.
    Stop();
    DestroyLock(m_pLock);
}

bool CWebQueryThread::Start(const std::string& url, int timeoutSeconds)
{
    // An ended thread also blocks a new start until Poll or Stop has closed its handle.
    if (m_hThread)
        return false;
    // Written before the thread exists, since the worker reads these without the lock.
    m_strUrl = url;
    m_nTimeout = timeoutSeconds;
    m_bCancel = false;
    Lock(m_pLock);
    m_strResult.clear();
    Unlock(m_pLock);
    m_hThread = StartThread(&CWebQueryThread::Run, this, nullptr);
    // A thread that could not be created is reported by the next Poll as kFailed, once.
    m_eLast = m_hThread ? kRunning : kFailed;
    return m_hThread != nullptr;
}

DWORD CWebQueryThread::Run(void* self)
{
    auto* me = static_cast<CWebQueryThread*>(self);
    CHttpRequest request(me->m_strUrl.c_str());
    request.SetCancelFlag(&me->m_bCancel);
    request.SetWakeup(&me->m_Wakeup);
    Lock(me->m_pLock);
    int ok = request.GetBody(me->m_strResult, me->m_nTimeout);
    Unlock(me->m_pLock);
    // The exit code is how the outcome reaches Poll, which therefore never needs the lock.
    return ok ? kExitSuccess : kExitFailure;
}

CWebQueryThread::State CWebQueryThread::Poll()
{
    if (!m_hThread) {
        // Once reported, an ended query is no query: a window that polls on
        // does not take the same outcome twice.
        const State last = m_eLast;
        m_eLast = kIdle;
        return last;
    }
    // A wait of 0 only tests the thread and never blocks the caller.
    if (WaitForSingleObject(m_hThread, 0) != WAIT_OBJECT_0)
        return kRunning;
    // Preset to failure, so an exit code that cannot be read does not pass for success.
    DWORD code = kExitFailure;
    GetExitCodeThread(m_hThread, &code);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_eLast = kIdle;
    return code == kExitSuccess ? kSucceeded : kFailed;
}

std::string CWebQueryThread::TakeResult()
{
    if (m_hThread)
        return std::string(); // the worker holds the lock for its whole transfer
    Lock(m_pLock);
    std::string out = std::move(m_strResult);
    // A moved-from string has unspecified content; clearing it makes a second call answer an empty
    // text.
    m_strResult.clear();
    Unlock(m_pLock);
    return out;
}

void CWebQueryThread::Stop()
{
    if (!m_hThread)
        return;
    // Set before the wake-up: a transfer woken first could find the flag still clear and go back
    // to waiting.
    m_bCancel = true;
    m_Wakeup.Wake(); // a transfer waiting for data ends now, not at its next progress call
    // Must precede the lock below, which the worker keeps until its transfer ends. The result is
    // dropped even if the query had just succeeded.
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_eLast = kIdle;
    Lock(m_pLock);
    m_strResult.clear();
    Unlock(m_pLock);
}
