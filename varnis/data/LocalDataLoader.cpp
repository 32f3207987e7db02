#include "LocalDataLoader.h"

#include "CxdsArena.h"
#include "DataRecordLayouts.h"
#include "LocalDataDefinition.h"
#include "kyvwin.h"
#include "xds.h"

namespace {

struct LoaderState {
    std::vector<ILocalData*> pending;
    CxdsArena permanent;
    CxdsArena temporary;
};

LoaderState* g_pLoader = nullptr;

LoaderState* State()
{
    if (!g_pLoader)
        ResetLocalDataLoader();
    return g_pLoader;
}

// Valid files end every text field with a zero; a field that lacks it is cut
// by its last byte, so that every later read of it stops inside the field.
// The data is the loader's own copy in the permanent arena.
void TerminateTextFields(uint16_t id, const void* data, uint32_t size)
{
    const DataRecordLayout* layout = FindDataRecordLayout(id);
    if (!layout || !data || layout->nEntrySize == 0)
        return;
    uint8_t* entry = static_cast<uint8_t*>(const_cast<void*>(data));
    for (uint32_t n = size / layout->nEntrySize; n > 0; --n, entry += layout->nEntrySize) {
        for (uint32_t f = 0; f < layout->nFieldCount; ++f) {
            const DataRecordField& field = layout->pFields[f];
            if (field.eType == DataFieldType::Char && field.nCount > 1)
                entry[field.nOffset + field.nCount - 1] = 0;
        }
    }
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
    return GetLocalDataArena(temporary != 0)->Alloc(n);
}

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
            TerminateTextFields(id, data, size);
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
    size_t length = 0;
    const uint8_t* definition = GetLocalDataDefinition(&length);
    if (definition) {
        if (CxdsStream* stream = xdsOpen(file, "LocalDatas", definition, length, 'r')) {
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
