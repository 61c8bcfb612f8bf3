/*
 * Wraps a parsed script and a headless display in a session that the caller owns.
 */
#include "hosts/headless_host.h"

namespace hosts {

std::unique_ptr<FrontEnd> MakeHeadlessFrontEnd(KeyScript script) {
  return std::make_unique<Session>(std::make_unique<HeadlessDisplay>(), std::move(script),
                                   "headless");
}

}  // namespace hosts
