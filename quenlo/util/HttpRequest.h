// HTTP GET of the web lists on worker threads: CHttpRequest (a blocking GET
// that returns the whole body), the thread starts, the query header of the
// XML replies, and CWebQueryThread, the worker contract of the windows.
//
// Only http and https are fetched, with certificate and host checks on; a
// redirect is followed at most KYV_HTTP_MAX_REDIRECTS times, only to http or
// https, and credentials are never sent on to another host.
#pragma once

#include "kyvwin.h"

#include <atomic>
#include <cstddef>
#include <string>

class TiXmlDocument;

constexpr long KYV_HTTP_MAX_REDIRECTS = 10;

// The growing receive buffer of one transfer (C allocator).
struct HttpReceiveBuffer {
    char* data = nullptr;
    size_t used = 0;
    size_t capacity = 0;
};

// Lets another thread wake a transfer that waits for data, so that a cancel
// flag raised there ends the transfer at once instead of at the transfer's
// next progress call (up to a second later). Raise the flag, then Wake.
class CHttpWakeup {
public:
    CHttpWakeup();
    ~CHttpWakeup();
    CHttpWakeup(const CHttpWakeup&) = delete;
    CHttpWakeup& operator=(const CHttpWakeup&) = delete;
    // Any thread; nothing happens while no transfer runs.
    void Wake();

private:
    friend class CHttpRequest;
    void Attach(void* multi);
    void Detach();

    CRITICAL_SECTION* m_pLock;
    void* m_pMulti = nullptr; // the running transfer's multi handle
};

class CHttpRequest {
public:
    explicit CHttpRequest(const char* url = "");
    void SetUrl(const char* url);
    const std::string& GetUrl() const { return m_strUrl; }
    // The HTTP status of the last transfer (0 before any).
    int GetResponseCode() const { return m_nResponseCode; }
    // A flag that, once set, ends the transfer early as a failure. It is read
    // on the transfer's thread; the owner sets it from another.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_pCancel = cancel; }
    // Where the owner wakes the transfer after raising the cancel flag.
    void SetWakeup(CHttpWakeup* wakeup) { m_pWakeup = wakeup; }

    // One GET; the body in a block the caller frees with free(), or null on
    // any transfer failure and for an empty body. timeoutSeconds -1: none.
    char* Perform(size_t& length, int timeoutSeconds);
    // Appends the body; 1, or 0 with the text unchanged when Perform failed.
    int GetBody(std::string& body, int timeoutSeconds);

    // The transfer's write callback: appends, growing by at least 1,024 bytes.
    static size_t WriteCallback(char* bytes, size_t size, size_t count, void* buffer);

private:
    std::string m_strUrl;
    int m_nResponseCode = 0;
    const std::atomic<bool>* m_pCancel = nullptr;
    CHttpWakeup* m_pWakeup = nullptr;
};

// Thread starts for the web queries. The thread function of StartUrlThread
// receives a heap copy of the URL (std::string*) and deletes it.
HANDLE StartUrlThread(const std::string& url, LPTHREAD_START_ROUTINE function, DWORD* threadId);
HANDLE StartThread(LPTHREAD_START_ROUTINE function, void* parameter, DWORD* threadId);
// The toolkit's form, whose third argument (creation flags) is not used.
inline HANDLE StartThread(LPTHREAD_START_ROUTINE function, void* parameter, DWORD, DWORD* threadId)
{
    return StartThread(function, parameter, threadId);
}

// The attributes of a reply's top-level "query" element.
struct QueryHeader {
    int32_t date = 0;
    int32_t page = 0;
    int32_t limit = 0;
    int32_t amount = 0;
    std::string order;
};
// False when the document has a parse error or no top-level "query".
bool ParseQueryHeader(const TiXmlDocument& document, QueryHeader& header);
inline bool ReadQueryHeader(const TiXmlDocument& document, QueryHeader& header)
{
    return ParseQueryHeader(document, header);
}

// One web query on a worker thread, as the windows run them: started from
// the main thread, polled once per update without waiting, its result taken
// under the result lock once the worker has ended. Stop (also run by the
// destructor) cancels the transfer and waits for the worker: a worker is
// never killed, so it never dies holding the lock.
class CWebQueryThread {
public:
    enum State { kIdle, kRunning, kSucceeded, kFailed };
    static constexpr DWORD kExitSuccess = 0;
    static constexpr DWORD kExitFailure = 100;

    CWebQueryThread();
    ~CWebQueryThread();
    CWebQueryThread(const CWebQueryThread&) = delete;
    CWebQueryThread& operator=(const CWebQueryThread&) = delete;

    // False while a worker is running (a second request is refused) or when
    // the thread cannot be started.
    bool Start(const std::string& url, int timeoutSeconds);
    // Without waiting: kRunning while the worker runs; the call that finds it
    // ended reports its outcome once (the handle is then closed), and later
    // calls kIdle, as when none was started.
    State Poll();
    bool IsRunning() const { return m_hThread != nullptr; }
    // Whether a Poll has anything to report: a worker runs, or its outcome
    // (a start that failed included) has not been reported yet.
    bool IsPending() const { return m_hThread != nullptr || m_eLast != kIdle; }
    // Moves the fetched body out (under the result lock); empty after a failure.
    std::string TakeResult();
    void Stop();

private:
    static DWORD Run(void* self);

    HANDLE m_hThread = nullptr;
    CRITICAL_SECTION* m_pLock;
    std::string m_strUrl;
    int m_nTimeout = -1;
    std::string m_strResult;
    std::atomic<bool> m_bCancel{false};
    CHttpWakeup m_Wakeup;
    State m_eLast = kIdle;
};
