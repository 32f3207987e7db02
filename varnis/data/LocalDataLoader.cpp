#include "LocalDataLoader.h"

#include "CxdsArena.h"
#include "DataRecordLayouts.h"
#include "LocalDataDefinition.h"
#include "kyvwin.h"
#include "xds.h"

#include <vector>

namespace {

struct LoaderState {
    std::vector<ILocalData*> pending;
    CxdsArena permanent;
    CxdsArena temporary;
    // The built-in definition, parsed on the first load and shared by every
    // table file after it; what it allocates stays in the permanent arena.
    CxdsStream* definition = nullptr;
    bool preparing = false;

    LoaderState() = default;
    LoaderState(const LoaderState&) = delete;
    LoaderState& operator=(const LoaderState&) = delete;
    ~LoaderState() { xdsClose(definition); }
};

LoaderState* g_pLoader = nullptr;

LoaderState* State()
{
    if (!g_pLoader)
        ResetLocalDataLoader();
    return g_pLoader;
}

// Per record layout, the offset of the last byte of each text field.
const std::vector<std::vector<uint32_t>>& TextFieldEnds()
{
    static const std::vector<std::vector<uint32_t>> ends = [] {
        std::vector<std::vector<uint32_t>> all(kDataRecordLayoutCount);
        for (int i = 0; i < kDataRecordLayoutCount; ++i) {
            const DataRecordLayout& layout = g_DataRecordLayouts[i];
            for (uint32_t f = 0; f < layout.nFieldCount; ++f) {
                const DataRecordField& field = layout.pFields[f];
                if (field.eType == DataFieldType::Char && field.nCount > 1)
                    all[size_t(i)].push_back(field.nOffset + field.nCount - 1);
            }
        }
        return all;
    }();
    return ends;
}

// Valid files end every text field with a zero; a field that lacks it is cut
// by its last byte, so that every later read of it stops inside the field.
// Done on the loader's own copy as the element is read: entries that arrived
// whole with bytes [from, to). (The XML form ends every text it converts.)
void TerminateTextFields(uint16_t id, uint8_t* data, uint32_t from, uint32_t to)
{
    const DataRecordLayout* layout = FindDataRecordLayout(id);
    if (!layout || layout->nEntrySize == 0)
        return;
    const std::vector<uint32_t>& ends = TextFieldEnds()[size_t(layout - g_DataRecordLayouts)];
    if (ends.empty())
        return;
    const uint32_t size = layout->nEntrySize;
    uint8_t* entry = data + size_t(from / size) * size;
    for (uint32_t n = to / size - from / size; n > 0; --n, entry += size)
        for (uint32_t end : ends)
            entry[end] = 0;
}

} // namespace

void ResetLocalDataLoader()
{
    delete g_pLoader;
    g_pLoader = new LoaderState;
}

void FreeLocalDataLoader()
{
    delete g_pLoader;
    g_pLoader = nullptr;
}

std::vector<ILocalData*>* GetPendingLocalDataList()
{
    return &State()->pending;
}

CxdsArena* GetLocalDataArena(bool temporary)
{
    return temporary ? &State()->temporary : &State()->permanent;
}

void* xdsAlloc(uint32_t n, int temporary)
{
    LoaderState* state = State();
    return GetLocalDataArena(temporary != 0 && !state->preparing)->Alloc(n);
}

namespace {

const CxdsStream* SharedDefinition()
{
    LoaderState* state = State();
    if (!state->definition) {
        size_t length = 0;
        const uint8_t* definition = GetLocalDataDefinition(&length);
        state->preparing = true;
        state->definition = xdsParseDefinition(definition, length);
        state->preparing = false;
    }
    return state->definition;
}

} // namespace

void RegisterPendingLocalData(ILocalData* table)
{
    GetPendingLocalDataList()->push_back(table);
}

void DispatchLocalDataRecord(uint16_t id, const void* data, uint32_t size)
{
    std::vector<ILocalData*>& pending = *GetPendingLocalDataList();
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        ILocalData* table = *it;
        if (table->GetRecordId() == id) {
            pending.erase(it);
            table->OnRecord(id, data, size);
            return;
        }
    }
}

void OnLocalDataStreamRecord(uint16_t id, const void* data, uint32_t size)
{
    if (id == XDS_CODE_END || id == XDS_CODE_COMMENT || id == XDS_FIRST_DEFINED_ID)
        return;
    DispatchLocalDataRecord(id, data, size);
}

void LoadLocalDataFile(const char* path, ILocalData* table)
{
    if (!path)
        return;
    FILE* file = KyvOpenFile(path, "rb");
    if (!file)
        return;
    if (!table) {
        std::fclose(file);
        return;
    }
    RegisterPendingLocalData(table);
    if (const CxdsStream* definition = SharedDefinition()) {
        if (CxdsStream* stream = xdsOpenShared(file, "LocalDatas", definition, 'r')) {
            xdsSetElementFilter(stream, &TerminateTextFields);
            while (xdsReadRecord(stream)) {
            }
            xdsClose(stream);
        }
    }
    std::fclose(file);
    GetLocalDataArena(true)->Reset();
}

const uint8_t* GetLocalDataDefinition(size_t* length)
{
    if (length)
        *length = g_LocalDataDefinitionSize;
    return g_LocalDataDefinition;
}
