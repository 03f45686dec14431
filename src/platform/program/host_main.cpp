// The program's table of backends: one per CMake block, in their order.
#include "platform/host_main.h"

// Each KALMO_HOST(entry) names the HostEntry that its folder defines.
#define KALMO_HOST(entry) extern const HostEntry entry;
#include "platform/host_list.inc"
#undef KALMO_HOST

namespace {

#define KALMO_HOST(entry) &entry,
constexpr const HostEntry* HOSTS[] = {
#include "platform/host_list.inc"
};
#undef KALMO_HOST

}  // namespace

int host_main(int argc, char** argv, const SystemProgram& program) {
    return host_run(HOSTS, argc, argv, program);
}
