#include <cstdio>
#include <cstring>

// Entry point. For now it only reports the version; the frame loop arrives
// with the application shell.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: vostel [--version]\n");
            return 0;
        }
    }
    std::printf("vostel %s\n", VOSTEL_VERSION);
    return 0;
}
