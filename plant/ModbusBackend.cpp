/*
 * Couples the control loop to a Modbus device through one worker thread. On the loop's side Begin
 * sets the reading limits and starts the worker, and AfterTick leaves the newest outputs under the
 * mutex. The worker's Run connects, repeats Cycle with a pause in Wait between rounds, and ends
 * when Stop cuts that pause short. Readings and state changes go back as work posted on the link,
 * so the worker itself does not touch the panels.
 */
#include "plant/ModbusBackend.h"

#include "plant/LinkContext.h"
#include "plant/ModbusClient.h"
#include "plant/ReconnectDelay.h"

#include <utility>

namespace plant {

ModbusBackend::ModbusBackend(ModbusSettings settings) : settings_(std::move(settings)) {}

ModbusBackend::~ModbusBackend() { Stop(); }

void ModbusBackend::Begin(LinkContext& link) {
    // A bound from the file wins over the panel's, each on its own. The limits are complete before
    // the thread starts, so the worker reads them without the lock.
    for (std::size_t s = 0; s < limits_.size(); ++s) {
        const ReadingLimits range = link.Panels().RawRange(s);
        limits_[s] = {settings_.reading_min.value_or(range.min),
                      settings_.reading_max.value_or(range.max), settings_.fault_code};
    }
    link.Panels().WriteNoReadings();  // until the first good poll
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
    {
        // Set under the lock so that a worker about to sleep cannot miss it. The lock must be
        // released before the join, because the worker takes it in Wait and Cycle.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool ModbusBackend::Wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // The predicate is tested first, so a stop that came earlier ends the wait at once.
    return !wake_.wait_for(lock, delay, [this] { return stopping_; });
}

void ModbusBackend::Run(std::shared_ptr<LinkContext> link) {
    auto down = [&link](const Error& error) {
        link->Post([reason = error.message](LinkContext& l) {
            l.Panels().WriteNoReadings();
            l.Status().Down(reason);
        });
    };
    Result<ModbusClient> made = ModbusClient::Create(settings_);
    if (!made) {
        down(made.error());  // a host libmodbus refuses will not get better
        return;
    }
    ModbusClient& client = made.value();
    ReconnectDelay delay(settings_.reconnect_delay_min, settings_.reconnect_delay_max);
    bool connected = false;
    bool reported_up = false;
    for (;;) {
        Result<void> step = connected ? Result<void>() : client.Connect();
        if (step) {
            connected = true;
            step = Cycle(client, *link);
        }
        std::chrono::milliseconds wait = settings_.poll_period;
        if (step) {
            delay.Reset();
            if (!reported_up) link->Post([](LinkContext& l) { l.Status().Up(); });
            reported_up = true;
        } else {
            // A device's exception also counts as down and waits the reconnect delay, although the
            // connection is kept.
            down(step.error());
            reported_up = false;
            // After anything but a device's exception the stream cannot be trusted.
            if (!ModbusClient::IsDeviceException(step.error())) {
                client.Close();
                connected = false;
            }
            wait = delay.Next();
        }
        if (!Wait(wait)) break;
    }
    client.Close();
}

Result<void> ModbusBackend::Cycle(ModbusClient& client, LinkContext& link) {
    Result<std::vector<std::uint16_t>> counts = client.Read(settings_.readings, kSensorCount);
    if (!counts) return counts.error();
    Readings readings_f{};
    for (std::size_t s = 0; s < readings_f.size(); ++s)
        readings_f[s] = Measured(counts.value()[s], settings_.readings, limits_[s]);
    link.Post([readings_f](LinkContext& l) { l.Panels().WriteReadings(readings_f); });

    std::optional<Outputs> outputs;
    bool ticked = false;
    {
        std::lock_guard lock(mutex_);
        // Copied, not taken: without a new tick the next poll writes the same outputs again.
        outputs = outputs_;
        ticked = std::exchange(ticked_, false);
    }
    if (!outputs) return {};  // no control tick yet: nothing to send
    std::vector<std::uint16_t> out(kTankCount);
    for (std::size_t t = 0; t < out.size(); ++t) out[t] = settings_.outputs.ToCount((*outputs)[t]);
    if (Result<void> wrote = client.Write(settings_.outputs, out); !wrote) return wrote;
    return Beat(client, ticked);
}

// Written after the outputs, so that a watchdog that sees it beat knows they are
// fresh. It counts only polls that follow a control tick: a stalled event loop
// stops it as surely as a lost link does.
Result<void> ModbusBackend::Beat(ModbusClient& client, bool ticked) {
    if (!settings_.heartbeat) return {};
    // Wraps from 65535 to 0, so a watchdog must look for change, not growth.
    if (ticked) ++beat_;
    return client.WriteOne(*settings_.heartbeat, beat_);
}

}  // namespace plant
