// The filter's entry: one job from the CUPS filter arguments to standard output.
#pragma once

int psToZRNoxPSMain(int argc, char** argv);

