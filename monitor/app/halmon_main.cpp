// halmon_main.cpp - the spectrum monitor program.
#include "Entry.h"

int main(int argc, char **argv) { return halmon::HalmonMain(argc, argv); }
