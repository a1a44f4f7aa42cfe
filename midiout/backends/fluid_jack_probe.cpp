#include "midiout/backends/fluid_jack_probe.h"

#include <jack/jack.h>

namespace vornic::midiout {
namespace {

void Discard(const char* /*message*/) {}

}  // namespace

bool JackServerRunning() {
    // libjack prints a paragraph for a missing server; the program logs nothing.
    jack_set_error_function(&Discard);
    jack_set_info_function(&Discard);
    jack_status_t status{};
    jack_client_t* client = jack_client_open("vornic-probe", JackNoStartServer, &status);
    if (client == nullptr) {
        return false;
    }
    jack_client_close(client);
    return true;
}

}  // namespace vornic::midiout
