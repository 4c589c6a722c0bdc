#include "endpic/description.h"

#include "endpic/end_screen.h"

namespace endpic {

host::ProgramDescription Description() { return host::DescribeProgram("endpic", {"ENDPIC", &Run}); }

}  // namespace endpic
