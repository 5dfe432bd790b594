// A stand-in for a program that the monitor starts: it writes what it was given to the file
// named by LAUNCH_PROBE_OUT, so that a test can see it from outside. Each item on its own line as
// "<length>:<bytes>": every argument (argv[0] included), the bytes of its standard input up to
// end of file, then every descriptor open in it other than the one that lists them.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void item(std::FILE* out, const std::string& text) {
    std::fprintf(out, "%zu:", text.size());
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

}  // namespace

int main(int argc, char** argv) {
    const char* outPath = std::getenv("LAUNCH_PROBE_OUT");
    if (outPath == nullptr) return 2;
    // The descriptors are listed before the output file is opened.
    std::vector<std::string> fds;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || name == std::to_string(own)) continue;
            fds.push_back(name);
        }
        ::closedir(dir);
    }
    std::string input;
    char buffer[256];
    for (ssize_t n; (n = ::read(0, buffer, sizeof buffer)) > 0;)
        input.append(buffer, static_cast<std::size_t>(n));

    const std::string temp = std::string(outPath) + ".part";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (out == nullptr) return 3;
    std::fprintf(out, "argc %d\n", argc);
    for (int i = 0; i < argc; ++i) item(out, argv[i]);
    item(out, input);
    std::fprintf(out, "fds");
    for (const std::string& fd : fds) std::fprintf(out, " %s", fd.c_str());
    std::fprintf(out, "\n");
    std::fclose(out);
    // Appears whole or not at all.
    return std::rename(temp.c_str(), outPath) == 0 ? 0 : 4;
}
