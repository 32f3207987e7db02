// The toolkit's message objects: notification messages that events carry
// (CHUDMessage and its payload forms), and the mouse, key and render messages
// that the screens and containers hand to windows. All are built on the stack
// by the sender and live for one delivery.
//
// Payload words that carry objects (sender, items, drag source, target and
// payload) are pointer-sized with typed accessors; number words stay 32-bit.
#pragma once

#include <cstdint>
#include <string>

#include "HUDGeometry.h"

class CHUDWindow;
class CHUDDragData;

// The notification message base: the plain message of most events.
class CHUDMessage {
public:
    CHUDMessage(int32_t type, CHUDWindow* sender, int32_t senderId) : m_pSender(sender), m_SenderId(senderId), m_Type(type) {}
    virtual ~CHUDMessage() = default;

    CHUDWindow* GetSender() const { return m_pSender; }
    int32_t GetSenderID() const { return m_SenderId; }
    int32_t GetType() const { return m_Type; }

private:
    CHUDWindow* m_pSender;
    int32_t m_SenderId;
    int32_t m_Type;
};

// Mouse message types.
enum EHUDMouseType : int32_t {
    kMouseLDown = 1,
    kMouseLUp = 2,
    kMouseMDown = 3,
    kMouseMUp = 4,
    kMouseRDown = 5,
    kMouseRUp = 6,
    kMouseMove = 7,
    kMouseWheel = 8,
    kMouseLDblClk = 12,
    kMouseRDblClk = 14,
};

class CHUDMouseMessage {
public:
    CHUDMouseMessage() = default;
    CHUDMouseMessage(int32_t type, const HUD_POSITION& pos, int32_t wheelDelta = 0)
        : m_Pos(pos), m_WheelDelta(wheelDelta), m_MouseType(type)
    {
    }
    virtual ~CHUDMouseMessage() = default;

    HUD_POSITION m_Pos;    // relative to the receiver's top-left corner
    HUD_POSITION m_Origin; // the receiver's screen position
    int32_t m_WheelDelta = 0;
    int32_t m_MouseType = 0;
    uint32_t m_Reserved = 0;
    CHUDWindow* m_pHandler = nullptr;

    CHUDWindow* GetHandlerWindow() const { return m_pHandler; }
};

class CHUDKeyMessage {
public:
    CHUDKeyMessage() = default;
    CHUDKeyMessage(int32_t key, char16_t character) : m_Key(key), m_Char(character) {}
    virtual ~CHUDKeyMessage() = default;

    int32_t m_Key = 0;
    char16_t m_Char = 0;
    uint32_t m_Reserved = 0;
    CHUDWindow* m_pHandler = nullptr;

    CHUDWindow* GetHandlerWindow() const { return m_pHandler; }
};

class CHUDRenderMessage {
public:
    CHUDRenderMessage() = default;
    CHUDRenderMessage(const HUD_POSITION& origin, const HUD_RECT& clip, int32_t state)
        : m_Origin(origin), m_Clip(clip), m_State(state)
    {
    }
    virtual ~CHUDRenderMessage() = default;

    HUD_POSITION m_Origin; // screen position of the receiver's parent client origin
    HUD_RECT m_Clip;
    int32_t m_State = 0; // 3: draw as disabled
};

// A notification with payload words w0, w1 ... Each word holds either a
// 32-bit number or an object pointer; the accessors say which.
class CHUDNotifyMessage : public CHUDMessage {
public:
    static constexpr int kWords = 6;

    CHUDNotifyMessage(int32_t type, CHUDWindow* sender, int32_t senderId) : CHUDMessage(type, sender, senderId) {}

    uint32_t GetData() const { return GetWord(0); }
    char16_t GetChar() const { return char16_t(GetWord(0) & 0xFFFF); }
    uint32_t GetWord(int index) const { return uint32_t(m_Words[index]); }
    int32_t GetInt(int index) const { return int32_t(uint32_t(m_Words[index])); }
    void SetWord(int index, uint32_t value) { m_Words[index] = value; }
    template <typename T>
    T* GetObject(int index) const
    {
        return reinterpret_cast<T*>(m_Words[index]);
    }
    void SetObject(int index, const void* object) { m_Words[index] = reinterpret_cast<uintptr_t>(object); }

    // The drag message's result word (w5) and the finish message's (w3).
    void SetResultFlags(uint32_t bits, int on) { SetBits(5, bits, on); }
    int TestResultFlags(uint32_t bits) const { return (GetWord(5) & bits) != 0; }
    void SetFinishFlags(uint32_t bits, int on) { SetBits(3, bits, on); }
    int TestFinishFlags(uint32_t bits) const { return (GetWord(3) & bits) != 0; }

private:
    void SetBits(int index, uint32_t bits, int on)
    {
        const uint32_t word = GetWord(index);
        SetWord(index, on ? (word | bits) : (word & ~bits));
    }

    uintptr_t m_Words[kWords] = {};
};

// A drag in progress (type 2): w0-w1 a point, w2 source, w3 target, w4
// payload, w5 result flags. It asks the source window's native handlers of
// events 1, 2 and 3; script handlers never take part.
class CHUDDragMessage : public CHUDNotifyMessage {
public:
    CHUDDragMessage(CHUDWindow* source, CHUDDragData* payload);

    CHUDWindow* GetSource() const { return GetObject<CHUDWindow>(2); }
    CHUDWindow* GetTarget() const { return GetObject<CHUDWindow>(3); }
    CHUDDragData* GetDragData() const { return GetObject<CHUDDragData>(4); }

    int CanDrop(CHUDWindow* target);
    void Drop(CHUDWindow* target);
    int Finish(int32_t endingType, CHUDWindow* target);
};

// Messages with larger payloads (sender null; the raiser's id).
class CHUDIntPairMessage : public CHUDMessage {
public:
    CHUDIntPairMessage(int32_t type, int32_t senderId) : CHUDMessage(type, nullptr, senderId) {}
    int32_t m_Value1 = 0;
    int32_t m_Value2 = 0;
};

class CHUDChatInputMessage : public CHUDMessage {
public:
    explicit CHUDChatInputMessage(int32_t senderId) : CHUDMessage(1001, nullptr, senderId) {}
    std::string m_Text;
    std::u16string m_WideText;
    int32_t m_Value = 0;
};

class CHUDWideTextMessage : public CHUDMessage {
public:
    explicit CHUDWideTextMessage(int32_t senderId) : CHUDMessage(1002, nullptr, senderId) {}
    std::u16string m_Text;
};

class CHUDStringMessage : public CHUDMessage {
public:
    CHUDStringMessage(int32_t type, int32_t senderId) : CHUDMessage(type, nullptr, senderId) {}
    std::string m_Text;
    int32_t m_Value = 0;
};

class CHUDTripleMessage : public CHUDMessage {
public:
    // Type 1011 takes (w0, w1, w2) in order.
    CHUDTripleMessage(int32_t senderId, int32_t w0, int32_t w1, int32_t w2)
        : CHUDMessage(1011, nullptr, senderId), m_Words{w0, w1, w2}
    {
    }
    int32_t m_Words[3];

protected:
    CHUDTripleMessage(int32_t type, int32_t senderId, int32_t w0, int32_t w1, int32_t w2)
        : CHUDMessage(type, nullptr, senderId), m_Words{w0, w1, w2}
    {
    }
};

// The same layout with type 1016, whose constructor takes (w1, w2, w0).
class CHUDTripleMessage1016 : public CHUDTripleMessage {
public:
    CHUDTripleMessage1016(int32_t senderId, int32_t w1, int32_t w2, int32_t w0)
        : CHUDTripleMessage(1016, senderId, w0, w1, w2)
    {
    }
};

class CHUDItemMessage : public CHUDMessage {
public:
    static constexpr size_t kItemBytes = 1340;
    CHUDItemMessage(int32_t type, int32_t senderId) : CHUDMessage(type, nullptr, senderId) {}
    int32_t m_Value = 0;
    uint8_t m_Item[kItemBytes] = {};
};
