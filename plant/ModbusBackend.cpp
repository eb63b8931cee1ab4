#include "plant/ModbusBackend.h"

#include "plant/LinkContext.h"
#include "plant/ModbusClient.h"
#include "plant/ModbusError.h"
#include "plant/ReconnectDelay.h"

#include <algorithm>
#include <utility>

namespace plant {

ModbusBackend::ModbusBackend(ModbusSettings settings, Resolver resolver)
    : settings_(std::move(settings)), resolver_(std::move(resolver)) {}

ModbusBackend::~ModbusBackend() { Stop(); }

void ModbusBackend::Begin(LinkContext& link) {
    link.Panels().WriteNoReadings();  // until the first good poll
    // Bounds that leave no reading valid would say "no reading" forever while the
    // link is up: a fault of the file, found once the controls' ranges are known.
    for (std::size_t s = 0; s < limits_.size(); ++s) {
        const ui::Result<ReadingLimits> range = ReadingRange(settings_, link.Panels().RawRange(s));
        if (!range) {
            link.Status().Unlinked(range.error().message);
            return;
        }
        limits_[s] = range.value();
    }
    link.Status().Connecting(settings_.Describe());
    if (!worker_.joinable())
        worker_ = std::thread([this, shared = link.shared_from_this()] { Run(shared); });
}

void ModbusBackend::AfterTick(LinkContext& link) {
    const std::optional<Outputs> outputs = link.Panels().ReadOutputs();
    // Without outputs the earlier ones stay and no tick is noted, so the heartbeat does not
    // advance.
    if (!outputs) return;
    std::lock_guard lock(mutex_);
    outputs_ = outputs;
    ticked_ = true;
}

void ModbusBackend::Stop() {
    stop_.request_stop();
    if (worker_.joinable()) worker_.join();
}

bool ModbusBackend::Wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop_.get_token(), delay, [] { return false; });
    return !stop_.stop_requested();
}

void ModbusBackend::Run(std::shared_ptr<LinkContext> link) {
    auto down = [&link](const ui::Error& error) {
        link->Post([reason = error.message](LinkContext& l) {
            l.Panels().WriteNoReadings();
            l.Status().Down(reason);
        });
    };
    ui::Result<ModbusClient> made = ModbusClient::Create(settings_, resolver_);
    if (!made) {
        down(made.error());  // a host libmodbus refuses will not get better
        return;
    }
    ModbusClient& client = made.value();
    ReconnectDelay delay(settings_.reconnect_delay_min, settings_.reconnect_delay_max);
    bool connected = false;
    for (;;) {
        const auto began = std::chrono::steady_clock::now();
        ui::Result<void> connect =
            connected ? ui::Result<void>() : client.Connect(stop_.get_token());
        connected = connect.ok();
        ui::Result<PollAnswer> polled = connected ? Poll(client, *link) : connect.error();
        std::chrono::milliseconds wait = settings_.poll_period;
        if (polled) {
            delay.Reset();
            link->Post([answer = polled.value()](LinkContext& l) { l.Status().Answered(answer); });
        } else {
            down(polled.error());
            // The stream of a connection that failed cannot be trusted.
            client.Close();
            connected = false;
            // Attempts start the delay apart: one that took its whole timeout is
            // followed at once, so a plant that is back is found soon.
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - began);
            wait = std::max(delay.Next() - spent, std::chrono::milliseconds(0));
        }
        if (!Wait(wait)) break;
    }
    client.Close();
}

namespace {

// The device's exception is its answer to a request: refused, on a connection
// that still works. False for a failure of the connection.
template <typename T>
bool Answered(const ui::Result<T>& result, std::optional<std::string>& refused) {
    if (result)
        refused = std::string();
    else if (ModbusClient::IsDeviceException(result.error()))
        refused = ModbusReason(result.error().code);
    else
        return false;
    return true;
}

}  // namespace

ui::Result<PollAnswer> ModbusBackend::Poll(ModbusClient& client, LinkContext& link) {
    PollAnswer answer;
    answer.readings_f.fill(kNoReading);
    ui::Result<std::vector<std::uint16_t>> counts = client.Read(settings_.readings, kSensorCount);
    if (!Answered(counts, answer.refused[Index(Request::ReadSensors)])) return counts.error();
    if (counts) {
        for (std::size_t s = 0; s < answer.readings_f.size(); ++s)
            answer.readings_f[s] = Measured(counts.value()[s], settings_.readings, limits_[s]);
    }
    // In place before the writes' round trips.
    link.Post(
        [readings_f = answer.readings_f](LinkContext& l) { l.Panels().WriteReadings(readings_f); });

    std::optional<Outputs> outputs;
    bool ticked = false;
    {
        std::lock_guard lock(mutex_);
        outputs = outputs_;
        ticked = std::exchange(ticked_, false);
    }
    if (!outputs) return answer;  // no control tick yet: nothing to send
    std::vector<std::uint16_t> out(kTankCount);
    for (std::size_t t = 0; t < out.size(); ++t) out[t] = settings_.outputs.ToCount((*outputs)[t]);
    const ui::Result<void> wrote = client.Write(settings_.outputs, out);
    if (!Answered(wrote, answer.refused[Index(Request::WriteOutputs)])) return wrote.error();
    // A beat says that the outputs are fresh: none after outputs that were refused.
    if (!settings_.heartbeat || !wrote) return answer;
    // It counts only polls that follow a control tick: a stalled event loop
    // stops it as surely as a lost link does.
    if (ticked) ++beat_;
    const ui::Result<void> beat = client.WriteOne(*settings_.heartbeat, beat_);
    if (!Answered(beat, answer.refused[Index(Request::WriteHeartbeat)])) return beat.error();
    return answer;
}

}  // namespace plant
