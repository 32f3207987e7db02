// The action spec: emotions, the short gestures a character plays, turned
// towards another object or a point. It checks that the local player may act
// before it asks the server, and turns the server's reports into animation
// keys for the character's engine object.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>
#include <vector>

#include "ltbasedefs.h"

class CGameObjectBase;
class CPacketBuffer;
struct AnimationKeyRecord;

class CActionSpec : public CDataObject {
public:
    CActionSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // Asks the server to end the local player's emotion.
    int SendStopEmotion();
    // Plays the emotion on the player object, turned towards the point on
    // the horizontal plane unless the point is (0, 0, 0). 1 when keys were
    // sent or the emotion is 0.
    int PlayEmotion(CGameObjectBase* player, uint32_t emotionId, const LTVector& point);
    // The same, turned towards the target object (which may be absent).
    int PlayEmotionAt(CGameObjectBase* player, uint32_t emotionId, CGameObjectBase* target);

    // The object the local player's last emotion request was aimed at.
    uint64_t m_nEmotionTarget = 0;
    // The emotion the server last reported for the local player; 0 none.
    int32_t m_nCurrentEmotion = 0;

private:
    static std::span<const SpecRoute> Routes();

    int OnRequestEmotion(IMessageReader* reader);
    int OnRequestStop(IMessageReader* reader);
    int OnCommandUseEmotion(CPacketBuffer* buffer);
    int OnCurrentEmotion(CPacketBuffer* buffer);
    int OnNotifyEmotion(CPacketBuffer* buffer);
};

// The emotion's keys (begin, going, end names of its template, in this
// order, empty ones skipped; the last one endless when the template's flag
// is set) with their lengths on the object's model. Empty without a
// template.
void BuildEmotionKeys(std::vector<AnimationKeyRecord>& keys, uint32_t emotionId, HOBJECT object);
// Sends the keys and then the stand key to the player's engine object; a
// dead player gets nothing.
void SendEmotionKeys(CGameObjectBase* player, std::vector<AnimationKeyRecord>& keys);
