#include "driver/program_entry.h"

int main(int argc, char** argv) { return zelvane::driver::RunOnThisSystem(argc, argv); }
