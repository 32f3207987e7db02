// The host's login road driver.
#include "LoginRoad.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "GameStatus.h"
#include "InlMsg.h"
#include "FrameRaster.h"
#include "KyvEngine.h"
#include "KyvHost.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"

namespace {

constexpr uint32_t kGroupRequest = 6;
constexpr uint32_t kGroupNotify = 7;
constexpr uint32_t kGroupStatus = 265;
constexpr uint32_t kStatusInWorld = 12;
constexpr uint32_t kStepMs = 10;

// The road's character and line, as the peer's script lists them.
constexpr uint32_t kCharId = 501;
constexpr uint32_t kLine = 1;
// The engine's screen surface (its default size), for the picture.
constexpr uint32_t kScreenWidth = 1024;
constexpr uint32_t kScreenHeight = 768;
// What the client's scripted player prints.
constexpr const char* kPlayerSeesPortrait = "login road: the portrait names";
constexpr const char* kPlayerStops = "login road: the player stops";
constexpr const char* kWorldRoadStep = "world road: ";
constexpr const char* kWorldRoadDone = "world road: done";
// The gallery's first picture, the world screen as the player enters it, and
// the list of its pictures: "<file>\t<window>\t<what it shows>" a line.
constexpr const char* kGalleryEntry = "00-entry";
constexpr const char* kGalleryEntryShows = "the world screen as the player enters it";
constexpr const char* kGalleryList = "steps.txt";
constexpr const char* kBoxStormFailed = "box storm: failed: ";
constexpr const char* kBoxStormLine = "box storm: ";
// The box storm's watchdog: frames without a new line of the storm or of the
// world road (a pass, a step) mean the storm is stuck. A road's step gives
// up on its own after fewer ticks, and so does a pass that stands still.
constexpr uint32_t kBoxStormQuietFrames = 5000;
// The box storm's command to the protocol peer, and the console variable
// that takes the answer back to the client ("ok", "error", or "none" when
// the command did not run).
constexpr const char* kBoxStormPeerCommand = "BoxStormPeer";
constexpr const char* kBoxStormPeerAnswer = "BoxStormPeerAnswer";
// The box storm's way back into the world after the world's exit: the login
// road again, the world road under way waiting in the world.
constexpr const char* kBoxStormAgainCommand = "BoxStormAgain";

// The event's name from the event table; null for an id without one.
const char* EventNameOf(uint32_t id)
{
    for (const InlMsgEntry& entry : kInlMsgTable)
        if (uint32_t(entry.nId) == id)
            return entry.pName;
    return nullptr;
}

std::string Describe(uint32_t id)
{
    const char* name = EventNameOf(id);
    return name ? std::string(name) : "event " + std::to_string(id);
}

std::string DescribeStatus(uint32_t status)
{
    const char* meaning = GameStatusMeaning(status);
    return std::to_string(status) + (meaning ? std::string(" (") + meaning + ")" : std::string());
}

// Notices after which the road cannot go on: refusals, failures, losses.
bool EndsTheRoad(uint32_t eventId)
{
    switch (eventId) {
    case INLMSG_CONNECT_TO_SERVER_FAILED:
    case INLMSG_PROTOCOL_VERSION_FAILED:
    case INLMSG_AUTH_LOGIN_FAILED:
    case INLMSG_DISCONNECTED_GAME:
    case INLMSG_SERVER_THREAD_CHOOSE_FAILED:
    case INLMSG_CHAR_PICKREJECTED:
    case INLMSG_CHAR_CHOOSE_FAILED:
    case INLMSG_CHAR_CHOOSE_FAILED_NO_SUCH_REGION:
    case INLMSG_CHAR_CHOOSE_FAILED_CHAR_INVALID:
    case INLMSG_CHAR_CHOOSE_FAILED_LINE_FULL:
    case INLMSG_CHAR_CHOOSE_FAILED_LINE_CLOSE:
    case INLMSG_MAP_MISS:
    case INLMSG_WORLD_ENTER_REJECTED:
    case INLMSG_WORLD_ENTER_REJECTED_CHAR_NOTEXISTS:
    case INLMSG_WORLD_ENTER_REJECTED_CHAR_LOGGEDIN:
    case INLMSG_WORLD_ENTER_REJECTED_CHAR_NOMAP:
    case INLMSG_NOTIFY_KICKOUT:
    case INLMSG_CONNECT_TO_CHAT_SERVER_FAILED:
    case INLMSG_LOGIN_TO_CHAT_SERVER_FAILED:
        return true;
    default:
        return false;
    }
}

uint32_t BitsAt(const CRecordedMessage& message, uint32_t bit, uint32_t count)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i, ++bit)
        if (bit / 8 < message.m_Data.size() && (message.m_Data[bit / 8] >> (bit % 8)) & 1)
            value |= 1u << i;
    return value;
}

// Walks the road and prints it. With a client shell running, the client
// module sends the requests and each notification is printed as the engine
// hands it to the client shell, which raises it on its Datalayer; without
// one, the road sends the requests itself and prints the notifications as
// they are sent.
class CRoad {
public:
    // timeoutMs bounds each wait of the road that has no time of its own.
    CRoad(CKyvEngine& engine, CKyvHost& host, uint32_t timeoutMs)
        : m_Engine(engine), m_Host(host), m_bClient(engine.IsClientShellRunning()), m_nTimeoutMs(timeoutMs)
    {
        if (m_bClient)
            m_Engine.SetClientDeliveryObserver([this](const CRecordedMessage& message) { OnDelivered(message); });
    }
    ~CRoad()
    {
        if (m_bClient)
            m_Engine.SetClientDeliveryObserver(nullptr);
    }
    CRoad(const CRoad&) = delete;
    CRoad& operator=(const CRoad&) = delete;

    bool ThroughClient() const { return m_bClient; }

    // Sends {6, event, fields} to the server shell as the client module does.
    void Request(uint32_t eventId, const std::function<void(IMessageWriter&)>& fields = nullptr)
    {
        IMessageWriter* writer = nullptr;
        if (m_Engine.GetCommon()->CreateMessage(&writer) != LT_OK || !writer)
            return;
        writer->AddRef();
        writer->WriteBits(kGroupRequest, 32);
        writer->WriteBits(eventId, 32);
        if (fields)
            fields(*writer);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        std::printf("  -> %s\n", Describe(eventId).c_str());
        m_Engine.GetClient()->SendToServer(reader, 0);
        reader->Release();
        writer->Release();
    }

    // Steps frames until the event is notified; prints every new notice and
    // status change on the way. False on timeout, and at once when a notice
    // ends the road.
    bool StepUntil(uint32_t eventId, uint32_t timeoutMs)
    {
        m_bSeen = false;
        return StepUntilSeen(eventId, timeoutMs);
    }
    // The same, content with a notice already printed earlier on the road.
    bool StepUntilSeen(uint32_t eventId, uint32_t timeoutMs)
    {
        m_bSeen = m_bSeen || m_Seen.count(eventId) != 0;
        if (m_bSeen)
            return true;
        WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
        while (!WaitIsOver()) {
            // Deliveries during the frame count as well as what it sent.
            m_nWanted = eventId;
            m_bWantedSeen = false;
            RunFrame();
            const bool delivered = m_bWantedSeen;
            if (PrintNew(eventId) || delivered)
                return true;
            if (m_nEnding != 0) {
                std::printf("  (the road ends at %s)\n", Describe(m_nEnding).c_str());
                return false;
            }
            if (m_bPlayerStopped) {
                std::printf("  (the road ends: the player stopped before %s)\n", Describe(eventId).c_str());
                return false;
            }
        }
        std::printf("  (no %s within %u ms)\n", Describe(eventId).c_str(), timeoutMs);
        return false;
    }

    // A few frames, so that what they deliver is printed.
    void Step(uint32_t frames)
    {
        WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nTimeoutMs));
        for (uint32_t i = 0; i < frames; ++i) {
            RunFrame();
            PrintNew(0);
        }
    }

    // Paint the frame after the player read the portrait on the world screen
    // into a PNG.
    void SetPicturePath(const std::string& path) { m_PicturePath = path; }
    // False when a picture was asked for and not written.
    bool PictureDone() const { return m_PicturePath.empty() || m_bPictureWritten; }

    // The road's character, once the client shell saw it enter the world.
    void SetCharacter(uint32_t characterId) { m_nCharacter = characterId; }

    // Paint the frame after the entry and after each step of the world road
    // into the folder, and list the pictures there.
    void SetGallery(const std::string& folder)
    {
        m_GalleryFolder = folder;
        if (!folder.empty())
            std::ofstream(folder + "/" + kGalleryList, std::ios::trunc);
    }
    bool GalleryFailed() const { return m_bGalleryFailed; }
    // Fails the world road after this many frames without a new line of the
    // world road or the box storm (0: no watch).
    void SetQuietLimit(uint32_t frames) { m_nQuietLimit = frames; }
    bool WorldRoadDone() const { return m_bWorldRoadDone; }
    bool WorldRoadFailed() const { return m_bWorldRoadFailed; }
    bool PlayerStopped() const { return m_bPlayerStopped; }

    // Frames until the world road ends (done, failed, or the player
    // stopped); false when it did not end within the time.
    bool StepUntilWorldRoadEnds(uint32_t timeoutMs)
    {
        WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
        while (!m_bWorldRoadDone && !m_bWorldRoadFailed && !m_bPlayerStopped) {
            if (WaitIsOver()) {
                std::printf("  (the world road did not end within %u ms)\n", timeoutMs);
                return false;
            }
            RunFrame();
            PrintNew(0);
        }
        return true;
    }
    size_t WorldRoadSteps() const { return m_nWorldSteps; }

    // The road's current wait ends at this time.
    void WaitUntil(std::chrono::steady_clock::time_point deadline) { m_Deadline = deadline; }
    bool WaitIsOver() const { return std::chrono::steady_clock::now() >= m_Deadline; }

    // A pass of a modal loop the client runs (a message box, an input box, a
    // modal window): the host's own frame, so that a step that ends inside
    // the loop is painted with the loop's window on the screen. Once the
    // world road failed or the road's wait is over, nobody will answer the
    // loop's window: the loop ends as it would at a shutdown, so that the
    // road can report instead of waiting for ever.
    bool ModalPass()
    {
        if (m_bWorldRoadFailed || m_bPlayerStopped || WaitIsOver()) {
            if (!m_bModalEnded)
                std::printf("  (a modal loop of the client is ended: %s)\n",
                            m_bWorldRoadFailed ? "the world road failed"
                            : m_bPlayerStopped ? "the player stopped"
                                               : "the road's wait is over");
            m_bModalEnded = true;
            return true;
        }
        RunFrame();
        return false;
    }

private:
    // One frame, its draws kept alone; then what the player said.
    void RunFrame()
    {
        m_Engine.ClearRecordedDraws();
        m_Host.RunFrames(1, kStepMs);
        if (m_bPictureNext && !m_bPictureWritten) {
            const CFramePicture picture =
                RasteriseDraws(m_Engine, m_Engine.GetRecordedDraws(), kScreenWidth, kScreenHeight);
            m_bPictureWritten = picture.SavePng(m_PicturePath);
            std::printf(m_bPictureWritten ? "  (the world screen is in %s)\n" : "  (cannot write %s)\n",
                        m_PicturePath.c_str());
            m_bPictureNext = false;
        }
        if (!m_GalleryNext.empty()) {
            const GalleryPicture& next = m_GalleryNext.front();
            const std::string file = next.name + ".png";
            const std::string path = m_GalleryFolder + "/" + file;
            const CFramePicture picture =
                RasteriseDraws(m_Engine, m_Engine.GetRecordedDraws(), kScreenWidth, kScreenHeight);
            std::ofstream list(m_GalleryFolder + "/" + kGalleryList, std::ios::app);
            if (!picture.SavePng(path) || !(list << file << '\t' << next.window << '\t' << next.shows << '\n')) {
                std::printf("  (cannot write %s)\n", path.c_str());
                m_bGalleryFailed = true;
            }
            m_GalleryNext.pop_front();
        }
        // Only the lines new since the last look: a long road prints many.
        const std::vector<std::string> lines = m_Engine.GetConsoleLinesFrom(m_nConsoleSeen);
        m_nConsoleSeen += lines.size();
        for (const std::string& line : lines) {
            if (line.find(kPlayerSeesPortrait) != std::string::npos) {
                m_bPictureNext = !m_PicturePath.empty();
                if (!m_GalleryFolder.empty())
                    m_GalleryNext.push_back({kGalleryEntry, "-", kGalleryEntryShows});
            }
            if (line.find(kPlayerStops) != std::string::npos)
                m_bPlayerStopped = true;
            if (line.rfind(kWorldRoadStep, 0) == 0)
                OnWorldRoadLine(line);
            if (line.rfind(kBoxStormFailed, 0) == 0)
                m_bWorldRoadFailed = true;
            if (line.rfind(kWorldRoadStep, 0) == 0 || line.rfind(kBoxStormLine, 0) == 0)
                m_nQuietFrames = 0;
        }
        if (m_nQuietLimit != 0 && !m_bWorldRoadDone && !m_bWorldRoadFailed && ++m_nQuietFrames > m_nQuietLimit) {
            std::printf("%sno pass and no step of the road for %u frames\n", kBoxStormFailed, m_nQuietLimit);
            m_bWorldRoadFailed = true;
        }
    }

    // "world road: <window>: <action>: ok" paints the next frame as
    // "<step>-<window>.png"; "... failed: ..." and "done" end the road.
    void OnWorldRoadLine(const std::string& line)
    {
        if (line == kWorldRoadDone) {
            m_bWorldRoadDone = true;
            return;
        }
        const size_t start = std::strlen(kWorldRoadStep);
        const size_t windowEnd = line.find(": ", start);
        if (line.size() >= 4 && line.compare(line.size() - 4, 4, ": ok") == 0 && windowEnd != std::string::npos) {
            ++m_nWorldSteps;
            const std::string window = line.substr(start, windowEnd - start);
            if (!m_GalleryFolder.empty())
                m_GalleryNext.push_back({(m_nWorldSteps < 10 ? "0" : "") + std::to_string(m_nWorldSteps) + "-" + window,
                                         window, line.substr(windowEnd + 2, line.size() - 4 - windowEnd - 2)});
        } else if (line.find(": failed: ") != std::string::npos) {
            m_bWorldRoadFailed = true;
        }
    }

    void PrintNotice(const CRecordedMessage& message)
    {
        const uint32_t eventId = message.GetEventId();
        std::printf("  <- {7, %s}", Describe(eventId).c_str());
        if (eventId == INLMSG_NETLAGINFO)
            std::printf(" latency %u ms", BitsAt(message, 64, 32));
        std::printf("\n");
        m_bWantedSeen = m_bWantedSeen || eventId == m_nWanted;
        m_Seen.insert(eventId);
        if (EndsTheRoad(eventId) && m_nEnding == 0)
            m_nEnding = eventId;
    }

    // As the client shell receives it: what was sent before it first.
    void OnDelivered(const CRecordedMessage& message)
    {
        PrintRecorded();
        if (message.GetGroup() == kGroupNotify)
            PrintNotice(message);
    }

    void PrintRecorded()
    {
        // Only the messages new since the last look (this runs for every
        // message delivered, and a long road records many).
        const std::vector<CRecordedMessage> messages = m_Engine.GetRecordedMessagesFrom(m_nPrinted);
        m_nPrinted += messages.size();
        for (const CRecordedMessage& message : messages) {
            const uint32_t group = message.GetGroup();
            if (group == kGroupStatus && message.m_Route == EMessageRoute::ToServer) {
                const uint32_t status = BitsAt(message, 64, 32);
                std::printf("  game status %s -> %s\n", DescribeStatus(BitsAt(message, 32, 32)).c_str(),
                            DescribeStatus(status).c_str());
                if (m_bClient && status == kStatusInWorld && m_nCharacter != 0)
                    std::printf("character %u is in the world\n", m_nCharacter);
            } else if (m_bClient && group == kGroupRequest && message.m_Route == EMessageRoute::ToServer) {
                std::printf("  -> %s\n", Describe(message.GetEventId()).c_str());
            } else if (!m_bClient && group == kGroupNotify && message.m_Route == EMessageRoute::ToClient) {
                PrintNotice(message);
            }
        }
    }

    bool PrintNew(uint32_t wanted)
    {
        m_nWanted = wanted;
        m_bWantedSeen = false;
        PrintRecorded();
        return m_bWantedSeen;
    }

    CKyvEngine& m_Engine;
    CKyvHost& m_Host;
    bool m_bClient;
    uint32_t m_nTimeoutMs;
    size_t m_nPrinted = 0;
    std::set<uint32_t> m_Seen;
    bool m_bSeen = false;
    uint32_t m_nWanted = 0;
    bool m_bWantedSeen = false;
    uint32_t m_nCharacter = 0;
    uint32_t m_nEnding = 0; // the first notice that ended the road
    size_t m_nConsoleSeen = 0;
    bool m_bPlayerStopped = false;
    std::string m_PicturePath;
    bool m_bPictureNext = false;
    bool m_bPictureWritten = false;
    std::string m_GalleryFolder;
    // The pictures for the frames to come, one a frame: steps that end
    // inside a loop of the client's own (a drag) come to this frame's
    // reading together.
    struct GalleryPicture {
        std::string name;   // the file's name without ".png"
        std::string window; // the step's window ("-" for the entry)
        std::string shows;  // the step's action
    };
    std::deque<GalleryPicture> m_GalleryNext;
    bool m_bGalleryFailed = false;
    size_t m_nWorldSteps = 0;
    bool m_bWorldRoadDone = false;
    bool m_bWorldRoadFailed = false;
    std::chrono::steady_clock::time_point m_Deadline = std::chrono::steady_clock::time_point::max();
    bool m_bModalEnded = false;
    uint32_t m_nQuietLimit = 0;
    uint32_t m_nQuietFrames = 0;
};

int WalkRoad(CKyvEngine& engine, CKyvHost& host, uint16_t loginPort, uint32_t timeoutMs);
int WalkRoadThroughClient(CKyvEngine& engine, CKyvHost& host, const LoginRoadOptions& options);

// The box storm's way to the protocol peer while a road runs.
CKyvEngine* g_pStormEngine = nullptr;
const std::function<std::string(const std::string&)>* g_pStormPeer = nullptr;
std::string g_StormLoginCommand;

void BoxStormPeerCommand(int argc, char** argv)
{
    std::string command;
    for (int i = 0; i < argc; ++i)
        command += (i ? " " : "") + std::string(argv[i]);
    const std::string answer = g_pStormPeer && *g_pStormPeer ? (*g_pStormPeer)(command) : std::string();
    const bool ok = answer == "ok";
    if (!ok)
        std::printf("  (the protocol peer answers \"%s\" with \"%s\")\n", command.c_str(), answer.c_str());
    if (g_pStormEngine)
        g_pStormEngine->RunConsoleCommand((std::string(kBoxStormPeerAnswer) + (ok ? " ok" : " error")).c_str());
}

void BoxStormAgainCommand(int, char**)
{
    if (g_pStormEngine && !g_StormLoginCommand.empty())
        g_pStormEngine->RunConsoleCommand((g_StormLoginCommand + " again").c_str());
}

} // namespace

CModelDesc StandInFigure()
{
    CModelDesc figure;
    figure.m_Dims = LTVector(24.0f, 50.0f, 24.0f);
    // What the animators of the people ask for. The gaits strike the
    // ground twice a pass, each footfall a foot key and the footfall's
    // model sound.
    figure.m_Animations = {{"idle", 1000}, {"stand", 2000}, {"walk", 1200}, {"run", 800}};
    for (const CModelDesc::Animation& gait : {figure.m_Animations[2], figure.m_Animations[3]}) {
        const uint32_t left = gait.m_LengthMs / 4, right = gait.m_LengthMs * 3 / 4;
        figure.m_StringKeys.push_back({gait.m_Name, left, {"foot_key1"}});
        figure.m_StringKeys.push_back({gait.m_Name, left, {"snd", kFootfallSound}});
        figure.m_StringKeys.push_back({gait.m_Name, right, {"foot_key2"}});
        figure.m_StringKeys.push_back({gait.m_Name, right, {"snd", kFootfallSound}});
    }
    // Where the windows' pictures of a person place their cameras (the
    // layouts' "CameraSocket"), looking at him along +z: before the head
    // and shoulders for the portraits, before the whole figure for the
    // rest. The cameras see 9 degrees high.
    figure.m_Sockets = {{kPortraitCameraSocket, LTVector(0.0f, 32.0f, -280.0f)},
                        {kFigureCameraSocket, LTVector(0.0f, 0.0f, -800.0f)}};
    return figure;
}

const char* const kLoginRoadAccount = "player01";
const char* const kLoginRoadPassword = "secret99";

int RunLoginRoad(CKyvEngine& engine, CKyvHost& host, const LoginRoadOptions& options)
{
    // No model files load headless: the stock model that every game object
    // starts from, and the model of each person of the sample world that the
    // server side gives him when it applies his look (the NPC's attachment
    // record names it, a player's body comes from his race and sex, and his
    // box comes from its animation), are a standing figure, so that the
    // player can point at the people of the world and the windows show him.
    const CModelDesc figure = StandInFigure();
    for (const char* model : {"Models\\default.ltb", "Models\\Npc\\elder.ltb", "Models\\Npc\\merchant.ltb",
                              "MODELS\\CHARACTER\\RACE_1\\MALE\\PLAYERMALE_1_.LTB",
                              "MODELS\\CHARACTER\\RACE_1\\FEMALE\\PLAYERFEMALE_1_.LTB",
                              "MODELS\\CHARACTER\\RACE_2\\MALE\\PLAYERMALE_2_.LTB",
                              "MODELS\\CHARACTER\\RACE_2\\FEMALE\\PLAYERFEMALE_2_.LTB"})
        engine.RegisterModel(model, figure);
    // The connect request carries the password: the engine keeps no copy of
    // its payload in its message record.
    engine.RedactMessages(kGroupRequest, INLMSG_CONNECT_TO_SERVER);
    // So does the item password request, with its two stored forms.
    engine.RedactMessages(kGroupRequest, INLMSG_OPT_WORTH_LOCK_PWD_REQ);
    // The shared module starts Windows Sockets itself when it loads.
    return engine.IsClientShellRunning() ? WalkRoadThroughClient(engine, host, options)
                                         : WalkRoad(engine, host, options.nLoginPort, options.nTimeoutMs);
}

namespace {

int WalkRoad(CKyvEngine& engine, CKyvHost& host, uint16_t loginPort, uint32_t timeoutMs)
{
    CRoad road(engine, host, timeoutMs);
    const std::string port = std::to_string(loginPort);

    std::printf("login road against 127.0.0.1:%s\n", port.c_str());
    road.Request(INLMSG_CONNECT_TO_SERVER, [&](IMessageWriter& w) {
        w.WriteBits(0, 32);
        w.WriteString("127.0.0.1");
        w.WriteString(port.c_str());
        w.WriteString(kLoginRoadAccount);
        w.WriteString(kLoginRoadPassword);
    });
    if (!road.StepUntil(INLMSG_SERVER_THREAD_LIST, timeoutMs))
        return 1;
    road.Request(INLMSG_SERVER_THREAD_CONFIRM, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    if (!road.StepUntil(INLMSG_CHAR_PICKINFOLIST, timeoutMs))
        return 1;
    road.Request(INLMSG_CHARSELECT_OK, [](IMessageWriter& w) {
        w.WriteBits(kCharId, 32);
        w.WriteBits(1, 1);
    });
    road.Request(INLMSG_AUTH_REQUEST_PICK_CHAR, [](IMessageWriter& w) {
        w.WriteBits(0, 32);
        w.WriteBits(kCharId, 32);
    });
    if (!road.StepUntil(INLMSG_WORLD_ENTER_CONFIRM, timeoutMs))
        return 1;
    road.Request(INLMSG_WORLD_LOADING);
    road.Request(INLMSG_WORLD_POST_LOADING);
    road.Step(2);
    // The first heartbeat goes out as soon as the game connection is open,
    // so its answer has usually been printed by now.
    if (!road.StepUntilSeen(INLMSG_NETLAGINFO, timeoutMs))
        return 1;
    std::printf("character %u is in the world\n", kCharId);
    // The chat connection, as the world window opens it.
    road.Request(INLMSG_CONNECT2CHAT_SVR_ON_WORLD_ENTER);
    if (!road.StepUntil(INLMSG_LOGIN_TO_CHAT_SERVER_OK, timeoutMs))
        return 1;
    road.Request(INLMSG_WORLD_REQUEST_LOGOUT);
    if (!road.StepUntil(INLMSG_WORLD_LOGOUT_CONFIRM, timeoutMs))
        return 1;
    road.Request(INLMSG_RETURN_TO_CHARSEL);
    if (!road.StepUntil(INLMSG_RETURN_TO_CHARSEL, timeoutMs))
        return 1;
    std::printf("logged out of the world, back at character selection\n");
    return 0;
}

// The client's scripted player plays the login windows, which send the
// requests, each answering the notification before it; the host starts the
// player ("LoginRoad" on the engine console) and watches.
int WalkRoadThroughClient(CKyvEngine& engine, CKyvHost& host, const LoginRoadOptions& options)
{
    CRoad road(engine, host, options.nTimeoutMs);
    std::printf("login road through the client's windows, server %d of the list\n", options.nServerId);
    if (!options.strGalleryFolder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(options.strGalleryFolder, ignored);
    }
    road.SetCharacter(kCharId);
    road.SetPicturePath(options.strPicturePath);
    road.SetGallery(options.strGalleryFolder);
    engine.SetShutdownPoll([&road] { return road.ModalPass(); });
    struct PollReset {
        CKyvEngine& engine;
        ~PollReset()
        {
            engine.SetShutdownPoll(nullptr);
            if (g_pStormEngine == &engine) {
                engine.GetClient()->UnregisterConsoleCommand(kBoxStormPeerCommand);
                engine.GetClient()->UnregisterConsoleCommand(kBoxStormAgainCommand);
                g_pStormEngine = nullptr;
                g_pStormPeer = nullptr;
                g_StormLoginCommand.clear();
            }
        }
    } pollReset{engine};
    const std::string login = "LoginRoad " + std::to_string(options.nServerId) + " " + kLoginRoadAccount + " " +
                              kLoginRoadPassword + " " + std::to_string(kLine) + " " + std::to_string(kCharId);
    if (options.bBoxStorm) {
        g_pStormEngine = &engine;
        g_pStormPeer = &options.peerCommand;
        g_StormLoginCommand = login;
        engine.GetClient()->RegisterConsoleCommand(kBoxStormPeerCommand, BoxStormPeerCommand);
        engine.GetClient()->RegisterConsoleCommand(kBoxStormAgainCommand, BoxStormAgainCommand);
        engine.GetClient()->SetConsoleVariable("BoxStormBoxes", std::to_string(options.nBoxStormBoxes).c_str());
        // The peer's place before the login: the storm's way back into the
        // world walks the login again from there.
        if (!options.peerCommand || options.peerCommand("mark login") != "ok") {
            std::printf("login road: the protocol peer takes no mark\n");
            return 1;
        }
    }
    const std::string command = login + (options.bStayInWorld ? " stay"
                                         : options.bBoxStorm  ? " storm"
                                         : options.bWorldRoad ? " world"
                                                              : "");
    if (!engine.RunConsoleCommand(command.c_str())) {
        std::printf("login road: the client module offers no login\n");
        return 1;
    }
    for (uint32_t eventId : {uint32_t(INLMSG_SERVER_THREAD_LIST), uint32_t(INLMSG_CHAR_PICKINFOLIST),
                             uint32_t(INLMSG_WORLD_ENTER_CONFIRM), uint32_t(INLMSG_LOGIN_TO_CHAT_SERVER_OK)})
        if (!road.StepUntil(eventId, options.nTimeoutMs))
            return 1;
    if (options.bStayInWorld) {
        // A few frames, so that the world screen shows.
        road.Step(4);
        std::printf("the character stays in the world\n");
        return 0;
    }
    if (options.bWorldRoad || options.bBoxStorm) {
        if (options.bBoxStorm)
            road.SetQuietLimit(kBoxStormQuietFrames);
        // The world road paces itself; each of its steps has its own time.
        if (!road.StepUntilWorldRoadEnds(options.nWorldRoadTimeoutMs) || !road.WorldRoadDone())
            return 1;
        std::printf("world road: %zu steps walked\n", road.WorldRoadSteps());
        if (road.GalleryFailed())
            return 1;
    }
    for (uint32_t eventId : {uint32_t(INLMSG_WORLD_LOGOUT_CONFIRM), uint32_t(INLMSG_RETURN_TO_CHARSEL)})
        if (!road.StepUntil(eventId, options.nTimeoutMs))
            return 1;
    // The way back shows the character selection again.
    road.Step(2);
    std::printf("logged out of the world, back at character selection\n");
    return road.PictureDone() ? 0 : 1;
}

} // namespace
