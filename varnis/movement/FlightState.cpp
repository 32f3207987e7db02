// The client's flight display.
#include "FlightState.h"

#include <cstdint>

#include "ClientNotify.h"
#include "InlMsg.h"

namespace {
// Sends the client two messages that switch its flight display off, without testing whether it was
// flying, so repeated calls send them again.
constexpr uint32_t kGroupViewRange = 264;
constexpr uint8_t kViewRangeRevert = 1;
constexpr uint32_t kFlyStateKind = 2048;
} // namespace

void ResetFlightState()
{
    CClientMessage(kGroupViewRange).Bits(kViewRangeRevert, 8).U32(0).Send();
    CClientNotify(INLMSG_FLYSTATE).U32(kFlyStateKind).Bits(0, 1).Send();
}
