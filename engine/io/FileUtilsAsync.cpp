/*
 * Gives file operations a variant that returns at once and delivers the result to a callback. Each
 * variant captures its arguments by value and passes a small lambda to one template helper; on the
 * worker that lambda calls the blocking counterpart. Reads, size queries, file checks, file
 * removal and listings turn the name into a full path on the calling thread first, while writes,
 * renames and directory operations hand the path on as given. Results and write payloads sit
 * behind shared pointers, which both threads' lambdas can hold.
 */
#include "io/FileUtils.h"

#include "scheduler/AsyncTaskPool.h"

namespace gx {

namespace {

// Runs operation on the task pool's IO worker and hands its result to callback on the
// main thread. The IO worker runs one task at a time, so requests finish in call order.
// The worker uses the file layer current when it runs, kept alive while it works.
template <typename R>
void runOffthread(std::function<R(FileUtils&)> operation, std::function<void(R)> callback,
                  std::shared_ptr<FileUtils> (*current)()) {
    // Both lambdas share this one slot: the worker fills it and the main thread empties it. It
    // starts as R's default value (false, 0, an empty string or list), and that is what the
    // callback receives when there is no file layer at run time.
    auto result = std::make_shared<R>();
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_IO,
        [result, callback = std::move(callback)](void*) {
            if (callback) { // an empty callback would throw on the main thread
                // The operation has already stored its value, so moving it out spares a copy of a
                // long string or list.
                callback(std::move(*result));
            }
        },
        nullptr,
        [result, operation = std::move(operation), current]() {
            // The local shared pointer keeps the layer alive until operation returns, even if
            // destroyInstance is called meanwhile. It is fetched here and not at enqueue time, so
            // a task queued before a reset may run on the layer that follows it.
            if (auto fileUtils = current()) {
                *result = operation(*fileUtils);
            }
        });
}

} // namespace

void FileUtils::getStringFromFile(const std::string& filename, std::function<void(std::string)> callback) {
    // Resolved now, so the search paths in force at the call decide which file is read, even if
    // they change before the worker reaches the task.
    const std::string fullPath = fullPathForFilename(filename);
    // R is named explicitly because it cannot be deduced from a lambda that still has to convert
    // to std::function.
    runOffthread<std::string>([fullPath](FileUtils& fu) { return fu.getStringFromFile(fullPath); },
                              std::move(callback), &FileUtils::sharedInstance);
}

void FileUtils::getDataFromFile(const std::string& filename, std::function<void(Data)> callback) {
    const std::string fullPath = fullPathForFilename(filename);
    // The one-argument call selects the blocking overload; passing a callback here would only
    // queue another task.
    runOffthread<Data>([fullPath](FileUtils& fu) { return fu.getDataFromFile(fullPath); },
                       std::move(callback), &FileUtils::sharedInstance);
}

void FileUtils::writeStringToFile(std::string dataStr, const std::string& fullPath,
                                  std::function<void(bool)> callback) {
    // A std::function needs a copyable lambda, and with the text behind a pointer a copy of the
    // lambda does not duplicate the text.
    auto text = std::make_shared<std::string>(std::move(dataStr));
    runOffthread<bool>([text, fullPath](FileUtils& fu) { return fu.writeStringToFile(*text, fullPath); },
                       std::move(callback), &FileUtils::sharedInstance);
}

void FileUtils::writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback) {
    auto bytes = std::make_shared<Data>(std::move(data));
    runOffthread<bool>([bytes, fullPath](FileUtils& fu) { return fu.writeDataToFile(*bytes, fullPath); },
                       std::move(callback), &FileUtils::sharedInstance);
}

void FileUtils::writeValueMapToFile(ValueMap dict, const std::string& fullPath,
                                    std::function<void(bool)> callback) {
    // The blocking overload takes a non-const map and strips NONE values from it. It works on this
    // private map, so a caller who passed a copy keeps those values, and the pointer lets the
    // const lambda hand over a mutable object.
    auto map = std::make_shared<ValueMap>(std::move(dict));
    runOffthread<bool>([map, fullPath](FileUtils& fu) { return fu.writeValueMapToFile(*map, fullPath); },
                       std::move(callback), &FileUtils::sharedInstance);
}

void FileUtils::writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                       std::function<void(bool)> callback) {
    auto vector = std::make_shared<ValueVector>(std::move(vecData));
    runOffthread<bool>(
        [vector, fullPath](FileUtils& fu) { return fu.writeValueVectorToFile(*vector, fullPath); },
        std::move(callback), &FileUtils::sharedInstance);
}

void FileUtils::isFileExist(const std::string& filename, std::function<void(bool)> callback) {
    const std::string fullPath = fullPathForFilename(filename);
    runOffthread<bool>([fullPath](FileUtils& fu) { return fu.isFileExist(fullPath); }, std::move(callback),
                       &FileUtils::sharedInstance);
}

void FileUtils::isDirectoryExist(const std::string& dirPath, std::function<void(bool)> callback) {
    // A relative dirPath goes over unresolved and is matched against the search paths when the
    // worker runs, unlike the file check above, which resolves at the call.
    runOffthread<bool>([dirPath](FileUtils& fu) { return fu.isDirectoryExist(dirPath); }, std::move(callback),
                       &FileUtils::sharedInstance);
}

void FileUtils::createDirectory(const std::string& dirPath, std::function<void(bool)> callback) {
    // No lookup is done for a folder to be made, since it need not exist yet.
    runOffthread<bool>([dirPath](FileUtils& fu) { return fu.createDirectory(dirPath); }, std::move(callback),
                       &FileUtils::sharedInstance);
}

void FileUtils::removeDirectory(const std::string& dirPath, std::function<void(bool)> callback) {
    runOffthread<bool>([dirPath](FileUtils& fu) { return fu.removeDirectory(dirPath); }, std::move(callback),
                       &FileUtils::sharedInstance);
}

void FileUtils::removeFile(const std::string& filepath, std::function<void(bool)> callback) {
    // The blocking removeFile does no lookup of its own, so this step is what lets a name relative
    // to the search paths be removed.
    const std::string fullPath = fullPathForFilename(filepath);
    runOffthread<bool>([fullPath](FileUtils& fu) { return fu.removeFile(fullPath); }, std::move(callback),
                       &FileUtils::sharedInstance);
}

void FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                           std::function<void(bool)> callback) {
    // The parts travel separately and are joined by the blocking overload: "/save/", "a.tmp" and
    // "a.dat" become "/save/a.tmp" and "/save/a.dat".
    runOffthread<bool>([path, oldname, name](FileUtils& fu) { return fu.renameFile(path, oldname, name); },
                       std::move(callback), &FileUtils::sharedInstance);
}

void FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                           std::function<void(bool)> callback) {
    runOffthread<bool>(
        [oldfullpath, newfullpath](FileUtils& fu) { return fu.renameFile(oldfullpath, newfullpath); },
        std::move(callback), &FileUtils::sharedInstance);
}

void FileUtils::getFileSize(const std::string& filepath, std::function<void(long)> callback) {
    const std::string fullPath = fullPathForFilename(filepath);
    runOffthread<long>([fullPath](FileUtils& fu) { return fu.getFileSize(fullPath); }, std::move(callback),
                       &FileUtils::sharedInstance);
}

void FileUtils::listFilesAsync(const std::string& dirPath,
                               std::function<void(std::vector<std::string>)> callback) {
    const std::string fullPath = fullPathForFilename(dirPath);
    runOffthread<std::vector<std::string>>([fullPath](FileUtils& fu) { return fu.listFiles(fullPath); },
                                           std::move(callback), &FileUtils::sharedInstance);
}

void FileUtils::listFilesRecursivelyAsync(const std::string& dirPath,
                                          std::function<void(std::vector<std::string>)> callback) {
    const std::string fullPath = fullPathForFilename(dirPath);
    runOffthread<std::vector<std::string>>(
        [fullPath](FileUtils& fu) {
            // The blocking version fills a list through a pointer and returns nothing, so a local
            // list supplies the return value the helper stores.
            std::vector<std::string> files;
            fu.listFilesRecursively(fullPath, &files);
            return files;
        },
        std::move(callback), &FileUtils::sharedInstance);
}

} // namespace gx
