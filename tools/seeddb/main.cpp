// seeddb: writes a demo database file as the person-management program would.
#include "DemoDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Printed to stdout for --help with exit code 0, and to stderr with exit code 2 for a bad or extra
// argument or a missing FILE.
const char *const Usage = R"(Usage: seeddb FILE [--groups N] [--persons N] [--tests N] [--samples N]

Writes two groups, a dozen persons and one custom protocol into FILE (created when
missing, plain SQLite in the shared schema), as the program that manages groups and
persons would. A file that already holds persons is left unchanged.
  --groups N    number of groups (default 2)
  --persons N   number of persons, spread over the groups (default 12)
  --tests N     stored Astrand tests spread over the persons (default 0)
  --samples N   samples per stored test (default 360)
)";

bool ReadCount(const char *text, int &value)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The empty-text test is needed because strtol on "" returns 0 with end at the terminator,
    // which would otherwise read as a valid 0; on refusal value is left unchanged.
    if (!*text || *end || v < 0 || v > 10'000'000)
        return false;
    value = int(v);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::string path;
    DemoDatabaseSpec spec;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        int *target = nullptr;
        if (!std::strcmp(arg, "--help")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (!std::strcmp(arg, "--groups"))
            target = &spec.Groups;
        else if (!std::strcmp(arg, "--persons"))
            target = &spec.Persons;
        else if (!std::strcmp(arg, "--tests"))
            target = &spec.Tests;
        else if (!std::strcmp(arg, "--samples"))
            target = &spec.SamplesPerTest;
        if (target) {
            // The count is taken from the next argument through ++i, so "--tests 5" consumes both
            // words; an option given last, or with a non-number, exits with 2.
            if (i + 1 >= argc || !ReadCount(argv[++i], *target)) {
                std::fprintf(stderr, "seeddb: %s needs a number\n", arg);
                return 2;
            }
        } else if (arg[0] == '-' || !path.empty()) {
            std::fputs(Usage, stderr);
            return 2;
        } else {
            path = arg;
        }
    }
    if (path.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    std::string error;
    // Write failures exit with 1, kept apart from the usage errors that exit with 2.
    if (!DemoDatabase::Write(path, spec, error)) {
        std::fprintf(stderr, "seeddb: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
