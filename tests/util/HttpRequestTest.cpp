#include "HttpRequest.h"

#include "HttpFixtureServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <tinyxml.h>

namespace {

FixtureReply Routes(const std::string& request)
{
    auto is = [&](const char* path) { return request.rfind(std::string("GET ") + path + " ", 0) == 0; };
    if (is("/list.xml"))
        return {200, "<query date=\"20240101\" page=\"2\"><row id=\"1\"/></query>"};
    if (is("/missing"))
        return {404, "not here"};
    if (is("/empty"))
        return {200, ""};
    if (is("/slow"))
        return {200, "late", "", 3000};
    if (is("/loop"))
        return {302, "", "Location: /loop\r\n"};
    if (is("/to-file"))
        return {302, "", "Location: file:///etc/hostname\r\n"};
    if (is("/big"))
        return {200, std::string(100000, 'b')};
    return {200, "hello"};
}

TEST(HttpRequest, GetBodyFromTheFixture)
{
    HttpFixtureServer server(Routes);
    CHttpRequest request(server.Url("/hello").c_str());
    std::string body = "prefix:";
    EXPECT_EQ(request.GetBody(body, 10), 1);
    EXPECT_EQ(body, "prefix:hello");
    EXPECT_EQ(request.GetResponseCode(), 200);
    // A second fetch appends.
    EXPECT_EQ(request.GetBody(body, -1), 1);
    EXPECT_EQ(body, "prefix:hellohello");

    request.SetUrl(server.Url("/big").c_str());
    EXPECT_EQ(request.GetResponseCode(), 0);
    std::string big;
    EXPECT_EQ(request.GetBody(big, 10), 1);
    EXPECT_EQ(big.size(), 100000u);

    // Status is stored, not judged: a 404 with a body is a success.
    request.SetUrl(server.Url("/missing").c_str());
    std::string text;
    EXPECT_EQ(request.GetBody(text, 10), 1);
    EXPECT_EQ(text, "not here");
    EXPECT_EQ(request.GetResponseCode(), 404);
}

TEST(HttpRequest, FailuresLeaveTheTextUnchanged)
{
    HttpFixtureServer server(Routes);
    struct Case {
        std::string url;
        int timeout;
    };
    const Case cases[] = {
        {server.Url("/empty"), 10},      // an empty body counts as failure
        {server.Url("/loop"), 10},       // redirects are limited
        {server.Url("/to-file"), 10},    // a redirect may only go to http or https
        {"file:///etc/hostname", 10},    // only http and https are fetched
        {"ftp://127.0.0.1:1/x", 10},
        {"http://127.0.0.1:1/closed", 10}, // nobody listens
        {"https://127.0.0.1:" + std::to_string(server.Port()) + "/hello", 10}, // no TLS there
    };
    for (const Case& c : cases) {
        CHttpRequest request(c.url.c_str());
        std::string text = "unchanged";
        EXPECT_EQ(request.GetBody(text, c.timeout), 0) << c.url;
        EXPECT_EQ(text, "unchanged") << c.url;
        size_t length = 99;
        EXPECT_EQ(request.Perform(length, c.timeout), nullptr);
        EXPECT_EQ(length, 0u);
    }
}

TEST(HttpRequest, TimeOut)
{
    HttpFixtureServer server(Routes);
    CHttpRequest request(server.Url("/slow").c_str());
    std::string text;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(request.GetBody(text, 1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
}

TEST(HttpRequest, CredentialsStayWithTheirHost)
{
    HttpFixtureServer other([](const std::string&) { return FixtureReply{200, "other"}; });
    std::string target = other.Url("/landing");
    HttpFixtureServer first([&](const std::string&) { return FixtureReply{302, "", "Location: " + target + "\r\n"}; });
    std::string url = "http://user:secret@127.0.0.1:" + std::to_string(first.Port()) + "/start";
    CHttpRequest request(url.c_str());
    std::string text;
    EXPECT_EQ(request.GetBody(text, 10), 1);
    EXPECT_EQ(text, "other");
    ASSERT_EQ(first.Requests().size(), 1u);
    EXPECT_NE(first.Requests()[0].find("Authorization: Basic"), std::string::npos);
    ASSERT_EQ(other.Requests().size(), 1u);
    EXPECT_EQ(other.Requests()[0].find("Authorization"), std::string::npos);
}

// The reply's buffer keeps every piece in order, and its room at least
// doubles when it grows: a reply of many small pieces is not copied whole
// once per piece.
TEST(HttpRequest, ReceiveBufferGrowth)
{
    HttpReceiveBuffer buffer;
    std::string ten(10, 'a'), more(2000, 'b');
    EXPECT_EQ(CHttpRequest::WriteCallback(ten.data(), 1, ten.size(), &buffer), 10u);
    EXPECT_EQ(buffer.capacity, 1024u);
    EXPECT_EQ(CHttpRequest::WriteCallback(more.data(), 2, 1000, &buffer), 2000u);
    EXPECT_EQ(buffer.capacity, 2048u);
    EXPECT_EQ(buffer.used, 2010u);
    EXPECT_EQ(std::string(buffer.data + 8, 4), "aabb");

    int grown = 0;
    const std::string piece(16, 'c');
    for (int i = 0; i < 65536; ++i) {
        const size_t before = buffer.capacity;
        ASSERT_EQ(CHttpRequest::WriteCallback(const_cast<char*>(piece.data()), 1, piece.size(), &buffer), 16u);
        grown += buffer.capacity != before;
    }
    EXPECT_EQ(buffer.used, 2010u + 65536u * 16u);
    EXPECT_LE(grown, 10);
    EXPECT_EQ(std::string(buffer.data + buffer.used - 4, 4), "cccc");
    EXPECT_EQ(CHttpRequest::WriteCallback(more.data(), SIZE_MAX / 2, 3, &buffer), 0u) << "a size that overflows";
    std::free(buffer.data);
}

TEST(QueryHeader, ReadsTheQueryElement)
{
    QueryHeader header;
    header.limit = 33;
    TiXmlDocument doc;
    doc.Parse("<query date=\"20240101\" page=\"2\" amount=\"x\" order=\"price\"><row/></query>");
    ASSERT_TRUE(ParseQueryHeader(doc, header));
    EXPECT_EQ(header.date, 20240101);
    EXPECT_EQ(header.page, 2);
    EXPECT_EQ(header.limit, 33) << "absent: unchanged";
    EXPECT_EQ(header.amount, 0) << "not a number: unchanged";
    EXPECT_EQ(header.order, "price");

    TiXmlDocument other;
    other.Parse("<result/>");
    EXPECT_FALSE(ParseQueryHeader(other, header));
    TiXmlDocument broken;
    broken.Parse("<query");
    EXPECT_FALSE(ReadQueryHeader(broken, header));
}

DWORD CountUrl(void* parameter)
{
    auto* url = static_cast<std::string*>(parameter);
    DWORD n = static_cast<DWORD>(url->size());
    delete url;
    return n;
}

TEST(Threads, StartUrlThreadHandsOverACopy)
{
    DWORD id = 0;
    HANDLE thread = StartUrlThread("http://127.0.0.1/x", CountUrl, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 18u);
    CloseHandle(thread);
}

CWebQueryThread::State PollUntilDone(CWebQueryThread& query)
{
    for (int i = 0; i < 1000; ++i) {
        CWebQueryThread::State s = query.Poll();
        if (s != CWebQueryThread::kRunning)
            return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return CWebQueryThread::kRunning;
}

TEST(WebQueryThread, FetchesAndReportsOutcome)
{
    HttpFixtureServer server(Routes);
    CWebQueryThread query;
    EXPECT_EQ(query.Poll(), CWebQueryThread::kIdle);
    ASSERT_TRUE(query.Start(server.Url("/list.xml"), 300));
    EXPECT_FALSE(query.Start(server.Url("/list.xml"), 300)) << "still running";
    EXPECT_EQ(PollUntilDone(query), CWebQueryThread::kSucceeded);
    EXPECT_FALSE(query.IsRunning());
    std::string body = query.TakeResult();
    TiXmlDocument doc;
    doc.Parse(body.c_str());
    QueryHeader header;
    ASSERT_TRUE(ParseQueryHeader(doc, header));
    EXPECT_EQ(header.page, 2);

    ASSERT_TRUE(query.Start(server.Url("/empty"), 300));
    EXPECT_EQ(PollUntilDone(query), CWebQueryThread::kFailed);
    EXPECT_EQ(query.TakeResult(), "");

    ASSERT_TRUE(query.Start(server.Url("/slow"), 1));
    EXPECT_EQ(PollUntilDone(query), CWebQueryThread::kFailed) << "time-out";
}

TEST(WebQueryThread, OwnerGoingAwayStopsTheWorker)
{
    HttpFixtureServer server(Routes);
    auto start = std::chrono::steady_clock::now();
    {
        CWebQueryThread query;
        ASSERT_TRUE(query.Start(server.Url("/slow"), -1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(query.Poll(), CWebQueryThread::kRunning);
    } // the destructor cancels the transfer and waits for the worker
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));

    CWebQueryThread query;
    ASSERT_TRUE(query.Start(server.Url("/slow"), -1));
    query.Stop();
    EXPECT_FALSE(query.IsRunning());
    EXPECT_EQ(query.Poll(), CWebQueryThread::kIdle);
    ASSERT_TRUE(query.Start(server.Url("/hello"), 10)) << "a stopped query can start again";
    EXPECT_EQ(PollUntilDone(query), CWebQueryThread::kSucceeded);
    EXPECT_EQ(query.TakeResult(), "hello");
}

TEST(WebQueryThread, AnEndedQueryReportsItsOutcomeOnce)
{
    HttpFixtureServer server(Routes);
    struct Case {
        const char* path;
        CWebQueryThread::State outcome;
        const char* body;
    };
    const Case cases[] = {
        {"/hello", CWebQueryThread::kSucceeded, "hello"},
        {"/empty", CWebQueryThread::kFailed, ""},
    };
    CWebQueryThread query;
    for (const Case& c : cases) {
        ASSERT_TRUE(query.Start(server.Url(c.path), 10)) << c.path;
        EXPECT_EQ(PollUntilDone(query), c.outcome) << c.path;
        // A window that polls every frame must not take the outcome again.
        EXPECT_EQ(query.Poll(), CWebQueryThread::kIdle) << c.path;
        EXPECT_EQ(query.TakeResult(), c.body) << c.path;
        EXPECT_EQ(query.Poll(), CWebQueryThread::kIdle) << c.path;
    }
}

TEST(WebQueryThread, StopEndsATransferThatWaitsForItsReply)
{
    // The reply is held until the server goes away: only the cancel can end
    // the transfer while the test runs.
    HttpFixtureServer server([](const std::string&) { return FixtureReply{200, "too late", "", 600000}; });
    CWebQueryThread query;
    ASSERT_TRUE(query.Start(server.Url("/held"), -1));
    for (int i = 0; i < 500 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.Requests().size(), 1u) << "the request reached the server";
    EXPECT_EQ(query.Poll(), CWebQueryThread::kRunning);
    query.Stop();
    EXPECT_FALSE(query.IsRunning());
    EXPECT_EQ(query.Poll(), CWebQueryThread::kIdle);
    EXPECT_EQ(query.TakeResult(), "");
}

} // namespace
