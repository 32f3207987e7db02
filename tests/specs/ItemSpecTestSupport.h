// What the item spec tests share: the full spec set with the game
// connection open, the real item spec, a local player, item, manufacture
// and mixing templates put in by the tests, a messenger that records the
// system messages shown, and item records built field by field.
#pragma once

#include "FightSpecTestSupport.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../net/CatalogueTestSupport.h"
#include "ItemDAO.h"
#include "JugdeSpec.h"
#include "MakeItemSpec.h"
#include "MakeMaterialSpec.h"
#include "SceneItemSpec.h"
#include "ServerUtilities.h"
#include "ShopManage.h"
#include "TrumpSpec.h"

using Bytes = std::vector<uint8_t>;
using Payloads = std::vector<std::pair<uint16_t, Bytes>>;

// Item, manufacture and mixing templates.
class ItemTables : public FightTables {
public:
    const ManufactureTemplate* GetManufactureTemplate(uint32_t id) const override { return Find(m_Manufactures, id); }
    const ItemMixTemplate* GetItemMixTemplate(uint32_t id) const override { return Find(m_Mixes, id); }
    const Attachment* GetAttachment(uint32_t id) const override { return Find(m_Attachments, id); }

    ItemTemplate& ItemOfType(uint32_t id, uint32_t type, int32_t equipSlot = 0)
    {
        ItemTemplate& item = Item(id);
        item.nItemType = type;
        item.iEquipSlot = equipSlot;
        return item;
    }
    void Manufacture(uint32_t id, int8_t page, int8_t node)
    {
        ManufactureTemplate& record = Add(m_Manufactures, id);
        record.uManuPage = page;
        record.uNodeType = node;
    }
    void Mix(uint32_t id, int32_t page) { Add(m_Mixes, id).iMixPage = page; }
    // An item template whose world object shows a model.
    void DroppedItem(uint32_t id, uint32_t attachmentId)
    {
        Attachment& attachment = Add(m_Attachments, attachmentId);
        attachment.nID = attachmentId;
        std::strncpy(attachment.szModel, "Models\\Item\\drop.ltb", sizeof(attachment.szModel) - 1);
        Item(id).iModelNo = int32_t(attachmentId);
    }

private:
    template <class T>
    static const T* Find(const std::map<uint32_t, T>& table, uint32_t id)
    {
        auto it = table.find(id);
        return it == table.end() ? nullptr : &it->second;
    }
    template <class T>
    static T& Add(std::map<uint32_t, T>& table, uint32_t id)
    {
        T& record = table[id];
        std::memset(static_cast<void*>(&record), 0, sizeof(T));
        return record;
    }
    std::map<uint32_t, ManufactureTemplate> m_Manufactures;
    std::map<uint32_t, ItemMixTemplate> m_Mixes;
    std::map<uint32_t, Attachment> m_Attachments;
};

// An item record with a template, a place, a count and a key.
inline ITEM_INSTANCE MakeItem(uint32_t templateId, uint8_t container, uint8_t slot, uint32_t count = 1,
                              const std::string& key = "")
{
    ITEM_INSTANCE item{};
    item.nTemplateId = templateId;
    item.byContainer = container;
    item.bySlot = slot;
    item.nStackCount = count;
    std::memcpy(item.szGuid, key.data(), std::min(key.size(), sizeof(item.szGuid)));
    return item;
}

class ItemSpecTest : public LoginRoadTest {
public:
    static constexpr uint32_t kPlayerId = 4711;

    void SetUp() override
    {
        KyvClockSetManual(100'000, 1'700'000'000'000ull);
        CTimerList::CreateInstance();
        LoginRoadTest::SetUp();
        m_pObjects = new FakeObjects(); // sets g_pServerObjectMgr
        m_pObjects->SetPlayer(nullptr, kPlayerId);
        g_pDataTemplate = &m_Tables;
        SetSystemMessageSink(&m_Messenger);
        m_pDispatcher->Connect("127.0.0.1", "7000", 1);
        OpenSlot(0, 1);
        TakeSent();
        ClearNotices();
    }
    void TearDown() override
    {
        SetSystemMessageSink(nullptr);
        g_pDataTemplate = nullptr;
        delete g_pServerObjectMgr;
        LoginRoadTest::TearDown();
        CTimerList::DestroyInstance();
        KyvClockSetReal();
    }

    CItemDAO& Items() { return *g_pItemDAO; }

    // A received message whose payload is these bytes.
    void ReceiveBytes(uint16_t messageId, const Bytes& payload)
    {
        auto* buffer = new CPacketBuffer();
        buffer->InitForSend(int32_t(PACKET_HEADER_SIZE + payload.size() + 16), messageId, 0);
        if (!payload.empty())
            buffer->AppendBytes(payload.data(), int32_t(payload.size()));
        StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
        buffer->Rewind();
        buffer->Skip(PACKET_HEADER_SIZE);
        Deliver(buffer);
    }
    // The content of a container: its size and item images.
    void Inventory(uint16_t container, uint16_t size, const std::vector<ITEM_INSTANCE>& items)
    {
        wire::Builder b;
        b.u16(container).u16(size).u16(uint16_t(items.size())).u16(0);
        for (const ITEM_INSTANCE& item : items)
            b.raw(&item, sizeof(item));
        ReceiveBytes(1041, b.bytes());
    }
    // The payloads sent to the game server since the last call.
    Payloads TakePayloads()
    {
        Payloads out;
        for (CPacketBuffer* buffer : TakeSent())
            out.push_back({buffer->GetMessageId(), Bytes(buffer->GetData() + PACKET_HEADER_SIZE,
                                                         buffer->GetData() + buffer->GetLength())});
        return out;
    }
    // The notices since the last clearing, then clears them.
    std::vector<Notice> TakeNotices()
    {
        std::vector<Notice> notices = Notices();
        ClearNotices();
        return notices;
    }
    static std::vector<uint32_t> EventsOf(const std::vector<Notice>& notices)
    {
        std::vector<uint32_t> events;
        for (const Notice& notice : notices)
            events.push_back(notice.nEvent);
        return events;
    }
    // A text written by the engine message's string operation.
    static std::string ReadText(Notice::Reader& reader)
    {
        std::string text;
        while (!reader.AtEnd()) {
            const char c = char(reader.Bits(8));
            if (!c)
                break;
            text.push_back(c);
        }
        return text;
    }
    // The effects sent since the last clearing, as "stop name object" (a
    // positional stop) or "play name object flags f" (to every client).
    std::vector<std::string> Effects()
    {
        std::vector<std::string> out;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
            Notice::Reader read{message, 0};
            if (message.m_Route == EMessageRoute::Positional) {
                const uint32_t type = uint32_t(read.Bits(8));
                const std::string name = ReadText(read);
                out.push_back((type == kFxObjectStop ? "stop " : "? ") + name + " " + std::to_string(read.U32()));
            } else if (message.m_Route == EMessageRoute::ToClient && read.U32() == kMsgClientFx) {
                const uint32_t object = read.U32();
                const std::string name = ReadText(read);
                out.push_back("play " + name + " " + std::to_string(object) + " flags " + std::to_string(read.U32()));
            }
        }
        return out;
    }
    std::string Id(HOBJECT object) { return std::to_string(m_Engine.GetObjectId(object)); }
    // A request of 8-bit, 32-bit and 64-bit values and texts, in order.
    struct Field {
        uint32_t bits;
        uint64_t value;
        const char* text = nullptr;
    };
    int RequestFields(uint32_t eventId, const std::vector<Field>& fields)
    {
        return Request(eventId, [&](IMessageWriter& w) {
            for (const Field& f : fields) {
                if (f.text)
                    w.WriteString(f.text);
                else
                    w.WriteBits64(f.value, f.bits);
            }
        });
    }
    // A request of 32-bit values.
    int RequestU32s(uint32_t eventId, std::vector<uint32_t> values)
    {
        return Request(eventId, [&](IMessageWriter& w) {
            for (uint32_t v : values)
                w.WriteBits(v, 32);
        });
    }

    FakeObjects* m_pObjects = nullptr;
    ItemTables m_Tables;
    CodeMessenger m_Messenger;
};
