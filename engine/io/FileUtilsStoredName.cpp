#include "io/FileUtils.h"

#include <cstdlib>

namespace gx {

namespace {

// The transform's alphabet, each digit and letter once, in our own order.
constexpr char kAlphabet[] = "uSHIFbAVe2vPgO4W8YURaody6XDfTtZ0KCxkB5lrMQ37zJhiE1wsmjN9pGLnqc";
constexpr int kAlphabetSize = 62;
constexpr size_t kStoredNameLength = 32;

int alphabetIndex(char c) {
    for (int i = 0; i < kAlphabetSize; ++i) {
        if (kAlphabet[i] == c) {
            return i;
        }
    }
    return 0;
}

// Built once per init and never changed afterwards, so readers on any thread share it.
struct NameTransform {
    char key[8];
    int byteSum = 0;
    int extra = 0;             // characters appended after the 32 transformed ones
    int position[256];         // table A: character to position; -1 when absent
    char chars[kAlphabetSize]; // table B: position to character

    explicit NameTransform(const std::string& text) {
        if (text.size() < 8) {
            for (size_t i = 0; i < 8; ++i) {
                key[i] = i < text.size() ? text[i] : kAlphabet[(i * 7 + 3) % kAlphabetSize];
            }
        } else if (text.size() == 8) {
            for (size_t i = 0; i < 8; ++i) {
                key[i] = text[i];
            }
        } else {
            unsigned accumulators[8] = {};
            for (size_t i = 0; i < text.size(); ++i) {
                accumulators[i % 8] += static_cast<unsigned>(alphabetIndex(text[i]));
            }
            for (size_t i = 0; i < 8; ++i) {
                key[i] = kAlphabet[accumulators[i] % kAlphabetSize];
            }
        }
        for (char k : key) {
            byteSum += static_cast<signed char>(k);
        }
        extra = 4 + std::abs(byteSum) % 12;

        for (int& p : position) {
            p = -1;
        }
        std::string work(kAlphabet, kAlphabetSize);
        for (int step = 0; !work.empty(); ++step) {
            const unsigned keyByte = static_cast<unsigned char>(key[step % 8]);
            const size_t pick = (keyByte + static_cast<unsigned>(step) * 5u) % work.size();
            const char c = work[pick];
            position[static_cast<unsigned char>(c)] = step;
            chars[step] = c;
            work.erase(pick, 1);
        }
    }

    // A character outside the alphabet counts as position 0; the tables are never grown,
    // so readers on worker threads never see them change.
    int at(char c) const {
        const int p = position[static_cast<unsigned char>(c)];
        return p < 0 ? 0 : p;
    }

    std::string apply(const std::string& stored) const {
        std::string out(kStoredNameLength + static_cast<size_t>(extra), '\0');
        for (size_t i = 0; i < kStoredNameLength; ++i) {
            out[i] = chars[(at(stored[i]) + at(key[i % 8])) % kAlphabetSize];
        }
        for (int j = 0; j < extra; ++j) {
            const int p =
                ((at(stored[static_cast<size_t>(j)]) - at(key[j % 8])) % kAlphabetSize + kAlphabetSize) %
                kAlphabetSize;
            out[kStoredNameLength + static_cast<size_t>(j)] = chars[p];
        }
        return out;
    }
};

std::mutex s_transformMutex;
std::shared_ptr<const NameTransform> s_transform;

} // namespace

void FileUtils::initStoredNameTransform(const std::string& text) {
    auto transform = std::make_shared<const NameTransform>(text);
    std::lock_guard<std::mutex> lock(s_transformMutex);
    s_transform = std::move(transform);
}

std::string FileUtils::transformStoredName(const std::string& storedName) {
    if (storedName.size() != kStoredNameLength) {
        return std::string();
    }
    std::shared_ptr<const NameTransform> transform;
    {
        std::lock_guard<std::mutex> lock(s_transformMutex);
        transform = s_transform;
    }
    return transform ? transform->apply(storedName) : std::string();
}

} // namespace gx
