// A small JACK client for tests: one MIDI input port, each event it receives printed as a line
// of upper-case hex bytes ("90 3C 40"), so a test can check exactly what reached JACK.
// Usage: jack_midi_receiver <client-name> [<port-name>]   (the port defaults to "in")
// Prints "ready" once the port is registered and the client active; runs until SIGTERM,
// SIGINT or the end of stdin. Never starts a JACK server.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Room for a few thousand short events between two reads by the main loop.
constexpr std::size_t kRingBytes = 1 << 18;
constexpr int kPollMilliseconds = 5;

volatile sig_atomic_t stopRequested = 0;

void RequestStop(int /*signal*/) {
    stopRequested = 1;
}

struct ClientCloser {
    void operator()(jack_client_t* client) const { jack_client_close(client); }
};
struct RingFree {
    void operator()(jack_ringbuffer_t* ring) const { jack_ringbuffer_free(ring); }
};

// Shared with the process thread, which only writes to the ring.
struct Receiver {
    jack_port_t* port = nullptr;
    std::unique_ptr<jack_ringbuffer_t, RingFree> ring;
    std::atomic<bool> overflowed{false};
    std::atomic<bool> serverGone{false};
};

// Each event goes into the ring as its length (32 bits) and then its bytes.
int Process(jack_nframes_t frames, void* arg) {
    auto& receiver = *static_cast<Receiver*>(arg);
    void* buffer = jack_port_get_buffer(receiver.port, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0) {
            continue;
        }
        const auto size = static_cast<std::uint32_t>(event.size);
        if (jack_ringbuffer_write_space(receiver.ring.get()) < sizeof size + size) {
            receiver.overflowed.store(true);
            continue;
        }
        jack_ringbuffer_write(receiver.ring.get(), reinterpret_cast<const char*>(&size),
                              sizeof size);
        jack_ringbuffer_write(receiver.ring.get(), reinterpret_cast<const char*>(event.buffer),
                              size);
    }
    return 0;
}

void OnShutdown(void* arg) {
    static_cast<Receiver*>(arg)->serverGone.store(true);
}

void PrintLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintReceived(Receiver& receiver) {
    jack_ringbuffer_t* ring = receiver.ring.get();
    std::uint32_t size = 0;
    std::vector<char> bytes;
    while (jack_ringbuffer_read_space(ring) >= sizeof size) {
        jack_ringbuffer_read(ring, reinterpret_cast<char*>(&size), sizeof size);
        bytes.resize(size);
        jack_ringbuffer_read(ring, bytes.data(), size);  // written together with its length
        std::string line;
        for (std::uint32_t i = 0; i < size; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X",
                          static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
            line += hex;
        }
        PrintLine(line);
    }
}

// True while stdin is open; false once it has ended (or on a read error).
bool StdinOpen(const pollfd& in) {
    if ((in.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        return true;
    }
    char scratch[256];
    const ssize_t got = read(STDIN_FILENO, scratch, sizeof scratch);
    return got > 0 || (got < 0 && errno == EINTR);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <client-name> [<port-name>]\n", argv[0]);
        return 2;
    }
    const std::string clientName = argv[1];
    const std::string portName = argc == 3 ? argv[2] : "in";

    struct sigaction action = {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    jack_status_t status{};
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackUseExactName);
    std::unique_ptr<jack_client_t, ClientCloser> client(
        jack_client_open(clientName.c_str(), options, &status));
    if (!client) {
        std::fprintf(stderr, "jack_midi_receiver: cannot open JACK client '%s' (status 0x%x)%s\n",
                     clientName.c_str(), static_cast<unsigned>(status),
                     (status & JackServerFailed) != 0 ? ": no JACK server runs" : "");
        return 1;
    }

    Receiver receiver;
    receiver.ring.reset(jack_ringbuffer_create(kRingBytes));
    receiver.port = jack_port_register(client.get(), portName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                       JackPortIsInput, 0);
    if (receiver.ring == nullptr || receiver.port == nullptr) {
        std::fprintf(stderr, "jack_midi_receiver: cannot register port '%s:%s'\n",
                     clientName.c_str(), portName.c_str());
        return 1;
    }
    jack_set_process_callback(client.get(), Process, &receiver);
    jack_on_shutdown(client.get(), OnShutdown, &receiver);
    if (jack_activate(client.get()) != 0) {
        std::fprintf(stderr, "jack_midi_receiver: cannot activate client '%s'\n",
                     clientName.c_str());
        return 1;
    }
    PrintLine("ready");

    pollfd in{STDIN_FILENO, POLLIN, 0};
    bool running = true;
    while (running && stopRequested == 0 && !receiver.serverGone.load()) {
        in.revents = 0;
        const int ready = poll(&in, 1, kPollMilliseconds);
        PrintReceived(receiver);
        if (ready > 0) {
            running = StdinOpen(in);
        }
    }
    jack_deactivate(client.get());
    PrintReceived(receiver);  // whatever arrived before the client stopped

    int exitCode = 0;
    if (receiver.overflowed.load()) {
        std::fprintf(stderr, "jack_midi_receiver: events were lost: the ring was full\n");
        exitCode = 1;
    }
    if (receiver.serverGone.load()) {
        std::fprintf(stderr, "jack_midi_receiver: the JACK server went away\n");
        exitCode = 1;
    }
    return exitCode;
}
