// A step-by-step form of the reverse mapping run, kept only for tests: plain
// ordered lists, linear membership tests, one working list per step. Tests run
// it beside GenerateReverseMapping on copies of the same small server and
// compare every file written, byte for byte.
//
// It treats the records the generator does not use (no owner, no network of
// three octets, nothing after the last dot, a path character in the network,
// an empty name-server target) and the local zone (exactly
// 0.0.127.IN-ADDR.ARPA) the same way as the generator.
#pragma once

#include "core/workspace.h"

namespace vardolin::testing {

bool ReferenceReverseMapping(Workspace& ws);

}  // namespace vardolin::testing
