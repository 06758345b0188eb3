#pragma once
// What the rifle asks of every animal it can kill: a death operation given the taken hit, the
// Dead flag it sets right after, a delayed Cameraa() by name, and the sex that picks the death
// sound. Patrol, Patrol1 and MoveBetweenPoints each offer these under these names; their death
// operations are virtual so tests can stand in small animals of their own.
#include "platform/physics.h"
