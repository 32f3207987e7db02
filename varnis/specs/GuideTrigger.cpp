// The guide's trigger points and check points.
#include "GuideTrigger.h"

#include <cstring>
#include <string>
#include <vector>

#include "DataTemplate.h"
#include "GuideManage.h"
#include "KyvText.h"
#include "SpecPointers.h"

namespace {

// The check parameters of a template, by check index.
struct CheckParams {
    int32_t a;
    // Points into the template's own array rather than at a copy, so it is good for as long as the
    // template is.
    const char* b;
    size_t bSize;
};

// Turns a zero-based check index into the fields numbered from one: index 2 picks iCheckParamA3
// and szCheckParamB3. A null guide or an index of 4 or more gives false and leaves out untouched.
bool GetCheckParams(const GuideTemplate* guide, uint32_t index, CheckParams& out)
{
    if (!guide)
        return false;
    switch (index) {
    // The size has to be taken here, from the array member itself; once the text is held as a
    // plain pointer, its capacity is lost.
    case 0: out = {guide->iCheckParamA1, guide->szCheckParamB1, sizeof(guide->szCheckParamB1)}; return true;
    case 1: out = {guide->iCheckParamA2, guide->szCheckParamB2, sizeof(guide->szCheckParamB2)}; return true;
    case 2: out = {guide->iCheckParamA3, guide->szCheckParamB3, sizeof(guide->szCheckParamB3)}; return true;
    case 3: out = {guide->iCheckParamA4, guide->szCheckParamB4, sizeof(guide->szCheckParamB4)}; return true;
    default: return false;
    }
}

// A text field of the table, which need not end in a zero byte.
std::string FieldText(const char* text, size_t size)
{
    // A field filled to its last byte gives exactly size characters; a shorter one ends at its
    // first zero byte.
    return std::string(text, strnlen(text, size));
}

// Returns a bounded copy that can be compared and split as an ordinary string. A missing guide or
// an index out of range gives an empty text.
std::string CheckTextB(const GuideTemplate* guide, uint32_t index)
{
    CheckParams params{};
    return GetCheckParams(guide, index, params) ? FieldText(params.b, params.bSize) : std::string();
}

char16_t UpperCase(char16_t c)
{
    // Folds just the letters a to z, so 'w' (0x77) becomes 'W' (0x57); digits, signs and other
    // letters come back as they are.
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

} // namespace

// --- trigger points ----------------------------------------------------------------------

int CDefaultTriggerPoint::Trigger(uint32_t p1, uint32_t p2, const char*)
{
    if (!g_pDataTemplate || !g_pGuideManage)
        return 0;
    CGuideManage* guides = g_pGuideManage;
    for (const GuideTemplate* guide : g_pDataTemplate->GetGuideTemplateList()) {
        // Guides the manager already has, or whose history marks them done, are passed over, so a
        // repeated event does not offer them again.
        if (!guide || guides->GetGuide(guide->nGuideId) || guides->GetGuideHistory().IsDone(guide->nGuideId))
            continue;
        // The table's parameters are signed, hence the casts: an event value of 0xFFFFFFFF matches
        // a table value of -1.
        if (guide->iTriggerType == m_nType && guide->iTriggerParam1 == int32_t(p1) &&
            guide->iTriggerParam2 == int32_t(p2))
            guides->RequestGuideAction(guide->nGuideId, CGuideManage::kActionOffer, 0);
    }
    return 1;
}

// --- check points ------------------------------------------------------------------------

int CDefaultTriggerCheckPoint::Trigger(uint32_t p1, uint32_t p2, const char* text)
{
    if (!g_pGuideManage)
        return 1;
    CGuideManage* guides = g_pGuideManage;
    // By index and on a copy: the list is the spec's, and the checks only send.
    for (size_t n = 0; n < guides->GetGuideList().size(); ++n) {
        const GuideEntry entry = guides->GetGuideList()[n];
        // Four checks to an entry, the same range that GetCheckParams answers for.
        for (uint32_t i = 0; i < 4; ++i) {
            const GuideCheck& check = entry.stChecks[i];
            // Checks already done are skipped, so a check that has been recorded as passed is not
            // requested again.
            if (int32_t(check.nCheckType) != m_nType || check.nDone != 0)
                continue;
            // The request numbers checks from one, so the check at index 0 is sent as 1. Nothing
            // is marked done here.
            if (Check(entry, i, p1, p2, text))
                guides->RequestGuideAction(entry.nGuideId, CGuideManage::kActionCheckPassed, i + 1);
        }
    }
    return 1;
}

// Accepts whatever it is given, so for a plain check point the matching type alone passes the
// check. The classes below bring stricter versions with the same parameters.
bool CDefaultTriggerCheckPoint::Check(const GuideEntry&, uint32_t, uint32_t, uint32_t, const char*)
{
    return true;
}

// Zero stands for a missing guide or index as well as for a stored zero; callers that must tell
// them apart test the guide first, as the checks below do.
int32_t CDefaultTriggerCheckPoint::GetCheckParamA(const GuideTemplate* guide, uint32_t index)
{
    CheckParams params{};
    return GetCheckParams(guide, index, params) ? params.a : 0;
}

const char* CDefaultTriggerCheckPoint::GetCheckParamB(const GuideTemplate* guide, uint32_t index)
{
    CheckParams params{};
    return GetCheckParams(guide, index, params) ? params.b : "";
}

const GuideTemplate* CDefaultTriggerCheckPoint::FindTemplate(const GuideEntry& entry)
{
    return g_pDataTemplate ? g_pDataTemplate->GetGuideTemplate(entry.nGuideId) : nullptr;
}

bool CEquipTriggerCheckPoint::Check(const GuideEntry& entry, uint32_t index, uint32_t p1, uint32_t, const char*)
{
    const GuideTemplate* guide = FindTemplate(entry);
    if (!guide || p1 == 0)
        return false;
    // No test of g_pDataTemplate is needed: FindTemplate gives a guide only when it is set.
    const ItemTemplate* item = g_pDataTemplate->GetItemTemplate(p1);
    return item && item->iEquipSlot == GetCheckParamA(guide, index);
}

// Both parts must agree: p1 with the number and the text with the table's text, letter for letter
// and case included.
bool CGuiTriggerCheckPoint::Check(const GuideEntry& entry, uint32_t index, uint32_t p1, uint32_t, const char* text)
{
    const GuideTemplate* guide = FindTemplate(entry);
    if (!guide || !text || int32_t(p1) != GetCheckParamA(guide, index))
        return false;
    return CheckTextB(guide, index) == text;
}

// The table's text is a comma-separated list of keys, and one match is enough. With "W,A,S,D", a
// p1 of 'w' is folded to 'W' and matches the first item.
bool CWasdTriggerCheckPoint::Check(const GuideEntry& entry, uint32_t index, uint32_t p1, uint32_t, const char*)
{
    const GuideTemplate* guide = FindTemplate(entry);
    if (!guide)
        return false;
    const char16_t key = UpperCase(char16_t(p1));
    if (key == 0)
        return false;
    std::vector<std::string> keys;
    SplitByChar(CheckTextB(guide, index), keys, ',');
    for (const std::string& item : keys) {
        std::u16string wide;
        MultiByteToWide(item.c_str(), wide, false);
        // Just the first character of an item counts, in either case; an item that converts to
        // nothing is skipped.
        if (!wide.empty() && UpperCase(wide[0]) == key)
            return true;
    }
    return false;
}

bool CMouseTriggerCheckPoint::Check(const GuideEntry& entry, uint32_t index, uint32_t p1, uint32_t, const char*)
{
    const GuideTemplate* guide = FindTemplate(entry);
    return guide && int32_t(p1) == GetCheckParamA(guide, index);
}

// Looks at none of the event's values: an event of the right type passes as long as the guide has
// a template.
bool CIconTriggerCheckPoint::Check(const GuideEntry& entry, uint32_t, uint32_t, uint32_t, const char*)
{
    return FindTemplate(entry) != nullptr;
}
