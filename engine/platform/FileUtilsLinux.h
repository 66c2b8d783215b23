#pragma once

#include <memory>

#include "io/FileUtils.h"

namespace host {
class Bundle;
}

namespace gx {

// The file layer's platform part: the writable path (the host's Documents folder),
// lookups inside the application bundle folder, property lists through the host's
// reader and writer, directory creation and removal, free space, the bundle
// identifier and the directory walk.
class FileUtilsLinux : public FileUtils {
public:
    FileUtilsLinux();
    ~FileUtilsLinux() override;

    using FileUtils::writeValueMapToFile;
    using FileUtils::writeValueVectorToFile;

    // The path set with setWritablePath, else the Documents folder followed by "/".
    std::string getWritablePath() const override;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) override;
    bool writeToFile(ValueMap& dict, const std::string& fullPath) override;
    bool writeValueMapToFile(ValueMap& dict, const std::string& fullPath) override;
    // Not compacted: a NONE element makes the write fail.
    bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) override;
    // Read straight from the resolved file: scrambled files are not unscrambled here.
    ValueVector getValueVectorFromFile(const std::string& filename) override;

    // Absolute paths on disk (files and directories), relative ones inside the bundle.
    bool isFileExistInternal(const std::string& filename) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;
    void compactValueMap(ValueMap& valueMap) const override;
    void compactValueVector(ValueVector& valueVector) const override;
    // Free bytes of the file system holding the Documents folder; 0 on error.
    uint64_t getAvailableSize() const override;
    // The bundle identifier.
    std::string getResExInfo() const override;
    // A link is listed with its target's folder flag and never entered.
    void walkDirectory(const std::string& dirPath, std::vector<int>& numbers, std::vector<bool>& isDirectory,
                       std::vector<std::string>& paths, bool recursive, int* counter) const override;

private:
    std::unique_ptr<host::Bundle> _bundle; // the main bundle, read when the object is made
};

} // namespace gx
