// Watches the calls the game flow makes into the UI manager, the battlefield and the
// camera manager. Nothing listens in the game; tests install a sink to check the order.
#pragma once

#include <functional>
#include <string_view>

class FlowTrace {
public:
    using Sink = std::function<void(std::string_view call)>;
    // Null removes the sink.
    static void SetSink(Sink sink) { sink_ = std::move(sink); }
    static void Note(std::string_view call) {
        if (sink_) sink_(call);
    }

private:
    static inline Sink sink_;
};
