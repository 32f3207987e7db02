/*
 * Takes chat lines from the server and from the client itself and shares them out among two chat
 * views, the private windows, the loudspeaker view and the speech bubbles. Server events enter at
 * OnDatalayerEvent, which builds a ChatLine and hands it to AddChatLine; there blacklisted senders
 * drop out, channel flags and view masks pick the receivers, and private-window lines branch off
 * to AddPrivateWindowLine. Clicks, menu choices and typed text come back through the handlers that
 * Load and OpenPrivateWindow bind, and end in server requests or changes to an input box. Load has
 * to find the windows first; until then most methods see null pointers and do little. ClearChat
 * empties a loaded chat, while Reset returns the manager to its unloaded state.
 */
#include "ChatMgr.h"

#include <cmath>
#include <cstring>

#include "CharData.h"
#include "ChatLineFormat.h"
#include "ChatSpec.h"
#include "DlgChatChannel.h"
#include "DlgChatFace.h"
#include "DlgChatInput.h"
#include "DlgChatItemTips.h"
#include "DlgChatP2P.h"
#include "DlgChatP2PMin.h"
#include "DlgPeaceDuel.h"
#include "DlgChatSpeakerView.h"
#include "Datalayer.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgChatView.h"
#include "DlgStallHost.h"
#include "RichTextMarkup.h"
#include "GameActions.h"
#include "GameStatusManage.h"
#include "HUDClient.h"
#include "HUDFactoryMgr.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "HeadGUIMgr.h"
#include "InlMsg.h"
#include "KyvSystem.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "LoginProfiles.h"
#include "RichTextBuilder.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "DlgPVPRevenge.h"
#include "SocialitySpec.h"
#include "SoundSamples.h"
#include "SpecPointers.h"
#include "UserProfile.h"
#include "DlgPlayerHint.h"
#include "ClientInterfaces.h"
#include "iltclient.h"
#include "iltmessage.h"
#include "kyvwin.h"

#include <DataRecords.h>
#include <tinyxml.h>

namespace {

constexpr int32_t kWorldScreen = 2;
constexpr uint32_t kRelationBlacklist = 1;
constexpr int32_t kSystemFontStyle = 10000;
constexpr int32_t kPrivateWindowX = 300;
constexpr int32_t kPrivateWindowY = 300;
// The private-window colours replace the colour codes in a line's content, so the player's own
// words and the peer's can be told apart in one log.
constexpr uint32_t kOwnPrivateColour = 0xFFFFFFFFu;
constexpr uint32_t kPeerPrivateColour = 0xFF00FF00u;
constexpr int32_t kSocietyOpenPrivate = 1618;
constexpr int32_t kMenuItemTopView = 1;
constexpr int32_t kMenuItemChannels = 2;
constexpr int32_t kEventChatSend = 1001;
constexpr int32_t kEventGMCommand = 1002;
constexpr int32_t kEventTopMask = 1003;
constexpr int32_t kEventBottomMask = 1004;
constexpr int32_t kEventFacePicked = 1005;

// One list serves registering, unregistering and the default case of OnDatalayerEvent. An event
// given a case there must also stand here, or Load does not register the manager for it.
const uint32_t kChatEvents[] = {INLMSG_S2C_ACCOUNT_LOGIN,
                                INLMSG_S2C_ACCOUNT_LOGOUT,
                                INLMSG_S2C_PLAYER_LOGIN,
                                INLMSG_S2C_PLAYER_LOGOUT,
                                INLMSG_CHAT_MESSAGE,
                                296,
                                297,
                                295,
                                INLMSG_CHAT_CHAR_INFO_NOTIFY,
                                INLMSG_CHAT_BULLETIN_UPDATE,
                                INLMSG_CHAT_ROOM_PRIVATE_REQUEST_SUCESS,
                                INLMSG_CHAT_ROOM_PRIVATE_NO_PLAYER,
                                INLMSG_CHAT_ROOM_PRIVATE_OTHER_PRIVATE_MAX,
                                INLMSG_NETLAGINFO,
                                INLMSG_CHARCREATE_SUCCESS};

// Null until the object manager exists. Several methods also use it as the test that there is a
// player to act for.
const CHAR_DATA* PlayerData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

std::string PlayerName()
{
    const CHAR_DATA* record = PlayerData();
    if (!record)
        return {};
    // The length is bounded by the field, so a name that fills it without a terminator is not read
    // past its end.
    return std::string(record->szName, strnlen(record->szName, sizeof(record->szName)));
}

std::u16string WideFromUtf8(const std::string& text)
{
    std::u16string out;
    MultiByteToWide(text.c_str(), out, true);
    return out;
}

std::string Utf8FromWide(const std::u16string& text)
{
    std::string out;
    WideToMultiByte(text.c_str(), out, true);
    return out;
}

// A relayed line does not count as the player's own even when its sender id equals the player's,
// since nRelayed must be 0.
bool IsOwnLine(const ChatLine& line)
{
    return g_pServerObjectMgr && line.nRelayed == 0 && uint32_t(line.nSenderId) == g_pServerObjectMgr->GetPlayerId();
}

// Names compared as wide texts converted from UTF-8.
bool IsPlayerName(const std::string& name)
{
    return PlayerData() && WideFromUtf8(name) == WideFromUtf8(PlayerName());
}

float HUDTime()
{
    return GetHUDSystem() ? GetHUDSystem()->GetTime() : 0.0f;
}

// Whole seconds, used to order private windows by their last line; two lines within the same
// second compare as equal.
uint32_t EngineSeconds()
{
    return g_pLTClient ? uint32_t(g_pLTClient->GetTime()) : 0;
}

// Turns screen pixels into scale-free units for the profile. Adding a half before the cut rounds
// values from zero up to the nearest unit: 151 at scale 1.5 gives 100.67, plus 0.5 is 101.17,
// stored as 101. A scale of zero or less leaves the value as it is.
int32_t UnscaleRound(int32_t value, float scale)
{
    return scale > 0.0f ? int32_t(float(value) / scale + 0.5f) : value;
}

// The timer leaves the global list before it is deleted, so the list does not keep a pointer to
// freed memory.
void DeleteTimer(CTimer* timer)
{
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(timer);
    delete timer;
}

} // namespace

CChatMgr::CChatMgr()
{
    // Reset deletes the menus and tests the registration flag before it sets them, so these
    // members need their initial values from the class definition.
    Reset();
}

CChatMgr::~CChatMgr()
{
    // FindInstance may give null, and then there is nothing left to unregister from; the manager
    // is a static object and is destroyed only as the program ends.
    DeleteBulletinTimers();
    if (m_bRegistered)
        if (Datalayer* events = Datalayer::FindInstance())
            for (uint32_t event : kChatEvents)
                events->Unregister(event, this);
}

CChatMgr* CChatMgr::GetInstance()
{
    static CChatMgr manager;
    return &manager;
}

void CChatMgr::Reset()
{
    // Has to come before the view pointers are cleared: DestroyMenus takes the context menu off
    // the bottom view and needs m_pBottomView for that.
    DestroyMenus();
    if (m_bRegistered)
        if (Datalayer* events = Datalayer::FindInstance())
            for (uint32_t event : kChatEvents)
                events->Unregister(event, this);
    // Lets the next Load register the events again.
    m_bRegistered = false;
    m_pTopView = m_pBottomView = nullptr;
    m_pInput = nullptr;
    m_pChannel = nullptr;
    m_pFacePanel = nullptr;
    m_pP2PMini = nullptr;
    m_P2PMiniHomeX = m_P2PMiniHomeY = 0;
    m_PrivateWindows.clear();
    m_PrivateActivity.clear();
    m_LastWhisperSender.clear();
    m_pChatMenu = m_pNameMenu = nullptr;
    m_pNameMenuOwner = nullptr;
    // With every bit set each channel passes both views until LoadSettings or the channel dialog
    // narrows the masks.
    m_TopMask = m_BottomMask = 0xFFFFFFFFu;
    DeleteBulletinTimers();
    m_LagValues[0] = m_LagValues[1] = 0;
    m_LagFloat = 0.0f;
    m_LagTime = 0.0f;
    // Lies so far back that the first RequestCharInfo is not held up by the interval, even when
    // the HUD clock still stands at 0.
    m_LastCharInfoTime = -1.0e9f;
}

// Binds the clicks on names, items and links inside a chat log. Load passes true for the two chat
// views; private windows get false and so do not react to channel links or to the nameless
// transport links.
void CChatMgr::BindLineHandlers(CHUDEventSource* source, bool views)
{
    source->AddEventHandler(this, 1009, &CChatMgr::OnNameShiftClick);
    source->AddEventHandler(this, 1007, &CChatMgr::OnNameDblClick);
    source->AddEventHandler(this, 1008, &CChatMgr::OnNameRightClick);
    source->AddEventHandler(this, 1010, &CChatMgr::OnParagraphDblClick);
    source->AddEventHandler(this, 1012, &CChatMgr::OnItemClick);
    source->AddEventHandler(this, 1013, &CChatMgr::OnItemCtrlClick);
    source->AddEventHandler(this, 1014, &CChatMgr::OnItemRightClick);
    if (views) {
        source->AddEventHandler(this, 1015, &CChatMgr::OnChannelLink);
        source->AddEventHandler(this, 1006, &CChatMgr::OnLinkClick);
    }
}

// Looks up the windows of the world screen and binds their events, giving up with 0 at the first
// one missing; what was found before that stays set. The server events are registered last, so
// none arrive through this call before every required window is known.
int CChatMgr::Load()
{
    CHUDScreen* screen = GetWindowManager() ? GetWindowManager()->FindScreen(kWorldScreen) : nullptr;
    if (!screen)
        return 0;
    // The cast gives null both for a missing window and for one of another class, so one test
    // covers the two cases.
    m_pTopView = dynamic_cast<DlgChatView*>(screen->FindWindowByName("DlgChat_Top"));
    if (!m_pTopView)
        return 0;
    m_pTopView->AddEventHandler(this, DlgChatView::kEventResized, &CChatMgr::OnTopViewResized);
    BindLineHandlers(m_pTopView, true);
    m_pTopView->SetSizeLimits(115, 70, 560, 260);
    m_pTopView->SetBottom(false);

    m_pBottomView = dynamic_cast<DlgChatView*>(screen->FindWindowByName("DlgChat_Bottom"));
    if (!m_pBottomView)
        return 0;
    m_pBottomView->AddEventHandler(this, DlgChatView::kEventResized, &CChatMgr::OnBottomViewResized);
    BindLineHandlers(m_pBottomView, true);
    m_pBottomView->SetBottom(true);

    // A menu loaded by an earlier call is kept, since the manager owns it and a second load would
    // lose the first.
    if (!m_pChatMenu)
        m_pChatMenu = GetFactoryMgr()->LoadMenu("MenuChat.xml");
    if (!m_pChatMenu)
        return 0;
    // The view only borrows the menu. The manager deletes it, and DestroyMenus therefore detaches
    // it first.
    m_pBottomView->SetContextMenu(m_pChatMenu);
    m_pChatMenu->AddEventHandler(this, kHUDEventMenuChoice, &CChatMgr::OnChatMenuEvent);
    m_pBottomView->SetSizeLimits(115, 85, 560, 335);

    if (!m_pNameMenu)
        m_pNameMenu = GetFactoryMgr()->LoadMenu("MenuChatRightClick.xml");
    if (!m_pNameMenu)
        return 0;
    m_pNameMenu->AddEventHandler(this, kHUDEventMenuChoice, &CChatMgr::OnNameMenuEvent);

    m_pInput = dynamic_cast<DlgChatInput*>(screen->FindWindowByName("DlgChat_Input"));
    if (!m_pInput)
        return 0;
    m_pInput->AddEventHandler(this, kEventChatSend, &CChatMgr::OnChatSend);
    m_pInput->AddEventHandler(this, kEventGMCommand, &CChatMgr::OnGMCommand);
    m_pChannel = dynamic_cast<DlgChatChannel*>(screen->FindWindowByName("DlgChat_Channel"));
    if (!m_pChannel)
        return 0;
    m_pChannel->AddEventHandler(this, kEventTopMask, &CChatMgr::OnTopMaskChanged);
    m_pChannel->AddEventHandler(this, kEventBottomMask, &CChatMgr::OnBottomMaskChanged);

    // Searched for only while the pointer is null: once taken off the screen the panel can no
    // longer be found there by name.
    if (!m_pFacePanel) {
        m_pFacePanel = dynamic_cast<DlgChatFace*>(screen->FindWindowByName("DlgChat_Face"));
        if (!m_pFacePanel)
            return 0;
        // Shown later as a popup: the manager owns it from here.
        screen->RemoveWindow(m_pFacePanel, false);
    }
    m_pFacePanel->AddEventHandler(this, kEventFacePicked, &CChatMgr::OnFacePickedEvent);

    m_pP2PMini = dynamic_cast<DlgChatP2PMin*>(screen->FindWindowByName("DlgChat_P2p_Mini"));
    if (!m_pP2PMini)
        return 0;
    // Sets the strip's lower edge on the upper edge of the shortcut bar: with the bar at y 700 and
    // a strip 24 high, the strip goes to y 676. Without the bar it keeps its layout position.
    if (CHUDWindow* bar = screen->FindWindowByName("DlgShortcutBar"))
        m_pP2PMini->SetPos(HUD_POSITION(m_pP2PMini->GetPos().x, bar->GetPos().y - m_pP2PMini->GetRect().height));
    // Read after the move, so that the place ClearChat returns the strip to is the one above the
    // bar.
    m_P2PMiniHomeX = m_pP2PMini->GetPos().x;
    m_P2PMiniHomeY = m_pP2PMini->GetPos().y;
    m_pP2PMini->Show(false);

    // The flag keeps repeated calls from registering a second callback for the same event; Reset
    // unregisters and clears it.
    if (!m_bRegistered) {
        Datalayer* events = Datalayer::GetInstance();
        for (uint32_t event : kChatEvents)
            events->Register(event, NewDatalayerCallback(this, &CChatMgr::OnDatalayerEvent));
        m_bRegistered = true;
    }
    return 1;
}

// Deletes what the manager itself owns: the two menus and the face panel. The private windows are
// only forgotten here; DestroyPrivateWindow is the method that deletes one.
void CChatMgr::DestroyMenus()
{
    delete m_pNameMenu;
    m_pNameMenu = nullptr;
    delete m_pFacePanel;
    m_pFacePanel = nullptr;
    // Detached before the delete below, so the view does not hold a pointer to a freed menu.
    if (m_pBottomView)
        m_pBottomView->SetContextMenu(nullptr);
    delete m_pChatMenu;
    m_pChatMenu = nullptr;
    m_PrivateWindows.clear();
    m_PrivateActivity.clear();
}

// Empties the chat when the player logs out but keeps the windows, menus and event bindings, so
// the next character can use them without another Load.
void CChatMgr::ClearChat()
{
    if (m_pTopView)
        m_pTopView->Clear();
    if (m_pBottomView)
        m_pBottomView->Clear();
    if (m_pInput)
        m_pInput->Reset();
    m_LastWhisperSender.clear();
    // The private windows go with their logs; the bar lists none of them.
    while (!m_PrivateWindows.empty())
        DestroyPrivateWindow(m_PrivateWindows.begin()->first);
    // Times can remain for names without a window, because AddPrivateWindowLine notes the time
    // before it formats the line and opens the window, and either step may fail.
    m_PrivateActivity.clear();
    if (m_pP2PMini) {
        m_pP2PMini->ClearAll();
        m_pP2PMini->SetPos(HUD_POSITION(m_P2PMiniHomeX, m_P2PMiniHomeY));
    }
    DeleteBulletinTimers();
    HeadGUIMgr::GetInstance()->ClearBubbles();
}

// Writes the layout in scale-free units, so it can be restored under another UI scale. Nothing is
// written while no profile is loaded.
void CChatMgr::SaveSettings()
{
    UserProfile& profile = g_ProfileAccount;
    if (!profile.IsLoaded())
        return;
    const float scale = GetHUDSystem() ? GetHUDSystem()->GetUIScale() : 1.0f;
    profile.SetSetting("ChatViewTop_Visible", m_pTopView && m_pTopView->IsVisible() ? 1 : 0);
    // Stored as a signed number: the mask with every bit set is saved as -1, the same value
    // LoadSettings starts from when the setting is absent.
    profile.SetSetting("ChatViewTop_Channel", int(m_TopMask));
    profile.SetSetting("ChatViewBottom_Channel", int(m_BottomMask));
    const struct {
        DlgChatView* view;
        const char* pos;
        const char* size;
    } views[] = {{m_pTopView, "ChatViewTop_Pos", "ChatViewTop_Size"},
                 {m_pBottomView, "ChatViewBottom_Pos", "ChatViewBottom_Size"}};
    for (const auto& v : views) {
        // A view that does not exist leaves its stored position and size untouched.
        if (!v.view)
            continue;
        const HUD_RECT& rect = v.view->GetRect();
        profile.SetPosition(v.pos, UnscaleRound(rect.x, scale), UnscaleRound(rect.y, scale));
        profile.SetSize(v.size, UnscaleRound(rect.width, scale), UnscaleRound(rect.height, scale));
    }
    profile.Save();
}

// Starts from the views' present rectangles, a visible top view and open masks, then replaces them
// by what the profile holds. It also has a use without a profile, as it still stacks the views
// above the input box.
void CChatMgr::LoadSettings()
{
    UserProfile& profile = g_ProfileAccount;
    int visible = 1;
    int topMask = -1, bottomMask = -1;
    HUD_RECT top = m_pTopView ? m_pTopView->GetRect() : HUD_RECT();
    HUD_RECT bottom = m_pBottomView ? m_pBottomView->GetRect() : HUD_RECT();
    if (profile.IsLoaded()) {
        profile.GetSetting("ChatViewTop_Visible", visible);
        profile.GetSetting("ChatViewTop_Channel", topMask);
        profile.GetSetting("ChatViewBottom_Channel", bottomMask);
        HUD_RECT readTop, readBottom;
        // The four values count together. They are read into separate rectangles, so if any one is
        // missing both views keep their present rectangles instead of a half-read mixture.
        if (profile.GetPosition("ChatViewTop_Pos", readTop.x, readTop.y) &&
            profile.GetSize("ChatViewTop_Size", readTop.width, readTop.height) &&
            profile.GetPosition("ChatViewBottom_Pos", readBottom.x, readBottom.y) &&
            profile.GetSize("ChatViewBottom_Size", readBottom.width, readBottom.height)) {
            const float scale = GetHUDSystem() ? GetHUDSystem()->GetUIScale() : 1.0f;
            // Reverses UnscaleRound by cutting off the fraction: the 101 stored for 151 pixels at
            // scale 1.5 becomes 151.5 and so 151 again. At other scales a value may come back a
            // pixel off.
            for (HUD_RECT* rect : {&readTop, &readBottom}) {
                rect->x = int32_t(float(rect->x) * scale);
                rect->y = int32_t(float(rect->y) * scale);
                rect->width = int32_t(float(rect->width) * scale);
                rect->height = int32_t(float(rect->height) * scale);
            }
            top = readTop;
            bottom = readBottom;
        }
    }
    ShowTopView(visible);
    m_TopMask = uint32_t(topMask);
    m_BottomMask = uint32_t(bottomMask);
    if (m_pChannel) {
        // The dialog's return value replaces the mask, so AddChatLine filters by what the dialog
        // gave back and not by the raw setting.
        m_TopMask = m_pChannel->SetTopMask(m_TopMask);
        m_BottomMask = m_pChannel->SetBottomMask(m_BottomMask);
    }
    // The views are stacked upwards from the input box, whatever y was stored. With the input at y
    // 700, a bottom view 200 high and a top view 100 high, they go to y 500 and y 400. The top
    // view has to be computed second, since it rests on the bottom view's y.
    if (m_pInput)
        bottom.y = m_pInput->GetPos().y - bottom.height;
    top.y = bottom.y - top.height;
    if (m_pBottomView)
        m_pBottomView->SetRect(bottom.x, bottom.y, bottom.width, bottom.height);
    if (m_pTopView)
        m_pTopView->SetRect(top.x, top.y, top.width, top.height);
}

// Brings one line to its receivers. The content comes either as text in strContent or as
// parsedContent, a document that is read in its place; that document stays the caller's but may be
// styled here, so it should not be used as the original content afterwards. Blacklisted senders
// are dropped first, then the views are chosen, the content is parsed once for both of them, and
// the speech bubble comes last.
void CChatMgr::AddChatLine(const ChatLine* line, TiXmlDocument* parsedContent)
{
    if (!line)
        return;
    if (g_pSocialitySpec && g_pSocialitySpec->HasRelation(uint32_t(line->nSenderId), kRelationBlacklist))
        return;
    const uint32_t channel = uint32_t(line->nChannel);
    // A line given as a document has it printed where its text is read:
    // the loudspeaker's recolouring and view, and private windows.
    ChatLine printed;
    if (parsedContent && ((channel & kChatLoudspeaker) || channel == kChatPrivateWindow)) {
        printed = *line;
        printed.strContent = PrintChatDocument(*parsedContent);
        // From here the line is handled as if it had come as text. The copy is declared at
        // function level because line points to it until the end.
        line = &printed;
        parsedContent = nullptr;
    }
    // Only a loudspeaker line is changed on its way (recoloured): the others
    // go on as they came.
    ChatLine recoloured;
    const ChatLine* routedLine = line;
    if (channel & kChatLoudspeaker) {
        // Loudspeaker lines are tested by the sender's name as well as by the id tested above.
        if (g_pSocialitySpec && g_pSocialitySpec->HasRelationByName(line->strSender, kRelationBlacklist))
            return;
        // The loudspeaker view gets the line before its colour codes are replaced below.
        if (g_pDlgChatSpeakerView)
            g_pDlgChatSpeakerView->ShowLine(*line);
    }
    bool top, bottom;
    // For a relayed line the relayed bit alone decides: it shows when that bit is on in the mask,
    // even if the other bits of its channel are off there.
    if (channel & kChatRelayed) {
        top = m_pTopView && m_pTopView->IsVisible() && (m_TopMask & kChatRelayed);
        bottom = m_pBottomView && (m_BottomMask & kChatRelayed);
    } else {
        top = m_pTopView && m_pTopView->IsVisible() && (m_TopMask & channel);
        bottom = m_pBottomView && (m_BottomMask & channel);
    }
    // Leaves before sound, recent targets and bubble, so a private-window line causes none of
    // them.
    if (channel == kChatPrivateWindow) {
        AddPrivateWindowLine(*line);
        return;
    }
    // These flags overrule the masks: kChatNoViews shuts out both views, and a system line can
    // appear only in the bottom one.
    if (channel & kChatNoViews)
        bottom = false;
    if (channel & (kChatSystem | kChatNoViews))
        top = false;
    // Comes after the flag tests on purpose: a loudspeaker line goes to the bottom view whatever
    // the mask or the flags above said, and not to the top one.
    if (channel & kChatLoudspeaker) {
        recoloured = *line;
        ReplaceColorCodes(recoloured.strContent, GetChannelColor(kChatLoudspeaker));
        routedLine = &recoloured;
        bottom = m_pBottomView != nullptr;
        top = false;
    }
    const ChatLine& routed = *routedLine;
    const bool own = IsOwnLine(routed);
    // Cast to 32 unsigned bits before widening, so that a negative id is not sign-extended: -1
    // becomes 0xFFFFFFFF and not a value with all 64 bits set.
    const uint64_t speaker = uint64_t(uint32_t(routed.nSenderId));
    HeadGUIMgr* heads = HeadGUIMgr::GetInstance();
    // The bubble parses the same text as the views, with a plain parse:
    // where the views' parse is that plain one, the bubble reads the views'
    // document after them instead of parsing the text again. The views read
    // the line's header from apart (its elements kept from line to line),
    // so the document holds the content alone, with the views' look apart
    // (or written in): the bubble's look replaces every part of it. (A gang
    // line, whose document may take its header, takes no bubble.)
    TiXmlDocument parsedHere;
    TiXmlDocument* bubble = nullptr;
    if (top || bottom) {
        TiXmlDocument& markup = parsedContent ? *parsedContent : parsedHere;
        // A document handed in counts as plain, because OnDatalayerEvent passes one only when
        // ChatDocumentReadsBack has confirmed it. A new caller must keep to that.
        bool plain = parsedContent != nullptr;
        // Content that does not parse ends the line here, without a bubble or an entry among the
        // recent targets.
        if (!parsedContent && !ParseChatContent(routed.strContent, markup, &plain))
            return;
        // The content's look goes to the views apart, not into each of its
        // String elements.
        RichStringLook look;
        bool useLook = false;
        // The header element is reused and lasts only until the next call, so both views have to
        // take their line from it before another one is styled.
        const TiXmlElement* header = StyleChatLineContent(routed, markup, look, useLook);
        if (!header)
            return;
        if (top)
            m_pTopView->AddLine(markup, header, useLook ? &look : nullptr);
        if (bottom)
            m_pBottomView->AddLine(markup, header, useLook ? &look : nullptr);
        // The bubble only points to the document, which is why parsedHere is declared outside this
        // block: it must still exist when the bubble is added below.
        if (plain && HeadGUIMgr::TakesBubble(routed.nChannel) && uint32_t(routed.nChannel) != kChatGang)
            bubble = &markup;
        // One sound for each line that reached a view, even if both took it. The player's own
        // lines are silent, a channel without a template uses that of channel 0, and a sound id of
        // 0 means none.
        if (!own && g_pDataTemplate && g_pSoundSampleMgr) {
            const ChannelTemplate* record = g_pDataTemplate->GetChannelTemplate(channel);
            if (!record)
                record = g_pDataTemplate->GetChannelTemplate(0);
            if (record && record->nSoundId != 0)
                g_pSoundSampleMgr->PlaySoundEx(int32_t(record->nSoundId), 0, -1, 0);
        }
        // Remembered for SetWhisperTarget, which answers this sender when it is called without a
        // name. A whisper no view took does not change it.
        if (channel == kChatPrivate && !own)
            m_LastWhisperSender = WideFromUtf8(routed.strSender);
    }
    // The player's own line names the person it was sent to, and this is where that name joins the
    // input box's recent targets; it happens even when no view shows the line.
    if (own && m_pInput)
        m_pInput->AddRecentTarget(WideFromUtf8(routed.strTarget));
    // The shared document is used if there is one, then an unstyled handed-in document, then the
    // text. One case falls through with no bubble: a handed-in document that went to a view on a
    // channel that takes none, or on the gang channel.
    if (bubble)
        heads->AddBubble(speaker, routed.nChannel, *bubble);
    else if (parsedContent && !(top || bottom))
        heads->AddBubble(speaker, routed.nChannel, *parsedContent); // no view styled it
    else if (!parsedContent)
        heads->AddBubble(speaker, routed.nChannel, routed.strContent.c_str());
}

// Files a line under the other party's name and keeps that party's window up to date. New lines do
// not pop a window up: a window that is not showing goes to the strip as a flashing entry, and one
// that is showing is only activated.
void CChatMgr::AddPrivateWindowLine(const ChatLine& line)
{
    if (!PlayerData())
        return;
    ChatLine copy = line;
    std::string peer;
    // The key is the target for the player's own lines and the sender for the rest. If A writes to
    // B and B answers, both lines give B, and so land in the same window.
    if (line.strSender == PlayerName()) {
        peer = line.strTarget;
        ReplaceColorCodes(copy.strContent, kOwnPrivateColour);
    } else {
        peer = line.strSender;
        ReplaceColorCodes(copy.strContent, kPeerPrivateColour);
    }
    // Eviction considers only names with a time, so it is noted here, before the window may be
    // opened.
    m_PrivateActivity[peer] = EngineSeconds();
    std::string markup;
    // Formatting comes before any window work, so a line that cannot be shown does not open an
    // empty window.
    if (!FormatChatLine(copy, markup))
        return;
    DlgChatP2P* window = FindPrivateWindow(peer);
    if (window) {
        if (window->IsMinimized()) {
            if (m_pP2PMini)
                m_pP2PMini->Flash(peer);
        } else if (window->IsVisible()) {
            window->Activate();
        } else {
            // The window exists but is neither shown nor minimized. It moves to the strip and
            // reloads its history first, so the new line added below comes after the reloaded
            // ones.
            window->SetMinimized(true);
            if (m_pP2PMini)
                m_pP2PMini->AddEntry(peer);
            window->ReloadHistory();
            if (m_pP2PMini) {
                m_pP2PMini->Show(true);
                m_pP2PMini->Flash(peer);
            }
        }
    } else {
        if (!OpenPrivateWindow(peer))
            return;
        window = FindPrivateWindow(peer);
        SendSocietyAction(kSocietyOpenPrivate, peer.c_str(), 0, "");
        // OpenPrivateWindow leaves the window showing, so it is hidden again and listed in the
        // strip.
        if (!window->IsMinimized()) {
            window->Show(false);
            window->SetMinimized(true);
            if (m_pP2PMini) {
                m_pP2PMini->AddEntry(peer);
                m_pP2PMini->Show(true);
                m_pP2PMini->Flash(peer);
            }
        }
    }
    // At most one window goes for each line. The number can stay above the limit while no window
    // qualifies for eviction.
    if (m_PrivateWindows.size() > kMaxPrivateWindows)
        EvictPrivateWindow();
    // The eviction never takes a listed or shown window, so this one stays.
    window->AddMessage(markup, false);
    // The game window flashes only while another window is in the foreground.
    if (IHUDClient* client = GetHUDClient())
        if (HWND main = client->GetMainWindowHandle(); main && GetForegroundWindow() != main)
            FlashGameWindow(main);
}

// Destroys the window with the oldest last line among those neither shown nor listed in the strip.
// With A hidden since second 100, B shown since 50 and C hidden since 80, C goes. On equal times
// the first one met stays chosen.
void CChatMgr::EvictPrivateWindow()
{
    const std::string* chosen = nullptr;
    uint32_t oldest = 0;
    for (const auto& [name, time] : m_PrivateActivity) {
        DlgChatP2P* window = FindPrivateWindow(name);
        if (!window || window->IsVisible() || (m_pP2PMini && m_pP2PMini->IsListed(name)))
            continue;
        if (!chosen || time < oldest) {
            chosen = &name;
            oldest = time;
        }
    }
    if (!chosen)
        return;
    // Passed as a copy, because chosen points to a key of m_PrivateActivity and
    // DestroyPrivateWindow erases that entry.
    DestroyPrivateWindow(std::string(*chosen));
}

void CChatMgr::DestroyPrivateWindow(const std::string& name)
{
    auto it = m_PrivateWindows.find(name);
    if (it == m_PrivateWindows.end())
        return;
    // Fetched before the erasures below, after which the iterator is invalid. ClearChat passes the
    // key of m_PrivateWindows itself, so name must not be read once that entry is erased.
    DlgChatP2P* window = it->second;
    // The name may be the map's own key.
    m_PrivateActivity.erase(name);
    m_PrivateWindows.erase(it);
    if (!window)
        return;
    // The name menu may have been opened by a control deep inside this window. Walking up its
    // parents finds that case and drops the pointer before the window is deleted.
    for (CHUDWindow* owner = m_pNameMenuOwner; owner; owner = owner->GetParent())
        if (owner == window) {
            m_pNameMenuOwner = nullptr;
            break;
        }
    // The window leaves the Datalayer and takes its log with it; a dispatch
    // under way skips what was unregistered.
    if (CHUDScreen* screen = window->GetScreen())
        screen->RemoveWindow(window, false);
    delete window;
}

// Creates, places and shows the window of one peer. The caller must have checked that there is
// none yet, since the map entry is overwritten; both callers ask FindPrivateWindow first.
int CChatMgr::OpenPrivateWindow(const std::string& name)
{
    CHUDScreen* screen = GetWindowManager() ? GetWindowManager()->GetActiveScreen() : nullptr;
    if (!screen)
        return 0;
    DlgChatP2P* window = new DlgChatP2P(name);
    // The layout is loaded before the window joins the screen. If either step fails the window is
    // deleted here and the map is not touched.
    if (!GetFactoryMgr()->LoadDialogLayout(window, "DlgChat_P2P.xml") || !screen->AddWindow(window)) {
        delete window;
        return 0;
    }
    window->SetPos(HUD_POSITION(kPrivateWindowX, kPrivateWindowY));
    m_PrivateWindows[name] = window;
    window->AddEventHandler(this, kEventChatSend, &CChatMgr::OnChatSend);
    BindLineHandlers(window, false);
    window->Show(true);
    return 1;
}

DlgChatP2P* CChatMgr::FindPrivateWindow(const std::string& name) const
{
    auto it = m_PrivateWindows.find(name);
    return it == m_PrivateWindows.end() ? nullptr : it->second;
}

bool CChatMgr::HasPrivateWindow(const std::string& name) const
{
    return m_PrivateWindows.count(name) != 0;
}

// Unlike a new line, this puts the peer's window on screen, whether it was minimized, hidden or
// not yet opened. A null noticeKey adds no notice.
void CChatMgr::BringUpPrivateWindow(const std::string& peer, const char* noticeKey)
{
    DlgChatP2P* window = FindPrivateWindow(peer);
    if (window) {
        if (window->IsMinimized()) {
            if (m_pP2PMini)
                m_pP2PMini->Restore(peer);
            window->Show(true);
        } else if (window->IsVisible()) {
            window->Activate();
        } else {
            // The history is reloaded before a hidden window is shown again.
            window->ReloadHistory();
            window->Show(true);
        }
    } else {
        if (!OpenPrivateWindow(peer))
            return;
        window = FindPrivateWindow(peer);
    }
    if (noticeKey) {
        std::string text;
        WideToMultiByte(GetHUDString(noticeKey).c_str(), text, false);
        window->AddNotice(text.c_str());
    }
}

// Wraps plain text in chat markup and sends it the same way as a server line, so as a system line
// it can only reach the bottom view. Null counts as an empty text.
void CChatMgr::AddSystemText(const char* text, int32_t colorStyle)
{
    CRichTextBuilder builder;
    std::string escaped = text ? text : "";
    // The text becomes part of a markup document: without escaping, a \"<\" in it would be read as
    // the start of a tag.
    XmlEscape(escaped);
    const uint32_t colour = GetHUDRes() ? GetHUDRes()->GetColor(colorStyle) : 0xFFFFFFFFu;
    builder.AppendString(escaped.c_str(), colour, kSystemFontStyle);
    ChatLine line;
    line.nChannel = int32_t(kChatSystem);
    line.strContent = builder.TakeDocument();
    AddChatLine(&line);
}

// A given name wins. An empty one falls back on the last whisper's sender if useLast allows it,
// and the result is 0 when there is no such sender.
int CChatMgr::SetWhisperTarget(const std::u16string& name, int useLast)
{
    std::u16string target = name;
    if (target.empty()) {
        if (!useLast || m_LastWhisperSender.empty())
            return 0;
        target = m_LastWhisperSender;
    }
    if (m_pInput)
        m_pInput->SetPrivateTarget(target);
    return 1;
}

int CChatMgr::SetWhisperTarget(const char* name, bool useLast)
{
    return SetWhisperTarget(WideFromUtf8(name ? name : ""), useLast ? 1 : 0);
}

// Returns 1 only when the box reports itself expanded afterwards, so a caller can tell a refused
// request from an opened box.
int CChatMgr::ActivateInput()
{
    if (!g_pGameStatusSpec || !g_pGameStatusSpec->IsPlaying() || !m_pInput || !m_pInput->IsEnable())
        return 0;
    m_pInput->SetCollapsed(false);
    return m_pInput->IsExpanded() ? 1 : 0;
}

bool CChatMgr::IsGameMaster() const
{
    const CHAR_DATA* record = PlayerData();
    return record && record->nGmLevel > 0;
}

void CChatMgr::ShowTopView(int show)
{
    if (m_pTopView)
        m_pTopView->Show(show != 0);
    // The caption names what the next click will do: it offers to hide the view while it is shown,
    // and to show it while it is hidden.
    if (m_pChatMenu)
        if (CHUDMenuItem* item = m_pChatMenu->FindItem(kMenuItemTopView))
            m_pChatMenu->SetItemCaption(item, GetHUDString(show ? "IDS_MENU_CHAT_HIDE_TOP_CHATVIEW"
                                                                : "IDS_MENU_CHAT_SHOW_TOP_CHATVIEW"));
    if (g_pDlgChatSpeakerView && g_pDlgChatSpeakerView->IsVisible())
        g_pDlgChatSpeakerView->Reposition();
}

// Only sends the message; nothing is added to the views here. The views first release their held
// lines and scroll to the end, so that what comes next is in sight.
void CChatMgr::SendChatMessage(uint32_t channel, const std::string& content, const std::u16string& target)
{
    for (DlgChatView* view : {m_pTopView, m_pBottomView}) {
        if (!view || (view == m_pTopView && !view->IsVisible()))
            continue;
        view->FlushHeldLines();
        view->ScrollToEnd();
    }
    CShellRequest(INLMSG_SEND_CHAT_MSG)
        .U32(channel)
        .TextHandle(content.c_str())
        .TextHandle(Utf8FromWide(target).c_str())
        .ToServer(0);
}

// A request within kCharInfoInterval of the last one sent is dropped, not queued. The time is
// noted only for requests that go out, so repeated clicks do not prolong the wait.
void CChatMgr::RequestCharInfo(const std::string& name)
{
    const float now = HUDTime();
    if (now - m_LastCharInfoTime < kCharInfoInterval)
        return;
    m_LastCharInfoTime = now;
    CShellRequest(INLMSG_CHAT_CHAR_INFO_REQUEST).TextHandle(name.c_str()).ToServer(0);
}

void CChatMgr::SendGMCommand(const std::string& command)
{
    CShellRequest(INLMSG_CHAT_GMCOMMAND).TextHandle(command.c_str()).ToServer(0);
}

// Fills in and opens the menu for a clicked name, except for the player's own. The caption of item
// 0 is more than a title: OnNameMenuCommand reads the name back from it, so it has to be set
// before the menu opens.
void CChatMgr::ShowNameMenu(CHUDMenu* menu, CHUDWindow* owner, const std::string& name)
{
    if (!menu || !PlayerData() || IsPlayerName(name))
        return;
    if (CHUDMenuItem* item = menu->FindItem(0)) {
        menu->SetItemCaption(item, WideFromUtf8(name));
        menu->EnableItem(item, false);
    }
    // The caption must match the action sent for item 9 in OnNameMenuCommand, which asks IsInGang
    // again when the item is chosen.
    if (CHUDMenuItem* item = menu->FindItem(9))
        menu->SetItemCaption(item, GetHUDString(IsInGang() ? "IDS_MENU_CHAT_RIGHTCLICK_INVITE_GANG"
                                                           : "IDS_MENU_CHAT_RIGHTCLICK_APPLY_GANG"));
    // Kept so that DestroyPrivateWindow can tell whether the menu belongs to a window about to be
    // deleted.
    m_pNameMenuOwner = owner;
    menu->Popup(GetCursorClientPos(), owner);
}

// Carries out an item for the name in the menu's title. Without a title or with an empty one
// nothing happens. The item numbers have to agree with those in the menu's layout.
void CChatMgr::OnNameMenuCommand(CHUDMenu* menu, int32_t item)
{
    if (!menu)
        return;
    CHUDMenuItem* title = menu->FindItem(0);
    if (!title || title->GetCaption().empty())
        return;
    const std::u16string wide = title->GetCaption();
    const std::string name = Utf8FromWide(wide);
    switch (item) {
    case 1:
        SetWhisperTarget(wide, 1);
        break;
    case 2:
        SendSocietyAction(1, name.c_str(), 0, "");
        break;
    case 3:
        SendSocietyAction(257, name.c_str(), 0, "");
        break;
    case 4:
        SendTradeInviteByName(name.c_str());
        break;
    case 5:
        SendSocietyAction(1617, name.c_str(), 0, "");
        break;
    case 6:
        RequestCharInfo(name);
        break;
    case 7:
        if (GetHUDSystem())
            GetHUDSystem()->SetClipboardText(wide);
        break;
    case 8:
        SendSocietyAction(259, name.c_str(), 0, "");
        break;
    case 9:
        SendSocietyAction(IsInGang() ? 515 : 516, name.c_str(), 0, "");
        break;
    case 10:
        RequestViewPlayer(name.c_str());
        break;
    case 11:
        SendSocietyAction(1536, name.c_str(), 0, "");
        // The duel dialog gets the opponent's id only when the name was found; an id of 0 leaves
        // the dialog's value as it was.
        if (g_pServerObjectMgr && g_pDlgPeaceDuel)
            if (const uint64_t id = g_pServerObjectMgr->FindOtherPlayerIdByName(name.c_str()))
                g_pDlgPeaceDuel->m_nOpponentId = uint32_t(id);
        break;
    default:
        break;
    }
}

void CChatMgr::OnChatMenuCommand(int32_t item)
{
    if (item == kMenuItemTopView)
        ShowTopView(m_pTopView && !m_pTopView->IsVisible());
    else if (item == kMenuItemChannels && m_pChannel)
        m_pChannel->Show(!m_pChannel->IsVisible());
}

// An empty owner stands for the main input box, otherwise it is the peer's name. If that peer's
// window is gone by now, the face is dropped.
void CChatMgr::OnFacePicked(int32_t faceId, const std::string& owner)
{
    if (owner.empty()) {
        if (m_pInput)
            m_pInput->InsertChatFace(faceId);
        return;
    }
    if (DlgChatP2P* window = FindPrivateWindow(owner))
        window->InsertFace(faceId);
}

// Creates one repeating timer for each entry with a positive interval and adds it to timers, whose
// holder must release them through StopBulletinTimers. The callback is a factory, called once for
// each timer, so that no two timers share a callback object.
void StartBulletinTimers(const std::vector<BulletinEntry>& list, const std::function<CTimerCallback*()>& callback,
                         std::vector<CTimer*>& timers)
{
    for (const BulletinEntry& entry : list) {
        // Read as signed, so that an interval of 0 or one with the top bit set is skipped instead
        // of starting a timer.
        const int32_t interval = int32_t(entry.nInterval);
        if (interval <= 0)
            continue;
        // The interval is given in seconds and the timer takes milliseconds: 30 becomes 30000.
        CTimer* timer = new CTimer(callback(), uint32_t(interval) * 1000u);
        // The entry's value travels with the timer, and OnBulletinTimer finds the text by it.
        timer->SetUserData(entry.nValue);
        timer->SetOneShot(false);
        timer->Start(true);
        timers.push_back(timer);
        if (CTimerList* timerList = CTimerList::GetInstance())
            timerList->FindOrAdd(timer);
    }
}

void StopBulletinTimers(std::vector<CTimer*>& timers)
{
    for (CTimer* timer : timers)
        DeleteTimer(timer);
    timers.clear();
}

void CChatMgr::DeleteBulletinTimers()
{
    StopBulletinTimers(m_BulletinTimers);
}

void CChatMgr::RebuildBulletinTimers()
{
    // The old timers go first, even when there is no new list, so that withdrawn bulletins stop.
    DeleteBulletinTimers();
    if (!g_pChatSpec)
        return;
    const std::vector<BulletinEntry>* list = g_pChatSpec->GetChannelList(3);
    if (!list)
        return;
    StartBulletinTimers(*list, [this] { return NewTimerCallback(this, &CChatMgr::OnBulletinTimer); }, m_BulletinTimers);
}

// Looks the entry up again at each tick instead of keeping its text, so a changed text is used at
// once and an entry no longer listed prints nothing. The list number 3 must be the one
// RebuildBulletinTimers reads.
void CChatMgr::OnBulletinTimer(CTimer* timer)
{
    if (!g_pChatSpec || !timer)
        return;
    if (const BulletinEntry* entry = g_pChatSpec->FindChannel(3, timer->GetUserData()))
        AddSystemText(entry->strText.c_str(), int32_t(entry->nColourStyle));
}

// Returns 1 for an event it takes and 0 for one that is not its own. An event from kChatEvents
// without a case here is taken without doing anything.
uint32_t CChatMgr::OnDatalayerEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_ACCOUNT_LOGOUT:
        SaveSettings();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        SaveSettings();
        ClearChat();
        return 1;
    case INLMSG_CHARCREATE_SUCCESS:
        ShowTopView(1);
        return 1;
    case INLMSG_CHAT_MESSAGE: {
        // The event carries no text for this code to read: the message waits at the front of the
        // chat spec's queue. Each event takes one entry, and entry must not be used after the pop
        // at the end.
        const ChatMessageEntry* entry = g_pChatSpec ? g_pChatSpec->GetFrontMessage() : nullptr;
        if (!entry)
            return 1;
        ChatLine line;
        line.nChannel = int32_t(entry->nChannel);
        line.strSender = entry->strSenderName;
        line.nSenderId = int32_t(uint32_t(entry->nSenderId));
        line.strTarget = entry->strText1;
        line.nExtra = int32_t(entry->nExtraValue);
        line.nPost = int32_t(entry->nPostValue);
        line.nTitleA = int32_t(entry->nTitleA);
        line.nTitleB = int32_t(entry->nTitleB);
        // A line from the chat server is other people's markup: only what
        // the rich edit box makes stays, the header is ours.
        // Where the filtered document reads back from its printed markup,
        // the line goes on as that document (printed only where a text is
        // read), instead of being printed and parsed again.
        // The filter parses in a buffer kept from line to line (with room
        // for the parser's terminators), not in a copy of its own.
        m_PeerContent.reserve(entry->strText2.size() + 4);
        m_PeerContent.assign(entry->strText2);
        TiXmlDocument filtered;
        // The buffer is parsed in place and does not hold the message text afterwards; what was
        // kept is in filtered.
        const bool kept = FilterPeerDocument(m_PeerContent, filtered);
        // A hostile line's size is not kept for every line after it.
        if (m_PeerContent.capacity() > kKeptPeerContent)
            std::string().swap(m_PeerContent);
        // Three outcomes: a document that reads back goes on as it is, another kept one is printed
        // and goes on as text, and if nothing could be kept the line goes on with empty content.
        if (kept && ChatDocumentReadsBack(filtered)) {
            AddChatLine(&line, &filtered);
        } else {
            if (kept)
                line.strContent = PrintChatDocument(filtered);
            AddChatLine(&line);
        }
        g_pChatSpec->PopFrontMessage();
        return 1;
    }
    case INLMSG_CHAT_BULLETIN_UPDATE:
        RebuildBulletinTimers();
        return 1;
    case INLMSG_CHAT_CHAR_INFO_NOTIFY: {
        uint8_t record[kCharInfoRecordSize] = {};
        // Size and position are in bits, so 132 bytes need 1056. With a size of 1100 and a
        // position of 100 only 1000 are left and the reply is dropped. The minimum keeps the
        // unsigned subtraction from wrapping when the position lies past the size.
        if (!reader || reader->Size() - std::min(reader->Size(), reader->Tell()) < kCharInfoRecordSize * 8)
            return 1;
        reader->ReadData(record, kCharInfoRecordSize * 8);
        ChatLine line;
        line.nChannel = int32_t(kChatSystem);
        FormatCharInfo(line.strContent, record, sizeof(record));
        AddChatLine(&line);
        return 1;
    }
    case INLMSG_CHAT_ROOM_PRIVATE_REQUEST_SUCESS:
    case INLMSG_CHAT_ROOM_PRIVATE_NO_PLAYER:
    case INLMSG_CHAT_ROOM_PRIVATE_OTHER_PRIVATE_MAX: {
        char name[64] = {};
        if (reader)
            reader->ReadString(name, sizeof(name));
        // A granted request gives null, so the window comes up without a notice.
        const char* notice = eventId == INLMSG_CHAT_ROOM_PRIVATE_NO_PLAYER           ? "IDS_CHAT_PRIVATE_NO_PLAYER"
                             : eventId == INLMSG_CHAT_ROOM_PRIVATE_OTHER_PRIVATE_MAX ? "IDS_CHAT_OTHER_PRIVATE_MAX"
                                                                                      : nullptr;
        BringUpPrivateWindow(name, notice);
        return 1;
    }
    case INLMSG_NETLAGINFO:
        if (reader) {
            m_LagValues[0] = reader->ReadBits(32);
            m_LagValues[1] = reader->ReadBits(32);
        }
        m_LagFloat = 0.0f;
        m_LagTime = HUDTime();
        return 1;
    default:
        // Tells listed events that need no work from foreign ones.
        for (uint32_t event : kChatEvents)
            if (event == eventId)
                return 1;
        return 0;
    }
}

bool CChatMgr::IsInputOpen() const
{
    return m_pInput && m_pInput->IsVisible() && m_pInput->IsExpanded();
}

void CChatMgr::OpenInput()
{
    ActivateInput();
}

void CChatMgr::SendEscape()
{
    if (m_pInput)
        m_pInput->SetCollapsed(true);
}

void CChatMgr::ReplyToPrivatePartner()
{
    // The empty name makes SetWhisperTarget take the sender of the last whisper.
    SetWhisperTarget(std::u16string(), 1);
}

// --- Window events ----------------------------------------------------------

void CChatMgr::OnTopViewResized(CHUDMessage*)
{
    // The two views keep a common width: whichever one is resized passes its width to the other.
    if (m_pTopView && m_pBottomView)
        m_pBottomView->SetWidth(m_pTopView->GetRect().width);
    if (g_pDlgChatSpeakerView && g_pDlgChatSpeakerView->IsVisible())
        g_pDlgChatSpeakerView->Reposition();
}

void CChatMgr::OnBottomViewResized(CHUDMessage*)
{
    if (m_pTopView && m_pBottomView) {
        const HUD_RECT& bottom = m_pBottomView->GetRect();
        m_pTopView->SetWidth(bottom.width);
        // Read after SetWidth, so the new width is kept when the view is moved. The top view then
        // rests on the bottom one again: with the bottom view at y 500 and a top view 120 high, it
        // goes to y 380.
        const HUD_RECT& top = m_pTopView->GetRect();
        m_pTopView->SetRect(top.x, bottom.y - top.height, top.width, top.height);
    }
    if (g_pDlgChatSpeakerView && g_pDlgChatSpeakerView->IsVisible())
        g_pDlgChatSpeakerView->Reposition();
}

void CChatMgr::OnLinkClick(CHUDStringMessage* message)
{
    // A link without a name carries the transport of a gang notice, which
    // the revenge list carries out.
    if (message && message->m_Text.empty() && message->m_Value != 0 && g_pDlgPVPRevenge)
        g_pDlgPVPRevenge->TransportByRecordId(uint32_t(message->m_Value));
}

void CChatMgr::OnNameDblClick(CHUDStringMessage* message)
{
    if (!message || message->m_Text.empty() || !PlayerData() || IsPlayerName(message->m_Text))
        return;
    // The 0 rules out the fallback to the last whisper's sender.
    SetWhisperTarget(WideFromUtf8(message->m_Text), 0);
}

void CChatMgr::OnNameRightClick(CHUDStringMessage* message)
{
    if (message)
        ShowNameMenu(m_pNameMenu, message->GetSender(), message->m_Text);
}

void CChatMgr::OnNameShiftClick(CHUDStringMessage* message)
{
    if (!message || !PlayerData() || IsPlayerName(message->m_Text))
        return;
    RequestCharInfo(message->m_Text);
}

void CChatMgr::OnParagraphDblClick(CHUDMessage*) {}

void CChatMgr::OnItemClick(CHUDItemMessage* message)
{
    if (message)
        ShowChatItemTips(message->m_Value, message->m_Item);
}

void CChatMgr::OnItemCtrlClick(CHUDItemMessage* message)
{
    if (!message)
        return;
    // The item goes to the active private window only if that was the last one focused on the
    // screen; otherwise the main input box gets it.
    DlgChatP2P* active = GetActiveChatP2P();
    CHUDScreen* screen = GetWindowManager() ? GetWindowManager()->GetActiveScreen() : nullptr;
    if (active && screen && screen->GetLastFocusWindow() == active) {
        active->InsertItemLinkById(message->m_Value, message->m_Item);
        return;
    }
    if (m_pInput)
        m_pInput->InsertItemLink(message->m_Value, message->m_Item);
}

void CChatMgr::OnItemRightClick(CHUDItemMessage* message)
{
    if (message && g_pDlgStallHost && g_pDlgStallHost->IsVisible())
        g_pDlgStallHost->AddTemplateToStall(ChatItemTemplateId(message->m_Value, message->m_Item));
}

void CChatMgr::OnChannelLink(CHUDMessage* message)
{
    // A message of another type casts to null and gives channel 0, which is ignored. A link cannot
    // select the loudspeaker channel either.
    const CHUDStringMessage* link = dynamic_cast<const CHUDStringMessage*>(message);
    const uint32_t channel = link ? uint32_t(link->m_Value) : 0;
    if (channel == 0 || channel == kChatLoudspeaker || !m_pInput)
        return;
    // Starts with the first row's flag, which is what remains when the link's channel is not in
    // the table.
    uint32_t flag = kChatChannelTable[0].nFlag;
    for (const ChatChannelRow& row : kChatChannelTable)
        if (row.nFlag == channel)
            flag = row.nFlag;
    m_pInput->SelectChannelByFlag(flag);
}

// Bound to the main input box and to each private window alike; the message itself carries the
// channel, the content and the target.
void CChatMgr::OnChatSend(CHUDChatInputMessage* message)
{
    if (message)
        SendChatMessage(uint32_t(message->m_Value), message->m_Text, message->m_WideText);
}

void CChatMgr::OnGMCommand(CHUDWideTextMessage* message)
{
    // The test for an empty text also protects the line below, as substr(1) throws on an empty
    // string.
    if (!message || message->m_Text.empty())
        return;
    // The first character is cut off and the rest is sent; a text of that one character alone
    // sends nothing.
    const std::string command = Utf8FromWide(message->m_Text.substr(1));
    if (!command.empty())
        SendGMCommand(command);
}

// Only stores the mask. AddChatLine reads it for the lines that follow, and those already in the
// view are not filtered again here.
void CChatMgr::OnTopMaskChanged(CHUDNotifyMessage* message)
{
    if (message)
        m_TopMask = message->GetWord(0);
}

void CChatMgr::OnBottomMaskChanged(CHUDNotifyMessage* message)
{
    if (message)
        m_BottomMask = message->GetWord(0);
}

void CChatMgr::OnFacePickedEvent(CHUDStringMessage* message)
{
    if (message)
        OnFacePicked(message->m_Value, message->m_Text);
}

void CChatMgr::OnChatMenuEvent(CHUDNotifyMessage* message)
{
    if (message)
        OnChatMenuCommand(int32_t(message->GetWord(1)));
}

void CChatMgr::OnNameMenuEvent(CHUDNotifyMessage* message)
{
    if (message)
        OnNameMenuCommand(m_pNameMenu, int32_t(message->GetWord(1)));
}
