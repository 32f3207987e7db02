// The spec base, the data object list and the creation of the spec set.
#include "DataObject.h"

#include <algorithm>
#include <new>

#include "GameStatusManage.h"
#include "SpecDispatcher.h"
#include "SpecClasses.h"
#include "SpecPointers.h"

#define KYV_SPEC(type, pointer) type* pointer = nullptr;
#define KYV_SPEC_INTERNAL(type, pointer) type* pointer = nullptr;
#include "SpecList.inc"
#undef KYV_SPEC
#undef KYV_SPEC_INTERNAL

namespace {

std::vector<CDataObject*>& DataObjectList()
{
    static std::vector<CDataObject*> list;
    return list;
}

} // namespace

CDataObject::CDataObject()
{
    DataObjectList().push_back(this);
}

CDataObject::~CDataObject()
{
    auto& list = DataObjectList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    ForgetDataObjectRoutes(this);
}

int CDataObject::OnRawPacket(uint32_t, CPacketBuffer*)
{
    return 0;
}

void CDataObject::Reset() {}

void CDataObject::Clear() {}

int CDataObject::OnPacket(uint32_t, CPacketBuffer*)
{
    return 0;
}

void CDataObject::RegisterRoutes(std::span<const SpecRoute> routes)
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    for (const SpecRoute& route : routes) {
        switch (route.kind) {
        case SpecRoute::kRequest:
            dispatcher->RegisterRequestHandler(route.eventId, this);
            break;
        case SpecRoute::kPacket:
            dispatcher->RegisterPacketHandler(route.messageId, route.eventId, this);
            break;
        case SpecRoute::kRawPacket:
            dispatcher->RegisterRawPacketHandler(route.messageId, this);
            break;
        }
    }
}

int CDataObject::RouteRequest(std::span<const SpecRoute> routes, uint32_t eventId, IMessageReader* reader)
{
    for (const SpecRoute& route : routes)
        if (route.kind == SpecRoute::kRequest && route.eventId == eventId)
            return (this->*route.onRequest)(reader);
    return 0;
}

int CDataObject::RoutePacket(std::span<const SpecRoute> routes, uint32_t eventId, CPacketBuffer* buffer)
{
    for (const SpecRoute& route : routes)
        if (route.kind == SpecRoute::kPacket && route.eventId == eventId)
            return (this->*route.onPacket)(buffer);
    return 0;
}

int CDataObject::RouteRawPacket(std::span<const SpecRoute> routes, uint32_t messageId, CPacketBuffer* buffer)
{
    for (const SpecRoute& route : routes)
        if (route.kind == SpecRoute::kRawPacket && route.messageId == messageId)
            return (this->*route.onPacket)(buffer);
    return 0;
}

const std::vector<CDataObject*>& GetDataObjectList()
{
    return DataObjectList();
}

void CreateDataObjects()
{
    // A spec that cannot be allocated leaves its pointer null; the rest are
    // made all the same.
#define KYV_SPEC(type, pointer) pointer = new (std::nothrow) type();
#define KYV_SPEC_INTERNAL(type, pointer) KYV_SPEC(type, pointer)
#include "SpecList.inc"
#undef KYV_SPEC
#undef KYV_SPEC_INTERNAL
}

void DestroyDataObjects()
{
    delete g_pGameStatusSpec;
    g_pGameStatusSpec = nullptr;
    // Creation order, not reverse: each pointer is cleared as soon as it is
    // read, so a spec's destructor never sees one already freed.
#define KYV_SPEC(type, pointer)          \
    if (type* spec = pointer) {          \
        pointer = nullptr;               \
        delete static_cast<CDataObject*>(spec); \
    }
#define KYV_SPEC_INTERNAL(type, pointer) KYV_SPEC(type, pointer)
#include "SpecList.inc"
#undef KYV_SPEC
#undef KYV_SPEC_INTERNAL
}

void ReleaseAllDataObjects()
{
    // By index: the list is read afresh at each step.
    const auto& list = DataObjectList();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Reset();
}
