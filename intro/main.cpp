#include "programs/registry.h"

int main(int argc, char** argv) { return programs::Main(argc, argv, "intro"); }
