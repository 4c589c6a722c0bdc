// A small program of the host's own: moving bands in mode 13h until a key,
// exit code 7. CI runs it in a window to check the whole front end.
#include "host/main/program_main.h"
#include "host/testing/test_programs.h"

int main(int argc, char** argv) {
    return host::ProgramMain(argc, argv, host::DescribeProgram("hostcheck", host::test_programs::kRetraceBands));
}
