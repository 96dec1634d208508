/*
 * Hands the arguments to psToZRNoxPSMain and returns its result.
 */
#include "filter/FilterMain.h"

int main(int argc, char** argv) { return psToZRNoxPSMain(argc, argv); }
