#include <cstdio>

#include "filter/FilterMain.h"

int main(int argc, char** argv) {
    static char outputBuffer[1 << 17];
    setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    return psToZRNoxPSMain(argc, argv);
}
