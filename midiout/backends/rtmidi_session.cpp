#include "midiout/backends/rtmidi_session.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace vornic::midiout {
namespace {

// The name of the port our client makes to connect from.
constexpr const char* kOurPortName = "out";

RtMidi::Api ToApi(RtMidiSystem system) {
    return system == RtMidiSystem::kJack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

// One RtMidiOut with its error callback pointed at itself, so RtMidi neither prints nor
// throws once it is built; the first error of each call is kept as its outcome.
class Session {
  public:
    static std::unique_ptr<Session> Create(RtMidiSystem system, std::string& error) {
        std::unique_ptr<Session> session(new Session);
        try {
            session->out_ = std::make_unique<RtMidiOut>(ToApi(system), std::string(kOurClientName));
        } catch (const RtMidiError& e) {
            error = ShortRtMidiText(e.getMessage());
            return nullptr;
        }
        session->out_->setErrorCallback(&Session::Record, session.get());
        return session;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::vector<std::string> PortNames() {
        std::vector<std::string> names;
        const unsigned count = out_->getPortCount();
        for (unsigned index = 0; index < count; ++index) {
            std::string name = out_->getPortName(index);
            // Empty when the port went away between counting and naming.
            if (!name.empty() && !IsOurPort(name)) {
                names.push_back(std::move(name));
            }
        }
        return names;
    }

    std::optional<unsigned> Find(const std::string& name) {
        if (IsOurPort(name)) {
            return std::nullopt;
        }
        const unsigned count = out_->getPortCount();
        for (unsigned index = 0; index < count; ++index) {
            if (out_->getPortName(index) == name) {
                return index;
            }
        }
        return std::nullopt;
    }

    // Empty on success, else why not.
    std::string Open(unsigned index) {
        lastError_.clear();
        out_->openPort(index, kOurPortName);
        if (!lastError_.empty()) {
            return ShortRtMidiText(lastError_);
        }
        return out_->isPortOpen() ? std::string() : std::string("not connected");
    }

    bool Send(std::span<const std::uint8_t> bytes) {
        lastError_.clear();
        out_->sendMessage(bytes.data(), bytes.size());
        return lastError_.empty();
    }

  private:
    Session() = default;

    static void Record(RtMidiError::Type /*type*/, const std::string& text, void* self) {
        auto& lastError = static_cast<Session*>(self)->lastError_;
        if (lastError.empty()) {
            lastError = text.empty() ? std::string("RtMidi error") : text;
        }
    }

    // Declared before the client so that it outlives every callback the client makes.
    std::string lastError_;
    std::unique_ptr<RtMidiOut> out_;  // destroying it closes the port and the client
};

class RtMidiPortDevice final : public OutputDevice {
  public:
    explicit RtMidiPortDevice(std::unique_ptr<Session> session) : session_(std::move(session)) {}

    ErrorCode Send(std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) {
            return ErrorCode::kSendFailed;
        }
        try {
            return session_->Send(bytes) ? ErrorCode::kNone : ErrorCode::kSendFailed;
        } catch (const std::exception&) {
            return ErrorCode::kSendFailed;
        }
    }

  private:
    std::unique_ptr<Session> session_;
};

OpenOutcome Refused(ErrorCode code, std::string detail) {
    OpenOutcome outcome;
    outcome.code = code;
    outcome.detail = std::move(detail);
    return outcome;
}

}  // namespace

bool IsOurPort(std::string_view portName) {
    const auto colon = portName.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    std::string_view client = portName.substr(0, colon);
    if (!client.starts_with(kOurClientName)) {
        return false;
    }
    client.remove_prefix(kOurClientName.size());
    if (client.empty()) {
        return true;
    }
    // JACK keeps client names unique by appending "-01", "-02", ...
    return client.size() > 1 && client.front() == '-' &&
           std::all_of(client.begin() + 1, client.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::string ShortRtMidiText(std::string_view text) {
    const auto scope = text.find("::");
    const auto colon = scope == std::string_view::npos ? scope : text.find(": ", scope + 2);
    if (colon != std::string_view::npos && text.substr(0, colon).find(' ') == text.npos) {
        text.remove_prefix(colon + 2);
    }
    const auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::vector<std::string> ListRtMidiPorts(RtMidiSystem system) {
    try {
        std::string ignored;
        const auto session = Session::Create(system, ignored);
        return session ? session->PortNames() : std::vector<std::string>();
    } catch (const std::exception&) {
        return {};
    }
}

OpenOutcome OpenRtMidiPort(RtMidiSystem system, const std::string& name) {
    try {
        std::string error;
        auto session = Session::Create(system, error);
        if (!session) {
            return Refused(ErrorCode::kPortOpenFailed, std::move(error));
        }
        const auto index = session->Find(name);
        if (!index) {
            return Refused(ErrorCode::kDeviceGone, name);
        }
        error = session->Open(*index);
        if (!error.empty()) {
            return Refused(ErrorCode::kPortOpenFailed, std::move(error));
        }
        OpenOutcome outcome;
        outcome.device = std::make_unique<RtMidiPortDevice>(std::move(session));
        return outcome;
    } catch (const std::exception& e) {
        return Refused(ErrorCode::kPortOpenFailed, ShortRtMidiText(e.what()));
    }
}

}  // namespace vornic::midiout
