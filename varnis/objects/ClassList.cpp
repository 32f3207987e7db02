// The class list and ObjectDLLSetup: every class registers at module load by
// going to the head of the list; the engine asks for the list as an array.
#include <cstdlib>
#include <vector>

#include "iltcommon.h"
#include "iltserver.h"
#include "ModuleBinding.h"
#include "VarnisExport.h"
#include "objects/ClassCatalogue.h"
#include "objects/ObjectClassLink.h"

ILTServer* g_pObjServer = nullptr;
ILTCommon* g_pObjCommon = nullptr;

namespace {

struct ClassUnitState {
    CAPIHolder<ILTServer> m_Server{"ILTServer.Default", &g_pObjServer, 404};
    CAPIHolder<ILTCommon> m_Common{"ILTCommon.Server", &g_pObjCommon, 4};
    ClassListNode m_Nodes[kKyvClassCount] = {};
};

ClassUnitState* g_pClassUnit = nullptr;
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

void KyvObjectClassesLoad()
{
    if (g_pClassUnit)
        return;
    g_pClassUnit = new ClassUnitState();
    for (int32_t index = 0; index < kKyvClassCount; ++index) {
        KyvFillClassDefaults(index);
        g_pClassUnit->m_Nodes[index].m_pClass = &g_KyvClassDefs[index];
        KyvRegisterClass(&g_pClassUnit->m_Nodes[index]);
    }
}

void KyvObjectClassesUnload()
{
    KyvClearClassList();
    delete g_pClassUnit;
    g_pClassUnit = nullptr;
}

VARNIS_EXPORT ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value)
{
    if (value)
        *value = 1;
    g_pObjServer = server;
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
