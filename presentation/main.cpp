/*
 * Passes the command line on and returns PresentationMain's exit status.
 */
#include "presentation/presentation_main.h"

int main(int argc, char** argv) { return presentation::PresentationMain(argc, argv); }
