#include "engine/reader.h"

namespace mrv {

// A numeric expression. For now a single number term; operators and
// precedence follow with the expression reader.
int32_t ReadNumberExpr(Engine& e) { return ReadNumberTerm(e); }

}  // namespace mrv
