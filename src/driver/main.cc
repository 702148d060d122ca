/*
 * Hands the arguments to StartOnLinux, whose result becomes the exit status.
 */
#include "driver/program_entry.h"

int main(int argc, char** argv) { return zelvane::driver::StartOnLinux(argc, argv); }
