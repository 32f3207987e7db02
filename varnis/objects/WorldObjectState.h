// What the world objects keep for the whole module: the height maps, the
// deferred-creation manager and the registered world properties. Released
// when the module unloads, so that a module loaded again starts afresh.
#pragma once

void ReleaseWorldObjectState();
