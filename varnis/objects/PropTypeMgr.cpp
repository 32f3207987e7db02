/*
 * Loads numbered prop-type sections from an attribute file and answers look-ups by name or index.
 * One manager at a time is registered in a global pointer: Init sets it and the destructor clears
 * it. The editor plug-ins use the registered manager if there is one, otherwise they build their
 * own, and from it fill name lists and preview file names. The property plug-in wraps the manager
 * plug-in, adding a filter on the property name and a sort.
 */
#include "PropTypeMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KyvNarrowText.h"
#include "ltserverobj.h"

// Does not own the manager. The object behind it has to be kept alive by whoever created it.
CPropTypeMgr* g_pPropTypeMgr = nullptr;

namespace {

// Copies at most size - 1 characters and always terminates: "props" into 4 bytes becomes "pro".
// The size must be at least 1, since size - 1 would wrap at 0.
void CopyText(char* target, size_t size, const char* text)
{
    const size_t length = strnlen(text, size - 1);
    std::memcpy(target, text, length);
    target[length] = '\0';
}

LTVector ToVector(const ButeVector& v)
{
    return LTVector(float(v.x), float(v.y), float(v.z));
}

} // namespace

// --- PropTypeInfo --------------------------------------------------------------------------

void PropTypeInfo::ApplyFiles(ObjectCreateStruct& record) const
{
    CopyText(record.m_Filename, kCreateNameLength, m_Filename.c_str());
    m_Skins.CopyTo(0, &record.m_SkinNames[0][0], kCreateSkinCount, kCreateNameLength);
    m_RenderStyles.CopyTo(0, &record.m_RenderStyleNames[0][0], kCreateRenderStyleCount, kCreateNameLength);
    // Tested after the copy, so it sees what the record will really use as its first render style.
    if (!record.m_RenderStyleNames[0][0])
        CopyText(record.m_RenderStyleNames[0], kCreateNameLength, "rs\\default.ltb");
}

// --- CPropTypeMgr ----------------------------------------------------------------------------

CPropTypeMgr::~CPropTypeMgr()
{
    // A manager that Init refused is not the registered one, and its end must not unregister the
    // other.
    if (g_pPropTypeMgr == this)
        g_pPropTypeMgr = nullptr;
}

int CPropTypeMgr::Init(const char* fileName)
{
    // The tests stop at the first that fails, so the file is not parsed when a manager is
    // registered already.
    if (g_pPropTypeMgr || !fileName || !Parse(fileName))
        return 0;
    g_pPropTypeMgr = this;
    m_Types.clear();
    // Sections must be numbered from 0 without a gap: with PropType0, PropType1 and PropType3 the
    // list ends after two types.
    for (int32_t index = 0;; ++index) {
        char section[32];
        std::snprintf(section, sizeof(section), "%s%d", "PropType", index);
        if (!m_buteMgr.Exist(section))
            break;
        auto info = std::make_unique<PropTypeInfo>();
        // Types are appended in section order, so this number is also the position GetTypeByIndex
        // expects.
        info->m_nIndex = index;
        if (!ReadType(section, *info))
            return 0;
        m_Types.push_back(std::move(info));
    }
    return 1;
}

bool CPropTypeMgr::ReadType(const char* section, PropTypeInfo& info)
{
    // One buffer serves both texts, which works because each is copied into its string before the
    // next read. It holds 99 characters and the terminator.
    char text[PropTypeInfo::kMaxText + 1];
    m_buteMgr.GetString(section, "Type", "", text, sizeof(text));
    info.m_TypeName = text;
    m_buteMgr.GetString(section, "Filename", "", text, sizeof(text));
    info.m_Filename = text;
    info.m_Skins.Load(m_buteMgr, section, "Skin");
    info.m_RenderStyles.Load(m_buteMgr, section, "RenderStyle");
    // A missing key of these is logged and read as the parser's no-value.
    info.m_vScale = ToVector(m_buteMgr.GetVector(section, "Scale"));
    info.m_vColor = ToVector(m_buteMgr.GetVector(section, "ObjectColor"));
    info.m_fAlpha = float(m_buteMgr.GetDouble(section, "Alpha"));
    info.m_bVisible = m_buteMgr.GetInt(section, "Visible");
    info.m_bSolid = m_buteMgr.GetInt(section, "Solid");
    info.m_bGravity = m_buteMgr.GetInt(section, "Gravity");
    info.m_bShadow = m_buteMgr.GetInt(section, "Shadow");
    info.m_bMoveToFloor = m_buteMgr.GetInt(section, "MoveToFloor");
    // These two pass a default of 0, unlike the keys above.
    info.m_bAdditive = m_buteMgr.GetInt(section, "Additive", 0);
    info.m_bMultiply = m_buteMgr.GetInt(section, "Multiply", 0);
    return true;
}

PropTypeInfo* CPropTypeMgr::FindType(const char* name)
{
    if (!name)
        return nullptr;
    // Types without a name are skipped, so an empty search name finds nothing. With duplicate
    // names the lower section number wins.
    for (const auto& info : m_Types)
        if (!info->m_TypeName.empty() && CompareNoCase(info->m_TypeName.c_str(), name) == 0)
            return info.get();
    return nullptr;
}

PropTypeInfo* CPropTypeMgr::GetTypeByIndex(int32_t index)
{
    // The test for a negative index comes before the conversion to size_t, which would turn it
    // into a huge number.
    return index >= 0 && index < int32_t(m_Types.size()) ? m_Types[size_t(index)].get() : nullptr;
}

// --- plug-ins --------------------------------------------------------------------------------

CPropTypeMgr* CPropTypeMgrPlugin::Manager(const char* resourceFolder)
{
    if (g_pPropTypeMgr)
        return g_pPropTypeMgr;
    // The file is tried once per plug-in. If Init fails, the unregistered manager is kept, and
    // later calls skip the reading and end in the null result below.
    if (!m_pOwnManager) {
        m_pOwnManager = std::make_unique<CPropTypeMgr>();
        char file[512];
        std::snprintf(file, sizeof(file), "%s\\%s", resourceFolder ? resourceFolder : "", "Attributes\\PropTypes.txt");
        if (!m_pOwnManager->Init(file))
            return nullptr;
    }
    return g_pPropTypeMgr == m_pOwnManager.get() ? m_pOwnManager.get() : nullptr;
}

LTRESULT CPropTypeMgrPlugin::GetPropertyStrings(const char* resourceFolder, const char*, char** strings,
                                                uint32_t* count, uint32_t maxCount, uint32_t maxLength)
{
    if (!strings || !count)
        return LT_UNSUPPORTED;
    CPropTypeMgr* manager = Manager(resourceFolder);
    for (int32_t i = 0; manager && i < manager->GetNumTypes(); ++i) {
        const std::string& name = manager->GetTypeByIndex(i)->m_TypeName;
        // The limit on length leaves room for the terminator. The last slot stays unused: with
        // maxCount 4 and three names present, 3 + 1 >= 4 skips the next. A name that is too long
        // is passed over and the loop goes on.
        if (name.empty() || name.size() >= maxLength || *count + 1 >= maxCount)
            continue;
        std::memcpy(strings[*count], name.c_str(), name.size() + 1);
        ++*count;
    }
    return LT_OK;
}

LTRESULT CPropTypeMgrPlugin::GetPreviewModel(const char* resourceFolder, const char* propertyValue, char* fileName,
                                             int32_t length, LTVector*)
{
    if (!fileName || length <= 0)
        return LT_UNSUPPORTED;
    CPropTypeMgr* manager = Manager(resourceFolder);
    const PropTypeInfo* info = manager ? manager->FindType(propertyValue) : nullptr;
    if (!info || info->m_Filename.empty())
        return LT_UNSUPPORTED;
    // The preview is the model's compressed form: the last letter becomes
    // 'c' (".ltb" -> ".ltc").
    CopyText(fileName, size_t(length), info->m_Filename.c_str());
    const size_t used = std::strlen(fileName);
    if (used > 0)
        fileName[used - 1] = 'c';
    return LT_OK;
}

LTRESULT CPropTypePlugin::GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                             uint32_t* count, uint32_t maxCount, uint32_t maxLength)
{
    // Other properties get LT_OK with the list untouched; a failure of the inner plug-in is
    // likewise reported as LT_OK.
    if (!propertyName || CompareNoCase(propertyName, "Type") != 0)
        return LT_OK;
    if (m_Types.GetPropertyStrings(resourceFolder, propertyName, strings, count, maxCount, maxLength) != LT_OK)
        return LT_OK;
    // The names are copied out before sorting, since writing back into the caller's buffers would
    // otherwise overwrite names still needed. The sort covers all *count entries, including those
    // present before the call.
    std::vector<std::string> names(strings, strings + *count);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareNoCase(a.c_str(), b.c_str()) < 0; });
    for (uint32_t i = 0; i < *count; ++i)
        std::memcpy(strings[i], names[i].c_str(), names[i].size() + 1);
    return LT_OK;
}

LTRESULT CPropTypePlugin::GetPreviewModel(const char* resourceFolder, const char* propertyValue, char* fileName,
                                          int32_t length, LTVector* dims)
{
    return m_Types.GetPreviewModel(resourceFolder, propertyValue, fileName, length, dims) == LT_OK ? LT_OK
                                                                                                  : LT_UNSUPPORTED;
}
