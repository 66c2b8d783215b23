/*
 * Reads a whole file into memory and returns the MD5 text of its bytes; without a FileUtils
 * instance, or when the read fails, the result is an empty string.
 */
#include "base/UtilsFile.h"

#include "base/Data.h"
#include "base/FileUtils.h"
#include "base/ResizableBuffer.h"
#include "base/Utils.h"

namespace gx {
namespace utils {

std::string getFileMD5Hash(const std::string& filename) {
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils == nullptr) {
        return std::string();
    }
    Data data;
    ResizableBufferAdapter<Data> adapter(&data);
    if (fileUtils->getContents(filename, &adapter) != FileUtils::ReadStatus::Success) {
        return std::string();
    }
    return getDataMD5Hash(data);
}

} // namespace utils
} // namespace gx
