/*
 * Runs the game's client and server shells in one process on an engine object, with a clock moved
 * by hand and a copy of the sample game folder. The constructor prepares clock and folder, Start
 * brings up the server shell and then the client shell, and EnterWorld plays scripted server
 * messages until the world screen is active. CPayload builds a message body, Receive wraps it as a
 * packet in the incoming queue, and the frames run afterwards let the client act on it. Request
 * sends the client's own messages, and DropSent empties the outgoing queue. A step that fails
 * leaves its reason in m_Why and the later ones don't run.
 */
#include "WorldSession.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// The client module's parts, as its load binds them.
#include "BindingModule.h"
#include "CMapMgr.h"
#include "ChatWindows.h"
#include "ClientFXInstall.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "ClientStartup.h"
#include "DlgFellow.h"
#include "DlgFriendLargess.h"
#include "DlgSociality.h"
#include "DlgStallHost.h"
#include "GuideSystem.h"
#include "GuideWindows.h"
#include "HUDInterface.h"
#include "ItemWindows.h"
#include "LoginScreens.h"
#include "MallGuiProxy.h"
#include "MissionGuiProxy.h"
#include "MissionTrackGuiProxy.h"
#include "PlayerPanelWindows.h"
#include "PropertyWindows.h"
#include "SkillWindows.h"
#include "SpecialFXServices.h"
#include "SystemOptionPages.h"
#include "TalismanWindows.h"
#include "TeamGuiProxy.h"
#include "TipHooks.h"
#include "TradeWindows.h"
#include "WorldHUD.h"
#include "WorldWindows.h"

// The shared module's parts.
#include "LoginMessagesByHand.h"
#include "MessageQueue.h"
#include "ModuleBinding.h"
#include "ModuleLoad.h"
#include "NetSession.h"
#include "PacketBuffer.h"
#include "SpecDispatcher.h"

#include "ClientHUDBinding.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "SpecPointers.h"
#include "CharListInfoSpec.h"
#include "GameStatusManage.h"
#include "ServerObjectMgr.h"
#include "iclientshell.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iservershell.h"
#include "KyvSystem.h"
#include "kyvwin.h"

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);
extern "C" void** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace worldbench {

namespace {

// Where the client's server list looks for its web folder.
constexpr const char* kServerListVariable = "env_region_tag";

void LoadClientParts()
{
    StartClientParts();
}

// The destructor calls this after both shells have ended, and also when the constructor gave up
// before Start, so a call added here has to cope with parts that were never loaded.
void UnloadClientParts()
{
    UninstallSpecialFXService();
    UnbindLoginScreens();
    UnbindWorldWindows();
    UnbindSkillWindows();
    UnbindWorldHUD();
    UnbindChatWindows();
    UnbindTipHooks();
    UnbindPlayerPanelWindows();
    UnbindItemWindows();
    UnbindPropertyWindows();
    UnbindFellowWindows();
    UnbindSocialWindows();
    UnbindTeamWindows();
    UnbindStallWindows();
    UnbindPvpWindows();
    UnbindMallWindows();
    UnbindQuestWindows();
    UnbindMapWindows();
    UnbindTalismanWindows();
    UnbindTradeWindows();
    UnbindSystemOptions();
    UnbindGuideWindows();
    UnbindQuestTrackWindows();
    UnbindGuideSystem();
    QuenloModuleUnload();
    UninstallClientFXService();
    UnbindScriptBindings();
    RemoveClientGuiHooks();
}

// Looked up afresh on each call; both callers test the result for null before using it.
IServerShell* ServerShell(CKyvEngine& engine)
{
    return static_cast<IServerShell*>(engine.GetMasterDatabase()->FindCurrent("IServerShell.Default"));
}

// Gives 0 to 15, or -1 for any other character, which Hex takes as its sign to stop.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// --- payloads -------------------------------------------------------------------

CPayload& CPayload::U8(uint8_t value)
{
    m_Bytes.push_back(value);
    return *this;
}

// Low byte first whatever the host's own order: 1040 is 0x0410 and goes out as 10 04. U32 and U64
// are built from halves in the same way, so the whole number is little-endian.
CPayload& CPayload::U16(uint16_t value)
{
    return U8(uint8_t(value)).U8(uint8_t(value >> 8));
}

CPayload& CPayload::U32(uint32_t value)
{
    return U16(uint16_t(value)).U16(uint16_t(value >> 16));
}

CPayload& CPayload::U64(uint64_t value)
{
    return U32(uint32_t(value)).U32(uint32_t(value >> 32));
}

// Copies the bits instead of converting the value, so 1.0f goes out as 00 00 80 3F.
CPayload& CPayload::Float(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return U32(bits);
}

// A 16-bit byte count, then the text without a closing zero; an empty text is just two zero bytes.
// The text has to stay below 65,536 bytes for the count to hold its size.
CPayload& CPayload::Str(const std::string& text)
{
    U16(uint16_t(text.size()));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    return *this;
}

// A field of fixed width: the count written is the width, not the text's length. Shorter text is
// filled up with zeros and longer text is cut, so Chars("abc", 5) writes 05 00 61 62 63 00 00.
CPayload& CPayload::Chars(const std::string& text, size_t size)
{
    U16(uint16_t(size));
    for (size_t i = 0; i < size; ++i)
        U8(i < text.size() ? uint8_t(text[i]) : 0);
    return *this;
}

// No count goes in front, so the reader must know the size. A struct passed here is sent in its
// memory layout, padding included.
CPayload& CPayload::Raw(const void* bytes, size_t size)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    m_Bytes.insert(m_Bytes.end(), first, first + size);
    return *this;
}

// Two digits make a byte. Reading ends at the first pair that isn't hex, and a single digit left
// over is dropped: "0a1" gives the one byte 0A.
CPayload& CPayload::Hex(const std::string& hex)
{
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        U8(uint8_t(high << 4 | low));
    }
    return *this;
}

// Writes a line of kind=value fields in the order they stand. Fields end at whitespace, so a value
// holds none; a field without "=" or of an unknown kind adds nothing. For example, "u16=0x10
// char4=ab" writes 10 00, then 04 00 61 62 00 00.
CPayload& CPayload::Fields(const std::string& fields)
{
    std::istringstream in(fields);
    for (std::string field; in >> field;) {
        const size_t equals = field.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string kind = field.substr(0, equals);
        const std::string value = field.substr(equals + 1);
        // Numbers are parsed with base 0, so 16, 0x10 and 020 mean the same. A char kind carries
        // its width in its name, as in char32, and str and char values lose their surrounding
        // quotes.
        if (kind == "hex")
            Hex(value);
        else if (kind == "str")
            Str(value.size() >= 2 && value.front() == '"' ? value.substr(1, value.size() - 2) : value);
        else if (kind == "u8")
            U8(uint8_t(std::strtoul(value.c_str(), nullptr, 0)));
        else if (kind == "u16")
            U16(uint16_t(std::strtoul(value.c_str(), nullptr, 0)));
        else if (kind == "u32")
            U32(uint32_t(std::strtoul(value.c_str(), nullptr, 0)));
        else if (kind == "u64")
            U64(std::strtoull(value.c_str(), nullptr, 0));
        else if (kind.rfind("char", 0) == 0 && kind.size() > 4)
            Chars(value.size() >= 2 && value.front() == '"' ? value.substr(1, value.size() - 2) : value,
                  size_t(std::atoi(kind.c_str() + 4)));
    }
    return *this;
}

// --- the session ----------------------------------------------------------------

CWorldSession::CWorldSession(EStart start)
{
    // Taken over before anything starts, so that time in the session moves by Frame's steps and
    // not with the real clock.
    KyvClockSetManual(1000, 1700000000000ull);
    m_Engine.RestartClock(1.0f);
    // A writable array, because mkdtemp puts the folder's real name in place of the X's.
    char pattern[] = "/tmp/kyv_worldbench_XXXXXX";
    if (!::mkdtemp(pattern)) {
        m_Why = "no temporary folder";
        return;
    }
    m_Root = pattern;
    // The client reads its tables from "..\\data\\" beside the game folder.
    m_Game = m_Root / "data";
    std::error_code error;
    // Working on a copy leaves the sample as it was; what a run writes into its game folder goes
    // when the destructor removes m_Root.
    std::filesystem::copy(KYV_SAMPLE_GAME_FOLDER, m_Game, std::filesystem::copy_options::recursive, error);
    if (error) {
        m_Why = "the sample game folder did not copy: " + error.message();
        return;
    }
    // Read before it is replaced, so that the destructor can put it back.
    m_PreviousFolder = KyvGetGameFolder();
    KyvSetGameFolder(m_Game.string().c_str());
    // An installed client knows where its server list lies; without an
    // address the list's five-minute refresh, which runs on in the world,
    // opens its failure box there each time. This address is one the
    // client's downloads refuse at once, so nothing leaves the process.
    SetEnvVar(kServerListVariable, "file:///nowhere/");
    // With kStartOnly the session ends here with both shells up and no world entered.
    if (Start() && start == kEnterWorld)
        EnterWorld();
}

// The client shell ends before the server shell, the reverse of their start, and both before the
// client parts are unbound. The module that Start loads first is unloaded last.
CWorldSession::~CWorldSession()
{
    if (m_bClientStarted)
        m_Engine.EndClientShell();
    if (m_bServerStarted)
        if (IServerShell* server = ServerShell(m_Engine))
            server->OnServerTerm();
    UnloadClientParts();
    m_Engine.ReleaseObjectClasses();
    VarnisModuleUnload();
    KyvSetGameFolder(m_PreviousFolder.c_str());
    SetEnvVar(kServerListVariable, nullptr);
    KyvClockSetReal();
    std::error_code ignored;
    if (!m_Root.empty())
        std::filesystem::remove_all(m_Root, ignored);
}

bool CWorldSession::Start()
{
    VarnisModuleLoad();
    LoadClientParts();
    // This is the same interface database that ServerShell searches below.
    SetMasterDatabase(m_Engine.GetMasterDatabase());
    int32_t count = 0, value = 0;
    void** classes = ObjectDLLSetup(&count, m_Engine.GetServer(), &value);
    m_Engine.RegisterObjectClasses(reinterpret_cast<ClassDef**>(classes), count);

    IServerShell* server = ServerShell(m_Engine);
    if (!server) {
        m_Why = "no server shell";
        return false;
    }
    // Set before the shell is initialized, so the destructor calls OnServerTerm even if that
    // fails. m_bClientStarted is set ahead of its call in the same way.
    m_bServerStarted = true;
    if (server->OnServerInitialized() != LT_OK) {
        m_Why = "the server shell did not start";
        return false;
    }
    // Nothing leaves the process: the worker stays stopped, and the game
    // connection stands open as the worker reports an open connection.
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    dispatcher->GetSession()->StopThread();
    dispatcher->HoldWorker(true);

    RMode mode;
    mode.m_Width = kWidth;
    mode.m_Height = kHeight;
    mode.m_BitDepth = 32;
    m_bClientStarted = true;
    if (m_Engine.StartClientShell(&mode) != LT_OK) {
        m_Why = "the client shell did not start";
        return false;
    }
    Frames(2);
    return true;
}

// Takes a message's fields from the first script line for the trigger that sends this id. From "on
// game 29: send 1018 u32=5 ; send 1040 u8=1", id 1018 gives "u32=5" and id 1040 gives "u8=1". The
// result is empty when the script can't be read or nothing matches. Each call reads the script
// from its start.
std::string CWorldSession::RoadPayload(const std::string& trigger, uint16_t messageId) const
{
    std::ifstream file(KYV_ROAD_SCRIPT);
    // The space after the number keeps 104 from matching 1040.
    const std::string send = "send " + std::to_string(messageId) + " ";
    for (std::string line; std::getline(file, line);) {
        // The line must begin with this text, and the colon keeps "game 2" from matching "game
        // 29".
        if (line.rfind("on " + trigger + ":", 0) != 0)
            continue;
        const size_t at = line.find(send);
        if (at == std::string::npos)
            continue;
        const size_t end = line.find(" ;", at);
        return line.substr(at + send.size(), end == std::string::npos ? std::string::npos : end - at - send.size());
    }
    return {};
}

bool CWorldSession::EnterWorld()
{
    // The game connection opens (as the worker reports it), the character
    // list arrives, and the game server confirms the world entry with the
    // character's map and sends its full record.
    if (std::getenv("KYV_WORLD_DEBUG"))
        m_Engine.SetClientDeliveryObserver([](const CRecordedMessage& message) {
            std::fprintf(stderr, "deliver %u %u screen %d\n", message.GetGroup(), message.GetEventId(), GetActiveScreenKey());
        });
    Receive(OpenConnectResult::kId, CPayload().U32(CONNECT_KIND_REGION).U32(0));
    // All five are fetched before any of them is delivered, so an incomplete script is reported
    // here and not as an entry stuck halfway.
    const std::string lines = RoadPayload("game 26", 1240);
    const std::string list = RoadPayload("game 149", 1038);
    const std::string approved = RoadPayload("game 220", 1021);
    const std::string confirmed = RoadPayload("game 29", 1018);
    const std::string record = RoadPayload("game 29", 1040);
    if (lines.empty() || list.empty() || approved.empty() || confirmed.empty() || record.empty()) {
        m_Why = "the road script lacks a message of the world entry";
        return false;
    }
    // The server lines, then the character list of the chosen line.
    Receive(1240, CPayload().Fields(lines));
    // Receive only queues a packet; the frames between steps give the client time to handle one
    // before the next arrives.
    Frames(2);
    Receive(1038, CPayload().Fields(list));
    Frames(2);
    // The character selection picks the character; the game server
    // approves the pick, then confirms the entry.
    if (std::getenv("KYV_WORLD_DEBUG"))
        std::fprintf(stderr, "status %u player %u chars %d\n", g_pGameStatusSpec->GetStatus(),
                     g_pServerObjectMgr->GetPlayerId(), g_pCharListInfoSpec ? int(g_pCharListInfoSpec->GetCharCount()) : -1);
    // Each pair is a width in bits and then a value: a 32-bit character id, then a single bit set
    // to 1.
    Request(INLMSG_CHARSELECT_OK, {{32, kCharId}, {1, 1}});
    Request(INLMSG_AUTH_REQUEST_PICK_CHAR, {{32, 0}, {32, kCharId}});
    Frames(2);
    if (std::getenv("KYV_WORLD_DEBUG"))
        std::fprintf(stderr, "status %u player %u\n", g_pGameStatusSpec->GetStatus(), g_pServerObjectMgr->GetPlayerId());
    Receive(1021, CPayload().Fields(approved));
    Frames(2);
    // These two are queued with no frame between them, the confirmation ahead of the record.
    Receive(1018, CPayload().Fields(confirmed));
    Receive(1040, CPayload().Fields(record));
    // Waits at most 200 frames and stops as soon as the world screen is active; the check further
    // down decides whether the entry worked.
    for (int i = 0; i < 200 && GetActiveScreenKey() != kScreenWorld; ++i)
        Frame();
    Frames(10);
    // With the worker held, the packets queued during the entry are freed here, so that later
    // frames start with none of them.
    DropSent();
    if (std::getenv("KYV_WORLD_DEBUG"))
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages())
            if (message.m_Route == EMessageRoute::ToServer)
                std::fprintf(stderr, "request %u %u\n", message.GetGroup(), message.GetEventId());
    if (std::getenv("KYV_WORLD_DEBUG"))
        for (const std::string& line : m_Engine.GetConsoleLines())
            std::fprintf(stderr, "console: %s\n", line.c_str());
    if (GetActiveScreenKey() != kScreenWorld) {
        m_Why = "the world screen did not come";
        return false;
    }
    return true;
}

// The clock moves first, so the frame already runs at the new time.
void CWorldSession::Frame(uint32_t milliseconds)
{
    KyvClockAdvance(milliseconds);
    m_Engine.RunFrame();
}

// Large steps pass game time cheaply: Frames(60, 1000) covers a minute in 60 frames.
void CWorldSession::Frames(uint32_t count, uint32_t milliseconds)
{
    for (uint32_t i = 0; i < count; ++i)
        Frame(milliseconds);
}

// Builds the packet as if it had come over the network. After Push the buffer belongs to the queue
// and isn't touched here again.
void CWorldSession::Receive(uint16_t messageId, const CPayload& payload, int32_t slot)
{
    auto* buffer = new CPacketBuffer();
    const std::vector<uint8_t>& bytes = payload.Bytes();
    // Room for the header and the body plus 16 spare bytes; a body of 8 bytes asks for the
    // header's size plus 24.
    buffer->InitForSend(int32_t(PACKET_HEADER_SIZE + bytes.size() + 16), messageId, slot);
    if (!bytes.empty())
        buffer->AppendBytes(bytes.data(), int32_t(bytes.size()));
    // The length can be filled in only now, after the body has been appended.
    StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
    // Puts the read position on the first byte of the body, past the header.
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    GetSpecDispatcher()->GetSession()->GetIncomingQueue()->Push(buffer);
}

// Writes a fixed 6 and the event id, 32 bits each, then every field in its given width. The order
// and widths must be those the receiver reads. If no message can be created, nothing is sent and
// the caller isn't told.
void CWorldSession::Request(uint32_t eventId, const std::vector<std::pair<uint32_t, uint32_t>>& fields)
{
    IMessageWriter* writer = nullptr;
    if (m_Engine.GetCommon()->CreateMessage(&writer) != LT_OK || !writer)
        return;
    writer->AddRef();
    writer->WriteBits(6, 32);
    writer->WriteBits(eventId, 32);
    for (const auto& [bits, value] : fields)
        writer->WriteBits(value, bits);
    IMessageReader* reader = writer->CreateReader();
    // Writer and reader each get a reference of this function's own, given back once the message
    // has been handed over.
    reader->AddRef();
    m_Engine.GetClient()->SendToServer(reader, 0);
    reader->Release();
    writer->Release();
}

// Frees the packets waiting to be sent and returns how many there were.
size_t CWorldSession::DropSent()
{
    // Kept between calls so that its storage can be used again. All sessions share it, so calls
    // must not overlap on different threads.
    static std::vector<CPacketBuffer*> sent;
    // The pointers from the last call are already freed and must be gone before the list is filled
    // again.
    sent.clear();
    GetSpecDispatcher()->GetSession()->GetOutgoingQueue()->TakeAll(sent);
    for (CPacketBuffer* buffer : sent)
        CPacketBuffer::Free(buffer);
    return sent.size();
}

} // namespace worldbench
