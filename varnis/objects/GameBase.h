// GameBase: the light engine-object base of the placed world props, with an
// object type, a fallback name for unnamed objects and a debugging box that
// shows the object's dimensions as a coloured square model. Beside it two
// small utilities: the numbered attribute strings the prop types read, and
// the mood effect of a partner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EngineTypes.h"
#include "ltserverobj.h"

class ButeMgr;

class GameBase : public BaseClass, public ILTObjRefReceiver {
public:
    // 0 for a bare GameBase, 1 for props.
    explicit GameBase(uint8_t objectType = 0);
    ~GameBase() override = default;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    virtual void CreateDimsBox();
    virtual void RemoveDimsBox();
    virtual void UpdateDimsBox();
    // Asks the engine to take the object into the list, unless mode is 1 and
    // the list already holds it.
    virtual void AddToObjectList(ObjectList* list, uint32_t mode);
    virtual void GetDimsColor(LTVector& color);
    // The next update after 'seconds' (negative counts as 0); unless
    // 'keepActive', a delay of 0 lets the engine treat the object as
    // inactive.
    virtual void SetUpdateDelay(float seconds, bool keepActive);

    void OnLinkBroken(LTObjRefNotifier* reference, HOBJECT object) override;

    uint8_t GetObjectType() const { return m_nObjectType; }
    HOBJECT GetDimsBox() const { return m_hDimsBox.GetObject(); }

protected:
    uint8_t m_nObjectType;
    LTObjRefNotifier m_hDimsBox;
};

// Whether a list of object nodes holds the object (read up to a node with
// no object).
bool IsHandleInObjectList(const ObjectList* list, HOBJECT object);
// The level of dims-box display; 0 while no console variable gives it.
int32_t GetDimsDisplayLevel();
// Forgets the module's fallback-name counter and its console bindings.
void ResetGameBaseState();

// The texts of numbered keys ("Skin0", "Skin1" ...) of an attribute section.
class AttributeStringList {
public:
    static constexpr uint32_t kMaxStrings = 255;
    static constexpr uint32_t kMaxLength = 255;

    // Reads the keys base key + 0, 1, 2 ... while they exist (at most 255);
    // without the key of index 0 the list keeps what it holds.
    void Load(ButeMgr& file, const char* tag, const char* baseKey);
    // Copies the texts from 'first' on into fixed slots: text i goes to slot
    // i. Slots past 'slotCount' are never written; each text is cut to the
    // slot size less the terminator.
    void CopyTo(uint32_t first, char* slots, uint32_t slotCount, uint32_t slotSize) const;
    void Clear() { m_Strings.clear(); }

    uint8_t GetCount() const { return uint8_t(m_Strings.size()); }
    const char* Get(uint32_t index) const { return index < m_Strings.size() ? m_Strings[index].c_str() : nullptr; }

private:
    std::vector<std::string> m_Strings;
};

// The effect a partner shows for its mood value and bad state: a bad state
// (1 to 4) wins over the mood; null when neither has one.
const char* GetPartnerMoodEffectName(int32_t moodValue, int32_t badState);
