/*
 * Runs the guide labels, which point at controls and world objects or show a picture, in windows
 * on a popup screen of their own. A label starts in m_Pending, moves to m_Active and, once
 * finished, waits in m_Closing until its window is done. A matched finish condition only sets
 * byState; Update acts on it, starts a linked label or reports the guide, and removes windows.
 * GetLabelTarget stands apart and turns a label's target type and text into a screen point on
 * request. Init has to create the popup screen before labels can be added.
 */
#include "GuideSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "BuffSpec.h"
#include "CameraMgr.h"
#include "CharRecords.h"
#include "ClientInterfaces.h"
#include "ClientObjectRegistry.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgGuideLabel.h"
#include "DlgPicGuide.h"
#include "GuideLabelTargets.h"
#include "GuideManage.h"
#include "GuideSystemService.h"
#include "GuiServices.h"
#include "HUDButton.h"
#include "HUDContainer.h"
#include "HUDDrawBatcher.h"
#include "HUDMessage.h"
#include "HUDRadioButton.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "ClientHUDBinding.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemRecords.h"
#include "ServerObjectMgr.h"
#include "ShortcutSpec.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "WorldRecords.h"
#include "iltclient.h"
#include "iltmessage.h"
#include "iltmodel.h"
#include "item/DlgPackage.h"
#include "mail/DlgMailViewer.h"
#include "option/DlgTransportBee.h"
#include "partner/DlgFellow.h"
#include "partner/PnlFellowInherence.h"
#include "partner/PnlFellowInnateTree.h"
#include "quest/MissionTrackGuiProxy.h"
#include "quest/TalkGuiProxy.h"
#include "shop/DlgNpcShop.h"
#include "skill/DlgShortcutBar.h"
#include "skill/DlgSpell.h"
#include "world/DlgAction.h"
#include "world/DlgPlayerBuff.h"

namespace {

constexpr int32_t kGuideClickNotice = 127;
constexpr int32_t kGuideLabelKind = 3;
constexpr int32_t kGuideNoLabelTrigger = 40;
constexpr int32_t kFinishLevel = 64;
constexpr float kGuideObjectRange = 2000.0f;
constexpr uint32_t kGuideDroppedItemFlag = 16;
constexpr uint32_t kGuideBag = 2;

const uint32_t kGuideEvents[] = {
    INLMSG_S2C_GUIDE_UPDATE_FINISH, INLMSG_S2C_GUIDE_ADD,   INLMSG_ADD_GUIDE_LABEL,
    INLMSG_S2C_GUIDE_UPDATE,        INLMSG_S2C_PLAYER_LOGOUT, INLMSG_WORLD_OBJECT_ADD,
    INLMSG_REMOVE_GUIDE_LABEL,      INLMSG_ITEM_STAR_LEVEL_CHANGE,
};

// A record's text field, which the data file need not terminate.
class CGuideText {
public:
    // A terminated field is used where it stands, so the object must not outlive the record; a
    // field filled to its last byte is copied and terminated in m_Copy. In that case m_pText
    // points into the object itself, so keep it as a local and do not copy it. A temporary lasts
    // to the end of its full expression, long enough for the calls in MatchLabel.
    template <size_t N>
    explicit CGuideText(const char (&field)[N])
    {
        if (std::memchr(field, 0, N)) {
            m_pText = field;
        } else {
            m_Copy.assign(field, N);
            m_pText = m_Copy.c_str();
        }
    }
    const char* c_str() const { return m_pText; }
    bool empty() const { return *m_pText == 0; }

private:
    const char* m_pText = "";
    std::string m_Copy;
};

// One of a label's three finish conditions.
struct GuideFinish {
    int32_t nType;
    int32_t nParam;
    // A pointer to the whole array keeps the length 512 in the type, which CGuideText needs to
    // bound its search.
    const char (*pText)[512];
};

void GuideFinishes(const GuideLabel& label, GuideFinish (&out)[3])
{
    out[0] = {label.iFinishTypeA, label.iFinishAParam, &label.szFinishAParam};
    out[1] = {label.iFinishTypeB, label.iFinishBParam, &label.szFinishBParam};
    out[2] = {label.iFinishTypeC, label.iFinishCParam, &label.szFinishCParam};
}

uint32_t GuideBitsLeft(IMessageReader* reader)
{
    return reader && reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
}

const GuideLabel* FindGuideLabel(int32_t labelId)
{
    return labelId && g_pDataTemplate ? g_pDataTemplate->GetGuideLabel(labelId) : nullptr;
}

// A comma-separated list whose item starts with the typed character, both
// upper-cased.
bool GuideKeyListMatches(const char* list, int32_t character)
{
    if (character == 0 || !list)
        return false;
    // The cast to uint8_t keeps the argument in the range toupper accepts. With the list "Q,Esc",
    // a typed 'e' becomes 'E' and matches the second item; an empty item matches nothing.
    const int typed = std::toupper(uint8_t(character));
    for (const char* item = list;;) {
        if (*item && *item != ',' && std::toupper(uint8_t(*item)) == typed)
            return true;
        item = std::strchr(item, ',');
        if (!item)
            return false;
        ++item;
    }
}

// The centre of a control, its positions summed up to the window of
// reference; the no-target point when it or a window on the way is hidden.
HUD_POSITION GuideControlCentre(CHUDWindow* control, CHUDWindow* reference)
{
    if (!control || !control->IsVisible())
        return GetGuideNoTargetPoint();
    // A 32 x 32 slot at (10, 20) in a panel at (5, 40) in a reference window at (100, 200) sums to
    // (115, 260), and half the size makes the centre (131, 276).
    HUD_POSITION sum(0, 0);
    for (CHUDWindow* window = control; window;) {
        CHUDWindow* parent = window->GetParent();
        // A root that is not the reference adds nothing: its own position is left out. Past this
        // test a window other than the reference has a parent, so parent can be used below.
        if (!parent && window != reference)
            break;
        sum.x += window->GetPos().x;
        sum.y += window->GetPos().y;
        if (window == reference)
            break;
        if (!parent->IsVisible())
            return GetGuideNoTargetPoint();
        window = parent;
    }
    return HUD_POSITION(sum.x + control->GetSize().width / 2, sum.y + control->GetSize().height / 2);
}

HUD_POSITION GuideBuffTarget(int32_t buffId)
{
    const BuffTemplate* buff = g_pDataTemplate ? g_pDataTemplate->GetBuffTemplate(uint32_t(buffId)) : nullptr;
    if (!buff || !g_pDlgPlayerBuff)
        return GetGuideNoTargetPoint();
    // The template decides the row, so only that row's slots are searched. The kind is tested
    // before the cast, as only an object of kind kSlotBuff is treated as a CBuffSlotObject.
    const int32_t row = DlgPlayerBuff::RowOf(*buff);
    for (int32_t i = 0; i < DlgPlayerBuff::kSlotsPerRow; ++i) {
        CHUDSlot* slot = g_pDlgPlayerBuff->GetSlot(row, i);
        const CSlotObject* object = slot ? slot->GetObject() : nullptr;
        if (object && object->GetKind() == kSlotBuff &&
            static_cast<const CBuffSlotObject*>(object)->m_BuffId == uint32_t(buffId))
            return GuideControlCentre(slot, g_pDlgPlayerBuff);
    }
    return GetGuideNoTargetPoint();
}

// The bag item's slot in the inventory's four bag pages.
HUD_POSITION GuideBagTarget(const ITEM_INSTANCE* item)
{
    if (!item || !g_pDlgPackage)
        return GetGuideNoTargetPoint();
    return GuideControlCentre(g_pDlgPackage->FindSlot(item->bySlot), g_pDlgPackage);
}

// The kind and the key of a shortcut query, "&kind&key". The kind is read
// from at most 63 characters, the key from at most 62 and only when no
// further "&" follows; anything else names no shortcut.
bool ReadGuideShortcutQuery(const char* text, int32_t& kind, int32_t& key)
{
    constexpr size_t kKindMax = 63;
    constexpr size_t kKeyMax = 62;
    const char* first = text ? std::strchr(text, '&') : nullptr;
    const char* second = first ? std::strchr(first + 1, '&') : nullptr;
    // For "&3&1205" the kind is 3 and the key 1205. The tests are ordered so that both marks are
    // known to exist before lengths are measured from them.
    if (!second || size_t(second - first - 1) > kKindMax || std::strchr(second + 1, '&') ||
        std::strlen(second + 1) > kKeyMax)
        return false;
    kind = std::atoi(std::string(first + 1, second).c_str());
    key = std::atoi(second + 1);
    return true;
}

// The shortcut-bar slot of the first spell (kind 3) or action (kind 5)
// shortcut, in slot order, whose skill-book or action slot object has the
// key as its id.
HUD_POSITION GuideShortcutTarget(const char* text)
{
    constexpr int32_t kGuideSpellKey = 3;
    constexpr int32_t kGuideActionKey = 5;
    constexpr uint8_t kShortcutSpell = 0;
    constexpr uint8_t kShortcutAction = 2;
    const HUD_POSITION none = GetGuideNoTargetPoint();
    int32_t kind = 0, key = 0;
    if (!ReadGuideShortcutQuery(text, kind, key) || (kind != kGuideSpellKey && kind != kGuideActionKey) ||
        !g_pShortcutSpec || !g_pDlgShortcutBar)
        return none;
    const CShortcutSpec::ShortcutMap& shortcuts = g_pShortcutSpec->GetShortcutMap();
    // The indexes are copied and sorted so that the lowest matching index wins, whatever order the
    // map iterates in.
    std::vector<int32_t> indexes;
    indexes.reserve(shortcuts.size());
    for (const auto& entry : shortcuts)
        indexes.push_back(entry.first);
    std::sort(indexes.begin(), indexes.end());
    for (int32_t index : indexes) {
        const ShortcutEntry& shortcut = shortcuts.at(index);
        const CSlotObject* object = nullptr;
        if (kind == kGuideSpellKey && shortcut.byKind == kShortcutSpell)
            object = g_pDlgSpell ? g_pDlgSpell->FindSpellSlot(int32_t(shortcut.nId)) : nullptr;
        else if (kind == kGuideActionKey && shortcut.byKind == kShortcutAction)
            object = g_pDlgAction ? g_pDlgAction->FindActionObject(shortcut.nId) : nullptr;
        // The key is compared with the id of the slot object, not with the shortcut's nId, which
        // only serves to find that object. The first match decides: if its slot is hidden the
        // answer is the no-target point, and later slots are not tried.
        if (object && object->GetID() == key)
            return GuideControlCentre(g_pDlgShortcutBar->GetSlotByShortcutIndex(index), g_pDlgShortcutBar);
    }
    return none;
}

// The partner window's innate tree, or null.
PnlFellowInnateTree* GuideInnateTree()
{
    PnlFellowInherence* page = g_pDlgFellow ? g_pDlgFellow->GetInherencePanel() : nullptr;
    return page ? page->GetTree() : nullptr;
}

class CGuideSystemService final : public IGuideSystemService {
public:
    void Init() override { CGuideSystem::GetInstance()->Init(); }
    void Update() override { CGuideSystem::GetInstance()->Update(); }
    void RenderPopups() override { CGuideSystem::GetInstance()->RenderPopups(); }
    void ClearLabels() override { CGuideSystem::GetInstance()->ClearLabels(); }
    int32_t MouseMessage(int32_t type, int32_t x, int32_t y) override
    {
        CGuideSystem* guides = CGuideSystem::GetInstance();
        switch (type) {
        case kMouseLDown: return guides->GuidePopupLButtonDown(x, y);
        case kMouseLUp: return guides->GuidePopupLButtonUp(x, y);
        case kMouseMove: return guides->GuidePopupMouseMove(x, y);
        default: return 0;
        }
    }
    int32_t FireEvent(int32_t kind, int32_t param, const char* text) override
    {
        return CGuideSystem::GetInstance()->FireEvent(kind, param, text);
    }
    void ShowTestLabel(int32_t labelId) override { CGuideSystem::GetInstance()->ShowTestLabel(labelId); }
};

CGuideSystemService g_GuideSystemService;

} // namespace

void BindGuideSystem()
{
    SetGuideSystemService(&g_GuideSystemService);
}

void UnbindGuideSystem()
{
    // Clears the service only if it is still this one, so another registered meanwhile stays in
    // place.
    if (GetGuideSystemService() == &g_GuideSystemService)
        SetGuideSystemService(nullptr);
}

CGuideSystem* CGuideSystem::GetInstance()
{
    static CGuideSystem guides;
    return &guides;
}

CGuideSystem::~CGuideSystem()
{
    // The singleton is destroyed at program end, when the data layer may already be gone;
    // FindInstance then gives null and nothing is unregistered.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kGuideEvents)
            events->Unregister(eventId, this);
}

// The popup screen is created only when there is none. After ClearLabels has deleted it, labels
// cannot be added until this has run again.
void CGuideSystem::Init()
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kGuideEvents)
        events->Register(eventId, NewDatalayerCallback(this, &CGuideSystem::OnDatalayerEvent));
    if (!m_pPopupScreen)
        m_pPopupScreen = new CHUDScreen(kPopupScreenKey, kPopupScreenName);
}

// ---------------------------------------------------------------------------
// Datalayer
// ---------------------------------------------------------------------------

uint32_t CGuideSystem::OnDatalayerEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_GUIDE_UPDATE_FINISH:
        // Acts on the first complete list only, until a logout resets the flag. Guides that come
        // later arrive through INLMSG_S2C_GUIDE_ADD.
        if (!m_bGuideListLoaded) {
            if (g_pGuideManage) {
                // Copied: adding a label never changes the spec's list, but
                // the ids are read first all the same.
                std::vector<uint32_t> ids;
                for (const GuideEntry& entry : g_pGuideManage->GetGuideList())
                    ids.push_back(entry.nGuideId);
                for (uint32_t id : ids)
                    AddGuideLabels(id);
            }
            m_bGuideListLoaded = 1;
        }
        return 1;
    case INLMSG_S2C_GUIDE_ADD:
        if (GuideBitsLeft(reader) >= 32)
            AddGuideLabels(reader->ReadBits(32));
        return 1;
    case INLMSG_ADD_GUIDE_LABEL:
        if (GuideBitsLeft(reader) >= 32) {
            const int32_t labelId = int32_t(reader->ReadBits(32));
            // The entry's guide id is the label id plus kScriptGuideBase;
            // INLMSG_REMOVE_GUIDE_LABEL adds the same base to find it again.
            AddLabel(labelId + kScriptGuideBase, FindGuideLabel(labelId));
        }
        return 1;
    case INLMSG_S2C_GUIDE_UPDATE: {
        if (GuideBitsLeft(reader) < 32)
            return 1;
        const uint32_t guideId = reader->ReadBits(32);
        const GuideTemplate* guide = g_pDataTemplate ? g_pDataTemplate->GetGuideTemplate(guideId) : nullptr;
        // Goes on only for a label guide that the manager does not list; an update of a guide
        // still held leaves its labels alone.
        if (!guide || guide->iType != kGuideLabelKind || (g_pGuideManage && g_pGuideManage->GetGuide(guideId)))
            return 1;
        // Labels added since the last Update are still pending; moving them first lets the one
        // loop below catch them.
        MovePendingToActive();
        for (auto it = m_Active.begin(); it != m_Active.end();) {
            if (it->second.nGuideId == int32_t(guideId)) {
                RemoveWindow(it->second.pWindow);
                it = m_Active.erase(it);
            } else {
                ++it;
            }
        }
        return 1;
    }
    case INLMSG_S2C_PLAYER_LOGOUT:
        // Pending windows join the active ones, so two loops reach the windows of the three maps.
        // The windows go before the maps are cleared, since the entries hold the pointers needed
        // to remove them. The popup screen itself stays for the next login.
        MovePendingToActive();
        for (auto& [id, entry] : m_Active)
            RemoveWindow(entry.pWindow);
        for (auto& [id, entry] : m_Closing)
            RemoveWindow(entry.pWindow);
        m_Active.clear();
        m_Closing.clear();
        m_bGuideListLoaded = 0;
        return 1;
    case INLMSG_REMOVE_GUIDE_LABEL: {
        if (GuideBitsLeft(reader) < 32)
            return 1;
        const int32_t guideId = int32_t(reader->ReadBits(32)) + kScriptGuideBase;
        for (auto it = m_Active.begin(); it != m_Active.end();) {
            if (it->second.nGuideId == guideId) {
                RemoveWindow(it->second.pWindow);
                it = m_Active.erase(it);
            } else {
                ++it;
            }
        }
        return 1;
    }
    case INLMSG_WORLD_OBJECT_ADD: {
        if (GuideBitsLeft(reader) < 64 || !g_pServerObjectMgr)
            return 1;
        const uint64_t objectId = reader->ReadBits64(64);
        // Only an object known as a scene item that can be picked up fires the trigger points of
        // kind 87; an item without data reports template id 0.
        const SceneItemEntry* item = g_pServerObjectMgr->FindSceneItemEntry(objectId);
        if (item && g_pServerObjectMgr->CanPickUpSceneItem(objectId) && g_pGuideManage)
            g_pGuideManage->FireTriggerPoints(87, item->pData ? item->pData->nTemplateId : 0, 0);
        return 1;
    }
    case INLMSG_ITEM_STAR_LEVEL_CHANGE:
        // Reaches the default branch of MatchLabel: a finish of type 91 with parameter 0 matches.
        FireEvent(91, 0, nullptr);
        return 1;
    default:
        return 0;
    }
}

void CGuideSystem::AddGuideLabels(uint32_t guideId)
{
    const GuideTemplate* guide = g_pDataTemplate ? g_pDataTemplate->GetGuideTemplate(guideId) : nullptr;
    if (guide && guide->iType == kGuideLabelKind && guide->iTriggerType != kGuideNoLabelTrigger)
        AddLabel(int32_t(guideId), FindGuideLabel(guide->iLabelGuideID));
}

// ---------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------

void CGuideSystem::AddLabel(int32_t guideId, const GuideLabel* label)
{
    if (!guideId || !label)
        return;
    const int32_t labelId = label->iLabelGuideID;
    // Labels are keyed by label id, so one label runs once even if two guides name it. m_Closing
    // is not tested: a label may start again while its former window is still closing, and Update
    // settles the two windows when the new one finishes.
    if (m_Active.count(labelId) || m_Pending.count(labelId))
        return;
    if (label->iPromptType != 1 && label->iPromptType != 2)
        return;
    CHUDDialog* window = nullptr;
    if (label->iPromptType == 1) {
        auto* pointing = new DlgGuideLabel();
        pointing->Setup(*label, false);
        window = pointing;
    } else {
        auto* picture = new DlgPicGuide();
        picture->Setup(*label);
        window = picture;
    }
    if (!m_pPopupScreen) {
        delete window;
        return;
    }
    m_pPopupScreen->AddWindow(window);
    WatchClicks(*label, 86);
    // New labels go to the pending map because Update adds linked labels while it loops over
    // m_Active.
    m_Pending[labelId] = GuideLabelEntry{guideId, window, label, kLabelRunning};
}

// Leaves no entry in the maps: Update does not check this window, and no finish condition is
// matched for it.
DlgGuideLabel* CGuideSystem::ShowTestLabel(int32_t labelId)
{
    const GuideLabel* label = FindGuideLabel(labelId);
    if (!label || !m_pPopupScreen)
        return nullptr;
    WatchClicks(*label, 86);
    auto* window = new DlgGuideLabel();
    window->Setup(*label, true);
    m_pPopupScreen->AddWindow(window);
    return window;
}

// Finish types 86 and 90 both wait for a click, 86 on a control given by window path, 90 on one in
// the mall. The controls are looked up at the time of the call; one that is not found gets no
// handler.
void CGuideSystem::WatchClicks(const GuideLabel& label, int32_t finishType)
{
    GuideFinish finishes[3];
    GuideFinishes(label, finishes);
    for (const GuideFinish& finish : finishes) {
        if (finish.nType != finishType)
            continue;
        const CGuideText text(*finish.pText);
        CHUDWindow* control = finishType == 86 ? FindWindowByPath(text.c_str()) : FindMallControl(text.c_str());
        if (control)
            control->AddEventHandler(this, kGuideClickNotice,
                                     [this](CHUDMessage* message) { OnWatchedControlClick(message); });
    }
}

void CGuideSystem::OnWatchedControlClick(CHUDMessage* message)
{
    auto* notice = dynamic_cast<CHUDNotifyMessage*>(message);
    CHUDWindow* control = notice ? notice->GetObject<CHUDWindow>(0) : nullptr;
    // One handler serves both kinds, so both are fired. MatchLabel compares the finish type and
    // the control, and a null control matches neither.
    FireControlEvent(86, control);
    FireControlEvent(90, control);
}

void CGuideSystem::MovePendingToActive()
{
    for (auto& [id, entry] : m_Pending)
        m_Active[id] = entry;
    m_Pending.clear();
}

void CGuideSystem::RemoveWindow(CHUDDialog* window)
{
    if (window && m_pPopupScreen)
        m_pPopupScreen->RemoveWindow(window, true);
}

// Switching off hides active and pending windows at once. Switching on shows nothing by itself:
// CheckLabel brings a window back in the next Update if its display condition holds.
void CGuideSystem::SetEnabled(int32_t on)
{
    m_bEnabled = on;
    if (on)
        return;
    for (LabelMap* map : {&m_Active, &m_Pending})
        for (auto& [id, entry] : *map)
            if (entry.pWindow)
                entry.pWindow->Show(false);
}

// Only the state changes here; the window lives until the next Update, so it can call this from
// its own handler. A dropped label skips the closing stage, but a linked label still follows.
void CGuideSystem::MarkLabelClosed(int32_t labelId)
{
    auto it = m_Active.find(labelId);
    if (it != m_Active.end())
        it->second.byState = kLabelDropped;
}

// Closing entries carry the finished state, so without this mark the sweep at the end of Update
// keeps them.
void CGuideSystem::MarkClosingDone(int32_t labelId)
{
    auto it = m_Closing.find(labelId);
    if (it != m_Closing.end())
        it->second.byState = kLabelDropped;
}

HUD_POSITION CGuideSystem::GetTargetOfLabel(int32_t labelId)
{
    auto it = m_Active.find(labelId);
    return it != m_Active.end() ? GetLabelTarget(it->second.pLabel) : GetGuideNoTargetPoint();
}

void CGuideSystem::ClearLabels()
{
    // The screen takes its windows with it, so they are not removed one by one. Afterwards the
    // null screen pointer makes AddLabel, RenderPopups and PassMouse stop without effect.
    m_Active.clear();
    m_Pending.clear();
    // The closing labels' windows go with the screen too; entries left
    // behind would point at deleted windows.
    m_Closing.clear();
    delete m_pPopupScreen;
    m_pPopupScreen = nullptr;
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

void CGuideSystem::Update()
{
    // Promoting first gives labels added since the last frame their first check now; those linked
    // during the loop wait in m_Pending until the next call.
    MovePendingToActive();
    for (auto it = m_Active.begin(); it != m_Active.end();) {
        GuideLabelEntry& entry = it->second;
        if (entry.pWindow && entry.pLabel && entry.byState == kLabelRunning)
            CheckLabel(entry);
        if (entry.byState == kLabelRunning) {
            ++it;
            continue;
        }
        // A linked label continues the same guide and carries its id on. At the end of the chain,
        // action 1 is requested for the guide. This happens for finished and dropped labels alike.
        if (entry.pLabel->iLinkGuideID != 0)
            AddLabel(entry.nGuideId, FindGuideLabel(entry.pLabel->iLinkGuideID));
        else if (g_pGuideManage)
            g_pGuideManage->RequestGuideAction(uint32_t(entry.nGuideId), 1, 0);
        if (entry.byState == kLabelFinished) {
            // An earlier entry of the same label may still be closing. Its window is removed
            // before the entry is overwritten, as the pointer would be lost with it.
            auto old = m_Closing.find(it->first);
            if (old != m_Closing.end() && old->second.pWindow != entry.pWindow)
                RemoveWindow(old->second.pWindow);
            m_Closing[it->first] = entry;
            // The prompt type chose the window's class in AddLabel, which makes this cast valid:
            // type 2 is a DlgPicGuide.
            if (entry.pLabel->iPromptType == 2)
                static_cast<DlgPicGuide*>(entry.pWindow)->StartFade();
        } else {
            RemoveWindow(entry.pWindow);
        }
        it = m_Active.erase(it);
    }
    for (auto it = m_Closing.begin(); it != m_Closing.end();) {
        if (it->second.byState == kLabelDropped) {
            RemoveWindow(it->second.pWindow);
            it = m_Closing.erase(it);
        } else {
            ++it;
        }
    }
}

void CGuideSystem::CheckLabel(GuideLabelEntry& entry)
{
    const GuideLabel& label = *entry.pLabel;
    // An unmet condition hides the window, or finishes the label when iConditionParam2 is not 0. A
    // met one shows it, unless labels are switched off.
    if (!IsDisplayConditionMet(label)) {
        if (label.iConditionParam2 != 0)
            entry.byState = kLabelFinished;
        else if (entry.pWindow->IsVisible())
            entry.pWindow->Show(false);
    } else if (!entry.pWindow->IsVisible() && m_bEnabled) {
        entry.pWindow->Show(true);
    }
    GuideFinish finishes[3];
    GuideFinishes(label, finishes);
    for (const GuideFinish& finish : finishes) {
        int32_t level = 0;
        // With parameter 40 the label goes once the player's level is 40 or more. It is dropped
        // even if the condition above has just finished it, so no closing stage follows.
        if (finish.nType == kFinishLevel && GetPlayerLevel(level) && level >= finish.nParam) {
            entry.byState = kLabelDropped;
            entry.pWindow->Show(false);
        }
    }
}

bool CGuideSystem::IsDisplayConditionMet(const GuideLabel& label)
{
    const CGuideText condition(label.szCondition);
    switch (label.iConditionType) {
    case 1: {
        if (condition.empty())
            return true;
        CHUDWindowManager* windows = GetWindowManager();
        CHUDScreen* world = windows ? windows->FindScreen(kScreenWorld) : nullptr;
        CHUDWindow* window = world ? world->FindTopWindowByName(condition.c_str()) : nullptr;
        // Compared as 1 or 0: a parameter of 0 asks for a window that exists but is hidden. A
        // missing window fails in both cases.
        return window && (window->IsVisible() ? 1 : 0) == label.iConditionParam1;
    }
    case 2:
        return label.iConditionParam1 < 1 ||
               (g_pServerObjectMgr && g_pServerObjectMgr->FindNpcByTemplateId(uint32_t(label.iConditionParam1)));
    case 6: {
        auto* radio = dynamic_cast<CHUDRadioButton*>(FindWindowByPath(condition.c_str()));
        return radio && radio->GetCheck() == label.iConditionParam1;
    }
    case 7: {
        if (condition.empty())
            return true;
        // Without the buff spec the player counts as not having the buff, so a parameter of 0 is
        // then met.
        const int32_t has = g_pBuffSpec ? g_pBuffSpec->PlayerHasBuff(uint32_t(std::atoi(condition.c_str()))) : 0;
        return has == label.iConditionParam1;
    }
    default:
        // Type 4 included: the player's state it names is not compared.
        return true;
    }
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

int32_t CGuideSystem::FireEvent(int32_t kind, int32_t param, const char* text)
{
    // The loop goes on after a match, so one event can finish several active labels. Pending
    // labels do not react until they have been moved to m_Active.
    int32_t result = 0;
    for (auto& [id, entry] : m_Active)
        if (entry.pLabel)
            result = MatchLabel(entry, kind, param, text, nullptr);
    return result;
}

int32_t CGuideSystem::FireControlEvent(int32_t kind, CHUDWindow* control)
{
    int32_t result = 0;
    for (auto& [id, entry] : m_Active)
        if (entry.pLabel)
            result = MatchLabel(entry, kind, 0, nullptr, control);
    return result;
}

// One matching finish condition out of the three is enough. A match only sets the state; the
// window and the map entry are dealt with by the next Update. A break inside a case leaves match
// false and goes on to the next condition.
int32_t CGuideSystem::MatchLabel(GuideLabelEntry& entry, int32_t kind, int32_t param, const char* text,
                                 CHUDWindow* control)
{
    GuideFinish finishes[3];
    GuideFinishes(*entry.pLabel, finishes);
    for (const GuideFinish& finish : finishes) {
        bool match = false;
        switch (kind) {
        case 3: {
            if (finish.nType != 3)
                break;
            // Here param is an item template id while the condition names an equip slot, so the
            // item's slot is what gets compared. An unknown item cannot satisfy the remaining
            // conditions either, hence the early return.
            const ItemTemplate* item =
                g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(uint32_t(param)) : nullptr;
            if (!item)
                return 0;
            match = finish.nParam == item->iEquipSlot;
            break;
        }
        case 20: {
            if (finish.nType != 20 || !text)
                break;
            const CGuideText path(*finish.pText);
            // Text "1" needs the condition's whole path visible. Text "0" compares param with the
            // id of the path's top window, without asking whether that window is visible.
            if (std::strcmp(text, "1") == 0)
                match = finish.nParam == 1 && IsWindowPathVisible(path.c_str());
            else if (std::strcmp(text, "0") == 0 && finish.nParam == 0) {
                CHUDWindow* top = FindPathTopWindow(path.c_str());
                match = top && top->GetID() == param;
            }
            break;
        }
        case 21:
            match = finish.nType == 21 && GuideKeyListMatches(CGuideText(*finish.pText).c_str(), param);
            break;
        case 25:
            match = finish.nType == 25;
            break;
        case 88:
            // The innate tree names the talent it was given; the condition
            // asks for any.
            match = finish.nType == 88 && finish.nParam == 0;
            break;
        case 29:
            match = finish.nType == 29 && finish.nParam == param && text &&
                    std::strcmp(CGuideText(*finish.pText).c_str(), text) == 0;
            break;
        case 86:
            // Resolves the path again and compares pointers, so the click counts only for the
            // control that the path names now.
            match = finish.nType == 86 && control && FindWindowByPath(CGuideText(*finish.pText).c_str()) == control;
            break;
        case 90:
            match = finish.nType == 90 && control && FindMallControl(CGuideText(*finish.pText).c_str()) == control;
            break;
        default:
            match = finish.nType == kind && finish.nParam == param;
            break;
        }
        if (match) {
            entry.byState = kLabelFinished;
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Drawing and the mouse
// ---------------------------------------------------------------------------

void CGuideSystem::RenderPopups()
{
    CHUDWindowManager* windows = GetWindowManager();
    CHUDScreen* active = windows ? windows->GetActiveScreen() : nullptr;
    // Popups are drawn only while the world screen is the active one; otherwise they stay undrawn
    // and keep their state.
    if (!m_pPopupScreen || !active || active->GetKey() != kScreenWorld)
        return;
    const HUD_SIZE size = GetHUDSystem()->GetScreenSize();
    CHUDRenderMessage message(HUD_POSITION(0, 0), HUD_RECT(0, 0, size.width, size.height), 0);
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    // The popups are flushed while depth 0.2 is set; then the depth goes back to 1.0 for what is
    // drawn later.
    batcher->SetDepth(0.2f);
    m_pPopupScreen->Render(&message);
    batcher->Flush();
    batcher->SetDepth(1.0f);
}

int32_t CGuideSystem::PassMouse(int32_t type, int32_t x, int32_t y)
{
    if (!m_pPopupScreen)
        return 0;
    const HUD_SIZE size = GetHUDSystem()->GetScreenSize();
    // Clamped to the screen with the far edge included: on a width of 1024, -5 becomes 0 and 1100
    // becomes 1024.
    x = x < 0 ? 0 : x > size.width ? size.width : x;
    y = y < 0 ? 0 : y > size.height ? size.height : y;
    CHUDMouseMessage message(type, HUD_POSITION(x, y));
    switch (type) {
    case kMouseLDown: return m_pPopupScreen->OnLButtonDown(&message);
    case kMouseLUp: return m_pPopupScreen->OnLButtonUp(&message);
    default: return m_pPopupScreen->OnMouseMove(&message);
    }
}

int32_t CGuideSystem::GuidePopupLButtonDown(int32_t x, int32_t y)
{
    return PassMouse(kMouseLDown, x, y);
}

int32_t CGuideSystem::GuidePopupLButtonUp(int32_t x, int32_t y)
{
    return PassMouse(kMouseLUp, x, y);
}

int32_t CGuideSystem::GuidePopupMouseMove(int32_t x, int32_t y)
{
    return PassMouse(kMouseMove, x, y);
}

// ---------------------------------------------------------------------------
// Targets
// ---------------------------------------------------------------------------

HUD_POSITION CGuideSystem::GetLabelTarget(const GuideLabel* label)
{
    const HUD_POSITION none = GetGuideNoTargetPoint();
    if (!label)
        return none;
    const CGuideText text(label->szPointPos);
    // The target type decides how the text is read, for example as a path, a name, or a number
    // through atoi. Where a slot or control lookup finds nothing, its null goes to
    // GuideControlCentre, which answers the no-target point.
    switch (label->iPointPosType) {
    case 1:
        return GetWindowPathTarget(text.c_str());
    case 2:
        // Types 2 and 3 both search the bag kGuideBag, the first by item type and the second by
        // template id.
        return GuideBagTarget(g_pItemDAO ? g_pItemDAO->FindItemByType(kGuideBag, uint32_t(std::atoi(text.c_str())))
                                         : nullptr);
    case 3:
        return GuideBagTarget(
            g_pItemDAO ? g_pItemDAO->FindItemByTemplate(kGuideBag, uint32_t(std::atoi(text.c_str())), 0) : nullptr);
    case 4: {
        NpcEntry* npc = g_pServerObjectMgr ? g_pServerObjectMgr->FindNpcByName(text.c_str()) : nullptr;
        return npc && npc->pData ? GetObjectScreenPos(npc->pData->nObjectId) : none;
    }
    case 5: {
        const ModelInfoEntry* model =
            g_pServerObjectMgr ? g_pServerObjectMgr->FindActiveModelByTemplateId(uint32_t(std::atoi(text.c_str())))
                               : nullptr;
        return model ? GetObjectScreenPos(model->nValue1) : none;
    }
    case 6:
        return GuideShortcutTarget(text.c_str());
    case 7: {
        const uint32_t id = uint32_t(std::atoi(text.c_str()));
        return g_pDlgNpcShop ? GuideControlCentre(g_pDlgNpcShop->FindGoodsSlot(id), g_pDlgNpcShop) : none;
    }
    case 8: {
        const uint32_t id = uint32_t(std::atoi(text.c_str()));
        return g_pDlgFellow ? GuideControlCentre(g_pDlgFellow->FindRefiningItemSlot(id), g_pDlgFellow) : none;
    }
    case 9:
        return g_pTalkGuiProxy ? g_pTalkGuiProxy->GetLinkPosition(text.c_str()) : none;
    case 10:
        return g_pTalkGuiProxy ? g_pTalkGuiProxy->GetIconPosition(text.c_str()) : none;
    case 11:
        return std::atoi(text.c_str()) != 0 ? GetNearestDroppedItemPos() : none;
    case 12:
        return g_pDlgTransportBee ? GuideControlCentre(g_pDlgTransportBee->FindRowForGuide(text.c_str()), g_pDlgTransportBee)
                                  : none;
    case 13: {
        const uint32_t id = uint32_t(std::atoi(text.c_str()));
        return g_pDlgMailViewer ? GuideControlCentre(g_pDlgMailViewer->FindAttachmentSlot(id), g_pDlgMailViewer)
                                : none;
    }
    case 14: {
        PnlFellowInnateTree* tree = GuideInnateTree();
        return tree ? GuideControlCentre(tree->GetNodeButton(uint32_t(std::atoi(text.c_str()))), g_pDlgFellow) : none;
    }
    case 15: {
        PnlFellowInnateTree* tree = GuideInnateTree();
        return tree ? GuideControlCentre(tree->GetNodeSlot(tree->GetLastTalent()), g_pDlgFellow) : none;
    }
    case 16: {
        const MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance();
        return tracker ? tracker->GetMarkScreenPos(text.c_str()) : none;
    }
    case 17:
        return GuideBuffTarget(std::atoi(text.c_str()));
    case 18: {
        WatchClicks(*label, 90);
        CHUDWindow* control = FindMallControl(text.c_str());
        // The control and its ancestors must be visible up to the root. With no control the loop
        // does not run, and the test after it answers.
        for (CHUDWindow* window = control; window; window = window->GetParent())
            if (!window->IsVisible())
                return none;
        if (!control)
            return none;
        const HUD_POSITION at = control->GetScreenPos();
        return HUD_POSITION(at.x + control->GetSize().width / 2, at.y + control->GetSize().height / 2);
    }
    default:
        return none;
    }
}

HUD_POSITION CGuideSystem::GetNearestDroppedItemPos()
{
    const HUD_POSITION none = GetGuideNoTargetPoint();
    if (!g_pClientObjectRegistry || !g_pServerObjectMgr || !g_pLTClient)
        return none;
    HOBJECT player = g_pClientObjectRegistry->GetObject(g_pServerObjectMgr->GetPlayerId());
    LTVector from;
    if (!player || g_pLTClient->GetObjectPos(player, &from) != LT_OK)
        return none;
    // Kept between frames so that the search allocates nothing once warm.
    static std::vector<CClientObjectRegistry::Entry> items;
    g_pClientObjectRegistry->CollectByFlags(items, kGuideDroppedItemFlag);
    // Starts beyond the range of 2000, so a value still at 4000 at the end means nothing was
    // found. With items at 1500 and 900, in that order, best goes to 1500 and then to 900.
    float best = 4000.0f;
    uint64_t nearest = 0;
    for (const CClientObjectRegistry::Entry& item : items) {
        LTVector at;
        if (!item.hObject || g_pLTClient->GetObjectPos(item.hObject, &at) != LT_OK)
            continue;
        const float dx = at.x - from.x, dy = at.y - from.y, dz = at.z - from.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The pick-up test stands last, so it is asked only for items at least as near as the best
        // so far. Equal distances favour the later item.
        if (distance <= kGuideObjectRange && distance <= best && g_pServerObjectMgr->CanPickUpSceneItem(item.nServerId)) {
            best = distance;
            nearest = item.nServerId;
        }
    }
    // An item at exactly 2000 passes the loop but not this test, in line with the limit in
    // GetObjectScreenPos.
    return best < kGuideObjectRange ? GetObjectScreenPos(nearest) : none;
}

HUD_POSITION CGuideSystem::GetObjectScreenPos(uint64_t objectId)
{
    const HUD_POSITION none = GetGuideNoTargetPoint();
    if (!g_pClientObjectRegistry || !g_pServerObjectMgr || !g_pLTClient)
        return none;
    HOBJECT object = g_pClientObjectRegistry->GetObject(objectId);
    HOBJECT player = g_pClientObjectRegistry->GetObject(g_pServerObjectMgr->GetPlayerId());
    LTVector point, from;
    if (!object || !player || g_pLTClient->GetObjectPos(object, &point) != LT_OK ||
        g_pLTClient->GetObjectPos(player, &from) != LT_OK)
        return none;
    HMODELSOCKET socket = INVALID_MODEL_SOCKET;
    LTransform transform;
    // With a socket named "gui" the point moves there from the object's own position; otherwise
    // that position stays. The range below is measured from whichever was taken.
    if (g_pILTModel && g_pILTModel->GetSocket(object, "gui", &socket) == LT_OK &&
        g_pILTModel->GetSocketTransform(object, socket, &transform, true) == LT_OK)
        point = transform.m_Pos;
    const float dx = point.x - from.x, dy = point.y - from.y, dz = point.z - from.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) >= kGuideObjectRange)
        return none;
    HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();
    LTVector eye;
    LTRotation rotation;
    float fovX = 0.0f, fovY = 0.0f;
    if (!camera || g_pLTClient->GetObjectPos(camera, &eye) != LT_OK ||
        g_pLTClient->GetObjectRotation(camera, &rotation) != LT_OK ||
        g_pLTClient->GetCameraFOV(camera, &fovX, &fovY) != LT_OK)
        return none;
    // The camera's axes are the rotation's columns; camera space is the
    // offset seen along them.
    const float x = rotation.m_Quat[0], y = rotation.m_Quat[1], z = rotation.m_Quat[2], w = rotation.m_Quat[3];
    // For the rotation (0, 0, 0, 1) this table is the identity, and cx, cy and depth are simply
    // ox, oy and oz.
    const float axes[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
        {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
        {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)},
    };
    const float ox = point.x - eye.x, oy = point.y - eye.y, oz = point.z - eye.z;
    const float cx = axes[0][0] * ox + axes[0][1] * oy + axes[0][2] * oz;
    const float cy = axes[1][0] * ox + axes[1][1] * oy + axes[1][2] * oz;
    const float depth = axes[2][0] * ox + axes[2][1] * oy + axes[2][2] * oz;
    // Depth 0 counts as behind the camera.
    if (!(depth > 0.0f))
        return none;
    // The tangent of half the angle is half the extent of the view at depth 1. Both are divisors
    // below, so a zero ends the search for a position here.
    const float tanX = std::tan(fovX * 0.5f), tanY = std::tan(fovY * 0.5f);
    if (tanX == 0.0f || tanY == 0.0f)
        return none;
    const HUD_SIZE size = GetHUDSystem()->GetScreenSize();
    // The offset is scaled to -1 to 1 across the view and then to pixels, with 0.5 added for
    // rounding. At width 1024, tanX 1, depth 100 and cx 50, x is (0.5 + 1) * 512 + 0.5 = 768.5,
    // cut to 768. The y term is subtracted because screen y grows downwards. Points outside the
    // view are not refused and land off the screen.
    return HUD_POSITION(int32_t((cx / (tanX * depth) + 1.0f) * float(size.width) * 0.5f + 0.5f),
                        int32_t((1.0f - cy / (depth * tanY)) * float(size.height) * 0.5f + 0.5f));
}
