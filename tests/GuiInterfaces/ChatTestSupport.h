// The chat windows' bed: the world windows' bed with the chat layouts copied
// in, channel, title and clan-post rows put in by the test, the player's
// character record, and the world screen's chat windows made and bound to
// the chat manager.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ChatLineFormat.h"
#include "ChatMgr.h"
#include "ChatSpec.h"
#include "DialogFactory.h"
#include "DlgChatChannel.h"
#include "DlgChatFace.h"
#include "DlgChatInput.h"
#include "DlgChatP2P.h"
#include "DlgChatP2PMin.h"
#include "DlgChatView.h"
#include "HUDComboBox.h"
#include "HUDRes.h"
#include "HeadGUIMgr.h"
#include "GuiServices.h"
#include "HUDRichLabel.h"
#include "RichLabelElements.h"
#include "SoundSamples.h"
#include "HUDStyles.h"
#include "SocialitySpec.h"
#include "WorldWindowTestSupport.h"

namespace chattest {

// Tables keyed by id behind the data interface; an unknown id gives null. Map nodes stay where
// they are, so a row pointer remains valid while other rows are added. Adding an id again
// overwrites its row in place, and holders of the pointer then see the new values.
class CFakeChatData final : public CDataTemplate {
public:
    std::map<uint32_t, ChannelTemplate> m_Channels;
    std::map<uint32_t, TitleTemplate> m_Titles;
    // Clan posts and maps have no Add method here: a test writes those rows straight into the map,
    // and the key it uses is the id that is looked up.
    std::map<uint32_t, ClanPossieTemplate> m_ClanPosts;
    std::map<uint32_t, MapData> m_Maps;

    const ChannelTemplate* GetChannelTemplate(uint32_t id) const override
    {
        auto it = m_Channels.find(id);
        return it == m_Channels.end() ? nullptr : &it->second;
    }
    const TitleTemplate* GetTitleTemplate(uint32_t id) const override
    {
        auto it = m_Titles.find(id);
        return it == m_Titles.end() ? nullptr : &it->second;
    }
    const ClanPossieTemplate* GetClanPossie(uint32_t id) const override
    {
        auto it = m_ClanPosts.find(id);
        return it == m_ClanPosts.end() ? nullptr : &it->second;
    }
    std::map<uint32_t, SoundTemplate> m_Sounds;
    const SoundTemplate* GetSoundTemplate(uint32_t id) const override
    {
        auto it = m_Sounds.find(id);
        return it == m_Sounds.end() ? nullptr : &it->second;
    }
    void AddSound(uint32_t id)
    {
        SoundTemplate row;
        // Clears the whole record, so each field not set below reads as zero instead of leftover
        // stack bytes.
        std::memset(static_cast<void*>(&row), 0, sizeof(row));
        row.iID = id;
        // The priority is the id itself, so two sounds with different ids also differ in priority.
        row.iPriority = id;
        std::strcpy(row.szSound, "Sounds\\chat.wav");
        m_Sounds[id] = row;
    }
    std::map<uint32_t, ItemTemplate> m_Items;
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    // A loudspeaker item: its colour style and how long its line shows.
    void AddLoudspeaker(uint32_t id, int32_t colourStyle, int32_t seconds)
    {
        ItemTemplate row;
        std::memset(static_cast<void*>(&row), 0, sizeof(row));
        row.nTemplateId = id;
        // The item row has no fields named for these values: the colour style travels in iReuseA
        // and the seconds in iReuseC, so a change of either field must be made here too.
        row.iReuseA = colourStyle;
        row.iReuseC = seconds;
        m_Items[id] = row;
    }
    const MapData* GetMapData(uint32_t id) const override
    {
        auto it = m_Maps.find(id);
        return it == m_Maps.end() ? nullptr : &it->second;
    }

    // A channel row: icon, colour style, font style, sound.
    void AddChannel(uint32_t channel, uint32_t icon, uint32_t colourStyle, uint32_t font, uint32_t sound = 0)
    {
        // The braces zero the fields that are not set below.
        ChannelTemplate row{};
        row.nChannelId = channel;
        row.nBGStyleId = icon;
        row.nColorStyleId = colourStyle;
        row.nFontStyle = font;
        row.nSoundId = sound;
        // Replaces an existing row, so a test can call this again to change a look that the
        // fixture's SetUp has put in.
        m_Channels[channel] = row;
    }
    void AddTitle(uint32_t id, uint32_t image)
    {
        TitleTemplate row;
        std::memset(static_cast<void*>(&row), 0, sizeof(row));
        row.nTitleId = id;
        row.nColor = image;
        m_Titles[id] = row;
    }
};

// The player's character on the object manager.
class CChatObjects final : public CServerObjectMgr {
public:
    CHAR_DATA m_Player{};
    // Set to false to act as if no character were logged in: the record is then null, whatever
    // m_Player holds.
    bool m_bHasPlayer = true;
    const CHAR_DATA* GetPlayerCharData() override { return m_bHasPlayer ? &m_Player : nullptr; }
    // Tests write the record in place: no count of its changes is kept.
    bool GetRecordChanges(uint64_t*) override { return false; }
};

// Relations by id and by name; bit 1 is the blacklist.
class CChatSociality final : public CSocialitySpec {
public:
    // The two tables are independent: a relation stored by id is not found by name, so a test that
    // needs both must fill both.
    std::map<uint32_t, uint32_t> m_ById;
    std::map<std::string, uint32_t> m_ByName;
    bool HasRelation(uint32_t id, uint32_t mask) override
    {
        auto it = m_ById.find(id);
        // One shared bit is enough: a stored 3 matches mask 1 or 2. A mask of 0 matches nothing,
        // and neither does an unknown id.
        return it != m_ById.end() && (it->second & mask);
    }
    bool HasRelationByName(std::string_view name, uint32_t mask) override
    {
        // The map is keyed by std::string, so the view is copied for the lookup. Names match
        // exactly, including upper and lower case.
        auto it = m_ByName.find(std::string(name));
        return it != m_ByName.end() && (it->second & mask);
    }
};

// Wraps finished paragraph markup into a complete XML document, the form in which a chat line's
// content is given. The text goes in unescaped, so a caller must write ampersands and angle
// brackets as entities.
inline std::string Document(const std::string& paragraphs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Content>" + paragraphs + "</Content>";
}
// The shortest spoken line: one paragraph with a single string element.
inline std::string Said(const std::string& text)
{
    return Document("<Paragraph><String>" + text + "</String></Paragraph>");
}

// Sets just the four fields that tests vary; the others keep the defaults of ChatLine.
inline ChatLine Line(int32_t channel, const char* sender, int32_t senderId, const std::string& content)
{
    ChatLine line;
    line.nChannel = channel;
    line.strSender = sender;
    line.nSenderId = senderId;
    line.strContent = content;
    return line;
}

// Plain pointers that own nothing. A pointer stays null when its load failed or was never reached.
struct ChatWindows {
    DlgChatView* top = nullptr;
    DlgChatView* bottom = nullptr;
    DlgChatInput* input = nullptr;
    DlgChatChannel* channel = nullptr;
    DlgChatP2PMin* mini = nullptr;
};

// The whisper target the input shows: none unless its channel is the
// private one.
inline std::u16string InputTarget(const DlgChatInput* input)
{
    // The combo is read only on the private channel, so text left in it from before doesn't count
    // as a target. An empty result can also mean the private channel with nothing typed.
    if (input->GetChannelFlag() != uint32_t(kChatPrivate))
        return u"";
    return input->GetTargetCombo()->GetText();
}

// The chat windows on the world screen (their layouts already written to
// the bed), bound to the chat manager; false when the manager's load fails.
inline bool MakeChatWindows(ChatWindows& windows)
{
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    windows.top = LoadUi<DlgChatView>("DlgChat_Top.xml", world);
    windows.bottom = LoadUi<DlgChatView>("DlgChat_Bottom.xml", world);
    // Stops before the other windows are tried, so after this return the input, channel and mini
    // pointers are still null.
    if (!windows.top || !windows.bottom)
        return false;
    windows.input = LoadUi<DlgChatInput>("DlgChat_Input.xml", world);
    windows.channel = LoadUi<DlgChatChannel>("DlgChat_Channel.xml", world);
    windows.mini = LoadUi<DlgChatP2PMin>("DlgChat_P2p_Mini.xml", world);
    // The face window is loaded inside the condition and its pointer is not kept. It comes last,
    // so it is tried only when the other three exist.
    if (!windows.input || !windows.channel || !windows.mini || !LoadUi<DlgChatFace>("DlgChat_Face.xml", world))
        return false;
    // Gives the input a fixed place and size, so that positions worked out from it don't depend on
    // the layout file.
    windows.input->SetPos(HUD_POSITION(0, 700));
    windows.input->SetSize(HUD_SIZE(300, 30));
    // The manager binds windows that already exist, so its load must come after all of the loads
    // above.
    return CChatMgr::GetInstance()->Load() == 1;
}

// Files that SetUp copies into the bed. A test that loads a further layout needs it added here,
// unless the test writes the file itself.
inline const char* const kChatLayouts[] = {"DlgChat_Top.xml",     "DlgChat_Bottom.xml",   "MenuChat.xml",
                                           "MenuChatRightClick.xml", "DlgSystem_Prompt.xml", "DlgMiddlePrompt.xml",
                                           "DlgBulletin.xml",        "DlgChat_Input.xml",    "DlgChat_ChannelShortCut.xml",
                                           "MenuChatChannel.xml",    "DlgChat_Channel.xml",  "DlgChat_Face.xml",
                                           "DlgChat_P2p_Mini.xml",   "MenuChatP2pMin.xml",   "MenuChatP2pMinOther.xml",
                                           "DlgChat_P2P.xml",        "DlgChat_P2p_Log.xml",  "DlgChat_SpeakerView.xml"};

// Base for tests with fake data, player and relations. The globals point at this fixture's own
// members, so a test changes what the chat code sees by editing those members.
class ChatTest : public worldtest::WorldWindowTest {
protected:
    static constexpr uint32_t kPlayerId = 77;

    void SetUp() override
    {
        // The base runs first, and the fakes are put in after it, so they are the ones in force
        // when the test body starts.
        WorldWindowTest::SetUp();
        for (const char* layout : kChatLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pDataTemplate = &m_ChatData;
        g_pServerObjectMgr = &m_ChatObjects;
        g_pSocialitySpec = &m_Social;
        // Level 30 and id 77. A line whose sender id is kPlayerId therefore counts as the player's
        // own.
        m_ChatObjects.m_Player = logintest::MakeChar(kPlayerId, "Me", 1, 30);
        // Channel 0 is the fallback look (white); 8 team (red, sound 55),
        // 0x8000 loudspeaker (green), 8192 system.
        m_ChatData.AddChannel(0, 900, 10000, 10000);
        // Sound 55 has no row yet: its lookup gives null until a test calls AddSound(55).
        m_ChatData.AddChannel(kChatTeam, 908, 10001, 10001, 55);
        m_ChatData.AddChannel(kChatLoudspeaker, 932, 10002, 10002);
        m_ChatData.AddChannel(kChatSystem, 913, 10000, 10003);
        // The manager is a singleton that outlasts each test, so whatever an earlier one left is
        // dropped before this one starts.
        CChatMgr::GetInstance()->Reset();
    }
    void TearDown() override
    {
        // Bubbles and manager state are released before the base takes its bed down, since both
        // singletons live on into the next test.
        HeadGUIMgr::GetInstance()->ClearBubbles();
        CChatMgr::GetInstance()->Reset();
        // Points at m_Social, which ends with this fixture.
        g_pSocialitySpec = nullptr;
        WorldWindowTest::TearDown();
    }

    // The world screen's chat windows, made and bound.
    bool MakeChatWindows()
    {
        ChatWindows windows;
        const bool loaded = chattest::MakeChatWindows(windows);
        // The pointers are copied even when loading failed, so check the result before using them;
        // some may be null.
        m_pTop = windows.top;
        m_pBottom = windows.bottom;
        m_pInput = windows.input;
        m_pChannel = windows.channel;
        m_pMini = windows.mini;
        return loaded;
    }

    // The colour text of the first colour of a style.
    static std::string StyleText(int32_t style)
    {
        const HUDColorStyle* found = GetHUDRes()->GetColorStyle(style);
        // A style that isn't found counts as 0xFFFFFFFF. The value passes through ChatColourText,
        // so tests compare the same text form that the chat lines carry.
        return ChatColourText(found ? found->colors[0][0] : 0xFFFFFFFFu);
    }
    static size_t Paragraphs(DlgChatView* view) { return view->GetLabel()->GetParagraphs().size(); }

    CFakeChatData m_ChatData;
    CChatObjects m_ChatObjects;
    CChatSociality m_Social;
    // These stay null until the test calls MakeChatWindows; SetUp does not make the windows.
    DlgChatView* m_pTop = nullptr;
    DlgChatView* m_pBottom = nullptr;
    DlgChatInput* m_pInput = nullptr;
    DlgChatChannel* m_pChannel = nullptr;
    DlgChatP2PMin* m_pMini = nullptr;
};

} // namespace chattest
