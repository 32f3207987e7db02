/*
 * Loads the two partner sign-on libraries on demand and turns their answers into notifications the
 * client sends to itself. The main library fills the shared interface table, while the light one
 * is called directly with a request block and a callback. On success both callbacks go through
 * PostPartnerTicket, which packs the answer into a fixed-size ticket, sends it and wipes the local
 * copy. The library handles and the table are process-wide, so nothing taken from a library may be
 * used after its unload function has run.
 */
#include "PartnerSignOn.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ClientInterfaces.h"
#include "InlMsg.h"
#include "PartnerLogin.h"
#include "ShellMessages.h"
#include "iltclient.h"

namespace {

typedef uint32_t (*GetInterfacesFn)(uint32_t version, QothLoginInterfaceTable* table);
typedef void (*LoginActionFn)(const char* block, PartnerLoginCallback callback);

constexpr uint32_t kInterfaceVersion = 3;
constexpr const char* kBoxTitle = "QOTHLoginTest";

// The partner library, its entry point and its table: one per process.
HMODULE g_hQothLogin = nullptr;
GetInterfacesFn g_pfnGetInterfaces = nullptr;
// The light sign-on library stays loaded once loaded.
HMODULE g_hQothLoginLite = nullptr;

std::string g_ProgramFolder;

// The full path of a library in the folder (null: the program's).
std::string LibraryPath(const char* folder, const char* file)
{
    // An empty folder gives an empty path, which LoadByFullPath refuses, because a bare file name
    // would send Windows searching its own list of folders. "C:/Game" gives
    // "C:/Game/qothLogin.dll"; a folder already ending in a slash gets no second one.
    std::string path = folder ? folder : GetPartnerLibraryFolder();
    if (path.empty())
        return std::string();
    if (path.back() != '/' && path.back() != '\\')
        path += '/';
    return path + file;
}

HMODULE LoadByFullPath(const std::string& path)
{
    if (path.empty())
        return nullptr;
    // With this flag Windows looks for the library's own dependencies beside the library instead
    // of beside the program.
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace

void WipeSecret(void* data, size_t length)
{
    // The volatile pointer keeps the compiler from dropping these writes as dead stores when the
    // buffer is not read again.
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = 0;
}

const char* GetPartnerLibraryFolder()
{
    // Worked out once and cached, so the returned pointer stays good for later callers. A failure
    // caches nothing, and the next call tries again.
    if (g_ProgramFolder.empty()) {
        char path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
        // A length that reaches the buffer size means the path was cut short.
        if (length == 0 || length >= sizeof(path))
            return "";
        std::string folder(path, length);
        const size_t slash = folder.find_last_of("/\\");
        if (slash == std::string::npos)
            return "";
        g_ProgramFolder = folder.substr(0, slash);
    }
    return g_ProgramFolder.c_str();
}

bool IsQothLoginLibraryLoaded()
{
    return g_hQothLogin != nullptr;
}

bool LoadQothLoginLibrary(HWND window, const char* folder)
{
    if (g_pfnGetInterfaces)
        return true;
    g_hQothLogin = LoadByFullPath(LibraryPath(folder, "qothLogin.dll"));
    if (!g_hQothLogin) {
        MessageBoxA(window, "Load QothLogin.dll failed", kBoxTitle, MB_OK);
        return false;
    }
    auto getInterfaces = reinterpret_cast<GetInterfacesFn>(GetProcAddress(g_hQothLogin, "GetInterfaces"));
    if (!getInterfaces) {
        MessageBoxA(window, "Can't find GetInterfaces()", kBoxTitle, MB_OK);
        FreeLibrary(g_hQothLogin);
        // Clearing the handle lets a later call start over and keeps IsQothLoginLibraryLoaded
        // truthful.
        g_hQothLogin = nullptr;
        return false;
    }
    g_pfnGetInterfaces = getInterfaces;
    delete g_pQothLoginInterfaceTable;
    g_pQothLoginInterfaceTable = new QothLoginInterfaceTable{};
    // Only the low byte of the answer counts: 0x100 is a failure, 0x101 a success.
    return (g_pfnGetInterfaces(kInterfaceVersion, g_pQothLoginInterfaceTable) & 0xFF) != 0;
}

void UnloadQothLoginLibrary()
{
    // Shutdown is code inside the library, so it must run before FreeLibrary.
    if (g_pQothLoginInterfaceTable) {
        if (g_pQothLoginInterfaceTable->Shutdown)
            g_pQothLoginInterfaceTable->Shutdown();
        delete g_pQothLoginInterfaceTable;
        g_pQothLoginInterfaceTable = nullptr;
    }
    if (g_hQothLogin)
        FreeLibrary(g_hQothLogin);
    g_hQothLogin = nullptr;
    g_pfnGetInterfaces = nullptr;
}

bool StartLightSignOn(const char* value, const char* folder)
{
    if (!value)
        return false;
    if (!g_hQothLoginLite)
        g_hQothLoginLite = LoadByFullPath(LibraryPath(folder, "QothLoginLite.dll"));
    if (!g_hQothLoginLite)
        return false;
    auto loginAction = reinterpret_cast<LoginActionFn>(GetProcAddress(g_hQothLoginLite, "loginAction"));
    if (!loginAction) {
        FreeLibrary(g_hQothLoginLite);
        g_hQothLoginLite = nullptr;
        return false;
    }
    char block[kLightSignOnBlockSize] = {};
    // The block starts zeroed and its last byte is never written, so the text stays terminated; a
    // longer value is cut.
    std::strncpy(block, value, sizeof(block) - 1);
    loginAction(block, &TavuLoginCallBack);
    WipeSecret(block, sizeof(block));
    return true;
}

void UnloadLightSignOn()
{
    if (g_hQothLoginLite)
        FreeLibrary(g_hQothLoginLite);
    g_hQothLoginLite = nullptr;
}

void BuildPartnerTicket(const void* data, uint32_t length, uint8_t (&ticket)[kPartnerTicketSize])
{
    std::memset(ticket, 0, sizeof(ticket));
    if (!data)
        return;
    const char* bytes = static_cast<const char*>(data);
    // A length above 1 selects the text form. With length 6 and "alice", NUL, "secret", the
    // account fills ticket bytes 100 to 104 and the credential, read from byte 6, fills 0 to 5.
    if (length > 1) {
        // The account, then the credential text right behind it.
        const size_t account = strnlen(bytes, length < kPartnerAccountSize ? length : kPartnerAccountSize);
        std::memcpy(ticket + kPartnerAccountOffset, bytes, account);
        const char* credential = bytes + length;
        std::memcpy(ticket, credential, strnlen(credential, kPartnerCredentialSize));
    } else {
        // Lengths 0 and 1 mean a ready-made ticket, so the data must hold all 122 bytes.
        std::memcpy(ticket, bytes, sizeof(ticket));
    }
}

void PostPartnerTicket(const void* data, uint32_t length)
{
    uint8_t ticket[kPartnerTicketSize];
    BuildPartnerTicket(data, length, ticket);
    // The size is given in bits: 122 * 8 = 976.
    CShellNotify(INLMSG_PELLIX_LOGIN_SUCCESS).Data(ticket, kPartnerTicketSize * 8).U32(length).ToSelf(1);
    WipeSecret(ticket, sizeof(ticket));
}

void LoginCallBack(const void* data, uint32_t length)
{
    std::printf("LoginCallBack iRet=%u\n", length);
    std::fflush(stdout);
    if (length != 0)
        PostPartnerTicket(data, length);
    else
        CShellNotify(INLMSG_PELLIX_LOGIN_FAILED).ToSelf(1);
}

void TavuLoginCallBack(const void* data, uint32_t code)
{
    // The data may carry the credential: only the code is logged.
    if (g_pLTClient)
        g_pLTClient->DebugPrint("TAVULoginCallBack %u\n", code);
    if (code == 0)
        PostPartnerTicket(data, 0);
    else if (code >= 1 && code <= 5)
        CShellNotify(INLMSG_PELLIX_TAVU_LOGIN_FAILED).U32(code).ToSelf(1);
}
