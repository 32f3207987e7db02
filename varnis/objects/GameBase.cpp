/*
 * Gives placed objects a fallback name and a debugging box, and adds helpers for numbered
 * attribute texts and partner mood effects. UpdateDimsBox drives the box: it compares the object
 * type with the display level, then either removes the box or creates and rescales it. The box is
 * an engine object of its own, attached to its owner and held by a notifying reference, so taking
 * it away means undoing attachment, reference and object. The name counter and the "DimsAlpha"
 * flag are shared by the whole module until ResetGameBaseState clears them.
 */
#include "GameBase.h"

#include <cstdio>
#include <cstring>

#include "ButeMgr.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "WorldPoints.h"
#include "iltcommon.h"
#include "iltphysics.h"
#include "iltserver.h"

namespace {

// Module-wide: the next fallback name's number, and whether "DimsAlpha" has
// been made sure of.
uint32_t g_nNextNoName = 0;
bool g_bDimsAlphaBound = false;

constexpr uint32_t kDimsBoxFlags = 0x200201;
constexpr uint16_t kDimsBoxObjectType = 1;

void CopyText(char* target, size_t size, const char* text)
{
    const size_t length = strnlen(text, size - 1);
    std::memcpy(target, text, length);
    target[length] = '\0';
}

// "DimsAlpha", made with 1.0 when it is missing; 0 when it cannot be had.
float DimsAlpha()
{
    if (!g_pLTServer)
        return 0.0f;
    // The flag only saves repeating the creation check. The variable itself is looked up on each
    // call, so a changed value counts for the next box.
    if (!g_bDimsAlphaBound) {
        if (!g_pLTServer->FindConsoleVariable("DimsAlpha"))
            g_pLTServer->SetConsoleVariable("DimsAlpha", "1.000000");
        g_bDimsAlphaBound = true;
    }
    HCONSOLEVAR variable = g_pLTServer->FindConsoleVariable("DimsAlpha");
    return variable ? g_pLTServer->GetConsoleVariableFloat(variable) : 0.0f;
}

} // namespace

// Afterwards the next unnamed object is "noname0" again, and the next alpha lookup checks once
// more that the variable exists.
void ResetGameBaseState()
{
    g_nNextNoName = 0;
    g_bDimsAlphaBound = false;
}

int32_t GetDimsDisplayLevel()
{
    // No console variable gives the level in this module.
    return 0;
}

bool IsHandleInObjectList(const ObjectList* list, HOBJECT object)
{
    if (!list)
        return false;
    for (const ObjectLink* link = list->m_pFirstLink; link && link->m_hObject; link = link->m_pNext)
        if (link->m_hObject == object)
            return true;
    return false;
}

// --- GameBase ----------------------------------------------------------------------------

GameBase::GameBase(uint8_t objectType) : m_nObjectType(objectType)
{
    // Makes this object the receiver of the box reference, so that losing the box is reported to
    // OnLinkBroken.
    m_hDimsBox.SetReceiver(this);
}

uint32_t GameBase::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    // The base class goes first, so a name it puts into the record is kept and no number is used
    // up.
    const uint32_t result = BaseClass::EngineMessageFn(code, data, parameter);
    if (code != MID_PRECREATE)
        return result;
    const int32_t kind = int32_t(parameter);
    if (kind != 0 && kind != 2)
        return result;
    auto* record = static_cast<ObjectCreateStruct*>(data);
    if (!record)
        return 0;
    if (!record->m_Name[0])
        std::snprintf(record->m_Name, sizeof(record->m_Name), "noname%d", int32_t(g_nNextNoName++));
    return result;
}

void GameBase::CreateDimsBox()
{
    // An existing box is left as it is, which lets UpdateDimsBox call this every time.
    if (m_hDimsBox.GetObject() || !g_pLTServer || !m_hObject)
        return;
    const float alpha = DimsAlpha();

    ObjectCreateStruct record;
    InitCreateRecord(&record);
    record.m_ObjectType = kDimsBoxObjectType;
    record.m_Flags = kDimsBoxFlags;
    g_pLTServer->GetObjectPos(m_hObject, &record.m_Pos);
    CopyText(record.m_Filename, kCreateNameLength, "Models\\1x1_square.ltb");
    CopyText(record.m_SkinNames[0], kCreateNameLength, "Models\\1x1_square.dtx");
    ILTBaseClass* made = g_pLTServer->CreateObject(g_pLTServer->GetClass("BaseClass"), &record);
    ReleaseCreateRecord(&record);
    if (!made)
        return;
    HOBJECT box = static_cast<BaseClass*>(made)->m_hObject;
    m_hDimsBox = box;
    g_pLTServer->SetNextUpdate(box, 0.0f);
    g_pLTServer->SetObjectActive(box, true);
    LTVector dims;
    if (g_pLTPhysics)
        g_pLTPhysics->GetObjectDims(m_hObject, &dims);
    // Dims are half sizes, so the unit model is scaled by twice their value: dims (10, 20, 5) give
    // a scale of (20, 40, 10).
    const LTVector scale(2.0f * dims.x, 2.0f * dims.y, 2.0f * dims.z);
    g_pLTServer->SetObjectScale(box, &scale);

    const LTVector offset;
    const LTRotation rotation;
    HATTACHMENT attachment = nullptr;
    // A box that cannot be attached would not follow its owner, so it is removed again and the
    // reference emptied.
    if (g_pLTServer->CreateAttachment(m_hObject, box, nullptr, &offset, &rotation, &attachment) != LT_OK) {
        g_pLTServer->RemoveObject(box);
        m_hDimsBox.Clear();
        return;
    }
    LTVector color;
    GetDimsColor(color);
    g_pLTServer->SetObjectColor(box, color.x, color.y, color.z, alpha);
}

void GameBase::RemoveDimsBox()
{
    HOBJECT box = m_hDimsBox.GetObject();
    if (!box || !g_pLTServer)
        return;
    HATTACHMENT attachment = nullptr;
    if (g_pLTServer->FindAttachment(m_hObject, box, &attachment) == LT_OK && attachment)
        g_pLTServer->RemoveAttachment(attachment);
    // The reference is emptied before the object goes, so this deliberate removal does not come
    // back through OnLinkBroken.
    m_hDimsBox.Clear();
    g_pLTServer->RemoveObject(box);
}

void GameBase::UpdateDimsBox()
{
    // At level 0 none of the kinds 0 to 2 matches, so their box is removed. From level 4 on the
    // test is skipped and every kind shows its box.
    const int32_t level = GetDimsDisplayLevel();
    if (level < 4) {
        // Each kind of object shows its box at one level only; kinds above
        // 2 always show it.
        const bool keep = (m_nObjectType == 0 && level == 3) || (m_nObjectType == 1 && level == 2) ||
                          (m_nObjectType == 2 && level == 1) || m_nObjectType > 2;
        if (!keep) {
            RemoveDimsBox();
            return;
        }
    }
    CreateDimsBox();
    HOBJECT box = m_hDimsBox.GetObject();
    if (box && g_pLTServer) {
        LTVector dims;
        if (g_pLTPhysics)
            g_pLTPhysics->GetObjectDims(m_hObject, &dims);
        // Rescaled on each call, since the owner's dims may have changed after the box was made;
        // the colour is set at creation only.
        const LTVector scale(2.0f * dims.x, 2.0f * dims.y, 2.0f * dims.z);
        g_pLTServer->SetObjectScale(box, &scale);
    }
}

// Only mode 1 searches the list first; with other modes an object already in it is passed to the
// engine again.
void GameBase::AddToObjectList(ObjectList* list, uint32_t mode)
{
    if (!list || !m_hObject || !g_pLTServer)
        return;
    if (mode == 1 && IsHandleInObjectList(list, m_hObject))
        return;
    g_pLTServer->ApplyObjectValue(list, m_hObject);
}

void GameBase::GetDimsColor(LTVector& color)
{
    if (m_nObjectType == 1)
        color = LTVector(1.0f, 0.0f, 0.0f);
    else if (m_nObjectType == 2)
        color = LTVector(0.0f, 0.0f, 1.0f);
    else
        color = LTVector(1.0f, 1.0f, 1.0f);
}

void GameBase::SetUpdateDelay(float seconds, bool keepActive)
{
    if (!m_hObject || !g_pLTServer)
        return;
    if (seconds < 0.0f)
        seconds = 0.0f;
    g_pLTServer->SetNextUpdate(m_hObject, seconds);
    if (!keepActive)
        g_pLTServer->SetObjectActive(m_hObject, seconds == 0.0f);
}

// Reacts to the box reference alone. The box is going away by itself here, so only the owner's
// attachment to it is taken off.
void GameBase::OnLinkBroken(LTObjRefNotifier* reference, HOBJECT object)
{
    if (reference != &m_hDimsBox || !g_pLTServer)
        return;
    HATTACHMENT attachment = nullptr;
    if (g_pLTServer->FindAttachment(m_hObject, object, &attachment) == LT_OK && attachment)
        g_pLTServer->RemoveAttachment(attachment);
}

// --- AttributeStringList -------------------------------------------------------------------

void AttributeStringList::Load(ButeMgr& file, const char* tag, const char* baseKey)
{
    if (!tag || !baseKey)
        return;
    char key[300];
    std::snprintf(key, sizeof(key), "%s%d", baseKey, 0);
    if (!file.Exist(tag, key))
        return;
    // The count is 8 bits: further numbered keys are not read.
    uint32_t count = 1;
    // Counting stops at the first gap: with Skin0, Skin1 and Skin3 the count is 2 and Skin3 is not
    // read.
    while (count < kMaxStrings) {
        std::snprintf(key, sizeof(key), "%s%u", baseKey, count);
        if (!file.Exist(tag, key))
            break;
        ++count;
    }
    // The old texts are dropped only now, after key 0 has been found.
    m_Strings.clear();
    m_Strings.reserve(count);
    for (uint32_t index = 0; index < count; ++index) {
        std::snprintf(key, sizeof(key), "%s%u", baseKey, index);
        char text[kMaxLength + 1] = {};
        file.GetString(tag, key, "", text, sizeof(text));
        m_Strings.emplace_back(text);
    }
}

void AttributeStringList::CopyTo(uint32_t first, char* slots, uint32_t slotCount, uint32_t slotSize) const
{
    if (!slots || slotSize == 0)
        return;
    // Slots before 'first' are not touched: with first 2, five texts and four slots, only slots 2
    // and 3 are written.
    for (uint32_t index = first; index < m_Strings.size() && index < slotCount; ++index)
        CopyText(slots + size_t(index) * slotSize, slotSize, m_Strings[index].c_str());
}

// --- partner moods -----------------------------------------------------------------------------

const char* GetPartnerMoodEffectName(int32_t moodValue, int32_t badState)
{
    static const char* const kMoodNames[5] = {"PartnerMood1", "PartnerMood7", nullptr, "PartnerMood6",
                                              "PartnerMood5"};
    static const char* const kBadStateNames[5] = {nullptr, "PartnerBadState1", "PartnerBadState2",
                                                  "PartnerBadState3", "PartnerBadState4"};
    const PartnerMoodTemplate* mood = g_pDataTemplate ? g_pDataTemplate->GetPartnerMoodByValue(moodValue) : nullptr;
    // Mood types count from 1, so type 2 gives index 1 and "PartnerMood7". An unknown mood takes
    // index 2, whose entry is null, just as type 3 does.
    const int32_t index = mood ? mood->iMoodType - 1 : 2;
    const char* moodName = index >= 0 && index < 5 ? kMoodNames[index] : nullptr;
    const char* badName = badState >= 0 && badState < 5 ? kBadStateNames[badState] : nullptr;
    return badName ? badName : moodName;
}
