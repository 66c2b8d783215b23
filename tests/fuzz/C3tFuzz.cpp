// JSON model files: keys of any type and any nesting fail their read without the JSON
// library's assertions, and every stored index stays inside its mesh.

#include "ModelFileFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    modelfuzz::readModel(data, size, ".c3t");
    return 0;
}
