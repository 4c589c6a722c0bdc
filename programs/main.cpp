#include "host/main/program_main.h"
#include "programs/registry.h"

namespace programs {

int Main(int argc, char** argv, std::string_view name) { return host::ProgramMain(argc, argv, Find(name), All()); }

}  // namespace programs
