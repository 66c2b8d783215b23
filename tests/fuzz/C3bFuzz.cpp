// Binary model files: every section read of every version stays inside the data, and every
// stored index stays inside its mesh.

#include "ModelFileFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    modelfuzz::readModel(data, size, ".c3b");
    return 0;
}
