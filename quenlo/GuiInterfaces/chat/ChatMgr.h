// The client's chat hub: knows the chat windows of the world screen and the
// open private chats, routes every chat line into the views that show it,
// sends the chat requests, owns the chat menus and keeps the view layout in
// the user profile. Other windows reach it through CChatMgr::GetInstance.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HUDEventSource.h"

class CHUDMenu;
class CHUDWindow;
class CHUDMessage;
class CHUDNotifyMessage;
class CHUDStringMessage;
class CHUDItemMessage;
class CHUDChatInputMessage;
class CHUDWideTextMessage;
class CHUDIntPairMessage;
class CTimer;
class CTimerCallback;
struct BulletinEntry;
class IMessageReader;
class TiXmlDocument;
class DlgChatView;
class DlgChatInput;
class DlgChatChannel;
class DlgChatFace;
class DlgChatP2P;
class DlgChatP2PMin;

// One chat line as the chat spec delivers it.
struct ChatLine {
    int32_t nChannel = 0;
    std::string strSender; // UTF-8
    int32_t nSenderId = 0;
    // Non-zero: not the local player's own line even when the sender id is.
    int32_t nRelayed = 0;
    std::string strTarget;  // UTF-8; the whisper target or private peer
    std::string strContent; // rich-text markup document
    int32_t nExtra = 0;     // transport link data of gang lines
    int32_t nPost = 0;      // gang post / clan post id; 100 marks a notice
    int32_t nTitleA = 0;
    int32_t nTitleB = 0;
};

// Channel flags; each is also a bit of the views' filter masks.
enum EChatChannel : uint32_t {
    kChatPrivate = 1,
    kChatNormal = 2,
    kChatChannel4 = 4,
    kChatTeam = 8,
    kChatGang = 16,
    kChatChannel32 = 32,
    kChatAll = 128,
    kChatPrivateWindow = 256,
    kChatProvince = 512,
    kChatCity = 1024,
    kChatChannel2048 = 2048,
    kChatNewbie = 4096,
    kChatSystem = 0x2000,
    kChatClan = 0x4000,
    kChatLoudspeaker = 0x8000,
    kChatRelayed = 0x100000,
    kChatNoViews = 0x200000,
};

// A sendable channel: its flag, its item id in "MenuChatChannel.xml" and its
// index into kChatChannelCooldown.
struct ChatChannelRow {
    uint32_t nFlag;
    int32_t nMenuItem;
    int32_t nIndex;
};
inline constexpr ChatChannelRow kChatChannelTable[11] = {
    {kChatNewbie, 1, 0}, {kChatNormal, 2, 1},       {kChatTeam, 3, 2},  {kChatPrivate, 4, 3},
    {kChatChannel4, 5, 4}, {kChatClan, 6, 5},       {kChatGang, 7, 6},  {kChatChannel2048, 8, 7},
    {kChatAll, 9, 8},      {kChatProvince, 10, 9}, {kChatCity, 11, 10},
};
// Minimum seconds between two sends on a channel, by channel index.
inline constexpr float kChatChannelCooldown[11] = {10.0f, 2.0f, 0.5f, 0.5f, 10.0f, 0.5f, 0.5f, 2.0f, 10.0f, 0.5f, 0.5f};
// The newbie channel is open to levels 0 to this.
inline constexpr int32_t kChatNewbieMaxLevel = 24;
// The channel filter dialog's rows, in order.
inline constexpr uint32_t kChatFilterRows[9] = {kChatNewbie, kChatNormal,  kChatTeam, kChatPrivate, kChatChannel4,
                                                kChatClan,   kChatGang,    kChatRelayed, kChatAll};

// The repeating timers of a bulletin list: one per bulletin with an interval
// (seconds), carrying the bulletin's id, each calling back through a callback
// that 'callback' makes; they join 'timers' and the timer list.
void StartBulletinTimers(const std::vector<BulletinEntry>& list, const std::function<CTimerCallback*()>& callback,
                         std::vector<CTimer*>& timers);
// Takes the timers off the timer list, deletes them and empties 'timers'.
void StopBulletinTimers(std::vector<CTimer*>& timers);

// Fills the line from an engine message: channel, sender id, content size n,
// content (at most n bytes), extra, post, title A, title B, sender and target
// (each at most n bytes); relayed 0. False when the message is short.
bool ReadChatLine(ChatLine& line, IMessageReader* reader);

class CChatMgr : public CHUDEventSource {
public:
    static constexpr size_t kMaxPrivateWindows = 50;
    static constexpr float kCharInfoInterval = 2.0f;

    CChatMgr();
    ~CChatMgr() override;

    static CChatMgr* GetInstance();

    // --- Lifecycle.
    void Reset();
    // Binds the world screen's chat windows and menus; 0 at the first one
    // missing (what was bound stays).
    int Load();
    void DestroyMenus();
    void ClearChat();
    void SaveSettings();
    void LoadSettings();
    // The account has logged in: its profile holds the chat settings.
    void OnAccountLogin() { LoadSettings(); }

    DlgChatView* GetTopView() const { return m_pTopView; }
    DlgChatView* GetBottomView() const { return m_pBottomView; }
    DlgChatInput* GetInputDialog() const { return m_pInput; }
    DlgChatChannel* GetChannelDialog() const { return m_pChannel; }
    DlgChatFace* GetFacePanel() const { return m_pFacePanel; }
    DlgChatP2PMin* GetP2PMini() const { return m_pP2PMini; }
    uint32_t GetTopMask() const { return m_TopMask; }
    uint32_t GetBottomMask() const { return m_BottomMask; }
    CHUDMenu* GetChatMenu() const { return m_pChatMenu; }
    CHUDMenu* GetNameMenu() const { return m_pNameMenu; }
    const std::u16string& GetLastWhisperSender() const { return m_LastWhisperSender; }
    const std::map<std::string, DlgChatP2P*>& GetPrivateWindows() const { return m_PrivateWindows; }

    // --- Chat operations.
    // parsedContent, when given, is the line's content (its strContent is
    // not read) as the views' parse of its printed markup gives it, plain
    // (see ParseChatContent); the line uses and changes it instead of
    // parsing a text.
    void AddChatLine(const ChatLine* line, TiXmlDocument* parsedContent = nullptr);
    // A system line (channel 8192) of the text in the colour style's colour.
    void AddSystemText(const char* text, int32_t colorStyle);
    int SetWhisperTarget(const std::u16string& name, int useLast);
    // The whisper target from a UTF-8 name (other windows' form).
    int SetWhisperTarget(const char* name, bool useLast);
    int ActivateInput();
    bool IsGameMaster() const;
    void ShowTopView(int show);
    int OpenPrivateWindow(const std::string& name);
    DlgChatP2P* FindPrivateWindow(const std::string& name) const;
    bool HasPrivateWindow(const std::string& name) const;
    void SendChatMessage(uint32_t channel, const std::string& content, const std::u16string& target);
    void RequestCharInfo(const std::string& name);
    void SendGMCommand(const std::string& command);
    void ShowNameMenu(CHUDMenu* menu, CHUDWindow* owner, const std::string& name);
    void OnNameMenuCommand(CHUDMenu* menu, int32_t item);
    void OnChatMenuCommand(int32_t item);
    void OnFacePicked(int32_t faceId, const std::string& owner);
    void RebuildBulletinTimers();
    uint32_t OnDatalayerEvent(uint32_t eventId, IMessageReader* reader);

    // --- What the client shell asks (through its chat seam).
    bool IsInputOpen() const;
    void OpenInput();
    void SendEscape();
    void ReplyToPrivatePartner();

    // --- Window event handlers (bound on the views, the private windows,
    // their logs and the loudspeaker view).
    void OnTopViewResized(CHUDMessage* message);
    void OnBottomViewResized(CHUDMessage* message);
    void OnLinkClick(CHUDStringMessage* message);          // 1006
    void OnNameDblClick(CHUDStringMessage* message);       // 1007
    void OnNameRightClick(CHUDStringMessage* message);     // 1008
    void OnNameShiftClick(CHUDStringMessage* message);     // 1009
    void OnParagraphDblClick(CHUDMessage* message);        // 1010
    void OnItemClick(CHUDItemMessage* message);            // 1012
    void OnItemCtrlClick(CHUDItemMessage* message);        // 1013
    void OnItemRightClick(CHUDItemMessage* message);       // 1014
    void OnChannelLink(CHUDMessage* message);              // 1015
    void OnChatSend(CHUDChatInputMessage* message);        // 1001
    void OnGMCommand(CHUDWideTextMessage* message);        // 1002
    void OnTopMaskChanged(CHUDNotifyMessage* message);     // 1003
    void OnBottomMaskChanged(CHUDNotifyMessage* message);  // 1004
    void OnFacePickedEvent(CHUDStringMessage* message);    // 1005
    void OnChatMenuEvent(CHUDNotifyMessage* message);      // 116, chat menu
    void OnNameMenuEvent(CHUDNotifyMessage* message);      // 116, name menu

private:
    void AddPrivateWindowLine(const ChatLine& line);
    void EvictPrivateWindow();
    // Takes the partner's window out of the map and destroys it with its log.
    void DestroyPrivateWindow(const std::string& name);
    void BringUpPrivateWindow(const std::string& peer, const char* noticeKey);
    void OnBulletinTimer(CTimer* timer);
    void DeleteBulletinTimers();
    void BindLineHandlers(CHUDEventSource* source, bool views);

    DlgChatView* m_pTopView = nullptr;
    DlgChatView* m_pBottomView = nullptr;
    DlgChatInput* m_pInput = nullptr;
    DlgChatChannel* m_pChannel = nullptr;
    DlgChatFace* m_pFacePanel = nullptr;
    DlgChatP2PMin* m_pP2PMini = nullptr;
    int32_t m_P2PMiniHomeX = 0, m_P2PMiniHomeY = 0;
    std::map<std::string, DlgChatP2P*> m_PrivateWindows;
    std::map<std::string, uint32_t> m_PrivateActivity;
    std::u16string m_LastWhisperSender;
    CHUDMenu* m_pChatMenu = nullptr;
    CHUDMenu* m_pNameMenu = nullptr;
    CHUDWindow* m_pNameMenuOwner = nullptr;
    uint32_t m_TopMask = 0xFFFFFFFFu;
    uint32_t m_BottomMask = 0xFFFFFFFFu;
    std::vector<CTimer*> m_BulletinTimers;
    uint32_t m_LagValues[2] = {};
    float m_LagFloat = 0.0f;
    float m_LagTime = 0.0f;
    float m_LastCharInfoTime = -1.0e9f;
    bool m_bRegistered = false;
    // The chat server's line content as the peer filter parses it: kept from
    // line to line, up to kKeptPeerContent bytes.
    static constexpr size_t kKeptPeerContent = 16 * 1024;
    std::string m_PeerContent;
};
