/*
 * Turns the sections of a sound attribute file into two parallel arrays, play settings and
 * weighted file lists, plus a map from section name to index. One index addresses the same sound
 * in both arrays. Init does all the parsing and then empties the parser, so later queries read
 * only the arrays. A caller finds the index by name, then asks for the settings or for a file
 * picked at random by weight.
 */
#include "SoundButeMgr.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "KyvText.h"

CSoundButeMgr* g_pSoundButeMgr = nullptr;

namespace {

// Longer text is cut to 63 characters plus the terminator.
void CopyName(char (&out)[64], const char* text)
{
    const size_t n = std::min(std::strlen(text), sizeof(out) - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

} // namespace

// The pointer is cleared only if it is still ours, since another manager may have run Init later.
CSoundButeMgr::~CSoundButeMgr()
{
    if (g_pSoundButeMgr == this)
        g_pSoundButeMgr = nullptr;
}

bool CSoundButeMgr::Init(const char* fileName)
{
    // Set before parsing, so it also points here after a failed load, with no records to find.
    g_pSoundButeMgr = this;
    // A manager loaded again starts from nothing.
    m_nameMap.Clear();
    m_pRecords.reset();
    m_pFileLists.reset();
    m_nNumRecords = 0;
    Term();
    if (!fileName || !Parse(fileName))
        return false;

    // The tags are gathered first because the arrays need their number. These pointers are used
    // until the records are filled, so the parser must not be emptied earlier.
    std::vector<const char*> sections;
    m_buteMgr.GetTags(
        [](const char* tag, void* user) {
            static_cast<std::vector<const char*>*>(user)->push_back(tag);
            return true;
        },
        &sections);

    const size_t count = sections.size();
    m_pRecords.reset(new (std::nothrow) SoundRecord[count]);
    m_pFileLists.reset(new (std::nothrow) SoundFileList[count]);
    // The count rises above 0 only when both arrays exist, because the getters check the index
    // against the count alone.
    if (m_pRecords && m_pFileLists) {
        m_nNumRecords = static_cast<int32_t>(count);
        for (size_t i = 0; i < count; ++i) {
            FillRecord(sections[i], m_pRecords[i], m_pFileLists[i]);
            m_nameMap.Insert(m_pFileLists[i].m_szName, static_cast<int32_t>(i));
        }
    }
    // The records are all that is kept of the file.
    m_buteMgr.Term();
    return true;
}

void CSoundButeMgr::FillRecord(const char* section, SoundRecord& record, SoundFileList& files)
{
    CopyName(files.m_szName, section);

    // The root of the "Parent" chain; a chain that loops is followed no
    // further than a lookup would be.
    CButeString root(GetString(section, "Parent", ""));
    for (int depth = 0; depth < kMaxRecursion; ++depth) {
        const char* parent = GetString(root.c_str(), "Parent", "");
        // For A with parent B and B with parent C, root goes from B to C and stops there. A
        // section with no parent gets an empty root name.
        if (!*parent)
            break;
        root = parent;
    }
    CopyName(files.m_szRootName, root.c_str());

    float total = 0.0f;
    CButeString key;
    // Reads Path0, Path1 and so on until a number is missing in the section and its parents. An
    // empty path is skipped but does not end the list.
    for (int n = 0;; ++n) {
        key.Format("%s%d", "Path", n);
        const char* path = GetString(section, key.c_str(), "");
        // WasFound speaks of the latest lookup, so it has to be read before the Weight lookup
        // replaces it.
        if (!WasFound())
            break;
        if (!*path)
            continue;
        files.m_Files.emplace_back(path);
        key.Format("%s%d", "Weight", n);
        const float weight = static_cast<float>(GetFloat(section, key.c_str(), 1.0));
        files.m_Weights.push_back(weight);
        total += weight;
    }
    files.m_nNumFiles = static_cast<uint32_t>(files.m_Files.size());
    // Turns the weights into running shares of the total: weights 1 and 3 become 0.25 and 1.0, the
    // form GetRandomSoundFile compares against.
    float running = 0.0f;
    for (float& weight : files.m_Weights) {
        running += weight / total;
        weight = running;
    }

    record.m_fInnerRadius = static_cast<float>(GetFloat(section, "InnerRadius", 0.0));
    record.m_fOuterRadius = static_cast<float>(GetFloat(section, "OuterRadius", 0.0));
    record.m_fPlayChance = static_cast<float>(GetFloat(section, "PlayChance", 0.0));
    record.m_fPitch = static_cast<float>(GetFloat(section, "Pitch", 0.0));
    record.m_fMinDelay = static_cast<float>(GetFloat(section, "MinDelay", 0.0));
    record.m_fMaxDelay = static_cast<float>(GetFloat(section, "MaxDelay", 0.0));
    record.m_nVolume = static_cast<uint8_t>(GetInt(section, "Volume", 0));
    record.m_nPriority = GetInt(section, "Priority", 0);
    record.m_nLipSync = GetInt(section, "LipSync", 0);

    uint32_t flags = 0;
    // The key is inverted: a sound is positional unless PlaysoundLocal is set, so a missing key
    // means positional.
    if (GetInt(section, "PlaysoundLocal", 0) == 0)
        flags |= SOUNDFLAG_POSITIONAL;
    if (GetInt(section, "PlayClientLocal", 0) != 0)
        flags |= SOUNDFLAG_CLIENT_LOCAL;
    if (GetInt(section, "LoopSound", 0) != 0)
        flags |= SOUNDFLAG_LOOP;
    if (GetInt(section, "AllowReverb", 0) != 0)
        flags |= SOUNDFLAG_REVERB;
    if (GetInt(section, "PlayOnce", 0) != 0)
        flags |= SOUNDFLAG_PLAY_ONCE;
    // Only the neutral values, volume 100 and pitch 1.0, leave the control flags off.
    if (record.m_nVolume != 100)
        flags |= SOUNDFLAG_CTRL_VOLUME;
    if (record.m_fPitch != 1.0f)
        flags |= SOUNDFLAG_CTRL_PITCH;
    record.m_dwPlayFlags = flags;
}

int32_t CSoundButeMgr::FindSoundRecord(const char* name) const
{
    const int32_t* found = m_nameMap.Find(name);
    return found ? *found : -1;
}

// The range check turns the -1 of a failed FindSoundRecord into null, so callers can pass that
// index straight on.
const SoundRecord* CSoundButeMgr::GetSoundRecord(int32_t record) const
{
    return record >= 0 && record < m_nNumRecords ? &m_pRecords[record] : nullptr;
}

const SoundFileList* CSoundButeMgr::GetFileList(int32_t record) const
{
    return record >= 0 && record < m_nNumRecords ? &m_pFileLists[record] : nullptr;
}

// Returns the first file whose running share reaches the random number: with shares 0.25 and 1.0,
// a draw of 0.6 picks the second. An unknown record or an empty list gives "".
const char* CSoundButeMgr::GetRandomSoundFile(int32_t record) const
{
    const SoundFileList* files = GetFileList(record);
    if (!files || files->m_Files.empty())
        return "";
    if (files->m_Files.size() == 1)
        return files->m_Files[0].c_str();
    const float r = RandomReal(0.0f, 1.0f);
    for (size_t i = 0; i < files->m_Files.size(); ++i)
        if (files->m_Weights[i] >= r)
            return files->m_Files[i].c_str();
    // Rounding can leave the last share just under 1, so a draw above it falls to the last file.
    return files->m_Files.back().c_str();
}
