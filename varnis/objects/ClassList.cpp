// The class list and ObjectDLLSetup: every class registers at module load by
// going to the head of the list; the engine asks for the list as an array.
#include <cstdlib>
#include <vector>

#include "iltcommon.h"
#include "iltserver.h"
#include "ModuleBinding.h"
#include "VarnisExport.h"
#include "ClassCatalogue.h"
#include "EngineInterfaces.h"

namespace {

ClassListNode g_ClassNodes[kKyvClassCount] = {};
ClassListNode* g_pClassListHead = nullptr;
// Every array handed out; the engine keeps them until the module unloads.
std::vector<ClassDef**>* g_pSetupArrays = nullptr;

} // namespace

void KyvRegisterClass(ClassListNode* node)
{
    if (!node)
        return;
    node->m_pNext = g_pClassListHead;
    g_pClassListHead = node;
}

void KyvRegisterClasses(int32_t first, int32_t end)
{
    for (int32_t index = first; index < end && index < kKyvClassCount; ++index) {
        KyvFillClassDefaults(index);
        g_ClassNodes[index].m_pClass = &g_KyvClassDefs[index];
        KyvRegisterClass(&g_ClassNodes[index]);
    }
}

void KyvClearClassList()
{
    g_pClassListHead = nullptr;
    if (g_pSetupArrays) {
        for (ClassDef** array : *g_pSetupArrays)
            std::free(array);
        delete g_pSetupArrays;
        g_pSetupArrays = nullptr;
    }
}

VARNIS_EXPORT ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value)
{
    if (value)
        *value = 1;
    g_pLTServer = server;
    int32_t total = 0;
    for (ClassListNode* node = g_pClassListHead; node; node = node->m_pNext)
        ++total;
    // At least one byte, so that an empty list still gives an array.
    auto** array = static_cast<ClassDef**>(std::malloc(sizeof(ClassDef*) * (total > 0 ? total : 1)));
    if (!array) {
        if (count)
            *count = 0;
        return nullptr;
    }
    int32_t index = 0;
    for (ClassListNode* node = g_pClassListHead; node; node = node->m_pNext)
        array[index++] = node->m_pClass;
    if (!g_pSetupArrays)
        g_pSetupArrays = new std::vector<ClassDef**>();
    g_pSetupArrays->push_back(array);
    if (count)
        *count = total;
    return array;
}
