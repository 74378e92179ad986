// The page's one executable for all the programs: the page names the one to run as argv[0]
// (its module's thisProgram), and only a name the build listed runs.
#include <cstdio>

#include "platform/host/web/page_programs.h"

int main(int argc, char** argv) {
    const std::string_view name = argc > 0 ? argv[0] : "";
    for (const pc::PageProgram& program : pc::pagePrograms) {
        if (program.name == name) {
            return program.main(argc, argv);
        }
    }
    std::fprintf(stderr, "no program named '%.*s' here\n", static_cast<int>(name.size()),
                 name.data());
    return 2;
}
