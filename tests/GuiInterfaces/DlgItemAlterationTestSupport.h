// The item alteration window's bed: the world windows' bed with the window
// and its six tab layouts copied in, data tables and a bag that the cases
// fill, the bag window built from its layouts (whose slot locks the cases
// read), and the GUI-control notices read back.
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <DataRecords.h>

#include "CurrencyManageSpec.h"
#include "DlgItemAlteration.h"
#include "DlgPackage.h"
#include "DlgSystemPrompt.h"
#include "HUDRichLabel.h"
#include "RichLabelElements.h"
#include "GuiTestSupport.h"
#include "PlayerStatus.h"
#include "WorldWindowTestSupport.h"

namespace alterationtest {

using guitest::Zeroed;

// Answers the alteration window's template lookups from memory, so a case decides exactly which
// items and records exist. A lookup gives a pointer into its map, or null for an id that was not
// added, and the maps keep those addresses while other records are added. AlterationTest below
// installs this table with a fake bag and purse in the global pointers and loads the prompt and
// bag windows; LoadAlteration then builds the window under test on top of them. Afterwards the
// fixture reads the results back from the sent messages, the slot locks, the player status and the
// prompt lines.
class CAlterationData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, ItemAlterationTemplate> m_Alterations;
    std::map<uint32_t, StoneComposeTemplate> m_Composes;
    std::map<uint32_t, EquipAttrTemplate> m_Attrs;

    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const ItemAlterationTemplate* GetItemAlterationTemplate(uint32_t id) const override
    {
        auto it = m_Alterations.find(id);
        return it == m_Alterations.end() ? nullptr : &it->second;
    }
    const EquipAttrTemplate* GetEquipAttrTemplate(uint32_t id) const override
    {
        auto it = m_Attrs.find(id);
        return it == m_Attrs.end() ? nullptr : &it->second;
    }
    const StoneComposeTemplate* GetStoneComposeTemplate(uint32_t id) const override
    {
        auto it = m_Composes.find(id);
        return it == m_Composes.end() ? nullptr : &it->second;
    }
    // Every system message goes through its error record: the codes asked
    // for are the messages shown, in order.
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        // Logged on every call, repeats included, so the list also shows how often a message came
        // up.
        m_Messages.push_back(id);
        // The record is rebuilt in place under its id. Its text is the number itself: code 77
        // reads "#77", which a case can find again in the prompt lines.
        Error& record = m_Errors[id] = Zeroed<Error>();
        std::snprintf(record.szChinese, sizeof(record.szChinese), "#%u", id);
        return &record;
    }
    // The lookup is const in the base class but has to record what it was asked for.
    mutable std::vector<uint32_t> m_Messages;
    mutable std::map<uint32_t, Error> m_Errors;

    ItemTemplate& AddItem(uint32_t id, const char* name, uint32_t type)
    {
        // Starts from zeros, also for an id that exists already, so nothing from an earlier call
        // stays. The reference returned lets the case fill in further fields.
        ItemTemplate& item = m_Items[id] = Zeroed<ItemTemplate>();
        item.nTemplateId = id;
        // Copies at most one byte less than the field holds; the zeroed record supplies the ending
        // zero when a name is cut.
        std::strncpy(item.szName, name, sizeof(item.szName) - 1);
        item.nItemType = type;
        // Apart from the id, name and type, this is the only field that does not start at zero.
        item.iReqMaxLevel = -1;
        return item;
    }
    ItemAlterationTemplate& AddAlteration(uint32_t id)
    {
        ItemAlterationTemplate& record = m_Alterations[id] = Zeroed<ItemAlterationTemplate>();
        record.nAlterationId = id;
        // Set to -1 here as well; the remaining fields besides the id stay zero until the case
        // fills them.
        record.iMaxLevel = -1;
        return record;
    }
};

// The bag window's layouts: the windows that hold bag items lock its slots.
inline constexpr const char* kPackageLayouts[] = {"DlgPackage.xml",           "DlgPackage_PanelBottom.xml",
                                                  "DlgPackage_PanelSlot1.xml", "DlgPackage_PanelSlot2.xml",
                                                  "DlgPackage_PanelSlot3.xml", "DlgPackage_PanelSlot4.xml"};

// One bag item at a slot: template, flags, stack, key.
inline ItemImage BagItem(uint32_t templateId, uint8_t slot, uint32_t flags = 0, int32_t stack = 1,
                         const char* key = "")
{
    // Without a key the slot makes one, "key-3" for slot 3, so items in different slots differ.
    // Passing a key lets a case choose it.
    std::string own = *key ? std::string(key) : "key-" + std::to_string(slot);
    // Container 2 is the bag, the same one that Put and At use.
    return guitest::MakeItem(templateId, stack, flags, own.c_str(), 2, slot);
}

// The player's money.
class CAlterationCurrency final : public CCurrencyManageSpec {
public:
    // Handed out by address, so an amount a case changes here is seen at the window's next read.
    CharCurrencyBlock m_Block{};
    const CharCurrencyBlock* GetCharCurrency() override { return &m_Block; }
};

// The shared fixture. A derived SetUp has to call this one before it loads the alteration window,
// because the globals and the bag window are set here.
class AlterationTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout :
             {"DlgItemAlteration.xml", "DlgItemAlteration_PanelDrill.xml", "DlgItemAlteration_PanelInlay.xml",
              "DlgItemAlteration_PanelUpgrade.xml", "DlgItemAlteration_StoneGetDown.xml",
              "DlgItemAlteration_StoneMake.xml", "DlgItemAlteration_PanelStarLevelInherit.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // The globals point at members of the fixture, so they are good only while it lives.
        g_pDataTemplate = &m_Tables;
        g_pItemDAO = &m_Bag;
        g_pCurrencyManageSpec = &m_Money;
        // Gives the bag 20 empty slots. Put writes by index and does not grow the container, so
        // slots have to stay below 20.
        m_Bag.m_Containers[2].resize(20);
        m_pBed->WriteFile("HUD/DlgSystem_Prompt.xml", logintest::ReadSourceFile("DlgSystem_Prompt.xml"));
        // PromptLines and ClearPrompts read through this pointer without a check, so a missing
        // window has to stop the case here.
        m_pPrompt = LoadWorld<DlgSystemPrompt>("DlgSystem_Prompt.xml");
        ASSERT_NE(m_pPrompt, nullptr);
        // The bag window built from its layouts: its slot locks are what
        // the alteration panels hold.
        for (const char* layout : kPackageLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_pPackage = LoadWorld<DlgPackage>("DlgPackage.xml");
        ASSERT_NE(m_pPackage, nullptr);
        // Code that goes through the global has to reach the same bag window whose locks
        // LockedSlots reads.
        ASSERT_EQ(g_pDlgPackage, m_pPackage);
        ClearPlayerStatus();
    }
    void TearDown() override
    {
        ClearPlayerStatus();
        // The bag and the money are members and go with the fixture, so the globals must not keep
        // pointing at them.
        g_pItemDAO = nullptr;
        g_pCurrencyManageSpec = nullptr;
        WorldWindowTest::TearDown();
    }

    DlgItemAlteration* LoadAlteration()
    {
        DlgItemAlteration* dialog = LoadWorld<DlgItemAlteration>("DlgItemAlteration.xml");
        // On a failed load the console lines become test failures, so the report names the control
        // that is missing. The caller still gets null and has to check for it.
        if (!dialog)
            for (const std::string& line : m_pBed->Engine().GetConsoleLines())
                ADD_FAILURE() << line;
        ClearSent();
        return dialog;
    }
    // The image's own slot decides the place, and an item already there is replaced.
    void Put(const ItemImage& item) { m_Bag.m_Containers[2][item.bySlot] = item; }
    // The bag slots the bag window holds locked, in index order.
    std::vector<int32_t> LockedSlots() const
    {
        std::vector<int32_t> locked;
        // Goes through the bag window's own slot count, not the 20 places of the container.
        for (int32_t i = 0; i < DlgPackage::kSlotCount; ++i)
            if (m_pPackage->IsItemSlotLocked(i))
                locked.push_back(i);
        return locked;
    }
    bool Locked(int32_t index) const { return m_pPackage->IsItemSlotLocked(index); }
    const ItemImage* At(uint8_t slot) { return m_Bag.GetItem(2, slot); }

    // The GUI-control notices sent: {flag, state}.
    std::vector<std::pair<uint64_t, uint32_t>> GuiControls() const
    {
        std::vector<std::pair<uint64_t, uint32_t>> notices;
        // Picks out the notices among the recorded messages: the first word is read past, the
        // second has to be the GUI-control request, and other requests are skipped.
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            read.U32();
            if (read.U32() != uint32_t(INLMSG_C2D_REQUEST_GUICONTROL))
                continue;
            // The flag is read in its own statement because it has to come off the message before
            // the state; two reads inside one call could run in either order.
            const uint64_t flag = read.Bits(64);
            notices.emplace_back(flag, uint32_t(read.Bits(8)));
        }
        return notices;
    }
    bool HasStatus(uint32_t status) const
    {
        for (uint32_t s : GetPlayerStatusSet())
            if (s == status)
                return true;
        return false;
    }
    // The lines of the system prompt window, oldest first.
    std::vector<std::u16string> PromptLines() const
    {
        std::vector<std::u16string> lines;
        // One paragraph can consist of several elements, so their texts are joined into a single
        // line.
        for (CHUDRichLabelParagraph* paragraph : m_pPrompt->GetText()->GetParagraphs()) {
            std::u16string line;
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                line += element->GetText();
            lines.push_back(line);
        }
        return lines;
    }
    void ClearPrompts()
    {
        // Clears the shown text and the logged codes together, so that both describe the same step
        // afterwards.
        m_pPrompt->GetText()->Clear();
        m_Tables.m_Messages.clear();
    }
    static std::u16string Text(const char* key) { return GetHUDString(key); }

    CAlterationData m_Tables;
    guitest::CFakeItemDAO m_Bag;
    CAlterationCurrency m_Money;
    DlgPackage* m_pPackage = nullptr;
    DlgSystemPrompt* m_pPrompt = nullptr;
};

} // namespace alterationtest
