// The bed of the chat windows: the world windows' bed with the chat layouts
// and menus of the product's data folder copied in, data tables holding the
// face, channel and item rows a test puts in, the local player's character
// (level, name) and the system prompt, whose lines a test reads.
#pragma once

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "HUDMessage.h"
#include "HUDRichEditBox.h"
#include "KyvText.h"
#include "RichLabelElements.h"
#include "ChatMgr.h"
#include "DlgSystemPrompt.h"
#include "HUDRichLabel.h"
#include "WorldDialogs.h"
#include "WorldWindowTestSupport.h"

namespace chattest {

// Clears a record byte by byte, padding included. Use it for plain data only: a type with a string
// member or virtual methods would be broken by it.
template <typename T>
T Zeroed()
{
    T record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    return record;
}

// Face, channel and item rows in file order.
class CChatData final : public CDataTemplate {
public:
    // Deques, because adding at the end doesn't move the elements already there. The lists below
    // hold pointers to these rows, and a vector would leave them dangling when it grew.
    std::deque<ChatFaceTemplate> m_Faces;
    std::deque<ChannelTemplate> m_Channels;
    std::deque<ItemTemplate> m_Items;
    // Trumps and partners have no Add method: a test puts rows straight into these two.
    std::deque<TrumpTemplate> m_Trumps;
    std::deque<PartnerTemplate> m_Partners;
    // What the list getters hand out. A row pushed into m_Faces or m_Channels alone stays unseen
    // here, so add faces and channels through AddFace and AddChannel.
    RecordList<ChatFaceTemplate> m_FaceList;
    RecordList<ChannelTemplate> m_ChannelList;

    const RecordList<ChatFaceTemplate>& GetChatFaceList() const override { return m_FaceList; }
    int32_t GetChatFaceCount() const override { return int32_t(m_FaceList.size()); }
    const ChatFaceTemplate* GetNextChatFace(int32_t* cursor) const override
    {
        if (!cursor)
            return nullptr;
        // Moves first and reads after, so a walk starts from -1: with two faces the calls give row
        // 0, row 1, then null with the cursor at 2. The cursor goes on growing past the end, and a
        // value still below zero gives null.
        ++*cursor;
        return *cursor >= 0 && size_t(*cursor) < m_FaceList.size() ? m_FaceList[size_t(*cursor)] : nullptr;
    }
    const RecordList<ChannelTemplate>& GetChannelTemplateList() const override { return m_ChannelList; }
    const ChannelTemplate* GetChannelTemplate(uint32_t channel) const override
    {
        // Takes the first row with the id, so adding a channel twice leaves the earlier one in
        // force. The partner, trump and item lookups work the same way.
        for (const ChannelTemplate* row : m_ChannelList)
            if (row->nChannelId == channel)
                return row;
        return nullptr;
    }
    const PartnerTemplate* GetPartnerTemplate(uint32_t id) const override
    {
        for (const PartnerTemplate& partner : m_Partners)
            if (partner.nPartnerId == id)
                return &partner;
        return nullptr;
    }
    const TrumpTemplate* GetTrumpTemplate(uint32_t id) const override
    {
        for (const TrumpTemplate& trump : m_Trumps)
            if (trump.nTrumpId == id)
                return &trump;
        return nullptr;
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        for (const ItemTemplate& item : m_Items)
            if (item.nTemplateId == id)
                return &item;
        return nullptr;
    }

    void AddFace(int32_t id, const char* command, const char* path = "HUD\\Sprite\\Face.spr", const char* tips = "")
    {
        // The reference is to the element inside the deque, so its address can go into the list at
        // the end of this method.
        ChatFaceTemplate& face = m_Faces.emplace_back(Zeroed<ChatFaceTemplate>());
        face.nFaceID = id;
        // Copies at most one byte less than the field holds. The record was zeroed, so the last
        // byte stays 0 and a text that is too long is cut but still terminated.
        std::strncpy(face.szCommand, command, sizeof(face.szCommand) - 1);
        std::strncpy(face.szPath, path, sizeof(face.szPath) - 1);
        std::strncpy(face.szTips, tips, sizeof(face.szTips) - 1);
        m_FaceList.push_back(&face);
    }
    // The default second command is the word null as text, not a null pointer.
    void AddChannel(uint32_t channel, const char* command1, const char* command2 = "null", uint32_t colourStyle = 10000)
    {
        ChannelTemplate& row = m_Channels.emplace_back(Zeroed<ChannelTemplate>());
        row.nChannelId = channel;
        row.nColorStyleId = colourStyle;
        row.nFontStyle = 10000;
        std::strncpy(row.szCommand1, command1, sizeof(row.szCommand1) - 1);
        std::strncpy(row.szCommand2, command2, sizeof(row.szCommand2) - 1);
        m_ChannelList.push_back(&row);
    }
    // Returns the stored row for the test to fill in. The reference stays good while further items
    // are added.
    ItemTemplate& AddItem(uint32_t id)
    {
        ItemTemplate& item = m_Items.emplace_back(Zeroed<ItemTemplate>());
        item.nTemplateId = id;
        return item;
    }
};

// Base for tests of single chat windows. It brings up just the system prompt; a test that needs
// the chat manager and the main windows calls LoadChatWindows itself.
class ChatWindowTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout :
             {"DlgChat_Input.xml", "DlgChat_ChannelShortCut.xml", "MenuChatChannel.xml", "DlgChat_Face.xml",
              "DlgChat_P2P.xml", "DlgChat_P2p_Log.xml", "DlgChat_P2p_Mini.xml", "MenuChatP2pMin.xml",
              "MenuChatP2pMinOther.xml", "DlgChat_Speaker.xml", "DlgChat_SpeakerView.xml", "DlgChat_Channel.xml",
              "DlgChatItemTips.xml", "DlgChatItemTips_Panel.xml", "DlgSystem_Prompt.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // The tables and the player are in place before the first window loads, so a window that
        // reads them while loading finds this test's rows.
        g_pDataTemplate = &m_Chat;
        SetPlayer(10, "Me");
        m_pPrompt = LoadWorld<DlgSystemPrompt>("DlgSystem_Prompt.xml");
        ASSERT_NE(m_pPrompt, nullptr);
    }
    void TearDown() override
    {
        // The manager outlives the test: it lets go of this test's windows.
        if (m_bChatLoaded) {
            // The menus go first, then the rest of the manager's state, and both before the base
            // TearDown. Tests that never loaded the manager skip this.
            CChatMgr::GetInstance()->DestroyMenus();
            CChatMgr::GetInstance()->Reset();
        }
        WorldWindowTest::TearDown();
    }

    // The world screen's chat windows (its first six rows) and the chat
    // menus from the data folder, bound by the chat manager as at start-up.
    void LoadChatWindows()
    {
        // The manager's load needs these menus, so they are written before it is called.
        for (const char* menu : {"MenuChat.xml", "MenuChatRightClick.xml"})
            m_pBed->WriteFile(std::string("HUD/") + menu, logintest::ReadSourceFile(menu));
        CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
        // Each layout is written just before its own loader reads it. The table's order decides
        // which six these are, so moving rows there changes what this loads.
        for (size_t i = 0; i < 6; ++i) {
            const WorldDialogRow& row = kWorldDialogRows[i];
            m_pBed->WriteFile(std::string("HUD/") + row.szLayout, logintest::ReadSourceFile(row.szLayout));
            // A failed assertion leaves this helper but not the test that called it, so the test
            // itself would go on without its windows.
            ASSERT_NE(row.pLoad(row.szLayout, world), nullptr) << row.szLayout;
        }
        // Set before the load is checked, so that a load that fails halfway is still undone in
        // TearDown.
        m_bChatLoaded = true;
        ASSERT_EQ(CChatMgr::GetInstance()->Load(), 1);
    }
    void SetPlayer(uint32_t level, const char* name, uint32_t id = 7)
    {
        // Builds a new record each time, so any field a test edited before is lost. Call this
        // first and edit afterwards.
        m_Objects.m_Player = logintest::MakeChar(id, name, 1, level);
        m_Objects.m_bHasPlayer = true;
    }
    // Types as the keyboard does: each character through the box's OnChar.
    static void TypeInto(CHUDRichEditBox* box, const std::u16string& text)
    {
        for (char16_t c : text) {
            // Just the character is filled in and the key code is 0. The text goes in by UTF-16
            // unit, so a character outside the basic plane arrives as two calls.
            CHUDKeyMessage key(0, c);
            box->OnChar(&key);
        }
    }
    static std::u16string BoxText(const CHUDRichEditBox* box)
    {
        std::u16string text;
        box->GetPlainText(text);
        return text;
    }
    // Tells a face or an item link from typed text, which BoxText alone can't do.
    static int32_t CountKind(const CHUDRichEditBox* box, int32_t kind)
    {
        int32_t count = 0;
        for (auto* element : box->GetElements())
            count += element->GetKind() == kind ? 1 : 0;
        return count;
    }
    // The system prompt's lines, oldest first.
    std::vector<std::string> PromptLines() const
    {
        std::vector<std::string> lines;
        for (CHUDRichLabelParagraph* paragraph : m_pPrompt->GetText()->GetParagraphs()) {
            std::u16string wide;
            // A line may be split into several elements; they are joined without a separator.
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                wide += element->GetText();
            std::string text;
            // Converts with the same flag as Utf8, so a prompt line can be compared directly with
            // a string fetched there.
            WideToMultiByte(wide.c_str(), text, true);
            lines.push_back(text);
        }
        return lines;
    }
    void ClearPrompt() { m_pPrompt->GetText()->Clear(); }
    // Looks the expected text up by its key, so tests don't repeat the wording of the string
    // table.
    std::string Utf8(const char* key) const
    {
        std::string text;
        WideToMultiByte(GetHUDString(key).c_str(), text, true);
        return text;
    }
    static std::string ReadText(logintest::CFields& read)
    {
        std::string text;
        // Checks that a full byte is left before reading it. The closing zero is consumed but not
        // added, so the next read starts at the following field; a text without one ends with the
        // data.
        for (char ch; read.Remaining() >= 8 && (ch = char(read.Bits(8))) != 0;)
            text += ch;
        return text;
    }
    // The society actions sent, as (type, target name), oldest first.
    std::vector<std::pair<uint32_t, std::string>> SocietyActions() const
    {
        std::vector<std::pair<uint32_t, std::string>> actions;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            // The first value is read just to step over it; the second is the message id, by which
            // other messages are passed over.
            read.U32();
            if (read.U32() != uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION))
                continue;
            // This text is dropped, but it has to be read, as the fields can be reached only in
            // order.
            ReadText(read);
            const std::string target = ReadText(read);
            const uint32_t type = read.U32();
            // The rest of the message is fixed: a zero, an empty text and then nothing. A longer
            // or shorter message fails here, even in a test that looks only at the target.
            EXPECT_EQ(read.U32(), 0u);
            EXPECT_EQ(ReadText(read), "");
            EXPECT_EQ(read.Remaining(), 0u);
            actions.emplace_back(type, target);
        }
        return actions;
    }

    CChatData m_Chat;
    DlgSystemPrompt* m_pPrompt = nullptr;
    // Tells TearDown whether the manager has anything to let go of.
    bool m_bChatLoaded = false;
};

// Records the chat events a window raises.
struct CChatEvents {
    struct Sent {
        std::string content;
        std::u16string target;
        int32_t channel = 0;
    };
    std::vector<Sent> sent;
    std::vector<std::u16string> commands;
    // The handlers keep a pointer to this object, so it must not be moved or destroyed while the
    // source can still raise these events.
    void Bind(CHUDEventSource* source)
    {
        source->AddEventHandler(this, 1001, [this](CHUDMessage* m) {
            // The cast is unchecked: the event number alone vouches for the message type, 1001 for
            // a chat input and 1002 for a wide text.
            auto* chat = static_cast<CHUDChatInputMessage*>(m);
            // Stores copies of the texts, so a test can read them after the message is gone.
            sent.push_back({chat->m_Text, chat->m_WideText, chat->m_Value});
        });
        source->AddEventHandler(this, 1002,
                                [this](CHUDMessage* m) { commands.push_back(static_cast<CHUDWideTextMessage*>(m)->m_Text); });
    }
};

} // namespace chattest
