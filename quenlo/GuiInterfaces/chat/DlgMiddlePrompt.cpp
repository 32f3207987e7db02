/*
 * Passes short texts to the roller that OnInitDialog looks up. Texts come from direct calls, from
 * notifications sorted out by OnDatalayerEvent, and from the timers of bulletin list 1. Apart from
 * the fixed text, whatever goes to the roller ends in AddMessage, which drops it while there is no
 * roller. OnSystemBulletin can also send its text to the system prompt and the chat, as the bits
 * in the message say. The constructor registers for the notifications; the destructor stops the
 * timers and unregisters, so neither can call a destroyed dialog.
 */
#include "DlgMiddlePrompt.h"

#include "ChatLineFormat.h"
#include "ChatMgr.h"
#include "ChatSpec.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgSystemPrompt.h"
#include "HUDRes.h"
#include "HUDRoller.h"
#include "HUDStyles.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "RichTextBuilder.h"
#include "SoundSamples.h"
#include "SpecPointers.h"
#include "ClientInterfaces.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kBulletinList = 1;
// The places are bits and can be combined. The clan and gang bits only pick the channel of a chat
// line, so they count only together with kPlaceChat: 0x1000004 gives a clan line, 0x1000000 alone
// shows nothing.
constexpr uint32_t kPlaceSystemPrompt = 0x1;
constexpr uint32_t kPlaceMiddlePrompt = 0x2;
constexpr uint32_t kPlaceChat = 0x4;
constexpr uint32_t kPlaceClan = 0x1000000;
constexpr uint32_t kPlaceGang = 0x4000;
constexpr int32_t kNoticePost = 100;
constexpr int32_t kChatFontStyle = 10000;
constexpr uint32_t kFixTextSize = 512;
constexpr uint32_t kSystemTextSize = 1024;
const uint32_t kEvents[] = {INLMSG_S2C_PLAYER_LOGOUT, INLMSG_GS2C_MIDDLE_PROMPT, INLMSG_CHAT_BULLETIN_UPDATE,
                            INLMSG_CHAT_FIX_BULLETIN, INLMSG_SYSTEM_BULLETIN_NOTIFY};

const HUDColorStyle* FindStyle(int32_t styleId)
{
    return GetHUDRes() ? GetHUDRes()->GetColorStyle(styleId) : nullptr;
}

uint32_t StyleColour(int32_t styleId, uint32_t none)
{
    const HUDColorStyle* style = FindStyle(styleId);
    return style ? style->colors[0][0] : none;
}

void PlaySound(int32_t sound)
{
    // -1 stands for no sound.
    if (sound != -1 && g_pSoundSampleMgr)
        g_pSoundSampleMgr->PlaySoundEx(sound, 0, -1, 0);
}

} // namespace

void ReplaceLineBreaks(std::u16string& text)
{
    // The replacement is as long as the pair, so at + 2 is the first character not yet looked at.
    // Two pairs in a row become four blanks; a single CR or LF stays.
    for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at + 2))
        text.replace(at, 2, u"  ");
}

DlgMiddlePrompt::DlgMiddlePrompt() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgMiddlePrompt, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t event : kEvents)
        events->Register(event, NewDatalayerCallback(this, &DlgMiddlePrompt::OnDatalayerEvent));
}

DlgMiddlePrompt::~DlgMiddlePrompt()
{
    DeleteTimers();
    // Cleared only while it still points here, so that another dialog that has taken the global
    // keeps it.
    if (g_pDlgMiddlePrompt == this)
        g_pDlgMiddlePrompt = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t event : kEvents)
            events->Unregister(event, this);
}

int DlgMiddlePrompt::OnInitDialog()
{
    m_pRoller = dynamic_cast<CHUDRoller*>(GetChildByName("dlgMiddlePrompt_msgRoller"));
    return m_pRoller ? 1 : 0;
}

void DlgMiddlePrompt::AddMessage(const std::u16string& text, uint32_t colour)
{
    if (!m_pRoller)
        return;
    std::u16string copy = text;
    ReplaceLineBreaks(copy);
    m_pRoller->AddMessage(copy, colour);
}

void DlgMiddlePrompt::AddMessageA(const char* text, uint32_t colour)
{
    std::u16string wide;
    StringToWide(text ? text : "", wide, false);
    AddMessage(wide, colour);
}

void DlgMiddlePrompt::OnMiddlePrompt(IMessageReader* reader)
{
    // The three reads follow the order of the message and happen even when no text can be looked
    // up.
    HSTRING handle = reader->ReadStringHandle();
    const int32_t style = int32_t(reader->ReadBits(32));
    const int32_t sound = int32_t(reader->ReadBits(32));
    const char* text = handle && g_pLTClient ? g_pLTClient->GetStringData(handle) : nullptr;
    // The text belongs to the string handle. AddMessageA converts it into a string of its own, so
    // the handle may be freed only after this call.
    AddMessageA(text ? text : "", StyleColour(style, 0xFFFFFFFFu));
    if (handle && g_pLTClient)
        g_pLTClient->FreeString(handle);
    PlaySound(sound);
}

void DlgMiddlePrompt::OnFixBulletin(IMessageReader* reader)
{
    const uint32_t colour = reader->ReadBits(32);
    char text[kFixTextSize] = {};
    reader->ReadString(text, sizeof(text));
    std::u16string wide;
    StringToWide(text, wide, false);
    AddMessage(wide, colour);
}

void DlgMiddlePrompt::OnSystemBulletin(IMessageReader* reader)
{
    const int32_t style = int32_t(reader->ReadBits(32));
    const int32_t sound = int32_t(reader->ReadBits(32));
    const uint32_t place = reader->ReadBits(32);
    // The sound plays whatever places are set, even when none is.
    PlaySound(sound);
    std::vector<char> buffer(kSystemTextSize, 0);
    reader->ReadString(buffer.data(), kSystemTextSize);
    std::string text(buffer.data());
    // Expanded once before the text is shared out, so that each place shows the same wording.
    ExpandCoinTokens(text);
    // Messages the client raises itself end before the extra value.
    const int32_t extra = int32_t(reader->ReadBits(32));
    // An unknown style gives 0xFFFF0000 here, not the 0xFFFFFFFF of the other messages.
    const uint32_t colour = StyleColour(style, 0xFFFF0000u);
    if ((place & kPlaceSystemPrompt) && g_pDlgSystemPrompt)
        g_pDlgSystemPrompt->AddTextA(text.c_str(), colour);
    if (place & kPlaceMiddlePrompt)
        AddMessageA(text.c_str(), colour);
    if (place & kPlaceChat) {
        // Server text enters the markup escaped, as UTF-8.
        std::u16string wide;
        StringToWide(text, wide, false);
        std::string utf8;
        WideToMultiByte(wide.c_str(), utf8, true);
        // Escaping has to come before AppendString: a "<" in the text would otherwise be read as
        // the start of an element.
        XmlEscape(utf8);
        CRichTextBuilder builder;
        builder.AppendString(utf8.c_str(), colour, kChatFontStyle);
        ChatLine line;
        line.strContent = builder.TakeDocument();
        line.nChannel = int32_t(kChatSystem);
        if (place & kPlaceClan) {
            line.nChannel = int32_t(kChatClan);
            line.nPost = kNoticePost;
        }
        // Tested after the clan bit, so a message with both bits ends up in the gang channel.
        if (place & kPlaceGang) {
            line.nChannel = int32_t(kChatGang);
            line.nPost = kNoticePost;
        }
        line.nExtra = extra;
        CChatMgr::GetInstance()->AddChatLine(&line);
    }
}

void DlgMiddlePrompt::DeleteTimers()
{
    StopBulletinTimers(m_Timers);
}

void DlgMiddlePrompt::OnBulletinUpdate()
{
    if (!g_pChatSpec || !m_pRoller)
        return;
    // An active entry takes the place of the timed bulletins: its text is fixed in the roller and
    // the timers stop.
    if (const BulletinEntry* fixed = g_pChatSpec->GetActiveChannel(kBulletinList)) {
        std::u16string wide;
        StringToWide(fixed->strText, wide, false);
        m_pRoller->SetFixedText(wide, StyleColour(int32_t(fixed->nColourStyle), 0xFFFFFFFFu));
        DeleteTimers();
        return;
    }
    m_pRoller->SetFixedText(std::u16string(), 0);
    m_pRoller->Resume();
    // The old timers go before the list is checked, so a missing list leaves none running.
    DeleteTimers();
    const std::vector<BulletinEntry>* list = g_pChatSpec->GetChannelList(kBulletinList);
    if (!list)
        return;
    StartBulletinTimers(*list, [this] { return NewTimerCallback(this, &DlgMiddlePrompt::OnTimer); }, m_Timers);
}

void DlgMiddlePrompt::OnTimer(CTimer* timer)
{
    if (!g_pChatSpec || !timer)
        return;
    // The entry is looked up when the timer fires, by the id the timer carries. An entry that is
    // gone by then shows nothing.
    if (const BulletinEntry* entry = g_pChatSpec->FindChannel(kBulletinList, timer->GetUserData()))
        AddMessageA(entry->strText.c_str(),
                    StyleColour(int32_t(entry->nColourStyle), 0xFFFFFFFFu));
}

uint32_t DlgMiddlePrompt::OnDatalayerEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT:
        DeleteTimers();
        return 1;
    case INLMSG_CHAT_BULLETIN_UPDATE:
        OnBulletinUpdate();
        return 1;
    default:
        break;
    }
    // Logout and bulletin update need no reader and are done by now. The other events are accepted
    // without a reader, but nothing is shown.
    if (!reader)
        return 1;
    if (eventId == INLMSG_GS2C_MIDDLE_PROMPT)
        OnMiddlePrompt(reader);
    else if (eventId == INLMSG_CHAT_FIX_BULLETIN)
        OnFixBulletin(reader);
    else if (eventId == INLMSG_SYSTEM_BULLETIN_NOTIFY)
        OnSystemBulletin(reader);
    else
        return 0;
    return 1;
}
