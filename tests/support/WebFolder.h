// A folder served over HTTP on 127.0.0.1 for the login road: a GET of
// "/NAME" or "/NAME?QUERY" answers the file NAME of the folder, or for a
// query the file "NAME@QUERY" when the folder holds one (a page that
// answers each query its own way); 404 for a missing file or a name with a
// separator or "..". Each "$login_port" in the file is replaced by the
// login listener's port.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "HttpFixtureServer.h"

inline FixtureReply ServeWebFolderFile(const std::string& folder, const std::string& request, uint16_t loginPort)
{
    const size_t start = request.compare(0, 5, "GET /") == 0 ? 5 : std::string::npos;
    if (start == std::string::npos)
        return FixtureReply(400);
    const size_t end = request.find_first_of("? \r\n", start);
    const std::string name = request.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
        return FixtureReply(404);
    std::ifstream file;
    if (end != std::string::npos && request[end] == '?') {
        const size_t queryEnd = request.find_first_of(" \r\n", end);
        const std::string query = request.substr(end + 1, queryEnd == std::string::npos ? std::string::npos
                                                                                          : queryEnd - end - 1);
        if (query.find_first_of("/\\") == std::string::npos && query.find("..") == std::string::npos)
            file.open(folder + "/" + name + "@" + query, std::ios::binary);
    }
    if (!file.is_open())
        file.open(folder + "/" + name, std::ios::binary);
    if (!file)
        return FixtureReply(404);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::string body = bytes.str();
    const std::string variable = "$login_port", port = std::to_string(loginPort);
    for (size_t at = body.find(variable); at != std::string::npos; at = body.find(variable, at + port.size()))
        body.replace(at, variable.size(), port);
    return FixtureReply(200, body);
}

// The web folder served while it lives, its address the client's server
// list base ("env_region_tag"); the earlier value comes back afterwards.
class CServerListWeb {
public:
    CServerListWeb(const std::string& folder, uint16_t loginPort)
        : m_Server([folder, loginPort](const std::string& request) {
              return ServeWebFolderFile(folder, request, loginPort);
          })
    {
        Remember();
        ::setenv(kVariable, BaseUrl().c_str(), 1);
    }
    ~CServerListWeb()
    {
        if (m_bHadValue)
            ::setenv(kVariable, m_Previous.c_str(), 1);
        else
            ::unsetenv(kVariable);
    }
    CServerListWeb(const CServerListWeb&) = delete;
    CServerListWeb& operator=(const CServerListWeb&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_Server.Port()) + "/"; }
    HttpFixtureServer& Server() { return m_Server; }
    // Points the list elsewhere (an empty address: none at all).
    static void SetListAddress(const std::string& address)
    {
        if (address.empty())
            ::unsetenv(kVariable);
        else
            ::setenv(kVariable, address.c_str(), 1);
    }

    static constexpr const char* kVariable = "env_region_tag";

private:
    void Remember()
    {
        const char* value = std::getenv(kVariable);
        m_bHadValue = value != nullptr;
        m_Previous = value ? value : "";
    }

    HttpFixtureServer m_Server;
    bool m_bHadValue = false;
    std::string m_Previous;
};
