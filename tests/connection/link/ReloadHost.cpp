// A host that loads and unloads the connection library over and over, as a host that unloads and
// reloads its plug-in does. After each cycle it prints "cycle N unloaded yes|no fds M": whether
// the library left the process and how many descriptors the process holds. With "init", each
// cycle also asks the library to initialise, which opens its channel ends and looks up the
// channel key (with no program to answer, the call fails), and the line says "init CODE" before
// "unloaded"; no cycle calls Exit. With "stay", the host lives on after the last cycle until its
// input ends.
//   reload_host LIBRARY CYCLES [init] [stay]

#include <dirent.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int OpenDescriptors()
{
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return -1;
    int count = 0;
    while (readdir(folder))
        ++count;
    closedir(folder);
    // ".", ".." and the folder's own descriptor.
    return count - 3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: reload_host LIBRARY CYCLES\n");
        return 2;
    }
    const int cycles = std::atoi(argv[2]);
    bool init = false;
    bool stay = false;
    for (int index = 3; index < argc; ++index) {
        init = init || std::strcmp(argv[index], "init") == 0;
        stay = stay || std::strcmp(argv[index], "stay") == 0;
    }
    for (int cycle = 0; cycle < cycles; ++cycle) {
        void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
            return 2;
        }
        std::string initialised;
        if (init) {
            using Initialise = int (*)(unsigned, const std::string&);
            auto* initialise = reinterpret_cast<Initialise>(dlsym(library, "Initialise"));
            if (!initialise) {
                std::fprintf(stderr, "no Initialise in %s\n", argv[1]);
                return 2;
            }
            initialised = " init " + std::to_string(initialise(15, "ReloadHost"));
        }
        dlclose(library);
        void* still = dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD);
        if (still)
            dlclose(still);
        std::printf("cycle %d%s unloaded %s fds %d\n", cycle, initialised.c_str(),
                    still ? "no" : "yes", OpenDescriptors());
        std::fflush(stdout);
    }
    if (stay) {
        char line[256];
        while (std::fgets(line, sizeof line, stdin)) {
        }
    }
    return 0;
}
