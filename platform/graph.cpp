#include "platform/graph.h"

namespace graph {
namespace internal {
void ResetState() {}
}  // namespace internal
}  // namespace graph
