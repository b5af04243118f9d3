// halmulti_main.cpp - the multi-instrument controller program.
#include "Entry.h"

int main(int argc, char **argv) { return halmulti::HalmultiMain(argc, argv); }
